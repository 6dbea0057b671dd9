// The mark of a split's project that holds no set yet, and its take-back.
#include "project/SplitProjectMark.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/FrameValues.h"
#include "platform/Files.h"
#include "project/ProjectHandler.h"

namespace {

// Hidden, and no file of the project's own: opening, importing and
// exporting the project never see it.
constexpr char kMarkFile[] = ".qv-split";

std::string MarkPath(const std::string& folder) {
    return platform::JoinPath(folder, kMarkFile);
}

// Whether any data file of the project holds a byte.
bool HoldsSets(const std::string& folder, const std::string& name) {
    for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
        if (!entry.isFolder && platform::ExtensionOf(entry.name) == ".dat" &&
            IsProjectOwnFile(name, entry.name) &&
            platform::FileSize(platform::JoinPath(folder, entry.name)) > 0)
            return true;
    }
    return false;
}

} // namespace

void WriteSplitProjectMark(const std::string& folder, const SplitProjectMark& mark) {
    std::ofstream(MarkPath(folder), std::ios::binary) << mark.number << '\n'
                                                      << mark.name << '\n'
                                                      << mark.closedProjectFile << '\n';
}

std::optional<SplitProjectMark> ReadSplitProjectMark(const std::string& folder) {
    std::ifstream file(MarkPath(folder), std::ios::binary);
    SplitProjectMark mark;
    std::string number;
    if (!std::getline(file, number) || !std::getline(file, mark.name) ||
        !std::getline(file, mark.closedProjectFile) || mark.name.empty())
        return std::nullopt;
    try {
        mark.number = std::stoi(number);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return mark;
}

void RemoveSplitProjectMark(const std::string& folder) {
    platform::DeleteFile(MarkPath(folder));
}

void RemoveSplitProject(const std::string& folder, const SplitProjectMark& mark) {
    DeleteProjectOwnFiles(folder, mark.name);
    const std::string closedFolder = platform::FolderOf(mark.closedProjectFile);
    if (!closedFolder.empty() && closedFolder != folder)
        MoveRunLogs(folder, closedFolder);
    RemoveSplitProjectMark(folder);
    std::error_code ignored; // a folder that holds anything else stays
    std::filesystem::remove(folder, ignored);
}

std::vector<std::int32_t> TakeBackEmptySplitProjects(const std::string& storagePath) {
    std::vector<std::int32_t> numbers;
    for (const platform::FolderEntry& entry : platform::ListFolder(storagePath)) {
        if (!entry.isFolder)
            continue;
        const std::string folder = platform::JoinPath(storagePath, entry.name);
        const std::optional<SplitProjectMark> mark = ReadSplitProjectMark(folder);
        if (!mark) {
            RemoveSplitProjectMark(folder); // a mark no longer readable names nothing
            continue;
        }
        if (HoldsSets(folder, mark->name)) {
            RemoveSplitProjectMark(folder);
            continue;
        }
        RemoveSplitProject(folder, *mark);
        numbers.push_back(mark->number);
    }
    return numbers;
}
