// Start-up and the application commands.
#include "app/QV7411N_NewFrameApp.h"

#include "acquisition/ControllerMapping.h"
#include "app/MainFrame.h"
#include "app/ProgramVersion.h"
#include "app/StartupBoxes.h"
#include "model/AppSettings.h"
#include "model/DebugLogFiles.h"
#include "model/RunFlags.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/RegistryProfile.h"
#include "project/ProjectShown.h"
#include "project/SettingsFileCheck.h"
#include "project/ShippedSettings.h"
#include "views/shared/AlarmSoundPlayer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QThreadPool>
#include <QUrl>

namespace {

constexpr int kSplashBitmap = 175;

std::string KeptAsText(const std::string& aside) {
    return aside.empty() ? std::string("且无法另存") : "已另存为" + aside;
}

// What a repair of the application profile left of the storage rule: every
// key that reads is kept, the defaults stand for the ones named.
std::string StorageRuleRepairText(const std::optional<std::vector<std::string>>& lacking) {
    if (!lacking)
        return "，数据存储规则已按默认值使用。";
    std::string names;
    for (const std::string& key : *lacking)
        names += (names.empty() ? "" : "、") + key;
    return names.empty() ? "，能读出的设置均已保留。"
                         : "，能读出的设置均已保留，数据存储规则中的" + names + "已按默认值使用。";
}

// The box of a refused start: the cause when nothing says whether another
// program runs, else the running program, the one to switch to.
void TellRefusedStart(const std::string& error, const ProgramFolderHolder& holder) {
    std::string text;
    if (!error.empty()) {
        text = std::string(g_strAppTitle) + "无法确认是否已在运行，未能启动：\n" + error;
    } else {
        text = std::string(g_strAppTitle) + "正在运行！";
        if (holder.pid > 0) {
            text += "\n\n已在运行的程序：进程 " + std::to_string(holder.pid);
            if (!holder.program.empty()) {
                text += "（" + holder.program + "）";
            }
            if (!holder.login.empty()) {
                text += "，显示 " + holder.login;
            }
        }
    }
    platform::MessageBox(text, "运行提示", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void TellDamagedFile(const std::string& text) {
    platform::MessageBox(text, "提示", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

} // namespace

CQV7411N_NewFrameApp::CQV7411N_NewFrameApp(const std::string& programFolder)
    : m_strProgramFolder(programFolder) {
    SetLogFolder(programFolder);
    // The program's bitmaps live in this static library: registered by hand.
    Q_INIT_RESOURCE(app_bitmaps);
}

CQV7411N_NewFrameApp::~CQV7411N_NewFrameApp() {
    HideSplash();
}

void CQV7411N_NewFrameApp::HideSplash() {
    if (m_pSplash != nullptr) {
        m_pSplash->HideSplashScreen();
    }
}

bool CQV7411N_NewFrameApp::CheckSingleInstance(platform::InstanceLock& lock) {
    if (lock.Acquire(g_strMutexName)) {
        return true;
    }
    // The lock is this desktop login's own: its holder runs in this login.
    TellRefusedStart(lock.GetError(), {lock.GetHolderPid(), lock.GetHolderProgram(),
                                       platform::InstanceLock::DesktopLoginName()});
    return false;
}

bool CQV7411N_NewFrameApp::CheckProgramFolder(CProgramFolderHold& hold, const std::string& programFolder) {
    if (hold.Take(programFolder)) {
        return true;
    }
    TellRefusedStart(hold.GetError(), hold.GetHolder());
    return false;
}

bool CQV7411N_NewFrameApp::InitInstance() {
    // Before anything is written in the program folder: a folder another
    // program holds stays that program's, whoever starts this one.
    if (!CheckSingleInstance(m_instanceLock) || !CheckProgramFolder(m_folderHold, m_strProgramFolder)) {
        return false;
    }
    // Qt's raster painting hands every tall fill to the global thread pool in
    // slices, one thread a core, and waits for them: for windows of this size
    // the wake-ups cost more than the fills, ten live repaints a second. One
    // helper thread takes the slices in turn, with one wake-up a fill.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Without a picture start-up goes on with no splash.
    m_pSplash = new CSplash;
    if (m_pSplash->Create(kSplashBitmap, nullptr, m_strProgramFolder) == 0) {
        delete m_pSplash;
    } else {
        m_pSplash->repaint();
        QCoreApplication::processEvents();
    }
    CStartupBoxes boxes([this] { HideSplash(); });
    SetRunStatePresets();
    if (!KeepDamagedSettingsAside()) {
        return false;
    }
    const std::string settings = MainSettingsPath(m_strProgramFolder);
    ReadSlaveCaseSettings(settings);
    LoadSystemSettings(settings);
    m_recent.ReadList(AppRegistryProfile());
    m_pMainFrame = std::make_unique<CMainFrame>(m_strProgramFolder);
    if (!m_pMainFrame->OnCreate()) {
        HideSplash();
        return false;
    }
    RegisterCommands();
    // No command line: the program's empty document, which the frame holds
    // already. It is not the user's 新建项目: the cases connect only once the
    // program listens, so that command would always find no connection, and
    // its box would hold an unattended start before the value service runs.
    m_pMainFrame->show();
    m_pMainFrame->LoadWindowLayout(m_pMainFrame->GetLayoutFileName(), false);
    m_pMainFrame->StartDdeService();
    HideSplash();
    // The program is up and its servers listen: a box now holds nobody's work.
    boxes.TellKeptNotices();
    return true;
}

bool CQV7411N_NewFrameApp::KeepDamagedSettingsAside() {
    const std::string settings = MainSettingsPath(m_strProgramFolder);
    const std::string reason = FindSettingsFileDamage(settings, ShippedInstrumentSettings());
    if (!reason.empty()) {
        const std::string aside = RepairSettingsFile(settings, ShippedInstrumentSettings());
        if (aside.empty()) {
            TellDamagedFile("配置文件" + settings + "已损坏（" + reason +
                            "），且无法另存！\n\n请检查软件安装包！");
            return false;
        }
        TellDamagedFile("配置文件" + settings + "已损坏（" + reason + "），已另存为" + aside +
                        "，能读出的设置均已保留，其余已按出厂默认值恢复。");
    }
    // Without the file every controller would come up as machine 1 and the
    // search would blame the controllers.
    const std::string map = platform::JoinPath(m_strProgramFolder, "MapCfg.ini");
    const std::string mapReason = FindControllerMapDamage(map);
    if (!mapReason.empty()) {
        const std::string aside = RepairControllerMapFile(map);
        const bool kept = !aside.empty() && platform::FileExists(map);
        TellDamagedFile("控制器机号文件" + map + "已损坏（" + mapReason + "），" + KeptAsText(aside) + "。" +
                        (kept ? "完整的机号已保留，其余控制器暂无机号" : "各控制器暂无机号") + "，请在“" +
                        kControllerMappingMenuPath + "”中设置。");
    }
    // The application profile holds the storage rule and the operator
    // rights: what it lost comes from the defaults, which the user must know.
    const std::string profile = AppRegistryProfile().GetPath();
    const std::string profileReason = FindApplicationProfileDamage(profile);
    if (!profileReason.empty()) {
        const std::string rule = StorageRuleRepairText(StorageRuleKeysLacking(profile));
        const std::string aside = RepairApplicationProfile(profile);
        TellDamagedFile("程序设置文件" + profile + "已损坏（" + profileReason + "），" + KeptAsText(aside) +
                        rule);
    }
    return true;
}

CProjectFileDialog& CQV7411N_NewFrameApp::GetProjectFileDialog() {
    return m_pMainFrame->GetProjectFileDialog();
}

int CQV7411N_NewFrameApp::ExitInstance() {
    // A refused start never read the list: it keeps the running program's.
    if (m_folderHold.IsHeld()) {
        m_recent.WriteList(AppRegistryProfile());
    }
    m_pMainFrame.reset();
    m_folderHold.Release();
    m_instanceLock.Release();
    return 0;
}

void CQV7411N_NewFrameApp::RegisterCommands() {
    CMainFrame& frame = *m_pMainFrame;
    frame.OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    frame.OnCommand(ID_HELP_FILE, [this] { OnHelpFile(); });
    const auto idle = [](CCmdUI& ui) { ui.Enable(!::IsRunActive()); };
    frame.OnCommand(
        ID_FILE_NEW_PROJECT, [this] { OnFileNewProject(); }, idle);
    frame.OnCommand(
        ID_FILE_OPEN_PROJECT, [this] { OnFileOpenProject(); }, idle);
    for (int n = 0; n < RECENT_PROJECT_COUNT; ++n) {
        frame.OnCommand(
            ID_FILE_MRU_FIRST + n, [this, n] { OnOpenRecentProject(n); },
            [this, n](CCmdUI& ui) { ui.Enable(g_bSampling.load() == 0 && n < m_recent.GetCount()); });
    }
    UpdateRecentMenu();
}

void CQV7411N_NewFrameApp::UpdateRecentMenu() {
    for (int n = 0; n < RECENT_PROJECT_COUNT; ++n) {
        if (QAction* action = m_pMainFrame->GetAction(ID_FILE_MRU_FIRST + n)) {
            const bool used = n < m_recent.GetCount();
            action->setVisible(used);
            if (used) {
                action->setText(QString("&%1 %2").arg(n + 1).arg(QString::fromStdString(m_recent[n])));
            }
        }
    }
}

void CQV7411N_NewFrameApp::OnFileNewProject() {
    CMainFrame& frame = *m_pMainFrame;
    if (frame.GetDeviceConnected() == 0) {
        platform::MessageBox("网络设备连接异常，新建工程失败！", g_strAppTitle,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    CProjectState& project = frame.GetProjectState();
    // The project shown keeps what the bars hold for it. One not opened from
    // disk leaves the windows the user set up for the next run.
    if (IsProjectShown(project)) {
        frame.GetProjectHandler().CloseProject(project.m_nProjectState == PROJECT_PREPARED);
    }
    if (!frame.CheckNetworkModule())
        return;
    std::string folder;
    std::string name;
    if (!frame.SelectNewProjectFile(folder, name))
        return;
    const std::string projectFile = platform::JoinPath(folder, name + ".dap");
    // The frame has no window of the project yet: the status line says
    // that it was made and where.
    if (frame.GetProjectHandler().PrepareProject(projectFile) != 0)
        frame.SetStatusText(QString::fromStdString("已新建项目: " + projectFile));
}

bool CQV7411N_NewFrameApp::OpenProject(const std::string& projectFile) {
    CMainFrame& frame = *m_pMainFrame;
    CProjectHandler& handler = frame.GetProjectHandler();
    // The project shown keeps what the bars hold for it, in every state.
    if (IsProjectShown(frame.GetProjectState())) {
        handler.CloseProject();
    }
    frame.CloseAllChildWindows();
    // What the status line said of the project before is no longer so.
    frame.SetStatusText(QString());
    handler.SetProjectState(PROJECT_OPENED);
    if (handler.OpenProjectData(projectFile) == 0) {
        handler.SetProjectState(PROJECT_NONE);
        return false;
    }
    frame.ShowActiveDataCount();
    return true;
}

void CQV7411N_NewFrameApp::OnFileOpenProject() {
    std::string folder;
    std::string name;
    const std::string& root = m_pMainFrame->GetProjectState().m_strProjectRoot;
    if (!GetProjectFileDialog().SelectProjectFile(true, root, m_strProgramFolder, folder, name)) {
        return;
    }
    const std::string projectFile = platform::JoinPath(folder, name + ".dap");
    if (OpenProject(projectFile)) {
        m_recent.Add(projectFile);
        UpdateRecentMenu();
    }
}

void CQV7411N_NewFrameApp::OnOpenRecentProject(int index) {
    if (index < 0 || index >= m_recent.GetCount()) {
        return;
    }
    const std::string entry = m_recent[index];
    if (!platform::FileExists(entry) || !OpenProject(RecentEntryProjectPath(entry))) {
        m_recent.Remove(index);
    }
    UpdateRecentMenu();
}

void CQV7411N_NewFrameApp::OnHelpFile() {
    const std::string help = platform::JoinPath(m_strProgramFolder, "QV7416.CHM");
    if (platform::FileExists(help)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help)));
        return;
    }
    platform::MessageBox("未找到相应的帮助文件，无法显示帮助信息！", g_strAppTitle,
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CQV7411N_NewFrameApp::OnAppAbout() {
    QMessageBox about(m_pMainFrame.get());
    about.setWindowTitle("关于");
    about.setIconPixmap(m_pMainFrame->windowIcon().pixmap(32, 32));
    const FileVersionInfo version = ProgramFileVersion();
    about.setText(QString::fromStdString(GetVersionCaption(&version)));
    about.addButton("确定", QMessageBox::AcceptRole);
    about.exec();
}
