// Takes the remote clients' text commands from the byte stream of a
// connection: TCP may deliver several commands in one read, or one command
// in two, so commands are found wherever they stand in the stream; bytes
// that belong to no command are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CRemoteCommandReader {
public:
    // The command codes completed by bytes, in the order they were sent.
    // The start of a command that the next bytes may finish is kept.
    std::vector<int> Feed(const std::uint8_t* bytes, std::size_t length);
    // Bytes kept for a command not yet whole (never more than the longest
    // command less one).
    std::size_t PendingBytes() const { return m_strPending.size(); }

private:
    std::string m_strPending;
};
