// A remote-control client on plain sockets for the stop benchmark: its own
// thread reads the packets the server sends, can stop reading (the data then
// wait in the sockets and the server), and notes when a reply of the type
// awaited arrives and how many bytes came before it.
#pragma once

#include "acquisition/RemotePacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

struct RemoteReply {
    bool received = false;
    std::chrono::steady_clock::time_point at;
    std::uint64_t bytesBefore = 0; // read since the command was sent
};

class RemoteStopClient {
public:
    // pump runs while the test thread waits (the program's event loop, or a nap).
    explicit RemoteStopClient(std::function<void()> pump) : m_pump(std::move(pump)) {}
    ~RemoteStopClient() { Close(); }
    RemoteStopClient(const RemoteStopClient&) = delete;
    RemoteStopClient& operator=(const RemoteStopClient&) = delete;

    bool Connect(unsigned port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        timeval wait{0, 50000}; // the reader looks at its flags this often
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        m_thread = std::thread([this] { ReadLoop(); });
        return true;
    }
    void Close() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bRun = false;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Sends command and waits (pumping) for its reply, reading all the while.
    RemoteReply Command(const std::string& command, std::uint32_t type, int milliseconds = 30000) {
        SendAndReadFor(command, type);
        return WaitReply(milliseconds);
    }
    // From now on nothing is taken from the socket.
    void StopReading() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bReading = false;
    }
    // Sends command; the reader (again) reads everything from now on and
    // notes the reply of the type given.
    void SendAndReadFor(const std::string& command, std::uint32_t type) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_awaited = type;
            m_reply = RemoteReply{};
            m_nBytesSinceSend = 0;
        }
        ::send(m_fd, command.data(), command.size(), MSG_NOSIGNAL);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bReading = true;
        }
        m_wake.notify_all();
    }
    RemoteReply WaitReply(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_reply.received)
                    return m_reply;
            }
            m_pump();
        }
        return RemoteReply{};
    }

private:
    void ReadLoop() {
        std::vector<std::uint8_t> buffer(1 << 16);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_bRun || m_bReading; });
                if (!m_bRun)
                    return;
            }
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n == 0)
                return;
            if (n > 0)
                Parse(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    // Follows the packets through the stream: only headers are kept.
    void Parse(const std::uint8_t* bytes, std::size_t count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nBytesSinceSend += count;
        while (count > 0) {
            if (m_nSkip > 0) {
                const std::size_t skipped = std::min<std::size_t>(m_nSkip, count);
                m_nSkip -= skipped;
                bytes += skipped;
                count -= skipped;
                continue;
            }
            const std::size_t taken = std::min(sizeof m_header - m_nHeaderBytes, count);
            std::memcpy(reinterpret_cast<std::uint8_t*>(&m_header) + m_nHeaderBytes, bytes, taken);
            m_nHeaderBytes += taken;
            bytes += taken;
            count -= taken;
            if (m_nHeaderBytes < sizeof m_header)
                break;
            m_nHeaderBytes = 0;
            m_nSkip = m_header.dwLength;
            const bool reply = m_header.wData == 0 && m_header.wReply == 1;
            if (reply && m_header.dwType == m_awaited && !m_reply.received) {
                m_reply.received = true;
                m_reply.at = std::chrono::steady_clock::now();
                m_reply.bytesBefore = m_nBytesSinceSend - count;
            }
        }
    }

    std::function<void()> m_pump;
    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    bool m_bRun = true;
    bool m_bReading = true;
    std::uint32_t m_awaited = 0;
    RemoteReply m_reply;
    std::uint64_t m_nBytesSinceSend = 0;
    RemotePacketHeader m_header{};
    std::size_t m_nHeaderBytes = 0;
    std::uint64_t m_nSkip = 0;
};

} // namespace bench
