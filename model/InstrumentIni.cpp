// Getters of the instrument description file.
#include "model/InstrumentIni.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/Profile.h"
#include "platform/Text.h"

// The one shared instance, defined here.
CInstrumentIni g_InstrumentIni;

namespace {

const char* const SECTION_FREQUENCY = "SampleFrequency";
const char* const SECTION_CHAN_PARAMS = "SampleChanParams";
const char* const SECTION_INPUT_MODE = "BridgeInputMode";
const char* const SECTION_BRIDGE_VOLTAGE = "BridgeVoltage";
const char* const SECTION_SYSTEM = "System";
constexpr std::size_t ITEM_BUFFER_SIZE = 129; // at most 128 characters
// ReadValueCode takes the code from this many trailing characters.
constexpr int CODE_DIGITS = 3;
// Small enough that a match is in effect exact: a number read from the file must parse to the same
// double as the one sought.
constexpr double MATCH_TOLERANCE = 1e-15;

std::string TypeSection(int type) {
    // Types are zero-padded to three digits: 7 gives "ChannelType007", while 1234 keeps all four
    // digits.
    return platform::Format("ChannelType%03d", type);
}

std::string ReadItem(const std::string& section, const std::string& key, const std::string& file) {
    // A missing key or section gives "".
    return platform::GetPrivateProfileString(section, key, "", ITEM_BUFFER_SIZE, file);
}

double ReadItemNumber(const std::string& section, const std::string& key, const std::string& file) {
    // ReadValueText fills text only when the item has a comma, so an item without one reads as 0
    // here, as does a missing one.
    std::string text;
    CInstrumentIni::ReadValueText(section, key, file, text);
    return std::atof(text.c_str());
}

bool Matches(double a, double b) {
    return std::fabs(a - b) < MATCH_TOLERANCE;
}

} // namespace

std::string CInstrumentIni::ReadValueBeforeComma(const std::string& text) {
    const std::size_t comma = text.find(',');
    // No comma, or a comma in front, gives back the whole text: "10,002" gives "10", while ",5"
    // stays ",5".
    if (comma == std::string::npos || comma == 0) {
        return text;
    }
    return text.substr(0, comma);
}

int CInstrumentIni::ReadValueText(const std::string& section, const std::string& key, const std::string& file,
                                  std::string& out) {
    const std::string value = ReadItem(section, key, file);
    out.clear();
    // 0 only when the item is missing or empty.
    if (value.empty()) {
        return 0;
    }
    const std::size_t comma = value.find(',');
    // Without a comma out stays empty, but the result is still 1: "10,002" gives "10", while "10"
    // gives "".
    if (comma != std::string::npos) {
        out = value.substr(0, comma);
    }
    return 1;
}

int CInstrumentIni::ReadValueCode(const std::string& section, const std::string& key,
                                  const std::string& file) {
    const std::string value = ReadItem(section, key, file);
    // The last three characters are read as the code: "10,002" gives atoi("002") = 2, and a
    // shorter text such as "7" is read whole.
    const std::size_t start = value.size() > CODE_DIGITS ? value.size() - CODE_DIGITS : 0;
    return std::atoi(value.c_str() + start);
}

int CInstrumentIni::ReadInt(const std::string& section, const std::string& key, int nDefault) const {
    return platform::GetPrivateProfileInt(section, key, nDefault, m_strFilePath);
}

int CInstrumentIni::ReadCount(const std::string& section, const std::string& key) const {
    // Every item of a list is read and offered one by one: an absurd count
    // in an edited file must not turn that into billions of reads.
    return BoundItemCount(ReadInt(section, key, 0));
}

// Negative counts give 0, and counts above kMaxItemCount give kMaxItemCount.
int CInstrumentIni::BoundItemCount(int count) {
    return count < 0 ? 0 : (count > kMaxItemCount ? kMaxItemCount : count);
}

// Reads each count's raw text, since ReadCount would clamp it silently; every text
// ProfileIntTextWithin rejects for 0..kMaxItemCount is returned with its section and key.
std::vector<SettingOutOfRange> CInstrumentIni::FindCountsOutOfRange() const {
    std::vector<SettingOutOfRange> found;
    const std::pair<const char*, const char*> keys[] = {
        {SECTION_FREQUENCY, "FrequencyLevelCount"}, {SECTION_CHAN_PARAMS, "FullValueCount"},
        {SECTION_INPUT_MODE, "InputModeCount"},     {SECTION_BRIDGE_VOLTAGE, "BridgeVoltageCount"},
        {SECTION_SYSTEM, "MeasureSelCount"},
    };
    for (const auto& [section, key] : keys) {
        const std::string value = platform::GetPrivateProfileString(section, key, "", m_strFilePath);
        if (!ProfileIntTextWithin(value, 0, kMaxItemCount)) {
            found.push_back({section, key, value});
        }
    }
    return found;
}

int CInstrumentIni::GetFrequencyLevelCount() const {
    return ReadCount(SECTION_FREQUENCY, "FrequencyLevelCount");
}

int CInstrumentIni::GetFrequencyText(int i, std::string& out) const {
    return ReadValueText(SECTION_FREQUENCY, platform::Format("Frequency%d", i), m_strFilePath, out);
}

int CInstrumentIni::FindFrequencyLevel(double hz) const {
    const int count = GetFrequencyLevelCount();
    // Levels are compared by the number before the comma; 0 is returned both for a match at level
    // 0 and for no match.
    for (int i = 0; i < count; ++i) {
        if (Matches(ReadItemNumber(SECTION_FREQUENCY, platform::Format("Frequency%d", i), m_strFilePath),
                    hz)) {
            return i;
        }
    }
    return 0;
}

int CInstrumentIni::GetParaCode(int i) const {
    const std::string value = ReadItem(SECTION_FREQUENCY, platform::Format("ParaCode%d", i), m_strFilePath);
    // The number before the comma, by atoi; a value with a leading comma reads as 0.
    return std::atoi(ReadValueBeforeComma(value).c_str());
}

int CInstrumentIni::GetDataRatio(int i) const {
    return ReadInt(SECTION_FREQUENCY, platform::Format("DataRatio%d", i), 0);
}

int CInstrumentIni::GetPackageRatio(int i) const {
    return ReadInt(SECTION_FREQUENCY, platform::Format("PackageRatio%d", i), 0);
}

int CInstrumentIni::GetDataThrow(int i) const {
    return ReadInt(SECTION_FREQUENCY, platform::Format("DataThrow%d", i), 0);
}

int CInstrumentIni::GetFullValueCount() const {
    return ReadCount(SECTION_CHAN_PARAMS, "FullValueCount");
}

float CInstrumentIni::GetFullValue(int i) const {
    return static_cast<float>(
        ReadItemNumber(SECTION_CHAN_PARAMS, platform::Format("FullValue%d", i), m_strFilePath));
}

int CInstrumentIni::GetFullValueCode(int i) const {
    return ReadValueCode(SECTION_CHAN_PARAMS, platform::Format("FullValue%d", i), m_strFilePath);
}

int CInstrumentIni::FindFullValueIndex(double value) const {
    const int count = GetFullValueCount();
    for (int i = 0; i < count; ++i) {
        // Same fallback as FindFrequencyLevel: 0 for a match on the first range and for none.
        if (Matches(GetFullValue(i), value)) {
            return i;
        }
    }
    return 0;
}

int CInstrumentIni::GetTypeFullValueCount(int type, int measure) const {
    const std::string section = TypeSection(type);
    // The list for the measure type wins; measure -1, or a zero count for that measure type, falls
    // back to the type's FullValueCount. Example: type 3, measure 2 first reads
    // FullValueCount_Measure2 in ChannelType003.
    if (measure != -1) {
        const int count = ReadCount(section, platform::Format("FullValueCount_Measure%d", measure));
        if (count != 0) {
            return count;
        }
    }
    return ReadCount(section, "FullValueCount");
}

// Picks the key by the same counts as GetTypeFullValueCount, so values and count come from one
// list. inTypeSection false means the type has neither list, and the caller uses the general
// SampleChanParams ranges.
std::string CInstrumentIni::TypeFullValueKey(int type, int i, int measure, bool& inTypeSection) const {
    const std::string section = TypeSection(type);
    inTypeSection = true;
    if (measure != -1 && ReadCount(section, platform::Format("FullValueCount_Measure%d", measure)) != 0) {
        return platform::Format("FullValue_Measure%d_%d", measure, i);
    }
    if (ReadCount(section, "FullValueCount") != 0) {
        return platform::Format("FullValue%d", i);
    }
    inTypeSection = false;
    return {};
}

float CInstrumentIni::GetTypeFullValue(int type, int i, int measure) const {
    bool inTypeSection = false;
    const std::string key = TypeFullValueKey(type, i, measure, inTypeSection);
    // Falls back to the general range with the same index.
    if (!inTypeSection) {
        return GetFullValue(i);
    }
    return static_cast<float>(ReadItemNumber(TypeSection(type), key, m_strFilePath));
}

int CInstrumentIni::GetTypeFullValueCode(int type, int i, int measure) const {
    bool inTypeSection = false;
    const std::string key = TypeFullValueKey(type, i, measure, inTypeSection);
    if (!inTypeSection) {
        return GetFullValueCode(i);
    }
    return ReadValueCode(TypeSection(type), key, m_strFilePath);
}

int CInstrumentIni::GetInputModeCount() const {
    return ReadCount(SECTION_INPUT_MODE, "InputModeCount");
}

int CInstrumentIni::GetInputModeText(int i, std::string& out) const {
    return ReadValueText(SECTION_INPUT_MODE, platform::Format("InputMode%d", i), m_strFilePath, out);
}

int CInstrumentIni::GetInputModeCode(int i) const {
    return ReadValueCode(SECTION_INPUT_MODE, platform::Format("InputMode%d", i), m_strFilePath);
}

int CInstrumentIni::GetBridgeVoltageCount() const {
    return ReadCount(SECTION_BRIDGE_VOLTAGE, "BridgeVoltageCount");
}

int CInstrumentIni::GetBridgeVoltageText(int i, std::string& out) const {
    return ReadValueText(SECTION_BRIDGE_VOLTAGE, platform::Format("BridgeVoltage%d", i), m_strFilePath, out);
}

int CInstrumentIni::GetTypeBridgeVoltageCount(int type, int measure) const {
    const std::string section = TypeSection(type);
    if (measure != -1) {
        const int count = ReadCount(section, platform::Format("BridgeVoltageCount_Measure%d", measure));
        if (count != 0) {
            return count;
        }
    }
    return ReadCount(section, "BridgeVoltageCount");
}

int CInstrumentIni::GetTypeBridgeVoltageText(int type, int i, int measure, std::string& out) const {
    const std::string section = TypeSection(type);
    // Unlike the full values, the measure key is chosen without checking its count.
    const std::string key = measure != -1 ? platform::Format("BridgeVoltage_Measure%d_%d", measure, i)
                                          : platform::Format("BridgeVoltage%d", i);
    int result = ReadValueText(section, key, m_strFilePath, out);
    // out is also empty when the measure item has no comma, so that case reads the plain
    // BridgeVoltage key too; the result is that of the last read.
    if (out.empty()) {
        result = ReadValueText(section, platform::Format("BridgeVoltage%d", i), m_strFilePath, out);
    }
    return result;
}

// Returns the code of the first general voltage whose number matches, and 0 when none does, the
// same as a matching code of 0.
int CInstrumentIni::FindBridgeVoltageCode(double volts) const {
    const int count = GetBridgeVoltageCount();
    for (int i = 0; i < count; ++i) {
        const std::string key = platform::Format("BridgeVoltage%d", i);
        if (Matches(ReadItemNumber(SECTION_BRIDGE_VOLTAGE, key, m_strFilePath), volts)) {
            return ReadValueCode(SECTION_BRIDGE_VOLTAGE, key, m_strFilePath);
        }
    }
    return 0;
}

std::string CInstrumentIni::TypeBridgeVoltagePrefix(int type, int measure) const {
    // Chosen by the same count as GetTypeBridgeVoltageCount, so the keys walked match the count
    // read. Example: measure 1 with a count gives "BridgeVoltage_Measure1_0",
    // "BridgeVoltage_Measure1_1"; otherwise the keys are "BridgeVoltage0", "BridgeVoltage1".
    if (measure != -1 &&
        ReadCount(TypeSection(type), platform::Format("BridgeVoltageCount_Measure%d", measure)) != 0) {
        return platform::Format("BridgeVoltage_Measure%d_", measure);
    }
    return "BridgeVoltage";
}

int CInstrumentIni::FindTypeBridgeVoltageCode(int type, int measure, double volts) const {
    const std::string section = TypeSection(type);
    const std::string prefix = TypeBridgeVoltagePrefix(type, measure);
    const int count = GetTypeBridgeVoltageCount(type, measure);
    for (int i = 0; i < count; ++i) {
        const std::string key = prefix + std::to_string(i);
        if (Matches(ReadItemNumber(section, key, m_strFilePath), volts)) {
            return ReadValueCode(section, key, m_strFilePath);
        }
    }
    return 0;
}

int CInstrumentIni::GetMeasureSelCount() const {
    return ReadCount(SECTION_SYSTEM, "MeasureSelCount");
}

int CInstrumentIni::GetMeasureSel(int i) const {
    // A missing MeasureSel entry reads as 0.
    return ReadInt(SECTION_SYSTEM, platform::Format("MeasureSel%d", i), 0);
}

int CInstrumentIni::GetTypeMeasureSelCount(int type) const {
    return ReadCount(TypeSection(type), "MeasureSelCount");
}

int CInstrumentIni::GetTypeMeasureSel(int type, int i) const {
    return ReadInt(TypeSection(type), platform::Format("MeasureSel%d", i), 0);
}

bool CInstrumentIni::MatchesSubVersion(int type, int subversion) const {
    // A type section without ACQSubVersion counts as version 1.
    return ReadInt(TypeSection(type), "ACQSubVersion", 1) == subversion;
}
