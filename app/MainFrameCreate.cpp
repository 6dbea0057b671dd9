// The main frame's creation, in the order the start-up relies on, and the
// settings it keeps in the registry profile and the placement file.
#include "app/MainFrame.h"

#include "acquisition/CaseProgramHost.h"
#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/DataForwardServer.h"
#include "acquisition/NetComm.h"
#include "acquisition/RemoteCommandDispatch.h"
#include "app/ChildFrame.h"
#include "app/MainFrameCaseSearch.h"
#include "app/MainFrameLinkDialogs.h"
#include "app/MainFrameSettingsDialogs.h"
#include "app/PortTakeover.h"
#include "app/ShowDetailWinThread.h"
#include "app/StartupWork.h"
#include "datafiles/StoredRuleCheck.h"
#include "libs/spectrum/Lurrow.h"
#include "model/AppSettings.h"
#include "model/ChannelDefaults.h"
#include "model/HighSpeedChannels.h"
#include "model/InstrumentIni.h"
#include "model/ValueConversion.h"
#include "model/VirtualChannelFile.h"
#include "panels/bars/ChannelParamBar.h"
#include "panels/bars/SampleParamBar.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxCaption.h"
#include "platform/Profile.h"
#include "platform/RegistryProfile.h"
#include "platform/Time.h"
#include "project/ChannelParamFile.h"
#include "project/FrequencyLevelCheck.h"
#include "project/ProjectFile.h"
#include "project/SampleSettingsCheck.h"
#include "project/SettingsFileCheck.h"
#include "project/ShippedSettings.h"
#include "project/ShippedValueRestore.h"
#include "views/shared/GraphDisplayOptions.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <utility>

namespace {

// The window title's field in GBK bytes, its terminator included.
constexpr std::size_t kWinTitleSize = 128;

// One box listing the settings found out of range (none when there are none).
void TellValuesOutOfRange(const std::string& lead, const std::vector<std::string>& values) {
    if (values.empty())
        return;
    std::string list;
    for (const std::string& text : values)
        list += "\n" + text;
    platform::MessageBox(lead + list, "提示", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

constexpr const char* kModelName = "QV7416";
constexpr int kDeviceTypeQV7416 = 3;
constexpr int kInterfaceNetwork = 2;

// The main window placement as the placement file stores it: 44 bytes.
struct WindowPlacementRecord {
    std::int32_t length;
    std::int32_t flags;
    std::int32_t showCmd;
    std::int32_t ptMinX, ptMinY;
    std::int32_t ptMaxX, ptMaxY;
    std::int32_t left, top, right, bottom;
};
static_assert(sizeof(WindowPlacementRecord) == 44);

std::string PlacementFilePath() {
    return platform::JoinPath(platform::UserConfigFolder(), "file_placement");
}

} // namespace

bool CMainFrame::OnCreate() {
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    // Outside a run the count panes belong to the window in front.
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (window != nullptr && !IsRunActive())
            ShowActiveDataCount();
    });
    m_pProgressThread = std::make_unique<CShowDetailWinThread>();
    if (m_pProgressThread->InitInstance()) {
        m_pProgressSink = m_pProgressThread->GetProgressSink();
    }
    platform::DeleteFile(platform::JoinPath(m_strProgramFolder, "Debug.txt"));
    ReadRegistrySettings();
    BuildModelPaths();
    if (!CheckInstrumentFile()) {
        return false;
    }
    ReadStartupSettings();
    g_nModelType = m_nDeviceType;
    if (!CreateInterface(g_nModelType, m_nInterfaceMode)) {
        return false;
    }
    // The network transport never opens: its cases connect by themselves
    // once the driver listens, so start-up goes on without a search.
    m_bTransportOpen = m_pComm->Open(m_project.m_nComPort, m_project.m_nBaundRate);
    if (m_bTransportOpen != 0) {
        StartFirstCaseSearch();
    }
    if (!LoadChannelParameters()) {
        return false;
    }
    RestorePlacement();
    if (!CreateBars() || !CreatePanes()) {
        return false;
    }
    ShowDataCountInStatusBar(0, 0, 0, false);
    CreateModelessWindows();
    EnableMDITabs(true);
    CreateLinks();
    new CPortTakeover(*this);
    InitDigitalChannels();
    // Case search, detection, link events, module windows, timers and the
    // command states of the acquisition side.
    InstallCaseSearch(*this);
    // The link and hardware settings dialogs.
    InstallLinkDialogs(*this);
    m_pSettingsDialogs = InstallSettingsDialogs(*this);
    // The title stays the one CreateInterface took from the instrument file.
    m_tStartTime = static_cast<std::int64_t>(std::time(nullptr));
    return true;
}

void CMainFrame::ReadRegistrySettings() {
    const platform::CRegistryProfile& profile = AppRegistryProfile();
    m_nTheme = profile.GetProfileInt("System", "Theme", 2);
    m_project.m_nBaundRate = profile.GetProfileInt("System", "m_nBaundRate", 4800);
    m_project.m_nComPort = profile.GetProfileInt("System", "m_nComPort", 1);
    m_nInterfaceMode = profile.GetProfileInt("System", "m_nInterfaceMode", 0);
    m_nDigitalBaundRate = profile.GetProfileInt("System", "m_nDigitalBaundRate", 4800);
    m_nDigitalComPort = profile.GetProfileInt("System", "m_nDigitalComPort", 2);
    m_nWorkMode = profile.GetProfileInt("System", "m_nWorkMode", 0);
    m_bShowIpModule = profile.GetProfileInt("System", "m_bShowIpModule", 1);
    m_nHoldTimeSeconds = profile.GetProfileInt("System", "HoldTimeSeconds", 10);
    // Only the network interface and one model exist, whatever was stored.
    m_nWorkMode = 0;
    m_nInterfaceMode = kInterfaceNetwork;
    m_nDeviceType = kDeviceTypeQV7416;
    m_nSubDeviceType = kDeviceTypeQV7416;
    m_project.m_nInterfaceMode = m_nInterfaceMode;
    m_project.m_nDeviceType = m_nDeviceType;
    m_project.m_nSubDeviceType = m_nSubDeviceType;
    m_project.m_strModelName = kModelName;
}

void CMainFrame::SaveRegistrySettings() {
    platform::CRegistryProfile& profile = AppRegistryProfile();
    profile.WriteProfileInt("System", "Theme", m_nTheme);
    profile.WriteProfileInt("System", "m_nBaundRate", m_project.m_nBaundRate);
    profile.WriteProfileInt("System", "m_nComPort", m_project.m_nComPort);
    profile.WriteProfileInt("System", "m_nInterfaceMode", m_nInterfaceMode);
    profile.WriteProfileInt("System", "m_nDigitalBaundRate", m_nDigitalBaundRate);
    profile.WriteProfileInt("System", "m_nDigitalComPort", m_nDigitalComPort);
    profile.WriteProfileInt("System", "m_nWorkMode", m_nWorkMode);
    if (m_pCaseSearch != nullptr) {
        m_bShowIpModule = m_pCaseSearch->m_bModuleWindowFlag;
    }
    profile.WriteProfileInt("System", "m_bShowIpModule", m_bShowIpModule);
    profile.WriteProfileInt("System", "HoldTimeSeconds", m_nHoldTimeSeconds);
}

void CMainFrame::BuildModelPaths() {
    m_strInstrumentFile = m_project.GetProgramFilePath(".INI");
    m_strChannelParamFile = m_project.GetProgramFilePath(".chn");
    m_strLayoutFile = m_project.GetProgramFilePath(".LYT");
}

bool CMainFrame::CheckInstrumentFile() {
    if (!platform::FileExists(m_strInstrumentFile)) {
        platform::MessageBox("未获取到配置文件" + m_strInstrumentFile + "\n\n请检查软件安装包！", "提示",
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    CInstrumentIni ini;
    ini.SetFilePath(m_strInstrumentFile);
    // Put back in the file too, so that the next start finds nothing to tell.
    std::vector<SettingOutOfRange> outOfRange = ini.FindCountsOutOfRange();
    for (SettingOutOfRange& setting : FindSystemSettingsOutOfRange(m_strInstrumentFile)) {
        outOfRange.push_back(std::move(setting));
    }
    std::vector<std::string> restored;
    for (const SettingOutOfRange& setting : outOfRange) {
        restored.push_back(setting.Text());
        RestoreShippedValue(m_strInstrumentFile, ShippedInstrumentSettings(), setting.section, setting.key);
    }
    TellValuesOutOfRange("配置文件" + m_strInstrumentFile + "中以下数值超出范围，已改为出厂值：", restored);
    TellValuesOutOfRange("配置文件" + m_strInstrumentFile +
                             "中以下采样频率无法识别或超出范围，已改为出厂值：",
                         ReplaceUnusableFrequencies(m_strInstrumentFile, ShippedInstrumentSettings()));
    return true;
}

void CMainFrame::ReadStartupSettings() {
    const std::string ownSettings = m_project.GetProgramFilePath(".dap");
    TellValuesOutOfRange("采样设置文件" + ownSettings + "中以下数值无法识别或超出范围，已改为默认值：",
                         ReplaceUnusableSampleSettings(ownSettings));
    ReadProjectFile(m_project, "");
    g_InstrumentIni.SetFilePath(m_strInstrumentFile);
    // The modules' channel information is gathered afresh at every start, in
    // a file of the program folder (the library keeps the last one as .bak).
    g_ChanInfo.SetParamFileName(platform::JoinPath(m_strProgramFolder, "ChanInfo.ini"));
    if (ReadVirtualChannelFile(m_project.GetProgramFilePath("_VirChannel.PamNew"),
                               m_project.m_VirtualChannels) == 0) {
        m_project.m_VirtualChannels.clear();
    }
    m_HighSpeedChannels = LoadHighSpeedChannels(HighSpeedChannelFilePath(m_strProgramFolder, kModelName));
    const std::string root = m_project.m_strProjectRoot.empty()
                                 ? platform::JoinPath(m_strProgramFolder, "Projects")
                                 : m_project.m_strProjectRoot;
    // A rule that lost keys (a repair keeps the ones that read) takes their
    // defaults; the rest of it stays.
    const std::optional<std::vector<std::string>> lacking =
        StorageRuleKeysLacking(AppRegistryProfile().GetPath());
    if (LoadStorageRule(AppRegistryProfile(), m_StorageRule) == 0) {
        // A profile that never held a rule starts from the record's own
        // defaults, not from the empty values of the keys that are missing.
        if (!lacking)
            m_StorageRule = StorageRuleSettings{};
        // Only a rule without a path of its own is given the default folder.
        if (StoragePath(m_StorageRule, 0).empty()) {
            const int paths = std::max<int>(m_StorageRule.nFilePathCount, 1);
            SetDefaultStoragePath(m_StorageRule, root);
            m_StorageRule.nFilePathCount = paths;
        }
    }
    const std::vector<std::string> refused = ReplaceRefusedStorageRuleValues(
        m_StorageRule,
        [](const char* key) { return AppRegistryProfile().GetProfileString("StorageRule", key, ""); }, root);
    if (!refused.empty() || (lacking && !lacking->empty())) {
        // The file takes the defaults too: the same values are not told at every start.
        SaveStorageRule(AppRegistryProfile(), m_StorageRule);
        TellValuesOutOfRange("程序设置文件" + AppRegistryProfile().GetPath() +
                                 "中以下数据存储规则数值无法识别或超出范围，已改为默认值：",
                             refused);
    }
    ApplyStorageRule();
    CheckGraphDefaults();
    ClearKilledSplits();
    const platform::CRegistryProfile& profile = AppRegistryProfile();
    m_nEventMode = profile.GetProfileInt("OPC_SERVER", "EventMode", 0);
    m_nOpcLoopMode = profile.GetProfileInt("OPC_SERVER", "OpcLoopMode", 0);
    m_nOpcNotifyMode = profile.GetProfileInt("OPC_SERVER", "OpcNotifyMode", 0);
    g_bDigitalUsed = platform::GetPrivateProfileInt("System", "DigitalUsed", 0, m_strInstrumentFile) != 0;
    // Single-point monitoring exists only for device type 2.
    g_bSingleMonitor =
        platform::GetPrivateProfileInt("System", "SingleMonitor", 0, m_strInstrumentFile) != 0 &&
        m_nDeviceType == 2;
}

void CMainFrame::CheckGraphDefaults() {
    const std::string file = GraphDefaultsFile();
    std::vector<std::string> replaced;
    for (const auto& [prefix, index] :
         {std::pair<const char*, int>{"RealView", 0}, {"HistoryView", CGraphDisplayOptions::kNoIndex}}) {
        for (std::string& text : CGraphDisplayOptions::ReplaceUnusableRanges(file, prefix, index))
            replaced.push_back(std::move(text));
    }
    TellValuesOutOfRange("图形默认设置文件" + file + "中以下坐标范围无法识别，已改为默认值：", replaced);
}

bool CMainFrame::LoadChannelParameters() {
    switch (CheckChannelParamFile(m_strChannelParamFile)) {
    case ChannelParamFileCheck::Usable:
        if (platform::FileSize(m_strChannelParamFile) < static_cast<std::int64_t>(CHN_FILE_SIZE))
            return LoadCutChannelParameters();
        [[fallthrough]];
    case ChannelParamFileCheck::Unreadable:
        if (LoadChannelParamFile(m_strChannelParamFile) == 0) {
            TellChannelParamFile("读取失败！");
            return false;
        }
        break;
    case ChannelParamFileCheck::Damaged: {
        // The defaults are saved below: the user's file goes aside first.
        const std::string aside = KeepFileAside(m_strChannelParamFile);
        if (aside.empty()) {
            TellChannelParamFile("已损坏，且无法另存！");
            return false;
        }
        TellChannelParamFile("已损坏，已另存为" + aside + "，通道参数恢复为默认值。");
        ResetChannelRecords();
        break;
    }
    case ChannelParamFileCheck::Missing:
        ResetChannelRecords();
        break;
    }
    return CorrectAndSaveChannelParameters();
}

bool CMainFrame::LoadCutChannelParameters() {
    // The program always writes the whole file: one cut short holds its
    // parameters but lost tables behind them, which take their defaults.
    // The user's file goes aside before the whole one is saved.
    const std::string aside = KeepFileAside(m_strChannelParamFile);
    if (aside.empty()) {
        TellChannelParamFile("已损坏（文件不完整），且无法另存！");
        return false;
    }
    if (LoadChannelParamFile(aside) == 0) {
        ResetChannelRecords();
        TellChannelParamFile("已损坏（文件不完整），已另存为" + aside + "，通道参数恢复为默认值。");
    } else {
        TellChannelParamFile("已损坏（文件不完整），已另存为" + aside +
                             "，能读出的通道参数已保留，其余恢复为默认值。");
    }
    return CorrectAndSaveChannelParameters();
}

void CMainFrame::TellChannelParamFile(const std::string& what) const {
    platform::MessageBox("通道参数文件" + m_strChannelParamFile + what, g_strAppTitle,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool CMainFrame::CorrectAndSaveChannelParameters() {
    CHardwareParamCorrect correct(g_ChannelParams, g_ChannelState, m_strInstrumentFile, m_nDeviceType);
    correct.CorrectAllChannels();
    for (int channel = 0; channel < MAX_CHANNEL_COUNT; ++channel) {
        UpdateChannelScale(channel);
    }
    SaveChannelParamFile(m_strChannelParamFile);
    return true;
}

void CMainFrame::RestorePlacement() {
    WindowPlacementRecord p{};
    if (!platform::GetPrivateProfileStruct("placement", "1", &p, sizeof(p), PlacementFilePath())) {
        resize(1024, 720);
        return;
    }
    QRect placed(p.left, p.top, std::max(p.right - p.left, 320), std::max(p.bottom - p.top, 240));
    // A window saved larger than the screen (a smaller screen now, or a
    // layout that outgrew it once) comes back inside the screen.
    const QScreen* shown = QGuiApplication::screenAt(placed.center());
    if (shown == nullptr)
        shown = screen();
    if (shown != nullptr) {
        // The window manager's frame around it, as near as it is known
        // before the window shows: a title bar and a border.
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        const QMargins decoration(4, titleBar + 4, 4, 4);
        const QRect room = shown->availableGeometry();
        QRect outer = placed.marginsAdded(decoration);
        outer.setSize(outer.size().boundedTo(room.size()));
        outer.moveLeft(std::clamp(outer.left(), room.left(), room.left() + room.width() - outer.width()));
        outer.moveTop(std::clamp(outer.top(), room.top(), room.top() + room.height() - outer.height()));
        placed = outer.marginsRemoved(decoration);
    }
    setGeometry(placed);
    if (p.showCmd == 3) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void CMainFrame::SavePlacement() {
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    WindowPlacementRecord p{};
    p.length = sizeof(p);
    p.showCmd = isMaximized() ? 3 : 1;
    p.left = r.left();
    p.top = r.top();
    p.right = r.left() + r.width();
    p.bottom = r.top() + r.height();
    platform::CreateFolder(platform::UserConfigFolder());
    platform::WritePrivateProfileStruct("placement", "1", &p, sizeof(p), PlacementFilePath());
}

bool CMainFrame::CreateBars() {
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    RegisterShellCommands();
    RegisterZeroSettingCommand();
    RegisterWindowCommands();
    RegisterTableCommands();
    RegisterProjectCommands();
    return true;
}

bool CMainFrame::CreatePanes() {
    const auto makePane = [this](int id, const QString& title, QWidget* bar, Qt::DockWidgetArea area) {
        auto* pane = new QDockWidget(title, this);
        pane->setObjectName(QString("Pane%1").arg(id, 0, 16));
        pane->setWidget(bar);
        addDockWidget(area, pane);
        m_panes[id] = pane;
    };
    m_pSampleParamBar = new CSampleParamBar;
    SetupSampleParamBar();
    makePane(IDR_PANE_SAMPLE_PARAM, "采样参数", m_pSampleParamBar, Qt::LeftDockWidgetArea);
    m_pChannelParamBar = new CChannelParamBar;
    SetupChannelParamBar();
    makePane(IDR_PANE_CHANNEL_PARAM, "通道参数", m_pChannelParamBar, Qt::BottomDockWidgetArea);
    RegisterBarMessages();
    return true;
}

void CMainFrame::CreateModelessWindows() {
    CreateTestDialogWindows();
    RefreshChannelParamBar();
}

void CMainFrame::CreateLinks() {
    m_bOutControlEnable =
        platform::GetPrivateProfileInt("System", "OutControlEnable", 0, m_strInstrumentFile);
    if (m_bOutControlEnable != 0) {
        m_pRemoteServer = std::make_unique<CDataForwardServer>();
        m_pRemoteServer->SetOwner(GetSafeHwnd());
        m_pRemoteServer->StartListenThread();
        m_pRemoteDispatch->SetServer(m_pRemoteServer.get());
    }
    if (g_bSoftwareSpectrum) {
        m_pGraphInterface = std::make_unique<Lurrow>();
        m_pGraphInterface->SetParentWnd(this);
        m_pGraphInterface->SetProgramFolder(m_strProgramFolder);
    } else if (QAction* spectrum = GetAction(ID_NEW_SPECTRUM_WINDOW)) {
        spectrum->setVisible(false);
    }
}

bool CMainFrame::IsNetworkInterface() const {
    return m_nInterfaceMode == kInterfaceNetwork;
}

bool CMainFrame::CreateInterface(int modelType, int /*interfaceType*/) {
    // Only the network transport exists.
    m_pCaseHost = std::make_shared<CaseProgramHost>(m_strProgramFolder);
    m_pComm = std::make_shared<CNetComm>(m_pCaseHost.get());
    m_pComm->CreateProtocol(modelType, m_pCaseHost.get());
    m_pComm->SetOwner(GetSafeHwnd());
    const std::string title = platform::GetPrivateProfileString("SystemParam", "WinTitle", g_strAppTitle,
                                                                kWinTitleSize, m_strInstrumentFile);
    setWindowTitle(QString::fromStdString(title));
    // The program's boxes carry the title the window shows.
    platform::SetProgramCaption(g_strAppTitle, title);
    return true;
}

bool CMainFrame::StartFirstCaseSearch() {
    if (!m_pComm || !m_pProgressThread) {
        return false;
    }
    std::shared_ptr<CCommBase> comm = m_pComm;
    std::shared_ptr<CaseProgramHost> host = m_pCaseHost;
    m_pStartupWork = std::make_unique<CStartupWork>();
    return m_pStartupWork->Start(
        [comm, host](IStartProgress* progress) {
            if (progress != nullptr) {
                progress->Begin();
                progress->SetText1("正在查找机箱...");
                progress->SetRange1(0, 1);
                progress->SetPos1(0);
            }
            comm->ResetDevice();
            const int found = comm->FindCases();
            if (progress != nullptr) {
                progress->SetPos1(1);
                progress->End();
            }
            return found;
        },
        m_pProgressThread->GetSharedProgressSink(), GetSafeHwnd());
}
