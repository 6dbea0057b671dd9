// A balance writes only into the project that is open: a project a search
// closed keeps every byte through the balances and imported zero files that
// follow, and is continued later with its own zeros; a client's balance never
// clears a project of the user's, and empties only the remote's own.
#include "FrameCommandIds.h"
#include "FrameRemoteFixture.h"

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

// Where the project stands when a client asks for a balance.
enum class ProjectAt {
    OpenedBeforeAnySearch, // 打开项目 at the start: 平衡测点 is greyed
    OpenedAfterASearch,
    Continued,
    AfterTheUsersRun,
    TheRemotesOwnAfterItsRun,
};

struct ClientBalanceRow {
    const char* name;
    ProjectAt at;
};

class FrameClientBalanceTest : public FrameProjectBalanceTest,
                               public ::testing::WithParamInterface<ClientBalanceRow> {
protected:
    // The project the row is about, in the state it names.
    void Reach(ProjectAt at) {
        if (at == ProjectAt::TheRemotesOwnAfterItsRun) {
            ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
            UseVoltageConversion();
            SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
            ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
            ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
            ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
            ASSERT_TRUE(WaitRunCompleted());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(StoreBalancedRun(10));
        if (at == ProjectAt::OpenedBeforeAnySearch) {
            EndProgram(false);
            ASSERT_NO_FATAL_FAILURE(StartProgram());
            ASSERT_TRUE(WaitCasesConnected());
            ConnectClient();
        }
        if (at != ProjectAt::AfterTheUsersRun)
            ASSERT_NO_FATAL_FAILURE(OpenBeam());
        if (at == ProjectAt::Continued)
            ASSERT_NO_FATAL_FAILURE(ContinueBeam());
    }
};

// A client's balance on a project of the user's is answered 0 and leaves
// it whole, as a client's start is answered when the user could not start;
// on the remote's own project after a remote run it balances and begins
// that project anew, as a remote start would.
TEST_P(FrameClientBalanceTest, AClientsBalanceNeverClearsTheUsersProject) {
    const ProjectAt at = GetParam().at;
    if (at != ProjectAt::OpenedBeforeAnySearch)
        ConnectClient();
    ASSERT_NO_FATAL_FAILURE(Reach(at));
    const bool remotesOwn = at == ProjectAt::TheRemotesOwnAfterItsRun;
    const std::string folder = remotesOwn ? m_scratch.File("Projects/NetCtrl") : Beam();
    const std::string project = folder + (remotesOwn ? "/NetCtrl.dap" : "/beam1.dap");
    const int stored = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, project);
    ASSERT_GE(stored, 3);
    const std::map<std::string, std::string> before = FolderBytes(folder);
    if (at == ProjectAt::OpenedBeforeAnySearch)
        EXPECT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 0) << "the start is refused";

    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), remotesOwn ? 4 : 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    if (remotesOwn) {
        EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, project), 0);
        EXPECT_FALSE(std::filesystem::exists(folder + "/NetCtrl_3.dat"));
    } else {
        ExpectSameFiles(before, FolderBytes(folder));
        EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, FrameClientBalanceTest,
    ::testing::Values(ClientBalanceRow{"OpenedBeforeAnySearch", ProjectAt::OpenedBeforeAnySearch},
                      ClientBalanceRow{"OpenedAfterASearch", ProjectAt::OpenedAfterASearch},
                      ClientBalanceRow{"Continued", ProjectAt::Continued},
                      ClientBalanceRow{"AfterTheUsersRun", ProjectAt::AfterTheUsersRun},
                      ClientBalanceRow{"TheRemotesOwnAfterItsRun", ProjectAt::TheRemotesOwnAfterItsRun}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
