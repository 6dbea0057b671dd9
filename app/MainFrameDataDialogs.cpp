// The data dialogs the settings menu opens: the storage rule and the
// virtual channels; and the View menu's important-point window.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"

#include "app/MainFrame.h"

#include "app/CommandStates.h"
#include "app/MainFrameSettingsDialogs.h"
#include "datafiles/AppTables.h"
#include "datafiles/VirtualChannels.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/ChannelNaming.h"
#include "model/GlobalDataLock.h"
#include "model/RunFlags.h"
#include "model/VirtualChannelFile.h"
#include "panels/bars/ChannelBarPages.h"
#include "panels/data/DlgStorageRule.h"
#include "panels/data/DlgVirtualChannel.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "views/curve/ImportantPointDlg.h"

#include <algorithm>
#include <mutex>

// The storage rule is enabled only while not sampling, and virtual-channel settings follow the
// command rule. Important points is registered here with no enable handler.
void CMainFrame::RegisterDataDialogCommands() {
    OnCommand(
        ID_STORAGE_RULE, [this] { OnStorageRule(); }, [](CCmdUI& ui) { ui.Enable(g_bSampling.load() == 0); });
    OnCommand(
        ID_VIRTUAL_CHANNEL_SETTINGS, [this] { OnVirtualChannelSettings(); },
        [this](CCmdUI& ui) { ui.Enable(CommandRuleAllows(ID_VIRTUAL_CHANNEL_SETTINGS)); });
    OnCommand(ID_IMPORTANT_POINTS, [this] { OnImportantPoints(); });
}

// The dialog is created on the first call, parented to the frame and bound to m_ImportantPoints;
// each call then flips its visibility.
void CMainFrame::OnImportantPoints() {
    if (m_pImportantPointDlg == nullptr) {
        m_pImportantPointDlg = new CImportantPointDlg(this);
        m_pImportantPointDlg->SetChannels(&m_ImportantPoints);
    }
    m_pImportantPointDlg->setVisible(!m_pImportantPointDlg->isVisible());
    // The values of the current set at once, not at the next one.
    if (m_pImportantPointDlg->isVisible())
        UpdateImportantPoints();
}

// Key-point values in the settings dialogs update first, even when the important-point dialog or
// sampling is absent.
void CMainFrame::UpdateImportantPoints() {
    if (m_pSettingsDialogs != nullptr)
        m_pSettingsDialogs->UpdateKeyPointValues();
    if (m_pImportantPointDlg == nullptr || m_pSampling == nullptr)
        return;
    // The converted values of the newest set, 16 for each online case in
    // frame order, as the tables show them; none before a set is measured.
    const int cases = std::clamp<int>(g_nCaseCount, 0, MAX_CHANNEL_COUNT / 16);
    // Cases are clamped so that cases*16 never exceeds MAX_CHANNEL_COUNT, and a negative
    // g_nCaseCount gives an empty vector. Every slot starts as kNoValue and is overwritten only
    // when measured values exist.
    std::vector<float> values(std::size_t(cases) * 16, CImportantPointDlg::kNoValue);
    {
        // The acquisition writes the converted values under this lock.
        std::lock_guard<platform::CriticalSection> lock(g_csData);
        if (m_pSampling->HasMeasuredValues())
            std::copy_n(m_pSampling->GetValueBuffer(), values.size(), values.begin());
    }
    m_pImportantPointDlg->UpdateValues(values.data(), cases);
}

// The dialog is seeded with the current rule, the sample settings and the measured-channel list,
// clamped to MAX_CHANNEL_COUNT. Only on accept is the rule saved to the profile and then applied;
// cancel changes nothing.
void CMainFrame::OnStorageRule() {
    CDlgStorageRule dialog(this);
    dialog.SetStorageRule(m_StorageRule);
    dialog.SetSampleParams(m_project.m_SampleSettings);
    const int count = std::clamp<int>(g_nMeasChanCount, 0, MAX_CHANNEL_COUNT);
    dialog.SetTriggerChannels(std::vector<int>(g_MeasChanList, g_MeasChanList + count));
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetStorageRule(m_StorageRule);
    SaveStorageRule(AppRegistryProfile(), m_StorageRule);
    ApplyStorageRule();
}

void CMainFrame::OnVirtualChannelSettings() {
    const std::string defaultFile = m_project.GetProgramFilePath("_VirChannel.PamNew");
    // The project's file is read when the project has a path, else the program's default file; a
    // read returning 0 gives an empty list.
    const std::string source = m_project.HasProjectPath() ? m_project.GetFilePath(".PamNew") : defaultFile;
    std::vector<VirtualChannelRecord> records;
    if (ReadVirtualChannelFile(source, records) == 0)
        records.clear();

    const OnlineLayout layout = OnlineLayoutFromCaseTables();
    const CAppChannelTable channels;
    FormulaChannelRange range;
    // The range spans the first to the last entry of g_ChannelList, and an empty list leaves its
    // defaults. isShown holds channels by reference, so it is valid only while this function runs
    // the dialog.
    const int channelCount = std::clamp<int>(g_nChannelCount, 0, MAX_CHANNEL_COUNT);
    if (channelCount > 0) {
        range.nFirst = g_ChannelList[0];
        range.nLast = g_ChannelList[channelCount - 1];
    }
    range.isShown = [&channels](int channel) { return channels.GetChannelParam(channel).bEnabled != 0; };
    std::vector<CDlgVirtualChannel::MeasuredChannel> measured;
    const int measuredCount = std::clamp<int>(g_nMeasChanCount, 0, MAX_CHANNEL_COUNT);
    // Every measured channel whose measure type is not 20 is offered with its unit text.
    for (int i = 0; i < measuredCount; ++i) {
        const int channel = g_MeasChanList[i];
        if (channels.GetChannelParam(channel).nMeasureType != 20)
            measured.push_back({channel, GetUnitText(channel)});
    }

    CDlgVirtualChannel dialog(this);
    dialog.SetChannelRange(range, &layout);
    dialog.SetVirtualChannels(records, static_cast<int>(records.size()));
    dialog.SetMeasuredChannels(measured);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The accepted records replace the project's and are always written to the program's default
    // file first; a failed write shows a message and stops.
    m_project.m_VirtualChannels = dialog.GetVirtualChannels();
    const auto failed = [this](const std::string& text) {
        platform::MessageBox(text, g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    };
    if (WriteVirtualChannelFile(defaultFile, m_project.m_VirtualChannels) == 0) {
        failed("虚拟通道设置保存失败: " + defaultFile);
        return;
    }
    // The project file is written and the channels computed only when the project has a path, its
    // state is 2 or 3, and no sampling runs. Otherwise the status bar reports the default-file
    // save.
    const bool holdsData = m_project.m_nProjectState == 2 || m_project.m_nProjectState == 3;
    if (!m_project.HasProjectPath() || !holdsData || g_bSampling.load() != 0) {
        SetStatusText(QString::fromStdString("虚拟通道设置已保存: " + defaultFile));
        return;
    }
    const std::string projectFile = m_project.GetFilePath(".PamNew");
    if (WriteVirtualChannelFile(projectFile, m_project.m_VirtualChannels) == 0) {
        failed("虚拟通道设置保存失败: " + projectFile);
        return;
    }
    // One formula per record; with none, the status bar reports the project save only. For
    // example, three formulas yield a status with count 3, file 1, " ... " and file 3, while one
    // formula shows file 1 alone.
    std::vector<std::string> formulas;
    for (const VirtualChannelRecord& record : m_project.m_VirtualChannels)
        formulas.push_back(RowOfRecord(record).strFormula);
    const VirtualChannelRun run{layout, channels, m_project.GetFilePath(".dat"),
                                static_cast<int>(m_project.m_nTotalDataCount), m_project.m_nProjectState};
    const int count = static_cast<int>(formulas.size());
    if (count < 1) {
        SetStatusText(QString::fromStdString("虚拟通道设置已保存: " + projectFile));
        return;
    }
    const std::string first = VirtualChannelFileName(run.dataPath, 1);
    if (ComputeVirtualChannels(run, formulas, count) == 0) {
        failed("虚拟通道计算失败: " + first);
        return;
    }
    SetStatusText(QString::fromStdString(
        platform::Format("虚拟通道已计算(%d个): ", count) + first +
        (count > 1 ? " ... " + VirtualChannelFileName(run.dataPath, count) : std::string())));
}
