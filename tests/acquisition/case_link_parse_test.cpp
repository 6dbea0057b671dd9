// The case link's reply and stream parsers, fed without a socket.
#include "acquisition/CaseLink.h"

#include "CaseSimulator.h"
#include "FakeChannelSource.h"
#include "LinkTestHost.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include "acquisition/CaseFrame.h"
#include "model/SampleSettings.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture that builds a link on a fake channel source and a test host so that reply and stream
// parsers can be driven straight from byte vectors; each test starts from a fresh link.
class CaseLinkParseTest : public ::testing::Test {
protected:
    FakeChannelSource source;
    // The encoder is declared before the link and the link takes its address, so member order
    // keeps it alive for the link's whole life.
    CCaseProtocol3 encoder{&source};
    LinkTestHost host;
    CCaseLink link{&encoder, &host};

    // Must run before any stream is fed: the case-information reply fills the module list that the
    // stream parsers check slots against, and PrepareRun resets the per-run state. The default
    // sample mode 2 is the queued block mode most tests read through PopSampleBlock.
    void SetUpModules(int caseNo, int modules, int version, int sampleMode = 2) {
        link.SetCaseNo(caseNo);
        const Bytes reply = CCaseSimulator::BuildCaseInfoReply(caseNo, modules, version);
        // ASSERT inside a void helper only leaves the helper, so a failed setup still lets the
        // calling test go on; the later assertions then fail instead.
        ASSERT_EQ(link.ParseCaseInfoReply(reply.data(), static_cast<int>(reply.size())), 1);
        link.SetSampleMode(sampleMode);
        link.PrepareRun();
    }
    // Runs both queue stages after each push, so every call fully parses whatever whole units the
    // bytes complete and keeps any partial unit for the next call.
    void Feed(const Bytes& bytes) {
        link.PushReceivedBytes(static_cast<int>(bytes.size()), bytes.data());
        link.ProcessRawQueue();
        link.ProcessFrameQueue();
    }
    // Drains every queued sample set; each pop returns the byte length of one set, which is a
    // whole number of CaseSampleBlock records, one per module. A 64 KiB buffer holds far more
    // modules than the tests set up.
    std::vector<std::vector<CaseSampleBlock>> PopAll() {
        std::vector<std::vector<CaseSampleBlock>> sets;
        std::uint8_t buffer[65536];
        for (int length; (length = link.PopSampleBlock(buffer, sizeof buffer)) > 0;) {
            std::vector<CaseSampleBlock> set(static_cast<std::size_t>(length) / sizeof(CaseSampleBlock));
            std::memcpy(set.data(), buffer, static_cast<std::size_t>(length));
            sets.push_back(set);
        }
        return sets;
    }
};

TEST_F(CaseLinkParseTest, CaseInformationReply) {
    link.SetCaseNo(2);
    Bytes nine = CCaseSimulator::BuildCaseInfoReply(2, 8, 3);
    // Appends a ninth 8-byte entry (slot byte 9 at offset 2) to check that reading stops after
    // eight entries.
    nine.insert(nine.end(), {0, 0, 9, 0, 0, 0, 0, 0});
    EXPECT_EQ(link.ParseCaseInfoReply(nine.data(), static_cast<int>(nine.size())), 1);
    EXPECT_EQ(link.GetModuleCount(), 8) << "at most 8 entries are read";
    EXPECT_EQ(link.GetCaseVersion(), 3);
    EXPECT_TRUE(link.HasModule(2 * 8 + 7));
    // 3 x 8 = 24 belongs to the next case; -1 and 512 fall outside the 512 module tables and must
    // be rejected rather than indexed.
    EXPECT_FALSE(link.HasModule(3 * 8));
    EXPECT_FALSE(link.HasModule(-1));
    EXPECT_FALSE(link.HasModule(512));

    CCaseLink other(&encoder, &host);
    Bytes badSlot = CCaseSimulator::BuildCaseInfoReply(0, 3, 1);
    // Byte 6 of the second 8-byte entry is set to 8, a slot past 0..7, so the parse fails after
    // the first entry was already listed.
    badSlot[8 + 6] = 8;
    EXPECT_EQ(other.ParseCaseInfoReply(badSlot.data(), static_cast<int>(badSlot.size())), 0);
    EXPECT_EQ(other.GetModuleCount(), 1) << "the list stays as far as it was filled";

    CCaseLink repeated(&encoder, &host);
    Bytes twice = CCaseSimulator::BuildCaseInfoReply(0, 2, 1);
    // Repeats the first 8-byte entry at the end so the same slot is reported twice.
    twice.insert(twice.end(), twice.begin(), twice.begin() + 8);
    EXPECT_EQ(repeated.ParseCaseInfoReply(twice.data(), static_cast<int>(twice.size())), 1);
    EXPECT_EQ(repeated.GetModuleCount(), 2) << "a slot reported twice is listed once";

    CCaseLink farCase(&encoder, &host);
    farCase.SetCaseNo(64); // 64 x 8 would index past the 512 module tables
    // Only the first 16 bytes, two entries, are offered; the parse is refused before any module is
    // listed.
    EXPECT_EQ(farCase.ParseCaseInfoReply(nine.data(), 16), 0);
    EXPECT_EQ(farCase.GetModuleCount(), 0);
}

TEST_F(CaseLinkParseTest, ChannelInformationReply) {
    // Case 1 with 2 modules gives modules 8 and 9, whose channels are numbered module x 16 +
    // channel, so 8 x 16 = 128 up to 9 x 16 + 15 = 159, 32 packets in all.
    SetUpModules(1, 2, 2);
    const Bytes reply = CCaseSimulator::BuildChannelInfoReply(2);
    // Each module's reply part is 1408 bytes, 16 channel records of 88 bytes.
    ASSERT_EQ(reply.size(), 2u * 1408u);
    EXPECT_EQ(link.ParseChannelInfoReply(reply.data(), static_cast<int>(reply.size())), 1);
    ASSERT_EQ(host.packets.size(), 32u);
    EXPECT_EQ(host.packets.begin()->first, 128);
    EXPECT_EQ(host.packets.rbegin()->first, 128 + 31);
    EXPECT_EQ(host.packets[128 + 17][2], 3) << "the packet starts after the six header bytes";

    // A reply cut inside the last record: that record is padded, not read past.
    host.packets.clear();
    // Cutting 60 bytes leaves the last channel record with 28 of its 88 bytes, enough for its
    // start but not for byte 61 of the packet.
    const int cut = static_cast<int>(reply.size()) - 60;
    Bytes shortReply(reply.begin(), reply.begin() + cut);
    EXPECT_EQ(link.ParseChannelInfoReply(shortReply.data(), cut), 1);
    EXPECT_EQ(host.packets[128 + 31][2], 3);
    EXPECT_EQ(host.packets[128 + 31][61], 0) << "the amplifier type lay past the cut";

    // A missing channel ends the parse.
    EXPECT_EQ(link.ParseChannelInfoReply(reply.data(), 1408 + 88 * 3), 0);
}

// Each unit is one module's 56-byte block for one sample; five samples of two modules are fed in
// three pieces to test that partial units are carried across pushes.
TEST_F(CaseLinkParseTest, BlockModeDecodesValuesCountersAndCarriesPartialUnits) {
    SetUpModules(3, 2, 2);
    Bytes stream;
    for (int n = 0; n < 5; ++n)
        for (int slot = 0; slot < 2; ++slot)
            CCaseSimulator::AppendUnit(stream, 3, slot, n, 2);
    // Split in awkward places: inside a header, inside values.
    Feed(Bytes(stream.begin(), stream.begin() + 57));
    // Offset 57 is one byte into the second unit's header and 200 lies inside the fourth unit
    // (168..223), so both joins fall mid-unit.
    Feed(Bytes(stream.begin() + 57, stream.begin() + 200));
    Feed(Bytes(stream.begin() + 200, stream.end()));

    const auto sets = PopAll();
    ASSERT_EQ(sets.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        for (int slot = 0; slot < 2; ++slot) {
            const CaseSampleBlock& block = sets[n][slot];
            // Version 2 headers put the slot above a 24-bit counter: slot 1, sample 3 gives 1 x
            // 16777216 + 3 = 16777219.
            EXPECT_EQ(block.nHeader, slot * 16777216 + n);
            for (int ch = 0; ch < 16; ++ch)
                EXPECT_EQ(block.fValues[ch], static_cast<float>(CCaseSimulator::Value(3, slot, ch, n)));
        }
    }
}

TEST_F(CaseLinkParseTest, BlockModeDecodesTheWholeValueRange) {
    SetUpModules(0, 1, 1);
    // Covers both ends of the signed 24-bit range, the byte borders at 255/256 and 65535/65536,
    // and values of each sign next to zero, to check sign extension and byte order.
    const std::array<std::int32_t, 16> values{-8388608, -8388607, -65536,  -256,    -1,    0,
                                              1,        255,      256,     65535,   65536, -2,
                                              2,        8388606,  8388607, -8388608};
    Bytes stream;
    CCaseSimulator::AppendUnit(stream, 0, 0, 0, 1, {}, &values);
    Feed(stream);
    const auto sets = PopAll();
    ASSERT_EQ(sets.size(), 1u);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(sets[0][0].fValues[ch], static_cast<float>(values[std::size_t(ch)])) << "channel " << ch;
}

// Two modules with version 1 headers: the first sample is whole, the second has a slot-0 unit
// carrying no values and a slot-1 unit rewritten to the out-of-range slot 9.
TEST_F(CaseLinkParseTest, BlockModeFaults) {
    SetUpModules(0, 2, 1);
    Bytes stream;
    CCaseSimulator::AppendUnit(stream, 0, 0, 0, 1);
    CCaseSimulator::AppendUnit(stream, 0, 1, 0, 1);
    Bytes noValues;
    CCaseSimulator::AppendUnit(noValues, 0, 0, 1, 1);
    // Byte 7 of a unit is its slot byte; here it also carries the flag bits shown by the existing
    // comment.
    noValues[7] = 0xC0; // slot 0, no values
    CCaseSimulator::AppendUnit(noValues, 0, 1, 1, 1);
    // 56 + 7 is the slot byte of the second unit in this buffer.
    noValues[56 + 7] = 9; // slot 9: skipped
    stream.insert(stream.end(), noValues.begin(), noValues.end());
    Feed(stream);

    const auto sets = PopAll();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0][1].nHeader, 1) << "version 1 headers are the slot";
    EXPECT_EQ(sets[1][0].nHeader, 0);
    EXPECT_EQ(sets[1][0].fValues[3], 0.0f) << "a unit without values";
    // -1 is the header of a module that got no unit in that sample; the sample is still emitted
    // with both modules.
    EXPECT_EQ(sets[1][1].nHeader, -1) << "the slot-9 unit left slot 1 empty";
}

// Drops only slot 1 of sample 1; the test expects the sample to stay, with that one module marked
// empty and the others untouched.
TEST_F(CaseLinkParseTest, ALostUnitCostsOneModuleOfOneSample) {
    SetUpModules(0, 3, 2);
    Bytes stream;
    for (int n = 0; n < 5; ++n) {
        for (int slot = 0; slot < 3; ++slot) {
            if (n == 1 && slot == 1)
                continue; // lost
            CCaseSimulator::AppendUnit(stream, 0, slot, n, 2);
        }
    }
    Feed(stream);
    const auto sets = PopAll();
    ASSERT_EQ(sets.size(), 5u);
    EXPECT_EQ(sets[1][1].nHeader, -1);
    // Slot 2 of the damaged sample keeps its own header 2 x 16777216 + 1, so the loss is not
    // shifted onto neighbours.
    EXPECT_EQ(sets[1][2].nHeader, 2 * 16777216 + 1);
    for (int n : {0, 2, 3, 4})
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(sets[n][slot].nHeader, slot * 16777216 + n) << n << " " << slot;
}

TEST_F(CaseLinkParseTest, DiscardedSamplesAtTheStartOfARun) {
    // The host asks the link to throw away the first 5 samples of a run; this must be set before
    // SetUpModules because PrepareRun reads it.
    host.dataThrow = 5;
    SetUpModules(0, 3, 2);
    Bytes stream;
    for (int n = 0; n < 8; ++n)
        for (int slot = 0; slot < 3; ++slot)
            CCaseSimulator::AppendUnit(stream, 0, slot, n, 2);
    Feed(stream);
    const auto sets = PopAll();
    // 8 samples fed minus 5 discarded leaves 3 sets, the first being sample 5.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0][0].nHeader, 5) << "samples 0..4 are thrown away";
}

TEST_F(CaseLinkParseTest, DataFrames) {
    SetUpModules(0, 3, 1);
    // Data mode 2 reads framed data commands that carry one value per module, placed at the
    // channel chosen for that module below (module x 16 + channel).
    link.SetDataMode(2);
    link.SetModuleChannel(0 * 16 + 4);
    link.SetModuleChannel(1 * 16 + 15);
    link.SetModuleChannel(2 * 16 + 0);
    // Wraps a payload in a framed command; the frame is 9 bytes longer than its payload.
    auto frame = [](std::initializer_list<std::uint8_t> payload) {
        Bytes out(payload.size() + 9);
        WriteFramedCommand(out.data(), out.size(), 0, 0, 0, static_cast<std::uint8_t>(payload.size()),
                           payload.begin());
        return out;
    };
    // Payload 7, 1 is the data command and sub-command; then each module gives a slot byte and
    // three value bytes read as a signed 24-bit number, so FF FF FF is -1, 80 00 00 is -8388608
    // and 7F FF FF is 8388607.
    Bytes stream = frame({7, 1, 0, 0xFF, 0xFF, 0xFF, 1, 0x80, 0, 0, 2, 0x7F, 0xFF, 0xFF});
    const Bytes wrongSub = frame({7, 2, 0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1});
    stream.insert(stream.end(), wrongSub.begin(), wrongSub.end());
    // Slot 9 is outside the case; its three value bytes are skipped and the following slot-1 entry
    // with value 2 is still read.
    const Bytes badSlot = frame({7, 1, 9, 0, 0, 1, 1, 0, 0, 2});
    stream.insert(stream.end(), badSlot.begin(), badSlot.end());
    Feed(stream);
    // A frame is only emitted when the next frame starts, so this extra frame pushes out the
    // badSlot frame; its own sample stays pending.
    Feed(frame({7, 1, 0, 0, 0, 0})); // closes the last frame

    const auto sets = PopAll();
    ASSERT_EQ(sets.size(), 2u) << "the frame with sub-command 2 gives nothing";
    EXPECT_EQ(sets[0][0].nHeader, 0);
    EXPECT_EQ(sets[0][0].fValues[4], -1.0f);
    EXPECT_EQ(sets[0][1].fValues[15], -8388608.0f);
    EXPECT_EQ(sets[0][2].fValues[0], 8388607.0f);
    // Channels not chosen for a module stay 0 in data mode.
    EXPECT_EQ(sets[0][0].fValues[0], 0.0f);
    EXPECT_EQ(sets[1][1].fValues[15], 2.0f) << "slot 9 is ignored, slot 1 still read";
}

TEST_F(CaseLinkParseTest, StrainChannelsAreNegated) {
    // Measure type 0 on the host makes the link negate every decoded value of the module.
    host.measureType = 0;
    SetUpModules(0, 1, 1);
    Bytes stream;
    CCaseSimulator::AppendUnit(stream, 0, 0, 7, 1);
    Feed(stream);
    const auto sets = PopAll();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][0].fValues[2], -static_cast<float>(CCaseSimulator::Value(0, 0, 2, 7)));
}

// Counter 0 then 10 means nine samples lost; with case files open they are written as filler
// records so the files keep the time line.
TEST_F(CaseLinkParseTest, LostPacketFillIsBoundedByACorruptCounter) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    SetUpModules(0, 1, 2);
    link.SetCaseDataFile(folder, "run");
    // Option 1 enables the per-unit case files that OpenCaseFiles creates; without it nothing
    // would be written.
    link.SetCaseOption(1, 0);
    link.OpenCaseFiles();

    auto feedSample = [&](std::int64_t counter) {
        Bytes unit;
        CCaseSimulator::AppendUnit(unit, 0, 0, counter, 2);
        Feed(unit);
    };
    feedSample(0);
    feedSample(10);       // 9 lost: filled
    // 0x7FFFF0 is a jump of over eight million samples; the test expects no filler at all for it,
    // only the sample itself.
    feedSample(0x7FFFF0); // a counter gone wild: no flood of empty samples
    link.CloseCaseFiles();
    const auto size = std::filesystem::file_size(folder + "/run_0.dat");
    // 68 bytes per data record (a 4-byte header and 16 floats) and 32 bytes per status record: 3
    // real samples plus 9 fillers give 12 of each.
    EXPECT_EQ(size, (3u + 9u) * 68u);
    EXPECT_EQ(std::filesystem::file_size(folder + "/run_0.stu"), (3u + 9u) * 32u);
}

// Blocks that wait together are parsed as one batch; a gap of the first
// module's counter inside that batch is filled where it happened, so the
// case files keep the samples' time line.
TEST_F(CaseLinkParseTest, AGapWithinABatchIsFilledWhereItHappened) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    SetUpModules(0, 2, 2);
    link.SetCaseDataFile(folder, "run");
    link.SetCaseOption(1, 0);
    link.OpenCaseFiles();
    Bytes stream;
    for (int n : {0, 1, 2, 10, 11})
        for (int slot = 0; slot < 2; ++slot)
            CCaseSimulator::AppendUnit(stream, 0, slot, n, 2);
    // Two pushes before one ProcessRawQueue call make both chunks wait together and be parsed as
    // one batch; 57 bytes splits the second unit's header.
    link.PushReceivedBytes(57, stream.data());
    link.PushReceivedBytes(static_cast<int>(stream.size()) - 57, stream.data() + 57);
    // The call returns 2 for the two chunks that waited here.
    EXPECT_EQ(link.ProcessRawQueue(), 2);
    link.CloseCaseFiles();

    // Counters jump from 2 to 10, so seven filler records (-1 headers) sit between 2 and 10,
    // giving 12 records.
    const std::vector<int> expected = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1, 10, 11};
    for (int slot = 0; slot < 2; ++slot) {
        std::ifstream dat(folder + "/run_" + std::to_string(slot) + ".dat", std::ios::binary);
        // One record more than expected is requested so that gcount exposes any extra record
        // written.
        std::vector<CaseSampleBlock> blocks(expected.size() + 1);
        dat.read(reinterpret_cast<char*>(blocks.data()),
                 static_cast<std::streamsize>(blocks.size() * sizeof(CaseSampleBlock)));
        ASSERT_EQ(dat.gcount(), static_cast<std::streamsize>(expected.size() * sizeof(CaseSampleBlock)));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int header = expected[i] < 0 ? -1 : slot * 16777216 + expected[i];
            EXPECT_EQ(blocks[i].nHeader, header) << "slot " << slot << " record " << i;
            if (expected[i] >= 0)
                EXPECT_EQ(blocks[i].fValues[4],
                          static_cast<float>(CCaseSimulator::Value(0, slot, 4, expected[i])));
        }
    }
    EXPECT_EQ(std::filesystem::file_size(folder + "/run_1.stu"), expected.size() * 32u);
}

TEST_F(CaseLinkParseTest, PolledLatestSample) {
    // Sample mode 0 is timed sampling: samples are kept as the latest values to be polled, not
    // queued.
    SetUpModules(0, 2, 1, 0);
    CaseSampleBlock out[8];
    // Before any data the call returns 0 yet still fills the output: version 1 headers hold the
    // slot (1 for slot 1) and values hold the no-value marker.
    EXPECT_EQ(link.GetLatestSample(out), 0);
    EXPECT_EQ(out[1].nHeader, 1);
    EXPECT_EQ(out[1].fValues[0], kNoValue);

    Bytes stream;
    for (int n = 0; n < 3; ++n)
        for (int slot = 0; slot < 2; ++slot)
            CCaseSimulator::AppendUnit(stream, 0, slot, n, 1);
    Feed(stream);
    EXPECT_TRUE(PopAll().empty()) << "timed sampling is polled, not queued";
    // Three samples were fed; only the last one, counter 2, is returned.
    EXPECT_EQ(link.GetLatestSample(out), 1);
    EXPECT_EQ(out[1].fValues[5], static_cast<float>(CCaseSimulator::Value(0, 1, 5, 2)));
    EXPECT_EQ(link.GetLatestSample(out), 0) << "taking the latest samples empties them";
}

TEST_F(CaseLinkParseTest, EchoRecordsInFrontOfAReplyAreRemoved) {
    Bytes echo(200, 0);
    // An echo record starts 55 AA; byte 7 is its count, here 4, and the test expects the whole
    // 200-byte echo to be removed, leaving the reply alone.
    const std::uint8_t head[] = {0x55, 0xAA, 0, 0, 0, 0, 0, 4, 1, 2, 3};
    std::copy(std::begin(head), std::end(head), echo.begin());
    const Bytes reply = CCaseSimulator::BuildCaseInfoReply(0, 2, 1);
    Bytes held = echo;
    held.insert(held.end(), reply.begin(), reply.end());
    link.AppendReply(held.data(), static_cast<int>(held.size()), true);
    ASSERT_EQ(link.GetReplyBytes(), static_cast<int>(reply.size()));
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), link.GetReplyBuffer()));

    // A count byte that would reach past the held bytes is not an echo.
    link.ResetReceive();
    Bytes edge(200, 0);
    edge[0] = 0x55;
    edge[1] = 0xAA;
    // A count of 255 would reach past the 200 bytes held, so the bytes are kept as they are.
    edge[7] = 255;
    link.AppendReply(edge.data(), 200, true);
    EXPECT_EQ(link.GetReplyBytes(), 200);

    // The held count never passes the buffer.
    link.ResetReceive();
    Bytes big(CCaseLink::kBufferSize - 10, 1);
    link.AppendReply(big.data(), static_cast<int>(big.size()), false);
    // kBufferSize - 10 + 100 would overflow; the held count stops at kBufferSize and the rest is
    // dropped.
    link.AppendReply(big.data(), 100, false);
    EXPECT_EQ(link.GetReplyBytes(), CCaseLink::kBufferSize);
}

TEST_F(CaseLinkParseTest, LeadWireAndSelfTestReplies) {
    SetUpModules(1, 2, 1);
    // The reply starts with one 0x13 byte, then 138-byte frames; bytes 2 and 3 give the frame type
    // (7, 3 for lead wire), byte 7 the slot, bytes 10..73 the first table's 16 big-endian words
    // and 74..137 the second table's.
    Bytes reply{0x13};
    Bytes frame(138, 0);
    frame[0] = 0x55;
    frame[1] = 0xAA;
    frame[2] = 7;
    frame[3] = 3;
    frame[7] = 1; // slot 1
    frame[10] = 0x3F;
    // 3F 80 00 00 read big-endian is the bit pattern of 1.0f.
    frame[11] = 0x80; // first value: the bits of 1.0f
    // Byte 74 + 63 is the last byte of the second table's channel 15, so that word reads as 7.
    frame[74 + 63] = 7;
    reply.insert(reply.end(), frame.begin(), frame.end());
    Bytes foreign = frame;
    foreign[7] = 5; // not a module of this case
    reply.insert(reply.end(), foreign.begin(), foreign.end());

    // The output tables are indexed by module: case 1 slot 1 is module 1 x 8 + 1 = 9, and the
    // foreign slot 5 would be module 13.
    std::vector<CaseSampleBlock> first(512), second(512);
    EXPECT_EQ(
        link.ParseTestDataReply(reply.data(), static_cast<int>(reply.size()), 3, first.data(), second.data()),
        1);
    EXPECT_EQ(first[9].fValues[0], 1.0f);
    std::uint32_t last = 0;
    std::memcpy(&last, &second[9].fValues[15], 4);
    EXPECT_EQ(last, 7u);
    // Only values are written; headers keep the -1 the blocks start with.
    EXPECT_EQ(first[9].nHeader, -1) << "headers untouched";
    EXPECT_EQ(first[13].fValues[0], 0.0f);

    std::vector<CaseSampleBlock> other(512), other2(512);
    // Asking for type 4 skips the 7 3 frames, so nothing is written.
    link.ParseTestDataReply(reply.data(), static_cast<int>(reply.size()), 4, other.data(), other2.data());
    EXPECT_EQ(other[9].fValues[0], 0.0f) << "self-test data are frames 7 4";
}

TEST_F(CaseLinkParseTest, AveragedLatestSampleDropsTheLargestAndSmallest) {
    const auto value = [](std::int64_t n) { return static_cast<float>(CCaseSimulator::Value(0, 0, 3, n)); };
    // Each case sets the host's averaging count, feeds readings and checks the single averaged
    // sample polled afterwards.
    const struct {
        int count;
        std::vector<std::int64_t> samples; // the readings' sample numbers, in order
        float expected;                    // channel 3 of slot 0
    } cases[] = {
        {5, {0, 1, 2, 3, 4}, value(2)},
        // Three points, the default: the middle one alone, not the plain mean.
        {3, {0, 1, 5}, value(1)},
        {2, {0, 1}, (value(0) + value(1)) / 2.0f},
    };
    for (const auto& c : cases) {
        host.averageCount = c.count;
        // Sample mode 6 is the averaged timed mode; SetUpModules is rerun per case so PrepareRun
        // picks up the new count.
        SetUpModules(0, 1, 1, 6);
        Bytes stream;
        for (const std::int64_t n : c.samples)
            CCaseSimulator::AppendUnit(stream, 0, 0, n, 1);
        Feed(stream);
        CaseSampleBlock out[8];
        ASSERT_EQ(link.GetLatestSample(out), 1) << c.count;
        EXPECT_FLOAT_EQ(out[0].fValues[3], c.expected) << c.count;
    }
}

TEST_F(CaseLinkParseTest, LinkWithoutModulesRefusesToStart) {
    // No case-information reply was parsed, so the link has no modules and the start command
    // returns 0.
    EXPECT_EQ(link.SendSampleStartCmd(1), 0);
}

} // namespace

// A killed run keeps every piece the link has written, as whole records in
// step: the files take each piece (500 samples at 1,000 a second) in one
// write of the system, nothing waits in a buffer of the process. The kill
// comes once the child reports a piece written, while it waits: a kill in
// the middle of a write may be cut by the system at a page's end, which a
// reopened project trims.
TEST_F(CaseLinkParseTest, KilledRunLeavesWholeRecords) {
    // A forked child writes the files and is killed while idle; the parent then checks that every
    // file ends on a whole record and that all files agree.
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    std::int32_t params[20] = {};
    const float rate = 1000.0f;
    // Index 12 of the sample parameters carries the sample rate as float bits; 1000 samples a
    // second makes a piece of 500.
    std::memcpy(&params[12], &rate, sizeof rate);
    // A sample label of the most the status records hold.
    const std::string label = "ABCDEFGHIJKLMNOPQRS";
    // The label is copied with its terminator at the status field's offset so each status record
    // carries it.
    std::memcpy(reinterpret_cast<char*>(params) + offsetof(SampleSettings, szSampleStatus), label.c_str(),
                label.size() + 1);
    link.SetSampleParams(params);
    constexpr std::int64_t kPiece = 500;
    SetUpModules(1, 3, 2);
    link.SetCaseDataFile(folder, "run");
    link.SetCaseOption(1, 0);
    const auto bytes = [&](int unit, const char* extension) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(folder + "/run_" + std::to_string(unit) + extension, ec);
        return ec ? std::uintmax_t(0) : size;
    };

    int written[2];
    // The pipe lets the child tell the parent when it has fed everything, so the kill never lands
    // during a feed.
    ASSERT_EQ(::pipe(written), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child opens the files itself so that only it holds their descriptors and its own writes
    // are what the kill interrupts.
    if (child == 0) {
        link.OpenCaseFiles();
        // Samples fed: 2,050 is past four pieces and 50 samples into the next.
        for (std::int64_t counter = 0; counter < 2050; counter += 50) {
            Bytes stream;
            for (int n = 0; n < 50; ++n)
                for (int slot = 0; slot < 3; ++slot)
                    CCaseSimulator::AppendUnit(stream, 1, slot, counter + n, 2);
            Feed(stream);
            PopAll();
        }
        const char done = 1;
        (void)!::write(written[1], &done, 1);
        // The child waits here until killed; it never returns into the test framework.
        for (;;)
            ::pause();
    }
    ::close(written[1]);
    char done = 0;
    EXPECT_EQ(::read(written[0], &done, 1), 1) << "the child reports its pieces written";
    ::close(written[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died from the signal, not exited, or the test would not be checking a
    // killed run.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Four whole pieces at least (the rest of what was fed may have waited a
    // piece's time on a slow machine), the same in every file.
    const std::uintmax_t held = bytes(8, ".dat") / sizeof(CaseSampleBlock);
    EXPECT_GE(held, std::uintmax_t(4 * kPiece));
    EXPECT_LE(held, 2050u);
    for (int slot = 0; slot < 3; ++slot) {
        const int unit = 8 + slot;
        EXPECT_EQ(bytes(unit, ".dat"), held * sizeof(CaseSampleBlock)) << unit;
        EXPECT_EQ(bytes(unit, ".stu"), held * sizeof(SampleStatusRecord)) << unit;
        std::ifstream dat(folder + "/run_" + std::to_string(unit) + ".dat", std::ios::binary);
        CaseSampleBlock block;
        for (std::int64_t n = 0; dat.read(reinterpret_cast<char*>(&block), sizeof block); ++n) {
            // Records must be the consecutive samples from 0, with no gap or repeat left by the
            // kill.
            ASSERT_EQ(block.nHeader, slot * 16777216 + n) << "record " << n;
            ASSERT_EQ(block.fValues[15], static_cast<float>(CCaseSimulator::Value(1, slot, 15, n)));
        }
        std::ifstream stu(folder + "/run_" + std::to_string(unit) + ".stu", std::ios::binary);
        SampleStatusRecord record;
        for (std::int64_t r = 0; stu.read(reinterpret_cast<char*>(&record), sizeof record); ++r)
            ASSERT_EQ(StatusLabel(record), label) << "record " << r;
    }
}

// At a low rate too the per-case files take the batches of half a second of
// the run (50 samples at 100 a second, 5 at 10) in one write a file: every
// unit's files hold the same whole samples at any time, never more than a
// piece behind the stream, and what is gathered reaches them when they close.
TEST_F(CaseLinkParseTest, FilesTakeAPieceOfBatchesAtOnceAndTheRestWhenTheyClose) {
    // Same checks at two rates; ClearModuleTables and a new scratch folder make the second pass
    // start empty.
    for (const float rate : {100.0f, 10.0f}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        const ScratchFolder scratch;
        std::int32_t params[20] = {};
        std::memcpy(&params[12], &rate, sizeof rate);
        link.SetSampleParams(params);
        link.ClearModuleTables();
        SetUpModules(1, 2, 2);
        link.SetCaseDataFile(scratch.Path(), "run");
        link.SetCaseOption(1, 0);
        link.OpenCaseFiles();
        // piece is the number of samples in kFileBatchSeconds: 50 at 100 Hz, 5 at 10 Hz per the
        // comment above.
        const int piece = static_cast<int>(rate * CCaseLink::kFileBatchSeconds);
        const auto stored = [&](int unit, const char* extension, std::size_t record) {
            const auto size =
                std::filesystem::file_size(scratch.File("run_" + std::to_string(unit) + extension));
            EXPECT_EQ(size % record, 0u) << "whole records";
            return static_cast<std::int64_t>(size / record);
        };
        // Checks both units agree on both file kinds and lag the fed count by less than one piece.
        const auto inStep = [&](std::int64_t fed) {
            const std::int64_t samples = stored(8, ".dat", sizeof(CaseSampleBlock));
            for (const int unit : {8, 9}) {
                EXPECT_EQ(stored(unit, ".dat", sizeof(CaseSampleBlock)), samples) << "unit " << unit;
                EXPECT_EQ(stored(unit, ".stu", sizeof(SampleStatusRecord)), samples) << "unit " << unit;
            }
            EXPECT_LE(samples, fed);
            EXPECT_LT(fed - samples, piece) << "at most a piece behind after " << fed << " samples";
            return samples;
        };
        std::int64_t counter = 0;
        // Each batch feeds batch x piece / 5 samples: at 100 Hz that is 40, 40, 40, 40, 40 and 10,
        // 210 in all, so whole pieces and a remainder are both covered.
        for (const int batch : {4, 4, 4, 4, 4, 1}) {
            Bytes stream;
            for (int n = 0; n < batch * piece / 5; ++n, ++counter)
                for (int slot = 0; slot < 2; ++slot)
                    CCaseSimulator::AppendUnit(stream, 1, slot, counter, 2);
            Feed(stream);
            const std::int64_t samples = inStep(counter);
            // Whole pieces, unless what was left waited a piece's time (a slow machine).
            if (samples != counter) {
                EXPECT_EQ(samples % piece, 0) << "half a second's samples are written together";
            }
        }
        link.CloseCaseFiles();
        // After the close the files hold every fed sample, including a part piece.
        EXPECT_EQ(inStep(counter), counter) << "the close writes what was gathered";
    }
}

// Samples that find the sample queue full miss live processing: they are
// counted for the report, and a new run starts the count again.
TEST_F(CaseLinkParseTest, AFullSampleQueueCountsTheSkippedSamples) {
    SetUpModules(0, 2, 2);
    Bytes stream;
    // kSampleQueueLimit + 120 samples with no pops: the queue fills and the last 120 find it full.
    for (int n = 0; n < CCaseLink::kSampleQueueLimit + 120; ++n)
        for (int slot = 0; slot < 2; ++slot)
            CCaseSimulator::AppendUnit(stream, 0, slot, n, 2);
    // 56 x 2 x 40 bytes is 40 samples of two units; feeding in such chunks lets the queue fill
    // across several calls.
    for (std::size_t at = 0; at < stream.size(); at += 56 * 2 * 40)
        Feed(Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 56 * 2 * 40)));
    EXPECT_EQ(link.QueuedSampleCount(), CCaseLink::kSampleQueueLimit);
    EXPECT_EQ(link.SkippedSampleCount(), 120);
    // PrepareRun starts a new run and resets the skipped count to 0.
    link.PrepareRun();
    EXPECT_EQ(link.SkippedSampleCount(), 0);
}

// A first stage that makes a number of anything, as the linear stage makes
// (0 - 100) x 2 - 1 of an empty placeholder: converted as the link decodes
// (linear) or afterwards by the host, value by value, markers too.
struct StagedHost : LinkTestHost {
    // Chosen per test: when true the link applies the stage while decoding, when false the host's
    // in-place conversion does it afterwards.
    bool linear = true;
    // Every channel gets zero 100, scale 2 and offset 1, the same numbers the host conversion
    // below hard-codes.
    static ModuleLinearStage Stage() {
        ModuleLinearStage stage{};
        std::fill(std::begin(stage.zero), std::end(stage.zero), 100.0f);
        std::fill(std::begin(stage.scale), std::end(stage.scale), 2.0f);
        std::fill(std::begin(stage.offset), std::end(stage.offset), 1.0f);
        return stage;
    }
    bool GetLinearStage(int, ModuleLinearStage& stage) override {
        stage = Stage();
        return linear;
    }
    // Converts every value, markers included, which is why the test below checks that missing
    // modules still hold the marker.
    void ConvertSampleBlockInPlace(CaseSampleBlock* blocks, int count, int) override {
        for (int i = 0; i < count; ++i)
            for (float& value : blocks[i].fValues)
                value = (value - 100.0f) * 2.0f - 1.0f;
    }
};

// A module missing from a sample was not measured in it: live values and
// the unit's file carry the no-value marker, never a converted placeholder.
// The measured ones convert to the same bits whether the link converts them
// as it decodes or the host converts them afterwards.
TEST(CaseLinkConversionTest, MeasuredValuesConvertAlikeAndAMissingModuleHasNoValues) {
    // Values alternate sign and grow by 524287 per channel, e.g. channel 1 is -(524287 + 13) =
    // -524300, spreading them across the 24-bit range.
    std::array<std::int32_t, 16> raw{};
    for (int ch = 0; ch < 16; ++ch)
        raw[static_cast<std::size_t>(ch)] = (ch % 2 ? -1 : 1) * (ch * 524287 + 13);
    Bytes stream;
    for (int n = 0; n < 3; ++n)
        for (int slot = 0; slot < 3; ++slot)
            if (n != 1 || slot != 1)
                CCaseSimulator::AppendUnit(stream, 0, slot, n, 2, {}, &raw);

    // Index 0 holds the sets converted while decoding, index 1 those converted by the host; they
    // are compared bit for bit at the end.
    std::vector<std::vector<CaseSampleBlock>> converted[2];
    for (const bool linear : {true, false}) {
        SCOPED_TRACE(linear ? "converted as decoded" : "converted by the host");
        const ScratchFolder scratch;
        FakeChannelSource source;
        CCaseProtocol3 encoder{&source};
        StagedHost host;
        host.linear = linear;
        CCaseLink link{&encoder, &host};
        const Bytes reply = CCaseSimulator::BuildCaseInfoReply(0, 3, 2);
        ASSERT_EQ(link.ParseCaseInfoReply(reply.data(), static_cast<int>(reply.size())), 1);
        link.SetSampleMode(2);
        link.PrepareRun();
        link.SetCaseDataFile(scratch.Path(), "run");
        link.SetCaseOption(1, 0);
        link.OpenCaseFiles();
        // The raw queue alone is processed, with no call to ProcessFrameQueue, and the three
        // sample sets are still queued for popping.
        link.PushReceivedBytes(static_cast<int>(stream.size()), stream.data());
        link.ProcessRawQueue();
        link.CloseCaseFiles();

        auto& sets = converted[linear ? 0 : 1];
        std::uint8_t buffer[4096];
        for (int length; (length = link.PopSampleBlock(buffer, sizeof buffer)) > 0;) {
            sets.emplace_back(static_cast<std::size_t>(length) / sizeof(CaseSampleBlock));
            std::memcpy(sets.back().data(), buffer, static_cast<std::size_t>(length));
        }
        ASSERT_EQ(sets.size(), 3u);
        std::ifstream dat(scratch.File("run_1.dat"), std::ios::binary);
        // Four records are requested to catch an extra one; gcount must show exactly three.
        std::vector<CaseSampleBlock> stored(4);
        dat.read(reinterpret_cast<char*>(stored.data()), 4 * sizeof(CaseSampleBlock));
        ASSERT_EQ(dat.gcount(), static_cast<std::streamsize>(3 * sizeof(CaseSampleBlock)));

        for (const CaseSampleBlock& missing : {sets[1][1], stored[1]}) {
            EXPECT_EQ(missing.nHeader, -1);
            for (int ch = 0; ch < 16; ++ch)
                EXPECT_EQ(missing.fValues[ch], kNoValue) << "channel " << ch;
        }
        // Slot 1's third record keeps its own header 1 x 16777216 + 2 after the missing one.
        EXPECT_EQ(stored[2].nHeader, 16777216 + 2);
        for (int ch = 0; ch < 16; ++ch) {
            const float expected = StagedHost::Stage().Apply(ch, static_cast<float>(raw[ch]));
            EXPECT_EQ(sets[0][0].fValues[ch], expected) << "channel " << ch;
            EXPECT_EQ(stored[2].fValues[ch], expected) << "channel " << ch;
        }
    }
    // memcmp compares whole blocks, headers and float bits, so even -0.0 against 0.0 would show a
    // difference.
    for (std::size_t n = 0; n < 3; ++n)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(std::memcmp(&converted[0][n][k], &converted[1][n][k], sizeof(CaseSampleBlock)), 0)
                << "sample " << n << " module " << k;
}
