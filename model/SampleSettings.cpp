// Writing and reading the sampling settings sections of a project file.
#include "model/SampleSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/GbkTextCut.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

// These section names are the profile sections the save writes and the loads read back.
constexpr const char* SYSTEM_PARAM = "SystemParam";
constexpr const char* SINGLE_MONITOR = "SingleMonitor";
constexpr const char* STRAIN_REF = "StrainRef";
constexpr const char* CASE_DATA_FILE = "CaseDataFile";
constexpr const char* CONTROLLER_MODULE = "ControllerModule";
constexpr const char* DATA_PRECISION = "DataPrecision";
// ReadPrecision probes only the keys MeasureType0 to MeasureType6.
constexpr int MEASURE_TYPE_COUNT = 7;

// The writes of one file, each a "%d" or a text value.
struct ProfileWriter {
    // The writer keeps only a reference to the path, so it must not outlive the string it was
    // built from. SaveSystemParam builds it from its own parameter, which lives for the whole
    // call.
    const std::string& path;
    void WriteString(const char* section, const std::string& key, const std::string& value) const {
        platform::WritePrivateProfileString(section, key, value, path);
    }
    void WriteInt(const char* section, const std::string& key, int value) const {
        // Every numeric key is written as decimal text, so the byte flags of the record go out as
        // 0 or 1 like the int fields.
        WriteString(section, key, platform::Format("%d", value));
    }
};

// The platform reader returns nDefault when the key is missing, which is how each load below
// supplies its fallback.
int ReadInt(const char* section, const char* key, int nDefault, const std::string& path) {
    return platform::GetPrivateProfileInt(section, key, nDefault, path);
}

// The frequency keeps its fraction (a whole number is still written as one,
// so that readers of whole numbers see what they always saw).
std::string FormatFrequency(float frequency) {
    std::string text = platform::Format("%.6f", static_cast<double>(frequency));
    // "%.6f" always yields a '.', so this search never fails and stops at the point at worst.
    // Examples: 30.0f gives "30.000000", then "30.", then "30"; 0.5f gives "0.5"; 0.0f gives "0.",
    // then "0".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// strtod reads the leading number and yields 0 for text with none. The default text applies only
// when the key is absent.
float ReadFloat(const char* section, const char* key, const char* strDefault, const std::string& path) {
    const std::string text = platform::GetPrivateProfileString(section, key, strDefault, path);
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

void ReadPrecision(const std::string& path, std::map<int, int>& precision) {
    for (int type = 0; type < MEASURE_TYPE_COUNT; ++type) {
        const std::string key = platform::Format("MeasureType%d", type);
        // The key is read as text first so that a missing key can be told from one holding 0. Only
        // keys present in the file enter the map, and entries the caller's map already held stay.
        const std::string value = platform::GetPrivateProfileString(DATA_PRECISION, key, "", path);
        if (!value.empty()) {
            precision[type] = ReadInt(DATA_PRECISION, key.c_str(), 0, path);
        }
    }
    // The defaults apply only when no key was found and the map came in empty. Type 0 shows no
    // decimals, and types 1, 2, 3 and 5 show three; types 4 and 6 get no entry.
    if (precision.empty()) {
        precision = {{0, 0}, {1, 3}, {5, 3}, {2, 3}, {3, 3}};
    }
}

} // namespace

void SaveSystemParam(const std::string& path, const SampleSettings& s,
                     const StoredWithSampleSettings& stored) {
    const ProfileWriter writer{path};
    // The frequency goes out as text so that its fraction survives. A whole value such as 30 still
    // reads back with the integer rule.
    writer.WriteString(SYSTEM_PARAM, "SampleFreq", FormatFrequency(s.fSampleFreq));
    writer.WriteInt(SYSTEM_PARAM, "SampleMode", s.nSampleMode);
    writer.WriteInt(SYSTEM_PARAM, "SampleInterval", s.nSampleInterval);
    writer.WriteInt(SYSTEM_PARAM, "SetTimerCount", s.bSetTimerCount);
    writer.WriteInt(SYSTEM_PARAM, "TimerCount", s.nTimerCount);
    // The status label is held in GBK in the record; it is written to the file as UTF-8.
    writer.WriteString(SYSTEM_PARAM, "SampleStatus", SampleStatusText(s));
    writer.WriteInt(SYSTEM_PARAM, "nSampleRate", s.nSampleRate);
    writer.WriteInt(SYSTEM_PARAM, "AverageMode", s.nAverageMode);
    writer.WriteInt(SYSTEM_PARAM, "AveragePointCount", s.nAveragePointCount);
    writer.WriteInt(SYSTEM_PARAM, "EliminateMaxMin", s.bEliminateMaxMin);
    writer.WriteInt(SYSTEM_PARAM, "AnalysisMode", s.nAnalysisMode);
    writer.WriteInt(SYSTEM_PARAM, "AnalysisBlockSize", s.nAnalysisBlockSize);
    writer.WriteInt(SYSTEM_PARAM, "SampleBlockSize", s.nSampleBlockSize);

    writer.WriteInt(SINGLE_MONITOR, "CaseID", stored.nMonitorCaseId);
    writer.WriteInt(SINGLE_MONITOR, "ChanID", stored.nMonitorChanId);
    writer.WriteInt(SINGLE_MONITOR, "AutoTrigger", stored.bAutoTrigger);
    writer.WriteInt(SINGLE_MONITOR, "MultiTrigger", stored.bMultiTrigger);
    writer.WriteInt(SINGLE_MONITOR, "MoreLevel", stored.bMoreLevel);
    // MonitorLevel keeps the full six decimals of "%f". Unlike SampleFreq, its zeros are not
    // trimmed.
    writer.WriteString(SINGLE_MONITOR, "MonitorLevel",
                       platform::Format("%f", static_cast<double>(stored.fMonitorLevel)));
    writer.WriteInt(STRAIN_REF, "StrainRefUsed", stored.bStrainRefUsed);
    writer.WriteInt(STRAIN_REF, "StrainRefChan", stored.nStrainRefChan);
    writer.WriteInt(CASE_DATA_FILE, "SingleCaseFile", stored.bPerCaseFiles);
    writer.WriteInt(CONTROLLER_MODULE, "ControllerNumber", stored.nControllerCount);
    // One key is written per map entry. A type missing from the map leaves whatever its key
    // already held in the file.
    for (const auto& [type, decimals] : stored.precision) {
        writer.WriteInt(DATA_PRECISION, platform::Format("MeasureType%d", type), decimals);
    }
}

void LoadSystemParam(const std::string& path, bool spectrumOption, SampleSettings& s,
                     std::map<int, int>& precision) {
    // A missing frequency reads as 0, and GetSampleTimeStep then falls back to one second per
    // sample.
    s.fSampleFreq = ReadFloat(SYSTEM_PARAM, "SampleFreq", "0", path);
    s.nSampleMode = ReadInt(SYSTEM_PARAM, "SampleMode", 1, path);
    s.nSampleInterval = ReadInt(SYSTEM_PARAM, "SampleInterval", 10, path);
    s.nTimerCount = ReadInt(SYSTEM_PARAM, "TimerCount", 10, path);
    // Only a stored 1 sets the flag here, so 2 reads as 0. EliminateMaxMin below takes any nonzero
    // value as 1.
    s.bSetTimerCount = ReadInt(SYSTEM_PARAM, "SetTimerCount", 0, path) == 1 ? 1 : 0;
    // When the key is missing, the default label is stored. Either way, SetSampleStatusText
    // converts the text and cuts it into the GBK field.
    SetSampleStatusText(s,
                        platform::GetPrivateProfileString(SYSTEM_PARAM, "SampleStatus", "采样状态1", path));
    s.nSampleRate = ReadInt(SYSTEM_PARAM, "nSampleRate", 1, path);
    s.nAverageMode = ReadInt(SYSTEM_PARAM, "AverageMode", 0, path);
    // The clamp keeps the count within 1..MAX_AVERAGE_POINTS. For example, 0 becomes 1 and 1000
    // becomes 256.
    s.nAveragePointCount =
        std::clamp(ReadInt(SYSTEM_PARAM, "AveragePointCount", 3, path), 1, MAX_AVERAGE_POINTS);
    s.bEliminateMaxMin = ReadInt(SYSTEM_PARAM, "EliminateMaxMin", 0, path) != 0 ? 1 : 0;
    // Without the spectrum option, the three analysis fields keep whatever values the caller's
    // record held.
    if (spectrumOption) {
        s.nAnalysisMode = ReadInt(SYSTEM_PARAM, "AnalysisMode", 0, path);
        s.nAnalysisBlockSize =
            std::clamp(ReadInt(SYSTEM_PARAM, "AnalysisBlockSize", 256, path), 1, MAX_ANALYSIS_BLOCK_SIZE);
        s.nSampleBlockSize =
            std::clamp(ReadInt(SYSTEM_PARAM, "SampleBlockSize", 256, path), 1, MAX_ANALYSIS_BLOCK_SIZE);
    }
    // The precision map is filled from the same file, after the record.
    ReadPrecision(path, precision);
}

void LoadStoredWithSampleSettings(const std::string& path, StoredWithSampleSettings& stored) {
    // Each default matches the struct's own initial value, so a file missing the section loads as
    // a fresh record would.
    stored.nMonitorCaseId = ReadInt(SINGLE_MONITOR, "CaseID", 0, path);
    stored.nMonitorChanId = ReadInt(SINGLE_MONITOR, "ChanID", 0, path);
    stored.bAutoTrigger = ReadInt(SINGLE_MONITOR, "AutoTrigger", 1, path);
    stored.bMultiTrigger = ReadInt(SINGLE_MONITOR, "MultiTrigger", 1, path);
    stored.bMoreLevel = ReadInt(SINGLE_MONITOR, "MoreLevel", 1, path);
    stored.fMonitorLevel = ReadFloat(SINGLE_MONITOR, "MonitorLevel", "0", path);
    stored.bStrainRefUsed = ReadInt(STRAIN_REF, "StrainRefUsed", 0, path);
    stored.nStrainRefChan = ReadInt(STRAIN_REF, "StrainRefChan", 0, path);
    stored.bPerCaseFiles = ReadInt(CASE_DATA_FILE, "SingleCaseFile", 0, path);
    stored.nControllerCount =
        std::clamp(ReadInt(CONTROLLER_MODULE, "ControllerNumber", 0, path), 0, MAX_CONTROLLER_COUNT);
}

double GetSampleTimeStep(const SampleSettings& settings) {
    // Only continuous mode has a real rate. For example, 50 Hz gives 0.02 s. The zero test avoids
    // a division by zero, and every other mode counts one unit per sample.
    if (settings.nSampleMode == SAMPLE_MODE_CONTINUOUS && settings.fSampleFreq != 0.0f) {
        return 1.0 / settings.fSampleFreq;
    }
    return 1.0;
}

std::string SampleStatusText(const SampleSettings& settings) {
    const char* text = settings.szSampleStatus;
    // strnlen stops at the field's 23 bytes, so a label filling the field with no terminator is
    // still read only within it.
    return platform::GbkToUtf8(std::string_view(text, strnlen(text, sizeof(settings.szSampleStatus))));
}

void SetSampleStatusText(SampleSettings& settings, const std::string& text) {
    // The field holds the label as the cases and the status records take
    // it, in GBK: 22 bytes and a terminator, cut at a character boundary.
    StoreGbkField(settings.szSampleStatus, sizeof(settings.szSampleStatus), text);
}
