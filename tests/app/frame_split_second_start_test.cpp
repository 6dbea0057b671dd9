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

// Set in the second program's environment: the program folder it starts
// on, or (another user's own program folder) the storage path its rule names.
constexpr const char* kBesideFolder = "QV_BESIDE_PROGRAM_FOLDER";
constexpr const char* kBesideStore = "QV_BESIDE_STORE";

class FrameSplitSecondStartTest : public FrameSplitRunTest {
protected:
    int SplitSeconds() const override { return 2; }
    // Longer than the second programs' starts take: the cases come back
    // when the test says so.
    static constexpr double kFrozenSeconds = 120.0;

    static const char* Beside(const char* name) { return std::getenv(name); }
    static bool IsChild() { return Beside(kBesideFolder) != nullptr || Beside(kBesideStore) != nullptr; }
    void SetUp() override {
        if (!IsChild())
            FrameSplitRunTest::SetUp();
    }
    void PrepareProgram() override {
        if (const char* store = Beside(kBesideStore))
            SaveSplitStorageRule(store, STORE_BY_SECONDS, SplitSeconds());
        else
            FrameSplitRunTest::PrepareProgram();
    }

    // A folder of the child's own, private as a runtime folder is.
    std::string OwnFolder(const std::string& name) const {
        const std::string folder = m_scratch.File(name);
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        return folder;
    }
    // The second program's start and end in a child process, with its
    // environment; whether it ended well.
    bool StartBeside(const std::vector<std::pair<std::string, std::string>>& env) {
        ChildTestProcess child("FrameSplitSecondStartTest.ChildStartsBeside", env);
        int status = -1;
        const bool ended = ProcessEventsUntil([&] { return child.WaitExited(0, status); }, 120000);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// The second program: it starts on the program folder it is given (or on
// its own, with its rule naming the storage path) and ends.
TEST_F(FrameSplitSecondStartTest, ChildStartsBeside) {
    if (!IsChild())
        GTEST_SKIP() << "run by the second-start test in a child process";
    EnsureQtApplication();
    std::string folder = Beside(kBesideFolder) != nullptr ? Beside(kBesideFolder) : "";
    if (folder.empty()) {
        PrepareProgramFolder();
        folder = m_scratch.ProgramFolder();
    }
    ResetRunFlags();
    ResetCaseTables();
    ClearChannelRecords();
    m_app = std::make_unique<CQV7411N_NewFrameApp>(folder);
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
    ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != before; }, 30000)) << "no split";
    const std::string split = platform::JoinPath(Store(), ProjectName());
    ASSERT_TRUE(platform::FileExists(split + "/.qv-split")) << "the split's project holds a set";

    const std::string home = m_scratch.File("other-user");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
    } starts[] = {
        {"another desktop login", {{kBesideFolder, m_scratch.ProgramFolder()}, {"DISPLAY", ":7"}}},
        {"another login's runtime folder",
         {{kBesideFolder, m_scratch.ProgramFolder()}, {"XDG_RUNTIME_DIR", OwnFolder("other-runtime")}}},
        {"another user with the same storage path",
         {{kBesideStore, Store()},
          {"TMPDIR", OwnFolder("other-user/tmp")},
          {"HOME", OwnFolder("other-user/home")},
          {"XDG_CONFIG_HOME", OwnFolder("other-user/config")},
          {"XDG_RUNTIME_DIR", OwnFolder("other-user/runtime")}}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        EXPECT_TRUE(StartBeside(start.env)) << "the second program's start failed";
        EXPECT_TRUE(platform::FileExists(split + "/.qv-split")) << split << " was taken back";
        EXPECT_TRUE(platform::FileExists(split + "/" + ProjectName() + ".dap")) << split << " was taken back";
    }

    // The cases come back: their sets go on into the split's project and on.
    const std::string made = ProjectName();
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
