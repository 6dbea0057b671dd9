// A run split by size, 1 MB of a unit's data file, while one of three
// cases freezes, its link open, just before the size is reached: the other
// cases' files go on growing, and the split comes when they reach the
// size, not when the frozen case returns with its held samples. Every
// project a split closed holds the size and what a loaded machine adds to
// it, every unit's share of it, the frozen case's too. At 1 kHz, and at
// 100 Hz with the cases streaming at 4 kHz (as fast as the size comes in
// four seconds).
#include "SplitRunFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SizeRun {
    const char* name;
    double rate;       // the run's
    double streamRate; // the cases'
};
void PrintTo(const SizeRun& run, std::ostream* out) {
    *out << run.name;
}

class FrameSplitSizeFrozenCaseTest : public FrameSplitRunTest, public ::testing::WithParamInterface<SizeRun> {
protected:
    int SplitMegabytes() const override { return 1; }
    double Rate() const override { return GetParam().rate; }
    double StreamRate() const override { return GetParam().streamRate; }

    static constexpr std::int64_t kLimit = std::int64_t(1) << 20;
    static constexpr std::int64_t kBlockBytes = sizeof(CaseSampleBlock);
    std::int64_t Bytes(double seconds) const { return StreamSamples(seconds) * kBlockBytes; }
    // The case freezes this long (short of the run's wait for a silent
    // case) once the live files are half a second short of the size: a
    // split that waited for it would close a project four seconds of the
    // stream past the size.
    static constexpr double kStallSeconds = 4.5;
    static constexpr double kStallBeforeSizeSeconds = 0.5;
    // How far past the size a split may come on a loaded machine: the piece
    // a file last grew by, the window thread's tick and a split's own work,
    // two seconds of the stream in all.
    static constexpr double kSplitLateSeconds = 2.0;

    CCaseSimulator& FrozenCase() { return *m_simulators[2]; }
};

TEST_P(FrameSplitSizeFrozenCaseTest, TheSplitComesAtTheSizeWhileACaseIsFrozen) {
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    const std::string frozenIn = ProjectName();
    const std::string live = UnitFileIn(Store(), frozenIn, 0, ".dat");
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return platform::FileSize(live) >= kLimit - Bytes(kStallBeforeSizeSeconds); }, 30000));
    FrozenCase().Stall(kStallSeconds);
    ProcessEventsUntil([] { return false; }, static_cast<int>(kStallSeconds * 1000));
    // Back: its backlog reaches the others, and the run has moved on from
    // the project it froze in.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return FrozenCase().GetSamplesSent() + StreamSamples(0.5) >= m_simulators[0]->GetSamplesSent();
        },
        30000));
    EXPECT_TRUE(ProcessEventsUntil([&] { return ProjectName() != frozenIn; }, 30000))
        << "no split after " << frozenIn;
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));

    // Every project but the last was closed by a split.
    const std::vector<std::string> projects = ProjectsIn(Store());
    ASSERT_GE(projects.size(), 2u);
    for (std::size_t p = 0; p + 1 < projects.size(); ++p) {
        const std::string& project = projects[p];
        const std::int64_t bytes = RecordedSets(ProjectFileIn(Store(), project, ".dap")) * kBlockBytes;
        EXPECT_GE(bytes, kLimit) << project;
        EXPECT_LE(bytes, kLimit + Bytes(kSplitLateSeconds))
            << project << " holds " << double(bytes) / double(kLimit) << " MB";
        for (const int unit : kCaseUnits)
            EXPECT_EQ(platform::FileSize(UnitFileIn(Store(), project, unit, ".dat")), bytes)
                << project << " unit " << unit;
    }
}

INSTANTIATE_TEST_SUITE_P(SizeSplit, FrameSplitSizeFrozenCaseTest,
                         ::testing::Values(SizeRun{"At100HzStreamedAt4kHz", 100.0, 4000.0},
                                           SizeRun{"At1kHz", 1000.0, 1000.0}),
                         [](const ::testing::TestParamInfo<SizeRun>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
