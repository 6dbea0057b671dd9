// The per-run value files of the virtual channels: project folder + "/" +
// project name + n + ".vit" for virtual channel n (from 1), one float32 per
// stored sample, kept open for the run in a map from index (n - 1).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/RawFile.h"

class CProjectState;

std::string VirtualChannelValueFilePath(const CProjectState& state, int channel);

class CVirtualChannelValueFiles {
public:
    CVirtualChannelValueFiles() = default;
    ~CVirtualChannelValueFiles() { Close(); }
    CVirtualChannelValueFiles(const CVirtualChannelValueFiles&) = delete;
    CVirtualChannelValueFiles& operator=(const CVirtualChannelValueFiles&) = delete;

    // Opens one file per virtual channel: created empty for a new run (or
    // when missing), otherwise positioned after the project's stored
    // samples. A file that cannot be opened is left out. Returns the number
    // of files open; files still open from before are released first.
    int Open(const CProjectState& state);
    // Releases every open file object (and forgets a switch not yet made);
    // the files on disk stay.
    void Close();
    // Appends one value to the file of a virtual channel index; 0 when that
    // file is not open or the write fails.
    int Append(int index, float value);
    // Appends one set's values by index, in the next project's files once a
    // switch is due; returns the values written.
    int AppendSet(const std::map<int, float>& values);
    // A run moves on to the project of `next`: the open files continue in
    // new files of that project once they hold `at` values, the sets the
    // ending project keeps, so that a set still in process lands beside the
    // samples it came from. Right away when they hold as many already. A
    // switch made while an earlier one waits follows it: its `at` counts the
    // values of the project the earlier one opens.
    void SwitchAt(std::int64_t at, const CProjectState& next);
    int GetOpenCount() const { return static_cast<int>(m_files.size()); }

private:
    void OpenFiles(const std::vector<std::string>& paths, bool append, std::int64_t stored);
    void CloseFiles();
    // Moves on to the next project's files once they hold the switch's count.
    void SwitchIfDue();

    std::map<int, std::unique_ptr<CRawFile>> m_files;
    std::int64_t m_nRecords = 0; // values each open file holds, from the project's first set
    // The next projects' files and the counts at which they take over, the
    // oldest first.
    struct PendingSwitch {
        std::vector<std::string> paths;
        std::int64_t at = 0;
    };
    std::deque<PendingSwitch> m_next;
};
