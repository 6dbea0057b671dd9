// A run at 1 Hz split every second: the rule falls due before most projects
// hold a set, and a split waits for its project's first set, so no project
// closes empty. A stop the moment a split has made its project, before the
// project's first set, leaves no empty project either: the run's sets stay
// where they were stored, and the project before is the run's last again.
// Every project reads back whole, and no set sent before the stop is lost.
#include "SplitRunFixture.h"

#include <string>
#include <vector>

namespace {

class FrameSplitSlowRateTest : public FrameSplitRunTest {
protected:
    double Rate() const override { return 1.0; }
    int SplitSeconds() const override { return 1; }
    // Splits the run passes before the stop.
    static constexpr int kSplits = 5;
};

TEST_F(FrameSplitSlowRateTest, NoProjectIsLeftEmptyBySplitsOrByAStopRightAfterOne) {
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    for (int split = 0; split < kSplits; ++split) {
        const std::string project = ProjectName();
        ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != project; }, 30000)) << project;
    }
    const std::int64_t sentAtStop = m_simulators[0]->GetSamplesSent();
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));

    const std::vector<std::string> projects = ProjectsIn(Store());
    ASSERT_GE(projects.size(), 3u);
    std::int64_t end = 0;
    const std::vector<std::int64_t> counts = ReadBackProjects(end);
    EXPECT_EQ(ProjectName(), projects.back()) << "the run's last project is the current one";
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, counts.back());
    EXPECT_GE(end, sentAtStop) << "a set sent before the stop is missing";
}

} // namespace
