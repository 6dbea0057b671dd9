// A second program started on the same program folder or storage path while
// a run's split project holds no set yet (the cases frozen before the split:
// the run's first split, a later one, a split by size): from another desktop
// login or another login's runtime folder (refused: the folder is the
// running program's), or by another user whose rule names the same storage
// path. None takes the running program's project back; once the cases come
// back, every set they sent is read back from the run's projects.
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

// Where the run's split comes: the cases freeze before it.
struct SplitAt {
    const char* name;
    int splitsBefore; // the splits the run makes before the cases freeze
    int megabytes;    // a split by size; 0: every few seconds
};
void PrintTo(const SplitAt& at, std::ostream* out) {
    *out << at.name;
}

class FrameSplitSecondStartTest : public FrameSplitRunTest {
protected:
    int SplitSeconds() const override { return 2; }
    // Longer than the second programs' starts take: the cases come back
    // when the test says so.
    static constexpr double kFrozenSeconds = 120.0;

    static bool IsChild() { return std::getenv(kSecondStart) != nullptr; }
    static std::string OwnStore() { return IsChild() ? std::getenv(kSecondStart) : ""; }
    // The second program's own test starts no first program.
    void SetUp() override {}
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
    // The last cases' links have read and counted every sample those cases
    // sent before they froze: nothing of theirs is on its way any more, so
    // a split from now on makes a project they send no set to.
    bool FrozenSamplesCounted(std::size_t frozen) {
        CNetCaseDriver& driver = dynamic_cast<CNetComm*>(m_frame->GetCommBase())->GetDriver();
        for (std::size_t caseNo = m_simulators.size() - frozen; caseNo < m_simulators.size(); ++caseNo) {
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

// The second program: on the first's program folder it is refused; on its
// own, its rule naming the storage path, it starts and ends. The first
// holds the case port: the second listens on none.
TEST_F(FrameSplitSecondStartTest, ChildStartsBeside) {
    if (!IsChild())
        GTEST_SKIP() << "run by the second-start test in a child process";
    EnsureQtApplication();
    if (const char* runtime = std::getenv(kSecondRuntime))
        ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    if (OwnStore().empty()) {
        // The first program's folder: refused, before anything is taken back.
        CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
        EXPECT_FALSE(app.InitInstance()) << "a second program started on a held folder";
        app.ExitInstance();
        return;
    }
    PrepareProgramFolder();
    ASSERT_NO_FATAL_FAILURE(StartInstance());
    ProcessEventsUntil([] { return false; }, 500);
    EndProgram(false);
}

class FrameSplitSecondStartAtTest : public FrameSplitSecondStartTest,
                                    public ::testing::WithParamInterface<SplitAt> {
protected:
    int SplitMegabytes() const override { return GetParam().megabytes; }
    // Room for the cases to freeze, and for the links to read what they
    // sent before, ahead of the row's split on a loaded machine.
    int SplitSeconds() const override { return 4; }
    double Rate() const override { return GetParam().megabytes > 0 ? 1000.0 : 100.0; }
    void SetUp() override { FrameSplitRunTest::SetUp(); }

    // The cases freeze before the row's split, and it comes: its project
    // holds no set (the first case froze first at a size split, the others
    // once the split came).
    void FreezeBeforeTheSplit() {
        for (int split = 0; split < GetParam().splitsBefore; ++split) {
            const std::string project = ProjectName();
            ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != project; }, 60000)) << "no split";
        }
        const std::string before = ProjectName();
        const std::string live = UnitFileIn(Store(), before, 0, ".dat");
        const std::int64_t from = GetParam().megabytes > 0
                                      ? (std::int64_t(GetParam().megabytes) << 20) - StreamSamples(1.5) * 68
                                      : 20 * 68;
        ASSERT_TRUE(ProcessEventsUntil([&] { return platform::FileSize(live) >= from; }, 60000));
        const std::size_t first = GetParam().megabytes > 0 ? 1 : m_simulators.size();
        for (std::size_t n = 0; n < first; ++n)
            m_simulators[m_simulators.size() - 1 - n]->Stall(kFrozenSeconds);
        ASSERT_TRUE(ProcessEventsUntil([&] { return FrozenSamplesCounted(first); }, 30000));
        ASSERT_EQ(ProjectName(), before) << "the split came before the cases froze";
        ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != before; }, 60000)) << "no split";
        for (const auto& simulator : m_simulators)
            simulator->Stall(kFrozenSeconds);
    }
};

TEST_P(FrameSplitSecondStartAtTest, ASecondProgramLeavesTheRunsSplitProjectAlone) {
    ASSERT_NO_FATAL_FAILURE(StartSplitRun(false));
    ASSERT_NO_FATAL_FAILURE(FreezeBeforeTheSplit());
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

INSTANTIATE_TEST_SUITE_P(SplitAt, FrameSplitSecondStartAtTest,
                         ::testing::Values(SplitAt{"FirstSplit", 0, 0}, SplitAt{"LaterSplit", 1, 0},
                                           SplitAt{"SizeSplit", 0, 1}),
                         [](const ::testing::TestParamInfo<SplitAt>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
