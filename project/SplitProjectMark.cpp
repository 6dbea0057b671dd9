// The mark of a split's project that holds no set yet, and its take-back.
#include "project/SplitProjectMark.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "datafiles/SampleFileFormat.h"
#include "model/CaseSampleBlock.h"
#include "model/FrameValues.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "project/ProjectHandler.h"

namespace {

// Hidden, and no file of the project's own: opening, importing and
// exporting the project never see it.
constexpr char kMarkFile[] = ".qv-split";

std::string MarkPath(const std::string& folder) {
    return platform::JoinPath(folder, kMarkFile);
}

constexpr auto kBlockBytes = static_cast<std::int64_t>(sizeof(CaseSampleBlock));
constexpr auto kStatusBytes = static_cast<std::int64_t>(sizeof(SampleStatusRecord));

// A project a killed run left with some units' sets: its project file counts
// what the fullest unit holds (in its data and status files both), so that
// it opens with them, and the units behind show no value there.
void CountKeptSets(const std::string& folder, const std::string& name) {
    std::int64_t most = 0;
    for (const std::string& data : ProjectDataFiles(folder, name)) {
        const std::int64_t status = platform::FileSize(platform::ReplaceExtension(data, ".stu"));
        most = std::max(most, std::min(platform::FileSize(data) / kBlockBytes, status / kStatusBytes));
    }
    const std::string projectFile = platform::JoinPath(folder, name + ".dap");
    const auto kept = static_cast<int>(std::min<std::int64_t>(most, INT32_MAX));
    if (platform::FileExists(projectFile) &&
        platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", 0, projectFile) < kept)
        platform::WritePrivateProfileString("SystemParam", "TotalDataCount", std::to_string(kept),
                                            projectFile);
}

} // namespace

platform::FileLock WriteSplitProjectMark(const std::string& folder, const SplitProjectMark& mark) {
    std::ostringstream text;
    text << mark.number << '\n' << mark.name << '\n' << mark.closedProjectFile << '\n';
    platform::FileLock lock;
    lock.Create(MarkPath(folder), text.str());
    return lock;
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
        // A mark held is a running program's live split: its project is
        // that program's to keep or take back. The lock is kept until the
        // mark is gone.
        platform::FileLock lock;
        if (!lock.Lock(MarkPath(folder)))
            continue;
        const std::optional<SplitProjectMark> mark = ReadSplitProjectMark(folder);
        if (!mark) {
            RemoveSplitProjectMark(folder); // a mark no longer readable names nothing
            continue;
        }
        if (ProjectHoldsSets(folder, mark->name)) {
            CountKeptSets(folder, mark->name);
            RemoveSplitProjectMark(folder);
            continue;
        }
        RemoveSplitProject(folder, *mark);
        numbers.push_back(mark->number);
    }
    return numbers;
}
