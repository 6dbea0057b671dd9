// The status bar's two counts during a run in a fresh project: the sets the
// run has taken and the project's total stand for the same moment, so they
// agree at every refresh (but for a set on its way to the disk), not only
// at the stop.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "ProjectTotalPane.h"

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace {

class FrameRunCountsTest : public FrameRunTest {
protected:
    double StreamRate() const override { return 2000.0; }
};

TEST_F(FrameRunCountsTest, TheRunsCountAndTheProjectTotalAgreeDuringARun) {
    FindCasesAndPrepareProject();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(StreamRate()));
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    std::set<int> counts;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        // The window thread busy for a moment between its messages, as on a
        // loaded machine: the run stores on meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!IsRunActive())
            return false;
        const int count = PaneRunCount(*m_frame);
        const int total = PaneProjectTotal(*m_frame);
        if (count <= 0 || total < 0)
            return false;
        // A set counted may still be on its way to the disk: the total trails
        // the count by that set at most, and never runs ahead of it.
        EXPECT_LE(total, count) << "the project total beside the run's count";
        EXPECT_LE(count - total, 1) << "the project total beside the run's count";
        counts.insert(count);
        return counts.size() >= 4;
    })) << "counts shown during the run: "
        << counts.size();
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

} // namespace
