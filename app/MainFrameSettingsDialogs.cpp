// The frame's test set-up commands and the windows they show.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"

#include "app/MainFrameSettingsDialogs.h"

#include "app/MainFrame.h"
#include "datafiles/SampleFileFormat.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/ChannelRecords.h"
#include "model/FrameValues.h"
#include "model/GlobalDataLock.h"
#include "model/SensorMatch.h"
#include "panels/bars/BarMessages.h"
#include "panels/channels/DlgFoulingResistance.h"
#include "panels/channels/DlgKeyPointWatch.h"
#include "panels/channels/DlgMonitorSetting.h"
#include "panels/channels/DlgSensorMatch.h"
#include "panels/channels/DlgStrainCompensate.h"
#include "panels/channels/DlgTheoryValue.h"
#include "panels/run/DlgSecurityRights.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/CurveWorld.h"
#include "views/shared/DlgRightsVerify.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Settings file names, each resolved by SettingsFileForReading or SettingsFileForWriting against
// the project folder and the program folder.
constexpr const char* kSensorFile = "coe.ini";
constexpr const char* kFoulingFile = "rezu.ini";

// Copies the first g_nMeasChanCount entries of g_MeasChanList; the count is clamped to
// 0..MAX_CHANNEL_COUNT, so a negative count gives an empty list and a larger one is cut at
// MAX_CHANNEL_COUNT.
std::vector<int> MeasuredChannels() {
    return std::vector<int>(g_MeasChanList,
                            g_MeasChanList + std::clamp<int>(g_nMeasChanCount, 0, MAX_CHANNEL_COUNT));
}

// The same clamped copy, taken from g_ChannelList and g_nChannelCount.
std::vector<int> OnlineChannels() {
    return std::vector<int>(g_ChannelList,
                            g_ChannelList + std::clamp<int>(g_nChannelCount, 0, MAX_CHANNEL_COUNT));
}

// Guards every index into g_ChannelParams and g_ChannelState in this file, since the channel lists
// may hold ids outside the table.
bool IsValidChannel(int channel) {
    return channel >= 0 && channel < MAX_CHANNEL_COUNT;
}

// The description is a fixed-size char field: strnlen stops at the field's end, so a description
// that fills the field with no terminator is still read within bounds before its GBK text becomes
// UTF-8.
std::string Description(int channel) {
    const char* text = g_ChannelParams[channel].szDescription;
    return platform::GbkToUtf8(
        std::string_view(text, strnlen(text, sizeof g_ChannelParams[channel].szDescription)));
}

} // namespace

// Parented to the frame as a QObject, so Qt deletes this object together with the frame.
CMainFrameSettingsDialogs::CMainFrameSettingsDialogs(CMainFrame& frame) : QObject(&frame), m_frame(frame) {}

CMainFrameSettingsDialogs* InstallSettingsDialogs(CMainFrame& frame) {
    auto* dialogs = new CMainFrameSettingsDialogs(frame);
    dialogs->Install();
    return dialogs;
}

// Both modeless windows are made hidden at once, because LoadSettingsFiles and the frame's
// commands use them from here on; the key point window is made only on first use.
void CMainFrameSettingsDialogs::Install() {
    setObjectName("SettingsDialogs");
    m_pSensorMatch = new CDlgSensorMatch(&m_frame);
    m_pSensorMatch->hide();
    // A channel is offered only if it is valid, shown, present and balanced; whether the project
    // holds a balance is read on each call and passed to IsChannelBalanced.
    m_pSensorMatch->channelSource = [this] {
        const bool inUse = m_frame.GetProjectState().m_bBalanceStatus != 0;
        return SensorMatchChannels(MeasuredChannels(), [inUse](int channel) {
            return IsValidChannel(channel) && g_ChannelParams[channel].bShown != 0 &&
                   g_ChannelState[channel].bPresent != 0 && IsChannelBalanced(channel, inUse);
        });
    };
    // Resolved on each call, so a save goes to the folder of the project open at that moment, or
    // to the program folder when ProjectFolder is empty.
    m_pSensorMatch->settingsPath = [this] {
        return SettingsFileForWriting(ProjectFolder(), m_frame.GetProgramFolder(), kSensorFile);
    };
    m_pFouling = new CDlgFoulingResistance(&m_frame);
    m_pFouling->hide();
    m_pFouling->settingsPath = [this] {
        return SettingsFileForWriting(ProjectFolder(), m_frame.GetProgramFolder(), kFoulingFile);
    };
    // Both windows start from the program folder's files.
    LoadSettingsFiles(true);

    // These commands are in no menu of this model; their handlers stand
    // ready for the models that offer them.
    m_frame.OnCommand(ID_SECURITY_RIGHTS, [this] { OnSecurityRights(); });
    m_frame.OnCommand(ID_MONITOR_SETTING, [this] { OnMonitorSetting(); });
    m_frame.OnCommand(ID_STRAIN_COMPENSATE, [this] { OnStrainCompensate(); });
    m_frame.OnCommand(ID_THEORY_VALUES, [this] { OnTheoryValues(); });
    // Sensor match and fouling resistance always report disabled, so their handlers run only when
    // the command is raised without this state check.
    const auto disabled = [](CCmdUI& ui) { ui.Enable(false); };
    m_frame.OnCommand(
        ID_SENSOR_MATCH, [this] { OnSensorMatch(); }, disabled);
    m_frame.OnCommand(
        ID_FOULING_RESISTANCE, [this] { OnFoulingResistance(); }, disabled);
    // The check mark follows the window's visibility, which also covers a window the user closed
    // directly.
    m_frame.OnCommand(
        ID_KEY_POINT_WATCH, [this] { OnKeyPointWatch(); },
        [this](CCmdUI& ui) { ui.SetCheck(m_pKeyPointWatch != nullptr && m_pKeyPointWatch->isVisible()); });
    // A hidden or never-made key point window ignores description changes.
    m_frame.OnMessage(WM_BAR_DESCRIPTIONS_CHANGED, [this](platform::WPARAM, platform::LPARAM) {
        if (m_pKeyPointWatch != nullptr && m_pKeyPointWatch->isVisible())
            m_pKeyPointWatch->RefreshNames();
        return platform::LRESULT(0);
    });
}

// Empty when the project state reports no path (GetProjectPath returns 0), which the settings-file
// helpers take as having no project folder.
std::string CMainFrameSettingsDialogs::ProjectFolder() const {
    std::string folder, name;
    return m_frame.GetProjectState().GetProjectPath(folder, name) != 0 ? folder : std::string();
}

// With programFolderOnly the project folder passed is empty; the sensor match is applied globally,
// and only windows already visible are refilled from the new settings.
void CMainFrameSettingsDialogs::LoadSettingsFiles(bool programFolderOnly) {
    const std::string project = programFolderOnly ? std::string() : ProjectFolder();
    const std::string program = m_frame.GetProgramFolder();
    SetCurrentSensorMatch(LoadSensorMatch(SettingsFileForReading(project, program, kSensorFile)));
    m_pFouling->LoadSettings(SettingsFileForReading(project, program, kFoulingFile));
    if (m_pSensorMatch->isVisible())
        m_pSensorMatch->FillChannelLists();
    if (m_pFouling->isVisible())
        m_pFouling->RefreshFields();
}

// Called from the project hooks on every project state change, so both windows follow the project
// now open.
void CMainFrameSettingsDialogs::OnProjectChanged() {
    LoadSettingsFiles(false);
}

// When an entry code is required, the verify dialog must be accepted first; runRightsDialog, when
// set, runs it in place of exec. Cancelling either dialog leaves the rights unchanged.
void CMainFrameSettingsDialogs::OnSecurityRights() {
    COperatorRights& rights = m_frame.GetOperatorRights();
    if (rights.IsEntryCodeRequired()) {
        CDlgRightsVerify verify(&m_frame);
        verify.SetVerifyCode(rights.m_strSettingCode);
        const int result = m_frame.runRightsDialog ? m_frame.runRightsDialog(verify) : verify.exec();
        if (result != QDialog::Accepted)
            return;
        rights.SetRightCancel(verify.GetNoRepeatPrompt() ? 1 : 0);
    }
    CDlgSecurityRights dialog(&m_frame);
    dialog.SetRights(rights);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetRights(rights);
}

// The six stored fields are copied into the dialog's struct and written back only on acceptance;
// the case list is clamped to MAX_CASE_COUNT like the channel lists.
void CMainFrameSettingsDialogs::OnMonitorSetting() {
    StoredWithSampleSettings& stored = m_frame.GetProjectState().m_StoredSettings;
    SingleMonitorSettings settings{stored.nMonitorCaseId, stored.nMonitorChanId, stored.fMonitorLevel,
                                   stored.bMoreLevel,     stored.bAutoTrigger,   stored.bMultiTrigger};
    CDlgMonitorSetting dialog(&m_frame);
    dialog.SetSettings(settings);
    dialog.SetCases(
        std::vector<int>(g_CaseList, g_CaseList + std::clamp<int>(g_nCaseCount, 0, MAX_CASE_COUNT)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings = dialog.GetSettings();
    stored.nMonitorCaseId = settings.nCase;
    stored.nMonitorChanId = settings.nPoint;
    stored.fMonitorLevel = settings.fThreshold;
    stored.bMoreLevel = settings.bOverLimit;
    stored.bAutoTrigger = settings.bAutoTrigger;
    stored.bMultiTrigger = settings.bMultiTrigger;
}

// Only online channels with measure type 0 are offered as strain reference candidates.
void CMainFrameSettingsDialogs::OnStrainCompensate() {
    CProjectState& project = m_frame.GetProjectState();
    StoredWithSampleSettings& stored = project.m_StoredSettings;
    std::vector<int> strain;
    for (int channel : OnlineChannels())
        if (IsValidChannel(channel) && g_ChannelParams[channel].nMeasureType == 0)
            strain.push_back(channel);
    CDlgStrainCompensate dialog(&m_frame);
    dialog.SetCompensation(stored.bStrainRefUsed, stored.nStrainRefChan);
    dialog.SetProjectState(project.m_nProjectState);
    dialog.SetStrainChannels(strain);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.GetCompensation(stored.bStrainRefUsed, stored.nStrainRefChan);
}

// Offers the measured, shown and balanced channels with their descriptions; on acceptance the
// values and descriptions are kept here and every curve view is redrawn with them.
void CMainFrameSettingsDialogs::OnTheoryValues() {
    const bool inUse = m_frame.GetProjectState().m_bBalanceStatus != 0;
    std::vector<CDlgTheoryValue::ChannelEntry> entries;
    for (int channel : MeasuredChannels())
        if (IsValidChannel(channel) && g_ChannelParams[channel].bShown != 0 &&
            IsChannelBalanced(channel, inUse))
            entries.push_back({channel, Description(channel)});
    CDlgTheoryValue dialog(m_frame.GetProgramFolder(), &m_frame);
    dialog.SetChannels(entries);
    dialog.SetTheoryValues(m_TheoryValues, m_SampleDescriptions);
    dialog.chooseFile = [this](bool save, const std::string& filter, const std::string& title,
                               const std::string& folder, std::string& path) {
        return m_frame.ChooseFile(save, filter, title, folder, path);
    };
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_TheoryValues = dialog.GetTheoryValues();
    m_SampleDescriptions = dialog.GetDescriptions();
    RefreshCurveTheoryValues();
}

// Each curve view rebuilds its world, which picks up the theory values, and schedules a repaint.
void CMainFrameSettingsDialogs::RefreshCurveTheoryValues() {
    for (CCurveViewWidget* view : CCurveViewWidget::CurveViews()) {
        view->RefreshWorld();
        view->update();
    }
}

// The channel lists are refilled before showing, so a window reopened after a project change lists
// the current channels.
void CMainFrameSettingsDialogs::OnSensorMatch() {
    m_pSensorMatch->FillChannelLists();
    m_pSensorMatch->show();
    m_pSensorMatch->raise();
}

void CMainFrameSettingsDialogs::OnFoulingResistance() {
    m_pFouling->RefreshFields();
    m_pFouling->show();
    m_pFouling->raise();
}

// The window is made on the first call with callbacks that read the globals and the frame when
// they are called, so it always sees the current channel lists.
void CMainFrameSettingsDialogs::OnKeyPointWatch() {
    if (m_pKeyPointWatch == nullptr) {
        m_pKeyPointWatch = new CDlgKeyPointWatch(&m_frame);
        m_pKeyPointWatch->SetPrecisionTable(m_frame.GetProjectState().m_StoredSettings.precision);
        m_pKeyPointWatch->onlineChannels = [] { return OnlineChannels(); };
        m_pKeyPointWatch->measureTypeOf = [](int channel) {
            return IsValidChannel(channel) ? g_ChannelParams[channel].nMeasureType : -1;
        };
        // Builds a fresh CurveWorld from the frame on each call, so the names match the virtual
        // channels as they are defined now.
        m_pKeyPointWatch->virtualChannelNames = [this] {
            CurveWorld world;
            m_frame.FillCurveWorld(world);
            std::vector<std::string> names;
            for (const CurveNamedChannel& channel : world.virtualChannels)
                names.push_back(channel.strName);
            return names;
        };
    }
    // Each command toggles the window: a visible window is hidden, and a hidden one is shown.
    m_pKeyPointWatch->setVisible(!m_pKeyPointWatch->isVisible());
    // Shown again, it takes up the frame's list as it is now.
    if (m_pKeyPointWatch->isVisible()) {
        m_pKeyPointWatch->SetKeyPointList(m_frame.GetKeyPointList1());
        UpdateKeyPointValues();
    }
}

// Nothing is done while the window is missing or hidden, so calls during a run cost nothing when
// nobody is watching.
void CMainFrameSettingsDialogs::UpdateKeyPointValues() {
    if (m_pKeyPointWatch == nullptr || !m_pKeyPointWatch->isVisible())
        return;
    CSamplingControl& sampling = m_frame.GetSampling();
    // The engineering values of the newest converted set, by channel; a
    // channel no set has measured yet has none.
    std::vector<float> values(MAX_CHANNEL_COUNT, kNoValue);
    // The acquisition writes the current values under this lock.
    std::lock_guard<platform::CriticalSection> lock(g_csData);
    // The lock_guard lasts to the end of the method, so the window's UpdateValues also runs under
    // g_csData. Only online channels whose case has a slot are filled: for channel id 35 the slot
    // is g_CaseSlot[2], and if that slot is negative the value stays kNoValue.
    if (sampling.HasMeasuredValues()) {
        const float* current = sampling.GetChannelValues();
        for (int i = 0; i < std::clamp<int>(g_nChannelCount, 0, MAX_CHANNEL_COUNT); ++i) {
            const int id = g_ChannelList[i];
            if (IsValidChannelId(id) && g_CaseSlot[id / 16] >= 0)
                values[std::size_t(id)] = current[id];
        }
    }
    m_pKeyPointWatch->UpdateValues(values.data(), sampling.GetVirtualResults());
}
