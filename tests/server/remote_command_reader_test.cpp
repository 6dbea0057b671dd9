// Commands taken from a client's byte stream as TCP delivers it: several in
// one read, one over several reads, with bytes between that are no command.
#include "acquisition/RemoteCommandReader.h"
#include "acquisition/RemotePacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The codes the reads complete, fed one after the other; each read is a
// heap copy of exactly its length, so that a read past it shows.
std::vector<int> Read(const std::vector<std::string>& reads) {
    CRemoteCommandReader reader;
    std::vector<int> codes;
    for (const std::string& bytes : reads) {
        const std::vector<std::uint8_t> received(bytes.begin(), bytes.end());
        for (const int code : reader.Feed(received.data(), received.size()))
            codes.push_back(code);
    }
    return codes;
}

TEST(RemoteCommandReaderTest, EveryCommandIsTakenFromTheStream) {
    using namespace std::string_literals;
    const struct {
        std::vector<std::string> reads;
        std::vector<int> codes;
    } cases[] = {
        {{"QVDAS_FINDCASE"}, {kRemoteFindCase}},
        {{"QVDAS_BALANCE"}, {kRemoteBalance}},
        {{"QVDAS_STARTSAMPLE"}, {kRemoteStartSample}},
        {{"QVDAS_STOPSAMPLE"}, {kRemoteStopSample}},
        {{"QVDAS_CURRENT"}, {kRemoteCurrent}},
        // Back to back in one read, in the order sent.
        {{"QVDAS_STARTSAMPLEQVDAS_CURRENT"}, {kRemoteStartSample, kRemoteCurrent}},
        {{"QVDAS_CURRENTQVDAS_STOPSAMPLE"}, {kRemoteCurrent, kRemoteStopSample}},
        {{"QVDAS_CURRENTQVDAS_CURRENTQVDAS_CURRENT"}, {kRemoteCurrent, kRemoteCurrent, kRemoteCurrent}},
        // One command over two reads, or a byte a read.
        {{"QVDAS_START", "SAMPLE"}, {kRemoteStartSample}},
        {{"Q", "V", "D", "A", "S", "_", "B", "A", "L", "A", "N", "C", "E"}, {kRemoteBalance}},
        {{"QVDAS_CURRENTQVDAS_ST", "OPSAMPLE"}, {kRemoteCurrent, kRemoteStopSample}},
        // Ends, separators and noise between commands are skipped.
        {{"QVDAS_STARTSAMPLE\0more bytes"s}, {kRemoteStartSample}},
        {{"QVDAS_BALANCE\0QVDAS_STOPSAMPLE"s}, {kRemoteBalance, kRemoteStopSample}},
        {{"QVDAS_BALANCE\r\nQVDAS_CURRENT\r\n"}, {kRemoteBalance, kRemoteCurrent}},
        {{" QVDAS_BALANCE", "\0QVDAS_FINDCASE"s}, {kRemoteBalance, kRemoteFindCase}},
        {{"QVDAS_QVDAS_CURRENT"}, {kRemoteCurrent}}, // a start that breaks off
        {{"QVDAS_STARTQVDAS_", "STOPSAMPLE"}, {kRemoteStopSample}},
        // Nothing that is not a whole command, case and all.
        {{"QVDAS_START"}, {}},
        {{"SAMPLE"}, {}},
        {{"QVDAS_START", "X", "SAMPLE"}, {}},
        {{"qvdas_balance"}, {}},
        {{"QVDAS_BAL\0ANCE"s}, {}},
        {{""}, {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& read : c.reads)
            shown += "[" + read + "]";
        EXPECT_EQ(c.codes, Read(c.reads)) << shown;
    }
}

// A client that sends noise without end: the reader keeps no more than a
// command's start, and a command after the noise is still taken.
TEST(RemoteCommandReaderTest, NoiseIsNeverKept) {
    CRemoteCommandReader reader;
    std::string noise(64 * 1024, 'Q');
    for (std::size_t i = 0; i < noise.size(); i += 7)
        noise[i] = static_cast<char>(i * 31);
    const std::vector<std::uint8_t> bytes(noise.begin(), noise.end());
    EXPECT_TRUE(reader.Feed(bytes.data(), bytes.size()).empty());
    EXPECT_LT(reader.PendingBytes(), std::string("QVDAS_STARTSAMPLE").size());
    const std::string tail = "QVDAS_CURRENT";
    EXPECT_EQ(std::vector<int>{kRemoteCurrent},
              reader.Feed(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()));
    EXPECT_TRUE(reader.Feed(nullptr, 10).empty());
}

} // namespace
