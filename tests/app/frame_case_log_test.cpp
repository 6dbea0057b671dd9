// The cases' command logs (a case's address with ".log") are kept in the
// folder of the project the window shows: the project a split made gets the
// lines of its own time, the stop's among them, and once a client's run has
// ended in NetCtrl, what is sent while the user's project is open, or after
// it is closed, never goes into NetCtrl's log.
#include "FrameCommandIds.h"
#include "FrameRemoteFixture.h"
#include "SplitStore.h"

#include "model/StorageRule.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char* kCaseAddresses[] = {"127.0.0.2", "127.0.0.3"};
constexpr const char* kStopLine = "SendSampleStopCmd";
constexpr const char* kStartLine = "SendSampleStartCmd";

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
// A case's log in a project folder.
std::string CaseLog(const std::string& folder, const char* address) {
    return Bytes(folder + "/" + address + ".log");
}
// Whether the log tells of a stop after its last start.
bool StopsAfterItsLastStart(const std::string& log) {
    const std::size_t start = log.rfind(kStartLine);
    return log.find(kStopLine, start == std::string::npos ? 0 : start) != std::string::npos;
}

class FrameCaseLogSplitTest : public FrameRunTest {
protected:
    std::string Store() const { return m_scratch.File("Store"); }
    void PrepareProgram() override { SaveSplitStorageRule(Store(), STORE_BY_SECONDS, 1); }
};

TEST_F(FrameCaseLogSplitTest, TheProjectShownAtTheStopHasTheStopInItsLogs) {
    ASSERT_NO_FATAL_FAILURE(Search());
    m_frame->SetDeviceConnected(1);
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    const CProjectState& project = m_frame->GetProjectState();
    ASSERT_EQ(project.m_strProjectName, "Run_01");
    const std::string first = project.m_strProjectFolder;
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, 50.0f);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    ASSERT_TRUE(ProcessEventsUntil([&] { return project.m_strProjectName == "Run_03"; }, 60000))
        << "no splits";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    const std::string shown = project.m_strProjectFolder;
    ASSERT_NE(shown, first);
    for (const char* address : kCaseAddresses) {
        SCOPED_TRACE(address);
        EXPECT_NE(CaseLog(first, address).find(kStartLine), std::string::npos) << "the run's start";
        EXPECT_FALSE(StopsAfterItsLastStart(CaseLog(first, address)))
            << "the stop in the first project's log";
        EXPECT_NE(CaseLog(shown, address).find(kStopLine), std::string::npos)
            << "no stop in the log of " << project.m_strProjectName;
    }
}

class FrameCaseLogRemoteTest : public FrameRemoteTest {};

TEST_F(FrameCaseLogRemoteTest, NetCtrlsLogTakesNothingOnceTheUsersProjectIsOpened) {
    // The user's run in Run; a client's search closes it, and its run fills NetCtrl.
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    ASSERT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
    const std::string netCtrl = m_scratch.File("Projects/NetCtrl");
    const std::string run = m_scratch.File("Projects/Run");
    std::vector<std::string> netCtrlLogs, runLogs;
    for (const char* address : kCaseAddresses) {
        netCtrlLogs.push_back(CaseLog(netCtrl, address));
        runLogs.push_back(CaseLog(run, address));
        ASSERT_NE(netCtrlLogs.back().find(kStopLine), std::string::npos) << "the client's stop";
    }

    // Run opened; 检测机箱 closes it (the question answered), then stops the cases.
    ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, run + "/Run.dap"));
    m_boxes.QueueAnswer(platform::IDOK);
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    ASSERT_EQ(g_nCaseCount, 3);
    for (std::size_t i = 0; i < std::size(kCaseAddresses); ++i) {
        SCOPED_TRACE(kCaseAddresses[i]);
        EXPECT_EQ(CaseLog(netCtrl, kCaseAddresses[i]), netCtrlLogs[i]) << "NetCtrl's log grew";
        EXPECT_EQ(CaseLog(run, kCaseAddresses[i]), runLogs[i]) << "the closed project's log grew";
    }
}

} // namespace
