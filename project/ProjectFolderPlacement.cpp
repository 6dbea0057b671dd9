// Writing a new project folder beside its place, then moving it there.
#include "project/ProjectFolderPlacement.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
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

// A hidden ".NAME.new" folder: the staging folder of a project.
bool IsStagingFolder(const platform::FolderEntry& entry) {
    const std::string& name = entry.name;
    constexpr std::string_view kSuffix = ".new";
    return entry.isFolder && name.size() > kSuffix.size() + 1 && name.front() == '.' &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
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
    RemoveStagingFolders(platform::FolderOf(folder)); // what a program that died meanwhile left
    if (!platform::CreateFolder(staging))
        return false;
    write(staging);
    if (platform::MoveFile(staging, folder))
        return true;
    const bool moved = platform::FolderExists(folder) && MoveFilesInto(staging, folder);
    RemoveFolder(staging);
    return moved;
}

void RemoveStagingFolders(const std::string& parent) {
    // A staging folder never took a set: a split stores in a project only
    // once its folder is in place.
    for (const platform::FolderEntry& entry : platform::ListFolder(parent)) {
        if (IsStagingFolder(entry))
            RemoveFolder(platform::JoinPath(parent, entry.name));
    }
}
