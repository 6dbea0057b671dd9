// Channel defaults and the hardware-configuration correction.
#include "model/ChannelDefaults.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/CaseTables.h"
#include "model/ChannelTypeSource.h"
#include "model/ValueConversion.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

namespace {

// The description prefix as GBK bytes; ResetParamRecord copies them without their terminator and
// writes the channel number straight after.
constexpr const char* GBK_DESCRIPTION = "\xC3\xE8\xCA\xF6"; // 描述

// Full scale and level a pass-through channel ends with. SetPassThroughDefaults sets them when the
// measure type is applied and again after the general ranges were read.
constexpr float PASS_THROUGH_FULL_SCALE = 500.0f;
constexpr int PASS_THROUGH_LEVEL = 1;
// The general range a strain channel is put on, whatever level it held before.
constexpr int STRAIN_GENERAL_LEVEL = 2;
// The text read when the description file has no FullValue key for the chosen level.
constexpr const char* GENERAL_FULL_VALUE_DEFAULT = "5000";
// Full scale when the description file lists no general ranges at all; the level then goes to 0.
constexpr float NO_RANGES_FULL_SCALE = 5000.0f;
// Caption of the application's message boxes.
constexpr const char* APP_TITLE = "QV7416准静态应变测试采集系统";

// Whole-number part of a number text, kept inside the int range.
int WholeNumber(const std::string& text) {
    // atof gives 0 for text that doesn't start with a number, and the cast truncates toward zero:
    // "12.9" gives 12, "-3.5" gives -3.
    const double value = std::atof(text.c_str());
    // Written negated so that a NaN fails too. Anything at or beyond the int range gives 0 rather
    // than a clamped value, since the cast would be undefined there.
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
        return 0;
    }
    return static_cast<int>(value);
}

// The reporter each CHardwareParamCorrect starts with: an exclamation box under the application's
// caption.
void ShowMessage(const std::string& text) {
    platform::MessageBox(text, APP_TITLE, platform::MB_ICONEXCLAMATION);
}

// Zero-fills the field first, so the text is always terminated and nothing of the old text stays
// after it; a text of size bytes or more is cut to size - 1.
void SetText(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// Takes the size from the array's type, so every unit field is written with its own length.
template <std::size_t N> void SetUnit(char (&unit)[N], const char* text) {
    SetText(unit, N, text);
}

// The memset leaves every field not set below at 0; what follows are the defaults of a strain
// channel shown in microstrain.
void ResetParamRecord(int n) {
    ChannelParamRecord& p = g_ChannelParams[n];
    std::memset(&p, 0, sizeof(p));
    p.nChannelId = n;
    p.nMeasureType = MEASURE_STRAIN;
    SetUnit(p.szUnit, GBK_UNIT_MICROSTRAIN);
    // "描述" and the channel's number, as "%s%d" would write it (reset runs over all 4,096
    // records whenever a project's channel file is read, so no format parsing here).
    const std::size_t prefix = std::strlen(GBK_DESCRIPTION);
    std::memcpy(p.szDescription, GBK_DESCRIPTION, prefix);
    // The end given to to_chars leaves out the last byte, so the zero from the memset stays as the
    // terminator. The number written is n + 1, so channel 0 is described as 1 and channel 4095 as
    // 4096.
    std::to_chars(p.szDescription + prefix, p.szDescription + sizeof(p.szDescription) - 1, n + 1);
    p.bShown = 1;
    p.fReserved56 = 10000.0f;
    p.nBridgeVoltage = 2;
    p.nDisplayType = 0;
    p.nBridgeType = 2;
    p.fGaugeFactor = 2.0f;
    p.fGaugeResistance = 120.0f;
    p.fLeadResistance = 0.0f;
    p.fPoissonRatio = 0.28f;
    p.fCoefficient = 1.0f;
    p.fElasticModulus = 1.0f;
    p.nZero = 0;
    p.fCorrectionSlope = 1.0f;
    p.fCorrectionOffset = 0.0f;
}

// The unit a measure type starts with; none for the other types.
const char* DefaultUnit(int measureType, int displayType) {
    // Display type 1 shows strain as stress in MPa; any other display type keeps microstrain. A
    // null return tells the callers to leave the unit as it is.
    switch (measureType) {
    case MEASURE_STRAIN:
        return displayType == 1 ? "MPa" : GBK_UNIT_MICROSTRAIN;
    case MEASURE_THERMOCOUPLE:
    case MEASURE_RTD:
        return GBK_UNIT_CELSIUS;
    case MEASURE_SPEED:
        return "RPM";
    case MEASURE_VOLTAGE:
        return "mV";
    case MEASURE_RESISTANCE:
        return GBK_UNIT_OHM;
    default:
        return nullptr;
    }
}

// Overrides whatever unit and range the channel had before, so a pass-through channel shows ohms
// on the fixed level and full scale.
void SetPassThroughDefaults(ChannelParamRecord& p, ChannelStateRecord& s) {
    s.fFullScale = PASS_THROUGH_FULL_SCALE;
    s.nFullScaleLevel = PASS_THROUGH_LEVEL;
    SetUnit(p.szUnit, GBK_UNIT_OHM);
}

} // namespace

// For each channel the param record is reset first, then the scale, state and alarm defaults
// follow for that same channel in this order.
void ResetChannelRecords() {
    for (int n = 0; n < MAX_CHANNEL_COUNT; ++n) {
        ResetParamRecord(n);
        UpdateChannelScale(n);
        SetStateRecordDefaults(n);
        SetAlarmRecordDefaults(n);
    }
}

void ApplyMeasureTypeDefaults(int measureType, int channel) {
    // Ids outside the valid range are ignored, so a caller can pass any value.
    if (!IsValidChannelId(channel)) {
        return;
    }
    ChannelParamRecord& p = g_ChannelParams[channel];
    ChannelStateRecord& s = g_ChannelState[channel];
    // Only a thermocouple keeps its compensation channel; every other type drops it as -1.
    if (measureType != MEASURE_THERMOCOUPLE) {
        s.nCompChannel = -1;
    }
    // A strain channel keeps its unit: it depends on the display type.
    const char* unit = measureType == MEASURE_STRAIN ? nullptr : DefaultUnit(measureType, 0);
    if (unit) {
        SetUnit(p.szUnit, unit);
    }
    // Example: a thermocouple gets the Celsius unit, keeps its compensation channel and its
    // sensitivity, and its coefficient goes back to 1.
    if (measureType == MEASURE_VOLTAGE || measureType == MEASURE_RESISTANCE) {
        p.fSensitivity = 1.0f;
    } else if (measureType == MEASURE_PASS_THROUGH) {
        SetPassThroughDefaults(p, s);
    }
    if (measureType != MEASURE_STRAIN) {
        p.fCoefficient = 1.0f;
    }
}

// Only the pointers are held, so the two arrays must outlive the object and be indexed by channel
// id; reports start out going to ShowMessage.
CHardwareParamCorrect::CHardwareParamCorrect(ChannelParamRecord* records, ChannelStateRecord* states,
                                             const std::string& path, int hardwareKind)
    : m_pRecords(records), m_pStates(states), m_nHardwareKind(hardwareKind), m_reporter(ShowMessage) {
    m_ini.SetFilePath(path);
}

void CHardwareParamCorrect::SetDefaultUnit(int channel) {
    if (!IsValidChannelId(channel)) {
        return;
    }
    ChannelParamRecord& p = m_pRecords[channel];
    // The record's own display type is used, so a strain channel gets MPa or microstrain as it is
    // shown, unlike in ApplyMeasureTypeDefaults.
    if (const char* unit = DefaultUnit(p.nMeasureType, p.nDisplayType)) {
        SetUnit(p.szUnit, unit);
    }
}

void CHardwareParamCorrect::CorrectAllChannels() {
    // With no cases counted there is nothing to correct, and no report about the file either.
    if (g_nCaseCount <= 0) {
        return;
    }
    if (m_ini.GetFilePath().empty()) {
        // Reported once per object: the flag stays set, so later calls return without a message,
        // and nothing is corrected while the path stays empty.
        if (!m_bMissingFileReported && m_reporter) {
            m_reporter(MSG_NO_DESCRIPTION_FILE);
        }
        m_bMissingFileReported = true;
        return;
    }
    // Walks the channel list rather than every id, at most MAX_CHANNEL_COUNT entries, and skips
    // invalid ids.
    for (int i = 0; i < g_nChannelCount && i < MAX_CHANNEL_COUNT; ++i) {
        const int id = g_ChannelList[i];
        if (!IsValidChannelId(id)) {
            continue;
        }
        SetDefaultUnit(id);
        CorrectChannel(id);
    }
}

void CHardwareParamCorrect::CorrectChannel(int channel) {
    // Unit x 16 + channel is also case x 128 + channel within the case, the
    // numbering of the channel information.
    IChannelTypeSource& source = GetChannelTypeSource();
    const int typeId = source.GetAcqChannelTypeID(channel);
    const int subVersion = source.GetChannelSubVersion(channel);
    // Type-specific ranges come first. The general FullValue list is used only when the type has
    // none for this measure type or its ACQSubVersion differs. The bridge voltage is corrected
    // either way.
    if (!CorrectByChannelType(channel, typeId, subVersion)) {
        CorrectByGeneralRanges(channel);
    }
    CorrectBridgeVoltage(channel);
}

bool CHardwareParamCorrect::CorrectByChannelType(int channel, int typeId, int subVersion) {
    ChannelParamRecord& p = m_pRecords[channel];
    ChannelStateRecord& s = m_pStates[channel];
    const int count = m_ini.GetTypeFullValueCount(typeId, p.nMeasureType);
    // false sends the caller to the general ranges. The file's ACQSubVersion counts as 1 when the
    // type section has none.
    if (count < 1 || !m_ini.MatchesSubVersion(typeId, subVersion)) {
        return false;
    }
    // A level outside 0..count-1 goes back to 0: with count 3, a stored level of 5 or -1 becomes
    // 0.
    if (s.nFullScaleLevel >= count || s.nFullScaleLevel < 0) {
        s.nFullScaleLevel = 0;
    }
    s.fFullScale = m_ini.GetTypeFullValue(typeId, s.nFullScaleLevel, p.nMeasureType);
    const int allowed = m_ini.GetTypeMeasureSelCount(typeId);
    // A type with no MeasureSel list allows any measure type.
    if (allowed < 1) {
        return true;
    }
    for (int i = 0; i < allowed; ++i) {
        if (m_ini.GetTypeMeasureSel(typeId, i) == p.nMeasureType) {
            return true;
        }
    }
    // The measure type isn't among the type's MeasureSel entries: the first entry replaces it and
    // that type's defaults apply.
    p.nMeasureType = m_ini.GetTypeMeasureSel(typeId, 0);
    ApplyMeasureTypeDefaults(p.nMeasureType, channel);
    return true;
}

void CHardwareParamCorrect::CorrectByGeneralRanges(int channel) {
    ChannelParamRecord& p = m_pRecords[channel];
    ChannelStateRecord& s = m_pStates[channel];
    const int count = m_ini.GetFullValueCount();
    if (count <= 0) {
        s.fFullScale = NO_RANGES_FULL_SCALE;
        s.nFullScaleLevel = 0;
        return;
    }
    // Same bounds rule as for a type's ranges, applied before the measure type picks a level.
    if (s.nFullScaleLevel >= count || s.nFullScaleLevel < 0) {
        s.nFullScaleLevel = 0;
    }
    // Strain is always put on level 2. Voltage is kept below 2, so voltage on level 3 of 5 goes to
    // 0.
    if (p.nMeasureType == MEASURE_STRAIN) {
        s.nFullScaleLevel = STRAIN_GENERAL_LEVEL;
    } else if (p.nMeasureType == MEASURE_VOLTAGE && s.nFullScaleLevel >= 2) {
        s.nFullScaleLevel = 0;
    }
    const std::string value =
        platform::GetPrivateProfileString("SampleChanParams", "FullValue" + std::to_string(s.nFullScaleLevel),
                                          GENERAL_FULL_VALUE_DEFAULT, m_ini.GetFilePath());
    // atof stops at the first character that can't belong to a number, so a value such as
    // "5000,002" gives 5000.
    s.fFullScale = static_cast<float>(std::atof(value.c_str()));
    // Pass-through replaces the full scale just read with its own.
    if (p.nMeasureType == MEASURE_PASS_THROUGH) {
        SetPassThroughDefaults(p, s);
    }
}

void CHardwareParamCorrect::CorrectBridgeVoltage(int channel) {
    // When the file has a BridgeVoltageCount above 0, the voltage is left alone here;
    // BridgeVoltage0 is read only from a file without that list.
    if (m_ini.GetBridgeVoltageCount() > 0) {
        return;
    }
    const std::string value =
        platform::GetPrivateProfileString("BridgeVoltage", "BridgeVoltage0", "", m_ini.GetFilePath());
    // A file that names no bridge voltage leaves the channel's own: a strain
    // channel on none has a divisor of 0 and no value it could show.
    const int volts = WholeNumber(CInstrumentIni::ReadValueBeforeComma(value));
    // Example: "5,002" keeps the text before the comma and gives 5. Text that starts with no
    // number gives 0 and leaves the channel's voltage as it was.
    if (volts > 0) {
        m_pRecords[channel].nBridgeVoltage = volts;
    }
}
