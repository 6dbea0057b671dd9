// The frame's binding of the case search, detection, connections, timers,
// fault alert and command states to its windows and its public operations.
#include "app/MainFrameCaseSearch.h"

#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/CommBase.h"
#include "acquisition/DataForwardServer.h"
#include "acquisition/NetComm.h"
#include "acquisition/SamplingControl.h"
#include "app/DataViews.h"
#include "app/FaultReminder.h"
#include "app/FrameThemes.h"
#include "app/MainFrame.h"
#include "app/MdiTabMenu.h"
#include "app/MenuPruning.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/ChannelDefaults.h"
#include "model/DebugLogFiles.h"
#include "model/RunFlags.h"
#include "panels/bars/ChannelParamBar.h"
#include "panels/bars/SampleParamBar.h"
#include "panels/channels/DlgSinglePointMonitor.h"
#include "panels/links/DlgModuleFaultAlert.h"
#include "panels/links/DlgModuleInfo.h"
#include "panels/links/ModuleInfoPane.h"
#include "platform/MessageBox.h"
#include "platform/RegistryProfile.h"
#include "platform/Time.h"
#include "project/OpenViewCounters.h"
#include "views/shared/DlgPageSetup.h"
#include "views/table/TableViewWidget.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Message numbers the frame answers for case links, status text, the channel bar, channel
// parameters, the sample bar and module faults, all counted from the platform's user range;
// RegisterMessages binds each to a call on the connections, the search, the fault reminder or a
// frame window.
constexpr platform::UINT kCaseLinkChanged = platform::WM_USER + 1118;
constexpr platform::UINT kCaseLinkWaiting = platform::WM_USER + 1119;
constexpr platform::UINT kCaseLinkConnected = platform::WM_USER + 1120;
constexpr platform::UINT kCaseLinkCount = platform::WM_USER + 1121;
constexpr platform::UINT kReconnectCases = platform::WM_USER + 1122;
constexpr platform::UINT kClearStatusText = platform::WM_USER + 1139;
constexpr platform::UINT kEnableParamBar = platform::WM_USER + 1140;
constexpr platform::UINT kSendChannelParams = platform::WM_USER + 1246;
constexpr platform::UINT kTakeSampleBarSettings = platform::WM_USER + 1209;
constexpr platform::UINT kModuleFault = platform::WM_USER + 1277;
// Both timers tick at this period, and every tick goes to CFrameTimers::OnTimer with that timer's
// id.
constexpr int kTimerPeriodMs = 1000;
// The module-window flag in the registry profile.
constexpr const char* kModuleWindowKey = "m_bShowIpModule";

// Commands whose handler and state this shell provides.
constexpr int ID_DETECT_CASE = 32794;
// PruneMenu reads each menu action's data as an int and looks up its command state, so these ids
// must match the data the frame stores on its actions.
constexpr int ID_CONTINUE_TEST = 32829;
constexpr int ID_SHOW_MODULE_INFO = 32901;
constexpr int ID_GRAPH_BAR = 32812;
constexpr int ID_SAMPLE_CONTROL_BAR = 32814;
constexpr int ID_CHANNEL_PANE = 32828;
constexpr int ID_SAMPLE_PARAM_PANE = 32776;
constexpr int ID_PAGING_BY_CASE = 32885;
constexpr int ID_PAGING_BY_IP = 32930;
constexpr int ID_TABLE_PAGING_BY_CASE = 32886;
constexpr int ID_TABLE_PAGING_BY_IP = 32931;
constexpr int ID_TOGGLE_SPECTRUM = 32945;
constexpr int ID_PAGE_SETUP = 32819;
constexpr int ID_SAVE_REALTIME = 32866;
constexpr int ID_NO_SAVE_REALTIME = 32868;

// The enabled flag is applied only when the result asks for it, so otherwise the item keeps its
// current enabling; the check mark is always set.
void ApplyResult(CCmdUI& ui, const CommandStateResult& result) {
    if (result.bSetEnabled)
        ui.Enable(result.bEnabled);
    ui.SetCheck(result.bChecked);
}

} // namespace

// ---- Hosts ---------------------------------------------------------------------

class CMainFrameCaseSearch::SearchHost : public CaseSearchHost {
public:
    // Each host keeps references to the shell and the frame; the shell owns its hosts, and the
    // frame is the shell's Qt parent, so both outlive every host call.
    explicit SearchHost(CMainFrameCaseSearch& shell) : m_shell(shell), m_frame(shell.m_frame) {}

    // Returns whatever transport the frame holds at the moment, which can be null;
    // DownloadChannelParams and StopAcquisition hand it on as it is.
    CCommBase* GetComm() override { return m_frame.GetCommBase(); }
    void SetStatusText(const std::string& text) override {
        m_frame.SetStatusText(QString::fromStdString(text));
    }
    // Qt keeps override cursors on a stack, so each BeginWaitCursor must be matched by one
    // EndWaitCursor or the wait cursor stays.
    void BeginWaitCursor() override { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    void EndWaitCursor() override { QGuiApplication::restoreOverrideCursor(); }
    int GetProjectState() override { return m_frame.GetProjectState().m_nProjectState; }
    // byClient picks the project handler's client-side close instead of the ordinary one.
    void CloseProject(bool byClient) override {
        if (byClient)
            m_frame.GetProjectHandler().CloseProjectForClient();
        else
            m_frame.GetProjectHandler().CloseProject();
    }
    void SetProjectState(int state) override { m_frame.GetProjectHandler().SetProjectState(state); }
    void ClearAppendingFlag() override { m_frame.GetProjectState().m_bAppendData = false; }
    // The frame's count is set first, then the optional provider is told; ConnectionsHost forwards
    // here, so both paths reach the provider.
    void SetCasesFound(int found) override {
        m_frame.SetCasesFound(found);
        if (m_shell.m_providers.setCasesFound)
            m_shell.m_providers.setCasesFound(found);
    }
    // A corrector is built for this one call from the program's .INI path and the global model
    // type, not taken from the frame's channel-bar corrector.
    void CorrectAllChannels() override {
        CHardwareParamCorrect correct(g_ChannelParams, g_ChannelState,
                                      m_frame.GetProjectState().GetProgramFilePath(".INI"), g_nModelType);
        correct.CorrectAllChannels();
    }
    void RefreshChannelParamBar() override { m_frame.RefreshChannelParamBar(); }
    void ResetAllViews() override { m_frame.ResetAllViews(); }
    // After a search the stored strain reference is switched off when its channel is no longer an
    // online strain channel.
    void CheckStrainReference() override {
        StoredWithSampleSettings& stored = m_frame.GetProjectState().m_StoredSettings;
        if (!IsOnlineStrainChannel(stored.nStrainRefChan))
            stored.bStrainRefUsed = 0;
    }
    // Returns 1 once the bar's inputs are taken back and its controls rebuilt, and 0 when there is
    // no bar or it refuses; on refusal only the local copy was touched, so the project's settings
    // stay as they were.
    int RecreateSampleParamBar() override {
        CSampleParamBar* bar = m_frame.GetSampleParamBar();
        if (bar == nullptr)
            return 0;
        SampleSettings settings = m_frame.GetProjectState().m_SampleSettings;
        if (!bar->GetSampleSettings(settings, 1))
            return 0; // the bar refused its inputs and said why
        // The project takes the bar's values first, then the bar gets them back together with the
        // run state; InitControls comes last so it builds from both.
        m_frame.GetProjectState().m_SampleSettings = settings;
        bar->SetSampleSettings(settings);
        bar->SetRunState(GetProjectState());
        bar->InitControls();
        return 1;
    }
    // repaint draws at once rather than queuing an update.
    void RepaintFrame() override { m_frame.repaint(); }
    void PassParamsToGraphInterface(bool resetViews) override {
        m_frame.PassParamsToGraphInterface(resetViews);
    }
    // The module information window shows the modules the search found.
    void RefreshLinkedCaseIps(const std::vector<std::string>& /*addresses*/) override {
        m_shell.m_connections.RefreshModuleInfo();
    }
    // Returns the message box's answer, under the application title.
    int ShowMessage(const std::string& text, platform::UINT flags) override {
        return platform::MessageBox(text, g_strAppTitle, flags);
    }
    // Writes the log only while debug output is switched on.
    void Log(const std::string& logName, const std::string& text) override {
        if (g_bOutDebugInfo)
            ::WriteLogFile(logName, text);
    }
    int GetFrameMode() override { return m_frame.GetWorkMode(); }
    bool IsNetworkInterface() override { return m_frame.IsNetworkInterface(); }
    // Ready once the driver listens for the cases.
    bool IsNetworkReady() override {
        // A network transport counts as ready once its driver has a listening port above zero; any
        // other transport, or none, is never ready.
        auto* net = dynamic_cast<CNetComm*>(m_frame.GetCommBase());
        return net != nullptr && net->GetDriver().GetListenPort() > 0;
    }
    // Passes the current transport, which may be null, to StopCaseAcquisition.
    int StopAcquisition() override { return StopCaseAcquisition(GetComm()); }
    void SetBalanceValid(int valid) override { m_frame.GetSampling().m_bBalanceValid = valid; }
    // The search itself keeps the channel bar out of reach while it reads
    // (wait cursor, modal question boxes); no other window asks.
    void SetReadingChannelInfo(bool) override {}
    // Without a transport nothing is downloaded and 0 is returned.
    int DownloadChannelParams(const std::vector<int>& channels) override {
        CCommBase* comm = GetComm();
        return comm ? comm->SetChannelParams(channels) : 0;
    }
    int GetAcqChannelTypeID(int channel) override { return g_ChanInfo.GetAcqChannelTypeID(channel); }
    // The lead-wire and self-test commands take their state from the online
    // strain channels at every menu update; nothing is kept to refresh.
    void UpdateLeadTestOffer() override {}
    // The lead-wire and self-test results are reported in text; no result grid is open to refresh.
    void RefreshTestGrids() override {}
    int GetCaseVersion() override { return g_nPriCaseVersion; }
    void ShowEventSamplingOption() override {
        if (CSampleParamBar* bar = m_frame.GetSampleParamBar())
            bar->ShowEventSampleOption(true);
    }
    // A linked calibrator gets the new controller list.
    void NotifyCalibratorCasesChanged() override { m_frame.SendKelvaneReply(0); }
    void SendKelvaneReply(int code) override { m_frame.SendKelvaneReply(code); }
    // The case search runs on the user-interface thread only, so no
    // process-wide case-operation lock exists to release.
    void ReleaseCaseOpMutex() override {}
    void Sleep(std::uint32_t milliseconds) override { platform::Sleep(milliseconds); }
    // Unlike the setters, this provider is called without a check, so it must be set before the
    // search asks.
    bool IsRemoteRequest() override { return m_shell.m_providers.isRemoteRequest(); }
    void SetRemoteRequest(bool remote) override {
        if (m_shell.m_providers.setRemoteRequest)
            m_shell.m_providers.setRemoteRequest(remote);
    }
    // Forwarding counts as on exactly while the frame holds a remote server.
    bool IsForwardingOn() override { return m_frame.GetRemoteServer() != nullptr; }
    // Type and payload size go out as 32-bit unsigned values; nothing is sent without a server.
    void BroadcastPacket(int type, const std::vector<std::uint8_t>& payload) override {
        if (CDataForwardServer* server = m_frame.GetRemoteServer())
            server->BroadcastPacket(static_cast<std::uint32_t>(type),
                                    static_cast<std::uint32_t>(payload.size()), payload.data());
    }

private:
    CMainFrameCaseSearch& m_shell;
    CMainFrame& m_frame;
};

// Lets the case connections reach the status bar, the module information pane, the network case
// table and the frame's connection state.
class CMainFrameCaseSearch::ConnectionsHost : public CaseConnectionsHost {
public:
    explicit ConnectionsHost(CMainFrameCaseSearch& shell) : m_shell(shell), m_frame(shell.m_frame) {}

    CCommBase* GetComm() override { return m_frame.GetCommBase(); }
    bool HasStatusBar() override { return m_frame.statusBar() != nullptr; }
    void SetStatusText(const std::string& text) override {
        m_frame.SetStatusText(QString::fromStdString(text));
    }
    bool IsModuleInfoVisible() override {
        return m_shell.m_pModuleInfo && m_shell.m_pModuleInfo->isVisible();
    }
    // Text goes into the scrolling pane, and ShowModuleInfoPane then decides whether the pane
    // shows; nothing happens before the windows exist.
    void SetModuleInfoText(const std::string& text) override {
        if (m_shell.m_pModuleInfo) {
            m_shell.m_pModuleInfoScroll->SetInfoText(QString::fromStdString(text));
            m_shell.ShowModuleInfoPane();
        }
    }
    // Only the network driver keeps a case table; any other transport, or none, yields an empty
    // one.
    std::vector<CaseTableRecord> GetCaseTable() override {
        auto* net = dynamic_cast<CNetComm*>(m_frame.GetCommBase());
        return net ? net->GetDriver().GetCaseTable() : std::vector<CaseTableRecord>{};
    }
    // Goes through the search host, so the frame and the optional provider are both told.
    void SetCasesFound(int found) override { m_shell.m_pSearchHost->SetCasesFound(found); }
    void SetDeviceConnected(int connected) override { m_frame.SetDeviceConnected(connected); }
    bool IsNetworkInterface() override { return m_frame.IsNetworkInterface(); }
    // The connected addresses are listed in the module information window;
    // there is no separate connection window.
    void AddToConnectionWindow(const std::string&) override {}
    void UpdateConnectionWindow() override {}

private:
    CMainFrameCaseSearch& m_shell;
    CMainFrame& m_frame;
};

// Lets the frame timers read the connection count and project state, report, stop a timer and run
// a detection.
class CMainFrameCaseSearch::TimersHost : public FrameTimersHost {
public:
    explicit TimersHost(CMainFrameCaseSearch& shell) : m_shell(shell) {}

    int GetConnectedCount() override {
        return static_cast<int>(m_shell.m_connections.GetConnectedAddresses().size());
    }
    int GetProjectState() override { return m_shell.m_frame.GetProjectState().m_nProjectState; }
    bool HasStatusBar() override { return m_shell.m_frame.statusBar() != nullptr; }
    void SetStatusText(const std::string& text) override {
        m_shell.m_frame.SetStatusText(QString::fromStdString(text));
    }
    // Any id other than the wait-connect timer stops the detect timer.
    void KillTimer(int id) override {
        if (QTimer* timer =
                id == CFrameTimers::kWaitConnectTimer ? m_shell.m_pWaitTimer : m_shell.m_pDetectTimer)
            timer->stop();
    }
    void ShowMessage(const std::string& text, platform::UINT flags) override {
        platform::MessageBox(text, m_shell.m_frame.windowTitle().toStdString(), flags);
    }
    // A detection counts as successful when DetectCasesAndReport returns nonzero.
    bool DetectCases() override { return m_shell.m_search.DetectCasesAndReport() != 0; }
    std::int64_t Now() override { return platform::NowTimeT(); }
    int GetAutoDetectTimeout() override { return g_nAutoDetectCaseOutTime; }

private:
    CMainFrameCaseSearch& m_shell;
};

// ---- The shell -------------------------------------------------------------------

CMainFrameCaseSearch::CMainFrameCaseSearch(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_pSearchHost(std::make_unique<SearchHost>(*this)),
      m_pConnectionsHost(std::make_unique<ConnectionsHost>(*this)),
      m_pTimersHost(std::make_unique<TimersHost>(*this)), m_search(m_pSearchHost.get()),
      m_connections(m_pConnectionsHost.get()), m_timers(m_pTimersHost.get()) {}

// Defined here, after the nested host classes, so the unique_ptrs that own them see complete types
// when they are destroyed.
CMainFrameCaseSearch::~CMainFrameCaseSearch() = default;

// The shell's Qt parent is the frame, which deletes it, so the caller must not. Install runs
// before AttachCaseSearch, so the frame only ever holds a shell whose windows, commands, messages
// and timers are in place.
CMainFrameCaseSearch* InstallCaseSearch(CMainFrame& frame) {
    auto* shell = new CMainFrameCaseSearch(frame);
    shell->Install();
    frame.AttachCaseSearch(shell);
    return shell;
}

// Windows come first, because ShowModuleInfoPane and the command handlers use the module pane and
// the fault alert.
void CMainFrameCaseSearch::Install() {
    CreateWindows();
    // The module window comes back as the user left it.
    m_bModuleWindowFlag = AppRegistryProfile().GetProfileInt("System", kModuleWindowKey, 1) != 0 ? 1 : 0;
    // A pane of the frame: it shows with the frame, once it has lines.
    ShowModuleInfoPane();
    RegisterCommands();
    RegisterMessages();
    // Each top-level menu is pruned every time it opens, so its items follow the state at that
    // moment.
    for (QAction* item : m_frame.menuBar()->actions()) {
        if (QMenu* menu = item->menu())
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { PruneMenu(menu); });
    }
    // Both timers are children of the shell; the wait-connect timer starts now, the detect timer
    // only through StartAutoDetect.
    m_pWaitTimer = new QTimer(this);
    connect(m_pWaitTimer, &QTimer::timeout, this, [this] { OnTimer(CFrameTimers::kWaitConnectTimer); });
    m_pDetectTimer = new QTimer(this);
    connect(m_pDetectTimer, &QTimer::timeout, this, [this] { OnTimer(CFrameTimers::kAutoDetectTimer); });
    m_pWaitTimer->start(kTimerPeriodMs);
    // Exactly one of the two saving buttons shows.
    if (QAction* on = m_frame.GetAction(ID_SAVE_REALTIME))
        on->setVisible(m_nSaveRealtimeData == 1);
    if (QAction* off = m_frame.GetAction(ID_NO_SAVE_REALTIME))
        off->setVisible(m_nSaveRealtimeData == 0);
    // The frame's theme passes through ApplyStyle, which normalizes it with FrameStyleOf and
    // writes it back to the frame.
    m_nStyle = m_frame.m_nTheme;
    ApplyStyle(m_nStyle);
    CMdiTabMenu::Install(m_frame);
}

// Builds the module information pane, the fault alert with its reminder and the single-point
// monitor, all hidden to start with.
void CMainFrameCaseSearch::CreateWindows() {
    // A pane below the data windows' area: the frame's layout gives it its
    // own room, so it covers none of the views' content or the bars'
    // controls; its title names it and its close button removes it.
    m_pModuleInfoPane = new QDockWidget(QString::fromUtf8("模块信息"), &m_frame);
    m_pModuleInfoPane->setObjectName("ModuleInfoPane");
    m_pModuleInfoPane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_pModuleInfoPane->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    // However many cases link, the lines scroll inside the pane.
    m_pModuleInfoScroll = new CModuleInfoPane(m_pModuleInfoPane);
    // m_pModuleInfo is the text widget inside the scrolling pane; the visibility checks and the
    // text reads use it, not the dock.
    m_pModuleInfo = m_pModuleInfoScroll->GetInfo();
    m_pModuleInfoPane->setWidget(m_pModuleInfoScroll);
    m_frame.addDockWidget(Qt::BottomDockWidgetArea, m_pModuleInfoPane);
    // Beside the channel pane, so that the data windows lose no height to it.
    if (QDockWidget* channels = m_frame.GetPane(IDR_PANE_CHANNEL_PARAM))
        m_frame.splitDockWidget(channels, m_pModuleInfoPane, Qt::Horizontal);
    m_pModuleInfoPane->hide();
    // The filter catches the pane's close so the saved flag follows it.
    m_pModuleInfoPane->installEventFilter(this);
    m_pFaultAlert = new CDlgModuleFaultAlert(&m_frame);
    // The reminder starts from the frame's quiet time and hands back what
    // the user confirms; the frame keeps it for the next start.
    m_pFaultAlert->SetQuietSeconds(m_frame.GetHoldTimeSeconds());
    m_pFaultReminder = new CFaultReminder(*m_pFaultAlert, this);
    // As its text says: no reminder for the confirmed seconds.
    connect(m_pFaultAlert, &QDialog::accepted, this, [this] {
        m_frame.SetHoldTimeSeconds(m_pFaultAlert->GetQuietSeconds());
        m_pFaultReminder->BeginQuiet(m_pFaultAlert->GetQuietSeconds());
    });
    m_pFaultAlert->hide();
    m_pSinglePointMonitor = new CDlgSinglePointMonitor(&m_frame);
    m_pSinglePointMonitor->hide();
}

// The timer state is set up before the detect timer starts, so the first tick finds it ready.
void CMainFrameCaseSearch::StartAutoDetect() {
    m_timers.StartAutoDetect();
    m_pDetectTimer->start(kTimerPeriodMs);
}

bool CMainFrameCaseSearch::IsTimerActive(int id) const {
    // A null timer, as before Install, counts as inactive.
    const QTimer* timer = id == CFrameTimers::kWaitConnectTimer ? m_pWaitTimer : m_pDetectTimer;
    return timer && timer->isActive();
}

void CMainFrameCaseSearch::OnTimer(int id) {
    m_timers.OnTimer(id);
}

// The text widget and its dock are shown or hidden together. With the flag at 1 but only "  \r\n"
// as text, the trimmed text is empty and both stay hidden.
void CMainFrameCaseSearch::ShowModuleInfoPane() {
    // Nothing to say before the first case links: no empty pane.
    const bool show = m_bModuleWindowFlag != 0 && !m_pModuleInfo->GetInfoText().trimmed().isEmpty();
    m_pModuleInfo->setVisible(show);
    m_pModuleInfoPane->setVisible(show);
}

// Every change is written to the profile at once, so the next start restores it.
void CMainFrameCaseSearch::SetModuleWindowFlag(int flag) {
    m_bModuleWindowFlag = flag;
    AppRegistryProfile().WriteProfileInt("System", kModuleWindowKey, m_bModuleWindowFlag);
}

// The base call lets the close go through: the pane hides, and with the flag at 0 it stays hidden
// on the next start too.
bool CMainFrameCaseSearch::eventFilter(QObject* watched, QEvent* event) {
    // The pane's close button is the same choice as the menu command's.
    if (watched == m_pModuleInfoPane && event->type() == QEvent::Close)
        SetModuleWindowFlag(0);
    return QObject::eventFilter(watched, event);
}

QString CMainFrameCaseSearch::GetModuleInfoText() const {
    if (!m_pModuleInfo)
        return QString();
    // The lines as the window shows them: its stored text ends each with "\r\n".
    QString shown = m_pModuleInfo->GetInfoText();
    // For example a stored "a\r\nb\r\n" comes back as "a\nb\n".
    return shown.remove(QLatin1Char('\r'));
}

// Gathers everything GetFrameCommandState needs; it is computed anew at each menu opening and each
// item update.
FrameCommandState CMainFrameCaseSearch::CollectCommandState() const {
    FrameCommandState s;
    CProjectState& project = m_frame.GetProjectState();
    // The viewed state, so a reset run with stored sets counts as confirmed.
    s.nProjectState = m_frame.ViewedProjectState();
    s.nStoredDataCount = project.m_nTotalDataCount;
    // The sampling flags are atomics read once each, so a single snapshot uses one value of each.
    s.bSampling = g_bSampling.load() != 0;
    s.bPaused = g_bSamplePaused.load() != 0;
    s.nMeasuredChannels = g_nMeasChanCount;
    // While a run samples, the sets it has shown so far count as data.
    if (s.bSampling || s.bPaused)
        s.nRelatedDataCount = m_frame.GetSampling().m_AnnounceCounters[0].load();
    s.bBalanceResultsInUse = project.m_bBalanceStatus != 0;
    s.nRosetteGroups = static_cast<int>(project.m_RosetteGroups.size());
    s.nSampleMode = project.m_SampleSettings.nSampleMode;
    s.bSaveRealtimeData = m_nSaveRealtimeData;
    s.nSpectrumFlag = project.m_SampleSettings.nAnalysisMode;
    s.bSoftwareDebug = g_bSoftwareDebug;
    s.bSoftwareSpectrum = g_bSoftwareSpectrum;
    s.nSpectrumWindows = m_frame.GetSpectrumViewCount();
    s.nDataWindows = OpenViewCounters().GetTotal();
    s.bCasesFound = m_frame.GetCasesFound() != 0;
    s.nOnlineCases = g_nCaseCount;
    s.nConnectionCount = m_connections.GetConnectionCount();
    // Called without a check, so this provider must be set before any menu opens or item updates.
    s.bCanStartSample = m_providers.canStartSample();
    s.bListenerReady = m_frame.GetCommBase() != nullptr;
    s.bModuleInfoVisible = m_pModuleInfo && m_pModuleInfo->isVisible();
    s.bDataLocateVisible = m_frame.GetDataLocateBar() && m_frame.GetDataLocateBar()->isVisible();
    // Toolbar 1 is the graph bar and 2 the sample-control bar, the same indexes the toggle
    // commands use.
    const QToolBar* graph = m_frame.GetToolBar(1);
    const QToolBar* control = m_frame.GetToolBar(2);
    s.bGraphBarVisible = graph && graph->isVisible();
    s.bSampleControlBarVisible = control && control->isVisible();
    const QDockWidget* pane = m_frame.GetPane(IDR_PANE_CHANNEL_PARAM);
    s.bChannelPaneOpen = pane && pane->isVisible();
    const QDockWidget* samplePane = m_frame.GetPane(IDR_PANE_SAMPLE_PARAM);
    s.bSampleParamPaneOpen = samplePane && samplePane->isVisible();
    s.nDockingTheme = FrameStyleOf(m_nStyle).nDockingTheme;
    // The optional provider runs last, so it can fill in or override any field set above.
    if (m_providers.completeCommandState)
        m_providers.completeCommandState(s);
    return s;
}

// Static options remove items first; then every action whose data is an int is removed when its
// state asks for it, and actions without int data stay.
void CMainFrameCaseSearch::PruneMenu(QMenu* menu) {
    MenuPruneOptions options;
    options.bDigitalUsed = g_bDigitalUsed;
    options.bSoftwareDebug = g_bSoftwareDebug;
    options.bProgrammedStrain = g_bProgrammedStrain;
    options.bDigitalLibraryLoaded = m_providers.digitalLibraryLoaded();
    PruneFrameMenu(menu, options);
    const FrameCommandState state = CollectCommandState();
    // The loop walks the action list taken before any removal.
    for (QAction* action : menu->actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && GetFrameCommandState(id, state).bRemoveFromMenu)
            menu->removeAction(action);
    }
}

void CMainFrameCaseSearch::ApplyStyle(int style) {
    // The requested value is mapped through FrameStyleOf, and the mapped value is kept both here
    // and on the frame.
    m_nStyle = FrameStyleOf(style).nStyle;
    m_frame.m_nTheme = m_nStyle;
    ApplyFrameTheme(m_frame, m_nStyle);
}

void CMainFrameCaseSearch::OnPageSetup() {
    // The active table keeps page settings of its own; every other printout
    // takes the frame's, kept in the layout file.
    if (CTableView* table = m_frame.GetActiveTableView()) {
        table->GetTable()->ShowPageSetup();
        return;
    }
    const std::string layout = m_frame.GetDocumentLayoutFile();
    // The settings are read again from the layout file each time, so the dialog starts from the
    // saved values; they are saved back only when the dialog is accepted.
    LoadPrintParam(layout, m_PrintParams);
    CDlgPageSetup dialog(&m_frame);
    dialog.SetValues(ToPageSetupValues(m_PrintParams));
    if (dialog.exec() == QDialog::Accepted) {
        m_PrintParams = FromPageSetupValues(dialog.GetValues());
        SavePrintParam(layout, m_PrintParams);
    }
}

void CMainFrameCaseSearch::OnToggleSpectrum() {
    SampleSettings& settings = m_frame.GetProjectState().m_SampleSettings;
    // 0 becomes 1 and any other value becomes 0; for example 2 turns into 0.
    settings.nAnalysisMode = settings.nAnalysisMode == 0 ? 1 : 0;
    if (CSampleParamBar* bar = m_frame.GetSampleParamBar())
        bar->SetSampleSettings(settings);
    // The bar is rebuilt from the toggled settings; if it refuses its inputs, the project still
    // keeps the toggled mode, since the toggle went straight into the project's settings.
    m_pSearchHost->RecreateSampleParamBar();
}

void CMainFrameCaseSearch::RegisterCommands() {
    // Builds an update handler per command that computes the whole state again on every call.
    const auto state = [this](int id) {
        return [this, id](CCmdUI& ui) { ApplyResult(ui, GetFrameCommandState(id, CollectCommandState())); };
    };
    m_frame.OnCommand(
        ID_DETECT_CASE, [this] { m_search.OnDetectCase(); }, state(ID_DETECT_CASE));
    m_frame.OnCommand(
        ID_CONTINUE_TEST, [this] { m_search.OnContinueTest(); },
        [this](CCmdUI& ui) {
            // Enabled only with no run active and a project state of 2 or above.
            ui.Enable(!::IsRunActive() && m_frame.GetProjectState().m_nProjectState >= 2);
        });
    m_frame.OnCommand(
        ID_SHOW_MODULE_INFO,
        [this] {
            // The toggle follows the text widget's visibility; the information is refreshed before
            // showing, and if it is still empty the pane stays hidden although the flag is now 1.
            const bool show = !m_pModuleInfo->isVisible();
            SetModuleWindowFlag(show ? 1 : 0);
            if (show)
                m_connections.RefreshModuleInfo();
            ShowModuleInfoPane();
        },
        state(ID_SHOW_MODULE_INFO));
    const auto toggleBar = [this](int index) {
        return [this, index] {
            if (QToolBar* bar = m_frame.GetToolBar(index))
                bar->setVisible(!bar->isVisible());
            // Both frame flags are read again from the bars' actual visibility, not only the one
            // toggled.
            m_frame.m_bShowGraphAtribBar = m_frame.GetToolBar(1) && m_frame.GetToolBar(1)->isVisible();
            m_frame.m_bShowSampleControlBar = m_frame.GetToolBar(2) && m_frame.GetToolBar(2)->isVisible();
        };
    };
    m_frame.OnCommand(ID_GRAPH_BAR, toggleBar(1), state(ID_GRAPH_BAR));
    m_frame.OnCommand(ID_SAMPLE_CONTROL_BAR, toggleBar(2), state(ID_SAMPLE_CONTROL_BAR));
    const auto togglePane = [this](int paneId, int& shown) {
        // shown refers to a frame member, valid because the frame outlives the shell; it changes
        // only when the pane exists.
        return [this, paneId, &shown] {
            if (QDockWidget* pane = m_frame.GetPane(paneId)) {
                pane->setVisible(!pane->isVisible());
                shown = pane->isVisible() ? 1 : 0;
            }
        };
    };
    m_frame.OnCommand(ID_CHANNEL_PANE, togglePane(IDR_PANE_CHANNEL_PARAM, m_frame.m_bShowChannelBar),
                      state(ID_CHANNEL_PANE));
    m_frame.OnCommand(ID_SAMPLE_PARAM_PANE, togglePane(IDR_PANE_SAMPLE_PARAM, m_frame.m_bShowSampleParamBar),
                      state(ID_SAMPLE_PARAM_PANE));
    // The channel bar pages by the new flags at once.
    m_frame.OnCommand(ID_PAGING_BY_CASE, [this] {
        // These paging toggles have no update handler, so their menu items keep their default
        // state.
        TogglePagingByCase(m_ChannelBarPaging, g_nCaseCount);
        m_frame.RefreshChannelParamBar();
    });
    m_frame.OnCommand(ID_PAGING_BY_IP, [this] {
        TogglePagingByIp(m_ChannelBarPaging, m_connections.GetConnectionCount());
        m_frame.RefreshChannelParamBar();
    });
    // The table views page by the new flags at once.
    m_frame.OnCommand(ID_TABLE_PAGING_BY_CASE, [this] {
        TogglePagingByCase(m_TablePaging, g_nCaseCount);
        m_frame.RefreshTableViews();
    });
    m_frame.OnCommand(ID_TABLE_PAGING_BY_IP, [this] {
        TogglePagingByIp(m_TablePaging, m_connections.GetConnectionCount());
        m_frame.RefreshTableViews();
    });
    m_frame.OnCommand(
        ID_PAGE_SETUP, [this] { OnPageSetup(); }, state(ID_PAGE_SETUP));
    m_frame.OnCommand(
        ID_TOGGLE_SPECTRUM, [this] { OnToggleSpectrum(); }, state(ID_TOGGLE_SPECTRUM));
    m_frame.OnCommand(
        ID_NEW_SPECTRUM_WINDOW, [this] { m_frame.OnNewSpectrumWindow(); }, state(ID_NEW_SPECTRUM_WINDOW));
    // One command per style, each applying its own style value.
    for (const FrameStyle& style : FrameStyles()) {
        const int value = style.nStyle;
        m_frame.OnCommand(
            style.nCommand, [this, value] { ApplyStyle(value); }, state(style.nCommand));
    }
    // Both buttons share one handler that flips from the current saving state. With saving at 1,
    // it becomes 0: the save button hides, the no-save button shows, the transport is told 0, then
    // the shell and the provider.
    for (int id : {ID_SAVE_REALTIME, ID_NO_SAVE_REALTIME}) {
        m_frame.OnCommand(
            id,
            [this] {
                FrameCommandState s = CollectCommandState();
                const int saving = s.bSaveRealtimeData ? 0 : 1;
                if (QAction* on = m_frame.GetAction(ID_SAVE_REALTIME))
                    on->setVisible(saving == 1);
                if (QAction* off = m_frame.GetAction(ID_NO_SAVE_REALTIME))
                    off->setVisible(saving == 0);
                if (CCommBase* comm = m_frame.GetCommBase())
                    comm->SetCaseDataSaving(saving);
                m_nSaveRealtimeData = saving;
                if (m_providers.setSaveRealtimeData)
                    m_providers.setSaveRealtimeData(saving);
            },
            state(id));
    }
}

void CMainFrameCaseSearch::RegisterMessages() {
    m_frame.OnMessage(kCaseLinkWaiting, [this](platform::WPARAM, platform::LPARAM) {
        m_connections.OnCaseLinkWaiting();
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kCaseLinkConnected, [this](platform::WPARAM, platform::LPARAM lParam) {
        // lParam points to a string owned by the sender and is read only during this call; a null
        // pointer is ignored.
        if (const auto* address = reinterpret_cast<const std::string*>(lParam))
            m_connections.OnCaseLinkConnected(*address);
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kCaseLinkChanged, [this](platform::WPARAM, platform::LPARAM) {
        m_connections.OnCaseLinkChanged();
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kCaseLinkCount, [this](platform::WPARAM wParam, platform::LPARAM) {
        m_connections.OnCaseLinkCount(static_cast<int>(wParam));
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kReconnectCases, [this](platform::WPARAM, platform::LPARAM) {
        m_connections.OnReconnectCases();
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kModuleFault, [this](platform::WPARAM wParam, platform::LPARAM lParam) {
        // A null module list in wParam is passed on as this empty one, and a nonzero lParam
        // becomes the report's flag.
        static const std::vector<DeadLinkEntry> kNone;
        const auto* modules = reinterpret_cast<const std::vector<DeadLinkEntry>*>(wParam);
        m_pFaultReminder->OnReport(modules ? *modules : kNone, lParam != 0);
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kSendChannelParams, [this](platform::WPARAM, platform::LPARAM) {
        m_search.SendChannelParams();
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kTakeSampleBarSettings, [this](platform::WPARAM, platform::LPARAM) {
        SampleSettings settings = m_frame.GetProjectState().m_SampleSettings;
        CSampleParamBar* bar = m_frame.GetSampleParamBar();
        // The project takes the bar's settings only when the bar accepts its inputs; a refusal
        // leaves them as they were.
        if (bar != nullptr && bar->GetSampleSettings(settings, 0))
            m_frame.GetProjectState().m_SampleSettings = settings;
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kClearStatusText, [this](platform::WPARAM, platform::LPARAM) {
        m_frame.SetStatusText(QString());
        return platform::LRESULT(0);
    });
    m_frame.OnMessage(kEnableParamBar, [this](platform::WPARAM wParam, platform::LPARAM) {
        if (QDockWidget* pane = m_frame.GetPane(IDR_PANE_CHANNEL_PARAM))
            pane->widget()->setEnabled(wParam == 1);
        return platform::LRESULT(0);
    });
}
