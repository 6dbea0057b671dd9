// What the per-case data and status files of an opened project hold: the
// number of sample sets the project shows, and a line naming each file that
// is missing, damaged, shorter or longer than that (no line when none of the
// files exists and the project recorded no set: nothing was stored).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CProjectState;

struct StoredRunCheck {
    std::int64_t nWholeSets = 0;
    std::vector<std::string> notes;
};

// What the check may do on disk and what it goes by.
struct StoredRunRepair {
    // The sets the project recorded at the last orderly end of a run: a
    // file that holds fewer lost its end; files that hold more are a run
    // cut short, whose sets count as far as every case holds them.
    std::int64_t nRecordedSets = 0;
    // A record cut at a file's end (a run killed in a write) is cut off, so
    // that the file ends on whole records and a continued run follows them.
    bool trimCutRecords = false;
    // Moves a damaged file out of the readers' way and returns its new
    // name ("" when it stays); without it damaged files stay where they are.
    std::function<std::string(const std::string& path)> keepAside;
};

// The cases are units[0 .. count); their files are named by the project. A
// missing or damaged file of one case leaves the other cases' sets counted:
// the readers show that case's values as no value.
StoredRunCheck CheckCaseRunFiles(const CProjectState& project, const int* units, int count,
                                 const StoredRunRepair& repair = {});
