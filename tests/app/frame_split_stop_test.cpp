// A run stopped after a split that no set reached, because every case froze
// shortly before it: the split's project goes, and the project before is
// the run's last as a stop in it would have left it. Every unit of it ends
// at the stop's set, a case that froze earlier padded with sets of no
// value; it opens without a word of missing sets; the window's tabs name
// it; and a timed run's stop trace goes to it, leaving no folder behind.
#include "SplitRunFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <string>
#include <vector>

namespace {

class FrameSplitStopTest : public FrameSplitRunTest {
protected:
    int SplitSeconds() const override { return 3; }
    // Longer than the split, the stop and the run's end take together:
    // the cases send nothing more in this run.
    static constexpr double kFrozenSeconds = 60.0;
    // Between two cases' freezes, so that their units end apart.
    static constexpr int kFreezeGapMs = 200;

    // The data windows' titles, which their tabs show.
    std::vector<std::string> TabTitles() const {
        std::vector<std::string> titles;
        for (const QMdiSubWindow* window : m_frame->GetMdiArea()->subWindowList())
            titles.push_back(window->windowTitle().toStdString());
        return titles;
    }
    void ExpectTabsName(const std::string& project) const {
        const std::vector<std::string> titles = TabTitles();
        ASSERT_FALSE(titles.empty());
        for (const std::string& title : titles)
            EXPECT_EQ(title.rfind("[" + project + "]", 0), 0u) << title;
    }
    // The boxes 打开项目 showed that name sets a unit lacks.
    std::vector<std::string> OpenAndCollectShortUnits(const std::string& project) {
        const std::size_t from = m_boxes.Records().size();
        EXPECT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, ProjectFileIn(Store(), project, ".dap")));
        std::vector<std::string> shortUnits;
        for (const std::string& text : BoxesFrom(from))
            if (text.find("少于项目的") != std::string::npos)
                shortUnits.push_back(text);
        return shortUnits;
    }
};

TEST_F(FrameSplitStopTest, AStopAfterASplitNoSetReachedPadsTheProjectBeforeToTheStop) {
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    const std::string last = ProjectName();
    // The project holds sets, then every case freezes, one after the other.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return platform::FileSize(UnitFileIn(Store(), last, 0, ".dat")) >= 20 * 68; }, 30000));
    for (std::size_t c = 0; c < m_simulators.size(); ++c) {
        if (c > 0)
            ProcessEventsUntil([] { return false; }, kFreezeGapMs);
        m_simulators[c]->Stall(kFrozenSeconds);
    }
    ASSERT_EQ(ProjectName(), last) << "the split came before every case froze";
    ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() != last; }, 30000)) << "no split";
    const std::string split = ProjectName();
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));

    EXPECT_EQ(ProjectName(), last) << "the run ends in the project before the split";
    EXPECT_FALSE(platform::FolderExists(platform::JoinPath(Store(), split))) << split << " is left";
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, 3) << "the split's number is given back";
    const std::int64_t recorded = RecordedSets(ProjectFileIn(Store(), last, ".dap"));
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, recorded);
    bool padded = false;
    for (const int unit : kCaseUnits) {
        const auto blocks = ReadBlocks(UnitFileIn(Store(), last, unit, ".dat"));
        EXPECT_EQ(static_cast<std::int64_t>(blocks.size()), recorded) << "unit " << unit;
        EXPECT_EQ(platform::FileSize(UnitFileIn(Store(), last, unit, ".stu")), recorded * 32)
            << "unit " << unit;
        padded = padded || (!blocks.empty() && blocks.back().fValues[0] == kNoValue);
    }
    EXPECT_TRUE(padded) << "the cases froze at the same set";
    ExpectTabsName(last);
    EXPECT_EQ(OpenAndCollectShortUnits(last), std::vector<std::string>{});
}

// A timed run stopped after its split, before the split's project takes its
// first set: the stop's trace goes with the run to the project before.
TEST_F(FrameSplitStopTest, ATimedRunsStopTraceGoesWithTheRunToTheProjectBefore) {
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    UseVoltageConversion();
    m_frame->SetDeviceConnected(1);
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    ASSERT_EQ(ProjectName(), "Run_01");
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 0); // the second set ten seconds on
    Control(ID_START_SAMPLE);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() == "Run_02"; }, 30000));
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));

    EXPECT_EQ(ProjectName(), "Run_01");
    EXPECT_EQ(ProjectsIn(Store()), std::vector<std::string>{"Run_01"});
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, 2);
    const std::vector<std::string> lines = GbkLines(platform::JoinPath(Store(), "Run_01/TimerDebug.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" : SampleTimerThread Stop!"), std::string::npos) << lines[0];
    ExpectTabsName("Run_01");
}

} // namespace
