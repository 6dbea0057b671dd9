// Sample marks: short texts the user attaches to samples during or after a
// run, kept per project in an INI-format ".mrk" file, and the list of mark
// labels a curve window shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_SAMPLE_MARK_COUNT = 65536;
constexpr int SAMPLE_MARK_TEXT_SIZE = 100;

// A mark's text as it is stored and sent: every line break becomes "||".
std::string MarkTextOnOneLine(const std::string& text);
// SampleMarkCount of the file, bounded to 0..MAX_SAMPLE_MARK_COUNT.
int GetSampleMarkCount(const std::string& markPath);
// SampleMark%d for 0..count-1.
std::vector<int> ReadSampleMarkIndexes(const std::string& markPath, int count);
// The text of the mark on a sample, "||" turned back into line breaks.
std::string ReadSampleMarkText(const std::string& markPath, int sampleIndex);
// Writes the count, the index of mark count-1 and, when text is given, the
// text under the sample index (line breaks stored as "||").
void SaveSampleMarks(const std::string& markPath, int count, int sampleIndex, const std::string* text);

// The main frame's side of adding marks during a run. A run's sets may be
// kept in several projects (a split moves the run on to the next): a mark
// goes to the project that holds the marked set, at the project's own number
// of that set.
class CSampleMarkRecorder {
public:
    // A new run starts counting at 0; a run appended to a project continues
    // after the file's marks, so the earlier runs' marks stay. The project
    // held heldBeforeRun sets before the run (an appended run's sets follow them).
    void StartRun(const std::string& markPath, bool append, int heldBeforeRun = 0);
    // The run moves on to a new project from its set runSetsBefore on: the
    // new project's marks start at 0, as a run's that does not append.
    void MoveToProject(const std::string& markPath, int runSetsBefore);
    // The add-mark command on the run's set runIndex: the set and its
    // project are taken now, whenever the text comes.
    void BeginMark(int runIndex);
    // The text arrived: count the mark in its project's file and write it
    // (a second mark on the sample just marked there adds its text to that
    // mark). 1 when written, 0 without a mark begun.
    int AddSampleMark(const std::string& text);

private:
    // A project of the run and where its sets stand in the run.
    struct RunProject {
        std::string strMarkPath;
        int nHeldBeforeRun = 0; // the project's sets before the run's first one
        int nRunSetsBefore = 0; // the run's sets kept in the projects before it
        int nMarkCount = 0;
        int nLastMarkedIndex = -1; // the sample of this run's last mark there
    };
    std::vector<RunProject> m_projects; // in the run's order
    std::size_t m_nPendingProject = 0;
    int m_nPendingIndex = -1; // the project's sample waiting for its text; -1: none
};

// The box of a mark's label on the screen.
struct MarkRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One label of a curve window.
struct SampleMark {
    std::int32_t nValue = 0; // the marked sample
    MarkRect rcTracker;
    // At most SAMPLE_MARK_TEXT_SIZE bytes of the mark's text in GBK (two a
    // Chinese character), never ending inside a character.
    std::string strText;
};

// The labels of one curve window, in order.
class CSampleMarkList {
public:
    void Add(const SampleMark& mark) { m_marks.push_back(mark); }
    void RemoveAt(int index);
    void RemoveAll() { m_marks.clear(); }
    int GetCount() const { return static_cast<int>(m_marks.size()); }
    // FALSE (and mark untouched) when the index is outside the list.
    int GetAt(int index, SampleMark& mark) const;
    int SetAt(int index, const SampleMark& mark);
    std::vector<SampleMark>::const_iterator begin() const { return m_marks.begin(); }
    std::vector<SampleMark>::const_iterator end() const { return m_marks.end(); }

private:
    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    std::vector<SampleMark> m_marks;
};

// Every mark of the file in file order, as a curve window shows them.
CSampleMarkList LoadSampleMarks(const std::string& markPath);
