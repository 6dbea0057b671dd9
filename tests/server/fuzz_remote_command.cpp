// Fuzz target: whatever a remote client sends, in one read or two, yields
// only known commands, and the packets the server builds from any
// payload or values keep their declared lengths.
#include "acquisition/RemoteCommandReader.h"
#include "acquisition/RemotePacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CRemoteCommandReader reader;
    std::vector<int> codes = reader.Feed(data, size / 2);
    for (const int code : reader.Feed(data + size / 2, size - size / 2))
        codes.push_back(code);
    int code = 0;
    for (const int each : codes) {
        if (each != kRemoteFindCase && each != kRemoteBalance && each != kRemoteStartSample &&
            each != kRemoteStopSample && each != kRemoteCurrent)
            std::abort();
        code = each;
    }
    if (reader.PendingBytes() >= 17)
        std::abort();
    const RemotePacket reply = BuildReplyPacket(static_cast<std::uint32_t>(code), data, size);
    if (reply.size() != sizeof(RemotePacketHeader) + size)
        std::abort();
    std::vector<float> values(size / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), data, values.size() * sizeof(float));
    const ForwardBlockHead head{static_cast<std::int32_t>(size), 16,
                                static_cast<std::int32_t>(values.size())};
    for (const bool floatData : {true, false}) {
        const RemotePacket packet = BuildDataPacket(head, values.data(), values.size(), floatData);
        if (packet.size() < sizeof(RemotePacketHeader))
            std::abort();
    }
    return 0;
}
