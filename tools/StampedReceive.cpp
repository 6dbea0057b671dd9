// Stamped receives through recvmsg with SO_TIMESTAMPNS, which TCP answers
// with the receive time of the last segment a read takes.
#include "StampedReceive.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/uio.h>

bool StampArrivals(platform::TcpStream& stream) {
    const int on = 1;
    // A stream that is not open fails without calling setsockopt. The option has to be set before
    // arrivals can carry a stamp.
    return stream.IsOpen() && ::setsockopt(stream.Handle(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

int ReceiveStamped(platform::TcpStream& stream, void* buffer, std::size_t length, int timeoutMs,
                   std::int64_t* arrivedNs) {
    *arrivedNs = 0;
    // With timeoutMs 0 there is no wait. The non-blocking recvmsg then returns whatever is queued,
    // or kSocketTimeout when nothing is.
    if (timeoutMs != 0) {
        const int ready = stream.WaitReadable(timeoutMs);
        if (ready < 0)
            return platform::kSocketError;
        if (ready == 0)
            return platform::kSocketTimeout;
    }
    iovec part{buffer, length};
    // Sized and aligned for exactly one timespec control message.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    for (;;) {
        // recvmsg rewrites msg_controllen with the length it used, so both fields are reset before
        // every try, including after EINTR.
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_DONTWAIT keeps the call from blocking beyond the wait above.
        const ssize_t n = ::recvmsg(stream.Handle(), &message, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? platform::kSocketTimeout
                                                           : platform::kSocketError;
        // If several timestamps came, the last one wins. When none came, arrivedNs stays 0.
        for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
            if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS) {
                timespec at{};
                std::memcpy(&at, CMSG_DATA(item), sizeof at);
                *arrivedNs = std::int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec;
            }
        }
        // 0 means the peer closed the connection, and it is passed on as it is.
        return static_cast<int>(n);
    }
}

std::int64_t WallClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // For example, 2 s and 5 ns give 2000000005.
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}
