// Deciding and carrying out the split of a long run.
#include "project/StorageSplit.h"
#include "project/StorageSizeRule.h"

#include <algorithm>

#include "datafiles/SampleFileFormat.h"
#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/ProjectClock.h"
#include "model/ProjectState.h"
#include "platform/Files.h"
#include "project/BalanceResults.h"
#include "project/ChannelParamFile.h"
#include "project/ProjectFile.h"
#include "project/ProjectFolderPlacement.h"
#include "project/ProjectHandler.h"
#include "project/SplitProjectMark.h"

bool IsSizeLimitReached(const CProjectState& state, const StorageRuleSettings& rule) {
    const std::int64_t limit = std::int64_t(rule.StoreValue) << 20;
    auto reached = [&](const std::string& path) {
        const std::int64_t size = platform::FileSize(path);
        return size >= 0 && size >= limit;
    };
    for (int slot = 0; slot < std::min<int>(g_nCaseCount, MAX_CASE_COUNT); ++slot) {
        if (reached(state.GetCaseFilePath(g_CaseList[slot], ".dat"))) {
            return true;
        }
    }
    return reached(state.GetFilePath(".dat"));
}

bool IsProjectFull(const CProjectState& state, const StorageRuleSettings& rule) {
    return rule.bAutoName != 0 && rule.StoreType == STORE_BY_SIZE_MB && IsSizeLimitReached(state, rule);
}

namespace {
std::int32_t ClampedCount(std::int64_t sets) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sets, 0, INT32_MAX));
}

// Whether the project opens with a set of the run: every unit's data and
// status files on disk hold one. Sets gathered for a later write are not
// there yet.
bool HoldsSetOnDisk(const CProjectState& state) {
    const int units = std::min<int>(g_nCaseCount, MAX_CASE_COUNT);
    const auto holds = [&](int unit, const char* extension, std::size_t record) {
        return platform::FileSize(state.GetCaseFilePath(unit, extension)) >=
               static_cast<std::int64_t>(record);
    };
    for (int slot = 0; slot < units; ++slot) {
        const int unit = g_CaseList[slot];
        if (!holds(unit, ".dat", sizeof(CaseSampleBlock)) || !holds(unit, ".stu", sizeof(SampleStatusRecord)))
            return false;
    }
    return units > 0;
}
} // namespace

CStorageSplitter::CStorageSplitter(CProjectState& state, StorageRuleSettings& rule,
                                   const IProjectClock& clock, IRunFileSwitch& files, StorageSplitHooks hooks)
    : m_state(state), m_rule(rule), m_clock(clock), m_files(files), m_hooks(std::move(hooks)) {}

void CStorageSplitter::StartStoragePeriod() {
    m_state.m_tStoragePeriodStart = m_clock.NowTimeT();
    m_bSizeSplitFailed = false;
    m_lastSplit.reset();
    m_endedIn.reset();
}

bool CStorageSplitter::IsSizeLimitReached() const {
    return ::IsSizeLimitReached(m_state, m_rule);
}

int CStorageSplitter::IsStorageSplitDue() const {
    std::int64_t unit = 0;
    switch (m_rule.StoreType) {
    case STORE_BY_SIZE_MB:
        return !m_bSizeSplitFailed && IsSizeLimitReached() ? 1 : 0;
    case STORE_BY_HOURS:
        unit = 3600;
        break;
    case STORE_BY_MINUTES:
        unit = 60;
        break;
    case STORE_BY_SECONDS:
        unit = 1;
        break;
    default:
        return 0;
    }
    return (m_clock.NowTimeT() - m_state.m_tStoragePeriodStart >= std::int64_t(m_rule.StoreValue) * unit) ? 1
                                                                                                          : 0;
}

void CStorageSplitter::UnmarkOnceStored() {
    if (m_lastSplit && m_lastSplit->marked && HoldsSetOnDisk(m_state))
        Unmark(m_state.m_strProjectFolder);
}

void CStorageSplitter::Unmark(const std::string& folder) {
    if (!m_lastSplit || !m_lastSplit->marked)
        return;
    // The mark goes before its lock: no start finds it unheld.
    RemoveSplitProjectMark(folder);
    m_lastSplit->markLock.Release();
    m_lastSplit->marked = false;
}

SplitResult CStorageSplitter::SplitStorageIfDue() {
    UnmarkOnceStored();
    // The files only grow until the hold: a project that holds a set now
    // closes with it.
    if (!m_rule.bAutoName || !IsStorageSplitDue() || m_files.RunFileRecords() <= 0) {
        return SplitResult::NotDue;
    }
    // The name comes first: without one the run simply goes on storing in
    // the current project, which nothing has touched yet. A time split is
    // tried again one period later.
    AutoNameContext context = m_nameContext;
    context.pClock = &m_clock;
    // The rule's next number is saved once the project's folder is in
    // place: killed before, the program takes the same number at its next
    // start rather than skip it.
    context.pProfile = nullptr;
    context.nCaseCount = g_nCaseCount;
    std::string folder;
    std::string name;
    const std::int32_t number = m_rule.iStartNum;
    if (!MakeAutoProjectName(m_rule, context, folder, name, &m_strNameFailure)) {
        PutOffSplit();
        return SplitResult::NameFailed;
    }
    if (m_hooks.saveLayout) {
        m_hooks.saveLayout(m_state);
    }

    // The new project is whole before the run stores in it, and the project
    // that ends is counted before the new one appears: the run's files stand
    // still from the count on until they move on to the new project.
    bool held = false;
    std::int64_t kept = 0;
    const SplitProjectMark mark{number, name, m_state.GetFilePath(".dap")};
    platform::FileLock markLock;
    const bool placed = PlaceProjectFolder(folder, [&](const std::string& staging) {
        WriteNewProjectFiles(staging, name);
        markLock = WriteSplitProjectMark(staging, mark);
        held = true;
        kept = m_files.HoldRunFiles();
        CountEndingProject(kept);
    });
    if (!placed) {
        if (held) {
            m_files.ReleaseRunFiles();
        }
        GiveBackNumber(number);
        m_strNameFailure = "获取自动命名路径失败!\n项目" + folder + "无法在存储路径" +
                           platform::FolderOf(folder) + "中建立（无法写入）";
        PutOffSplit();
        return SplitResult::NameFailed;
    }
    if (m_nameContext.pProfile != nullptr)
        SaveStorageRule(*m_nameContext.pProfile, m_rule);
    // The project the split closes is counted: its sets are on their way
    // to it, and it is no project without sets that a start may take back.
    Unmark(m_state.m_strProjectFolder);
    LastSplit split{mark, ClampedCount(kept), m_state.m_bAppendData, true, std::move(markLock)};
    if (m_lastSplit)
        split.closedMadeBy = SplitMade{m_lastSplit->mark, m_state.m_strProjectFolder};
    m_files.SwitchRunFiles(m_state, platform::JoinPath(folder, name + ".dap"));
    StartStoragePeriod();
    m_lastSplit = std::move(split);
    m_state.m_nTotalDataCount = 0;
    m_state.m_bAppendData = false;
    if (m_hooks.resetViews) {
        m_hooks.resetViews();
    }
    return SplitResult::Split;
}

void CStorageSplitter::CountEndingProject(std::int64_t kept) const {
    // Every case's sets before the switch belong to it, those of a case
    // still behind included: they go there as they come.
    CProjectState ended = m_state;
    ended.m_nTotalDataCount = ClampedCount(kept);
    WriteProjectFile(ended, m_state.GetFilePath(".dap"));
}

bool CStorageSplitter::TakeBackEmptySplit() {
    if (!m_lastSplit)
        return false;
    LastSplit split = std::move(*m_lastSplit);
    m_lastSplit.reset();
    if (m_state.m_nTotalDataCount > 0) {
        RemoveSplitProjectMark(m_state.m_strProjectFolder);
        m_endedIn = SplitMade{split.mark, m_state.m_strProjectFolder};
        return false;
    }
    m_endedIn = split.closedMadeBy;
    RemoveSplitProject(m_state.m_strProjectFolder, split.mark); // its lock held until it is gone
    GiveBackNumber(split.mark.number);
    m_state.SetProjectFile(split.mark.closedProjectFile);
    m_state.m_nTotalDataCount = split.closedCount;
    m_state.m_bAppendData = split.closedAppended;
    return true;
}

bool CStorageSplitter::TakeBackEmptiedSplit() {
    if (!m_endedIn || m_endedIn->folder != m_state.m_strProjectFolder || m_state.m_nTotalDataCount > 0)
        return false;
    const SplitMade ended = *m_endedIn;
    m_endedIn.reset();
    RemoveSplitProject(ended.folder, ended.mark);
    // Unless a project was made since, the next one takes the number again.
    if (m_rule.iStartNum == ended.mark.number + 1)
        GiveBackNumber(ended.mark.number);
    return true;
}

void CStorageSplitter::GiveBackNumber(std::int32_t number) {
    // No project was made: the next one takes the number this one would have.
    if (m_rule.iStartNum == number)
        return;
    m_rule.iStartNum = number;
    if (m_nameContext.pProfile != nullptr)
        SaveStorageRule(*m_nameContext.pProfile, m_rule);
}

void CStorageSplitter::PutOffSplit() {
    if (m_rule.StoreType == STORE_BY_SIZE_MB) {
        m_bSizeSplitFailed = true;
    } else {
        m_state.m_tStoragePeriodStart = m_clock.NowTimeT();
    }
}

void CStorageSplitter::WriteNewProjectFiles(const std::string& folder, const std::string& name) const {
    // The files a project needs to be opened, with the current settings and
    // nothing stored yet.
    CProjectState next = m_state;
    next.SetProjectFile(platform::JoinPath(folder, name + ".dap"));
    next.m_nTotalDataCount = 0;
    next.m_bAppendData = false;
    WriteWholeProjectFile(next, next.GetFilePath(".dap"));
    SaveChannelParamFile(next.GetFilePath(".chn"));
    WriteVirtualChannelFile(next.GetFilePath(".PamNew"), next.m_VirtualChannels);
    SaveProjectZeros(next.GetFilePath(".zer"), next.m_strBalanceTime);
    if (m_hooks.saveCompanionFiles) {
        m_hooks.saveCompanionFiles(next);
    }
}
