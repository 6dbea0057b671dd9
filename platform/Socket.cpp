// POSIX implementation of the IPv4 socket wrappers.
#include "platform/Socket.h"

#include "platform/WakeSignal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Builds an IPv4 address from dotted text and a host-order port; empty text gives the any-address
// through ParseIPv4, and text that does not parse returns false with addr left untouched.
bool MakeSockaddr(const std::string& ip, std::uint16_t port, sockaddr_in& addr) {
    std::uint32_t host = 0;
    if (!ParseIPv4(ip, host))
        return false;
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // ParseIPv4 already yields network order, so no htonl is applied here, unlike the port.
    addr.sin_addr.s_addr = host;
    return true;
}

// Converts back to text and a host-order port, the inverse of MakeSockaddr.
SocketAddress FromSockaddr(const sockaddr_in& addr) {
    return SocketAddress{FormatIPv4(addr.sin_addr.s_addr), ntohs(addr.sin_port)};
}

// One end of a socket (getsockname or getpeername); false without one.
bool EndpointAddress(int fd, int (*query)(int, sockaddr*, socklen_t*), SocketAddress& address) {
    sockaddr_in addr{};
    // len is both input and output: it tells the query how large addr is, and the query sets it to
    // the size it actually filled in.
    socklen_t len = sizeof addr;
    // The fd < 0 check comes first, so an unopened socket returns false without calling the query.
    if (fd < 0 || query(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    address = FromSockaddr(addr);
    return true;
}

// poll() on one descriptor, retried on EINTR: 1 ready, 0 time-out, -1 error.
int PollOne(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        // A negative timeout becomes -1, which makes poll wait without limit; 0 polls once and
        // returns at once.
        const int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // r == 0 is a time-out and a negative r is a real error, both returned as they are.
        if (r <= 0)
            return r;
        // An error or hang-up counts as ready: the next call reports it.
        return 1;
    }
}

// Results are returned as int, so one call never asks for more than INT_MAX bytes; with a 3 GiB
// buffer, for example, the caller gets a partial count and calls again.
int ClampLength(std::size_t length) {
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

// A deadline already past gives 0, not a negative value, so the following poll returns at once
// instead of waiting forever.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

// Empty text stands for the any-address (htonl of INADDR_ANY, which is 0) and is accepted.
bool ParseIPv4(const std::string& text, std::uint32_t& networkOrder) {
    if (text.empty()) {
        networkOrder = htonl(INADDR_ANY);
        return true;
    }
    in_addr addr{};
    // inet_pton accepts exactly four decimal parts of 0..255.
    if (inet_pton(AF_INET, text.c_str(), &addr) != 1)
        return false;
    networkOrder = addr.s_addr;
    return true;
}

// The buffer holds the longest dotted form plus its terminator and starts zeroed, so the result is
// a valid string even though inet_ntop's result is not checked.
std::string FormatIPv4(std::uint32_t networkOrder) {
    in_addr addr{};
    addr.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr, text, sizeof text);
    return text;
}

// ---- Socket ----

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this self-move guard, Close would drop this object's own descriptor before Release
    // could hand it over.
    if (this != &other) {
        // The current descriptor is closed first so that it does not leak; Release then leaves
        // other at -1, so it will not close the descriptor taken here.
        Close();
        m_fd = other.Release();
    }
    return *this;
}

void Socket::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    // m_fd is reset even when it was already negative; close's result is not checked.
    m_fd = -1;
}

bool Socket::Shutdown(int how) {
    // An unopened socket is reported as EBADF in m_lastError, the same way a failed call is.
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (::shutdown(m_fd, how) != 0)
        return Failed();
    return true;
}

int Socket::WaitReadable(int timeoutMs) const {
    // Returns the codes PollOne returns; an unopened socket gives kSocketError without polling.
    return m_fd < 0 ? kSocketError : PollOne(m_fd, POLLIN, timeoutMs);
}

int Socket::WaitReadable(int timeoutMs, const WakeSignal& wake) const {
    if (m_fd < 0)
        return kSocketError;
    // The wake's handle is polled alongside the socket, so a signal on it ends the wait without
    // any data arriving.
    pollfd p[2] = {{m_fd, POLLIN, 0}, {wake.Handle(), POLLIN, 0}};
    for (;;) {
        const int r = ::poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return kSocketError;
        if (r == 0)
            return 0;
        // The wake is looked at first: a stop ends the wait even on a busy stream.
        if (p[1].revents & POLLIN)
            return kSocketWoken;
        return 1; // readable, or an error or hang-up the next read reports
    }
}

// Maps a wait to this class's codes: an error stores errno in the error field the caller chooses,
// 0 becomes kSocketTimeout, and readiness gives 1.
int Socket::ReadyToRead(int timeoutMs, int& error) {
    const int ready = WaitReadable(timeoutMs);
    if (ready < 0)
        return Fail(error);
    return ready == 0 ? kSocketTimeout : 1;
}

int Socket::WaitWritable(int timeoutMs) const {
    return m_fd < 0 ? kSocketError : PollOne(m_fd, POLLOUT, timeoutMs);
}

bool Socket::SetNonBlocking(bool on) {
    // flags is -1 both when there is no socket and when F_GETFL fails, so both cases end in
    // Failed.
    const int flags = m_fd < 0 ? -1 : ::fcntl(m_fd, F_GETFL);
    // Keeps all other file status flags and changes only O_NONBLOCK.
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0)
        return Failed();
    return true;
}

bool Socket::LocalAddress(SocketAddress& address) const {
    return EndpointAddress(m_fd, ::getsockname, address);
}

bool Socket::Create(int type) {
    Close();
    // Close-on-exec, so that a started program does not keep our ports.
    m_fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    // Failed records errno and returns false, so this line gives true on success and the recorded
    // failure otherwise.
    return m_fd >= 0 || Failed();
}

bool Socket::Bind(const std::string& ip, std::uint16_t port, bool reuseAddress) {
    sockaddr_in addr{};
    // Address text that does not parse sets no errno, so EINVAL is stored here by hand.
    if (!MakeSockaddr(ip, port, addr)) {
        m_lastError = EINVAL;
        return false;
    }
    const int one = 1;
    // SO_REUSEADDR allows binding a port that still has connections in TIME_WAIT; the result of
    // setsockopt is ignored, so bind is attempted even if it fails.
    if (reuseAddress)
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return Failed();
    return true;
}

// Copies errno into whichever field the caller passes (send, receive or last error) and returns
// kSocketError, so it can be returned in one statement.
int Socket::Fail(int& error) {
    error = errno;
    return kSocketError;
}

bool Socket::Failed() {
    m_lastError = errno;
    return false;
}

// Takes ownership of fd and closes any descriptor held before.
void Socket::Adopt(int fd) {
    Close();
    m_fd = fd;
}

// Gives up ownership without closing; the object then counts as closed.
int Socket::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// ---- TcpStream ----

bool TcpStream::Connect(const std::string& ip, std::uint16_t port, int timeoutMs,
                        const std::string& localIp) {
    sockaddr_in addr{};
    if (!MakeSockaddr(ip, port, addr)) {
        m_lastError = EINVAL;
        return false;
    }
    // Create closes any socket this object held before.
    if (!Create(SOCK_STREAM))
        return false;
    // Port 0 lets the system choose the local port; only the local address is fixed.
    if (!localIp.empty() && !Bind(localIp, 0, false)) {
        Close();
        return false;
    }
    // Connect without blocking so that the wait has a limit.
    SetNonBlocking(true);
    // On a non-blocking socket connect either succeeds at once, which skips the wait, or fails
    // with EINPROGRESS while the handshake goes on; the socket becomes writable when that
    // handshake ends.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // WaitWritable returns 0 on a time-out and -1 on an error; either one, or any connect
        // error other than EINPROGRESS, ends the attempt.
        if (errno != EINPROGRESS || WaitWritable(timeoutMs) != 1) {
            Fail();
            // After a time-out errno can still be EINPROGRESS from connect, or 0; both are
            // reported as ETIMEDOUT.
            if (m_lastError == 0 || m_lastError == EINPROGRESS)
                m_lastError = ETIMEDOUT;
            Close();
            return false;
        }
        // Writability only means the handshake ended; SO_ERROR tells whether it succeeded (0) or
        // failed, for example with ECONNREFUSED.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0) {
            m_lastError = error;
            Close();
            return false;
        }
    }
    // Switches the socket back to blocking, so later calls on the stream see a blocking socket
    // again.
    SetNonBlocking(false);
    return true;
}

// One send call: it may send fewer than length bytes, and the count is returned. MSG_NOSIGNAL
// makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
int TcpStream::Send(const void* data, std::size_t length) {
    if (m_fd < 0)
        return kSocketError;
    for (;;) {
        const ssize_t n = ::send(m_fd, data, static_cast<std::size_t>(ClampLength(length)), MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR)
            return Fail(m_sendError);
    }
}

// A single deadline covers every partial send; with timeoutMs 500, if the first wait takes 300 ms
// the next may wait at most 200.
bool TcpStream::SendAll(const void* data, std::size_t length, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        // Once the deadline has passed the wait gets 0 and returns at once, so SendAll returns
        // false; a time-out leaves m_sendError unchanged.
        if (WaitWritable(RemainingMs(deadline)) != 1)
            return false;
        // MSG_DONTWAIT keeps this send from blocking even on a blocking socket; EAGAIN leads back
        // to the wait, which still respects the deadline.
        const ssize_t n = ::send(m_fd, p, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            Fail(m_sendError);
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// Returns the byte count, 0 when the peer has closed, kSocketTimeout when no data came, or
// kSocketError.
int TcpStream::Receive(void* buffer, std::size_t length, int timeoutMs) {
    // Without a wait the non-blocking receive answers alone (EAGAIN: nothing yet); a
    // poll first would only double the calls of a link that reads all that is there.
    if (timeoutMs != 0) {
        // Any result other than 1 (kSocketTimeout or kSocketError from ReadyToRead) is passed
        // straight back to the caller.
        if (const int ready = ReadyToRead(timeoutMs, m_receiveError); ready != 1)
            return ready;
    }
    for (;;) {
        // MSG_DONTWAIT keeps recv from blocking even when poll reported only a hang-up or an
        // error.
        const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(ClampLength(length)), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int>(n);
        // With timeoutMs 0 this is the usual "nothing yet" result.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kSocketTimeout;
        if (errno != EINTR)
            return Fail(m_receiveError);
    }
}

// Readiness and reads then wait until this many bytes are queued; values below 1 are raised to 1,
// so 0 becomes 1.
bool TcpStream::SetReceiveLowWater(int bytes) {
    const int value = bytes < 1 ? 1 : bytes;
    if (m_fd < 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_RCVLOWAT, &value, sizeof value) != 0)
        return Failed();
    return true;
}

bool TcpStream::PeerAddress(SocketAddress& address) const {
    return EndpointAddress(m_fd, ::getpeername, address);
}

// ---- TcpListener ----

bool TcpListener::Listen(const std::string& ip, std::uint16_t port, int backlog) {
    if (!Create(SOCK_STREAM))
        return false;
    // Failed records a listen failure and yields false; on any failure the socket is closed, so
    // the object is never left half set up.
    const bool ok = Bind(ip, port, true) && (::listen(m_fd, backlog) == 0 || Failed());
    if (!ok)
        Close();
    return ok;
}

// Returns 1 with stream holding the new connection, kSocketTimeout when none arrived in time, or
// kSocketError.
int TcpListener::Accept(TcpStream& stream, int timeoutMs, SocketAddress* peer) {
    if (const int ready = ReadyToRead(timeoutMs, m_lastError); ready != 1)
        return ready;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // Non-blocking accept: a client that gave up between poll and accept
    // must not leave us blocked.
    const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED ? kSocketTimeout : Fail();
    stream.Adopt(fd);
    // SOCK_NONBLOCK applied only to accept4 itself; the stream ends up blocking, the same state
    // Connect leaves.
    stream.SetNonBlocking(false);
    if (peer)
        *peer = FromSockaddr(addr);
    return 1;
}

// ---- UdpSocket ----

bool UdpSocket::Open() {
    return Create(SOCK_DGRAM);
}

bool UdpSocket::Bind(const std::string& ip, std::uint16_t port, bool reuseAddress) {
    // The UDP setters open the socket on first use, so any of them can be the first call on the
    // object.
    if (!IsOpen() && !Open())
        return false;
    return Socket::Bind(ip, port, reuseAddress);
}

bool UdpSocket::SetBroadcast(bool on) {
    const int value = on ? 1 : 0;
    if (!IsOpen() && !Open())
        return false;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0 || Failed();
}

namespace {

// group must not be empty, since ParseIPv4 would turn empty text into the any-address; an empty
// localIp is allowed and gives the any-address for the interface.
bool MakeMembership(const std::string& group, const std::string& localIp, ip_mreq& req) {
    std::uint32_t groupAddr = 0, localAddr = 0;
    if (group.empty() || !ParseIPv4(group, groupAddr) || !ParseIPv4(localIp, localAddr))
        return false;
    req.imr_multiaddr.s_addr = groupAddr;
    req.imr_interface.s_addr = localAddr;
    return true;
}

} // namespace

bool UdpSocket::JoinMulticast(const std::string& group, const std::string& localIp) {
    ip_mreq req{};
    // The addresses are checked before the socket is opened, so bad text does not create a socket.
    if (!MakeMembership(group, localIp, req)) {
        m_lastError = EINVAL;
        return false;
    }
    if (!IsOpen() && !Open())
        return false;
    return ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof req) == 0 || Failed();
}

bool UdpSocket::LeaveMulticast(const std::string& group, const std::string& localIp) {
    ip_mreq req{};
    // Leaving needs a socket that is already open; an unopened one is reported as EINVAL.
    if (!IsOpen() || !MakeMembership(group, localIp, req)) {
        m_lastError = EINVAL;
        return false;
    }
    return ::setsockopt(m_fd, IPPROTO_IP, IP_DROP_MEMBERSHIP, &req, sizeof req) == 0 || Failed();
}

bool UdpSocket::SetMulticastTtl(int ttl) {
    // The option takes one byte, so ttl is reduced modulo 256; 300, for example, becomes 44.
    const unsigned char value = static_cast<unsigned char>(ttl);
    if (!IsOpen() && !Open())
        return false;
    return ::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof value) == 0 || Failed();
}

bool UdpSocket::SetMulticastLoop(bool on) {
    const unsigned char value = on ? 1 : 0;
    if (!IsOpen() && !Open())
        return false;
    return ::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) == 0 || Failed();
}

// Sends one datagram and returns its byte count; bad address text sets m_lastError, while a failed
// send sets m_sendError.
int UdpSocket::SendTo(const void* data, std::size_t length, const std::string& ip, std::uint16_t port) {
    sockaddr_in addr{};
    if (!MakeSockaddr(ip, port, addr)) {
        m_lastError = EINVAL;
        return kSocketError;
    }
    if (!IsOpen() && !Open())
        return kSocketError;
    const ssize_t n =
        ::sendto(m_fd, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    return n >= 0 ? static_cast<int>(n) : Fail(m_sendError);
}

// Receives one datagram; a datagram longer than length is cut off by recvfrom, and the count
// returned is the number of bytes copied.
int UdpSocket::ReceiveFrom(void* buffer, std::size_t length, int timeoutMs, SocketAddress* from) {
    if (const int ready = ReadyToRead(timeoutMs, m_receiveError); ready != 1)
        return ready;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const ssize_t n = ::recvfrom(m_fd, buffer, static_cast<std::size_t>(ClampLength(length)), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&addr), &len);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kSocketTimeout : Fail(m_receiveError);
    // from is filled only when a datagram was received, and only when the caller passed it.
    if (from)
        *from = FromSockaddr(addr);
    return static_cast<int>(n);
}

} // namespace platform
