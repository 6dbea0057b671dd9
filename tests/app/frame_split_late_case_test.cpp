// A long run split every second while one of three cases stalls for nine
// seconds (its connection open): the other cases' sets reach the files as
// they come, every set goes to the project of its moment, and every project
// a split closed is counted. A case that comes back fills its share of each
// project; one still silent at the stop leaves its files, short, in the
// projects it missed, named when they are opened.
#include "SplitRunFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

class FrameSplitLateCaseTest : public FrameSplitRunTest, public ::testing::WithParamInterface<bool> {
protected:
    int SplitSeconds() const override { return 1; }
    bool Returns() const { return GetParam(); }

    static constexpr int kLateUnit = 16;
    // The stall: nine seconds, looked at four times.
    static constexpr int kStallLooks = 4;
    static constexpr int kLookMs = 2250;
    // A piece of a case's files at 100 sets a second, and what the link may
    // not have read or written yet on a loaded machine.
    static constexpr std::int64_t kPieceSets = static_cast<std::int64_t>(100 * CCaseLink::kFileBatchSeconds);
    static constexpr std::int64_t kUnreadSets = 75;

    // The sets of a unit on disk, over every project.
    std::int64_t SetsOnDisk(int unit) const {
        std::int64_t sets = 0;
        for (const std::string& project : ProjectsIn(Store()))
            sets +=
                std::max<std::int64_t>(0, platform::FileSize(UnitFileIn(Store(), project, unit, ".dat"))) /
                68;
        return sets;
    }
};

TEST_P(FrameSplitLateCaseTest, EverySetGoesToTheProjectOfItsMoment) {
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    // The case stalls just before the next split (they come at whole
    // seconds): the split finds its last sets still on their way.
    ProcessEventsUntil([] { return false; }, 800);
    CCaseSimulator& late = *m_simulators[2];
    late.SetSilent(true);
    // The run waits for it a while, then goes on without it and splits
    // pass: the live cases' sets are on disk but for a piece and what is on
    // its way.
    for (int look = 1; look <= kStallLooks; ++look) {
        ProcessEventsUntil([] { return false; }, kLookMs);
        for (const int unit : {0, 1, 8})
            EXPECT_GE(SetsOnDisk(unit), m_simulators[unit / 8]->GetSamplesSent() - kPieceSets - kUnreadSets)
                << "unit " << unit << " after " << look * kLookMs << " ms";
    }
    if (Returns()) {
        late.SetSilent(false);
        ProcessEventsUntil([] { return false; }, 2000);
    }
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted());

    const std::vector<std::string> projects = ProjectsIn(Store());
    ASSERT_GE(projects.size(), 5u);
    std::int64_t first = -1; // the moment of the project's first set
    for (std::size_t p = 0; p < projects.size(); ++p) {
        const std::string& project = projects[p];
        const std::int64_t recorded = RecordedSets(ProjectFileIn(Store(), project, ".dap"));
        EXPECT_GT(recorded, 0) << project;
        bool lateShort = false;
        for (const int unit : kCaseUnits) {
            const auto blocks = ReadBlocks(UnitFileIn(Store(), project, unit, ".dat"));
            const bool whole = unit != kLateUnit || Returns() || p + 1 == projects.size();
            if (whole)
                EXPECT_EQ(static_cast<std::int64_t>(blocks.size()), recorded) << project << " unit " << unit;
            else
                lateShort = lateShort || static_cast<std::int64_t>(blocks.size()) < recorded;
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                if (blocks[k].fValues[0] == kNoValue)
                    continue;
                const std::int64_t n = SimulatedSampleIndex(blocks[k], unit, kZero, kScale);
                if (first < 0)
                    first = n - static_cast<std::int64_t>(k);
                if (n != first + static_cast<std::int64_t>(k)) {
                    ADD_FAILURE() << project << " unit " << unit << " set " << k << ": sample " << n
                                  << " where " << first + std::int64_t(k) << " was due";
                    return;
                }
            }
        }
        first += recorded;
        if (!lateShort)
            continue;
        // The project opens with every set it counts; its box names what the
        // late case did not send there, in the files the run made for it:
        // every split's switch reached the case, those that passed while it
        // was silent too.
        const std::size_t boxes = m_boxes.Records().size();
        ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, ProjectFileIn(Store(), project, ".dap")))
            << project;
        EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, recorded) << project;
        const std::string lateShortText = "文件" + UnitFileIn(Store(), project, kLateUnit, ".dat") + "中只有";
        const auto said = BoxesFrom(boxes);
        EXPECT_TRUE(std::any_of(
            said.begin(), said.end(),
            [&](const std::string& text) { return text.find(lateShortText) != std::string::npos; }))
            << project << ": " << (said.empty() ? "no box" : said.back());
    }
}

INSTANTIATE_TEST_SUITE_P(LateCase, FrameSplitLateCaseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ComesBack" : "SilentToTheStop";
                         });

} // namespace
