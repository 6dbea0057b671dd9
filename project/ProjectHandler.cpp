// Preparing, saving, opening and closing the current project.
#include "project/ProjectHandler.h"

#include <algorithm>
#include <cctype>

#include "datafiles/AppTables.h"
#include "datafiles/GroupSettingsFile.h"
#include "model/AppSettings.h"
#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/ValueConversion.h"
#include "model/VirtualChannelFile.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "project/BalanceResults.h"
#include "project/ChannelParamFile.h"
#include "project/ControllerTableFile.h"
#include "project/ProjectFile.h"
#include "project/SettingsFileCheck.h"

namespace {

// Suffixes that, coming right after the project name, make a file the project's own. IsOwnSuffix
// compares the whole remainder exactly, so "Name.chn" matches but "Name.CHN" and "Name_x.chn" do
// not.
constexpr const char* OWN_SUFFIXES[] = {".dap",    ".dat", ".stu", ".chn", ".zer", ".dst", ".LYT",
                                        ".PamNew", ".sfc", ".rsc", ".dsi", ".mrk", ".xls"};
constexpr const char* DEVICE_MISMATCH_TEXT = "数据与当前软件不匹配，无法打开数据！";
constexpr const char* OPEN_DATA_CAPTION = "打开数据提示";
constexpr const char* PROJECT_FILE_MISSING_TEXT = "项目文件%s不存在，无法打开项目！";
constexpr const char* PROJECT_FILE_DAMAGED_TEXT = "项目文件%s不完整或已损坏，无法打开项目！";
constexpr const char* CHANNEL_FILE_MISSING_TEXT = "项目的通道参数文件%s不存在，无法打开项目！";
constexpr const char* CHANNEL_FILE_UNREADABLE_TEXT = "项目的通道参数文件%s无法读取，无法打开项目！";
constexpr const char* CHANNEL_FILE_DAMAGED_TEXT = "项目的通道参数文件%s已损坏，无法打开项目！";
constexpr const char* CHANNEL_FILE_SAVE_FAILED_TEXT =
    "通道参数文件%s保存失败（磁盘空间不足或无法写入），项目无法建立！";

// Fills the path into the format's single %s and shows it in an OK box with an exclamation icon
// under the given caption.
void ShowFileMessage(const char* format, const std::string& path, const char* caption) {
    platform::MessageBox(platform::Format(format, path.c_str()), caption,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A prefix longer than the text never matches, and an empty prefix always does, so callers
    // must reject an empty project name themselves.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// digits + one of the extensions, e.g. "12.vit".
bool IsNumberedFile(const std::string& rest, std::initializer_list<const char*> extensions) {
    // Counts the leading digits, needs at least one, and then the whole remainder must be one of
    // the extensions. For example, "12.vit" gives 2 digits and ".vit", which matches; ".vit" has
    // no digits; "12a.vit" leaves "a.vit", which does not match.
    std::size_t digits = 0;
    // The char is cast to unsigned char because std::isdigit is undefined for negative values,
    // which non-ASCII bytes in a file name would give.
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) {
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    const std::string extension = rest.substr(digits);
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return extension == e; });
}

// The remainder is taken by value so that one staging suffix can be cut off it. For example,
// ".dap.tmp" becomes ".dap" and matches. A remainder that is only ".bak" stays whole and fails the
// table.
bool IsOwnSuffix(std::string rest) {
    // Staged copies of our own atomic writes count as the file they replace.
    for (const char* staging : {".bak", ".tmp"}) {
        const std::string s = staging;
        if (rest.size() > s.size() && rest.compare(rest.size() - s.size(), s.size(), s) == 0) {
            rest.erase(rest.size() - s.size());
            break;
        }
    }
    if (std::any_of(std::begin(OWN_SUFFIXES), std::end(OWN_SUFFIXES),
                    [&](const char* s) { return rest == s; })) {
        return true;
    }
    // Per-case data and status files, and the spectra of each channel.
    if (StartsWith(rest, "_") && IsNumberedFile(rest.substr(1), {".dat", ".stu", ".fft"})) {
        return true;
    }
    // Numbered files with no underscore: "12.vit" matches, and "12.dat" does not.
    return IsNumberedFile(rest, {".vit", ".sfd", ".rsd"});
}

// Writes the rosette groups to ".sfc" and the residual-stress groups to ".rsc", each with its
// group count.
void SaveGroupFiles(const CProjectState& state) {
    SaveStrainFlowerParam(state.GetFilePath(".sfc"), int(state.m_RosetteGroups.size()),
                          state.m_RosetteGroups.data());
    SaveRemainStressParam(state.GetFilePath(".rsc"), int(state.m_ResidualGroups.size()),
                          state.m_ResidualGroups.data());
}

// A damaged companion file reads as empty settings, which the next save
// would write over it: the original is moved aside first and the user told.
// opened: what the project takes in its place.
void SetAsideIfDamaged(const std::string& path, bool sound, std::vector<std::string>& notes,
                       const char* opened = "该项设置按空打开") {
    // A missing file adds no note, because there is nothing to keep. Only a file that exists and
    // fails its check is moved aside.
    if (sound || !platform::FileExists(path)) {
        return;
    }
    // An empty result means the file could not be moved. The note then warns that saving the
    // project will overwrite it.
    const std::string aside = KeepFileAside(path);
    notes.push_back(
        aside.empty()
            ? platform::Format("文件%s已损坏，且无法另存，%s，保存项目时将被覆盖。", path.c_str(), opened)
            : platform::Format("文件%s已损坏，原文件已另存为%s，%s。", path.c_str(), aside.c_str(), opened));
}

// Groups whose gauges are no longer strain channels are dropped by the readers.
void LoadGroupFiles(CProjectState& state) {
    // The readers check each group against this channel table, which is built when the groups are
    // loaded.
    const CAppChannelTable channels;
    state.m_RosetteGroups = ReadRosetteGroups(state.GetFilePath(".sfc"), channels);
    state.m_ResidualGroups = ReadResidualGroups(state.GetFilePath(".rsc"), channels);
}

} // namespace

// "Module.ifo" does not depend on the project name, so deleting any project's own files removes
// it.
bool IsProjectOwnFile(const std::string& projectName, const std::string& fileName) {
    if (fileName == "Module.ifo") {
        return true;
    }
    // The remainder after the name decides. For project "Bridge", "Bridge.chn" has ".chn" and
    // matches, and "Bridge_2.stu" has "_2.stu" and matches. "Bridge2.dap" has "2.dap", which no
    // rule accepts.
    return !projectName.empty() && StartsWith(fileName, projectName) &&
           IsOwnSuffix(fileName.substr(projectName.size()));
}

std::vector<std::string> ProjectDataFiles(const std::string& folder, const std::string& name) {
    std::vector<std::string> files;
    for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
        // Only owned plain files whose extension reads ".dat" are kept: "Name.dat" and the
        // per-case "Name_N.dat". Staged ".bak" and ".tmp" copies have another extension and are
        // left out.
        if (!entry.isFolder && platform::ExtensionOf(entry.name) == ".dat" &&
            IsProjectOwnFile(name, entry.name))
            files.push_back(platform::JoinPath(folder, entry.name));
    }
    return files;
}

bool ProjectHoldsSets(const std::string& folder, const std::string& name) {
    // A piece of a set a killed write left is no set.
    constexpr auto kBlockBytes = static_cast<std::int64_t>(sizeof(CaseSampleBlock));
    const std::vector<std::string> files = ProjectDataFiles(folder, name);
    // A file shorter than one CaseSampleBlock, such as an empty file, does not count. The size is
    // compared as a 64-bit value.
    return std::any_of(files.begin(), files.end(),
                       [](const std::string& file) { return platform::FileSize(file) >= kBlockBytes; });
}

void DeleteProjectOwnFiles(const std::string& folder, const std::string& name) {
    for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
        // Anything not owned by the project stays, so exports and the folder's settings files
        // survive a prepare.
        if (!entry.isFolder && IsProjectOwnFile(name, entry.name)) {
            platform::DeleteFile(platform::JoinPath(folder, entry.name));
        }
    }
}

// Runs the hook only when one is set, so that each hook may be left empty.
void CProjectHandler::Call(const std::function<void()>& hook) const {
    if (hook) {
        hook();
    }
}

void CProjectHandler::SetProjectState(int state) {
    // The state is stored before the hook runs, so the hook sees m_state already changed.
    m_state.m_nProjectState = state;
    if (m_hooks.onStateChanged) {
        m_hooks.onStateChanged(state);
    }
}

bool CProjectHandler::TakeSampleBarSettings() {
    // With no hook, the state's settings stand and the result is true. Otherwise the hook fills
    // m_state.m_SampleSettings and returns false when the bar's inputs are not valid.
    return !m_hooks.takeSampleBarSettings || m_hooks.takeSampleBarSettings(m_state.m_SampleSettings);
}

int CProjectHandler::PrepareProject(const std::string& projectFilePath, bool showMessages) {
    CProjectState candidate;
    candidate.SetProjectFile(projectFilePath);
    // The path is tried on a scratch state first, so an unusable path returns 0 with the current
    // project untouched.
    if (!candidate.HasProjectPath()) {
        return 0;
    }
    m_state.SetProjectFile(projectFilePath);
    m_state.m_bFilledByClient = false; // nobody has filled it yet
    SetProjectState(PROJECT_PREPARED);
    // The root is created before the folder inside it. Only the project's own files are then
    // cleared, so a reused name starts with none of its old data.
    platform::CreateFolder(m_state.m_strProjectRoot);
    platform::CreateFolder(m_state.m_strProjectFolder);
    DeleteProjectOwnFiles(m_state.m_strProjectFolder, m_state.m_strProjectName);

    // Cleared before the save, so the new project file never carries the
    // previous project's count.
    m_state.m_nTotalDataCount = 0;
    if (!SaveProjectState(showMessages)) {
        // A project without its channel parameters could never be opened.
        SetProjectState(PROJECT_NONE);
        return 0;
    }
    // Shown only after a successful save. Views and counts are reset last.
    if (m_hooks.showSampleSettings) {
        m_hooks.showSampleSettings(m_state.m_SampleSettings);
    }
    Call(m_hooks.resetViews);
    Call(m_hooks.countsCleared);
    return 1;
}

bool CProjectHandler::SaveProjectState(bool showMessages) {
    // Without a project every path would be empty, and an empty path means
    // the program folder's own project file.
    if (!m_state.HasProjectPath()) {
        // Returns true, so a caller without a project does not treat the save as failed.
        return true;
    }
    g_bPerCaseFiles = 1;
    const std::string projectFile = m_state.GetFilePath(".dap");
    // An invalid bar is passed on as false instead of stopping the save, so the other files are
    // still written.
    WriteWholeProjectFile(m_state, projectFile, TakeSampleBarSettings());
    const std::string channelFile = m_state.GetFilePath(".chn");
    // Only the channel file's result decides the return value. The results of the writes that
    // follow are not looked at.
    const bool channelsSaved = SaveChannelParamFile(channelFile) != 0;
    if (!channelsSaved && showMessages) {
        ShowFileMessage(CHANNEL_FILE_SAVE_FAILED_TEXT, channelFile, g_strAppTitle);
    }
    WriteVirtualChannelFile(m_state.GetFilePath(".PamNew"), m_state.m_VirtualChannels);
    SaveProjectZeros(m_state.GetFilePath(".zer"), m_state.m_strBalanceTime);
    SaveGroupFiles(m_state);
    if (m_hooks.saveCompanionFiles) {
        m_hooks.saveCompanionFiles(m_state);
    }
    return channelsSaved;
}

int CProjectHandler::OpenProjectData(const std::string& projectFilePath) {
    // Cleared so that a failed or earlier opening's notes are not shown again.
    m_notes.clear();
    // Say which file keeps the project from opening, before anything changes.
    if (!platform::FileExists(projectFilePath)) {
        ShowFileMessage(PROJECT_FILE_MISSING_TEXT, projectFilePath, OPEN_DATA_CAPTION);
        return 0;
    }
    if (!IsProjectFileComplete(projectFilePath)) {
        ShowFileMessage(PROJECT_FILE_DAMAGED_TEXT, projectFilePath, OPEN_DATA_CAPTION);
        return 0;
    }
    CProjectState candidate;
    // The paths are derived on a scratch state, so every check below runs before m_state changes.
    candidate.SetProjectFile(projectFilePath);
    const std::string channelFile = candidate.GetFilePath(".chn");
    switch (CheckChannelParamFile(channelFile)) {
    case ChannelParamFileCheck::Missing:
        ShowFileMessage(CHANNEL_FILE_MISSING_TEXT, channelFile, OPEN_DATA_CAPTION);
        return 0;
    case ChannelParamFileCheck::Unreadable:
        ShowFileMessage(CHANNEL_FILE_UNREADABLE_TEXT, channelFile, OPEN_DATA_CAPTION);
        return 0;
    case ChannelParamFileCheck::Damaged:
        ShowFileMessage(CHANNEL_FILE_DAMAGED_TEXT, channelFile, OPEN_DATA_CAPTION);
        return 0;
    case ChannelParamFileCheck::Usable:
        break;
    }
    // A project written for another device type is refused while the current project still stands.
    if (ReadDeviceType(projectFilePath) != m_state.m_nDeviceType) {
        platform::MessageBox(DEVICE_MISMATCH_TEXT, OPEN_DATA_CAPTION,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    m_state.SetProjectFile(projectFilePath);
    m_state.m_bFilledByClient = false; // the user chose it
    SetProjectState(PROJECT_OPENED);
    ReadProjectFile(m_state, projectFilePath);
    SetChannelsPerModule(g_nPriCaseVersion);
    if (m_hooks.showSampleSettings) {
        m_hooks.showSampleSettings(m_state.m_SampleSettings);
    }
    if (!UpdateStoredDataCount(true)) {
        return 0;
    }
    // Data and status files are made sure of only when the stored count is positive.
    if (m_state.m_nTotalDataCount > 0 && m_hooks.ensureSampleDataFiles) {
        m_hooks.ensureSampleDataFiles(m_state);
    }
    // Channel parameters are loaded after the count. Then the scale of every channel from 0 to
    // MAX_CHANNEL_COUNT-1 is updated.
    if (!LoadChannelParamFile(m_state.GetFilePath(".chn"))) {
        return 0;
    }
    for (int channel = 0; channel < MAX_CHANNEL_COUNT; ++channel) {
        UpdateChannelScale(channel);
    }
    const std::string virtualFile = m_state.GetFilePath(".PamNew");
    // The check comes before the read, so a damaged file is moved away first and the read falls
    // back to empty settings.
    SetAsideIfDamaged(virtualFile, IsVirtualChannelFileSound(virtualFile), m_notes);
    ReadVirtualChannelFile(virtualFile, m_state.m_VirtualChannels);
    for (const char* suffix : {".sfc", ".rsc"}) {
        const std::string groupFile = m_state.GetFilePath(suffix);
        // The ".sfc" and ".rsc" files are checked as profile text here and read together by
        // LoadGroupFiles.
        SetAsideIfDamaged(groupFile, IsProfileTextFile(groupFile), m_notes);
    }
    LoadGroupFiles(m_state);
    const std::string moduleFile = m_state.GetModuleInfoPath();
    // The module file is only checked and possibly moved aside here. Nothing in this function
    // reads it.
    SetAsideIfDamaged(moduleFile, IsControllerTableFileSound(moduleFile), m_notes);
    if (m_hooks.loadCompanionFiles) {
        m_hooks.loadCompanionFiles(m_state);
    }
    // The channel bar is rebuilt after every parameter and companion file is in.
    Call(m_hooks.rebuildChannelBar);
    const std::string zerosFile = m_state.GetFilePath(".zer");
    SetAsideIfDamaged(zerosFile, IsProjectZerosFileSound(zerosFile), m_notes,
                      "平衡结果按通道参数文件中的零点打开");
    // Zeros are loaded only when the project file recorded a balance. zerosLoaded runs only when
    // that load succeeds.
    if (m_state.m_bBalanceStatus && LoadProjectZeros(zerosFile, m_state.m_strBalanceTime)) {
        Call(m_hooks.zerosLoaded);
    }
    if (m_hooks.loadWindowLayout) {
        m_hooks.loadWindowLayout(m_state);
    }
    // All notes go into one box, one line each, after the project is fully open. The opening still
    // returns 1.
    if (!m_notes.empty()) {
        std::string text = "项目" + projectFilePath + "的部分文件有问题：";
        for (const std::string& note : m_notes) {
            text += "\n" + note;
        }
        platform::MessageBox(text, OPEN_DATA_CAPTION, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    return 1;
}

void CProjectHandler::CloseProject(bool keepWindows) {
    // The layout is saved first, while the windows still exist.
    if (m_hooks.saveWindowLayout) {
        m_hooks.saveWindowLayout(m_state);
    }
    if (!keepWindows) {
        Call(m_hooks.closeAllWindows);
    }
    if (m_state.HasProjectPath()) {
        // Invalid bar inputs skip only the ".dap" rewrite. Closing writes the project file with
        // WriteProjectFile and does not save the zeros file.
        if (TakeSampleBarSettings()) {
            WriteProjectFile(m_state, m_state.GetFilePath(".dap"));
        }
        SaveChannelParamFile(m_state.GetFilePath(".chn"));
        WriteVirtualChannelFile(m_state.GetFilePath(".PamNew"), m_state.m_VirtualChannels);
        SaveGroupFiles(m_state);
        if (m_hooks.saveCompanionFiles) {
            m_hooks.saveCompanionFiles(m_state);
        }
    }
    ForgetClosedProject(keepWindows);
}

void CProjectHandler::CloseProjectForClient() {
    // A project the client did not fill is forgotten without any file being written.
    if (m_state.m_bFilledByClient) {
        CloseProject(true);
    } else {
        ForgetClosedProject(true);
    }
}

void CProjectHandler::ForgetClosedProject(bool keepWindows) {
    // The state is cleared before PROJECT_NONE is announced. releaseWindows runs only with
    // keepWindows, because otherwise CloseProject has already closed the windows.
    m_state.ClearProject();
    SetProjectState(PROJECT_NONE);
    if (keepWindows) {
        Call(m_hooks.releaseWindows);
    }
    Call(m_hooks.balanceCleared);
    Call(m_hooks.countsCleared);
}
