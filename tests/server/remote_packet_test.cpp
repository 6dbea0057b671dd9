// The bytes of the packets the server sends.
#include "acquisition/RemotePacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Header fields in order, little-endian: magic, type 3, a constant 1, data flag 0, reply flag 1,
// then the payload length 4, followed by the four payload bytes.
TEST(RemotePacketTest, ReplyHeaderAndPayload) {
    const std::int32_t value = 4;
    const RemotePacket packet = BuildReplyPacket(3, &value, sizeof value);
    const std::vector<std::uint8_t> expected = {0x55, 0xAA, 0xAA, 0x55, 3, 0, 0, 0, 1, 0, 0, 0,
                                                0,    0,    1,    0,    4, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(expected, packet);
}

TEST(RemotePacketTest, DataValuesInBothFormats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float value;
        std::int16_t wire;
    } cases[] = {{12.9f, 12},         {-12.9f, -12},   {0.5f, 0},      {32767.0f, 32767}, {40000.0f, 32767},
                 {-32768.0f, -32768}, {-1e9f, -32768}, {1e30f, 32767}, {nan, 0}};
    for (const auto& c : cases) {
        const ForwardBlockHead head{144, 16, 1};
        const RemotePacket shorts = BuildDataPacket(head, &c.value, 1, false);
        const RemotePacket floats = BuildDataPacket(head, &c.value, 1, true);
        // 20-byte packet header, 12-byte block head, then one value of 2 bytes as short or 4 as
        // float, so the value sits at offset 32.
        ASSERT_EQ(20u + 12u + 2u, shorts.size());
        ASSERT_EQ(20u + 12u + 4u, floats.size());
        std::int16_t wire = 0;
        std::memcpy(&wire, shorts.data() + 32, 2);
        EXPECT_EQ(c.wire, wire) << c.value;
        // Float format carries the value bit for bit, NaN included.
        EXPECT_EQ(0, std::memcmp(&c.value, floats.data() + 32, 4)) << c.value;
    }
}

TEST(RemotePacketTest, DataHeaderMarksDataAndCountsPayload) {
    const std::vector<float> values(32, 1.0f);
    const RemotePacket packet =
        BuildDataPacket(ForwardBlockHead{16, 16, 2}, values.data(), values.size(), true);
    RemotePacketHeader header{};
    std::memcpy(&header, packet.data(), sizeof header);
    EXPECT_EQ(kRemotePacketMagic, header.dwMagic);
    EXPECT_EQ(kRemotePacketData, header.dwType);
    EXPECT_EQ(1u, header.dwOne);
    EXPECT_EQ(1, header.wData);
    EXPECT_EQ(1, header.wReply);
    // dwLength excludes the 20-byte header: 12 for the block head plus 32 floats of 4 bytes, 140.
    EXPECT_EQ(12u + 32u * 4u, header.dwLength);
    ForwardBlockHead head{};
    std::memcpy(&head, packet.data() + 20, sizeof head);
    EXPECT_EQ(16, head.nFirstChannel);
    EXPECT_EQ(16, head.nChannels);
    EXPECT_EQ(2, head.nSampleCount);
}

} // namespace
