// Who holds a program folder. One running program a program folder, whoever
// starts it and from whichever desktop login: the files of the folder (the
// settings, the channel tables, the layout, the logs) are that program's.
// A start asks before it writes anything there; a refused start learns
// which program holds the folder, and nothing it does touches the folder.
#pragma once

#include "platform/InstanceLock.h"

#include <string>

// The program that holds a folder, as its hold records it.
struct ProgramFolderHolder {
    int pid = 0;         // its process (0 when not known)
    std::string program; // its program file
    std::string login;   // the desktop login it runs in, empty outside one
};

class CProgramFolderHold {
public:
    // The hold's lock file, hidden in the folder.
    static std::string LockFilePath(const std::string& programFolder);

    // True when this program now holds the folder; false when another holds
    // it (GetHolder) or the hold could not be made (GetError).
    bool Take(const std::string& programFolder);
    void Release() { m_lock.Release(); }
    bool IsHeld() const { return m_lock.IsHeld(); }

    const std::string& GetError() const { return m_lock.GetError(); }
    ProgramFolderHolder GetHolder() const;

private:
    platform::InstanceLock m_lock;
};
