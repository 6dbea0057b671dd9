// The mark of a user's run in the clients' project folder.
#include "project/UsersRunMark.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Files.h"
#include "project/ProjectHandler.h"

namespace {

// Hidden, and no file of the project's own: opening, preparing, importing
// and exporting the project never see it.
constexpr char kMarkFile[] = ".qv-users-run";

std::string MarkPath(const std::string& folder) {
    return platform::JoinPath(folder, kMarkFile);
}

} // namespace

void MarkUsersRun(const std::string& folder) {
    std::ofstream(MarkPath(folder), std::ios::binary) << "1\n";
}

void ForgetUsersRun(const std::string& folder) {
    platform::DeleteFile(MarkPath(folder));
}

bool HoldsUsersRun(const std::string& folder, const std::string& name) {
    return platform::FileExists(MarkPath(folder)) && ProjectHoldsSets(folder, name);
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}
