// Temporary names beside an export's target, the rename that completes it,
// and the message of a failed write.
#include "datafiles/ExportFileCommit.h"

#include "datafiles/RawFile.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// For a target "out/run.txt" the names run "out/.run.txt.<pid>.<n>.tmp"; the process id keeps two
// processes apart, and the static atomic counter keeps calls and threads within one process apart.
// A name already taken moves on to the next counter value, for at most 100 tries.
std::string ClaimExportTempPath(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = platform::FolderOf(target);
    const std::string prefix =
        (folder.empty() ? std::string() : folder + "/") + "." + platform::FileNameOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            platform::Format("%s.%d.%u.tmp", prefix.c_str(), int(::getpid()), counter.fetch_add(1));
        // With O_CREAT and O_EXCL the open fails with EEXIST on a name that exists, so a file some
        // other writer holds is never taken over. The descriptor is closed at once, and the caller
        // opens the file again by its name.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Any other error (missing folder, no permission) would fail the same way under every
        // number, so the search stops here.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool CommitExportFile(const std::string& temp, const std::string& target) {
    if (platform::MoveFile(temp, target))
        return true;
    // When the rename fails, the temporary file is removed so that no stray ".tmp" is left in the
    // folder.
    platform::DeleteFile(temp);
    return false;
}

bool WriteExportFile(const std::string& target, std::string_view bytes) {
    const std::string temp = ClaimExportTempPath(target);
    if (temp.empty())
        return false;
    CRawFile file;
    bool ok = file.Open(temp.c_str(), CRawFile::kWrite | CRawFile::kCreate) != 0 &&
              file.WriteAll(bytes.data(), std::int64_t(bytes.size()));
    // The file is closed before its name is deleted or renamed, on success and on failure alike.
    file.Close();
    if (!ok) {
        platform::DeleteFile(temp);
        return false;
    }
    return CommitExportFile(temp, target);
}

void ReportExportWriteFailure(const std::string& target, const std::string& caption, const char* unfinished) {
    platform::MessageBox(
        platform::Format("文件%s写入失败（磁盘空间不足或无法写入），%s。", target.c_str(), unfinished),
        caption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
