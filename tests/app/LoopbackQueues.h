// The bytes a simulated case has put on the loopback that the program has
// not read yet: what waits in the case's send queue and in the program's
// receive queue, read from the kernel's table of TCP connections.
#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// The queued bytes of every TCP connection from or to the IPv4 address.
inline std::int64_t QueuedLoopbackBytes(const std::string& address) {
    in_addr ip{};
    if (::inet_pton(AF_INET, address.c_str(), &ip) != 1)
        return 0;
    // The table writes an address as its 32 bits in the host's order.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", ip.s_addr);
    const std::string own(hex);
    const auto isOwn = [&own](const std::string& field) {
        const std::string::size_type colon = field.find(':');
        return colon != std::string::npos && colon >= own.size() &&
               field.compare(colon - own.size(), own.size(), own) == 0;
    };
    std::int64_t queued = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line); // the header
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            if (!(fields >> slot >> local >> remote >> state >> queues))
                continue;
            const std::string::size_type colon = queues.find(':');
            if (colon == std::string::npos)
                continue;
            // Sent and not yet taken by the peer; received and not yet read.
            if (isOwn(local))
                queued += std::stoll(queues.substr(0, colon), nullptr, 16);
            if (isOwn(remote))
                queued += std::stoll(queues.substr(colon + 1), nullptr, 16);
        }
    }
    return queued;
}
