// The mark a split leaves in the project it makes until a set of it is on
// disk: a program killed before that leaves an empty project, which the
// next start takes back as the run's stop would have. The run that stores
// in the project holds a lock on its mark for as long as the mark is there:
// no start of any program (another desktop login, another user with the
// same storage path) takes back a project a running program holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLock.h"

struct SplitProjectMark {
    std::int32_t number = 0;       // the sequence number the project took
    std::string name;              // the project's name
    std::string closedProjectFile; // the project the split closed
};

// Writes the mark and gives its lock, held; not held when the mark could
// not be written.
platform::FileLock WriteSplitProjectMark(const std::string& folder, const SplitProjectMark& mark);
std::optional<SplitProjectMark> ReadSplitProjectMark(const std::string& folder);
void RemoveSplitProjectMark(const std::string& folder);
// The project a split made goes with its own files and its mark, its timer
// trace to the project the split closed; its folder too, unless something
// else is left in it.
void RemoveSplitProject(const std::string& folder, const SplitProjectMark& mark);
// At a start: every marked project of the storage path whose mark no
// running program holds: one that holds no set goes; one that holds sets
// keeps them, counted in its project file as far as a unit holds them, and
// loses its mark. The numbers of the projects that went.
std::vector<std::int32_t> TakeBackEmptySplitProjects(const std::string& storagePath);
