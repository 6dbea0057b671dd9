// The mark a split leaves in the project it makes until a set reaches it:
// a program killed before that leaves an empty project, which the next
// start takes back as the run's stop would have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SplitProjectMark {
    std::int32_t number = 0;       // the sequence number the project took
    std::string name;              // the project's name
    std::string closedProjectFile; // the project the split closed
};

void WriteSplitProjectMark(const std::string& folder, const SplitProjectMark& mark);
std::optional<SplitProjectMark> ReadSplitProjectMark(const std::string& folder);
void RemoveSplitProjectMark(const std::string& folder);
// The project a split made goes with its own files and its mark, its timer
// trace to the project the split closed; its folder too, unless something
// else is left in it.
void RemoveSplitProject(const std::string& folder, const SplitProjectMark& mark);
// At a start: every marked project of the storage path that holds no set
// goes; one that holds sets keeps them and loses its mark. The numbers of
// the projects that went.
std::vector<std::int32_t> TakeBackEmptySplitProjects(const std::string& storagePath);
