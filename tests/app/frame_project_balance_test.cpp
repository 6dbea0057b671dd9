// A balance writes only into the project that is open: a project a search
// closed keeps every byte through the balances and imported zero files that
// follow, and is continued later with its own zeros; a client's balance never
// clears a project of the user's, and empties only the one a client's run
// filled (an emptied split project goes with its number); a client's start
// never takes the window from a project of the user's, never goes on with
// a paused run of the user's, and never begins anew a NetCtrl a run of the
// user's stored in.
#include "FrameCommandIds.h"
#include "FrameRemoteFixture.h"
#include "SplitStore.h"

#include "model/CaseTables.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "project/BalanceResults.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

// What the user's 追加 to NetCtrl stores: nothing (the cases away),
// one set (a single sample), or many (a continuous run).
enum class Appended { Nothing, OneSet, ManySets };

class FrameProjectBalanceTest : public FrameRemoteTest {
protected:
    // The project file dialog answers path, whatever it is asked.
    void AnswerFileDialog(const std::string& path) {
        m_app->GetProjectFileDialog().SetChooser(
            [path](bool, const std::string&, const std::string&) { return path; });
    }
    std::string Beam(const std::string& file = "") const {
        return m_scratch.File("Projects/beam1" + (file.empty() ? "" : "/" + file));
    }
    // Every file of a folder and its bytes.
    static std::map<std::string, std::string> FolderBytes(const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(file),
                                                       std::istreambuf_iterator<char>()};
        }
        return files;
    }
    // Every project's files but the cases' command logs, which the links
    // write beside the project the window shows: by folder, under the
    // projects' root and the split runs' store.
    using ProjectBytes = std::map<std::string, std::map<std::string, std::string>>;
    ProjectBytes EveryProject() const {
        ProjectBytes projects;
        for (const std::string& root : {m_scratch.File("Projects"), Store()}) {
            if (!platform::FolderExists(root))
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(root)) {
                if (!entry.is_directory())
                    continue;
                std::map<std::string, std::string> files = FolderBytes(entry.path().string());
                std::erase_if(files, [](const auto& file) { return file.first.ends_with(".log"); });
                projects[entry.path().string()] = std::move(files);
            }
        }
        return projects;
    }
    static void ExpectSameProjects(const ProjectBytes& before, const ProjectBytes& after) {
        for (const auto& [folder, files] : before) {
            SCOPED_TRACE(folder);
            const auto kept = after.find(folder);
            ASSERT_NE(kept, after.end()) << "the project is gone";
            ExpectSameFiles(files, kept->second);
        }
        for (const auto& [folder, files] : after)
            EXPECT_TRUE(before.contains(folder)) << folder << " was added";
    }
    static void ExpectSameFiles(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after) {
        for (const auto& [name, bytes] : before) {
            const auto kept = after.find(name);
            if (kept == after.end())
                ADD_FAILURE() << name << " is gone";
            else
                EXPECT_TRUE(kept->second == bytes) << name << " was written over";
        }
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(before.contains(name)) << name << " was added";
    }
    // The zero of every measured channel.
    static std::vector<std::int32_t> Zeros() {
        std::vector<std::int32_t> zeros;
        for (int i = 0; i < g_nChannelCount; ++i)
            zeros.push_back(g_ChannelParams[g_ChannelList[i]].nZero);
        return zeros;
    }
    // 平衡测点, asking nothing, to its end.
    void BalanceFromTheMenu() {
        const std::size_t boxes = m_boxes.Records().size();
        ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
        ASSERT_TRUE(WaitBalanced());
        EXPECT_EQ(m_boxes.Records().size(), boxes) << "the balance asked";
    }
    bool WaitBalanced() {
        return ProcessEventsUntil([&] {
            return !m_frame->GetSampling().IsBalanceRunning() &&
                   m_frame->GetStatusText().toStdString() == "通道平衡完成！";
        });
    }
    // A continuous run of at least count sets in the new project beam1,
    // balanced before it.
    void StoreBalancedRun(int count) {
        Search();
        AnswerFileDialog(Beam());
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        m_frame->GetSampling().m_bBalanceValid = 0; // nothing to ask about yet
        ASSERT_NO_FATAL_FAILURE(BalanceFromTheMenu());
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        ASSERT_EQ(Start(), std::vector<std::string>{});
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= count; }));
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }
    void OpenBeam() { OpenProject(Beam("beam1.dap")); }
    void OpenProject(const std::string& file) {
        AnswerFileDialog(file);
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    }
    std::string NetCtrl(const std::string& file = "") const {
        return m_scratch.File("Projects/NetCtrl" + (file.empty() ? "" : "/" + file));
    }
    std::string Store() const { return m_scratch.File("Store"); }
    // A client's continuous run until it has stored sets; with split, sets
    // in a project the rule split it into.
    void ClientsRun(bool split) {
        ASSERT_NO_FATAL_FAILURE(StartClientsRun(split));
        ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
        ASSERT_TRUE(WaitRunCompleted());
        m_frame->GetStorageRule().bSetSave = 0;
    }
    // The client's run above, going on.
    void StartClientsRun(bool split) {
        UseVoltageConversion();
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        // The rule in force when the run starts splits it every second.
        if (split)
            m_frame->GetStorageRule() = SplitStorageRule(Store(), STORE_BY_SECONDS, 1);
        ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
        const CProjectState& project = m_frame->GetProjectState();
        const std::atomic<std::int32_t>& stored = m_frame->GetSampling().m_nRunStoredCount;
        if (split)
            ASSERT_TRUE(ProcessEventsUntil([&] { return project.m_strProjectFolder.starts_with(Store()); }));
        const std::int32_t from = stored.load();
        ASSERT_TRUE(ProcessEventsUntil([&] { return stored.load() >= from + 3; }));
    }
    // 打开项目 NetCtrl, 继续测试, 启动采样 → 追加 → 是, the run to its end.
    void AppendUsersRunToNetCtrl(Appended appended) {
        ASSERT_NO_FATAL_FAILURE(OpenProject(NetCtrl("NetCtrl.dap")));
        ASSERT_NO_FATAL_FAILURE(ContinueProject());
        if (appended == Appended::OneSet)
            SetRunSettings(SAMPLE_MODE_SINGLE, 1, 0);
        for (auto& simulator : m_simulators)
            simulator->SetSilent(appended == Appended::Nothing);
        m_boxes.QueueAnswer(platform::IDYES);
        const std::vector<std::string> asked = Start();
        // A single sample appends to the continued project unasked.
        if (appended != Appended::OneSet) {
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0].rfind("没有建立新项目，是否追加数据到当前测试项目？", 0), 0u) << asked[0];
        }
        const std::atomic<std::int32_t>& stored = m_frame->GetSampling().m_nRunStoredCount;
        if (appended == Appended::ManySets)
            ASSERT_TRUE(ProcessEventsUntil([&] { return stored.load() >= 5; }));
        if (appended != Appended::OneSet && IsRunActive())
            m_frame->RunCommand(ID_STOP_SAMPLE);
        ASSERT_TRUE(WaitRunCompleted());
        for (auto& simulator : m_simulators)
            simulator->SetSilent(false);
        if (appended == Appended::ManySets)
            ASSERT_GE(stored.load(), 5);
        else
            ASSERT_EQ(stored.load(), appended == Appended::OneSet ? 1 : 0);
    }
    // A run of the user's stored in NetCtrl, which the window shows: the
    // client's search closes it without writing a byte of any project, and
    // its balance and start are answered so, the start's refusal told in
    // the sampling log; every project keeps every byte.
    void ClosedNetCtrlRefusesTheClient() {
        const ProjectBytes kept = EveryProject();
        const std::int64_t logged = SampleLogSize();
        ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);
        ExpectSameProjects(kept, EveryProject());
        EXPECT_EQ(SendTogether("QVDAS_BALANCEQVDAS_STARTSAMPLE", 2).first,
                  (ReplyList{{kRemoteBalance, {4}}, {kRemoteStartSample, {0}}}));
        EXPECT_FALSE(IsRunActive());
        ExpectSameProjects(kept, EveryProject());
        const std::string log = SampleLogFrom(logged);
        EXPECT_NE(log.find("远程命令QVDAS_STARTSAMPLE被拒绝: 项目文件夹" + NetCtrl() + "中有用户采样的数据"),
                  std::string::npos)
            << log;
    }
    // What the data windows' tabs read, or their titles when not tabbed.
    std::vector<std::string> TabTexts() const {
        std::vector<std::string> texts;
        const QMdiArea* area = m_frame->GetMdiArea();
        if (const auto* bar =
                area->viewMode() == QMdiArea::TabbedView ? area->findChild<QTabBar*>() : nullptr)
            for (int i = 0; i < bar->count(); ++i)
                texts.push_back(bar->tabText(i).toStdString());
        else
            for (const QMdiSubWindow* window : area->subWindowList())
                texts.push_back(window->windowTitle().toStdString());
        return texts;
    }
    // 继续测试 in the opened project finds its cases (answering its question).
    void ContinueProject() {
        QAction* continueTest = MenuItem("文件", ID_CONTINUE_TEST);
        ASSERT_NE(continueTest, nullptr);
        m_boxes.QueueAnswer(platform::IDYES);
        continueTest->trigger();
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
    }
};

// How the project is closed and then balanced: 检测机箱 (确定, 是), 平衡测点;
// or a client's QVDAS_FINDCASE and QVDAS_BALANCE. 控制 > 引入平衡结果 follows
// either.
struct ClosingRoad {
    const char* name;
    bool remote;
};

class FrameClosedProjectTest : public FrameProjectBalanceTest,
                               public ::testing::WithParamInterface<ClosingRoad> {};

TEST_P(FrameClosedProjectTest, ASearchedOutProjectKeepsItsFilesAndItsZeros) {
    ASSERT_NO_FATAL_FAILURE(StoreBalancedRun(20));
    const std::vector<std::int32_t> ownZeros = Zeros();
    const std::string ownTime = m_frame->GetProjectState().m_strBalanceTime;
    ASSERT_FALSE(ownTime.empty());
    ASSERT_NO_FATAL_FAILURE(OpenBeam());
    ASSERT_EQ(Zeros(), ownZeros) << "the opened project's zeros";

    if (GetParam().remote) {
        ConnectClient();
        ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    } else {
        m_boxes.QueueAnswer(platform::IDOK);  // the project closes
        m_boxes.QueueAnswer(platform::IDYES); // the cases found
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    }
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);
    ASSERT_EQ(g_nCaseCount, 3);
    const std::map<std::string, std::string> closed = FolderBytes(Beam());
    ASSERT_TRUE(closed.contains("beam1.zer"));

    if (GetParam().remote)
        EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), 4);
    else
        ASSERT_NO_FATAL_FAILURE(BalanceFromTheMenu());
    ExpectSameFiles(closed, FolderBytes(Beam()));

    // Zeros of their own, from a file beside the program.
    for (int i = 0; i < g_nChannelCount; ++i)
        g_ChannelParams[g_ChannelList[i]].nZero = ownZeros[static_cast<std::size_t>(i)] + 1000;
    const std::vector<std::int32_t> otherZeros = Zeros();
    const std::string zeroFile = m_scratch.File("other.zer");
    ASSERT_EQ(SaveProjectZeros(zeroFile, "2020-1-1 08:00:00"), 1);
    m_frame->SetFileChooser(
        [&](bool, const std::string&, const std::string&, const std::string&, std::string& path) {
            path = zeroFile;
            return true;
        });
    ASSERT_TRUE(m_frame->RunCommand(ID_IMPORT_ZEROS));
    ASSERT_EQ(Zeros(), otherZeros) << "the zeros were imported";
    ExpectSameFiles(closed, FolderBytes(Beam()));

    ASSERT_NO_FATAL_FAILURE(OpenBeam());
    ASSERT_NO_FATAL_FAILURE(ContinueProject());
    EXPECT_EQ(Zeros(), ownZeros) << "the continued project measures against its own zeros";
    EXPECT_EQ(m_frame->GetProjectState().m_strBalanceTime, ownTime);
}

INSTANTIATE_TEST_SUITE_P(Roads, FrameClosedProjectTest,
                         ::testing::Values(ClosingRoad{"TheWindowsCommands", false},
                                           ClosingRoad{"AClientsCommands", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the project stands when a client sends its commands.
enum class ProjectAt {
    OpenedBeforeAnySearch, // 打开项目 at the start: 平衡测点 and 启动采样 are greyed
    OpenedAfterASearch,
    Continued,
    AfterTheUsersRun,
    TheClientsAfterItsRun,
    TheClientsAfterItsSplitRun, // the last project the storage rule split the run into
};

// A row of a table: its name, and where the test stands.
template <class Where> struct NamedRow {
    const char* name;
    Where at;
};
using ClientCommandsRow = NamedRow<ProjectAt>;

class FrameClientCommandsTest : public FrameProjectBalanceTest,
                                public ::testing::WithParamInterface<ClientCommandsRow> {
protected:
    static bool IsClients(ProjectAt at) {
        return at == ProjectAt::TheClientsAfterItsRun || at == ProjectAt::TheClientsAfterItsSplitRun;
    }
    // The user's project beam1 holds a run; the window is left in the state
    // the row names. Returns beam1's files as the client finds them.
    void Reach(ProjectAt at, std::map<std::string, std::string>& users) {
        ASSERT_NO_FATAL_FAILURE(StoreBalancedRun(10));
        if (at == ProjectAt::OpenedBeforeAnySearch) {
            EndProgram(false);
            ASSERT_NO_FATAL_FAILURE(StartProgram());
            ASSERT_TRUE(WaitCasesConnected());
        }
        ConnectClient();
        if (IsClients(at)) {
            // The client's search closes the user's project, and its run fills its own.
            ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
            users = FolderBytes(Beam());
            ASSERT_NO_FATAL_FAILURE(ClientsRun(at == ProjectAt::TheClientsAfterItsSplitRun));
            return;
        }
        if (at != ProjectAt::AfterTheUsersRun)
            ASSERT_NO_FATAL_FAILURE(OpenBeam());
        if (at == ProjectAt::Continued)
            ASSERT_NO_FATAL_FAILURE(ContinueProject());
        users = FolderBytes(Beam());
    }
};

// A client's balance and start on a project of the user's are answered 0:
// the window keeps the project and every byte of it stays. On the project a
// client's run filled (split or not) the balance empties it and the start
// begins NetCtrl anew; the user's project, which the client's search
// closed, keeps every byte through both. The last project of a split run,
// emptied, goes with its number as a stop before its first set would take
// it back: the window holds no project, and the next split run takes the
// number again.
TEST_P(FrameClientCommandsTest, AClientNeverTouchesTheUsersProject) {
    const ProjectAt at = GetParam().at;
    std::map<std::string, std::string> users;
    ASSERT_NO_FATAL_FAILURE(Reach(at, users));
    const CProjectState& project = m_frame->GetProjectState();
    const std::string file = project.m_strProjectFile;
    const int state = project.m_nProjectState;
    const int stored = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, file);
    ASSERT_GE(stored, 3) << file;
    const bool clients = IsClients(at);
    const bool split = at == ProjectAt::TheClientsAfterItsSplitRun;
    const std::int32_t number = m_frame->GetStorageRule().iStartNum;
    const std::int64_t logged = SampleLogSize();

    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), clients ? 4 : 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    if (split) {
        EXPECT_EQ(project.m_nProjectState, PROJECT_NONE);
        EXPECT_EQ(project.m_strProjectFile, "");
        EXPECT_FALSE(platform::FileExists(file)) << "the emptied split project is taken back";
        EXPECT_EQ(m_frame->GetStorageRule().iStartNum, number - 1) << "its number is given back";
        // The tabs name no project, as before any was opened.
        const auto namesNone = [this] {
            const std::vector<std::string> tabs = TabTexts();
            return !tabs.empty() && std::none_of(tabs.begin(), tabs.end(),
                                                 [](const std::string& tab) { return tab.starts_with("["); });
        };
        ProcessEventsUntil(namesNone, 5000);
        for (const std::string& tab : TabTexts())
            EXPECT_FALSE(tab.starts_with("[")) << "a tab names a project the window does not hold: " << tab;
        EXPECT_FALSE(TabTexts().empty()) << "no data window to read";
        m_frame->GetStorageRule().bSetSave = 1;
    } else {
        EXPECT_EQ(project.m_strProjectFile, file) << "the balance keeps the window's project";
        EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, file),
                  clients ? 0 : stored);
    }

    EXPECT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), clients ? 1 : 0);
    if (clients) {
        EXPECT_EQ(project.m_strProjectFile, NetCtrl("NetCtrl.dap")) << "every client's run goes to NetCtrl";
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
        if (split)
            EXPECT_TRUE(ProcessEventsUntil([&] { return project.m_strProjectFile == file; }))
                << "the next split takes the number again: " << project.m_strProjectFile;
        ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
        ASSERT_TRUE(WaitRunCompleted());
    } else {
        EXPECT_FALSE(IsRunActive());
        EXPECT_EQ(project.m_strProjectFile, file) << "the window keeps the user's project";
        EXPECT_EQ(project.m_nProjectState, state);
        EXPECT_EQ(project.m_nTotalDataCount, stored);
        // Why, in the sampling log: the user's project, or the greyed commands.
        const std::string log = SampleLogFrom(logged);
        const std::string why =
            at == ProjectAt::OpenedBeforeAnySearch ? "不可用" : "用户的项目" + file + "已打开";
        for (const char* command : {"QVDAS_BALANCE", "QVDAS_STARTSAMPLE"})
            EXPECT_NE(log.find("远程命令" + std::string(command) + "被拒绝: "), std::string::npos) << log;
        EXPECT_NE(log.find(why), std::string::npos) << log;
    }
    ExpectSameFiles(users, FolderBytes(Beam()));
}

INSTANTIATE_TEST_SUITE_P(
    States, FrameClientCommandsTest,
    ::testing::Values(ClientCommandsRow{"OpenedBeforeAnySearch", ProjectAt::OpenedBeforeAnySearch},
                      ClientCommandsRow{"OpenedAfterASearch", ProjectAt::OpenedAfterASearch},
                      ClientCommandsRow{"Continued", ProjectAt::Continued},
                      ClientCommandsRow{"AfterTheUsersRun", ProjectAt::AfterTheUsersRun},
                      ClientCommandsRow{"TheClientsAfterItsRun", ProjectAt::TheClientsAfterItsRun},
                      ClientCommandsRow{"TheClientsAfterItsSplitRun", ProjectAt::TheClientsAfterItsSplitRun}),
    [](const auto& info) { return std::string(info.param.name); });

// The project a client's failed balance would have emptied: NetCtrl, or
// the last project the storage rule split the client's run into.
class FrameClientsFailedBalanceTest : public FrameClientCommandsTest {};

// A client's balance after its run that gets no readings (a case fell
// silent) is answered 0, and the run it would have emptied keeps every set:
// every project, byte for byte, the window's and the rule's number too.
TEST_P(FrameClientsFailedBalanceTest, AClientsFailedBalanceKeepsItsRun) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    const bool split = GetParam().at == ProjectAt::TheClientsAfterItsSplitRun;
    ASSERT_NO_FATAL_FAILURE(ClientsRun(split));
    const CProjectState& project = m_frame->GetProjectState();
    const std::string file = project.m_strProjectFile;
    EXPECT_EQ(file.starts_with(Store()), split) << file;
    const int stored = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, file);
    ASSERT_GE(stored, 3);
    const std::int32_t number = m_frame->GetStorageRule().iStartNum;
    const ProjectBytes run = EveryProject();

    const int delay = g_nDelayDataGet;
    g_nDelayDataGet = 300;
    m_simulators[0]->SetSilent(true);
    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    g_nDelayDataGet = delay;
    ExpectSameProjects(run, EveryProject());
    EXPECT_EQ(project.m_nTotalDataCount, stored);
    EXPECT_EQ(project.m_strProjectFile, file);
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, number);
}

INSTANTIATE_TEST_SUITE_P(Projects, FrameClientsFailedBalanceTest,
                         ::testing::Values(ClientCommandsRow{"NetCtrl", ProjectAt::TheClientsAfterItsRun},
                                           ClientCommandsRow{"TheLastProjectOfASplitRun",
                                                             ProjectAt::TheClientsAfterItsSplitRun}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user continues NetCtrl, which a client's run filled, with 启动采样 →
// 追加 → 是. Once the client's search has closed it, the client's start is
// answered 0: NetCtrl keeps every set, the user's run's and the client's.
TEST_F(FrameProjectBalanceTest, AClientNeverBeginsAnewTheNetCtrlAUsersRunStoredIn) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    ASSERT_NO_FATAL_FAILURE(ClientsRun(false));
    ASSERT_NO_FATAL_FAILURE(AppendUsersRunToNetCtrl(Appended::ManySets));
    ASSERT_NO_FATAL_FAILURE(ClosedNetCtrlRefusesTheClient());
}

// The user's sets leave NetCtrl: their files deleted, emptied by 平衡测点
// → 清空, or NetCtrl made anew with 新建项目. A client's search and start
// then run in it again, and go on doing so: each start begins it anew.
enum class UsersSetsGo { FilesDeleted, BalanceClears, NewProjectOverIt };
using RoadBackRow = NamedRow<UsersSetsGo>;

class FrameNetCtrlRoadBackTest : public FrameProjectBalanceTest,
                                 public ::testing::WithParamInterface<RoadBackRow> {
protected:
    void TakeTheUsersSets(UsersSetsGo road) {
        switch (road) {
        case UsersSetsGo::FilesDeleted:
            for (const auto& entry : std::filesystem::directory_iterator(NetCtrl()))
                if (entry.path().extension() == ".dat")
                    ASSERT_TRUE(std::filesystem::remove(entry.path()));
            break;
        case UsersSetsGo::BalanceClears:
            ASSERT_NO_FATAL_FAILURE(OpenProject(NetCtrl("NetCtrl.dap")));
            ASSERT_NO_FATAL_FAILURE(ContinueProject());
            m_frame->GetSampling().m_bBalanceValid = 0;
            m_boxes.QueueAnswer(platform::IDYES); // 清空
            ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
            ASSERT_TRUE(WaitBalanced());
            ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 0);
            break;
        case UsersSetsGo::NewProjectOverIt:
            AnswerFileDialog(NetCtrl());
            m_boxes.QueueAnswer(platform::IDYES);
            ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
            ASSERT_EQ(m_frame->GetProjectState().m_strProjectFile, NetCtrl("NetCtrl.dap"));
            break;
        }
    }
};

TEST_P(FrameNetCtrlRoadBackTest, NetCtrlIsTheClientsAgainOnceTheUsersSetsAreGone) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    ASSERT_NO_FATAL_FAILURE(ClientsRun(false));
    const int clients = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_NO_FATAL_FAILURE(AppendUsersRunToNetCtrl(Appended::ManySets));
    ASSERT_NO_FATAL_FAILURE(ClosedNetCtrlRefusesTheClient());

    ASSERT_NO_FATAL_FAILURE(TakeTheUsersSets(GetParam().at));
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    // Each run stores more than NetCtrl held before the user's run: a mark
    // the first left would name the second's sets the user's.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
        const CProjectState& project = m_frame->GetProjectState();
        EXPECT_EQ(project.m_strProjectFile, NetCtrl("NetCtrl.dap"));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= clients + 3; }));
        ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
        ASSERT_TRUE(WaitRunCompleted());
        EXPECT_GE(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, NetCtrl("NetCtrl.dap")),
                  clients + 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, FrameNetCtrlRoadBackTest,
                         ::testing::Values(RoadBackRow{"FilesDeleted", UsersSetsGo::FilesDeleted},
                                           RoadBackRow{"BalanceClears", UsersSetsGo::BalanceClears},
                                           RoadBackRow{"NewProjectOverIt", UsersSetsGo::NewProjectOverIt}),
                         [](const auto& info) { return std::string(info.param.name); });

using AppendedRow = NamedRow<Appended>;

class FrameUsersAppendTest : public FrameProjectBalanceTest,
                             public ::testing::WithParamInterface<AppendedRow> {};

// NetCtrl becomes the user's with the first set of the user's 追加 that
// reaches its files: a 追加 that stored nothing leaves it the client's, and
// the client's start runs in it; one that stored a set or many has the
// client's start refused, the reason in the sampling log. The client's
// search closes the user's NetCtrl without writing a byte of it.
TEST_P(FrameUsersAppendTest, NetCtrlIsTheUsersFromTheFirstSetOfTheUsersRun) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    ASSERT_NO_FATAL_FAILURE(ClientsRun(false));
    ASSERT_NO_FATAL_FAILURE(AppendUsersRunToNetCtrl(GetParam().at));
    if (GetParam().at != Appended::Nothing) {
        ASSERT_NO_FATAL_FAILURE(ClosedNetCtrlRefusesTheClient());
        return;
    }
    const ProjectBytes users = EveryProject();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    ExpectSameProjects(users, EveryProject());
    EXPECT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1)
        << "NetCtrl holds the client's sets only";
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= 3; }));
    ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
}

INSTANTIATE_TEST_SUITE_P(Appends, FrameUsersAppendTest,
                         ::testing::Values(AppendedRow{"StoringNothing", Appended::Nothing},
                                           AppendedRow{"StoringOneSet", Appended::OneSet},
                                           AppendedRow{"StoringManySets", Appended::ManySets}),
                         [](const auto& info) { return std::string(info.param.name); });

// Who started the run the user pauses with 暂停采样.
enum class Starter {
    UsersNewProject,
    UsersContinuedProject, // opened, 继续测试, 启动采样 → 追加
    Client,
    UsersAfterAClientsRun, // a client's run and its stop, then the user's in a new project
};

using PausedRunRow = NamedRow<Starter>;

class FramePausedRunTest : public FrameProjectBalanceTest,
                           public ::testing::WithParamInterface<PausedRunRow> {
protected:
    void StartRun(Starter starter) {
        ConnectClient();
        if (starter == Starter::Client) {
            ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
            ASSERT_NO_FATAL_FAILURE(StartClientsRun(false));
            return;
        }
        if (starter == Starter::UsersAfterAClientsRun) {
            ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
            ASSERT_NO_FATAL_FAILURE(ClientsRun(false));
            AnswerFileDialog(Beam());
            ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
            ASSERT_EQ(m_frame->GetProjectState().m_strProjectFile, Beam("beam1.dap"));
            SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
            ASSERT_EQ(Start(), std::vector<std::string>{});
        } else if (starter == Starter::UsersNewProject) {
            Search();
            AnswerFileDialog(Beam());
            ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
            SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
            ASSERT_EQ(Start(), std::vector<std::string>{});
        } else {
            ASSERT_NO_FATAL_FAILURE(StoreBalancedRun(10));
            ASSERT_NO_FATAL_FAILURE(OpenBeam());
            ASSERT_NO_FATAL_FAILURE(ContinueProject());
            m_boxes.QueueAnswer(platform::IDYES);
            ASSERT_EQ(Start().size(), 1u) << "追加";
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 5; }));
    }
    // 暂停采样; every project once the sets still in process have reached
    // the files (they stay as they are for a second).
    ProjectBytes Pause() {
        QAction* pause = MenuItem("控制", ID_PAUSE_SAMPLE);
        EXPECT_TRUE(pause != nullptr && pause->isEnabled());
        if (pause != nullptr)
            pause->trigger();
        EXPECT_TRUE(ProcessEventsUntil([&] { return PaneText() == "采样暂停"; }));
        ProjectBytes last = EveryProject();
        auto changed = std::chrono::steady_clock::now();
        EXPECT_TRUE(ProcessEventsUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                ProjectBytes projects = EveryProject();
                if (projects != last) {
                    last = std::move(projects);
                    changed = now;
                }
                return now - changed > std::chrono::seconds(1);
            },
            30000));
        return last;
    }
    std::string PaneText() const { return m_frame->GetStatusText().toStdString(); }
    void ExpectStillPaused(const ProjectBytes& paused, const std::string& file) {
        EXPECT_TRUE(IsRunActive());
        EXPECT_EQ(g_bSamplePaused.load(), 1);
        EXPECT_EQ(PaneText(), "采样暂停");
        EXPECT_EQ(m_frame->GetProjectState().m_strProjectFile, file);
        ExpectSameProjects(paused, EveryProject());
    }
};

// A paused run belongs to whoever started it. A client's search, balance
// and current values change nothing in any paused run; its start is
// refused in a run of the user's and goes on with a run of its own; its
// stop ends either, every set the run stored kept.
TEST_P(FramePausedRunTest, AClientTakesNothingFromAPausedRun) {
    const Starter starter = GetParam().at;
    ASSERT_NO_FATAL_FAILURE(StartRun(starter));
    const std::string file = m_frame->GetProjectState().m_strProjectFile;
    ProjectBytes paused = Pause();

    EXPECT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).Ints(), std::vector<std::int32_t>{0});
    ASSERT_NO_FATAL_FAILURE(ExpectStillPaused(paused, file)) << "QVDAS_FINDCASE";
    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectStillPaused(paused, file)) << "QVDAS_BALANCE";
    EXPECT_EQ(Command("QVDAS_CURRENT", kRemoteCurrent).IntAt(0), g_nChannelCount);
    ASSERT_NO_FATAL_FAILURE(ExpectStillPaused(paused, file)) << "QVDAS_CURRENT";
    if (starter == Starter::Client) {
        EXPECT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
        EXPECT_EQ(g_bSamplePaused.load(), 0) << "the client's run goes on";
        const std::atomic<std::int32_t>& stored = m_frame->GetSampling().m_nRunStoredCount;
        const std::int32_t from = stored.load();
        EXPECT_TRUE(ProcessEventsUntil([&] { return stored.load() >= from + 3; }));
        paused = Pause();
    } else {
        EXPECT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectStillPaused(paused, file)) << "QVDAS_STARTSAMPLE";
    }

    EXPECT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectFile, file);
    const ProjectBytes stopped = EveryProject();
    for (const auto& [folder, files] : paused)
        for (const auto& [name, bytes] : files)
            if (name.ends_with(".dat"))
                EXPECT_TRUE(stopped.at(folder).at(name).starts_with(bytes)) << folder << "/" << name;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FramePausedRunTest,
    ::testing::Values(PausedRunRow{"TheUsersNewProject", Starter::UsersNewProject},
                      PausedRunRow{"TheUsersContinuedProject", Starter::UsersContinuedProject},
                      PausedRunRow{"TheClients", Starter::Client},
                      PausedRunRow{"TheUsersAfterAClientsRun", Starter::UsersAfterAClientsRun}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
