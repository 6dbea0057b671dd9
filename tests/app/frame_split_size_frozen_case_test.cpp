// A run split by size, 1 MB of a unit's data file (the cases stream at
// 4 kHz), while one of three cases freezes, its link open, just before
// the size is reached: the other cases' files go on growing, and the split
// comes when they reach the size, not when the frozen case returns with
// its held samples. Every project a split closed holds the size and what
// a loaded machine adds to it, every unit's share of it, the frozen
// case's too.
#include "SplitRunFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

class FrameSplitSizeFrozenCaseTest : public FrameSplitRunTest {
protected:
    int SplitMegabytes() const override { return 1; }
    // Fast enough that a unit's file reaches the size in four seconds.
    double StreamRate() const override { return kStreamRate; }

    static constexpr double kStreamRate = 4000.0;
    static constexpr std::int64_t kLimit = std::int64_t(1) << 20;
    static constexpr std::int64_t kBlockBytes = sizeof(CaseSampleBlock);
    static std::int64_t Bytes(double seconds) {
        return static_cast<std::int64_t>(kStreamRate * seconds) * kBlockBytes;
    }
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

TEST_F(FrameSplitSizeFrozenCaseTest, TheSplitComesAtTheSizeWhileACaseIsFrozen) {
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
            return FrozenCase().GetSamplesSent() + static_cast<std::int64_t>(kStreamRate / 2) >=
                   m_simulators[0]->GetSamplesSent();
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

} // namespace
