// The plainest server that answers a client's command while data wait for
// it: one thread on plain sockets that sends forwarded-data packets until the
// client's socket takes no more and its own outbox holds a given amount,
// reads the client's bytes whenever they come, and answers QVDAS_STOPSAMPLE
// with the program's reply packet behind what waits.
#pragma once

#include "acquisition/RemotePacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class PlainCommandServer {
public:
    explicit PlainCommandServer(std::size_t outboxBytes) : m_nOutboxBytes(outboxBytes) {}
    ~PlainCommandServer() {
        m_bRun = false;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_client, m_listener})
            if (fd >= 0)
                ::close(fd);
    }
    PlainCommandServer(const PlainCommandServer&) = delete;
    PlainCommandServer& operator=(const PlainCommandServer&) = delete;

    bool Listen() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return false;
        m_nPort = ntohs(address.sin_port);
        return true;
    }
    unsigned Port() const { return m_nPort; }

    // Takes the client and fills its socket and the outbox; true once both are full.
    bool AcceptAndFill(int milliseconds) {
        pollfd listening{m_listener, POLLIN, 0};
        if (::poll(&listening, 1, milliseconds) != 1)
            return false;
        m_client = ::accept(m_listener, nullptr, nullptr);
        if (m_client < 0)
            return false;
        m_thread = std::thread([this] { Serve(); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!m_bFull.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_bFull.load();
    }
    bool CommandArrived() const { return m_bArrived.load(); }
    std::chrono::steady_clock::time_point ArrivedAt() const { return m_arrivedAt; }

private:
    void Serve() {
        // One forwarded block of 8 modules' 16 channels, as the program's data packets.
        std::vector<float> values(8 * 16, 1.5f);
        const RemotePacket data =
            BuildDataPacket(ForwardBlockHead{0, 128, 1}, values.data(), values.size(), true);
        std::vector<std::uint8_t> outbox;
        std::size_t head = 0;
        std::string received;
        bool replied = false;
        // The sockets' buffers grow while data flow: the socket is full
        // once it has taken nothing for a while.
        auto lastTaken = std::chrono::steady_clock::now();
        while (m_bRun.load() && !(replied && head == outbox.size())) {
            const std::size_t before = head;
            const bool socketFull = Flush(outbox, head);
            if (head != before)
                lastTaken = std::chrono::steady_clock::now();
            if (!m_bFull.load() && !socketFull) {
                outbox.insert(outbox.end(), data.begin(), data.end()); // the socket takes more
                continue;
            }
            if (!m_bFull.load() &&
                std::chrono::steady_clock::now() - lastTaken < std::chrono::milliseconds(200)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            while (!m_bFull.load() && outbox.size() - head < m_nOutboxBytes)
                outbox.insert(outbox.end(), data.begin(), data.end());
            m_bFull = true;
            pollfd client{m_client, static_cast<short>(POLLIN | (head < outbox.size() ? POLLOUT : 0)), 0};
            if (::poll(&client, 1, 50) <= 0 || !(client.revents & POLLIN))
                continue;
            char bytes[256];
            const ssize_t n = ::recv(m_client, bytes, sizeof bytes, MSG_DONTWAIT);
            if (n <= 0)
                continue;
            received.append(bytes, static_cast<std::size_t>(n));
            if (!replied && received.find("QVDAS_STOPSAMPLE") != std::string::npos) {
                m_arrivedAt = std::chrono::steady_clock::now();
                m_bArrived = true;
                const std::int32_t ended = 1;
                const RemotePacket reply = BuildReplyPacket(kRemoteStopSample, &ended, sizeof ended);
                outbox.insert(outbox.end(), reply.begin(), reply.end());
                replied = true;
            }
        }
    }
    // Writes what the socket takes now; true when it took not all.
    bool Flush(const std::vector<std::uint8_t>& outbox, std::size_t& head) {
        while (head < outbox.size()) {
            const ssize_t n =
                ::send(m_client, outbox.data() + head, outbox.size() - head, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return true;
            head += static_cast<std::size_t>(n);
        }
        return false;
    }

    std::size_t m_nOutboxBytes;
    int m_listener = -1, m_client = -1;
    unsigned m_nPort = 0;
    std::thread m_thread;
    std::atomic<bool> m_bRun{true}, m_bFull{false}, m_bArrived{false};
    std::chrono::steady_clock::time_point m_arrivedAt; // written before m_bArrived is set
};

} // namespace bench
