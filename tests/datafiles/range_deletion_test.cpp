// Range deletion: order of the kept samples, range checks, and all-or-nothing
// replacement of every file of a run.
#include "RunWriter.h"
#include "datafiles/DataFileAccess.h"
#include "datafiles/ResultFiles.h"
#include "datafiles/VirtualChannels.h"

#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testrun;

namespace {

// Unit of the first block of each stored frame, read back through channel 0.
std::vector<float> Channel0(const RunWriter& run, const OnlineLayout& layout, int unit, int count) {
    // HalfChannelTable is passed to the accessor, and the values read back are half the raw values
    // the writer stored; see Expected below.
    HalfChannelTable table;
    CDataFileAccess access(layout, table);
    std::vector<float> out(static_cast<std::size_t>(count));
    // The channel index is the unit times 16, so unit 2 reads channel 32. The last sample index is
    // inclusive, so samples 0 to count-1 fill exactly count floats.
    access.ReadChannelRange(run.DataPath(), unit * 16, 0, count - 1, out.data());
    return out;
}

std::vector<float> Expected(int unit, std::initializer_list<int> samples) {
    std::vector<float> values;
    for (int k : samples)
        values.push_back(RawValue(unit, 0, k) * 0.5f);
    return values;
}

// A derived file of the run: a header, then `records` records of `floats`
// values each, all of record k equal to k.
void WriteDerived(const std::string& path, int header, int floats, int records) {
    // The header is filled with 'h' so a test can see that it survives a cut.
    std::vector<char> bytes(std::size_t(header), 'h');
    for (int k = 0; k < records; ++k)
        for (int v = 0; v < floats; ++v) {
            // Every value of record k is k, so any value of a record identifies which original
            // record it was. With header 0, floats 1 and records 30, this gives 120 bytes holding
            // 0.0 to 29.0.
            const float value = float(k);
            bytes.insert(bytes.end(), reinterpret_cast<const char*>(&value),
                         reinterpret_cast<const char*>(&value) + sizeof value);
        }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The first value of every record after the header.
std::vector<float> DerivedRecords(const std::string& path, int header, int floats) {
    const std::vector<char> bytes = ReadBytes(path);
    std::vector<float> firsts;
    // Records are floats*4 bytes apart, so 24 bytes for six floats. The loop stops when a whole
    // record no longer fits, so a trailing partial record is not reported.
    for (std::size_t at = std::size_t(header); at + std::size_t(floats) * 4 <= bytes.size();
         at += floats * 4u) {
        float value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        firsts.push_back(value);
    }
    return firsts;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make snapshots and
    // comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(RangeDeletion, SingleFileKeepsOrderAndCount) {
    TempDir dir;
    RunWriter run({dir.Path(), "run", {1, 2}, 10});
    run.Write();
    int count = 10;
    // Samples 3 to 5 are inclusive and are taken from unit 2's data. A return of 1 means success,
    // and count is rewritten in place: 10 - 3 = 7.
    ASSERT_EQ(CDataFileAccess::DeleteSampleRange(run.DataPath(), 2, 3, 5, count), 1);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(Channel0(run, run.Layout(), 2, 7), Expected(2, {0, 1, 2, 6, 7, 8, 9}));
    // Index 6 now refers to original sample 9, the last one kept, so the survivors are original
    // samples 0, 1, 2, 6, 7 and 8.
    ASSERT_EQ(CDataFileAccess::DeleteSampleRange(run.DataPath(), 2, 6, 6, count), 1);
    EXPECT_EQ(count, 6);
    // Each stored frame holds one 68-byte block for each of the two units, so 6 frames take 6 *
    // 136 = 816 bytes.
    EXPECT_EQ(ReadBytes(run.DataPath()).size(), 6u * 136u);
}

TEST(RangeDeletion, StatusTailOfTwoFullChunks) {
    TempDir dir;
    RunWriter run({dir.Path(), "run", {0}, 2058});
    run.Write();
    // The count goes in as 0 and comes back as 2052, so the result is taken from the file rather
    // than decremented from the value passed in.
    int count = 0;
    // Records 4 to 9 are removed, 6 of 2058, leaving 2052.
    ASSERT_EQ(CDataFileAccess::DeleteStatusRange(run.StatusPath(), 4, 9, count), 1);
    EXPECT_EQ(count, 2052);
    SampleStatusRecord record;
    // The last record, index 2051, must be original record 2057; the record now at index 4 must be
    // original record 10.
    ASSERT_EQ(CDataFileAccess::ReadStatusRecord(run.StatusPath(), 2051, &record), 1);
    EXPECT_EQ(StatusLabel(record), RunWriter::Label(2057));
    ASSERT_EQ(CDataFileAccess::ReadStatusRecord(run.StatusPath(), 4, &record), 1);
    EXPECT_EQ(StatusLabel(record), RunWriter::Label(10));
}

TEST(RangeDeletion, RefusedRangesChangeNothing) {
    TempDir dir;
    RunWriter run({dir.Path(), "run", {1, 2}, 10});
    run.Write();
    const std::vector<char> before = ReadBytes(run.DataPath());
    // The ranges start below 0, start at 10 where the last sample is 9, and have first after last.
    // Each one must be refused with count untouched.
    const std::pair<int, int> refused[] = {{-1, 2}, {10, 12}, {5, 4}};
    for (const auto& [first, last] : refused) {
        int count = 10;
        EXPECT_EQ(CDataFileAccess::DeleteSampleRange(run.DataPath(), 2, first, last, count), 0);
        EXPECT_EQ(count, 10);
    }
    int count = 10;
    // A path that does not exist is refused too.
    EXPECT_EQ(CDataFileAccess::DeleteSampleRange(dir.Path() + "/none.dat", 2, 0, 0, count), 0);
    EXPECT_EQ(ReadBytes(run.DataPath()), before);
}

TEST(RangeDeletion, WholeRunInBothArrangements) {
    // The run is stored either as one data file (false) or as separate files per unit (true,
    // perCase).
    for (bool perCase : {false, true}) {
        SCOPED_TRACE(perCase);
        TempDir dir;
        RunSpec spec{dir.Path(), "run", {1, 2}, 30, perCase};
        if (perCase)
            spec.unitSamples[2] = 12; // a shorter unit loses only what it holds
        RunWriter run(spec);
        run.Write();
        const OnlineLayout layout = run.Layout();
        HalfChannelTable table;
        CDataFileAccess access(layout, table);
        // Derived files lose the same sets; one not computed that far stays.
        const std::string vit = VirtualChannelFileName(run.DataPath(), 1);
        const std::string shortVit = VirtualChannelFileName(run.DataPath(), 2);
        const std::string sfd = ResultFileName(RosetteResults(), run.DataPath(), 1);
        WriteDerived(vit, 0, 1, 30);
        // This derived file holds only 5 records, all before sample 10, so the cut must leave it
        // whole.
        WriteDerived(shortVit, 0, 1, 5);
        WriteDerived(sfd, RosetteResults().headerSize, 6, 30);
        int count = 0;
        // Samples 10 to 19 are removed from the data, status and derived files together, leaving
        // 30 - 10 = 20.
        ASSERT_EQ(access.DeleteRunRange(run.DataPath(), 10, 19, count), 1);
        EXPECT_EQ(count, 20);
        const std::vector<float> kept = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                         20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
        EXPECT_EQ(DerivedRecords(vit, 0, 1), kept);
        EXPECT_EQ(DerivedRecords(sfd, RosetteResults().headerSize, 6), kept);
        // The header is kept and 20 records of 6 floats (24 bytes) remain.
        EXPECT_EQ(ReadBytes(sfd).size(), std::size_t(RosetteResults().headerSize) + 20u * 24u);
        EXPECT_EQ(ReadBytes(sfd)[0], 'h') << "the header is kept";
        EXPECT_EQ(DerivedRecords(shortVit, 0, 1), (std::vector<float>{0, 1, 2, 3, 4}));
        // Unit 1 is read over 12 samples: the first ten originals, then originals 20 and 21, which
        // have moved down to indices 10 and 11.
        EXPECT_EQ(Channel0(run, layout, 1, 12), Expected(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21}));
        std::string label;
        ASSERT_EQ(access.ReadSampleTimeText(run.StatusPath(), 10, label), 1);
        // The status text at index 10 must now carry the label of original sample 20.
        EXPECT_NE(label.find(RunWriter::Label(20)), std::string::npos);
        if (perCase) {
            // Unit 2 started with 12 samples and lost 2 of them, leaving 10 blocks of 68 bytes.
            EXPECT_EQ(ReadBytes(MakeCaseDataFileName(run.DataPath(), 2, 0)).size(), 10u * 68u);
            // The unit's second file has 32-byte records and also keeps 10.
            EXPECT_EQ(ReadBytes(MakeCaseDataFileName(run.DataPath(), 2, 1)).size(), 10u * 32u);
        } else {
            // The status file keeps 20 records of 32 bytes.
            EXPECT_EQ(ReadBytes(run.StatusPath()).size(), 20u * 32u);
        }
        // No staged or kept copies remain.
        for (const std::string& name : FilesIn(dir.Path()))
            EXPECT_EQ(name.find(".bak"), std::string::npos) << name;
    }
}

TEST(RangeDeletion, FirstBeyondOneUnitChangesNoFile) {
    TempDir dir;
    RunSpec spec{dir.Path(), "run", {1, 2, 3}, 30, true};
    // Unit 1 holds only 5 samples, so a cut starting at sample 8 lies beyond it.
    spec.unitSamples[1] = 5;
    RunWriter run(spec);
    run.Write();
    const OnlineLayout layout = run.Layout();
    HalfChannelTable table;
    CDataFileAccess access(layout, table);
    const std::vector<char> unit2 = ReadBytes(MakeCaseDataFileName(run.DataPath(), 2, 0));
    // The call is refused for the whole run, and unit 2's file, which does hold samples 8 and 9,
    // must stay byte for byte as it was.
    EXPECT_EQ(access.DeleteCaseSampleRange(run.DataPath(), 8, 9), 0);
    EXPECT_EQ(ReadBytes(MakeCaseDataFileName(run.DataPath(), 2, 0)), unit2);
}

TEST(RangeDeletion, FailureHalfWayLeavesEveryFileIntact) {
    for (bool perCase : {false, true}) {
        SCOPED_TRACE(perCase);
        TempDir dir;
        RunWriter run({dir.Path(), "run", {1, 2, 3}, 40, perCase});
        run.Write();
        std::map<std::string, std::vector<char>> before;
        // Every file in the folder is read before the cut, so the comparison afterwards also
        // catches files that were added or removed.
        for (const std::string& name : FilesIn(dir.Path()))
            before[name] = ReadBytes(dir.Path() + "/" + name);
        // The staged copy of a later file cannot be created: a folder stands
        // in its place, so the cut fails after earlier files were staged.
        const std::string blocked = perCase ? MakeCaseDataFileName(run.DataPath(), 3, 1) : run.StatusPath();
        std::filesystem::create_directory(blocked + ".bak");
        const OnlineLayout layout = run.Layout();
        HalfChannelTable table;
        CDataFileAccess access(layout, table);
        int count = 40;
        // The call fails with 0 and leaves count at its input value of 40.
        EXPECT_EQ(access.DeleteRunRange(run.DataPath(), 5, 9, count), 0);
        EXPECT_EQ(count, 40);
        // The blocking folder is removed before the second snapshot so that the two snapshots list
        // the same names.
        std::filesystem::remove(blocked + ".bak");
        std::map<std::string, std::vector<char>> after;
        for (const std::string& name : FilesIn(dir.Path()))
            after[name] = ReadBytes(dir.Path() + "/" + name);
        EXPECT_EQ(after, before);
    }
}

// A run past 3 GiB as a sparse file; the cut keeps only its last samples, so
// only they are copied, from offsets beyond 32 bits.
TEST(RangeDeletion, SixtyFourBitOffsets) {
    TempDir dir;
    const std::string path = dir.Path() + "/big.dat";
    // The run needs enough 68-byte frames that the last ones start past 3 GiB: (3 << 30) / 68 =
    // 47370962, plus 10 gives 47370972 samples. That is still small enough for an int.
    const std::int64_t samples = (std::int64_t(3) << 30) / 68 + 10;
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate extends the file without writing to it, so only the blocks written below take disk
    // space.
    ASSERT_EQ(::ftruncate(fd, samples * 68), 0);
    for (std::int64_t k = samples - 10; k < samples; ++k) {
        CaseSampleBlock block{0, {}};
        // Block k holds k - samples, so the last ten blocks hold -10 through -1.
        block.fValues[0] = float(k - samples);
        ASSERT_EQ(::pwrite(fd, &block, 68, k * 68), 68);
    }
    ::close(fd);
    int count = int(samples);
    // Samples 0 to samples-11 are inclusive, so exactly the last 10 samples remain. Their source
    // offsets are above 3 GiB, beyond the range of a signed 32-bit value.
    ASSERT_EQ(CDataFileAccess::DeleteSampleRange(path, 1, 0, int(samples) - 11, count), 1);
    EXPECT_EQ(count, 10);
    const std::vector<char> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 680u);
    float first, last;
    // The block's leading 4-byte field comes first, so fValues[0] starts at byte 4.
    std::memcpy(&first, &bytes[4], 4);
    // The tenth block starts at 9 * 68 bytes.
    std::memcpy(&last, &bytes[9 * 68 + 4], 4);
    EXPECT_EQ(first, -10.0f);
    EXPECT_EQ(last, -1.0f);
}
