// A stream's receive that also tells when its bytes reached the socket: the
// kernel's receive time of the last of them, as a simulated case needs to
// tell how long a command waited for it after it had left the program.
#pragma once

#include "platform/Socket.h"

#include <cstddef>
#include <cstdint>

// Has the kernel note each arrival's time on the stream (once connected).
bool StampArrivals(platform::TcpStream& stream);

// As TcpStream::Receive. With bytes, `arrivedNs` gets the wall-clock time
// (nanoseconds of CLOCK_REALTIME) the last of them reached the socket, or 0
// when the kernel noted none.
int ReceiveStamped(platform::TcpStream& stream, void* buffer, std::size_t length, int timeoutMs,
                   std::int64_t* arrivedNs);

// The wall-clock time now, on the clock of ReceiveStamped.
std::int64_t WallClockNs();
