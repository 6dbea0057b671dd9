// A continuous run paused from the Control menu and killed 1, 5 and 30 s
// into the pause, at 100 Hz and at 1 kHz: the program started again opens
// the project with every set the window counted before the kill, every
// unit's data and status files holding that many, without a note that some
// unit holds more than the others, and each set one moment of every case
// with the values the simulated cases sent.
#include "ChildTestProcess.h"
#include "FrameRunFixture.h"
#include "ProjectTotalPane.h"
#include "ShippedRateLevels.h"
#include "SplitStore.h"
#include "StoredSetMoments.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace {

// Set in the child's environment: the rate of its run, its project file,
// and the file in which it keeps the count the window shows.
constexpr const char* kPauseKillRate = "QV_PAUSE_KILL_RATE";
constexpr const char* kPauseKillProject = "QV_PAUSE_KILL_PROJECT";
constexpr const char* kPauseKillCount = "QV_PAUSE_KILL_COUNT";
// The samples a start throws away at both rates (DataThrow of the levels).
constexpr std::int64_t kDiscard = 4;

// The child runs the program; the parent simulates its two cases.
class FramePauseKillFixture : public FrameRunTest {
protected:
    static bool IsChild() { return std::getenv(kPauseKillRate) != nullptr; }
    virtual double KillRate() const { return IsChild() ? std::atof(std::getenv(kPauseKillRate)) : 100.0; }
    double StreamRate() const override { return KillRate(); }
    const char* ExtraSettings() const override { return kShippedRateLevels; }
    bool StartsOwnCases() const override { return false; }
    // The parent's program starts once the child is killed.
    void SetUp() override {
        if (IsChild())
            FrameRunTest::SetUp();
    }

    // The count file holds the project total the window shows (the run's
    // sets, as the project is new), rewritten whole at each change.
    static void KeepCount(const std::string& file, int count) {
        std::ofstream(file + ".new", std::ios::trunc) << count << "\n";
        std::filesystem::rename(file + ".new", file);
    }
    static std::optional<int> ReadCount(const std::string& file) {
        std::ifstream in(file);
        int count = -1;
        if (in >> count)
            return count;
        return std::nullopt;
    }
};

// The child: the parent's cases found, a continuous run from the Control
// menu into a new project, paused once it has stored more than a second,
// and the count the window shows kept in the count file until it is killed.
TEST_F(FramePauseKillFixture, ChildPausesUntilKilled) {
    if (!IsChild())
        GTEST_SKIP() << "run by the pause kill test in a child process";
    ASSERT_NO_FATAL_FAILURE(SearchOnceCalled(2));
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(std::getenv(kPauseKillProject)), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(KillRate()));
    QAction* start = MenuItem("控制", ID_START_SAMPLE);
    ASSERT_NE(start, nullptr);
    start->trigger();
    const auto sets = static_cast<std::int64_t>(KillRate() * 1.3);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= sets; }, 60000));
    QAction* pause = MenuItem("控制", ID_PAUSE_SAMPLE);
    ASSERT_NE(pause, nullptr);
    pause->trigger();
    ASSERT_NE(g_bSamplePaused.load(), 0);
    const std::string countFile = std::getenv(kPauseKillCount);
    int kept = -1;
    // Killed long before; the bound only keeps an orphan from running on.
    ProcessEventsUntil(
        [&] {
            if (const int shown = PaneProjectTotal(*m_frame); shown != kept)
                KeepCount(countFile, kept = shown);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        },
        110000);
}

struct PauseKill {
    double rate;
    int seconds; // into the pause
};
void PrintTo(const PauseKill& kill, std::ostream* out) {
    *out << kill.rate << " Hz, killed " << kill.seconds << " s into the pause";
}

class FramePauseKillTest : public FramePauseKillFixture, public ::testing::WithParamInterface<PauseKill> {
protected:
    double KillRate() const override { return GetParam().rate; }

    // The child's run until it is killed the row's seconds into its pause;
    // the count the window showed last.
    std::optional<int> KillChildInPause(const std::string& project) {
        const std::string countFile = m_scratch.File("paused-count");
        const std::string childTemp = m_scratch.File("child");
        std::filesystem::create_directories(childTemp);
        StartCase("127.0.0.2", 0, 2);
        StartCase("127.0.0.3", 1, 1);
        {
            ChildTestProcess child("FramePauseKillFixture.ChildPausesUntilKilled",
                                   {{kPauseKillRate, std::to_string(KillRate())},
                                    {kPauseKillProject, project},
                                    {kPauseKillCount, countFile},
                                    {"TMPDIR", childTemp}});
            EXPECT_TRUE(child.Started());
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            while (!platform::FileExists(countFile) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(platform::FileExists(countFile)) << "the child paused its run";
            std::this_thread::sleep_for(std::chrono::seconds(GetParam().seconds));
            child.Kill();
        }
        m_simulators.clear();
        return ReadCount(m_scratch.File("paused-count"));
    }
};

TEST_P(FramePauseKillTest, KilledInAPauseTheProjectHoldsEverySetTheWindowCounted) {
    if (IsChild())
        GTEST_SKIP();
    const std::string project = m_scratch.File("Projects/Paused/Paused.dap");
    const std::optional<int> counted = KillChildInPause(project);
    ASSERT_TRUE(counted.has_value()) << "the child kept no count";
    ASSERT_GT(*counted, 0);

    FrameRunTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t before = m_boxes.Records().size();
    ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, project));
    for (const std::string& box : BoxesFrom(before))
        ADD_FAILURE() << "opening the project said: " << box;
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, *counted);
    EXPECT_EQ(PaneProjectTotal(*m_frame), *counted);

    std::map<int, std::vector<CaseSampleBlock>> run;
    for (const int unit : kUnits) {
        const CProjectState& state = m_frame->GetProjectState();
        run[unit] = ReadBlocks(state.GetCaseFilePath(unit, ".dat"));
        EXPECT_EQ(static_cast<std::int64_t>(run[unit].size()), *counted) << "unit " << unit << " data file";
        EXPECT_EQ(platform::FileSize(state.GetCaseFilePath(unit, ".stu")), std::int64_t(*counted) * 32)
            << "unit " << unit << " status file";
        for (std::size_t k = 0; k < run[unit].size(); ++k)
            ASSERT_NO_FATAL_FAILURE(ExpectSimulatorValues(run[unit][k], unit))
                << "unit " << unit << " set " << k;
    }
    const StoredSetMoments stored =
        ReadStoredSetMoments(run, [](const CaseSampleBlock& block, int unit) -> std::optional<std::int64_t> {
            return SimulatedSampleIndex(block, unit, kZero, kScale);
        });
    ASSERT_FALSE(stored.moments.empty());
    EXPECT_EQ(stored.moments.front(), kDiscard) << "the first set after the start's discard";
    EXPECT_TRUE(stored.gaps.empty()) << "the sets before the pause follow each other sample by sample";
}

// The 30 s rows show that the pause itself, not a piece's time after it,
// brings the sets to the disk.
INSTANTIATE_TEST_SUITE_P(Moments, FramePauseKillTest,
                         ::testing::Values(PauseKill{100.0, 1}, PauseKill{100.0, 5}, PauseKill{100.0, 30},
                                           PauseKill{1000.0, 1}, PauseKill{1000.0, 5}, PauseKill{1000.0, 30}),
                         [](const ::testing::TestParamInfo<PauseKill>& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) + "HzKilled" +
                                    std::to_string(info.param.seconds) + "sIntoThePause";
                         });

} // namespace
