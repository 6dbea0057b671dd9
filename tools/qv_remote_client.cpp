// A short example client of the program's remote control (TCP port 2501):
// it sends the commands given on its command line one after the other,
// prints each packet the program sends back, and waits for each command's
// reply before it sends the next. Plain POSIX sockets only, so that it reads
// as a template for a client in any language.
//
//   qv_remote_client [--host IP] [--port N] [--data N] COMMAND...
//
// --data N: after a "QVDAS_STARTSAMPLE" that started a run, wait for N data
// packets before the next command. Exit status 0 when every command was
// answered, 1 otherwise.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
constexpr int kReplyWaitMs = 30000;

struct Command {
    const char* text;
    std::uint32_t code; // the type of its reply
};
constexpr Command kCommands[] = {{"QVDAS_FINDCASE", 2},
                                 {"QVDAS_BALANCE", 3},
                                 {"QVDAS_STARTSAMPLE", 4},
                                 {"QVDAS_STOPSAMPLE", 5},
                                 {"QVDAS_CURRENT", 10}};

// Reads exactly length bytes, waiting at most waitMs for each piece.
bool ReadExact(int fd, void* buffer, std::size_t length, int waitMs) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0)
            return false;
        const ssize_t n = ::recv(fd, p, length, 0);
        if (n <= 0)
            return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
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
            std::printf(" %g", FloatAt(payload, i));
        std::printf("\n");
    } else if (header.type == 10 && words >= 1) {
        std::printf("QVDAS_CURRENT: %d value(s):", IntAt(payload, 0));
        for (std::size_t i = 1; i < words; ++i)
            std::printf(" %g", FloatAt(payload, i));
        std::printf("\n");
    } else {
        for (const Command& command : kCommands)
            if (command.code == header.type)
                std::printf("%s:", command.text);
        for (std::size_t i = 0; i < words; ++i)
            std::printf(" %d", IntAt(payload, i));
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Prints packets until count data packets (data) or one packet of the given
// type that is no data has come; false when the program stays silent or
// goes away.
bool ReadUntil(int fd, std::uint32_t type, bool data, int count, std::vector<std::uint8_t>& last) {
    for (int seen = 0; seen < count;) {
        Header header{};
        if (!ReadExact(fd, &header, sizeof header, kReplyWaitMs) || header.magic != kMagic)
            return false;
        last.assign(header.length, 0);
        if (!ReadExact(fd, last.data(), last.size(), kReplyWaitMs))
            return false;
        Print(header, last);
        if (data ? header.data == 1 : header.data == 0 && header.type == type)
            ++seen;
    }
    return true;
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
    const char* host = "127.0.0.1";
    int port = 2501;
    int dataPackets = 0;
    std::vector<const Command*> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--host" || arg == "--port" || arg == "--data") && i + 1 < argc) {
            const char* value = argv[++i];
            if (arg == "--host")
                host = value;
            else
                (arg == "--port" ? port : dataPackets) = std::atoi(value);
            continue;
        }
        const Command* found = nullptr;
        for (const Command& command : kCommands)
            if (arg == command.text)
                found = &command;
        if (!found) {
            std::fprintf(stderr, "usage: %s [--host IP] [--port N] [--data N] COMMAND...\nunknown: %s\n",
                         argv[0], arg.c_str());
            return 2;
        }
        commands.push_back(found);
    }

    const int fd = Connect(host, port);
    if (fd < 0) {
        std::fprintf(stderr, "cannot connect to %s:%d\n", host, port);
        return 1;
    }
    // The program greets a new client before anything else.
    std::vector<std::uint8_t> payload;
    bool ok = ReadUntil(fd, kGreeting, false, 1, payload);
    for (const Command* command : commands) {
        if (!ok)
            break;
        // A command is its text alone; no line end is needed.
        const std::size_t length = std::strlen(command->text);
        ok = ::send(fd, command->text, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length) &&
             ReadUntil(fd, command->code, false, 1, payload);
        const bool started = ok && command->code == 4 && payload.size() == 4 && IntAt(payload, 0) == 1;
        if (started && dataPackets > 0)
            ok = ReadUntil(fd, kData, true, dataPackets, payload);
    }
    ::close(fd);
    if (!ok)
        std::fprintf(stderr, "the program did not answer\n");
    return ok ? 0 : 1;
}
