// The program folder's hold: a lock on a hidden file of the folder.
#include "project/ProgramFolderHold.h"

#include "platform/Files.h"

std::string CProgramFolderHold::LockFilePath(const std::string& programFolder) {
    return platform::JoinPath(programFolder, ".qv-program.lock");
}

bool CProgramFolderHold::Take(const std::string& programFolder) {
    // Readable by every user: another user's start finds the holder named.
    return m_lock.AcquireFile(LockFilePath(programFolder), 0644);
}

ProgramFolderHolder CProgramFolderHold::GetHolder() const {
    return {m_lock.GetHolderPid(), m_lock.GetHolderProgram(), m_lock.GetHolderLogin()};
}
