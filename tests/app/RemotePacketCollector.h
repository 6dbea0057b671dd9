// A remote client of the frame's forwarding server for the frame tests: its
// own thread collects whole packets while the test pumps the frame's messages.
#pragma once

#include "ShellTestSupport.h"
#include "server/RemoteTestSupport.h"

#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A client of the server that keeps every packet it receives.
class PacketCollector {
public:
    ~PacketCollector() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bRun = false;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Connect(std::uint16_t port) {
        if (!m_stream.Connect("127.0.0.1", port, 3000))
            return false;
        m_thread = std::thread([this] { Collect(); });
        return true;
    }
    // From now on the client takes nothing more from its socket: what the
    // server sends piles up in the sockets between them.
    void StopReading() { m_bReading = false; }
    bool Send(const std::string& command) { return m_stream.SendAll(command.data(), command.size(), 3000); }

    // The first packet from index on that matches, waiting while the frame
    // works (a loaded machine may take many seconds to start and stop a run).
    bool WaitFor(const std::function<bool(const ReceivedPacket&)>& match, ReceivedPacket& found,
                 std::size_t from = 0, int milliseconds = 30000) {
        return ProcessEventsUntil(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (std::size_t i = from; i < m_packets.size(); ++i)
                    if (match(m_packets[i])) {
                        found = m_packets[i];
                        return true;
                    }
                return false;
            },
            milliseconds);
    }
    // The reply of the given type to a command sent now.
    ReceivedPacket Command(const std::string& command, std::uint32_t type) {
        const std::size_t from = Count();
        ReceivedPacket reply;
        EXPECT_TRUE(Send(command));
        EXPECT_TRUE(WaitFor([type](const ReceivedPacket& p) { return p.IsReply(type); }, reply, from))
            << command;
        return reply;
    }
    std::vector<ReceivedPacket> Packets() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packets.size();
    }

private:
    void Collect() {
        std::vector<std::uint8_t> inbox;
        std::uint8_t buffer[65536];
        while (m_bRun.load()) {
            if (!m_bReading.load()) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ended.wait(lock, [this] { return !m_bRun.load(); });
                return;
            }
            const int n = m_stream.Receive(buffer, sizeof buffer, 50);
            if (n == 0 || n == platform::kSocketError)
                return;
            if (n < 0)
                continue;
            inbox.insert(inbox.end(), buffer, buffer + n);
            while (inbox.size() >= sizeof(RemotePacketHeader)) {
                ReceivedPacket packet;
                std::memcpy(&packet.header, inbox.data(), sizeof packet.header);
                const std::size_t total = sizeof packet.header + packet.header.dwLength;
                if (inbox.size() < total)
                    break;
                packet.payload.assign(inbox.begin() + sizeof packet.header,
                                      inbox.begin() + static_cast<std::ptrdiff_t>(total));
                inbox.erase(inbox.begin(), inbox.begin() + static_cast<std::ptrdiff_t>(total));
                std::lock_guard<std::mutex> lock(m_mutex);
                m_packets.push_back(std::move(packet));
            }
        }
    }

    platform::TcpStream m_stream;
    std::thread m_thread;
    std::atomic<bool> m_bRun{true};
    std::atomic<bool> m_bReading{true};
    std::mutex m_mutex;              // guards m_packets; the end is set under it for m_ended
    std::condition_variable m_ended; // signalled when the collector is to end
    std::vector<ReceivedPacket> m_packets;
};
