// The main frame applies its storage rule: automatic names for new projects,
// the split of a long run into the next project, and triggered storage.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"

#include "app/MainFrame.h"

#include "acquisition/CaseSearch.h"
#include "acquisition/RunWriteError.h"
#include "app/ChildFrame.h"
#include "app/FrameSamplingHost.h"
#include "app/MainFrameCaseSearch.h"
#include "model/AppSettings.h"
#include "model/AutoProjectName.h"
#include "model/CaseTables.h"
#include "model/ChannelRecords.h"
#include "model/DebugLogFiles.h"
#include "model/ProjectClock.h"
#include "model/RunFlags.h"
#include "platform/DebugLog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "project/ControllerTableFile.h"
#include "project/ProjectDocument.h"
#include "project/ProjectFolderPlacement.h"
#include "project/SplitProjectMark.h"

#include <QTimer>

#include <algorithm>

namespace {
// The history, curve and table views' data buffers.
constexpr int kViewBufferKinds[] = {1, 2, 3};
// How often a run looks at its storage rule besides at every batch.
constexpr int kSplitClockMs = 100;
} // namespace

void CMainFrame::InstallStorageSplit() {
    StorageSplitHooks hooks;
    hooks.saveLayout = [this](const CProjectState& state) { SaveWindowLayout(state.GetFilePath(".LYT")); };
    hooks.saveCompanionFiles = [this](const CProjectState& state) { SaveProjectCompanionFiles(state); };
    hooks.resetViews = [this] {
        ResetAllViews();
        for (const int kind : kViewBufferKinds)
            m_pSamplingHost->ResetViewData(kind);
        m_pSamplingHost->ResetDataCounters();
    };
    m_pStorageSplitter = std::make_unique<CStorageSplitter>(m_project, m_StorageRule, SystemProjectClock(),
                                                            *m_pSampling, std::move(hooks));
    // A split waits for no case: a stalled case holds back the sets, and
    // with them the batches, while the other cases' files go on growing.
    // The rule is looked at on the clock too (the splitter waits for the
    // project's first set in its files); a paused run stores nothing.
    auto* splitClock = new QTimer(this);
    connect(splitClock, &QTimer::timeout, this, [this] {
        if (g_bSamplePaused.load() == 0)
            SplitStorageIfDue();
    });
    splitClock->start(kSplitClockMs);
}

void CMainFrame::SaveProjectCompanionFiles(const CProjectState& state) {
    SaveDigitalSettings(state);
    SaveControllerTable(state.GetModuleInfoPath(), ControllerTable());
}

void CMainFrame::ApplyStorageRule() {
    // A triggered run stores one set for each rise of the channel to the
    // threshold; the switch takes effect in continuous runs only.
    CSamplingControl& sampling = *m_pSampling;
    sampling.m_bTriggerMode =
        m_StorageRule.bTrigSave != 0 && IsValidChannelId(m_StorageRule.nTrigChan) ? 1 : 0;
    sampling.m_nTriggerChannel = m_StorageRule.nTrigChan;
    sampling.m_fTriggerLevel = m_StorageRule.fTrigValue;
}

void CMainFrame::StartStoragePeriod() {
    m_bNameFailureTold = false;
    m_pStorageSplitter->StartStoragePeriod();
}

void CMainFrame::ClearKilledSplits() {
    bool numberBack = false;
    for (int path = 0; path < std::clamp<int>(m_StorageRule.nFilePathCount, 0, MAX_STORAGE_PATH_COUNT);
         ++path) {
        const std::string folder = StoragePath(m_StorageRule, path);
        RemoveStagingFolders(folder);
        for (const std::int32_t number : TakeBackEmptySplitProjects(folder)) {
            // No project was made since: the next one takes the number again.
            if (m_StorageRule.iStartNum == number + 1) {
                m_StorageRule.iStartNum = number;
                numberBack = true;
            }
        }
    }
    if (numberBack)
        SaveStorageRule(AppRegistryProfile(), m_StorageRule);
}

void CMainFrame::TakeBackEmptySplit() {
    if (!m_pStorageSplitter->TakeBackEmptySplit())
        return;
    for (CChildFrame* child : GetChildFramesFrontFirst())
        child->GetDocument()->UpdateTitle();
}

void CMainFrame::TakeBackEmptiedSplit() {
    if (!m_pStorageSplitter->TakeBackEmptiedSplit())
        return;
    // Nothing of the project is left to write to: the window holds none,
    // with the zeros the balance has just made.
    const std::int32_t balanced = m_project.m_bBalanceStatus;
    const std::string balanceTime = m_project.m_strBalanceTime;
    m_project.ClearProject();
    m_project.m_bBalanceStatus = balanced;
    m_project.m_strBalanceTime = balanceTime;
    GetProjectHandler().SetProjectState(PROJECT_NONE);
    for (CChildFrame* child : GetChildFramesFrontFirst())
        child->GetDocument()->UpdateTitle();
}

void CMainFrame::SplitStorageIfDue() {
    // A message box of the naming lets the window thread take further sets
    // meanwhile: they do not start a second split.
    if (m_bSplittingStorage || g_bSampling.load() == 0)
        return;
    m_bSplittingStorage = true;
    const bool continuous = m_project.m_SampleSettings.nSampleMode == SAMPLE_MODE_CONTINUOUS;
    m_pStorageSplitter->SetNameContext({nullptr, &AppRegistryProfile(), continuous, g_nCaseCount});
    const SplitResult split = m_pStorageSplitter->SplitStorageIfDue();
    if (split == SplitResult::Split)
        MoveSampleMarksToSplitProject();
    else if (split == SplitResult::NameFailed)
        TellNameFailure(m_pStorageSplitter->GetNameFailure());
    m_bSplittingStorage = false;
}

void CMainFrame::TellNameFailure(const std::string& failure) {
    // The split is tried again at every period and would find the same:
    // once a run is enough. Nobody attends a remote run: the status bar and
    // the sampling log tell it. A run whose writes failed, or whose own disk
    // is full so that they are about to, ends with that box, the true cause.
    if (m_bNameFailureTold)
        return;
    m_bNameFailureTold = true;
    const std::string text = failure + "\n\n本次采样继续存储在项目" + m_project.GetFilePath(".dap") + "中。";
    m_pSampling->SetRunNotice(text);
    if (m_pSampling->m_bRemoteRun == 0 && g_nRunWriteError.load() == 0 && !IsProjectDiskFull())
        platform::MessageBox(text, g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool CMainFrame::IsProjectDiskFull() const {
    // Less than a megabyte: the run's next pieces find no room.
    constexpr std::int64_t kNearlyFull = std::int64_t(1) << 20;
    const std::int64_t free = platform::FreeDiskSpace(m_project.m_strProjectFolder);
    return free >= 0 && free < kNearlyFull;
}

bool CMainFrame::SelectNewProjectFile(std::string& folder, std::string& name) {
    if (m_StorageRule.bAutoName) {
        const AutoNameContext context{nullptr, &AppRegistryProfile(), false, g_nCaseCount};
        return MakeAutoProjectName(m_StorageRule, context, folder, name) != 0;
    }
    return m_projectDialog.SelectProjectFile(false, m_project.m_strProjectRoot, m_strProgramFolder, folder,
                                             name);
}

bool CMainFrame::CheckNetworkModule() {
    return m_pCaseSearch == nullptr || m_pCaseSearch->GetSearch().CheckNetworkModule() != 0;
}
