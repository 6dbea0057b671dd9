// Readers and in-place edits of the data-file accessor in both arrangements.
#include "RunWriter.h"
#include "datafiles/DataFileAccess.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

using namespace testrun;

namespace {

// Each test runs twice, with GetParam() false for one data and status file pair per run and true
// for one pair per unit, and reads the same run through CDataFileAccess built from that
// arrangement's layout.
class BothArrangements : public ::testing::TestWithParam<bool> {
protected:
    // Three units over two and a half chunks, with markers and an empty block.
    RunSpec Spec() const {
        // Units are listed as 3, 0, 8, so a frame's slot order differs from unit order: slot 1
        // holds unit 0 and slot 2 holds unit 8, which the frame checks rely on.
        RunSpec spec{dir.Path(), "run", {3, 0, 8}, 2100, GetParam()};
        // All three markers sit on unit 0 channel 1, at samples 1023, 1024 and 2047, on either
        // side of the chunk edges that the range reads cross.
        spec.overrides[{0, 1023}] = {{1, kNotBalanced}};
        spec.overrides[{0, 1024}] = {{1, kNoValue}};
        spec.overrides[{0, 2047}] = {{1, kThirdMarker}};
        // Unit 8's block at sample 5 is written empty with header -1, which the frame read at
        // sample 5 expects to see.
        spec.emptyBlocks.insert({8, 5});
        return spec;
    }
    // Markers come back as stored, not converted, so an overridden channel returns its raw marker
    // while every other reading is halved; unit 0 channel 1 at sample 1000 gives (1*1000+0)*0.5 =
    // 500.
    float Expected(int unit, int channel, int sample) const {
        // Spec() is rebuilt on each call, but it only reads the fixed overrides, so the answer is
        // the same every time.
        for (const auto& [key, channels] : Spec().overrides)
            if (key.first == unit && key.second == sample && channels.count(channel))
                return channels.at(channel);
        return RawValue(unit, channel, sample) * 0.5f;
    }
    // The folder lives as long as the fixture, so the files each test writes are removed when that
    // test ends.
    TempDir dir;
    HalfChannelTable table;
};

} // namespace

TEST_P(BothArrangements, ChannelRangeAcrossChunkEdgesKeepsMarkers) {
    RunWriter run(Spec());
    run.Write();
    const OnlineLayout layout = run.Layout();
    CDataFileAccess access(layout, table);
    // Ranges that cross and land on the chunk edges, and run past the end.
    const std::pair<int, int> ranges[] = {{0, 1023}, {1000, 2099}, {1024, 2047}, {2047, 2110}};
    // Each pair is an inclusive first and last sample; {2047, 2110} runs eleven samples past the
    // last stored sample, 2099.
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(first);
        // The buffer starts at 1.0f, which none of the expected values takes, so a slot the reader
        // skips would show.
        std::vector<float> out(std::size_t(last - first + 1), 1.0f);
        // The call must return 1 even when the range runs past the stored samples.
        ASSERT_EQ(access.ReadChannelRange(run.DataPath(), 1, first, last, out.data()), 1);
        // Samples from 2100 on are not stored and must read as kNoValue rather than fail the call.
        for (int k = first; k <= last; ++k)
            ASSERT_EQ(out[k - first], k < 2100 ? Expected(0, 1, k) : kNoValue) << k;
    }
}

TEST_P(BothArrangements, FramesAndUnitChannels) {
    RunWriter run(Spec());
    run.Write();
    const OnlineLayout layout = run.Layout();
    CDataFileAccess access(layout, table);
    CaseSampleBlock frame[3];
    // Frames return raw blocks, so at sample 1024 the kNoValue marker and unit 8's reading both
    // come back unconverted.
    ASSERT_EQ(access.ReadFrame(run.DataPath(), 1024, frame), 1);
    EXPECT_EQ(frame[1].nHeader, 0);
    EXPECT_EQ(frame[1].fValues[1], kNoValue);
    EXPECT_EQ(frame[2].fValues[15], RawValue(8, 15, 1024));
    // At sample 5, unit 8's empty block reaches slot 2 with its header of -1.
    ASSERT_EQ(access.ReadFrame(run.DataPath(), 5, frame), 1);
    EXPECT_EQ(frame[2].nHeader, -1);
    // The first stored sample is a sample like any other.
    ASSERT_EQ(access.ReadFrame(run.DataPath(), 0, frame), 1);
    // Slots follow the spec's unit list, so slot i is compared with unit Spec().units[i].
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame[i].fValues[3], RawValue(Spec().units[std::size_t(i)], 3, 0)) << "unit slot " << i;
    // Sample 2100 is one past the last stored sample; the read still returns 1 and fills the slots
    // with kNoValue.
    ASSERT_EQ(access.ReadFrame(run.DataPath(), 2100, frame), 1);
    EXPECT_EQ(frame[0].fValues[0], kNoValue);

    // Four rows of 16 floats, one row per sample, with each pointer at the start of a row.
    std::vector<float> rows(4 * 16);
    float* out[4] = {&rows[0], &rows[16], &rows[32], &rows[48]};
    // Reading four samples of unit 0 from sample 1022 puts samples 1023 and 1024 in rows 1 and 2
    // with their markers kept, and sample 1025 in row 3, halved: (7*1000+25)*0.5 = 3512.5.
    ASSERT_EQ(access.ReadCaseChannels(run.DataPath(), 0, 1022, 4, 0, out), 1);
    EXPECT_EQ(out[1][1], kNotBalanced);
    EXPECT_EQ(out[2][1], kNoValue);
    EXPECT_EQ(out[3][7], RawValue(0, 7, 1025) * 0.5f);
}

TEST_P(BothArrangements, StatusTexts) {
    RunWriter run(Spec());
    run.Write();
    const OnlineLayout layout = run.Layout();
    CDataFileAccess access(layout, table);
    std::string text;
    // The text joins the formatted time and the label with two spaces between them.
    ASSERT_EQ(access.ReadSampleTimeText(run.StatusPath(), 7, text), 1);
    // 46000.5 is 2025-12-09 12:00:00; sample 7 is seven seconds later.
    EXPECT_EQ(text, "2025-12-9 12:00:07  " + RunWriter::Label(7));
    std::string times[2], labels[2];
    // The third argument is one past the last sample, so 2098 to 2100 fills two entries, with
    // labels[1] holding sample 2099.
    EXPECT_EQ(access.ReadSampleTimeTexts(run.StatusPath(), 2098, 2100, times, labels), 1);
    EXPECT_EQ(labels[1], RunWriter::Label(2099));
    // With an end of 2101, past the stored samples, and no labels array, the call returns 0.
    EXPECT_EQ(access.ReadSampleTimeTexts(run.StatusPath(), 2099, 2101, times, nullptr), 0);
    SampleStatusRecord record;
    // Sample 2100 has no status record, so this read returns 0.
    EXPECT_EQ(access.ReadSampleStatus(run.StatusPath(), 2100, &record), 0);
    // The static readers below take the status path directly and are checked only in the one-file
    // arrangement.
    if (GetParam())
        return;
    // Records past the end are cleared, not left with the caller's bytes.
    SampleStatusRecord records[3];
    // Filling with 0xAB makes any byte the reader leaves untouched stand out from a cleared zero.
    std::memset(records, 0xAB, sizeof records);
    SampleStatusRecord* pointers[3] = {&records[0], &records[1], &records[2]};
    // Of three records from 2099, only the first exists; the other two lie past the end and must
    // come back zeroed.
    ASSERT_EQ(CDataFileAccess::ReadStatusRecords(run.StatusPath(), 2099, 3, pointers), 1);
    EXPECT_EQ(StatusLabel(records[0]), RunWriter::Label(2099));
    EXPECT_EQ(records[2].nStatus, 0);
    // Byte 19 is just past the label's 19 characters, so a cleared record must hold zero there
    // rather than 0xAB.
    EXPECT_EQ(records[2].szLabel[19], 0);
    std::int32_t words[2] = {0, 0};
    // The second word read holds the first four label characters, and every label starts with
    // "batch-".
    ASSERT_EQ(CDataFileAccess::ReadStatusField(run.StatusPath(), 3, 5, 6, words), 1);
    EXPECT_EQ(std::memcmp(&words[1], "batc", 4), 0);
    // With 8 in place of 3, the same field read returns 0.
    EXPECT_EQ(CDataFileAccess::ReadStatusField(run.StatusPath(), 8, 5, 6, words), 0);
}

// The chunked read hands each channel's values once, offset after offset,
// exactly as the columns reader gives them: across chunk edges, with markers,
// for a unit not online, a channel of no unit and samples past the end.
TEST_P(BothArrangements, ChunksHoldWhatTheColumnsHold) {
    RunWriter run(Spec());
    run.Write();
    const OnlineLayout layout = run.Layout();
    CDataFileAccess access(layout, table);
    // Channel 1 is on unit 0, 8*16+15 is unit 8's last channel, unit 5 is not online, 3*16 is unit
    // 3's first channel, and 5000 is a channel of no unit.
    const std::vector<int> channels = {1, 8 * 16 + 15, 5 * 16, 3 * 16, 5000};
    constexpr int kFirst = 500; // several chunks in either arrangement
    constexpr int kCount = 4500;
    // The columns are prefilled with 1.0f, so a slot the columns reader skips shows up in the byte
    // comparison.
    std::vector<std::vector<float>> columns(channels.size(), std::vector<float>(kCount, 1.0f));
    std::vector<float*> out;
    for (auto& column : columns)
        out.push_back(column.data());
    ASSERT_EQ(access.ReadChannelColumns(run.DataPath(), channels, kFirst, kCount, out.data()), 1);
    std::vector<std::vector<float>> chunks(channels.size());
    // The callback checks that each channel's chunks arrive in order with no gap, because each
    // offset must equal the count already gathered; a failed ASSERT here returns only from the
    // lambda but still fails the test.
    const auto take = [&chunks](std::size_t index, int offset, const float* values, int n) {
        ASSERT_LT(index, chunks.size());
        ASSERT_EQ(offset, int(chunks[index].size()));
        chunks[index].insert(chunks[index].end(), values, values + n);
    };
    ASSERT_EQ(access.ReadChannelChunks(run.DataPath(), channels, kFirst, kCount, take), 1);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(channels[i]);
        ASSERT_EQ(chunks[i].size(), std::size_t(kCount));
        // memcmp compares bit patterns, so markers must match exactly as floats.
        EXPECT_EQ(std::memcmp(chunks[i].data(), columns[i].data(), kCount * sizeof(float)), 0);
    }
    // Samples 2100 to 4999 lie past the stored run, where channel 1 must read kNoValue; before
    // that its markers come back unconverted.
    for (int k = 0; k < kCount; ++k) {
        const int sample = kFirst + k;
        ASSERT_EQ(chunks[0][std::size_t(k)], sample < 2100 ? Expected(0, 1, sample) : kNoValue) << sample;
        // Unit 5 and channel 5000 read kNoValue over the whole range instead of failing the call.
        ASSERT_EQ(chunks[2][std::size_t(k)], kNoValue) << sample;
        ASSERT_EQ(chunks[4][std::size_t(k)], kNoValue) << sample;
    }
}

// Bool() runs the suite with false and then true, and the name lambda gives each instance a
// readable suffix.
INSTANTIATE_TEST_SUITE_P(Arrangement, BothArrangements, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PerUnit" : "SingleFile"; });

TEST(DataFileAccess, MissingFilesAndShortUnits) {
    TempDir dir;
    HalfChannelTable table;
    // A per-unit run of units 1, 2 and 3 with 50 samples, where unit 2's file holds only 20 and
    // unit 3's files are never written.
    RunSpec spec{dir.Path(), "run", {1, 2, 3}, 50, true};
    spec.unitSamples[2] = 20;
    spec.missingUnits.insert(3);
    RunWriter run(spec);
    run.Write();
    const OnlineLayout perUnit = run.Layout();
    CDataFileAccess access(perUnit, table);
    std::vector<float> out(50);
    // Channel 3*16+2 belongs to unit 3, whose file is missing; the read still returns 1 and gives
    // kNoValue.
    ASSERT_EQ(access.ReadChannelRange(run.DataPath(), 3 * 16 + 2, 0, 49, out.data()), 1);
    EXPECT_EQ(out[0], kNoValue);
    // Unit 2 ends at sample 19, so out[19] is (32*1000+19)*0.5 = 16009.5 and from out[20] on the
    // samples read as kNoValue.
    ASSERT_EQ(access.ReadChannelRange(run.DataPath(), 2 * 16, 0, 49, out.data()), 1);
    EXPECT_EQ(out[19], RawValue(2, 0, 19) * 0.5f);
    EXPECT_EQ(out[20], kNoValue);
    CaseSampleBlock frame[3];
    // In sample 30's frame, unit 1 is stored, unit 2 is past its file's end, and unit 3 has no
    // file, which gives header -1 and kNoValue readings.
    ASSERT_EQ(access.ReadFrame(run.DataPath(), 30, frame), 1);
    EXPECT_EQ(frame[0].fValues[4], RawValue(1, 4, 30));
    EXPECT_EQ(frame[1].fValues[4], kNoValue);
    EXPECT_EQ(frame[2].nHeader, -1);
    EXPECT_EQ(frame[2].fValues[4], kNoValue);

    const OnlineLayout single = OnlineLayout::FromUnits({1, 2, 3}, false);
    CDataFileAccess singleAccess(single, table);
    // The one-file layout finds nothing it can read among these per-unit files, so both reads
    // return 0.
    EXPECT_EQ(singleAccess.ReadChannelRange(run.DataPath(), 16, 0, 1, out.data()), 0);
    EXPECT_EQ(singleAccess.ReadFrame(run.DataPath(), 0, frame), 0);
}

TEST(DataFileAccess, ValueEdits) {
    TempDir dir;
    HalfChannelTable table;
    RunWriter single({dir.Path(), "one", {4, 5}, 10});
    single.Write();
    // Stores raw 77 into samples 2 to 4 of unit 5 channel 6, which the later read of channel
    // 5*16+6 returns halved as 38.5.
    ASSERT_EQ(CDataFileAccess::WriteChannelValue(single.DataPath(), 2, 4, 2, 1, 6, 77), 1);
    // Last below first writes nothing; a range past the end adds no frame.
    ASSERT_EQ(CDataFileAccess::WriteChannelValue(single.DataPath(), 6, 5, 2, 1, 6, 99), 1);
    // Of samples 9 to 12 only sample 9 exists; it takes 55 and reads back as 27.5.
    ASSERT_EQ(CDataFileAccess::WriteChannelValue(single.DataPath(), 9, 12, 2, 1, 6, 55), 1);
    EXPECT_EQ(CDataFileAccess::WriteChannelValue(single.DataPath(), 0, 0, 2, 2, 6, 1), 0);
    // The size is checked after all four calls, so none of them, not even the one running past the
    // end, appended bytes.
    EXPECT_EQ(ReadBytes(single.DataPath()).size(), 10u * 136u);
    const OnlineLayout layout = single.Layout();
    CDataFileAccess access(layout, table);
    std::vector<float> out(10);
    // The return value goes unchecked; the expected array below holds samples 0 to 9 of unit 5
    // channel 6.
    access.ReadChannelRange(single.DataPath(), 5 * 16 + 6, 0, 9, out.data());
    const float expected[] = {RawValue(5, 6, 0) * 0.5f,
                              RawValue(5, 6, 1) * 0.5f,
                              38.5f,
                              38.5f,
                              38.5f,
                              RawValue(5, 6, 5) * 0.5f,
                              RawValue(5, 6, 6) * 0.5f,
                              RawValue(5, 6, 7) * 0.5f,
                              RawValue(5, 6, 8) * 0.5f,
                              27.5f};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(out[k], expected[k]) << k;

    RunWriter perUnit({dir.Path(), "two", {4, 5}, 10, true});
    perUnit.Write();
    const OnlineLayout unitLayout = perUnit.Layout();
    CDataFileAccess unitAccess(unitLayout, table);
    // Writes raw 3.0 to unit 4 channel 2 from sample 6 to 8, with the bounds given as 8 then 6;
    // reading from sample 5 puts them at out[1] to out[3], each 1.5.
    ASSERT_EQ(unitAccess.WriteCaseChannelValue(perUnit.DataPath(), 4 * 16 + 2, 8, 6, 3.0f), 1);
    unitAccess.ReadChannelRange(perUnit.DataPath(), 4 * 16 + 2, 5, 9, out.data());
    EXPECT_EQ(out[0], RawValue(4, 2, 5) * 0.5f);
    EXPECT_EQ(out[1], 1.5f);
    EXPECT_EQ(out[3], 1.5f);
    EXPECT_EQ(out[4], RawValue(4, 2, 9) * 0.5f);
    // Unit 7 is not in the layout, so the write returns 0.
    EXPECT_EQ(unitAccess.WriteCaseChannelValue(perUnit.DataPath(), 7 * 16, 0, 0, 1.0f), 0);
}

TEST(DataFileAccess, VectorReaders) {
    TempDir dir;
    // Unit 6's file is five samples short of the run's 1030.
    RunSpec spec{dir.Path(), "run", {2, 6}, 1030, true};
    spec.unitSamples[6] = 1025;
    RunWriter run(spec);
    run.Write();
    // The array is indexed by unit number, so only blocks[2] and blocks[6] are filled.
    std::vector<CaseSampleBlock> blocks[256];
    ASSERT_EQ(ReadCaseBlocks(run.DataPath(), {2, 6}, 0, 1030, blocks), 1);
    ASSERT_EQ(blocks[2].size(), 1030u);
    ASSERT_EQ(blocks[6].size(), 1030u);
    EXPECT_EQ(blocks[2][0].fValues[3], RawValue(2, 3, 0)) << "the first stored sample";
    EXPECT_EQ(blocks[6][0].fValues[3], RawValue(6, 3, 0)) << "the first stored sample";
    EXPECT_EQ(blocks[2][1029].fValues[3], RawValue(2, 3, 1029));
    EXPECT_EQ(blocks[6][1024].fValues[3], RawValue(6, 3, 1024));
    // Unit 6's vector is still 1030 long, and at 1025, past its file, the reading is kNoValue.
    EXPECT_EQ(blocks[6][1025].fValues[3], kNoValue);
    // An empty unit list returns 0.
    EXPECT_EQ(ReadCaseBlocks(run.DataPath(), {}, 0, 1, blocks), 0);

    std::vector<SampleStatusRecord> records;
    // Twenty records from sample 1020: indices 0 to 9 are samples 1020 to 1029, and from index 10
    // on they lie past the end and have a zero time.
    ASSERT_EQ(ReadStatusRecordsTo(run.Layout(), run.DataPath(), 1020, 20, records), 1);
    ASSERT_EQ(records.size(), 20u);
    EXPECT_EQ(StatusLabel(records[9]), RunWriter::Label(1029));
    EXPECT_EQ(records[10].dtTime, 0.0);

    // Digital records and virtual-channel files: base + "1.vit" for 4096.
    std::FILE* f = std::fopen((dir.Path() + "/run.dst").c_str(), "wb");
    // Three records of eight floats, each k*10+i, so record 1 channel 1 is 11 and record 2 channel
    // 1 is 21.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 8; ++i) {
            const float v = float(k * 10 + i);
            std::fwrite(&v, 4, 1, f);
        }
    std::fclose(f);
    f = std::fopen((dir.Path() + "/run1.vit").c_str(), "wb");
    const float vit[2] = {1.5f, 2.5f};
    std::fwrite(vit, 4, 2, f);
    std::fclose(f);
    OnlineLayout layout = run.Layout();
    std::map<int, std::vector<float>> digital;
    // With nDigitalChanCount left at the layout's value the read returns 0; once it is set to 2,
    // the map holds two channels.
    EXPECT_EQ(ReadDigitalRecords(layout, dir.Path() + "/run.dst", 0, 3, digital), 0);
    layout.nDigitalChanCount = 2;
    // Reading three records from record 1 gives the stored 11 and 21, and the third, past the
    // file, reads kNoValue.
    ASSERT_EQ(ReadDigitalRecords(layout, dir.Path() + "/run.dst", 1, 3, digital), 1);
    EXPECT_EQ(digital.size(), 2u);
    EXPECT_EQ(digital[1], (std::vector<float>{11.0f, 21.0f, kNoValue}));
    std::vector<float> values[128];
    // values is indexed by position in the channel list: reading two samples from sample 1, 4096
    // gives 2.5 and then kNoValue, while 4097, for which nothing was written, stays empty.
    ASSERT_EQ(ReadVirtualChannels(dir.Path() + "/run", {4096, 4097}, 1, 2, values), 1);
    EXPECT_EQ(values[0], (std::vector<float>{2.5f, kNoValue}));
    EXPECT_TRUE(values[1].empty());
}

// Bytes damaged inside a unit's file after a sound first record: every
// reader of the unit's blocks takes the damaged records as no value (never
// as readings), the sound ones around them as stored, and the file is named
// to the user once however often it is read.
TEST(DamagedUnitFile, DamagedRecordsReadAsNoValueAndTheFileIsNamedOnce) {
    platform::SetMessageDispatcher(nullptr);
    // Records every message box shown in the test; at the end exactly one must be about the
    // damaged file.
    platform::MessageBoxRecorder boxes;
    TempDir dir;
    HalfChannelTable table;
    RunWriter run(RunSpec{dir.Path(), "run", {3, 0, 8}, 300, true});
    run.Write();
    // The per-unit data file of unit 0, the unit in slot 1.
    const std::string unitFile = MakeCaseDataFileName(run.DataPath(), 0, 0);
    {
        std::fstream file(unitFile, std::ios::binary | std::ios::in | std::ios::out);
        // Noise of 100 blocks, written after the first block, covers samples 1 to 100, matching
        // the damaged lambda.
        const std::string noise(100 * sizeof(CaseSampleBlock), '\xA5');
        file.seekp(std::streamoff(sizeof(CaseSampleBlock)));
        file.write(noise.data(), std::streamsize(noise.size()));
    }
    const auto damaged = [](int sample) { return sample >= 1 && sample <= 100; };
    const OnlineLayout layout = run.Layout();
    CDataFileAccess access(layout, table);

    std::vector<float> column(300);
    ASSERT_EQ(access.ReadChannelRange(run.DataPath(), 1, 0, 299, column.data()), 1);
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ(column[std::size_t(k)], damaged(k) ? kNoValue : RawValue(0, 1, k) * 0.5f) << k;

    // Samples 0 and 101 sit on either side of the damage and 50 inside it; slot 1's header reads 0
    // in all three.
    for (const int sample : {0, 50, 101}) {
        CaseSampleBlock frame[3];
        ASSERT_EQ(access.ReadFrame(run.DataPath(), sample, frame), 1);
        EXPECT_EQ(frame[1].nHeader, 0) << sample;
        EXPECT_EQ(frame[1].fValues[4], damaged(sample) ? kNoValue : RawValue(0, 4, sample)) << sample;
    }

    std::vector<CaseSampleBlock> blocks[kMaxUnits];
    // Unit 8's file was left sound, so its blocks must read as written next to the damaged unit 0.
    ASSERT_EQ(ReadCaseBlocks(run.DataPath(), {0, 8}, 0, 300, blocks), 1);
    ASSERT_EQ(blocks[0].size(), 300u);
    for (int k = 0; k < 300; ++k) {
        EXPECT_EQ(blocks[0][std::size_t(k)].fValues[15], damaged(k) ? kNoValue : RawValue(0, 15, k)) << k;
        EXPECT_EQ(blocks[8][std::size_t(k)].fValues[15], RawValue(8, 15, k)) << k;
    }

    // Boxes are shown in the order posted: once this one is, every box of
    // the reads above has been.
    platform::PostMessageBox("end", "test");
    // Pumps messages, up to a limit of 5000, until the last recorded box is the end box.
    platform::PumpMessagesFor(
        5000, [&] { return !boxes.Records().empty() && boxes.Records().back().text == "end"; });
    const auto records = boxes.Records();
    // Two boxes in all: one for the damaged file after three kinds of reads, and the end box.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].text.find(unitFile), std::string::npos) << records[0].text;
}
