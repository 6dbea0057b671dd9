// The mark file and the mark list.
#include "project/SampleMarks.h"

#include <algorithm>

#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

constexpr const char* MARK_SECTION = "SampleMark";
constexpr const char* INFO_SECTION = "SampleMarkInfo";
// Marks are read with a 128-byte buffer, so at most 127 bytes of stored text come back.
constexpr std::size_t MARK_TEXT_READ_SIZE = 128; // 127 bytes and the terminator

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not scanned again. For example, "a\nb" with "\n" replaced by "||" gives "a||b".
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

} // namespace

std::string MarkTextOnOneLine(const std::string& text) {
    // One line a key: a lone "\n" or "\r" must not end the value either.
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", "||"), "\n", "||"), "\r", "||");
}

int GetSampleMarkCount(const std::string& markPath) {
    // An absent or negative count reads as 0, and a larger one is cut to MAX_SAMPLE_MARK_COUNT.
    return std::clamp(platform::GetPrivateProfileInt(MARK_SECTION, "SampleMarkCount", 0, markPath), 0,
                      MAX_SAMPLE_MARK_COUNT);
}

std::vector<int> ReadSampleMarkIndexes(const std::string& markPath, int count) {
    std::vector<int> indexes;
    // The count is capped again here, and a count of 0 or less gives an empty list.
    for (int i = 0; i < std::min(count, MAX_SAMPLE_MARK_COUNT); ++i) {
        indexes.push_back(
            platform::GetPrivateProfileInt(MARK_SECTION, platform::Format("SampleMark%d", i), 0, markPath));
    }
    return indexes;
}

std::string ReadSampleMarkText(const std::string& markPath, int sampleIndex) {
    // Every "||" comes back as "\r\n", including one the user typed.
    return ReplaceAll(platform::GetPrivateProfileString(INFO_SECTION,
                                                        platform::Format("SampleMarkInfo%d", sampleIndex), "",
                                                        MARK_TEXT_READ_SIZE, markPath),
                      "||", "\r\n");
}

void SaveSampleMarks(const std::string& markPath, int count, int sampleIndex, const std::string* text) {
    // The count is written first, then slot count-1 gets the sample index. The text is keyed by
    // sample index, not by slot, so two slots on one sample share a single text.
    platform::WritePrivateProfileString(MARK_SECTION, "SampleMarkCount", platform::Format("%d", count),
                                        markPath);
    platform::WritePrivateProfileString(MARK_SECTION, platform::Format("SampleMark%d", count - 1),
                                        platform::Format("%d", sampleIndex), markPath);
    if (text) {
        platform::WritePrivateProfileString(INFO_SECTION, platform::Format("SampleMarkInfo%d", sampleIndex),
                                            MarkTextOnOneLine(*text), markPath);
    }
}

CSampleMarkList LoadSampleMarks(const std::string& markPath) {
    CSampleMarkList marks;
    for (const int index : ReadSampleMarkIndexes(markPath, GetSampleMarkCount(markPath))) {
        SampleMark mark;
        mark.nValue = index;
        // The text is cut to SAMPLE_MARK_TEXT_SIZE GBK bytes for the label.
        mark.strText = platform::CutToGbkLength(ReadSampleMarkText(markPath, index), SAMPLE_MARK_TEXT_SIZE);
        marks.Add(mark);
    }
    return marks;
}

void CSampleMarkRecorder::StartRun(const std::string& markPath, bool append, int heldBeforeRun) {
    m_projects.clear();
    // A run that does not append starts its count at 0, so its first mark writes count 1 into slot
    // 0. An appending run continues from the file's count, after the heldBeforeRun sets.
    m_projects.push_back({markPath, append ? std::max(heldBeforeRun, 0) : 0, 0,
                          append ? GetSampleMarkCount(markPath) : 0, -1});
    // With -1, AddSampleMark does nothing until BeginMark has run.
    m_nPendingIndex = -1;
}

void CSampleMarkRecorder::MoveToProject(const std::string& markPath, int runSetsBefore) {
    m_projects.push_back({markPath, 0, std::max(runSetsBefore, 0), 0, -1});
}

void CSampleMarkRecorder::BeginMark(int runIndex) {
    if (m_projects.empty())
        return;
    // The sets of a project the run has just moved on to may still be on
    // their way: until the run has counted up to them, the newest set is
    // the project's before.
    std::size_t p = m_projects.size() - 1;
    // For example, with projects starting at run sets 0 and 500: run index 499 falls back to
    // project 0, and 520 gives project 1 at index 0 + 20 = 20.
    while (p > 0 && runIndex < m_projects[p].nRunSetsBefore)
        --p;
    const RunProject& project = m_projects[p];
    m_nPendingProject = p;
    // For example, if project 0 was appended to with 1000 sets held before the run, run index 499
    // becomes sample 1499.
    m_nPendingIndex = project.nHeldBeforeRun + std::max(runIndex - project.nRunSetsBefore, 0);
}

int CSampleMarkRecorder::AddSampleMark(const std::string& text) {
    if (m_nPendingIndex < 0 || m_nPendingProject >= m_projects.size())
        return 0;
    RunProject& project = m_projects[m_nPendingProject];
    const std::string& markPath = project.strMarkPath;
    // The count stays the same, and the stored text, read back at most 127 bytes, gets the new
    // text on a new line.
    if (project.nMarkCount > 0 && m_nPendingIndex == project.nLastMarkedIndex) {
        // The file keeps one text a sample: a second mark on the sample
        // just marked adds its text on a line of its own.
        const std::string both = ReadSampleMarkText(markPath, m_nPendingIndex) + "\r\n" + text;
        platform::WritePrivateProfileString(INFO_SECTION,
                                            platform::Format("SampleMarkInfo%d", m_nPendingIndex),
                                            MarkTextOnOneLine(both), markPath);
        return 1;
    }
    // At the cap the count stops growing, and the new mark takes slot count-1 in place of that
    // slot's earlier index.
    if (project.nMarkCount < MAX_SAMPLE_MARK_COUNT) {
        ++project.nMarkCount;
    }
    SaveSampleMarks(markPath, project.nMarkCount, m_nPendingIndex, &text);
    project.nLastMarkedIndex = m_nPendingIndex;
    return 1;
}

void CSampleMarkList::RemoveAt(int index) {
    // An index outside the list is ignored.
    if (IsValidIndex(index)) {
        m_marks.erase(m_marks.begin() + index);
    }
}

int CSampleMarkList::GetAt(int index, SampleMark& mark) const {
    // On failure the mark passed in is left as it was.
    if (!IsValidIndex(index)) {
        return 0;
    }
    mark = m_marks[static_cast<std::size_t>(index)];
    return 1;
}

int CSampleMarkList::SetAt(int index, const SampleMark& mark) {
    if (!IsValidIndex(index)) {
        return 0;
    }
    m_marks[static_cast<std::size_t>(index)] = mark;
    return 1;
}
