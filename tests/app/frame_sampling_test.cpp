// Runs through the frame's own commands against two simulated cases: the
// commands and the status pane follow the run's state, a timed run stores
// its sets in the project, and the case search keeps out of a running run.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "acquisition/LeadWireSelfTest.h"
#include "model/AppSettings.h"

#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QApplication>
#include <QComboBox>

namespace {

class FrameSamplingTest : public FrameRunTest {
protected: // Enabled states of start, pause, stop, balance and zero export.
    std::vector<bool> RunCommandStates() {
        std::vector<bool> states;
        for (const int id : {ID_START_SAMPLE, ID_PAUSE_SAMPLE, ID_STOP_SAMPLE, ID_BALANCE, ID_EXPORT_ZEROS})
            states.push_back(m_frame->QueryCommandState(id).m_bEnabled);
        return states;
    }
};

TEST_F(FrameSamplingTest, ATimedRunOfThreeFromTheMenuStoresThreeSetsInTheProject) {
    using States = std::vector<bool>;
    EXPECT_EQ(RunCommandStates(), (States{false, false, false, false, false})) << "no case found yet";
    Search();
    EXPECT_EQ(RunCommandStates(), (States{true, false, false, true, true}));

    const std::string projectFile = m_scratch.File("Projects/Run/Run.dap");
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(projectFile), 1);
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 3); // the bar's shortest interval
    auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
    m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
    const std::size_t boxesBefore = m_boxes.Records().size();

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    EXPECT_EQ(RunCommandStates(), (States{false, true, true, false, false}));
    EXPECT_TRUE(m_frame->QueryCommandState(ID_START_SAMPLE).m_bChecked);
    QAction* start = m_frame->GetAction(ID_START_SAMPLE);
    ASSERT_NE(start, nullptr);
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(start->isChecked());
    ASSERT_TRUE(WaitRunCompleted());
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(start->isCheckable()) << "an empty tick box stays beside the menu item";

    EXPECT_EQ(m_boxes.Records().size(), boxesBefore) << "a prepared project asks nothing";
    EXPECT_EQ(m_frame->GetSampling().m_nRunSampleCount.load(), 3);
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 3);
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
    for (const int unit : kUnits) {
        const std::string base = m_scratch.File("Projects/Run/Run_" + std::to_string(unit));
        const auto blocks = ReadBlocks(base + ".dat");
        ASSERT_EQ(blocks.size(), 3u) << "unit " << unit;
        EXPECT_EQ(platform::FileSize(base + ".stu"), 3 * 32);
        for (const auto& block : blocks)
            ExpectSimulatorValues(block, unit);
    }
    EXPECT_EQ(RunCommandStates(), (States{true, false, false, true, true})) << "the frame is ready again";
}

// Stopping a timed run leaves its line in the project folder's timer log,
// with the debug output off.
TEST_F(FrameSamplingTest, StoppingATimedRunWritesItsLineToTheProjectsTimerLog) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ASSERT_FALSE(g_bOutDebugInfo || g_bSoftwareDebug);
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 0);
    auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
    m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 1; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const std::vector<std::string> lines = GbkLines(m_scratch.File("Projects/Run/TimerDebug.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" : SampleTimerThread Stop!"), std::string::npos) << lines[0];
}

TEST_F(FrameSamplingTest, PauseHoldsTheRunUntilStopFromTheMenu) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 5; }));

    ASSERT_TRUE(m_frame->RunCommand(ID_PAUSE_SAMPLE));
    EXPECT_TRUE(m_frame->QueryCommandState(ID_PAUSE_SAMPLE).m_bChecked);
    EXPECT_TRUE(m_frame->QueryCommandState(ID_START_SAMPLE).m_bEnabled) << "start resumes a paused run";
    EXPECT_FALSE(m_frame->QueryCommandState(ID_START_SAMPLE).m_bChecked);
    m_frame->close();
    EXPECT_TRUE(m_frame->isVisible()) << "the frame stays open while a run is paused";

    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_GE(m_frame->GetProjectState().m_nTotalDataCount, 5);
    EXPECT_EQ(ReadBlocks(m_scratch.File("Projects/Run/Run_8.dat")).size(),
              static_cast<std::size_t>(m_frame->GetProjectState().m_nTotalDataCount));
}

// The samples the cases send while a run is paused are never stored, nor
// stood in for by no-value sets: every unit's file holds the samples sent
// before the pause and after it, in order, and only the end-of-run padding
// of a case that stopped before another reads as no value.
TEST_F(FrameSamplingTest, APausedRunStoresNothingTheCasesSentMeanwhile) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 50; }));

    CCaseSimulator& slowest = *m_simulators.back();
    ASSERT_TRUE(m_frame->RunCommand(ID_PAUSE_SAMPLE));
    constexpr std::int64_t kPausedSamples = 400;
    const std::int64_t pausedAt = slowest.GetSamplesSent();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return slowest.GetSamplesSent() >= pausedAt + kPausedSamples; }, 30000));
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE)); // resumes
    const int storedAtResume = m_frame->GetSampling().m_nRunStoredCount.load();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= storedAtResume + 50; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    for (const int unit : kUnits) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        const auto blocks = ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"));
        std::size_t end = blocks.size();
        while (end > 0 && IsSpecialValue(blocks[end - 1].fValues[0]))
            --end; // the padding after the run
        ASSERT_GE(end, 100u);
        std::int64_t widest = 0;
        for (std::size_t i = 0; i < end; ++i) {
            ASSERT_FALSE(IsSpecialValue(blocks[i].fValues[0])) << "no-value set " << i << " within the run";
            if (i > 0) {
                const std::int64_t step = SimulatedSampleIndex(blocks[i], unit, kZero, kScale) -
                                          SimulatedSampleIndex(blocks[i - 1], unit, kZero, kScale);
                ASSERT_GE(step, 1) << "set " << i;
                widest = std::max(widest, step);
            }
        }
        // Bytes on their way when the pause began or ended may fall either
        // side of it; most of the pause's samples are missing from the file.
        EXPECT_GE(widest, kPausedSamples / 2);
    }
}

// Paused while the cases are silent, a continuous run's table shows at once
// the last set the run stored, not the one its last slow refresh took: no
// later set comes to refresh it.
TEST_F(FrameSamplingTest, APauseShowsTheLastStoredSetInTheTableAtOnce) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    const auto& stored = m_frame->GetSampling().m_nRunStoredCount;
    ASSERT_TRUE(ProcessEventsUntil([&] { return stored >= 50 && !CTableViewWidget::TableViews().empty(); }));
    // Just after a slow refresh of the table, the cases fall silent for less
    // than the run waits for a case; every set on its way is stored.
    const int refreshed = CTableViewWidget::TableViews().back()->Data().m_nPosition;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return CTableViewWidget::TableViews().back()->Data().m_nPosition != refreshed; }));
    ProcessEventsUntil([] { return false; }, 150);
    for (const auto& simulator : m_simulators)
        simulator->Stall(4.0);
    for (int last = -1; last != stored.load();) {
        last = stored.load();
        ProcessEventsUntil([] { return false; }, 300);
    }
    ASSERT_TRUE(m_frame->RunCommand(ID_PAUSE_SAMPLE));
    QApplication::processEvents();
    EXPECT_EQ(CTableViewWidget::TableViews().back()->Data().m_nPosition, stored.load() - 1);
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

// The status pane names each state of a run one way: running and paused as
// the run's status says; once over "采样停止", whether the user stopped it
// or it ended by itself, and an empty pane after a timed run.
TEST_F(FrameSamplingTest, TheStatusPaneNamesEachStateOfARunOneWay) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    const auto status = [&] { return m_frame->GetStatusText().toStdString(); };
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 5; }));
    EXPECT_EQ(status(), "连续采样中......");
    ASSERT_TRUE(m_frame->RunCommand(ID_PAUSE_SAMPLE));
    EXPECT_EQ(status(), "采样暂停");
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE)); // resumes
    EXPECT_EQ(status(), "连续采样中......");
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(status(), "采样停止") << "stopped by the user";

    auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
    m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
    for (const int mode : {SAMPLE_MODE_TIMED, SAMPLE_MODE_SINGLE}) {
        SetRunSettings(mode, 10, 2);
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE)) << mode;
        ASSERT_TRUE(WaitRunCompleted()) << mode;
        EXPECT_EQ(status(), mode == SAMPLE_MODE_TIMED ? "" : "采样停止")
            << "mode " << mode << " ended by itself";
    }
}

// The sampling-parameter bar's frequency changed after a continuous run:
// the next (timed) start asks for a new project or to overwrite instead of
// appending to the run stored with the old settings. Given up, the earlier
// run's files and project file stay as stored; overwritten, the project is
// prepared again although its folder holds an export and the run's spectra,
// which go with the run while the export is kept.
class FrameSettingsChangeTest : public FrameSamplingTest {
protected:
    // Two frequencies for the sampling-parameter bar to choose between.
    const char* ExtraSettings() const override { return kTwoFrequencies; }
};

TEST_F(FrameSettingsChangeTest, ChangedSettingsAskBeforeTheNextRunAndOverwriteKeepsOtherFiles) {
    Search();
    const std::string folder = m_scratch.File("Projects/Run");
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(folder + "/Run.dap"), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, 50.0f);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 20; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const std::string exported = folder + "/Run.txt";
    const std::string spectrum = folder + "/Run_3.fft";
    std::ofstream(exported) << "an export";
    std::ofstream(spectrum) << "spectra";
    const auto bytes = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    // The run's files; the case links' logs beside them note every command sent.
    std::map<std::string, std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".log")
            stored[entry.path().string()] = bytes(entry.path().string());

    ASSERT_NO_FATAL_FAILURE(ChangeFrequencyInTheBar());
    auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
    m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 2);

    m_boxes.QueueAnswer(platform::IDCANCEL);
    EXPECT_EQ(Start(), std::vector<std::string>{"没有建立新项目，是否覆盖当前的测试项目？"});
    EXPECT_FALSE(IsRunActive());
    for (const auto& [path, content] : stored)
        EXPECT_EQ(bytes(path), content) << path << " as stored";

    m_boxes.QueueAnswer(platform::IDYES);
    m_boxes.QueueAnswer(platform::IDYES); // 确信要覆盖当前的测试项目？
    EXPECT_EQ(Start().size(), 2u);
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 2);
    EXPECT_EQ(ReadBlocks(folder + "/Run_8.dat").size(), 2u);
    EXPECT_EQ(bytes(exported), "an export");
    EXPECT_FALSE(std::filesystem::exists(spectrum));
}

TEST_F(FrameSamplingTest, TheCaseSearchKeepsOutOfARunningRun) {
    Search();
    std::vector<int> requests;
    for (auto& simulator : m_simulators)
        requests.push_back(simulator->CountCommands(2, 11));
    g_bSampling = 1;
    m_shell->GetSearch().OnDetectCase();
    EXPECT_EQ(m_shell->GetSearch().DetectCasesAndReport(), 0);
    m_shell->GetSearch().OnContinueTest();
    ProcessEventsUntil([] { return false; }, 200);
    for (std::size_t i = 0; i < m_simulators.size(); ++i)
        EXPECT_EQ(m_simulators[i]->CountCommands(2, 11), requests[i]) << "no case was asked again";
    EXPECT_EQ(g_nCaseCount, 3);
    EXPECT_EQ(m_frame->GetCasesFound(), 1);
    g_bSampling = 0;
}

TEST_F(FrameSamplingTest, TheFrameStaysOpenWhileTheLeadWireTestRuns) {
    Search();
    EXPECT_FALSE(m_frame->QueryCommandState(ID_LEAD_RESISTANCE_TEST).m_bEnabled) << "no strain channel";
    g_ChannelParams[g_ChannelList[0]].nMeasureType = MEASURE_STRAIN;
    ASSERT_TRUE(m_frame->QueryCommandState(ID_LEAD_RESISTANCE_TEST).m_bEnabled);

    CLeadWireSelfTest& lead = m_frame->GetLeadWireTest();
    lead.SetSecondLength(100);
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_LEAD_RESISTANCE_TEST));
    ASSERT_TRUE(lead.IsBusy());
    EXPECT_TRUE(m_frame->QueryCommandState(ID_LEAD_RESISTANCE_TEST).m_bChecked);
    m_frame->close();
    EXPECT_TRUE(m_frame->isVisible()) << "the frame stays open while the measurement runs";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !lead.IsBusy(); }, 30000));
    EXPECT_FALSE(m_frame->QueryCommandState(ID_LEAD_RESISTANCE_TEST).m_bChecked);
}

} // namespace
