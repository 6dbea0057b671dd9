// Stored-sample counts of the current project and their status-bar texts.
#include "project/ProjectHandler.h"

#include <algorithm>

#include "datafiles/SampleFileFormat.h"
#include "datafiles/StoredRunCheck.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "project/SettingsFileCheck.h"

namespace {

// Every message here uses the application title, one OK button and the exclamation icon.
void ShowMessage(const char* text) {
    platform::MessageBox(text, g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Counts whole records only, dropping any remainder: 1000 bytes of 96-byte records gives 10. A
// missing or empty file, or a record size of 0, gives 0.
std::int64_t RecordsIn(const std::string& path, std::int64_t recordSize) {
    const std::int64_t size = platform::FileSize(path);
    return (size > 0 && recordSize > 0) ? size / recordSize : 0;
}

int ClampCount(std::int64_t count) {
    return static_cast<int>(std::min<std::int64_t>(count, INT32_MAX));
}

} // namespace

// The check is given only the recorded set count, with no trimming or setting aside. It always
// returns 1.
int CProjectHandler::GetCaseFilesDataCount(int& count) const {
    StoredRunRepair look;
    look.nRecordedSets = m_state.m_nTotalDataCount;
    count = ClampCount(
        CheckCaseRunFiles(m_state, g_CaseList, std::clamp<int>(g_nCaseCount, 0, MAX_CASE_COUNT), look)
            .nWholeSets);
    return 1;
}

// Opening lets the check trim cut records and set files aside, and the check's notes are added to
// m_notes. A later call only recounts.
int CProjectHandler::UpdateStoredDataCount(bool opening) {
    if (g_bPerCaseFiles) {
        StoredRunRepair repair;
        repair.nRecordedSets = m_state.m_nTotalDataCount;
        if (opening) {
            // The user is told of each file in the opening's message.
            repair.trimCutRecords = true;
            repair.keepAside = KeepFileAside;
        }
        const StoredRunCheck check =
            CheckCaseRunFiles(m_state, g_CaseList, std::clamp<int>(g_nCaseCount, 0, MAX_CASE_COUNT), repair);
        m_state.m_nTotalDataCount = ClampCount(check.nWholeSets);
        m_notes.insert(m_notes.end(), check.notes.begin(), check.notes.end());
        return 1;
    }
    // The single-file form needs both the .dat and the .stu path; a missing one is reported and 0
    // returned.
    const std::string dataPath = m_state.GetFilePath(".dat");
    const std::string statusPath = m_state.GetFilePath(".stu");
    if (dataPath.empty()) {
        ShowMessage("数据文件不存在!");
        return 0;
    }
    if (statusPath.empty()) {
        ShowMessage("状态文件不存在!");
        return 0;
    }
    // One frame holds a CaseSampleBlock for each case. A negative case count counts as 0, which
    // makes the frame size 0, so the sample count is 0 and 0 is returned.
    const std::int64_t frameSize = std::int64_t(sizeof(CaseSampleBlock)) * std::max<int>(g_nCaseCount, 0);
    const std::int64_t samples = RecordsIn(dataPath, frameSize);
    const std::int64_t records = RecordsIn(statusPath, sizeof(SampleStatusRecord));
    // Only samples that have both data and a status count: 10 frames and 9 status records give 9.
    const std::int64_t count = std::min(samples, records);
    // An empty result leaves the recorded total unchanged.
    if (count <= 0) {
        return 0;
    }
    m_state.m_nTotalDataCount = ClampCount(count);
    return 1;
}

// While acquiring, and for kind 5, both panes show numbers. Without a project, or when it is only
// prepared, the panes show bare labels. Kinds 1–2 show a count, kinds 3–4 a batch, and any other
// kind empties both panes.
std::pair<std::string, std::string> DataCountPaneTexts(int kind, int count, int total, bool acquiring,
                                                       int projectState) {
    if (acquiring || kind == 5) {
        return {platform::Format("当前采集到数据个数:%d", count),
                platform::Format("当前项目数据总数:%d", total)};
    }
    if (projectState == PROJECT_NONE || projectState == PROJECT_PREPARED) {
        return {"当前窗口数据计数", "当前项目数据总数"};
    }
    if (kind == 1 || kind == 2) {
        return {platform::Format("当前窗口数据个数:%d", count),
                platform::Format("当前项目数据总数:%d", total)};
    }
    if (kind == 3 || kind == 4) {
        return {platform::Format("当前窗口数据批次:%d", count),
                platform::Format("当前项目数据总数:%d", total)};
    }
    return {"", ""};
}
