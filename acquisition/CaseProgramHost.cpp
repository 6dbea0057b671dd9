// The case links' view of the program's settings and tables.
#include "acquisition/CaseProgramHost.h"

#include "acquisition/ChanInfoWrapper.h"
#include "model/AppSettings.h"
#include "model/ChannelRecords.h"
#include "model/DebugLogFiles.h"
#include "model/InstrumentIni.h"
#include "model/ValueConversion.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <cstdlib>

namespace {

// Bounds for the channel-indexed tables g_ChannelParams and g_ChannelState run from 0 to
// MAX_CHANNEL_COUNT − 1, and each method that indexes them checks here first.
bool IsChannel(int channel) {
    return channel >= 0 && channel < MAX_CHANNEL_COUNT;
}

} // namespace

std::string CaseProgramHost::GetProgramFolder() {
    return m_strProgramFolder;
}

// The global-scope qualifier on the call is needed, because unqualified the name would find this
// member and call itself; when g_bOutDebugInfo is off the text is dropped.
void CaseProgramHost::WriteLogFile(const std::string& logName, const std::string& text) {
    if (g_bOutDebugInfo)
        ::WriteLogFile(logName, text);
}

int CaseProgramHost::GetDelayChanInfo() {
    return g_nDelayChanInfo;
}
int CaseProgramHost::GetAverageCount() {
    return g_nAverageCount;
}
bool CaseProgramHost::IsClkSyncMode() {
    return g_bClkSyncMode;
}
int CaseProgramHost::GetFrequencyLevelCount() {
    return g_InstrumentIni.GetFrequencyLevelCount();
}

// The instrument description holds each level's frequency as text, and atof parses its leading
// number, so "2500" gives 2500.0f and text with no number gives 0.
float CaseProgramHost::GetFrequency(int level) {
    std::string text;
    g_InstrumentIni.GetFrequencyText(level, text);
    return static_cast<float>(std::atof(text.c_str()));
}

int CaseProgramHost::FindFrequencyLevel(float rate) {
    return g_InstrumentIni.FindFrequencyLevel(rate);
}
int CaseProgramHost::GetDataThrow(int level) {
    return g_InstrumentIni.GetDataThrow(level);
}

// A channel outside the tables gets the factor 1.0, so a caller multiplying by it leaves values
// unchanged.
float CaseProgramHost::GetChannelGainFactor(int channel) {
    return IsChannel(channel) ? static_cast<float>(::GetChannelGainFactor(channel)) : 1.0f;
}

// −1 marks a channel outside the tables.
int CaseProgramHost::GetMeasureType(int channel) {
    return IsChannel(channel) ? g_ChannelParams[channel].nMeasureType : -1;
}

// Wraps the caller's single block array in a one-module descriptor: nArrayIndex[0] = 0 selects
// arrays[0], nUnit[0] names the module whose conversion applies, and the conversion rewrites the
// count blocks where they lie.
void CaseProgramHost::ConvertSampleBlockInPlace(CaseSampleBlock* blocks, int count, int moduleIndex) {
    SampleBlockDescriptor desc;
    desc.nModuleCount = 1;
    desc.nSamples = count;
    desc.nArrayIndex[0] = 0;
    desc.nUnit[0] = moduleIndex;
    CaseSampleBlock* arrays[1] = {blocks};
    ::ConvertSampleBlockInPlace(desc, arrays);
}

bool CaseProgramHost::GetLinearStage(int moduleIndex, ModuleLinearStage& stage) {
    return PlanLinearModule(moduleIndex, stage);
}

// Sets g_ChanInfo's current case; set it before ParseChannelInfo for that case's channels, whose
// indexes are taken within the case.
void CaseProgramHost::SetCurrentInfoCase(int caseNo) {
    g_ChanInfo.m_nCurCase = caseNo;
}

void CaseProgramHost::ParseChannelInfo(int channel, const std::uint8_t* packet) {
    // The wrapper numbers channels within the current case.
    const int inCase = channel % 128;
    // The four parses read type, full-scale voltage, bridge voltage and current pulse coefficients
    // from the same packet for the same in-case index, so channel 130 is parsed as 2.
    g_ChanInfo.ParseTypeInfo(inCase, 256, packet);
    g_ChanInfo.ParseFullVoltageCoefs(inCase, 256, packet);
    g_ChanInfo.ParseBridgeVoltageCoefs(inCase, 256, packet);
    g_ChanInfo.ParseCurrentPulseCoefs(inCase, 256, packet);
}

// Shown with the application title, an OK button and the exclamation icon.
void CaseProgramHost::ShowMessage(const std::string& text) {
    platform::MessageBox(text, g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Returns false and leaves settings as they were for a channel outside the tables; otherwise it
// merges the channel's parameter record with its state record.
bool CaseProgramHost::GetChannelSettings(int channel, CaseChannelSettings& settings) {
    if (!IsChannel(channel))
        return false;
    const ChannelParamRecord& param = g_ChannelParams[channel];
    const ChannelStateRecord& state = g_ChannelState[channel];
    settings.nMeasureType = param.nMeasureType;
    settings.nBridgeType = param.nBridgeType;
    // The record's integer bridge voltage becomes a float, so 5 gives 5.0f.
    settings.fBridgeVoltage = static_cast<float>(param.nBridgeVoltage);
    settings.fGaugeResistance = param.fGaugeResistance;
    settings.nFullScaleLevel = state.nFullScaleLevel;
    // The state's nBridgeKind and nValueType are exposed under the names nSensorInputMode and
    // nInputFlag.
    settings.nSensorInputMode = state.nBridgeKind;
    settings.nInputFlag = state.nValueType;
    return true;
}

// Out-of-range channels are ignored without notice; the three coefficients land in fGain,
// fBridgeGain and fTempGain of the channel's state.
void CaseProgramHost::StoreChannelCoefs(int channel, float full, float bridge, float current) {
    if (!IsChannel(channel))
        return;
    ChannelStateRecord& state = g_ChannelState[channel];
    state.fGain = full;
    state.fBridgeGain = bridge;
    state.fTempGain = current;
}

// These forwards pass the channel and codes to g_ChanInfo without checking them here, leaving
// ranges to that library.
int CaseProgramHost::GetAcqChannelTypeID(int channel) {
    return g_ChanInfo.GetAcqChannelTypeID(channel);
}
int CaseProgramHost::GetChannelSubVersion(int channel) {
    return g_ChanInfo.GetChannelSubVersion(channel);
}
float CaseProgramHost::GetChannelFullCoief(int channel, int code) {
    return g_ChanInfo.GetChannelFullCoief(channel, code);
}
float CaseProgramHost::GetChannelBrdgeVltCoief(int channel, int code) {
    return g_ChanInfo.GetChannelBrdgeVltCoief(channel, code);
}
float CaseProgramHost::GetChannelCurrentPulsCoief(int channel, int code) {
    return g_ChanInfo.GetChannelCurrentPulsCoief(channel, code);
}
int CaseProgramHost::GetTypeFullValueCount(int typeId, int measureType) {
    return g_InstrumentIni.GetTypeFullValueCount(typeId, measureType);
}
int CaseProgramHost::GetTypeBridgeVoltageCount(int typeId, int measureType) {
    return g_InstrumentIni.GetTypeBridgeVoltageCount(typeId, measureType);
}
bool CaseProgramHost::MatchesSubVersion(int typeId, int subVersion) {
    return g_InstrumentIni.MatchesSubVersion(typeId, subVersion);
}
int CaseProgramHost::GetTypeFullValueCode(int typeId, int level, int measureType) {
    return g_InstrumentIni.GetTypeFullValueCode(typeId, level, measureType);
}
int CaseProgramHost::GetFullValueCode(int level) {
    return g_InstrumentIni.GetFullValueCode(level);
}
// The instrument description takes the measure type before the voltage, the reverse of this
// method's order.
int CaseProgramHost::FindTypeBridgeVoltageCode(int typeId, float voltage, int measureType) {
    return g_InstrumentIni.FindTypeBridgeVoltageCode(typeId, measureType, voltage);
}
int CaseProgramHost::FindBridgeVoltageCode(float voltage) {
    return g_InstrumentIni.FindBridgeVoltageCode(voltage);
}
int CaseProgramHost::GetInputModeCode(int index) {
    return g_InstrumentIni.GetInputModeCode(index);
}
// The global-scope qualifier calls the free function, not this member.
int CaseProgramHost::GetSensorInputModeIndex(int word) {
    return ::GetSensorInputModeIndex(word);
}
bool CaseProgramHost::IsGndInputMode() {
    return ::IsGndInputMode();
}
int CaseProgramHost::GetParaCode(int level) {
    return g_InstrumentIni.GetParaCode(level);
}
int CaseProgramHost::GetDataRatio(int level) {
    return g_InstrumentIni.GetDataRatio(level);
}
int CaseProgramHost::GetPackageRatio(int level) {
    return g_InstrumentIni.GetPackageRatio(level);
}
