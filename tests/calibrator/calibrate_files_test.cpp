// The calibrator's files: result names and their exclusive creation, the
// ".xls" result, correct.txt, CalibrateParam.ini and the lists and run
// settings read from QV7416.INI.
#include "CalibratorTestSupport.h"
#include "EditorEncodings.h"
#include "calibrator/CalibrateFiles.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ProfileValueCuts.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Reads the file in binary mode so that CRLF line ends and GBK bytes come back exactly as they
// were written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes in binary mode so that each "\r\n" reaches the file unchanged, the way a Windows editor
// would save it.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The run's finish time, 2024-05-06 07:08:09, from which every expected name below is built. For
// example, "070809" is the time with no separators.
const platform::LocalDateTime kFinished{2024, 5, 6, 7, 8, 9};

} // namespace

// Each case pairs a DataFileOption with the path ResultFilePath must give for program folder
// "/prog". With no name, the finish time names the file. Without Multifile, the name alone is
// used. DateIndex picks the date order: 0 gives 2024_05_06, 1 gives 20240506, 3 gives 05062024 and
// 4 gives 06_05_2024. TimeIndex 1 gives 07_08_09 and 2 gives 090807. With NumStoring, a four-digit
// padded StartNum such as 0007 replaces the time. A '/' in the name becomes '_'.
TEST(CalibrateFilesTest, ResultNamesFollowTheOptions) {
    // One row per case; `what` labels a failing row.
    const struct {
        const char* what;
        DataFileOption option;
        const char* name;
    } cases[] = {
        {"date and time when no name", {}, "/prog/2024-05-06 070809.xls"},
        {"the name alone", {.FileName = "run", .DateStoring = true, .NumStoring = true}, "/prog/run.xls"},
        {"number with date",
         {.FileName = "run", .Multifile = true, .DateStoring = true, .NumStoring = true, .StartNum = 7},
         "/prog/run_2024_05_06_0007.xls"},
        {"number alone, over time",
         {.FileName = "run", .Multifile = true, .TimeStoring = true, .NumStoring = true, .StartNum = 12},
         "/prog/run_0012.xls"},
        {"date and time",
         {.FileName = "run",
          .Multifile = true,
          .DateStoring = true,
          .DateIndex = 1,
          .TimeStoring = true,
          .TimeIndex = 2},
         "/prog/run_20240506_090807.xls"},
        {"time alone",
         {.FileName = "run", .Multifile = true, .TimeStoring = true, .TimeIndex = 1},
         "/prog/run_07_08_09.xls"},
        {"day first",
         {.FileName = "run", .Multifile = true, .DateStoring = true, .DateIndex = 4},
         "/prog/run_06_05_2024.xls"},
        {"month first",
         {.FileName = "run", .Multifile = true, .DateStoring = true, .DateIndex = 3},
         "/prog/run_05062024.xls"},
        {"no part ticked", {.FileName = "run", .Multifile = true}, "/prog/run.xls"},
        {"Word result in a folder",
         {.FileName = "run", .FilePath = "/data/out", .SaveType = 1},
         "/data/out/run.docx"},
        {"a name is never a path", {.FileName = "../x"}, "/prog/.._x.xls"},
    };
    // The streamed `what` names the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ(ResultFilePath(c.option, "/prog", kFinished), c.name) << c.what;
}

// Three calls ask for the same name. Each call must create a different file: first the name
// itself, then the stem followed by the finish stamp, then that name with "_1" appended.
TEST(CalibrateFilesTest, ResultFilesAreCreatedWithoutOverwriting) {
    ScratchFolder folder;
    const std::string wanted = folder.File("2024-05-06 070809.xls");
    const std::string expected[] = {wanted, folder.File("2024-05-06 0708092024-05-06 070809.xls"),
                                    folder.File("2024-05-06 0708092024-05-06 070809_1.xls")};
    // Writing "mine" into each file leaves content that a later call would have to keep.
    for (const std::string& name : expected) {
        std::string created;
        std::FILE* file = CreateResultFile(wanted, kFinished, created);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(created, name);
        std::fputs("mine", file);
        std::fclose(file);
    }
    // The first file still holds its own content after the two later creations.
    EXPECT_EQ(ReadAll(wanted), "mine");
    std::string created;
    // When the folder does not exist, no file is created and the name passed back stays empty.
    EXPECT_EQ(CreateResultFile(folder.File("missing/run.xls"), kFinished, created), nullptr);
    EXPECT_TRUE(created.empty());
}

// The sheet is GBK text with tab-separated cells. It has two heading rows, a row of point values
// and one row for each of 16 channels. Channel 1 reads 1001.4 at the 1000 point, giving
// |1.4|/20000*100 = 0.0070 % of the 20000 µε range. Channel 2 reads -999.6 at -1000, giving
// 0.4/20000*100 = 0.0020.
TEST(CalibrateFilesTest, XlsResultIsTabSeparatedGbkText) {
    CalibrateData data;
    // Points 5 and 15 of table 0 are set. Point 10 still shows "0" in the heading below, so the
    // zero point is always present.
    data.SetPointTable(0, {{5, 1000.0f}, {15, -1000.0f}});
    data.SetChannelList({0, 1});
    data.SetRun(0, 2, 20);
    data.ResetForRun();
    CaseSampleBlock block;
    block.fValues[0] = 1001.4f;
    block.fValues[1] = -999.6f;
    // Each reading is stored against the point and channel set just before StoreReading.
    data.SetCurrent(5, 0);
    data.StoreReading(block);
    data.SetCurrent(15, 1);
    data.StoreReading(block);
    // nCase 1 and nModule 0 appear as 机号 2 and 模块 1, so both are shown one-based. UserDefined 1
    // shows as 是 and LeadR as "1.50Ω".
    CalibrateChannelParam param;
    param.nCase = 1;
    param.nModule = 0;
    param.BridgeType = BRIDGE_QUARTER;
    param.MeasureRange = 20;
    param.BridgeVoltage = 2;
    param.UserDefined = 1;
    param.LeadR = 1.5f;
    DetectParam detect{"桥", "Q-1", "QV", "N7", "张", "李", "王", "2024-05-06"};

    ScratchFolder folder;
    std::string path;
    std::FILE* file = CreateResultFile(folder.File("r.xls"), kFinished, path);
    ASSERT_NE(file, nullptr);
    // The three builders chain together: the grid texts from the data, then the sheet rows with
    // the headings, then the rows written to the open file.
    ASSERT_TRUE(WriteResultRows(file, ResultSheetRows(detect, param, ResultGridTexts(data, 0))));
    std::fclose(file);
    const std::string bytes = ReadAll(path);
    EXPECT_NE(bytes.find("\xA6\xCC\xA6\xC5"), std::string::npos) << "με in GBK";

    std::string expected =
        "被检设备名称\t桥\t被检设备编号\tQ-1\t被检仪器名称\tQV\t被检仪器编号\tN7\t检定人员\t张\t"
        "校对\t李\t审核\t王\t日期\t2024-05-06\t\n"
        "机号\t2\t模块\t1\t通道类型\t应变\t桥路方式\t1/4桥\t量程范围\t20000με\t激励电压\t2V\t"
        "自定义信号线\t是\t导线电阻\t1.50Ω\t\n";
    // Heading: the point values of the table, empty for the others.
    expected += "\t";
    // The table has 21 point columns, indices 0 to 20. Only the points of the table have a
    // heading.
    for (int p = 0; p < 21; ++p)
        expected += std::string(p == 5 ? "1000" : p == 10 ? "0" : p == 15 ? "-1000" : "") + "\t";
    expected += "最大误差\t\n";
    // All 16 channel rows are written even though only two channels were run. Readings are rounded
    // to whole numbers, so 1001.4 shows as "1001" and -999.6 as "-1000".
    for (int c = 1; c <= 16; ++c) {
        expected += std::to_string(c) + "\t";
        for (int p = 0; p < 21; ++p)
            expected += std::string(c == 1 && p == 5 ? "1001" : c == 2 && p == 15 ? "-1000" : "") + "\t";
        expected += std::string(c == 1 ? "0.0070" : c == 2 ? "0.0020" : c <= 16 ? "0.0000" : "") + "\t\n";
    }
    EXPECT_EQ(platform::GbkToUtf8(bytes), expected);
}

// Coefficients are written with six decimals and errors with four. The case number is stored
// one-based, so nCase 2 is written as the line "3". Each line ends in CRLF.
TEST(CalibrateFilesTest, CorrectFileRoundTripsAndReadsWhatATruncatedFileHolds) {
    ScratchFolder folder;
    const std::string path = folder.File(kCorrectFile);
    CorrectFileContent written;
    written.nCase = 2;
    written.nModule = 5;
    // Channel c gets coefficient 1 + c/1000 and error c/100, so channel 15 gives "1.015000" and
    // "0.1500".
    for (int c = 0; c < 16; ++c) {
        written.coefs[static_cast<std::size_t>(c)] = 1.0f + c / 1000.0f;
        written.errors[static_cast<std::size_t>(c)] = c / 100.0f;
    }
    written.hasErrors = true;
    ASSERT_TRUE(WriteCorrectFile(path, written));
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(bytes.substr(0, 13), "\xBB\xFA\xBA\xC5\r\n3\r\n\xC4\xA3\xBF\xE9") << "GBK lines with CRLF";
    EXPECT_NE(bytes.find("1.015000\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0.1500\r\n"), std::string::npos);

    CorrectFileContent read;
    ASSERT_TRUE(ReadCorrectFile(path, read));
    EXPECT_EQ(read.nCase, 2);
    EXPECT_EQ(read.nModule, 5);
    EXPECT_EQ(read.coefs, written.coefs);
    EXPECT_TRUE(read.hasErrors);
    EXPECT_NEAR(read.errors[15], 0.15f, 1e-6);

    // Cut off after the tenth coefficient line.
    std::size_t at = 0;
    // Skips five header lines and ten coefficient lines, keeping every line up to and including
    // the one for coefs[9].
    for (int line = 0; line < 5 + 10; ++line)
        at = bytes.find("\r\n", at) + 2;
    WriteAll(path, bytes.substr(0, at));
    // The 7 and 9 fills show that reading overwrites only what the file holds. coefs[10] onward
    // and every error keep their earlier values, and hasErrors turns false.
    CorrectFileContent truncated;
    truncated.coefs.fill(7.0f);
    truncated.errors.fill(9.0f);
    ASSERT_TRUE(ReadCorrectFile(path, truncated));
    EXPECT_FLOAT_EQ(truncated.coefs[9], 1.009f);
    EXPECT_EQ(truncated.coefs[10], 7.0f);
    EXPECT_EQ(truncated.errors[0], 9.0f);
    EXPECT_FALSE(truncated.hasErrors);

    // A missing file makes the read fail.
    EXPECT_FALSE(ReadCorrectFile(folder.File("none.txt"), truncated));
}

// Point tables come from two sections, strain as table 0 and voltage as table 1. A missing file
// gives the default strain table.
TEST(CalibrateFilesTest, PointTablesComeFromTheSettingsFile) {
    ScratchFolder folder;
    const std::string path = folder.File(kCalibrateParamFile);
    CalibrateData data;
    data.SetPointTable(0, {});
    LoadPointTables(path, data);
    EXPECT_EQ(data.PointTable(0), DefaultStrainPointTable()) << "no file: the default table";

    // The voltage section tests edge cases. Index 3 appears twice and the later value, 12, wins.
    // Index 30 lies beyond points 0 to 20 and is dropped. Index 12 has no value and reads 0. The
    // zero point at index 10 is added, and the result is in index order.
    WriteAll(path, "[StrainCalibrateParam]\r\nStrainCalibrateCount=0\r\n"
                   "[VoltageCalibrateParam]\r\nVoltageCalibrateCount=4\r\n"
                   "VoltageCalibrateIndex0=3\r\nVoltageCalibrateValue0=10\r\n"
                   "VoltageCalibrateIndex1=3\r\nVoltageCalibrateValue1=12\r\n"
                   "VoltageCalibrateIndex2=30\r\nVoltageCalibrateValue2=5\r\n"
                   "VoltageCalibrateIndex3=12\r\n");
    // The file was rewritten outside the profile calls, so the cached copy must be dropped before
    // the next load.
    platform::FlushProfileCache();
    LoadPointTables(path, data);
    EXPECT_EQ(data.PointTable(0), (CalibratePointTable{{10, 0.0f}})) << "count 0: the zero point only";
    EXPECT_EQ(data.PointTable(1), (CalibratePointTable{{3, 12.0f}, {10, 0.0f}, {12, 0.0f}}));

    // Values are saved as whole numbers, so 20000.4 is written and reloaded as 20000.
    SavePointTable(path, 0, {{0, 20000.4f}, {10, 0.0f}, {20, -20000.0f}});
    EXPECT_EQ(platform::GetPrivateProfileString("StrainCalibrateParam", "StrainCalibrateValue0", "", path),
              "20000");
    LoadPointTables(path, data);
    EXPECT_EQ(data.PointTable(0), (CalibratePointTable{{0, 20000.0f}, {10, 0.0f}, {20, -20000.0f}}));
    // Saving table 0 rewrites only the strain section.
    EXPECT_EQ(data.PointTable(1).size(), 3u) << "the other section stays";
}

// A missing file gives the defaults: bridge voltage 2, port 1 and 19200 baud. Every saved value
// then loads back.
TEST(CalibrateFilesTest, ParametersAndOptionsRoundTrip) {
    ScratchFolder folder;
    const std::string path = folder.File(kCalibrateParamFile);
    CalibrateChannelParam block;
    DataFileOption option;
    int port = 0, baud = 0;
    LoadCalibrateParam(path, block);
    LoadDataFileOption(path, option);
    LoadComParam(path, port, baud);
    EXPECT_EQ(block.BridgeVoltage, 2);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(baud, 19200);

    block = {};
    block.ChanType = 1;
    block.BridgeType = 2;
    block.MeasureRange = 20;
    block.BridgeVoltage = 5;
    block.UserDefined = 1;
    block.LeadR = 2.25f;
    option = {.FileName = "标定",
              .FilePath = "/data",
              .SaveMode = 1,
              .Multifile = true,
              .NumStoring = true,
              .StartNum = 42};
    SaveCalibrateParam(path, block);
    SaveDataFileOption(path, option);
    SaveComParam(path, 3, 9600);
    DetectParam detect{"a", "b", "c", "d", "e", "f", "g", "h"};
    SaveDetectParam(path, detect);
    // LeadR is saved with three decimals.
    EXPECT_EQ(platform::GetPrivateProfileString("CalibrateParam", "LeadR", "", path), "2.250");

    CalibrateChannelParam readBlock;
    DataFileOption readOption;
    DetectParam readDetect;
    LoadCalibrateParam(path, readBlock);
    LoadDataFileOption(path, readOption);
    LoadComParam(path, port, baud);
    LoadDetectParam(path, readDetect);
    // A byte-wise comparison, so every field of the channel block must come back.
    EXPECT_EQ(std::memcmp(&readBlock, &block, sizeof block), 0);
    EXPECT_EQ(readOption.FileName, "标定");
    EXPECT_EQ(readOption.FilePath, "/data");
    EXPECT_EQ(readOption.SaveMode, 1);
    EXPECT_TRUE(readOption.Multifile && readOption.NumStoring);
    EXPECT_EQ(readOption.StartNum, 42);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(readDetect.Date, "h");
}

// The counts in QV7416.INI are upper bounds. Reading stops at the first missing key, so FullValue3
// ends the list at three entries. A full value is read as the number before a comma and as 0
// without one, while "BridgeVoltage1=10" still reads 10.
TEST(CalibrateFilesTest, InstrumentListsAndRunSettings) {
    ScratchFolder folder;
    const std::string path = folder.File(kInstrumentSettingsFile);
    WriteAll(path,
             "[SampleChanParams]\r\nFullValueCount=4\r\nFullValue0=5,x\r\nFullValue1=20\r\n"
             "FullValue2=30,y\r\n"
             "[BridgeVoltage]\r\nBridgeVoltageCount=3\r\nBridgeVoltage0=2,V\r\nBridgeVoltage1=10\r\n"
             "BridgeVoltage2=,5\r\n"
             "[Calibration]\r\nStandardLeadR=1.25\r\nSteadySleep=200\r\nStanding=3\r\nErrorPercent=0.1\r\n"
             "CalibrateType=0\r\n");
    EXPECT_EQ(ReadFullValues(path), (std::vector<int>{5, 0, 30})) << "no comma reads 0; stops at the gap";
    EXPECT_EQ(ReadBridgeVoltages(path), (std::vector<int>{2, 10, 0}));
    // ErrorGetTimes (3) and ExceptionPercent (20) are absent from the file, so they show the
    // defaults.
    const CalibrationSettings settings = ReadCalibrationSettings(path);
    EXPECT_FLOAT_EQ(settings.StandardLeadR, 1.25f);
    EXPECT_EQ(settings.SteadySleep, 200);
    EXPECT_EQ(settings.Standing, 3);
    EXPECT_FLOAT_EQ(settings.ErrorPercent, 0.1f);
    EXPECT_EQ(settings.CalibrateType, 0);
    EXPECT_EQ(settings.ErrorGetTimes, 3);
    EXPECT_EQ(settings.ExceptionPercent, 20);

    // Defaults when there is no file: 1000 ms steady sleep, Standing -1, 0.05 error percent and
    // type 1.
    const CalibrationSettings defaults = ReadCalibrationSettings(folder.File("none.ini"));
    EXPECT_EQ(defaults.SteadySleep, 1000);
    EXPECT_EQ(defaults.Standing, -1);
    EXPECT_FLOAT_EQ(defaults.ErrorPercent, 0.05f);
    EXPECT_EQ(defaults.CalibrateType, 1);
}

namespace {

// The encodings editors save a settings file in.
struct FileEncoding {
    // Shown in the trace of a failing case.
    const char* name;
    bool gbk;
    std::optional<editor_encodings::Utf16Order> utf16;
    // UTF-16 takes precedence over the gbk flag. Otherwise the text is converted to GBK or left as
    // UTF-8.
    std::string Encode(const std::string& utf8) const {
        if (utf16)
            return editor_encodings::AsUtf16(utf8, *utf16);
        return gbk ? platform::Utf8ToGbk(utf8) : utf8;
    }
};
// One entry for each encoding the text-field test writes.
const FileEncoding kFileEncodings[] = {
    {"GBK", true, std::nullopt},
    {"UTF-8", false, std::nullopt},
    {"UTF-16LE", false, editor_encodings::Utf16Order::Little},
    {"UTF-16BE", false, editor_encodings::Utf16Order::Big},
};

// Chinese characters up to `bytes` GBK bytes, a digit for an odd one left.
std::string FillingGbkBytes(std::size_t bytes) {
    // Each 桥 is two GBK bytes and three UTF-8 bytes. For example, 7 bytes gives three 桥 plus "1":
    // 7 bytes in GBK, 10 in UTF-8.
    std::string text;
    for (std::size_t i = 0; i + 2 <= bytes; i += 2)
        text += "桥";
    return bytes % 2 != 0 ? text + "1" : text;
}

} // namespace

// Every text field of CalibrateParam.ini counts its bytes in GBK: a value
// that fills the field in GBK, and would not in UTF-8, reads whole, in a
// file of every encoding an editor saves. A longer
// value, or one with a character GBK lacks, reads as the field holds it and
// stays in the file as the user wrote it through a save, until the field is
// changed.
TEST(CalibrateFilesTest, TextFieldsCountGbkBytesAndKeepTheUsersTextUntilChanged) {
    // Exactly one of the two member pointers is set. It selects the string that the matching load
    // fills.
    struct Field {
        const char* section;
        const char* key;
        std::size_t size;
        std::string DataFileOption::*option;
        std::string DetectParam::*detect;
    };
    const Field fields[] = {
        {"DataFileOption", "FileName", kResultNameSize, &DataFileOption::FileName, nullptr},
        {"DataFileOption", "FilePath", kResultFolderSize, &DataFileOption::FilePath, nullptr},
        {"DetectParam", "DetectedName", kDetectTextSize, nullptr, &DetectParam::DetectedName},
        {"DetectParam", "DetectedNumber", kDetectTextSize, nullptr, &DetectParam::DetectedNumber},
        {"DetectParam", "DetectName", kDetectTextSize, nullptr, &DetectParam::DetectName},
        {"DetectParam", "DetectNumber", kDetectTextSize, nullptr, &DetectParam::DetectNumber},
        {"DetectParam", "DetectPerson", kDetectTextSize, nullptr, &DetectParam::DetectPerson},
        {"DetectParam", "Corrector", kDetectTextSize, nullptr, &DetectParam::Corrector},
        {"DetectParam", "Assessor", kDetectTextSize, nullptr, &DetectParam::Assessor},
        {"DetectParam", "Date", kDetectTextSize, nullptr, &DetectParam::Date},
    };
    ScratchFolder folder;
    const std::string path = folder.File(kCalibrateParamFile);
    for (const Field& field : fields) {
        // Fills the field's size less one byte when counted in GBK.
        const std::string full = FillingGbkBytes(field.size - 1);
        ASSERT_GT(full.size(), field.size - 1) << "UTF-8 bytes would not hold it";
        struct Case {
            std::string written, read;
        };
        // Three cases. A value exactly filling the field reads whole. One character more is cut
        // back to the full value. Text with an emoji, which GBK lacks, reads unchanged.
        const Case cases[] = {{full, full}, {full + "桥", full}, {"桥梁😀试验", "桥梁😀试验"}};
        for (const FileEncoding& encoding : kFileEncodings) {
            for (const Case& c : cases) {
                // Skips a value that does not come back the same after a round trip through GBK.
                if (encoding.gbk && platform::GbkToUtf8(platform::Utf8ToGbk(c.written)) != c.written)
                    continue; // a GBK file cannot hold it
                SCOPED_TRACE(std::string(encoding.name) + " " + field.key + "=" + c.written);
                const std::string text =
                    "[" + std::string(field.section) + "]\r\n" + field.key + "=" + c.written + "\r\n";
                WriteAll(path, encoding.Encode(text));
                platform::FlushProfileCache();
                DataFileOption option;
                DetectParam detect;
                {
                    // The braces end this object's life right after the two loads, before any
                    // save.
                    platform::CutProfileValueGathering start;
                    LoadDataFileOption(path, option);
                    LoadDetectParam(path, detect);
                }
                // A reference, so changing `shown` below changes the loaded option or detect
                // parameter that is saved.
                std::string& shown = field.option ? option.*field.option : detect.*field.detect;
                EXPECT_EQ(shown, c.read);
                // Saving unchanged fields must leave the user's original text in the file, even
                // where the loaded value was cut.
                SaveDataFileOption(path, option);
                SaveDetectParam(path, detect);
                platform::FlushProfileCache();
                EXPECT_EQ(platform::GetPrivateProfileString(field.section, field.key, "", path), c.written)
                    << "the file keeps the user's text";
                // The first two bytes still match, so the file keeps its encoding and its
                // byte-order mark when it has one.
                EXPECT_EQ(ReadAll(path).substr(0, 2), encoding.Encode(text).substr(0, 2))
                    << "in its encoding";
                // A field the user changes is written.
                shown = "改";
                // The field now differs from what was loaded, so the save writes the new value.
                SaveDataFileOption(path, option);
                SaveDetectParam(path, detect);
                platform::FlushProfileCache();
                EXPECT_EQ(platform::GetPrivateProfileString(field.section, field.key, "", path), "改");
            }
        }
    }
}
