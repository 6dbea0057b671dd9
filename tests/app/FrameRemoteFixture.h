// The frame with its forwarding server on, and a remote client of it: what
// the tests of the remote commands share.
#pragma once

#include "FrameRunFixture.h"
#include "RemotePacketCollector.h"

#include "acquisition/DataForwardServer.h"
#include "acquisition/RemotePacket.h"
#include "model/CaseSampleBlock.h"
#include "model/ValueConversion.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FrameRemoteTest : public FrameRunTest {
protected:
    const char* ExtraSettings() const override { return "OutControlEnable=1\n"; }

    // The client connects to the frame's server and is greeted.
    void ConnectClient() { ConnectClient(m_client); }
    static void ConnectClient(PacketCollector& client) {
        ASSERT_TRUE(client.Connect(CDataForwardServer::kDefaultPort));
        ReceivedPacket greeting;
        ASSERT_TRUE(client.WaitFor(
            [](const ReceivedPacket& p) { return p.header.dwType == kRemotePacketGreeting; }, greeting));
    }

    // The reply of the given type to a command sent now.
    ReceivedPacket Command(const std::string& command, std::uint32_t type) {
        return m_client.Command(command, type);
    }

    // The indices of the replies from packet from on, once count have come
    // (fewer after the wait when they did not).
    std::vector<std::size_t> Replies(std::size_t from, std::size_t count) {
        return Replies(m_client, from, count);
    }
    static std::vector<std::size_t> Replies(PacketCollector& client, std::size_t from, std::size_t count) {
        std::vector<std::size_t> replies;
        ProcessEventsUntil([&] {
            replies.clear();
            const std::vector<ReceivedPacket> packets = client.Packets();
            for (std::size_t i = from; i < packets.size(); ++i)
                if (packets[i].header.wData == 0 && packets[i].header.wReply == 1)
                    replies.push_back(i);
            return replies.size() >= count;
        });
        return replies;
    }
    // The replies to commands sent now in one write, as (type, values),
    // and the index of the last packet among them.
    using ReplyList = std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>>;
    std::pair<ReplyList, std::size_t> SendTogether(const std::string& commands, std::size_t count) {
        const std::size_t from = m_client.Count();
        EXPECT_TRUE(m_client.Send(commands));
        return RepliesAsList(m_client, from, count);
    }
    // The replies client has received from packet from on, once count have come.
    static std::pair<ReplyList, std::size_t> RepliesAsList(PacketCollector& client, std::size_t from,
                                                           std::size_t count) {
        const std::vector<std::size_t> indices = Replies(client, from, count);
        const std::vector<ReceivedPacket> packets = client.Packets();
        ReplyList replies;
        for (const std::size_t i : indices)
            replies.emplace_back(packets[i].header.dwType, packets[i].Ints());
        return {replies, indices.empty() ? from : indices.back()};
    }
    std::vector<std::uint32_t> ReplyTypes(std::size_t from, std::size_t count) {
        const std::vector<std::size_t> replies = Replies(from, count);
        const std::vector<ReceivedPacket> packets = m_client.Packets();
        std::vector<std::uint32_t> types;
        for (const std::size_t i : replies)
            types.push_back(packets[i].header.dwType);
        return types;
    }

    // Engineering values of unit as the frame computes them from what the
    // simulator sent, for the sample whose first value is values[0].
    static void ExpectSampleOf(int unit, const float* values) {
        const double stored0 = static_cast<double>(values[0]) * 1000.0;
        const auto raw0 = static_cast<std::int32_t>(std::llround(stored0 / kScale + kZero));
        CaseSampleBlock block{};
        const std::int64_t n = CCaseSimulator::SampleIndexOf(raw0);
        ASSERT_EQ(CCaseSimulator::Value(unit / 8, unit % 8, 0, n), raw0)
            << "unit " << unit << ": not a reading sent";
        for (int ch = 0; ch < 16; ++ch)
            block.fValues[ch] = (static_cast<float>(CCaseSimulator::Value(unit / 8, unit % 8, ch, n)) -
                                 static_cast<float>(kZero)) *
                                kScale;
        for (int ch = 0; ch < 16; ++ch)
            ASSERT_EQ(values[ch], static_cast<float>(ConvertBlockChannelValue(unit * 16 + ch, block)))
                << "unit " << unit << " channel " << ch;
    }

    PacketCollector m_client;
};
