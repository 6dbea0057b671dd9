// A second program started on the same program folder or storage path while
// a run's split project holds no set yet (every case frozen before the
// split): from another desktop login, from another login's runtime folder,
// or by another user whose rule names the same storage path. None takes the
// running program's project back; once the cases come back, every set they
// sent is read back from the run's projects.
#include "ChildTestProcess.h"
#include "SplitRunFixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set in the second program's environment: empty when it starts on the
// first's program folder (shared scratch), else the storage path its own
// program folder's rule names (another user's).
constexpr const char* kSecondStart = "QV_SECOND_START";
// The runtime folder the second program takes instead of the first's.
constexpr const char* kSecondRuntime = "QV_SECOND_RUNTIME";

class FrameSplitSecondStartTest : public FrameSplitRunTest {
protected:
    int SplitSeconds() const override { return 2; }
    // Longer than the second programs' starts take: the cases come back
    // when the test says so.
    static constexpr double kFrozenSeconds = 120.0;

    static bool IsChild() { return std::getenv(kSecondStart) != nullptr; }
    static std::string OwnStore() { return IsChild() ? std::getenv(kSecondStart) : ""; }
    void SetUp() override {
        if (!IsChild())
            FrameSplitRunTest::SetUp();
    }
    void PrepareProgram() override {
        if (!OwnStore().empty())
            SaveSplitStorageRule(OwnStore(), STORE_BY_SECONDS, SplitSeconds());
        else
            FrameSplitRunTest::PrepareProgram();
    }

    // A folder private to its user, as a runtime folder is.
    std::string PrivateFolder(const std::string& name) const {
        const std::string folder = m_scratch.File(name);
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        return folder;
    }
    // Every case's link has read and counted every sample its case sent:
    // nothing of the run is on its way any more.
    bool EverySampleSentCounted() {
        CNetCaseDriver& driver = dynamic_cast<CNetComm*>(m_frame->GetCommBase())->GetDriver();
        for (std::size_t caseNo = 0; caseNo < m_simulators.size(); ++caseNo) {
            const auto link =
                driver.GetLink(driver.FindLinkByAddress(SimulatedCaseAddress(static_cast<int>(caseNo))));
            CCaseSimulator& simulator = *m_simulators[caseNo];
            if (!simulator.IsStallTaken())
                return false;
            const auto sent = static_cast<std::int32_t>(simulator.GetSamplesSent());
            if (!link || !link->HasCountedTo(sent))
                return false;
        }
        return true;
    }
    // The second program's start and end in a child process, with its
    // environment; whether it started and ended well.
    bool StartBeside(const std::vector<std::pair<std::string, std::string>>& env) {
        ChildTestProcess child("FrameSplitSecondStartTest.ChildStartsBeside", env);
        int status = -1;
        bool ended = false;
        ProcessEventsUntil([&] { return ended = ended || child.WaitExited(0, status); }, 120000);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// The second program: it starts on the program folder it is given, or on
// its own with its rule naming the storage path, and ends. The first holds
// the case port: the second listens on none.
TEST_F(FrameSplitSecondStartTest, ChildStartsBeside) {
    if (!IsChild())
        GTEST_SKIP() << "run by the second-start test in a child process";
    EnsureQtApplication();
    if (const char* runtime = std::getenv(kSecondRuntime))
        ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    if (!OwnStore().empty())
        PrepareProgramFolder();
    ResetRunFlags();
    ResetCaseTables();
    ClearChannelRecords();
    g_ChanInfo.SetParamFileName(m_scratch.File("chaninfo.ini"));
    m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
    ASSERT_TRUE(m_app->InitInstance()) << "the second program did not start";
    m_frame = m_app->GetMainFrame();
    ProcessEventsUntil([] { return false; }, 500);
    EndProgram(false);
}

TEST_F(FrameSplitSecondStartTest, ASecondProgramLeavesTheRunsSplitProjectAlone) {
    if (IsChild())
        GTEST_SKIP();
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    const std::string before = ProjectName();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return platform::FileSize(UnitFileIn(Store(), before, 0, ".dat")) >= 20 * 68; }, 30000));
    for (const auto& simulator : m_simulators)
        simulator->Stall(kFrozenSeconds);
    // What the cases sent before they froze may still be on its way: a
    // split before it is read makes a project that takes it, and holds sets.
    // The next split after it has all been read makes one that holds none.
    ASSERT_TRUE(ProcessEventsUntil([&] { return EverySampleSentCounted(); }, 30000));
    const std::string frozen = ProjectName();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != frozen; }, 30000)) << "no split";
    const std::string made = ProjectName();
    const std::string split = platform::JoinPath(Store(), made);
    ASSERT_TRUE(platform::FileExists(split + "/.qv-split")) << "the split's project holds a set";

    const std::pair<std::string, std::string> sameFolder{kSecondStart, ""};
    const std::pair<std::string, std::string> sharedScratch{kSharedScratchVariable, m_scratch.Root()};
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
    } starts[] = {
        {"another desktop login", {sameFolder, sharedScratch, {"DISPLAY", ":7"}}},
        {"another login's runtime folder",
         {sameFolder, sharedScratch, {kSecondRuntime, PrivateFolder("other-runtime")}}},
        {"another user with the same storage path",
         {{kSecondStart, Store()}, {"TMPDIR", PrivateFolder("other-user")}}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        EXPECT_TRUE(StartBeside(start.env)) << "the second program's start failed";
        EXPECT_TRUE(platform::FileExists(split + "/.qv-split")) << split << " was taken back";
        EXPECT_TRUE(platform::FileExists(split + "/" + made + ".dap")) << split << " was taken back";
    }

    // The cases come back: their sets go on into the split's project and on.
    for (const auto& simulator : m_simulators)
        simulator->Stall(0.001);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != made; }, 60000)) << "the run went on";
    const std::int64_t sent = MostSamplesSent();
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));
    std::int64_t end = 0;
    ReadBackProjects(end);
    EXPECT_GE(end, sent) << "a set the cases sent before the stop is missing";
    EXPECT_GT(platform::FileSize(UnitFileIn(Store(), made, 0, ".dat")), 0) << made;
}

} // namespace
