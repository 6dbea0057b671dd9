/*
 * Loads and saves the calibrator's settings as profile-file sections: the channel block, the
 * data-file options, the serial port, the strain and voltage point tables and the detection texts.
 * It also reads two value lists and the calibration settings from QV7416.INI, writes and parses
 * the correct.txt coefficient file, and turns calibration data into result files. Loaders take
 * profile defaults and clamp selector fields into the ranges that DateText, TimeText and
 * BridgeTypeText handle. The result path runs in this order: ResultGridTexts builds the channel
 * grid, ResultSheetRows puts two header rows above it, ResultFilePath and CreateResultFile pick
 * and create a file that does not exist yet, and WriteResultRows writes the sheet as tab-separated
 * GBK text.
 */
#include "calibrator/CalibrateFiles.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

// More entries than any point section or list can sensibly hold.
constexpr int kMaxListEntries = 1024;

using platform::Format;
using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileField;
using platform::WritePrivateProfileString;

std::string FormatInt(int value) {
    return Format("%d", value);
}

// A missing key falls back to the given text, which is parsed the same way, and text that atof
// cannot parse reads as 0.
float ProfileFloat(const char* section, const std::string& key, const char* fallback,
                   const std::string& path) {
    const std::string text = GetPrivateProfileString(section, key, fallback, path);
    return static_cast<float>(std::atof(text.c_str()));
}

// The integer before the first comma of the key's text.
int LeadingInt(const std::string& text) {
    // When there is no comma, find returns npos and substr keeps the whole text, so both "350,x"
    // and "350" give 350.
    return std::atoi(text.substr(0, text.find(',')).c_str());
}

// Any run type other than voltage maps to the strain section. PointPrefix below follows the same
// rule, so a table is always saved to the section it is read from.
const char* PointSection(int runType) {
    return runType == CHAN_TYPE_VOLTAGE ? "VoltageCalibrateParam" : "StrainCalibrateParam";
}
const char* PointPrefix(int runType) {
    return runType == CHAN_TYPE_VOLTAGE ? "VoltageCalibrate" : "StrainCalibrate";
}

// The count is capped at kMaxListEntries, and entries whose index falls outside [0,
// kCalibratePoints) are dropped. Two entries with the same index keep the value read last, and a
// missing value reads as 0.
CalibratePointTable ReadPointSection(const std::string& path, int runType) {
    const std::string prefix = PointPrefix(runType);
    const char* section = PointSection(runType);
    const int count = std::min(GetPrivateProfileInt(section, prefix + "Count", 0, path), kMaxListEntries);
    CalibratePointTable table;
    for (int i = 0; i < count; ++i) {
        const int index = GetPrivateProfileInt(section, prefix + Format("Index%d", i), -1, path);
        if (index < 0 || index >= kCalibratePoints)
            continue;
        table[index] = ProfileFloat(section, prefix + Format("Value%d", i), "0", path);
    }
    return table;
}

// Pairs each profile key with a pointer to a DetectParam string member, so that LoadDetectParam
// and SaveDetectParam walk the same eight fields in the same order.
struct DetectKey {
    const char* key;
    std::string DetectParam::*field;
};
const DetectKey kDetectKeys[] = {
    {"DetectedName", &DetectParam::DetectedName}, {"DetectedNumber", &DetectParam::DetectedNumber},
    {"DetectName", &DetectParam::DetectName},     {"DetectNumber", &DetectParam::DetectNumber},
    {"DetectPerson", &DetectParam::DetectPerson}, {"Corrector", &DetectParam::Corrector},
    {"Assessor", &DetectParam::Assessor},         {"Date", &DetectParam::Date},
};

// NaN or infinity gives an empty cell rather than text. Otherwise the value is rounded to the
// given decimals, so 1.236f with 2 decimals becomes "1.24".
std::string NumberText(float value, int decimals) {
    if (!std::isfinite(value))
        return "";
    return Format("%.*f", decimals, static_cast<double>(value));
}

// DateIndex is clamped to 0..5 on load. Cases 2 to 5 put month or day first, with or without
// underscores, and 0 gives year_month_day.
std::string DateText(const DataFileOption& option, const platform::LocalDateTime& t) {
    switch (option.DateIndex) {
    case 1:
        return Format("%4d%02d%02d", t.year, t.month, t.day);
    case 2:
        return Format("%02d_%02d_%4d", t.month, t.day, t.year);
    case 3:
        return Format("%02d%02d%4d", t.month, t.day, t.year);
    case 4:
        return Format("%02d_%02d_%4d", t.day, t.month, t.year);
    case 5:
        return Format("%02d%02d%4d", t.day, t.month, t.year);
    default:
        return Format("%4d_%02d_%02d", t.year, t.month, t.day);
    }
}

// TimeIndex is clamped to 0..3 on load. Cases 2 and 3 write the fields in reverse order, seconds
// first.
std::string TimeText(const DataFileOption& option, const platform::LocalDateTime& t) {
    switch (option.TimeIndex) {
    case 1:
        return Format("%02d_%02d_%02d", t.hour, t.minute, t.second);
    case 2:
        return Format("%02d%02d%02d", t.second, t.minute, t.hour);
    case 3:
        return Format("%02d_%02d_%02d", t.second, t.minute, t.hour);
    default:
        return Format("%02d%02d%02d", t.hour, t.minute, t.second);
    }
}

// O_EXCL makes open fail with EEXIST when the path already exists, so an existing file is never
// overwritten. CreateResultFile relies on that errno. If fdopen fails, the descriptor is closed
// here so it does not leak.
std::FILE* CreateExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

} // namespace

// ---- CalibrateParam.ini -------------------------------------------------

void LoadCalibrateParam(const std::string& path, CalibrateChannelParam& block) {
    const char* s = "CalibrateParam";
    // Any stored ChanType other than voltage becomes strain. BridgeType is clamped to the three
    // bridge names, and UserDefined is folded to 0 or 1.
    block.ChanType = GetPrivateProfileInt(s, "ChanType", 0, path) == CHAN_TYPE_VOLTAGE ? CHAN_TYPE_VOLTAGE
                                                                                       : CHAN_TYPE_STRAIN;
    block.BridgeType = std::clamp(GetPrivateProfileInt(s, "BridgeType", 0, path), 0, 2);
    block.MeasureRange = GetPrivateProfileInt(s, "MeasureRange", 0, path);
    block.BridgeVoltage = GetPrivateProfileInt(s, "BridgeVoltage", 2, path);
    block.UserDefined = GetPrivateProfileInt(s, "UserDefined", 0, path) != 0 ? 1 : 0;
    block.LeadR = ProfileFloat(s, "LeadR", "", path);
}

// Values are written as they stand, since LoadCalibrateParam normalises them when reading. LeadR
// keeps three decimals, so 0.12345 is saved as "0.123".
void SaveCalibrateParam(const std::string& path, const CalibrateChannelParam& block) {
    const char* s = "CalibrateParam";
    WritePrivateProfileString(s, "ChanType", FormatInt(block.ChanType), path);
    WritePrivateProfileString(s, "BridgeType", FormatInt(block.BridgeType), path);
    WritePrivateProfileString(s, "MeasureRange", FormatInt(block.MeasureRange), path);
    WritePrivateProfileString(s, "BridgeVoltage", FormatInt(block.BridgeVoltage), path);
    WritePrivateProfileString(s, "UserDefined", FormatInt(block.UserDefined), path);
    WritePrivateProfileString(s, "LeadR", Format("%.3f", static_cast<double>(block.LeadR)), path);
}

void LoadDataFileOption(const std::string& path, DataFileOption& option) {
    const char* s = "DataFileOption";
    // The size limits passed here are the same ones SaveDataFileOption writes with, so the texts
    // survive a save and load.
    option.FileName = GetPrivateProfileString(s, "FileName", "", kResultNameSize, path);
    option.FilePath = GetPrivateProfileString(s, "FilePath", "", kResultFolderSize, path);
    option.SaveMode = GetPrivateProfileInt(s, "SaveMode", 0, path);
    option.SaveType = GetPrivateProfileInt(s, "SaveType", 0, path);
    option.Multifile = GetPrivateProfileInt(s, "Multifile", 0, path) != 0;
    option.DateStoring = GetPrivateProfileInt(s, "DateStoring", 0, path) != 0;
    option.DateIndex = std::clamp(GetPrivateProfileInt(s, "DateIndex", 0, path), 0, 5);
    option.TimeStoring = GetPrivateProfileInt(s, "TimeStoring", 0, path) != 0;
    option.TimeIndex = std::clamp(GetPrivateProfileInt(s, "TimeIndex", 0, path), 0, 3);
    option.NumStoring = GetPrivateProfileInt(s, "NumStoring", 0, path) != 0;
    option.StartNum = GetPrivateProfileInt(s, "StartNum", 0, path);
}

// The flags are bools written through FormatInt, so they are stored as 0 or 1, which the loader
// reads back with != 0.
void SaveDataFileOption(const std::string& path, const DataFileOption& option) {
    const char* s = "DataFileOption";
    WritePrivateProfileField(s, "FileName", option.FileName, kResultNameSize, path);
    WritePrivateProfileField(s, "FilePath", option.FilePath, kResultFolderSize, path);
    WritePrivateProfileString(s, "SaveMode", FormatInt(option.SaveMode), path);
    WritePrivateProfileString(s, "SaveType", FormatInt(option.SaveType), path);
    WritePrivateProfileString(s, "Multifile", FormatInt(option.Multifile), path);
    WritePrivateProfileString(s, "DateStoring", FormatInt(option.DateStoring), path);
    WritePrivateProfileString(s, "DateIndex", FormatInt(option.DateIndex), path);
    WritePrivateProfileString(s, "TimeStoring", FormatInt(option.TimeStoring), path);
    WritePrivateProfileString(s, "TimeIndex", FormatInt(option.TimeIndex), path);
    WritePrivateProfileString(s, "NumStoring", FormatInt(option.NumStoring), path);
    WritePrivateProfileString(s, "StartNum", FormatInt(option.StartNum), path);
}

// Missing keys give port 1 and 19200 baud.
void LoadComParam(const std::string& path, int& port, int& baud) {
    port = GetPrivateProfileInt("ComParam", "ComPort", 1, path);
    baud = GetPrivateProfileInt("ComParam", "BaudRate", 19200, path);
}

void SaveComParam(const std::string& path, int port, int baud) {
    WritePrivateProfileString("ComParam", "ComPort", FormatInt(port), path);
    WritePrivateProfileString("ComParam", "BaudRate", FormatInt(baud), path);
}

// Only a missing file yields the default strain table. An existing file with no strain section
// gives an empty strain table, because its Count reads as 0.
void LoadPointTables(const std::string& path, CalibrateData& data) {
    if (!platform::FileExists(path)) {
        data.SetPointTable(CHAN_TYPE_STRAIN, DefaultStrainPointTable());
        data.SetPointTable(CHAN_TYPE_VOLTAGE, {});
        return;
    }
    data.SetPointTable(CHAN_TYPE_STRAIN, ReadPointSection(path, CHAN_TYPE_STRAIN));
    data.SetPointTable(CHAN_TYPE_VOLTAGE, ReadPointSection(path, CHAN_TYPE_VOLTAGE));
}

// The section is deleted first: otherwise Index/Value keys left from a longer earlier table would
// remain beyond the new Count. Entries are renumbered from 0 in table order, and values are
// written with no decimals, so 1499.6 is stored as "1500".
void SavePointTable(const std::string& path, int runType, const CalibratePointTable& table) {
    const std::string prefix = PointPrefix(runType);
    const char* section = PointSection(runType);
    platform::ProfileWriteDeferral deferral;
    platform::DeletePrivateProfileSection(section, path);
    WritePrivateProfileString(section, prefix + "Count", FormatInt(static_cast<int>(table.size())), path);
    int i = 0;
    for (const auto& [point, value] : table) {
        WritePrivateProfileString(section, prefix + Format("Index%d", i), FormatInt(point), path);
        WritePrivateProfileString(section, prefix + Format("Value%d", i),
                                  Format("%.f", static_cast<double>(value)), path);
        ++i;
    }
}

// A single outer deferral spans both sections. Strain is written first, then voltage, each through
// SavePointTable.
void SavePointTables(const std::string& path, const CalibrateData& data) {
    platform::ProfileWriteDeferral deferral;
    for (const int runType : {CHAN_TYPE_STRAIN, CHAN_TYPE_VOLTAGE})
        SavePointTable(path, runType, data.PointTable(runType));
}

// Each text is read capped at kDetectTextSize, and a missing key gives an empty field.
void LoadDetectParam(const std::string& path, DetectParam& detect) {
    for (const DetectKey& entry : kDetectKeys)
        detect.*entry.field = GetPrivateProfileString("DetectParam", entry.key, "", kDetectTextSize, path);
}

void SaveDetectParam(const std::string& path, const DetectParam& detect) {
    platform::ProfileWriteDeferral deferral;
    for (const DetectKey& entry : kDetectKeys)
        WritePrivateProfileField("DetectParam", entry.key, detect.*entry.field, kDetectTextSize, path);
}

// ---- QV7416.INI -----------------------------------------------------------

std::vector<int> ReadFullValues(const std::string& path) {
    // Reading stops at the first missing or empty entry, so entries after a gap are ignored. An
    // entry with no comma counts as 0, otherwise its integer before the comma is taken ("120,a"
    // gives 120).
    const int count =
        std::min(GetPrivateProfileInt("SampleChanParams", "FullValueCount", 0, path), kMaxListEntries);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        const std::string text =
            GetPrivateProfileString("SampleChanParams", Format("FullValue%d", i), "", path);
        if (text.empty())
            break;
        values.push_back(text.find(',') == std::string::npos ? 0 : LeadingInt(text));
    }
    return values;
}

// Unlike ReadFullValues, an entry without a comma is parsed whole ("10" gives 10). A comma in the
// first position also parses the whole text, which atoi reads as 0.
std::vector<int> ReadBridgeVoltages(const std::string& path) {
    const int count =
        std::min(GetPrivateProfileInt("BridgeVoltage", "BridgeVoltageCount", 0, path), kMaxListEntries);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        const std::string text =
            GetPrivateProfileString("BridgeVoltage", Format("BridgeVoltage%d", i), "", path);
        if (text.empty())
            break;
        const std::size_t comma = text.find(',');
        values.push_back(
            std::atoi((comma == std::string::npos || comma == 0 ? text : text.substr(0, comma)).c_str()));
    }
    return values;
}

// Every key has a default, so a file missing this section still gives complete settings.
// ErrorPercent's default comes from its fallback text "0.05".
CalibrationSettings ReadCalibrationSettings(const std::string& path) {
    const char* s = "Calibration";
    CalibrationSettings settings;
    settings.StandardLeadR = ProfileFloat(s, "StandardLeadR", "", path);
    settings.SteadySleep = GetPrivateProfileInt(s, "SteadySleep", 1000, path);
    settings.Standing = GetPrivateProfileInt(s, "Standing", -1, path);
    settings.ErrorPrompt = GetPrivateProfileInt(s, "ErrorPrompt", 0, path) != 0;
    settings.ErrorGetTimes = GetPrivateProfileInt(s, "ErrorGetTimes", 3, path);
    settings.ExceptionPercent = GetPrivateProfileInt(s, "ExceptionPercent", 20, path);
    settings.ErrorCorrect = GetPrivateProfileInt(s, "ErrorCorrect", 0, path) != 0;
    settings.ErrorPercent = ProfileFloat(s, "ErrorPercent", "0.05", path);
    settings.CalibrateType = GetPrivateProfileInt(s, "CalibrateType", 1, path);
    return settings;
}

// ---- correct.txt ----------------------------------------------------------

bool WriteCorrectFile(const std::string& path, const CorrectFileContent& content) {
    // Layout: a heading line, then its values one per line. Case and module are written 1-based,
    // coefficients with six decimals and errors with four. The error section appears only when
    // hasErrors is set. The && chain stops writing after the first failure, but Close is still
    // called, and the result is false if either step failed.
    platform::TextFileWriter writer;
    if (!writer.Open(path))
        return false;
    bool ok = writer.WriteLine("机号") && writer.WriteLine(FormatInt(content.nCase + 1)) &&
              writer.WriteLine("模块") && writer.WriteLine(FormatInt(content.nModule + 1)) &&
              writer.WriteLine("非线性");
    for (float coef : content.coefs)
        ok = ok && writer.WriteLine(Format("%.6f", static_cast<double>(coef)));
    if (content.hasErrors) {
        ok = ok && writer.WriteLine("误差");
        for (float error : content.errors)
            ok = ok && writer.WriteLine(Format("%.4f", static_cast<double>(error)));
    }
    return writer.Close() && ok;
}

bool ReadCorrectFile(const std::string& path, CorrectFileContent& content) {
    // The file is opened in binary mode, so a trailing '\r' is stripped by hand to accept CRLF
    // lines. Each line is converted from GBK so that the UTF-8 headings compare equal.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(platform::GbkToUtf8(line));
    }
    // Headings may appear in any order. The 1-based case and module lines are stored 0-based, and
    // a heading on the last line is ignored. The file opening is the only failure, so a file with
    // no headings still returns true.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& head = lines[i];
        const bool hasNext = i + 1 < lines.size();
        if (head == "机号" && hasNext) {
            content.nCase = std::atoi(lines[i + 1].c_str()) - 1;
        } else if (head == "模块" && hasNext) {
            content.nModule = std::atoi(lines[i + 1].c_str()) - 1;
        } else if (head == "非线性" || head == "误差") {
            // Values fill the vector at the size the caller gave it, stopping early at end of
            // file, and unread slots keep their old values. i += k skips the consumed lines.
            // hasErrors is set only when at least one error value was read, and it is never
            // cleared here.
            auto& values = head == "误差" ? content.errors : content.coefs;
            std::size_t k = 0;
            for (; k < values.size() && i + 1 + k < lines.size(); ++k)
                values[k] = static_cast<float>(std::atof(lines[i + 1 + k].c_str()));
            if (head == "误差" && k > 0)
                content.hasErrors = true;
            i += k;
        }
    }
    return true;
}

// Errors come from the record under kMaxErrorKey in the current run type's results. Without that
// record, errors and hasErrors stay as the default-constructed content has them.
CorrectFileContent CorrectContentOf(const CalibrateData& data, const CalibrateChannelParam& block) {
    CorrectFileContent content;
    content.nCase = block.nCase;
    content.nModule = block.nModule;
    content.coefs = data.Coefficients();
    const CalibrateResultTable results = data.Results(data.RunType());
    const auto maxRecord = results.find(kMaxErrorKey);
    if (maxRecord != results.end()) {
        content.errors = maxRecord->second.fValues;
        content.hasErrors = true;
    }
    return content;
}

// ---- results --------------------------------------------------------------

std::string ResultDateTimeText(const platform::LocalDateTime& t) {
    // The date has dashes, then a space, then the time with no separators.
    return Format("%4d-%02d-%02d %02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Only multifile mode adds a suffix. The number takes precedence over the time, so DateStoring
// with NumStoring and StartNum 7 gives "_<date>_0007", and the time is then left out.
std::string ResultFileSuffix(const DataFileOption& option, const platform::LocalDateTime& now) {
    if (!option.Multifile)
        return "";
    const std::string date = option.DateStoring ? "_" + DateText(option, now) : "";
    if (option.NumStoring)
        return date + Format("_%04d", option.StartNum);
    if (option.TimeStoring)
        return date + "_" + TimeText(option, now);
    return date;
}

// An empty FilePath falls back to the program folder, and an empty FileName to a timestamp. A
// nonzero SaveType picks ".docx", otherwise ".xls".
std::string ResultFilePath(const DataFileOption& option, const std::string& programFolder,
                           const platform::LocalDateTime& now) {
    std::string folder = option.FilePath.empty() ? programFolder : option.FilePath;
    std::string base = option.FileName.empty() ? ResultDateTimeText(now) : option.FileName;
    // The name is one file in the folder, never a path of its own.
    std::replace(base.begin(), base.end(), '/', '_');
    return platform::JoinPath(folder, base + ResultFileSuffix(option, now) +
                                          (option.SaveType != 0 ? ".docx" : ".xls"));
}

// The exact path is tried first. Only if it already exists is the timestamp appended to the name
// before its extension, trying that name and then "_1" up to "_999": so "r.xls" becomes
// "r<stamp>.xls", then "r<stamp>_1.xls". Any error other than EEXIST stops at once. createdPath
// stays empty whenever nullptr is returned.
std::FILE* CreateResultFile(const std::string& path, const platform::LocalDateTime& now,
                            std::string& createdPath) {
    createdPath.clear();
    if (std::FILE* file = CreateExclusive(path)) {
        createdPath = path;
        return file;
    }
    if (errno != EEXIST)
        return nullptr;
    const std::string extension = platform::ExtensionOf(path);
    const std::string stem = path.substr(0, path.size() - extension.size()) + ResultDateTimeText(now);
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = stem + (n == 0 ? "" : Format("_%d", n)) + extension;
        if (std::FILE* file = CreateExclusive(candidate)) {
            createdPath = candidate;
            return file;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

std::string ChanTypeText(const CalibrateChannelParam& block) {
    return block.ChanType == CHAN_TYPE_VOLTAGE ? "电压" : "应变";
}

// The bounds check guards against a BridgeType that was set without passing through
// LoadCalibrateParam's clamp.
std::string BridgeTypeText(const CalibrateChannelParam& block) {
    if (block.ChanType == CHAN_TYPE_VOLTAGE)
        return "--";
    static const char* const names[] = {"全桥", "半桥", "1/4桥"};
    return block.BridgeType >= 0 && block.BridgeType <= 2 ? names[block.BridgeType] : "--";
}

// The strain range is multiplied by 1000 in long long so that a large range cannot overflow int: 3
// gives "3000με".
std::string RangeText(const CalibrateChannelParam& block) {
    if (block.ChanType == CHAN_TYPE_VOLTAGE)
        return Format("%dmV", block.MeasureRange);
    return Format("%lldμε", static_cast<long long>(block.MeasureRange) * 1000);
}

std::string BridgeVoltageText(const CalibrateChannelParam& block) {
    return block.ChanType == CHAN_TYPE_VOLTAGE ? "--" : Format("%dV", block.BridgeVoltage);
}

std::string UserDefinedText(const CalibrateChannelParam& block) {
    return block.UserDefined ? "是" : "否";
}

std::string LeadRText(const CalibrateChannelParam& block) {
    return Format("%.2fΩ", static_cast<double>(block.LeadR));
}

// The grid has one header row plus one row per channel, and a label column, one column per point
// and a final maximum-error column. Header cells are filled only for points in the table. Result
// keys outside 0..kMaxErrorKey are skipped. Error values get four decimals, voltage values two and
// strain values none.
TextGrid ResultGridTexts(const CalibrateData& data, int runType) {
    TextGrid grid(kCalibrateChannels + 1, std::vector<std::string>(kCalibratePoints + 2));
    const CalibratePointTable points = data.PointTable(runType);
    const CalibrateResultTable results = data.Results(runType);
    const std::vector<int> channels = data.ChannelList();
    const int decimals = runType == CHAN_TYPE_VOLTAGE ? 2 : 0;
    grid[0][0] = "通道";
    for (const auto& [point, value] : points)
        grid[0][static_cast<std::size_t>(point) + 1] = Format("%.f", static_cast<double>(value));
    grid[0][kCalibratePoints + 1] = "最大误差";
    for (int c = 0; c < kCalibrateChannels; ++c) {
        // The tick or cross marks whether the channel is in the data's channel list.
        // ResultSheetRows later replaces this label with the row number.
        const bool selected = std::find(channels.begin(), channels.end(), c) != channels.end();
        grid[static_cast<std::size_t>(c) + 1][0] = Format("%s %d", selected ? "√" : "×", c + 1);
    }
    for (const auto& [point, record] : results) {
        const bool errors = point == kMaxErrorKey;
        if (point < 0 || point > kMaxErrorKey)
            continue;
        for (int c = 0; c < kCalibrateChannels; ++c)
            grid[static_cast<std::size_t>(c) + 1][static_cast<std::size_t>(point) + 1] =
                NumberText(record.fValues[static_cast<std::size_t>(c)], errors ? 4 : decimals);
    }
    return grid;
}

// Two rows of label and value pairs come first: the detection texts, then the channel block, where
// the lead resistance shows only for a user-defined signal line. The grid follows with its first
// cell renumbered, so channel row 3 starts with "3" and the header row starts blank.
TextGrid ResultSheetRows(const DetectParam& detect, const CalibrateChannelParam& block,
                         const TextGrid& grid) {
    TextGrid rows;
    rows.push_back({"被检设备名称", detect.DetectedName, "被检设备编号", detect.DetectedNumber,
                    "被检仪器名称", detect.DetectName, "被检仪器编号", detect.DetectNumber, "检定人员",
                    detect.DetectPerson, "校对", detect.Corrector, "审核", detect.Assessor, "日期",
                    detect.Date});
    rows.push_back({"机号", FormatInt(block.nCase + 1), "模块", FormatInt(block.nModule + 1), "通道类型",
                    ChanTypeText(block), "桥路方式", BridgeTypeText(block), "量程范围", RangeText(block),
                    "激励电压", BridgeVoltageText(block), "自定义信号线", UserDefinedText(block), "导线电阻",
                    block.UserDefined ? LeadRText(block) : "--"});
    for (std::size_t r = 0; r < grid.size(); ++r) {
        std::vector<std::string> row = grid[r];
        if (!row.empty())
            row[0] = r == 0 ? "" : FormatInt(static_cast<int>(r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Every cell, the last included, is followed by a tab, and each row ends with "\n". The whole text
// is converted to GBK once and written in one fwrite. The result is true only when every byte was
// accepted, and the file is neither flushed nor closed here.
bool WriteResultRows(std::FILE* file, const TextGrid& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (const std::string& cell : row)
            text += cell + "\t";
        text += "\n";
    }
    const std::string gbk = platform::Utf8ToGbk(text);
    return std::fwrite(gbk.data(), 1, gbk.size(), file) == gbk.size();
}
