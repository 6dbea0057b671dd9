// Writing a new project folder beside its place, then moving it there.
#include "project/ProjectFolderPlacement.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"

namespace {

std::string StagingFolder(const std::string& folder) {
    return platform::JoinPath(platform::FolderOf(folder), "." + platform::FileNameOf(folder) + ".new");
}

void RemoveFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool IsProjectFile(const platform::FolderEntry& entry) {
    return platform::ExtensionOf(entry.name) == ".dap";
}

// The project file goes last, so the folder is a project only once every
// other file is there.
bool MoveFilesInto(const std::string& staging, const std::string& folder) {
    std::vector<platform::FolderEntry> entries = platform::ListFolder(staging);
    std::stable_partition(entries.begin(), entries.end(),
                          [](const platform::FolderEntry& entry) { return !IsProjectFile(entry); });
    for (const platform::FolderEntry& entry : entries) {
        if (!platform::MoveFile(platform::JoinPath(staging, entry.name),
                                platform::JoinPath(folder, entry.name)))
            return false;
    }
    return true;
}

} // namespace

bool PlaceProjectFolder(const std::string& folder, const std::function<void(const std::string&)>& write) {
    const std::string staging = StagingFolder(folder);
    RemoveFolder(staging); // what a program that died meanwhile left
    if (!platform::CreateFolder(staging))
        return false;
    write(staging);
    if (platform::MoveFile(staging, folder))
        return true;
    const bool moved = platform::FolderExists(folder) && MoveFilesInto(staging, folder);
    RemoveFolder(staging);
    return moved;
}
