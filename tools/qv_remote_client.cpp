// A short example client of the program's remote control (TCP port 2501):
// it sends the commands given on its command line one after the other,
// prints each packet the program sends back as it comes, and waits for each
// command's reply before it sends the next. Plain POSIX sockets only, so
// that it reads as a template for a client in any language.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

// Every packet starts with five little-endian 32-bit words' worth of header.
struct Header {
    std::uint32_t magic;  // 0x55AAAA55
    std::uint32_t type;   // 2 data, 6 greeting, else the code of the command answered
    std::uint32_t one;    // 1
    std::uint16_t data;   // 1 for data packets
    std::uint16_t reply;  // 1 for replies and data packets
    std::uint32_t length; // payload bytes
};
static_assert(sizeof(Header) == 20, "the header is 20 bytes");

constexpr std::uint32_t kMagic = 0x55AAAA55;
constexpr std::uint32_t kData = 2;
constexpr std::uint32_t kGreeting = 6;
// A reply may take as long as a balance or a run's end; data keep coming
// meanwhile, so the bound is on the whole wait, not on each packet.
constexpr int kDefaultWaitSeconds = 30;

constexpr char kUsage[] = "usage: %s [--host IP] [--port N] [--data N] [--wait S] COMMAND...\n"
                          "Sends each COMMAND (QVDAS_FINDCASE, QVDAS_BALANCE, QVDAS_STARTSAMPLE,\n"
                          "QVDAS_STOPSAMPLE, QVDAS_CURRENT) to the program's remote control and waits\n"
                          "for its reply before the next, printing every packet that comes.\n"
                          "  --host IP  the program's address (127.0.0.1)\n"
                          "  --port N   its remote-control port (2501)\n"
                          "  --data N   after a start that started a run, wait for N data packets\n"
                          "  --wait S   wait at most S seconds for each reply or data count (30)\n"
                          "Exit status 0 when every command was answered; 1 when one was not (it is\n"
                          "named), the connection failed or closed; 2 on a wrong command line.\n";

using Clock = std::chrono::steady_clock;

enum class Wait { Got, TimedOut, Closed };

struct Command {
    const char* text;
    std::uint32_t code; // the type of its reply
};
constexpr Command kCommands[] = {{"QVDAS_FINDCASE", 2},
                                 {"QVDAS_BALANCE", 3},
                                 {"QVDAS_STARTSAMPLE", 4},
                                 {"QVDAS_STOPSAMPLE", 5},
                                 {"QVDAS_CURRENT", 10}};

// Reads exactly length bytes by the deadline.
Wait ReadExact(int fd, void* buffer, std::size_t length, Clock::time_point deadline) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled == 0)
            return Wait::TimedOut;
        const ssize_t n = polled > 0 ? ::recv(fd, p, length, 0) : -1;
        if (n <= 0)
            return Wait::Closed;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return Wait::Got;
}

std::int32_t IntAt(const std::vector<std::uint8_t>& payload, std::size_t index) {
    std::int32_t value = 0;
    std::memcpy(&value, payload.data() + 4 * index, 4);
    return value;
}

float FloatAt(const std::vector<std::uint8_t>& payload, std::size_t index) {
    float value = 0;
    std::memcpy(&value, payload.data() + 4 * index, 4);
    return value;
}

// A value as the program sent it; a marker (8388609 not balanced, -8388609
// no value, any other beyond +-8388608 overflow) whole, so that it can be
// told from the others.
void PrintValue(float value) {
    if (value > 8388608.0f || value < -8388608.0f)
        std::printf(" %.0f", static_cast<double>(value));
    else
        std::printf(" %g", static_cast<double>(value));
}

// One line a packet: the greeting, a reply with its values, or a data block
// (first channel, channels, sets, then the values, float32 by default). The
// reply to QVDAS_FINDCASE has type 2 as data packets do: the data word of
// the header tells them apart.
void Print(const Header& header, const std::vector<std::uint8_t>& payload) {
    const std::size_t words = payload.size() / 4;
    if (header.type == kGreeting) {
        std::printf("greeting\n");
    } else if (header.type == kData && header.data == 1 && words >= 3) {
        std::printf("data %d-%d, %d set(s):", IntAt(payload, 0), IntAt(payload, 0) + IntAt(payload, 1) - 1,
                    IntAt(payload, 2));
        for (std::size_t i = 3; i < words; ++i)
            PrintValue(FloatAt(payload, i));
        std::printf("\n");
    } else if (header.type == 10 && words >= 1) {
        std::printf("QVDAS_CURRENT: %d value(s):", IntAt(payload, 0));
        for (std::size_t i = 1; i < words; ++i)
            PrintValue(FloatAt(payload, i));
        std::printf("\n");
    } else {
        for (const Command& command : kCommands)
            if (command.code == header.type)
                std::printf("%s:", command.text);
        for (std::size_t i = 0; i < words; ++i)
            std::printf(" %d", IntAt(payload, i));
        std::printf("\n");
    }
}

// Prints packets until count data packets (data) or one packet of the given
// type that is no data has come, by the deadline.
Wait ReadUntil(int fd, std::uint32_t type, bool data, int count, Clock::time_point deadline,
               std::vector<std::uint8_t>& last) {
    for (int seen = 0; seen < count;) {
        Header header{};
        Wait got = ReadExact(fd, &header, sizeof header, deadline);
        if (got == Wait::Got && header.magic != kMagic)
            got = Wait::Closed; // not the program's packets: nothing more can be read
        last.assign(header.length, 0);
        if (got == Wait::Got)
            got = ReadExact(fd, last.data(), last.size(), deadline);
        if (got != Wait::Got)
            return got;
        Print(header, last);
        if (data ? header.data == 1 : header.data == 0 && header.type == type)
            ++seen;
    }
    return Wait::Got;
}

// Says what was waited for in vain.
void ReportMissed(Wait got, const std::string& what, int waitSeconds) {
    if (got == Wait::TimedOut)
        std::fprintf(stderr, "no %s within %d s\n", what.c_str(), waitSeconds);
    else
        std::fprintf(stderr, "the connection closed before the %s\n", what.c_str());
}

int Connect(const char* host, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || ::inet_pton(AF_INET, host, &address.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    // One line a packet, out as soon as it is printed, also into a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* host = "127.0.0.1";
    int port = 2501;
    int dataPackets = 0;
    int waitSeconds = kDefaultWaitSeconds;
    std::vector<const Command*> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf(kUsage, argv[0]);
            return 0;
        }
        if ((arg == "--host" || arg == "--port" || arg == "--data" || arg == "--wait") && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--host")
                host = value;
            else
                (arg == "--port" ? port : arg == "--data" ? dataPackets : waitSeconds) = std::atoi(value);
            continue;
        }
        const Command* found = nullptr;
        for (const Command& command : kCommands)
            if (arg == command.text)
                found = &command;
        if (!found) {
            std::fprintf(stderr, kUsage, argv[0]);
            std::fprintf(stderr, "unknown: %s\n", arg.c_str());
            return 2;
        }
        commands.push_back(found);
    }
    if (waitSeconds < 1)
        waitSeconds = 1;
    const auto deadline = [waitSeconds] { return Clock::now() + std::chrono::seconds(waitSeconds); };

    const int fd = Connect(host, port);
    if (fd < 0) {
        std::fprintf(stderr, "cannot connect to %s:%d\n", host, port);
        return 1;
    }
    // The program greets a new client before anything else.
    std::vector<std::uint8_t> payload;
    Wait got = ReadUntil(fd, kGreeting, false, 1, deadline(), payload);
    if (got != Wait::Got)
        ReportMissed(got, "greeting", waitSeconds);
    for (const Command* command : commands) {
        if (got != Wait::Got)
            break;
        // A command is its text alone; no line end is needed.
        const std::size_t length = std::strlen(command->text);
        if (::send(fd, command->text, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) {
            std::fprintf(stderr, "cannot send %s\n", command->text);
            got = Wait::Closed;
            break;
        }
        got = ReadUntil(fd, command->code, false, 1, deadline(), payload);
        if (got != Wait::Got) {
            ReportMissed(got, std::string("reply to ") + command->text, waitSeconds);
            break;
        }
        const bool started = command->code == 4 && payload.size() == 4 && IntAt(payload, 0) == 1;
        if (started && dataPackets > 0) {
            got = ReadUntil(fd, kData, true, dataPackets, deadline(), payload);
            if (got != Wait::Got)
                ReportMissed(got, std::to_string(dataPackets) + " data packets after the start", waitSeconds);
        }
    }
    ::close(fd);
    return got == Wait::Got ? 0 : 1;
}
