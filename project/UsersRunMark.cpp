// The mark of a user's run in the clients' project folder.
#include "project/UsersRunMark.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "model/CaseSampleBlock.h"
#include "platform/Files.h"
#include "project/ProjectHandler.h"

namespace {

// Hidden, and no file of the project's own: opening, preparing, importing
// and exporting the project never see it.
constexpr char kMarkFile[] = ".qv-users-run";

// A piece of a set a killed write left is no set.
constexpr auto kBlockBytes = static_cast<std::int64_t>(sizeof(CaseSampleBlock));

std::string MarkPath(const std::string& folder) {
    return platform::JoinPath(folder, kMarkFile);
}

// The size of each data file of the project, by file name.
using FileSizes = std::map<std::string, std::int64_t>;

FileSizes DataFileSizes(const std::string& folder, const std::string& name) {
    FileSizes sizes;
    for (const std::string& file : ProjectDataFiles(folder, name))
        sizes[platform::FileNameOf(file)] = platform::FileSize(file);
    return sizes;
}

// The sizes a mark keeps, one file a line: its size, a space, its name. A
// mark without them (written by an earlier version) counts from empty files.
FileSizes ReadMark(const std::string& folder) {
    FileSizes sizes;
    std::ifstream mark(MarkPath(folder), std::ios::binary);
    std::int64_t size = 0;
    std::string file;
    while (mark >> size && mark.get() == ' ' && std::getline(mark, file))
        sizes[file] = size;
    return sizes;
}

} // namespace

void MarkUsersRun(const std::string& folder, const std::string& name) {
    if (HoldsUsersRun(folder, name))
        return;
    std::ofstream mark(MarkPath(folder), std::ios::binary | std::ios::trunc);
    for (const auto& [file, size] : DataFileSizes(folder, name))
        mark << size << ' ' << file << '\n';
}

void ForgetUsersRun(const std::string& folder) {
    platform::DeleteFile(MarkPath(folder));
}

bool HoldsUsersRun(const std::string& folder, const std::string& name) {
    if (!platform::FileExists(MarkPath(folder)))
        return false;
    const FileSizes before = ReadMark(folder);
    for (const auto& [file, size] : DataFileSizes(folder, name)) {
        const auto mark = before.find(file);
        if (size - (mark == before.end() ? 0 : mark->second) >= kBlockBytes)
            return true;
    }
    return false;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}
