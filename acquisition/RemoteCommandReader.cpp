// The command table of the remote-control server and the reader that finds
// its commands in a client's byte stream.
#include "acquisition/RemoteCommandReader.h"

#include "acquisition/RemotePacket.h"

#include <string_view>

namespace {

struct CommandText {
    std::string_view text;
    int code;
};

constexpr CommandText kCommands[] = {
    {"QVDAS_FINDCASE", kRemoteFindCase},       {"QVDAS_BALANCE", kRemoteBalance},
    {"QVDAS_STARTSAMPLE", kRemoteStartSample}, {"QVDAS_STOPSAMPLE", kRemoteStopSample},
    {"QVDAS_CURRENT", kRemoteCurrent},
};

// The code of the command that text is, 0 when it is none; sets partial
// when text is the start of a command.
int Classify(std::string_view text, bool& partial) {
    partial = false;
    for (const CommandText& command : kCommands) {
        if (text == command.text)
            return command.code;
        if (command.text.starts_with(text))
            partial = true;
    }
    return 0;
}

} // namespace

std::vector<int> CRemoteCommandReader::Feed(const std::uint8_t* bytes, std::size_t length) {
    std::vector<int> codes;
    if (!bytes)
        return codes;
    for (std::size_t i = 0; i < length; ++i) {
        m_strPending.push_back(static_cast<char>(bytes[i]));
        // What is kept and can no longer become a command loses its first
        // byte, and the rest is tried again: a command may start anywhere.
        for (;;) {
            bool partial = false;
            const int code = Classify(m_strPending, partial);
            if (code != 0) {
                codes.push_back(code);
                m_strPending.clear();
                break;
            }
            if (partial || m_strPending.empty())
                break;
            m_strPending.erase(0, 1);
        }
    }
    return codes;
}
