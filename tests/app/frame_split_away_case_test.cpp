// A run split every two seconds while one of three cases is away as a
// split falls due: frozen with its link open (at a slow, a middle and the
// highest rate), or dropped and back, twice. The splits come on time all
// the same (no closed project holds more than its two seconds and what a
// loaded machine adds to them, where a split that waited for the case would
// leave more than four), and every set goes to the project of its moment,
// the away case's too: a frozen case's held samples as they come, a dropped
// case's gap and its stream after each return, however many drops it
// carries the switches it still owes across.
#include "SplitRunFixture.h"

#include "datafiles/SampleFileFormat.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct AwayRun {
    const char* name;
    double rate;
    double stallFor; // the case freezes this long, its link open
    int drops;       // or drops this many times, each time away for dropFor
    double dropFor;
};
void PrintTo(const AwayRun& run, std::ostream* out) {
    *out << run.name;
}

class FrameSplitAwayCaseTest : public FrameSplitRunTest, public ::testing::WithParamInterface<AwayRun> {
protected:
    double Rate() const override { return GetParam().rate; }
    int SplitSeconds() const override { return 2; }

    static constexpr int kAwayUnit = 16;
    // A split after the one that made the project falls due at this many
    // seconds into it: the case goes away this long before.
    static constexpr int kAwayBeforeDueMs = 500;
    // How much later than due a split may come on a loaded machine: the
    // window thread's tick and a split's own work.
    static constexpr double kSplitLateSeconds = 2.0;
    // A returned case stands at the sample nearest the moment its start
    // came on, give or take the start's way (see ReturnPlacedAtItsMoment).
    static constexpr std::int64_t kReturnSamples = 2;

    CCaseSimulator& AwayCase() { return *m_simulators[2]; }

    // The project just made, the case goes away shortly before the next
    // split is due, and comes back.
    void GoAwayAcrossASplit(int drop) {
        ProcessEventsUntil([] { return false; }, SplitSeconds() * 1000 - kAwayBeforeDueMs);
        const std::string project = ProjectName();
        if (GetParam().stallFor > 0.0) {
            AwayCase().Stall(GetParam().stallFor);
            ProcessEventsUntil([] { return false; }, static_cast<int>(GetParam().stallFor * 1000));
            // Back: its backlog reaches the others.
            ASSERT_TRUE(ProcessEventsUntil(
                [&] {
                    return AwayCase().GetSamplesSent() + StreamSamples(0.5) >=
                           m_simulators[0]->GetSamplesSent();
                },
                30000));
        } else {
            AwayCase().DropFor(GetParam().dropFor);
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return AwayCase().GetConnectCount() >= 2 + drop && AwayCase().IsStreaming(); }, 60000))
                << "the dropped case came back";
        }
        EXPECT_NE(ProjectName(), project) << "no split while the case was away";
    }
};

TEST_P(FrameSplitAwayCaseTest, SplitsComeOnTimeAndEverySetGoesToTheProjectOfItsMoment) {
    const AwayRun& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    const int aways = row.stallFor > 0.0 ? 1 : row.drops;
    for (int away = 0; away < aways; ++away) {
        if (away > 0) {
            // A fresh project, the case back in it.
            const std::string project = ProjectName();
            ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != project; }, 30000));
        }
        ASSERT_NO_FATAL_FAILURE(GoAwayAcrossASplit(away));
    }
    ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(Samples(1.0)));
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));

    const std::vector<std::string> projects = ProjectsIn(Store());
    ASSERT_GE(projects.size(), 3u);
    EXPECT_GE(projects.size(), 4u) << "a split every two seconds";
    std::int64_t end = 0;
    const std::vector<std::int64_t> counts =
        ReadBackProjects(end, kAwayUnit, row.drops > 0 ? kReturnSamples : 0);
    // The first project counts from before the cases' start, the last ends
    // at the stop.
    const std::int64_t longest = Samples(SplitSeconds() + kSplitLateSeconds);
    for (std::size_t p = 1; p + 1 < counts.size(); ++p)
        EXPECT_LE(counts[p], longest) << projects[p] << " holds " << double(counts[p]) / Rate() << " s";
}

// A drop of two seconds spans the split due half a second in, a stall of
// four and a half seconds (short of the run's wait for a silent case)
// that one and the next.
INSTANTIATE_TEST_SUITE_P(AwayCase, FrameSplitAwayCaseTest,
                         ::testing::Values(AwayRun{"FrozenAcrossASplitAt1Hz", 1.0, 4.5, 0, 0.0},
                                           AwayRun{"FrozenAcrossASplitAt10Hz", 10.0, 4.5, 0, 0.0},
                                           AwayRun{"FrozenAcrossASplitAt100Hz", 100.0, 4.5, 0, 0.0},
                                           AwayRun{"FrozenAcrossASplitAt1kHz", 1000.0, 4.5, 0, 0.0},
                                           AwayRun{"DroppedTwiceAcrossSplits", 100.0, 0.0, 2, 2.0}),
                         [](const ::testing::TestParamInfo<AwayRun>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
