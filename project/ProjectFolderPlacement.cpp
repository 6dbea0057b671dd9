// Writing a new project folder beside its place, then moving it there.
#include "project/ProjectFolderPlacement.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/FileLock.h"
#include "platform/Files.h"

namespace {

// The file by which a staging folder is known as the program's own: a
// user's hidden folder of the same look never holds it. It goes before the
// folder takes the project's place. The program placing the folder holds a
// lock on it: another program's start or placing leaves the folder alone.
constexpr char kStagingMarker[] = ".qv-staging";

// A fresh hidden ".NAME.new" folder beside the project folder, with its
// marker, locked; a folder of that name that is not the program's is left
// alone and the next free ".NAME.N.new" taken. Empty when none could be made.
std::string MakeStagingFolder(const std::string& folder, platform::FileLock& marker) {
    const std::string parent = platform::FolderOf(folder), name = platform::FileNameOf(folder);
    if (!platform::CreateFolder(parent))
        return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string staging = platform::JoinPath(
            parent, "." + name + (attempt == 0 ? "" : "." + std::to_string(attempt)) + ".new");
        std::error_code ec;
        if (!std::filesystem::create_directory(staging, ec)) {
            if (ec)
                return {};
            continue; // taken
        }
        if (marker.Create(platform::JoinPath(staging, kStagingMarker)))
            return staging;
        std::filesystem::remove(staging, ec);
        return {};
    }
    return {};
}

void RemoveFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A hidden ".NAME.new" folder that holds the marker: a staging folder the
// program made. Locked by the caller when no running program places it.
bool IsStagingFolder(const std::string& parent, const platform::FolderEntry& entry,
                     platform::FileLock& marker) {
    const std::string& name = entry.name;
    constexpr std::string_view kSuffix = ".new";
    return entry.isFolder && name.size() > kSuffix.size() + 1 && name.front() == '.' &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0 &&
           marker.Lock(platform::JoinPath(platform::JoinPath(parent, name), kStagingMarker));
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
    RemoveStagingFolders(platform::FolderOf(folder)); // what a program that died meanwhile left
    platform::FileLock marker;
    const std::string staging = MakeStagingFolder(folder, marker);
    if (staging.empty())
        return false;
    write(staging);
    // Killed from here on, the folder is no longer known as staged: it is
    // the whole project by then, in a hidden folder, and no file is lost.
    platform::DeleteFile(platform::JoinPath(staging, kStagingMarker));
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
        platform::FileLock marker;
        if (IsStagingFolder(parent, entry, marker))
            RemoveFolder(platform::JoinPath(parent, entry.name));
    }
}
