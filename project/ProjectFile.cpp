// Writing and reading the project file.
#include "project/ProjectFile.h"

#include <algorithm>
#include <utility>

#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

// Channel ids an importance channel may name: measured, virtual and digital.
constexpr int MAX_IMPORTANCE_CHANNEL_ID = 4231;

int ReadInt(const char* section, const std::string& key, int nDefault, const std::string& path) {
    return platform::GetPrivateProfileInt(section, key, nDefault, path);
}

void WriteInt(const char* section, const std::string& key, int value, const std::string& path) {
    platform::WritePrivateProfileString(section, key, platform::Format("%d", value), path);
}

void WriteCaseTable(const std::string& path) {
    // Clamping keeps the CaseID keys and the g_CaseList reads within the array even when
    // g_nCaseCount is out of range.
    const int caseCount = std::clamp<int>(g_nCaseCount, 0, MAX_CASE_COUNT);
    WriteInt("ChannelParam", "CaseCount", caseCount, path);
    for (int i = 0; i < caseCount; ++i) {
        WriteInt("ChannelParam", platform::Format("CaseID%d", i), g_CaseList[i], path);
    }
    WriteInt("Version_PriCase", "PriCaseVersion", g_nPriCaseVersion, path);
    for (int i = 0; i < MAX_CASE_COUNT; ++i) {
        // SlaveCase keys are written for every possible case, not only the g_nCaseCount in use.
        WriteInt("System", platform::Format("SlaveCase%d", i), g_SlaveCaseTable[i], path);
    }
}

void ReadImportanceChannels(CProjectState& state, const std::string& path) {
    for (int i = 0; i < IMPORTANCE_CHANNEL_COUNT; ++i) {
        const int id = ReadInt("ImportanceChannels", platform::Format("ImportanceChannels%d", i), -1, path);
        // A missing key reads as -1, and any id outside 0..MAX_IMPORTANCE_CHANNEL_ID is also
        // stored as -1, so a damaged file cannot put an unknown channel id into the state.
        state.m_nImportanceChannels[i] = (id >= 0 && id <= MAX_IMPORTANCE_CHANNEL_ID) ? id : -1;
    }
}

} // namespace

std::string ResolveProjectFilePath(const CProjectState& state, const std::string& path) {
    return path.empty() ? state.GetProgramFilePath(".dap") : path;
}

int WriteProjectFile(const CProjectState& state, const std::string& givenPath) {
    const std::string path = ResolveProjectFilePath(state, givenPath);
    // Some 600 keys: the file is parsed and replaced once, not once a key.
    platform::ProfileWriteDeferral deferral;
    // The copy takes the per-case-files flag and controller count from the globals, so the file
    // records the values in force. ReadProjectFile copies them back into those globals after
    // loading.
    StoredWithSampleSettings stored = state.m_StoredSettings;
    stored.bPerCaseFiles = g_bPerCaseFiles;
    stored.nControllerCount = g_nControllerCount;
    SaveSystemParam(path, state.m_SampleSettings, stored);

    WriteInt("SystemParam", "TotalDataCount", state.m_nTotalDataCount, path);
    WriteCaseTable(path);
    WriteInt("IsBalance", "m_bBalanceStatus", state.m_bBalanceStatus, path);
    platform::WritePrivateProfileString("BalanceTime", "m_strBalanceTime", state.m_strBalanceTime, path);
    WriteInt("PortSetting", "m_nBaundRate", state.m_nBaundRate, path);
    WriteInt("PortSetting", "m_nComPort", state.m_nComPort, path);
    WriteInt("PortSetting", "m_nInterfaceMode", state.m_nInterfaceMode, path);
    WriteInt("PortSetting", "m_nDeviceType", state.m_nDeviceType, path);
    for (int i = 0; i < IMPORTANCE_CHANNEL_COUNT; ++i) {
        WriteInt("ImportanceChannels", platform::Format("ImportanceChannels%d", i),
                 state.m_nImportanceChannels[i], path);
    }
    // The write result of End is not used here; the function still returns 1.
    deferral.End();
    return 1;
}

int ReadProjectFile(CProjectState& state, const std::string& givenPath) {
    const std::string path = ResolveProjectFilePath(state, givenPath);
    // System parameters are read from whichever file the path resolves to, so the program folder's
    // file also sets sampling settings and precision.
    LoadSystemParam(path, g_bSoftwareSpectrum, state.m_SampleSettings, state.m_StoredSettings.precision);
    if (!givenPath.empty()) {
        // A negative stored count is read as 0.
        state.m_nTotalDataCount = std::max(0, ReadInt("SystemParam", "TotalDataCount", 0, path));
        if (LoadCaseTablesFromProjectFile(path) == 0) {
            // Failing here returns before the balance time, importance channels, case version and
            // stored settings are read, so the state keeps their earlier values.
            return 0;
        }
        state.m_bBalanceStatus = ReadInt("IsBalance", "m_bBalanceStatus", 0, path);
    }
    state.m_strBalanceTime = platform::GetPrivateProfileString("BalanceTime", "m_strBalanceTime", "", path);
    ReadImportanceChannels(state, path);
    // A file without the key takes case version 3.
    g_nPriCaseVersion = ReadInt("Version_PriCase", "PriCaseVersion", 3, path);
    LoadStoredWithSampleSettings(path, state.m_StoredSettings);
    g_bPerCaseFiles = state.m_StoredSettings.bPerCaseFiles;
    g_nControllerCount = state.m_StoredSettings.nControllerCount;
    return 1;
}

void WriteDeviceType(const CProjectState& state, const std::string& path) {
    WriteInt("SystemParam", "DeviceType", state.m_nDeviceType, path);
    WriteInt("SystemParam", "SubDeviceType", state.m_nSubDeviceType, path);
}

bool WriteWholeProjectFile(const CProjectState& state, const std::string& path, bool withSettings) {
    // Every key goes to the cached file; the file is written once, under a
    // temporary name renamed into place.
    platform::ProfileWriteDeferral deferral;
    if (withSettings) {
        WriteProjectFile(state, path);
    }
    // The device type keys are written inside the same deferral as the settings, so they reach the
    // file in the same write.
    WriteDeviceType(state, path);
    // The result is that of the outer deferral's End, false when the file could not be written.
    return deferral.End();
}

int ReadDeviceType(const std::string& path) {
    return ReadInt("SystemParam", "DeviceType", 0, path);
}

bool IsProjectFileComplete(const std::string& path) {
    // A default no file can hold tells a missing key from a stored value.
    constexpr const char* kMissing = "\x01";
    for (const auto& [section, key] : {std::pair<const char*, const char*>{"SystemParam", "DeviceType"},
                                       {"ChannelParam", "CaseCount"},
                                       {"Version_PriCase", "PriCaseVersion"}}) {
        // A missing key returns the marker default itself, so a single comparison per key
        // separates absent keys from any stored value, including an empty one.
        if (platform::GetPrivateProfileString(section, key, kMissing, path) == kMissing) {
            return false;
        }
    }
    return true;
}
