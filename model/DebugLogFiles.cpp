// Debug log files and the small file helpers.
#include "model/DebugLogFiles.h"

#include "model/LogFont.h"
#include "platform/DebugLog.h"
#include "platform/Files.h"

#include <mutex>

namespace {

// Set at start-up, read by every thread that logs.
std::mutex g_logFolderMutex;
// Empty means no folder was named yet, which GetLogFolder maps to the program folder.
std::string g_strLogFolder;

} // namespace

void SetLogFolder(const std::string& strFolder) {
    std::lock_guard<std::mutex> lock(g_logFolderMutex);
    g_strLogFolder = strFolder;
}

std::string GetLogFolder() {
    {
        // The string is copied out under the lock; the fallback is fetched after the lock is
        // released.
        std::lock_guard<std::mutex> lock(g_logFolderMutex);
        if (!g_strLogFolder.empty())
            return g_strLogFolder;
    }
    return platform::ProgramFolder();
}

void WriteDebugLog(const std::string& strLine, bool bRecreate) {
    WriteLogFile("Debug", strLine, bRecreate);
}

void WriteLogFile(const std::string& strName, const std::string& strLine, bool bRecreate) {
    // Only WriteDebugLog and WriteLogFile are gated; WriteKeptLogLine writes whatever the setting.
    if (!g_bOutDebugInfo)
        return;
    WriteKeptLogLine(strName, strLine, bRecreate);
}

void WriteKeptLogLine(const std::string& strName, const std::string& strLine, bool bRecreate) {
    // The folder is read for each line, so a folder set later is used from the next line on.
    platform::AppendLogLine(platform::JoinPath(GetLogFolder(), strName + ".txt"), strLine, bRecreate);
}

void ClearReadOnlyAttribute(const std::string& strPath) {
    if (platform::FileExists(strPath) && platform::IsReadOnly(strPath))
        platform::SetReadOnly(strPath, false);
}

int DeleteFolderFiles(const std::string& strFolder) {
    std::vector<platform::FolderEntry> entries = platform::ListFolder(strFolder);
    // 0 whenever the listing comes back empty.
    if (entries.empty())
        return 0;
    for (const platform::FolderEntry& entry : entries) {
        std::string strPath = platform::JoinPath(strFolder, entry.name);
        // The existence check is repeated for each entry; subfolders and their contents are left.
        if (!entry.isFolder && platform::FileExists(strPath))
            platform::DeleteFile(strPath);
    }
    // 1 even if some files could not be deleted, since DeleteFile's result isn't checked.
    return 1;
}

int InitDefaultLogFont(LOGFONT& font) {
    font = LOGFONT{};
    font.lfHeight = 13;
    font.lfWidth = 7;
    font.lfWeight = 400;
    font.lfQuality = 2;
    font.SetFaceName("Arial");
    return 1;
}
