// Windows a restarted program brings back from its layout before its cases
// are found: a bar window keeps its chosen bars through a restart before the
// search and shows them once 检测机箱 finds the cases; a history window's
// bands take the measured channels then. A project opened after another
// brings back its table window showing its data at once.
#include "BarChannelChoice.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "model/CaseTables.h"
#include "project/OpenViewCounters.h"
#include "project/ProjectDocument.h"
#include "views/bar/BarViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTableView>

#include <string>
#include <vector>

namespace {

class FrameRestoredViewsTest : public FrameRunTest {
protected:
    // Ends the program and starts it again on the same folder; the cases
    // call the new instance, which has not searched for them yet.
    void Restart() {
        EndProgram(false);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitCasesConnected());
        ASSERT_EQ(g_nChannelCount, 0) << "no channel online before the search";
    }
};

TEST_F(FrameRestoredViewsTest, ABarWindowRestoredBeforeTheSearchShowsItsSavedBarsAfterIt) {
    // Channels of all three units: 0..31 and 128..143 are online.
    const std::vector<int> chosen = {2, 20, 129, 140};
    ASSERT_NO_FATAL_FAILURE(Search());
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ChooseBarChannels(*CBarViewWidget::BarViews().front(), chosen));

    // Closed again before any search, the program keeps the choice.
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(Search());
    CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
    EXPECT_EQ(bars.Model().BarIds(), chosen);

    // The history window titles its bands with the measured channels.
    const CHistoryViewModel& history = CHistoryViewWidget::HistoryViews().front()->Model();
    ASSERT_GT(g_nMeasChanCount, 0);
    for (int band = 0; band < std::min(history.m_nBandsPerPage, int(g_nMeasChanCount)); ++band)
        EXPECT_EQ(history.m_Bands[std::size_t(band)].nChannel, g_MeasChanList[band]) << "band " << band;
}

// Two projects, the first left with three table windows on its last
// sample, the second with one, opened one after the other: each brings back
// its table windows showing that sample's values at once, the windows of the
// project before closing; the window in front fills the window area.
TEST_F(FrameRestoredViewsTest, TableWindowsOfAProjectOpenedAfterAnotherShowTheirDataAtOnce) {
    const struct {
        const char* file;
        int stored;
        int tables;
    } projects[] = {{"Projects/First/First.dap", 6, 3}, {"Projects/Second/Second.dap", 9, 1}};
    // A closed window goes once the event loop runs again.
    const auto closedWindowsGo = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    const auto tableWindows = [this] {
        std::vector<CTableView*> views;
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
            if (auto* view = qobject_cast<CTableView*>(child->GetActiveView());
                view != nullptr && child->isVisible())
                views.push_back(view);
        return views;
    };
    ASSERT_NO_FATAL_FAILURE(Search());
    for (const auto& p : projects) {
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File(p.file)), 1);
        StoreTimedRun(p.stored);
        ASSERT_TRUE(m_frame->RunCommand(ID_CLOSE_ALL_CHILD_WINDOWS));
        closedWindowsGo();
        for (int t = 0; t < p.tables; ++t) {
            ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
            ASSERT_TRUE(m_frame->RunCommand(ID_DATA_LAST));
        }
        m_frame->GetProjectHandler().CloseProject();
        closedWindowsGo();
    }
    for (const auto& p : {projects[0], projects[1], projects[0], projects[1]}) {
        SCOPED_TRACE(p.file);
        const std::string file = m_scratch.File(p.file);
        m_app->GetProjectFileDialog().SetChooser(
            [file](bool, const std::string&, const std::string&) { return file; });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, p.stored);
        closedWindowsGo();
        QCoreApplication::processEvents();
        const std::vector<CTableView*> tables = tableWindows();
        EXPECT_EQ(static_cast<int>(tables.size()), p.tables);
        for (CTableView* view : tables) {
            CTableViewWidget* table = view->GetTable();
            ASSERT_NE(table, nullptr) << "a table window without its grid";
            EXPECT_EQ(table->Data().m_nPosition, p.stored - 1);
            const QTableView* grid = table->findChild<QTableView*>();
            ASSERT_NE(grid, nullptr);
            ASSERT_GT(grid->model()->rowCount(), 1);
            EXPECT_FALSE(grid->model()->data(grid->model()->index(1, 1)).toString().isEmpty())
                << "a value shown";
        }
        // The front window fills the area, its grid on screen.
        const QWidget* front = m_frame->GetChildFramesFrontFirst().front();
        const QWidget* area = front->parentWidget();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(front->size(), area->size());
        const QRect shown = front->findChild<QTableView*>()->visibleRegion().boundingRect();
        EXPECT_GT(shown.height(), area->height() / 2);
        EXPECT_GT(shown.width(), area->width() / 2);
    }
}

} // namespace
