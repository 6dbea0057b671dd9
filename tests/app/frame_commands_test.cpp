// The main frame's window commands and their states: the limits of the
// new-window commands, the always-disabled commands, the document commands
// of the active window, the view commands of its menus, bars and the views'
// context menus, closing child windows, and what the frame shows.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>

#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "FrameCommandIds.h"
#include "ShellTestSupport.h"
#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "app/FrameCommands.h"
#include "app/MainFrame.h"
#include "app/QV7411N_NewFrameApp.h"
#include "app/ShowDetailWinThread.h"
#include "app/StartupWork.h"
#include "model/AppSettings.h"
#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/RunFlags.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "project/OpenViewCounters.h"
#include "views/history/HistoryViewWidget.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

namespace {

// Each test builds a fresh application on a scratch program folder and drives the main frame it
// opens; message boxes go to the recorder, which logs their texts and gives the answers a test
// queues.
class FrameCommandsTest : public ::testing::Test {
protected:
    // The Qt application must exist before the frame's widgets are made. If InitInstance fails,
    // the assertion returns from SetUp before m_frame is set, which is why TearDown checks it for
    // null.
    void SetUp() override {
        EnsureQtApplication();
        m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->GetMainFrame();
    }
    // g_bSampling is a global that several tests set to 1, so it is cleared before anything else.
    // Another test shows that a close while it is set is refused with a box and leaves the frame
    // open.
    void TearDown() override {
        g_bSampling = 0;
        // Null only when the application failed to start in SetUp.
        if (m_frame != nullptr) {
            m_frame->close();
        }
        m_app->ExitInstance();
    }

    // Reads the frame's own state query rather than a menu item or button, so the answer does not
    // depend on any menu having been opened.
    bool Enabled(int id) { return m_frame->QueryCommandState(id).m_bEnabled; }
    // The command's item of a menu-bar menu, as the menu shows it when it opens.
    QAction* MenuItem(const char* menuTitle, int id) {
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->menu() == nullptr || !top->text().startsWith(QString::fromUtf8(menuTitle)))
                continue;
            // Emitting aboutToShow lets the menu set its items' enabled and checked states, as it
            // would when opened by the user.
            emit top->menu()->aboutToShow();
            for (QAction* item : top->menu()->actions())
                if (item->data().toInt() == id)
                    return item;
        }
        // The failure is recorded and null returned, so callers ASSERT_NE before using the item.
        ADD_FAILURE() << "no item " << id << " in menu " << menuTitle;
        return nullptr;
    }
    // A tool-bar button as the bars show it after their idle update.
    QAction* Button(int id) {
        // The bars' actions are refreshed only by this update. Without it, a button could still
        // show its state from before the last command.
        m_frame->UpdateCommandStates();
        return m_frame->GetAction(id);
    }

    ShellScratch m_scratch;
    platform::MessageBoxRecorder m_boxes;
    std::unique_ptr<CQV7411N_NewFrameApp> m_app;
    CMainFrame* m_frame = nullptr;
};

// History windows stop at four. The window kinds also share a limit on their total.
TEST_F(FrameCommandsTest, NewWindowCommandsStopAtTheirLimits) {
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    }
    EXPECT_FALSE(Enabled(ID_NEW_HISTORY_WINDOW));
    // A disabled command is refused: RunCommand returns false and opens nothing.
    EXPECT_FALSE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    EXPECT_EQ(OpenViewCounters().GetCount(VIEW_TYPE_HISTORY), 4);
    // Eight realtime and four table windows, added to the four history windows, bring the total to
    // sixteen.
    for (int n = 0; n < 8; ++n) {
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    }
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    }
    EXPECT_FALSE(Enabled(ID_NEW_BAR_WINDOW)); // sixteen in all
    // Each new-window command is disabled once the total is reached.
    for (int id : {ID_NEW_HISTORY_WINDOW, ID_NEW_REALTIME_WINDOW, ID_NEW_TABLE_WINDOW}) {
        EXPECT_FALSE(Enabled(id));
    }
    // Closing every child window brings the counters back to zero, so the commands are offered
    // again.
    m_frame->OnCloseAllChildWindows();
    EXPECT_EQ(OpenViewCounters().GetTotal(), 0);
    EXPECT_TRUE(Enabled(ID_NEW_BAR_WINDOW));
}

TEST_F(FrameCommandsTest, SharedHandlerKeepsItsCommandsDisabled) {
    // Every command on the list must be disabled and must also refuse to run.
    for (int id : AlwaysDisabledCommands()) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(m_frame->RunCommand(id)) << id;
    }
    // The tool-bar buttons of the three curves never show; the spectrum
    // button shows only with spectrum windows offered.
    for (int id : {32941, 32943, 32944, ID_NEW_SPECTRUM_WINDOW}) {
        EXPECT_FALSE(m_frame->GetAction(id)->isVisible()) << id;
    }
}

TEST_F(FrameCommandsTest, DocumentCommandsFollowTheActiveWindow) {
    // Graph properties need an active child window; with none open the command is disabled.
    EXPECT_FALSE(Enabled(ID_GRAPH_PROPERTIES));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    EXPECT_TRUE(Enabled(ID_GRAPH_PROPERTIES));
    // A live window has no stored data to move through.
    EXPECT_FALSE(Enabled(ID_DATA_PREV_BLOCK));
    CQV7411N_NewFrameDoc* doc = m_frame->GetActiveChildFrame()->GetDocument();
    EXPECT_EQ(m_frame->GetActiveChildFrame()->windowTitle(), "历史曲线");
    // A new history window shows 256 points across its screen; zooming in on X halves that to 128.
    EXPECT_EQ(doc->m_nScreenDataCount, 256);
    EXPECT_TRUE(m_frame->RunCommand(ID_ZOOM_IN_X));
    EXPECT_EQ(doc->m_nScreenDataCount, 128);
    // While sampling, the zoom and the project's new and open commands are withheld. TearDown
    // clears the flag.
    g_bSampling = 1;
    EXPECT_FALSE(Enabled(ID_ZOOM_IN_X));
    EXPECT_FALSE(Enabled(ID_FILE_NEW_PROJECT));
    EXPECT_FALSE(Enabled(ID_FILE_OPEN_PROJECT));
}

// The table's display modes are offered, in the View menu and in the
// table's context menu alike, only with what they show: balance results,
// data (stored, or the sets a run has shown), rosette groups.
TEST_F(FrameCommandsTest, TableDisplayModesNeedWhatTheyShow) {
    CProjectState& project = m_frame->GetProjectState();
    project.m_nProjectState = PROJECT_OPENED;
    project.m_strProjectName = "T1";
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    CTableView* view = m_frame->GetActiveTableView();
    ASSERT_NE(view, nullptr);
    // The menu is built afresh for each query because its items get their enabled states when it
    // is built. The unique_ptr owns and deletes it.
    const auto inContextMenu = [view](int id) {
        std::unique_ptr<QMenu> menu(view->GetTable()->BuildContextMenu(nullptr));
        for (QAction* action : menu->actions())
            if (action->data().toInt() == id)
                return action->isEnabled();
        ADD_FAILURE() << "no context item " << id;
        return false;
    };
    // Stands for the number of sets a run has shown; the steps write to it directly.
    std::atomic<std::int32_t>& shownSets = m_frame->GetSampling().m_AnnounceCounters[0];
    // Each step sets the stored count, rosette group count, balance flag, sampling flag and shown
    // sets. It lists the modes that must be enabled; every other mode must be disabled.
    struct Step {
        const char* what;
        int stored, rosettes, balanced, sampling, shown;
        std::vector<int> offered;
    };
    const std::vector<int> stored = {ID_TABLE_SHOW_MEASURED, ID_TABLE_SHOW_HISTORY};
    const std::vector<int> rosettes = {ID_TABLE_SHOW_MEASURED, ID_TABLE_SHOW_ROSETTE, ID_TABLE_SHOW_HISTORY};
    const std::vector<int> balance = {ID_TABLE_SHOW_BALANCE_STATE, ID_TABLE_SHOW_BALANCE_VALUES};
    // For example, "balance results alone" has a rosette group but no stored data, so only the two
    // balance modes are offered. "stored data and a rosette group" offers the measured, rosette
    // and history modes and no balance modes.
    const Step steps[] = {
        {"nothing to show", 0, 0, 0, 0, 0, {}},
        {"stored data", 40, 0, 0, 0, 0, stored},
        {"stored data and a rosette group", 40, 1, 0, 0, 0, rosettes},
        {"balance results alone", 0, 1, 1, 0, 0, balance},
        {"a run before its first set", 0, 0, 0, 1, 0, {}},
        {"a run that has shown sets", 0, 0, 0, 1, 3, {ID_TABLE_SHOW_MEASURED}},
    };
    for (const Step& step : steps) {
        project.m_nTotalDataCount = step.stored;
        // Only the number of groups matters here, so default records are enough.
        project.m_RosetteGroups.assign(std::size_t(step.rosettes), RosetteGroupRecord{});
        project.m_bBalanceStatus = step.balanced;
        g_bSampling = step.sampling;
        shownSets = step.shown;
        for (int id : {ID_TABLE_SHOW_BALANCE_STATE, ID_TABLE_SHOW_BALANCE_VALUES, ID_TABLE_SHOW_MEASURED,
                       ID_TABLE_SHOW_ROSETTE, ID_TABLE_SHOW_HISTORY}) {
            // Membership test: a non-zero count means the step expects this mode to be offered.
            const bool offered = std::count(step.offered.begin(), step.offered.end(), id) != 0;
            QAction* item = MenuItem("查看", id);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isEnabled(), offered) << step.what << ": menu item " << id;
            EXPECT_EQ(inContextMenu(id), offered) << step.what << ": context item " << id;
        }
    }
    // Puts the globals and the project back to their idle values before TearDown closes the frame.
    g_bSampling = 0;
    shownSets = 0;
    project.m_nProjectState = PROJECT_NONE;
}

// The data menu's and the browsing bar's vertical zoom, automatic scale and
// cursor button work on the active history window as its own menu does; the
// graph button's drop-down holds its cursor menu.
TEST_F(FrameCommandsTest, TheBrowsingBarWorksTheActiveHistoryWindow) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget* history = m_frame->GetActiveHistoryView();
    ASSERT_NE(history, nullptr);
    // A reference to the live model, so every later read sees the effects of the commands.
    const CHistoryViewModel& m = history->Model();

    QAction* zoomIn = MenuItem("数据", ID_ZOOM_IN_Y);
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_TRUE(zoomIn->isEnabled());
    // Zoom in halves the top of the scale and zoom out doubles it back; a top of 10 goes to 5 and
    // returns to 10.
    const float top = m.m_Options.m_fYmax;
    zoomIn->trigger();
    // A zoom leaves scale type 2; automatic scale sets type 1 and disables both zoom buttons.
    EXPECT_EQ(m.m_Options.m_nScareType, 2);
    EXPECT_FLOAT_EQ(m.m_Options.m_fYmax, top / 2);
    ASSERT_TRUE(Button(ID_ZOOM_OUT_Y)->isEnabled());
    Button(ID_ZOOM_OUT_Y)->trigger();
    EXPECT_FLOAT_EQ(m.m_Options.m_fYmax, top);

    ASSERT_TRUE(Button(ID_AUTO_SCALE)->isEnabled());
    EXPECT_FALSE(Button(ID_AUTO_SCALE)->isChecked());
    Button(ID_AUTO_SCALE)->trigger();
    EXPECT_EQ(m.m_Options.m_nScareType, 1);
    EXPECT_TRUE(Button(ID_AUTO_SCALE)->isChecked());
    EXPECT_FALSE(Button(ID_ZOOM_IN_Y)->isEnabled()) << "no zoom of an automatic scale";
    EXPECT_FALSE(Button(ID_ZOOM_OUT_Y)->isEnabled());

    // The cursor switch toggles the cursor type between 0 and 1; the double cursor item sets it to
    // 2.
    ASSERT_EQ(m.m_nCursorType, 0);
    ASSERT_TRUE(Button(ID_CURSOR_SWITCH)->isEnabled());
    Button(ID_CURSOR_SWITCH)->trigger();
    EXPECT_EQ(m.m_nCursorType, 1);
    EXPECT_TRUE(Button(ID_CURSOR_SWITCH)->isChecked());
    Button(ID_CURSOR_SWITCH)->trigger();
    EXPECT_EQ(m.m_nCursorType, 0);
    EXPECT_FALSE(Button(ID_CURSOR_SWITCH)->isChecked());

    QMenu* dropDown = nullptr;
    // The graph-properties drop-down is found as the tool button whose default action is that
    // command's action.
    for (auto* button : m_frame->findChildren<QToolButton*>())
        if (button->defaultAction() == m_frame->GetAction(ID_GRAPH_PROPERTIES))
            dropDown = button->menu();
    ASSERT_NE(dropDown, nullptr);
    // The drop-down's items are filled when it is about to show, from the active history window's
    // cursor menu.
    emit dropDown->aboutToShow();
    QAction* doubleCursor = nullptr;
    for (QAction* action : dropDown->actions())
        if (action->data().toInt() == ID_DOUBLE_CURSOR)
            doubleCursor = action;
    ASSERT_NE(doubleCursor, nullptr) << "the history window's cursor menu";
    doubleCursor->trigger();
    EXPECT_EQ(m.m_nCursorType, 2);
}

TEST_F(FrameCommandsTest, NewWindowShowsStoredDataOfAnOpenedProject) {
    CProjectState& project = m_frame->GetProjectState();
    // A project that is open and has 40 stored sets, without any files on disk.
    project.m_nProjectState = PROJECT_OPENED;
    project.m_strProjectName = "T1";
    project.m_nTotalDataCount = 40;
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    const CQV7411N_NewFrameDoc* doc = m_frame->GetActiveChildFrame()->GetDocument();
    // The new document shows stored data, with its current set at the last of the 40. Its title
    // puts the project's name in brackets.
    EXPECT_TRUE(doc->IsStoredData());
    EXPECT_EQ(doc->GetTotal(), 40);
    EXPECT_EQ(doc->m_nNowDataCount, 40);
    EXPECT_EQ(m_frame->GetActiveChildFrame()->windowTitle(), "[T1]表格数据_测量数据");
    project.m_nProjectState = PROJECT_NONE;
}

TEST_F(FrameCommandsTest, WorkerThreadsReachTheFrameByMessages) {
    // With a project open the frame's reminder to connect a case, which
    // shares the pane, stays quiet: the pane shows the worker's text alone.
    CProjectState& project = m_frame->GetProjectState();
    project.m_nProjectState = PROJECT_OPENED;
    std::atomic<bool> sent{false};
    // The text lives only in the worker's own stack frame, so the frame must take it during the
    // send.
    std::thread worker([&] {
        const std::string text = "正在查找机箱...";
        platform::SendMessage(m_frame->GetSafeHwnd(), WM_SET_STATUS_TEXT, 0,
                              reinterpret_cast<platform::LPARAM>(text.c_str()));
        sent = true;
    });
    // Pumps the GUI thread's events so the worker's send can be handled, then joins the worker
    // once it reports the send done.
    EXPECT_TRUE(ProcessEventsUntil([&] { return sent.load(); }));
    worker.join();
    EXPECT_EQ(m_frame->statusBar()->findChildren<QLabel*>().value(0)->text(), "正在查找机箱...");
    project.m_nProjectState = PROJECT_NONE;

    g_bSampling = 1;
    // A posted close is handled only when events are pumped. With sampling on, it brings up the
    // warning box and the frame stays visible.
    platform::PostMessage(m_frame->GetSafeHwnd(), platform::WM_CLOSE);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !m_boxes.Records().empty(); }));
    EXPECT_EQ(m_boxes.Records().back().text, "当前处于采样中,请停止采样后再关闭应用程序!");
    EXPECT_TRUE(m_frame->isVisible());
}

TEST_F(FrameCommandsTest, DeletingTheShownSampleAsksThenCutsTheRunForEveryWindow) {
    // Marks a single case online and turns off per-case files, then writes three zeroed blocks and
    // three 32-byte status records into the project's .dat and .stu files.
    std::int32_t online[MAX_CASE_COUNT] = {};
    online[0] = 1;
    BuildCaseTablesFromOnlineFlags(online);
    g_bPerCaseFiles = 0;
    CProjectState& project = m_frame->GetProjectState();
    project.SetProjectFolderAndName(m_scratch.File("Projects/T1"), "T1");
    platform::CreateFolder(project.m_strProjectFolder);
    project.m_nProjectState = PROJECT_OPENED;
    project.m_nTotalDataCount = 3;
    // The blocks' contents do not matter; only the file sizes and the counts are checked.
    std::vector<CaseSampleBlock> blocks(3);
    std::vector<char> status(3 * 32, 0);
    std::ofstream(project.GetFilePath(".dat"), std::ios::binary)
        .write(reinterpret_cast<const char*>(blocks.data()), 3 * sizeof(CaseSampleBlock));
    std::ofstream(project.GetFilePath(".stu"), std::ios::binary).write(status.data(), status.size());
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));

    // Answering No leaves the data file whole at three blocks of 68 bytes.
    m_boxes.QueueAnswer(platform::IDNO);
    EXPECT_TRUE(m_frame->RunCommand(ID_DELETE_CURRENT_DATA));
    EXPECT_EQ(m_boxes.Records().back().text, "此操作将删除当前显示的数据! 是否进行此操作?");
    EXPECT_EQ(platform::FileSize(project.GetFilePath(".dat")), 3 * 68);

    m_boxes.QueueAnswer(platform::IDYES);
    // Answering Yes cuts one block and one status record, giving 2 * 68 and 2 * 32 bytes. The
    // project total and every open window's total fall to 2.
    EXPECT_TRUE(m_frame->RunCommand(ID_DELETE_CURRENT_DATA));
    EXPECT_EQ(platform::FileSize(project.GetFilePath(".dat")), 2 * 68);
    EXPECT_EQ(platform::FileSize(project.GetFilePath(".stu")), 2 * 32);
    EXPECT_EQ(project.m_nTotalDataCount, 2);
    for (CChildFrame* child : m_frame->GetChildFramesFrontFirst()) {
        EXPECT_EQ(child->GetDocument()->GetTotal(), 2);
    }
    // The project and the case tables outlive this test's frame, so both are reset here.
    project.ClearProject();
    ResetCaseTables();
}

TEST_F(FrameCommandsTest, FirstCaseSearchRunsOnTheStartUpWorker) {
    // The network transport never opens, so start-up ran no search.
    EXPECT_EQ(m_frame->GetTransportOpen(), 0);
    EXPECT_EQ(m_frame->GetStartupWork(), nullptr);
    // Sets a found-case count so the result of the search can be seen to replace it.
    m_frame->SetCasesFound(1);
    ASSERT_TRUE(m_frame->StartFirstCaseSearch());
    // The search runs on the start-up worker. The test waits for the worker to finish, then for
    // the posted result to reset the count to zero.
    ASSERT_TRUE(m_frame->GetStartupWork()->Wait(10000));
    // No case has connected: the result reaches the frame by a posted message.
    EXPECT_TRUE(ProcessEventsUntil([&] { return m_frame->GetCasesFound() == 0; }));
    EXPECT_FALSE(m_frame->GetProgressThread()->GetWindow()->isVisible());
}

TEST_F(FrameCommandsTest, CloseOtherWindowsKeepsTheActiveOne) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    // With only one window there is nothing else to close; the command still succeeds.
    EXPECT_TRUE(m_frame->RunCommand(ID_CLOSE_OTHER_CHILD_WINDOWS)); // one window: nothing to close
    EXPECT_EQ(m_frame->GetChildFramesFrontFirst().size(), 1u);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    // Of three windows, the active history window, opened last, is the one kept.
    EXPECT_TRUE(m_frame->RunCommand(ID_CLOSE_OTHER_CHILD_WINDOWS));
    ASSERT_EQ(m_frame->GetChildFramesFrontFirst().size(), 1u);
    EXPECT_EQ(m_frame->GetActiveChildFrame()->GetViewType(), VIEW_TYPE_HISTORY);
    EXPECT_TRUE(m_frame->RunCommand(ID_CLOSE_CHILD_WINDOW));
    EXPECT_TRUE(m_frame->GetChildFramesFrontFirst().empty());
    // With no child windows left, both close commands are disabled.
    EXPECT_FALSE(Enabled(ID_CLOSE_CHILD_WINDOW));
    EXPECT_FALSE(Enabled(ID_CLOSE_ALL_CHILD_WINDOWS));
}

TEST_F(FrameCommandsTest, FrameShowsItsMenusBarsPanesAndCountPanes) {
    QStringList menus;
    for (QAction* action : m_frame->menuBar()->actions()) {
        menus << action->text();
    }
    EXPECT_EQ(menus, (QStringList{"文件(&F)", "查看(&V)", "数据(&D)", "处理(&E)", "控制(&C)", "设置(&S)",
                                  "窗口(&W)", "帮助(&H)"}));
    // The bars are fetched by index: 0 is the main bar, 1 the graph-attribute bar, 2 the sampling
    // bar.
    EXPECT_EQ(m_frame->GetToolBar(0)->windowTitle(), "工具栏");
    EXPECT_EQ(m_frame->GetToolBar(1)->windowTitle(), "图形属性栏");
    EXPECT_EQ(m_frame->GetToolBar(2)->windowTitle(), "采样控制栏");
    ASSERT_NE(m_frame->GetPane(IDR_PANE_SAMPLE_PARAM), nullptr);
    ASSERT_NE(m_frame->GetPane(IDR_PANE_CHANNEL_PARAM), nullptr);
    EXPECT_TRUE(m_frame->GetPane(IDR_PANE_SAMPLE_PARAM)->isVisible());
    EXPECT_EQ(m_frame->GetPaneText(900), "当前窗口数据计数");
    EXPECT_EQ(m_frame->GetPaneText(901), "当前项目数据总数");
    // The count panes keep their width while counts change; a longer text widens its pane.
    auto* pane = m_frame->statusBar()->findChildren<QLabel*>().at(1);
    ASSERT_EQ(pane->text(), "当前窗口数据计数");
    const int width = pane->width();
    // A change of counts keeps the pane's width, so the status bar does not jump while counts
    // change.
    m_frame->ShowDataCountInStatusBar(1, 12, 345, true);
    EXPECT_EQ(pane->width(), width);
    const QString longText = QString(80, QChar(u'W'));
    m_frame->SetPaneText(900, longText);
    EXPECT_EQ(m_frame->GetPaneText(900), longText);
    // The pane grows at least to the width its font needs for the new text.
    EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(longText));
    // So does a count that grows by many digits.
    const QString manyDigits = QString("当前采集到数据个数:") + QString(60, QChar(u'8'));
    m_frame->SetPaneText(900, "当前采集到数据个数:1");
    m_frame->SetPaneText(900, manyDigits);
    EXPECT_EQ(m_frame->GetPaneText(900), manyDigits);
    EXPECT_GE(pane->width(), pane->fontMetrics().horizontalAdvance(manyDigits));
    EXPECT_FALSE(m_frame->GetDataLocateBar()->isVisible());

    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    EXPECT_EQ(m_frame->GetActiveChildFrame()->windowTitle(), "历史曲线");
    // Child frames are listed front first: index 0 is the active history window, index 1 the table
    // opened before it.
    EXPECT_EQ(m_frame->GetChildFramesFrontFirst()[1]->windowTitle(), "表格数据_测量数据");
    const QImage image = m_frame->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // If the QV_SHELL_GRAB_DIR environment variable is set, the grabbed frame is also saved there
    // as main_frame.png.
    if (const char* folder = std::getenv("QV_SHELL_GRAB_DIR")) {
        ASSERT_TRUE(image.save(QString::fromUtf8(folder) + "/main_frame.png"));
    }
}

} // namespace
