// Exports of stored samples: layouts, columns, decimation and markers,
// checked byte for byte on the files written (GBK, CRLF).
#include "ExportTestSupport.h"
#include "datafiles/ExportSampleData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

using namespace exporttest;
using namespace testrun;

namespace {

class SampledExport : public ExportFixture {
protected:
    // Ten samples of units 0 and 1, one second apart, with two markers.
    RunSpec Spec(bool perCase = false) const {
        // Override keys are {unit, sample} and map a channel to its stored value: channel 1 of
        // unit 0 is not balanced at sample 2, and channel 1 of unit 1 holds no value at sample 3.
        RunSpec spec{dir.Path(), "run", {0, 1}, 10, perCase};
        spec.overrides[{0, 2}] = {{1, kNotBalanced}};
        spec.overrides[{1, 3}] = {{1, kNoValue}};
        return spec;
    }
    // The spreadsheet file of an export is its text file, byte for byte.
    static void ExpectSameBytes(const std::string& xls, const std::string& txt) {
        EXPECT_EQ(testrun::ReadBytes(xls), testrun::ReadBytes(txt)) << xls;
    }
    // Cells of column c of the rows below the two heading lines.
    static std::vector<std::string> Column(const std::vector<std::string>& lines, std::size_t c) {
        std::vector<std::string> column;
        for (std::size_t i = 2; i < lines.size(); ++i)
            column.push_back(Cells(lines[i]).at(c));
        return column;
    }
};

// One golden text serves both storage arrangements, so per-unit storage must not change a byte.
// Columns are channels 1 and 17, virtual channel 4096 and digital channel 5; digital channel 9 is
// not in the table and gets no column.
TEST_F(SampledExport, AllChannelsInOneFileWithEveryColumnInBothArrangements) {
    const std::vector<std::string> golden = {
        "相对时间            \t绝对时间            \t采样状态                 \t01_01_02       \t01_02_02    "
        "   \t虚拟1"
        "          \t",
        "                         \t                    \t                    \t测点1          \t测点17      "
        "   \t虚拟"
        "标签1      \t压力           \t               \t",
        "0.50                \t2025-12-9 12:00:01  \tbatch-0000000000001      \t500.50         \t8500.50     "
        "   \t2.50"
        "           \t11.00          \t",
        "1.00                \t2025-12-9 12:00:02  \tbatch-0000000000002      \t未平衡         \t8501.00     "
        "   \t3.50"
        "           \t12.00          \t",
        "1.50                \t2025-12-9 12:00:03  \tbatch-0000000000003      \t501.50         \t------      "
        "   \t"
        "               \t0.00           \t",
    };
    for (bool perCase : {false, true}) {
        SCOPED_TRACE(perCase ? "per unit" : "single file");
        ExportContext& ctx = Context(Spec(perCase));
        ctx.nSamplingMode = 2; // continuous at 2 Hz: times count from the run's first sample
        ctx.fSamplingFrequency = 2.0f;
        ctx.digitalChannels = {{5, "压力"}};
        WriteFloats(dir.Path() + "/run1.vit", {1.5f, 2.5f, 3.5f}); // one value short of the range
        WriteFloats(ctx.digitalPath,
                    {0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0});
        // The last argument of the export calls sets the decimals of channel values: 2 gives
        // 500.50, 1 gives 500.0, 3 gives 8500.000.
        SaveDataOptions options = Options({1, 17, 4096}, 1);
        options.bRelativeTime = options.bAbsoluteTime = options.bSampleStatus = 1;
        options.bChannelMark = options.bDescription = 1;
        options.nDigitalChannels[0] = 5;
        options.nDigitalChannels[1] = 9; // not in the digital channel table
        options.nDigitalCount = 2;

        std::string written;
        // The hook keeps the last name the export reports as written.
        ctx.noteWritten = [&written](const std::string& name) { written = name; };
        ASSERT_EQ(ExportSampleData(ctx, 0, options, 1, 3, 2), 1);
        EXPECT_EQ(ReadLines(Out("exp.txt")), golden);
        EXPECT_EQ(written, Out("exp.txt"));
        // The spreadsheet type writes the same text under ".xls".
        ASSERT_EQ(SaveSampleDataXls(ctx, options, 1, 3, 2), 1);
        EXPECT_EQ(lastType, 1);
        EXPECT_EQ(Files(OutFolder()), (std::vector<std::string>{"exp.txt", "exp.xls"}));
        ExpectSameBytes(Out("exp.xls"), Out("exp.txt"));
        EXPECT_EQ(written, Out("exp.xls"));
    }
}

// Timed run, one file per channel, start 2 and count 2. Relative time counts from the first
// exported sample (0.00, 1.00). A channel label's underscores become dashes in the file name, the
// hook receives the folder with the pattern exp_*.txt, and the description line stays empty.
TEST_F(SampledExport, OneFilePerChannelWithElapsedSecondsOfATimedRun) {
    ExportContext& ctx = Context(Spec());
    WriteFloats(dir.Path() + "/run1.vit", {1.5f, 2.5f, 3.5f});
    SaveDataOptions options = Options({1, 4096}, 0);
    options.bRelativeTime = 1;
    std::string written;
    ctx.noteWritten = [&written](const std::string& name) { written = name; };
    ASSERT_EQ(ExportSampleData(ctx, 0, options, 2, 2, 1), 1);
    EXPECT_EQ(written, Out("exp_*.txt")) << "the folder and the names' pattern";
    EXPECT_EQ(Files(OutFolder()), (std::vector<std::string>{"exp_01-01-02.txt", "exp_虚拟1.txt"}));
    EXPECT_EQ(
        ReadLines(Out("exp_01-01-02.txt")),
        (std::vector<std::string>{"相对时间            \t", "", "0.00                \t未平衡         \t",
                                  "1.00                \t501.5          \t"}));
    EXPECT_EQ(
        ReadLines(Out("exp_虚拟1.txt")),
        (std::vector<std::string>{"相对时间            \t", "", "0.00                \t3.5            \t",
                                  "1.00                \t               \t"}));
    // Per channel, each spreadsheet file is its text file.
    ASSERT_EQ(SaveSampleDataXls(ctx, options, 2, 2, 1), 1);
    for (const std::string name : {"exp_01-01-02", "exp_虚拟1"})
        ExpectSameBytes(Out(name + ".xls"), Out(name + ".txt"));
    EXPECT_EQ(written, Out("exp_*.xls"));
}

// In one-channel files the mark is the file-name part with its leading underscore, padded like the
// time cell.
TEST_F(SampledExport, MarksAndDescriptionsOfOneChannel) {
    ExportContext& ctx = Context(Spec());
    SaveDataOptions options = Options({17}, 0);
    options.bChannelMark = options.bDescription = options.bAbsoluteTime = 1;
    ASSERT_EQ(ExportSampleData(ctx, 0, options, 0, 1, 3), 1);
    EXPECT_EQ(ReadLines(Out("exp_01-02-02.txt")),
              (std::vector<std::string>{"绝对时间            \t_01-02-02           \t",
                                        "                    \t测点17              \t",
                                        "2025-12-9 12:00:00  \t8500.000       \t"}));
}

// A chosen title ending in a channel's name part (_01-01-02) is cut back to its base and exported
// files are named from that; a title with that part elsewhere is used whole. The four-byte file
// written beforehand must survive either way, since only channel 17 is exported.
TEST_F(SampledExport, ChosenPerChannelFileGivesItsBaseTitleAndIsNotDeleted) {
    struct Case {
        const char* title;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"exp_01-01-02", {"exp_01-01-02.txt", "exp_01-02-02.txt"}},
        {"a_01-01-02b", {"a_01-01-02b_01-02-02.txt", "exp_01-01-02.txt"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(OutFolder());
        std::filesystem::create_directories(OutFolder());
        ExportContext& ctx = Context(Spec());
        WriteFloats(Out("exp_01-01-02.txt"), {1.0f}); // a file the export did not write
        chosenTitle = c.title;
        ASSERT_EQ(ExportSampleData(ctx, 0, Options({17}, 0), 0, 1, 2), 1) << c.title;
        EXPECT_EQ(Files(OutFolder()), c.files) << c.title;
        EXPECT_EQ(ReadBytes(Out("exp_01-01-02.txt")).size(), 4u) << c.title;
    }
}

// Channel 2 at sample s is 1000 + s / 2. With 10 samples in steps of 4, per-channel files keep
// whole steps only, while the single file also keeps the part step 8–9. Picking gives 1000, 1002,
// 1004; averaging gives 1000.75 for samples 0–3 and 1004.25 for 8–9. Three samples in steps of 4
// average to 1000.50.
TEST_F(SampledExport, DecimationPicksOrAveragesGroups) {
    struct Case {
        int layout;
        int count;
        int step;
        int average;
        std::vector<std::string> values;
    };
    // Channel 2 holds 1000 + sample / 2.
    const Case cases[] = {
        {0, 10, 4, 0, {"1000.00", "1002.00"}},
        {0, 10, 4, 1, {"1000.75", "1002.75"}},
        {1, 10, 4, 0, {"1000.00", "1002.00", "1004.00"}},
        {1, 10, 4, 1, {"1000.75", "1002.75", "1004.25"}},
        {1, 3, 4, 1, {"1000.50"}},
        {1, 3, 1, 0, {"1000.00", "1000.50", "1001.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " count " << c.count << " step "
                                          << c.step << " average " << c.average);
        ExportContext& ctx = Context(Spec());
        SaveDataOptions options = Options({2}, c.layout);
        options.bDecimate = 1;
        options.nStep = c.step;
        options.bAverage = c.average;
        ASSERT_EQ(ExportSampleData(ctx, 0, options, 0, c.count, 2), 1);
        EXPECT_EQ(Column(ReadLines(Out(c.layout ? "exp.txt" : "exp_01-01-03.txt")), 0), c.values);
    }
}

// Samples 2 to 5 in steps of 2 give two rows. Times get one decimal (0.5 and 1.0 at 4 Hz, from the
// run start), status cells are blank, and the not-balanced marker at sample 2 is written as its
// number rather than as text.
TEST_F(SampledExport, DecimatedRowsShowOneDecimalTimesAndNumbersOnly) {
    ExportContext& ctx = Context(Spec());
    ctx.nSamplingMode = 2;
    ctx.fSamplingFrequency = 4.0f;
    SaveDataOptions options = Options({1}, 1);
    options.bDecimate = options.bRelativeTime = options.bAbsoluteTime = options.bSampleStatus = 1;
    options.nStep = 2;
    ASSERT_EQ(ExportSampleData(ctx, 0, options, 2, 4, 1), 1);
    const std::vector<std::string> lines = ReadLines(Out("exp.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2],
              "0.5                 \t2025-12-9 12:00:02  \t                         \t8388609.0      \t");
    EXPECT_EQ(lines[3],
              "1.0                 \t2025-12-9 12:00:04  \t                         \t502.0          \t");
    ASSERT_EQ(SaveSampleDataXls(ctx, options, 2, 4, 1), 1);
    ExpectSameBytes(Out("exp.xls"), Out("exp.txt"));
}

// Three samples in steps of 4 form no group in the per-channel layout. The export stops with one
// message after writing only the first channel's two heading lines.
TEST_F(SampledExport, NoDecimationGroupStopsTheExport) {
    ExportContext& ctx = Context(Spec());
    SaveDataOptions options = Options({2, 3}, 0);
    options.bDecimate = 1;
    options.nStep = 4;
    EXPECT_EQ(ExportSampleData(ctx, 0, options, 0, 3, 2), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"抽点个数为零!"});
    EXPECT_EQ(Files(OutFolder()), std::vector<std::string>{"exp_01-01-03.txt"});
    EXPECT_EQ(ReadLines(Out("exp_01-01-03.txt")).size(), 2u);
}

// Channels 3 and 4 hold the same large value, but the table entry at index 4 is switched to
// measure type 2, so only channel 3 becomes overflow text. The marker on channel 5 is written as
// overflow as well.
TEST_F(SampledExport, OverflowTextOnlyForStrainChannels) {
    RunSpec spec = Spec();
    spec.overrides[{0, 0}] = {{3, 9000000.0f}, {4, 9000000.0f}, {5, kThirdMarker}};
    ExportContext& ctx = Context(spec);
    table.params[4].nMeasureType = 2;
    ASSERT_EQ(ExportSampleData(ctx, 0, Options({3, 4, 5}, 1), 0, 1, 2), 1);
    EXPECT_EQ(Cells(ReadLines(Out("exp.txt")).at(2)),
              (std::vector<std::string>{"溢出", "4500000.00", "溢出"}));
}

// Sample 0 gets a full row of values in both arrangements.
TEST_F(SampledExport, TheRunsFirstSampleIsARowLikeAnyOtherInBothArrangements) {
    for (bool perCase : {false, true}) {
        SCOPED_TRACE(perCase ? "per unit" : "single file");
        ExportContext& ctx = Context(Spec(perCase));
        ASSERT_EQ(ExportSampleData(ctx, 0, Options({1, 17}, 1), 0, 2, 1), 1);
        const std::vector<std::string> lines = ReadLines(Out("exp.txt"));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(Cells(lines[2]), (std::vector<std::string>{"500.0", "8500.0"}));
        EXPECT_EQ(Cells(lines[3]), (std::vector<std::string>{"500.5", "8500.5"}));
    }
}

// Per unit, unit 1 stores only 9 samples, so at sample 9 its cell is no value while the single
// file still has 8504.5. Sample 10 is past the whole run: no time, and every channel is no value.
TEST_F(SampledExport, SamplesBeyondTheRunAreNoValuesWithoutTimes) {
    for (bool perCase : {false, true}) {
        RunSpec spec = Spec(perCase);
        spec.unitSamples[1] = 9; // per unit: unit 1 stored one sample less
        ExportContext& ctx = Context(spec);
        SaveDataOptions options = Options({1, 17}, 1);
        options.bAbsoluteTime = 1;
        ASSERT_EQ(ExportSampleData(ctx, 0, options, 8, 3, 1), 1);
        const std::vector<std::string> lines = ReadLines(Out("exp.txt"));
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(Cells(lines[3]),
                  (std::vector<std::string>{"2025-12-9 12:00:09", "504.5", perCase ? "------" : "8504.5"}));
        EXPECT_EQ(Cells(lines[4]), (std::vector<std::string>{"", "------", "------"}));
    }
}

// Each case starts from an empty output folder and the title exp. An unknown layout returns 1
// without writing, the others return 0.
TEST_F(SampledExport, FailuresWriteNothingAndReturnZero) {
    struct Case {
        const char* name;
        std::function<void(SaveDataOptions&)> setUp;
        int result;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"cancelled", [this](SaveDataOptions&) { cancel = true; }, 0, {}},
        {"folder exists",
         [this](SaveDataOptions& o) {
             o.bMakeFolder = 1;
             std::filesystem::create_directories(Out("exp"));
         },
         0,
         {"exp"}},
        {"unknown layout", [](SaveDataOptions& o) { o.nFileLayout = 2; }, 1, {}},
        {"output cannot be created", [this](SaveDataOptions&) { chosenTitle = "missing/exp"; }, 0, {}},
        {"data file missing",
         [this](SaveDataOptions&) { std::filesystem::remove(writer->DataPath()); },
         0,
         {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(OutFolder());
        std::filesystem::create_directories(OutFolder());
        cancel = false;
        chosenTitle = "exp";
        ExportContext& ctx = Context(Spec());
        SaveDataOptions options = Options({1}, 1);
        c.setUp(options);
        EXPECT_EQ(ExportSampleData(ctx, 0, options, 0, 2, 2), c.result) << c.name;
        EXPECT_EQ(Files(OutFolder()), c.files) << c.name;
        // The folder left by the folder-exists case must stay empty.
        if (c.files.size() == 1) {
            EXPECT_TRUE(Files(Out("exp")).empty()) << c.name;
        }
    }
}

// With bMakeFolder the files go into a new folder named after the title.
TEST_F(SampledExport, MadeFolderTakesTheFiles) {
    ExportContext& ctx = Context(Spec());
    SaveDataOptions options = Options({1}, 1);
    options.bMakeFolder = 1;
    ASSERT_EQ(ExportSampleData(ctx, 0, options, 0, 2, 2), 1);
    EXPECT_EQ(Files(Out("exp")), std::vector<std::string>{"exp.txt"});
}

} // namespace

namespace {

// A batch label as the program stores it: GBK bytes in the status record.
void WriteGbkLabel(const std::string& statusPath, std::int64_t sample, const std::string& utf8) {
    // The record at the sample's offset is read, its label replaced and written back, so the other
    // fields keep their values; the status file must already exist for the in/out stream to open.
    const std::string gbk = platform::Utf8ToGbk(utf8);
    std::fstream file(statusPath, std::ios::binary | std::ios::in | std::ios::out);
    SampleStatusRecord record{};
    file.seekg(sample * std::int64_t(sizeof record));
    file.read(reinterpret_cast<char*>(&record), sizeof record);
    std::memset(record.szLabel, 0, sizeof record.szLabel);
    // The label is zeroed and at most its size minus one bytes are copied, so a terminating zero
    // always remains.
    std::memcpy(record.szLabel, gbk.data(), std::min(gbk.size(), sizeof record.szLabel - 1));
    file.seekp(sample * std::int64_t(sizeof record));
    file.write(reinterpret_cast<const char*>(&record), sizeof record);
}

// Sample 1's label is decoded from GBK into the cell; sample 2 keeps the label the run wrote. The
// spreadsheet file must equal the text file byte for byte.
TEST_F(SampledExport, ChineseBatchLabelsReachTheTextAndSpreadsheetFilesIntact) {
    ExportContext& ctx = Context(Spec());
    WriteGbkLabel(ctx.statusPath, 1, "试验批次2");
    SaveDataOptions options = Options({1}, 1);
    options.bSampleStatus = 1;
    ASSERT_EQ(ExportSampleData(ctx, 0, options, 1, 2, 2), 1);
    ASSERT_EQ(SaveSampleDataXls(ctx, options, 1, 2, 2), 1);
    const std::vector<std::string> lines = ReadLines(Out("exp.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Cells(lines[2]).at(0), "试验批次2");
    EXPECT_EQ(Cells(lines[3]).at(0), "batch-0000000000002");
    ExpectSameBytes(Out("exp.xls"), Out("exp.txt"));
}

// A row whose Chinese text comes before an ASCII text ("------"): the whole
// row reaches the file in GBK, whichever text cell comes last.
TEST_F(SampledExport, ChineseTextsBeforeAnAsciiTextInOneRowReachTheFileIntact) {
    struct Case {
        const char* what;
        std::map<int, float> unit0; // channel of unit 0 -> value at sample 3
        const char* label;          // sample 3's batch label, or none
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"batch label", {}, "试验批次3", {"试验批次3", "501.50", "------"}},
        {"not balanced", {{1, kNotBalanced}}, nullptr, {"未平衡", "------"}},
        {"overflow", {{1, 9000000.0f}}, nullptr, {"溢出", "------"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunSpec spec = Spec();
        spec.overrides[{0, 3}] = c.unit0; // unit 1's channel 1 holds no value there
        ExportContext& ctx = Context(spec);
        SaveDataOptions options = Options({1, 17}, 1);
        // The status column is on only when a label is set, which gives the label case its third
        // cell.
        if (c.label != nullptr) {
            WriteGbkLabel(ctx.statusPath, 3, c.label);
            options.bSampleStatus = 1;
        }
        ASSERT_EQ(ExportSampleData(ctx, 0, options, 3, 1, 2), 1);
        const std::vector<std::string> lines = ReadLines(Out("exp.txt"));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(Cells(lines[2]), c.cells);
    }
}

} // namespace
