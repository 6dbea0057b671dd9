// A balance writes only into the project that is open: a project a search
// closed keeps every byte through the balances and imported zero files that
// follow, and is continued later with its own zeros; a client's balance never
// clears a project of the user's, and empties only the one a client's run
// filled; a client's start never takes the window from a project of the
// user's.
#include "FrameCommandIds.h"
#include "FrameRemoteFixture.h"
#include "SplitStore.h"

#include "model/CaseTables.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "project/BalanceResults.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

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
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return !m_frame->GetSampling().IsBalanceRunning() &&
                   m_frame->GetStatusText().toStdString() == "通道平衡完成！";
        }));
        EXPECT_EQ(m_boxes.Records().size(), boxes) << "the balance asked";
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
    void OpenBeam() {
        AnswerFileDialog(Beam("beam1.dap"));
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    }
    // 继续测试 in the opened project finds its cases (answering its question).
    void ContinueBeam() {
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
    ASSERT_NO_FATAL_FAILURE(ContinueBeam());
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

struct ClientCommandsRow {
    const char* name;
    ProjectAt at;
};

class FrameClientCommandsTest : public FrameProjectBalanceTest,
                                public ::testing::WithParamInterface<ClientCommandsRow> {
protected:
    static bool IsClients(ProjectAt at) {
        return at == ProjectAt::TheClientsAfterItsRun || at == ProjectAt::TheClientsAfterItsSplitRun;
    }
    std::string NetCtrl(const std::string& file = "") const {
        return m_scratch.File("Projects/NetCtrl" + (file.empty() ? "" : "/" + file));
    }
    std::string Store() const { return m_scratch.File("Store"); }
    // A client's continuous run until it has stored sets; with split, sets
    // in a project the rule split it into.
    void ClientsRun(bool split) {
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
        ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
        ASSERT_TRUE(WaitRunCompleted());
        m_frame->GetStorageRule().bSetSave = 0;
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
            ASSERT_NO_FATAL_FAILURE(ContinueBeam());
        users = FolderBytes(Beam());
    }
};

// A client's balance and start on a project of the user's are answered 0:
// the window keeps the project and every byte of it stays. On the project a
// client's run filled (split or not) the balance empties it and the start
// begins NetCtrl anew; the user's project, which the client's search
// closed, keeps every byte through both.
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

    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), clients ? 4 : 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    EXPECT_EQ(project.m_strProjectFile, file) << "the balance keeps the window's project";
    EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, file),
              clients ? 0 : stored);

    EXPECT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), clients ? 1 : 0);
    if (clients) {
        EXPECT_EQ(project.m_strProjectFile, NetCtrl("NetCtrl.dap")) << "every client's run goes to NetCtrl";
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
        ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
        ASSERT_TRUE(WaitRunCompleted());
    } else {
        EXPECT_FALSE(IsRunActive());
        EXPECT_EQ(project.m_strProjectFile, file) << "the window keeps the user's project";
        EXPECT_EQ(project.m_nProjectState, state);
        EXPECT_EQ(project.m_nTotalDataCount, stored);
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

// A client's balance after its run that gets no readings (a case fell
// silent) is answered 0, and the run it would have emptied keeps every set.
TEST_F(FrameProjectBalanceTest, AClientsFailedBalanceKeepsItsRun) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 5; }));
    ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
    const std::string folder = m_scratch.File("Projects/NetCtrl");
    const std::string file = folder + "/NetCtrl.dap";
    const int stored = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, file);
    ASSERT_GE(stored, 5);
    // The case links log the balance's commands beside the run: the rest stays.
    const auto runFiles = [&] {
        std::map<std::string, std::string> files = FolderBytes(folder);
        std::erase_if(files, [](const auto& entry) { return entry.first.ends_with(".log"); });
        return files;
    };
    const std::map<std::string, std::string> run = runFiles();

    const int delay = g_nDelayDataGet;
    g_nDelayDataGet = 300;
    m_simulators[0]->SetSilent(true);
    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    g_nDelayDataGet = delay;
    ExpectSameFiles(run, runFiles());
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectFile, file);
}

} // namespace
