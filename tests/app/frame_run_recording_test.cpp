// What a run keeps, driven through the frame's own commands against two
// simulated cases: the questions before a start, the balance the run
// converts with, the marks taken during it (and the curve windows showing
// them) and the counts the status bar shows afterwards and in a new project.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"

#include "model/ValueConversion.h"
#include "panels/bars/SampleParamBar.h"
#include "project/SampleMarks.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>

namespace {

class FrameRunRecordingTest : public FrameRunTest {
protected:
    // 新建项目 with the file dialog answering the project's folder.
    void NewProject(const std::string& name) {
        const std::string folder = m_scratch.File("Projects/" + name);
        m_app->GetProjectFileDialog().SetChooser(
            [folder](bool, const std::string&, const std::string&) { return folder; });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_strProjectName, name);
    }
    // 平衡测点 on every channel, to its end.
    void Balance() {
        ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    }
    // The user's click on a mode button of the sampling bar.
    void ChooseMode(int mode) { m_frame->GetSampleParamBar()->OnModeClicked(mode); }
    // A continuous run until the frame has taken count samples, then 停止采样.
    void RunUntilStop(int count) {
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return m_frame->GetSampling().m_nContinuousCount.load() >= count; }));
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }
    std::int64_t UnitFileSize(int unit) {
        return platform::FileSize(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"));
    }
};

// A new project, balanced, in continuous mode starts without a question; in
// the project that then holds a run, a change of mode does not hide its data:
// the start asks for a new project or to overwrite (the run went with the
// old settings), Cancel gives the start up and keeps the data, and only an
// overwrite confirmed twice empties it.
TEST_F(FrameRunRecordingTest, TheStartQuestionsFollowWhatTheProjectHolds) {
    Search();
    NewProject("beam1");
    Balance();
    ChooseMode(SAMPLE_MODE_CONTINUOUS);
    EXPECT_EQ(Start(), std::vector<std::string>{}) << "a new project has nothing to overwrite";
    ASSERT_TRUE(IsRunActive());
    RunUntilStop(20);
    const std::int64_t stored = UnitFileSize(0);
    ASSERT_GE(stored, 20 * 68);

    ChooseMode(SAMPLE_MODE_TIMED);
    ChooseMode(SAMPLE_MODE_CONTINUOUS);
    m_boxes.QueueAnswer(platform::IDCANCEL);
    EXPECT_EQ(Start(), std::vector<std::string>{"没有建立新项目，是否覆盖当前的测试项目？"});
    EXPECT_FALSE(IsRunActive()) << "Cancel gives the start up";
    EXPECT_EQ(UnitFileSize(0), stored);

    m_boxes.QueueAnswer(platform::IDYES);
    m_boxes.QueueAnswer(platform::IDYES);
    EXPECT_EQ(Start(), (std::vector<std::string>{"没有建立新项目，是否覆盖当前的测试项目？",
                                                 "确信要覆盖当前的测试项目？"}));
    ASSERT_TRUE(IsRunActive());
    RunUntilStop(10);
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, UnitFileSize(0) / 68);
    EXPECT_LT(m_frame->GetProjectState().m_nTotalDataCount,
              stored / 68 + m_frame->GetSampling().m_nRunStoredCount.load())
        << "the overwritten project holds this run alone";
}

// Marks taken during a run land on the samples being taken, each with its
// own text, and those samples are in the stored run.
TEST_F(FrameRunRecordingTest, MarksDuringARunSitOnTheirSamples) {
    Search();
    NewProject("marks");
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    // The driver's thread counts sets while the mark is taken: the mark
    // sits on the newest set counted between just before and just after.
    const auto newest = [&] { return m_frame->GetSampling().m_nRunStoredCount.load() - 1; };
    std::vector<std::pair<int, int>> taken;
    for (const char* text : {"load 1", "load 2"}) {
        const int after = taken.empty() ? 10 : taken.back().second + 30;
        ASSERT_TRUE(ProcessEventsUntil([&] { return newest() >= after; }));
        const int before = newest();
        AddMark(text);
        taken.emplace_back(before, newest());
    }
    RunUntilStop(taken.back().second + 10);

    const std::string marks = m_frame->GetProjectState().GetFilePath(".mrk");
    ASSERT_EQ(GetSampleMarkCount(marks), 2);
    const std::vector<int> at = ReadSampleMarkIndexes(marks, 2);
    ASSERT_EQ(at.size(), 2u);
    for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_GE(at[i], taken[i].first) << "mark " << i;
        EXPECT_LE(at[i], taken[i].second) << "mark " << i;
    }
    EXPECT_EQ(ReadSampleMarkText(marks, at[0]), "load 1");
    EXPECT_EQ(ReadSampleMarkText(marks, at[1]), "load 2");
    EXPECT_LT(at[1], m_frame->GetProjectState().m_nTotalDataCount);
}

// A mark taken during a run reaches the curve window that shows the
// project's marks at once: the marks need not be switched off and on.
TEST_F(FrameRunRecordingTest, AMarkTakenDuringARunReachesTheCurveWindowShowingTheMarks) {
    Search();
    NewProject("marked");
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_EQ(Start(), std::vector<std::string>{});
    const auto stored = [&] { return m_frame->GetSampling().m_nRunStoredCount.load(); };
    ASSERT_TRUE(ProcessEventsUntil([&] { return stored() > 10; }));
    AddMark("first");
    RunUntilStop(30);
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().front();
    ASSERT_TRUE(TriggerContextItem(view, ID_SHOW_SAMPLE_MARKS));
    ASSERT_EQ(view.SampleMarks().GetCount(), 1);

    m_boxes.QueueAnswer(platform::IDYES); // append to the stored run
    EXPECT_EQ(Start().size(), 1u);
    ASSERT_TRUE(IsRunActive());
    ASSERT_TRUE(view.SampleMarksShown());
    ASSERT_TRUE(ProcessEventsUntil([&] { return stored() > 10; }));
    AddMark("second");
    SampleMark first, second;
    ASSERT_EQ(view.SampleMarks().GetCount(), 2);
    ASSERT_EQ(view.SampleMarks().GetAt(0, first), 1);
    ASSERT_EQ(view.SampleMarks().GetAt(1, second), 1);
    EXPECT_EQ(first.strText, "first");
    EXPECT_EQ(second.strText, "second");
    RunUntilStop(stored() + 10);
}

// A new project made after one that holds a balanced run starts at 0: the
// count panes show nothing of the closed project, and its first balance has
// no balance result of the project to warn about.
TEST_F(FrameRunRecordingTest, ANewProjectStartsWithoutTheClosedProjectsCountsOrBalance) {
    Search();
    NewProject("beam1");
    Balance();
    ASSERT_EQ(m_frame->GetSampling().m_bBalanceValid.load(), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    RunUntilStop(30);
    ASSERT_TRUE(m_frame->GetPaneText(901).startsWith(QString::fromUtf8("当前项目数据总数:")));

    NewProject("beam2");
    EXPECT_EQ(m_frame->GetPaneText(900), QString::fromUtf8("当前窗口数据计数"));
    EXPECT_EQ(m_frame->GetPaneText(901), QString::fromUtf8("当前项目数据总数"));
    EXPECT_EQ(m_frame->GetSampling().m_nShownDataCount, 0);
    const std::size_t before = m_boxes.Records().size();
    Balance();
    const auto records = m_boxes.Records();
    for (std::size_t i = before; i < records.size(); ++i)
        EXPECT_EQ(records[i].text.find("覆盖当前工程中的平衡结果"), std::string::npos) << records[i].text;
    EXPECT_EQ(m_frame->GetSampling().m_bBalanceValid.load(), 1) << "the new project's own balance";
}

// The simulated cases stream readings far beyond half the full count, so
// the balance leaves every strain channel not balanced and the run stores
// the marker: the live table shows it as the files keep it, never as a
// number made of it.
TEST_F(FrameRunRecordingTest, AChannelLeftUnbalancedShowsSoWhileTheRunGoesOn) {
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE)); // the channels as the cases describe them
    NewProject("beam1");
    Balance();
    ASSERT_EQ(g_ChannelParams[0].nMeasureType, MEASURE_STRAIN);
    ASSERT_EQ(g_ChannelParams[0].nZero, ZERO_NOT_BALANCED);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    ASSERT_EQ(CTableViewWidget::TableViews().size(), 1u) << "the start shows a live table";
    const CTableData& table = CTableViewWidget::TableViews().front()->Data();
    const auto cell = [&] { return table.m_grid.At(table.ValueRowOfGroup(table.RowGroup(0, 0)), 1).text; };
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return !cell().empty() && m_frame->GetSampling().m_nRunStoredCount > 20; }));
    EXPECT_EQ(cell(), "未平衡") << "channel 01-01-01";
    RunUntilStop(30);
    const auto blocks = ReadBlocks(m_frame->GetProjectState().GetCaseFilePath(0, ".dat"));
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().fValues[0], kUnbalancedValue);
}

// What the frame itself writes (a timed run) is headed by the unit.
TEST_F(FrameRunRecordingTest, BlocksTheFrameStoresAreHeadedByTheirUnit) {
    FindCasesAndPrepareProject();
    StoreTimedRun(3);
    for (const int unit : kUnits) {
        const auto blocks = ReadBlocks(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"));
        ASSERT_EQ(blocks.size(), 3u) << "unit " << unit;
        for (const CaseSampleBlock& block : blocks) {
            EXPECT_EQ(block.nHeader, unit);
            ExpectSimulatorValues(block, unit);
        }
    }
}

// The count panes give the samples the project holds: after a run longer
// than a curve window's batch, on the batch commands, and for the project
// opened again.
TEST_F(FrameRunRecordingTest, TheCountPanesGiveWhatTheProjectHolds) {
    Search();
    NewProject("counts");
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_EQ(Start(), std::vector<std::string>{});
    RunUntilStop(300);
    const int stored = static_cast<int>(UnitFileSize(0) / 68);
    ASSERT_GT(stored, 256);
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);
    const QString total = QString::fromUtf8("当前项目数据总数:%1").arg(stored);
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_NEXT_BATCH));
    EXPECT_EQ(m_frame->GetPaneText(901), total);

    m_frame->GetProjectHandler().CloseProject();
    const std::string projectFile = m_scratch.File("Projects/counts/counts.dap");
    m_app->GetProjectFileDialog().SetChooser(
        [projectFile](bool, const std::string&, const std::string&) { return projectFile; });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    EXPECT_TRUE(m_frame->GetPaneText(900).startsWith(QString::fromUtf8("当前窗口数据个数:")))
        << m_frame->GetPaneText(900).toStdString();
    EXPECT_EQ(m_frame->GetPaneText(901), total);
}

// What the first count pane gives for a window: a curve window its points,
// a history window its valid samples, a table or bar window its batch.
std::string OwnCountText(QMdiSubWindow* window) {
    auto* child = qobject_cast<CChildFrame*>(window);
    if (child == nullptr)
        return std::string();
    CDataViewBase* view = child->GetActiveView();
    if (auto* curve = qobject_cast<CQV7411N_NewFrameView*>(view))
        return "当前窗口数据个数:" + std::to_string(curve->GetCurve()->Model().PointCount());
    if (auto* history = qobject_cast<CHistoryView*>(view))
        return "当前窗口数据个数:" + std::to_string(history->GetHistory()->Model().m_nValidCount);
    return "当前窗口数据批次:" + std::to_string(child->GetDocument()->m_nScreenDataLeft + 1);
}

// Outside a run the count panes give the active window's own count and the
// project's total: once a run has stopped, for whichever window the user
// brings to the front, and for the project opened again.
TEST_F(FrameRunRecordingTest, TheCountPanesFollowTheActiveWindow) {
    Search();
    NewProject("panes");
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    for (const int id :
         {ID_NEW_BAR_WINDOW, ID_NEW_TABLE_WINDOW, ID_NEW_HISTORY_WINDOW, ID_NEW_REALTIME_WINDOW})
        ASSERT_TRUE(m_frame->RunCommand(id)) << id;
    ASSERT_EQ(Start(), std::vector<std::string>{});
    RunUntilStop(300);
    QMdiArea* area = m_frame->GetMdiArea();
    const std::string total =
        "当前项目数据总数:" + std::to_string(m_frame->GetProjectState().m_nTotalDataCount);
    const auto expectActiveWindowCounts = [&](const char* when) {
        ASSERT_NE(area->activeSubWindow(), nullptr) << when;
        EXPECT_EQ(m_frame->GetPaneText(900).toStdString(), OwnCountText(area->activeSubWindow())) << when;
        EXPECT_EQ(m_frame->GetPaneText(901).toStdString(), total) << when;
        std::set<std::string> kinds;
        for (QMdiSubWindow* window : area->subWindowList()) {
            area->setActiveSubWindow(window);
            kinds.insert(OwnCountText(window).substr(0, OwnCountText(window).find(':')));
            EXPECT_EQ(m_frame->GetPaneText(900).toStdString(), OwnCountText(window))
                << when << ": " << window->windowTitle().toStdString();
            EXPECT_EQ(m_frame->GetPaneText(901).toStdString(), total) << when;
        }
        EXPECT_EQ(kinds.size(), 2u) << when << ": windows of both count kinds";
    };
    expectActiveWindowCounts("after the stop");

    m_frame->GetProjectHandler().CloseProject();
    const std::string projectFile = m_scratch.File("Projects/panes/panes.dap");
    m_app->GetProjectFileDialog().SetChooser(
        [projectFile](bool, const std::string&, const std::string&) { return projectFile; });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    expectActiveWindowCounts("opened again");
}

} // namespace
