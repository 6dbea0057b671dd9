// An exclusive lock on a file, held for as long as its holder lives or
// until it lets it go, never waited for: whoever finds it held leaves what
// it guards alone. The lock ends with the process, however it ends (a
// killed program holds nothing), and works between users who can read the
// file.
#pragma once

#include <string>

namespace platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks the file (made when missing) and writes it afresh with the bytes
    // while locked; false when another holder has it or it could not be
    // made or written.
    bool Create(const std::string& path, const std::string& bytes = {});
    // Locks the file that is there; false when there is none, it cannot be
    // read, another holder has it, or it went (or was replaced) meanwhile.
    bool Lock(const std::string& path);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
