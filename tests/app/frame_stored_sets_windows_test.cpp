// The windows of a project that holds sets show them, read from their
// pictures as the user sees them: after a continuous run against the
// simulated cases is stopped, after a channel's measurement type is
// switched on the channel bar (which resets the run), and after the
// project is saved and opened again; the same after a run the storage rule
// split three times. The history window paints every point of its bands on
// the stored value, the curve window every point of its curves, the bar
// window fills each bar to the last set's value, the table shows that set,
// and the status panes count what the active window shows and the sets the
// project holds. The layouts the projects keep never hold a window emptied
// by a reset.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "PaintedCurvePoints.h"
#include "PaintedHistoryBands.h"
#include "SplitRunFixture.h"
#include "SplitStore.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "datafiles/SampleFileFormat.h"
#include "model/ChannelNaming.h"
#include "model/ValueConversion.h"
#include "panels/bars/ChannelBarPages.h"
#include "panels/bars/ChannelParamBar.h"
#include "panels/bars/PictureTipComboBox.h"
#include "platform/Profile.h"
#include "project/LayoutFile.h"
#include "views/bar/BarViewWidget.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/GraphPaintTools.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the windows of a frame test show of the project the window shows.
template <class Fixture> class StoredSetWindows : public Fixture {
protected:
    using Fixture::m_app;
    using Fixture::m_frame;

    // 窗口 > 新建历史窗口, 新建实时曲线窗口, 新建表格窗口 and 新建棒图窗口.
    void OpenWindowsFromTheMenu() {
        for (const int id :
             {ID_NEW_HISTORY_WINDOW, ID_NEW_REALTIME_WINDOW, ID_NEW_TABLE_WINDOW, ID_NEW_BAR_WINDOW}) {
            QAction* item = this->MenuItem("窗口", id);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled()) << id;
            item->trigger();
        }
        ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
        ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
        ASSERT_EQ(CTableViewWidget::TableViews().size(), 1u);
        ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    }

    // The sets the shown project's unit files hold, read as stored.
    void ReadTheShownProject() {
        const CProjectState& project = m_frame->GetProjectState();
        m_units.clear();
        std::set<int> units;
        for (int i = 0; i < g_nChannelCount; ++i)
            units.insert(g_ChannelList[i] / 16);
        ASSERT_FALSE(units.empty());
        m_sets = -1;
        for (const int unit : units) {
            m_units[unit] = Fixture::ReadBlocks(project.GetCaseFilePath(unit, ".dat"));
            const int sets = int(m_units[unit].size());
            if (m_sets < 0)
                m_sets = sets;
            EXPECT_EQ(sets, m_sets) << project.m_strProjectName << " unit " << unit;
        }
        ASSERT_GE(m_sets, 50) << project.m_strProjectName;
    }

    // A channel's value in a stored set, as its conversion now gives it;
    // kNoValue where the set holds none.
    float StoredValue(int channel, int set) const {
        const auto unit = m_units.find(channel / 16);
        if (unit == m_units.end() || set < 0 || set >= int(unit->second.size()))
            return kNoValue;
        const CaseSampleBlock& block = unit->second[std::size_t(set)];
        if (block.nHeader < 0 || IsNotAValue(block.fValues[channel % 16]))
            return kNoValue;
        const auto value = static_cast<float>(ConvertBlockChannelValue(channel, block));
        return IsNotAValue(value) ? kNoValue : value;
    }

    // The window's curves on an automatic scale, on which the run's values lie apart.
    template <class View> static void AutoScaled(View& view) {
        if (!view.IsCommandChecked(ID_AUTO_SCALE)) {
            ASSERT_TRUE(TriggerContextItem(view, ID_AUTO_SCALE));
        }
        ASSERT_TRUE(view.IsCommandChecked(ID_AUTO_SCALE));
    }

    // The points a history or curve window at set `first` shows: its
    // window, or the sets from there to the project's last.
    int DuePoints(int first, int window) const { return std::min(window, m_sets - first); }

    // Every band paints each point of its window on the stored set's value.
    void ExpectHistoryShowsTheSets(CHistoryViewWidget& history, const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(AutoScaled(history));
        const CHistoryViewModel& m = history.Model();
        const int first = m.m_nFirstSample;
        const int due = DuePoints(first, m.m_nWindowCount);
        ASSERT_GE(due, 2) << when << ": the history window stands at set " << first << " of " << m_sets;
        EXPECT_EQ(m.m_nValidCount, due) << when << ": the points the history window shows";
        EXPECT_EQ(FirstUnpaintedPoint(history, due,
                                      [&](int band, int i) {
                                          return StoredValue(m.m_Bands[std::size_t(band)].nChannel,
                                                             first + i);
                                      }),
                  "")
            << when << ": the history window, sets " << first << " .. " << first + due - 1;
        EXPECT_TRUE(history.IsCommandEnabled(ID_SAVE_AS_TEXT))
            << when << ": 另存为文本 of the history window";
    }

    // Every curve paints each point of the window on the stored set's value.
    void ExpectCurveShowsTheSets(CCurveViewWidget& curve, const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(AutoScaled(curve));
        const QImage picture = curve.grab().toImage();
        const CCurveViewModel& m = curve.Model();
        const int first = m.m_nFirstSample;
        const int due = DuePoints(first, m.m_nWindowCount);
        ASSERT_GE(due, 2) << when << ": the curve window stands at set " << first << " of " << m_sets;
        EXPECT_EQ(m.PointCount(), due) << when << ": the points the curve window shows";
        ASSERT_FALSE(m.m_Curves.empty()) << when;
        for (std::size_t c = 0; c < m.m_Curves.size(); ++c) {
            const int channel = m.CurveChannel(int(c));
            const QRgb colour = ToQColor(m.m_Options.m_Line[c % 8]).rgb();
            std::ostringstream wrong;
            int shown = 0;
            for (int j = 0; j < due; ++j) {
                const float value = StoredValue(channel, first + j);
                if (value == kNoValue)
                    continue;
                if (HowPointShows(picture, m.m_Curves[c], j, value, colour) == PointShown::OnValue)
                    ++shown;
                else if (wrong.tellp() < 200)
                    wrong << " " << first + j << " (" << value << ")";
            }
            EXPECT_EQ(wrong.str(), "") << when << ": the curve of " << FormatChannelName(channel)
                                       << " paints these sets away from their values";
            EXPECT_GT(shown, 0) << when << ": the curve of " << FormatChannelName(channel);
        }
    }

    // Pixels of the bar's value text (a blue one) in the strip under the bar.
    static int ValueTextPixels(const QImage& picture, const BarRect& r) {
        int pixels = 0;
        const int cellLeft = r.left - 40;
        for (int y = r.bottom + 5; y <= r.bottom + 21 && y < picture.height(); ++y)
            for (int x = cellLeft + 1; x < cellLeft + CBarViewModel::kCellWidth - 1 && x < picture.width();
                 ++x) {
                const QColor c = picture.pixelColor(x, y);
                pixels += c.blue() > c.red() + 60 && c.blue() > c.green() + 60 ? 1 : 0;
            }
        return pixels;
    }

    // Every bar shows the last stored set's value; those in the window's
    // picture are filled from their middle to it and write a value under it.
    void ExpectBarsShowTheLastSet(CBarViewWidget& bars, const std::string& when) {
        const int set = m_sets - 1;
        const CBarViewModel& m = bars.Model();
        ASSERT_GT(m.BarCount(), 0) << when;
        bars.horizontalScrollBar()->setValue(0);
        bars.verticalScrollBar()->setValue(0);
        const QImage picture = bars.viewport()->grab().toImage();
        const BarLayout layout = bars.CurrentLayout();
        const QColor fore = ToQColor(m.m_Colours.fore);
        std::ostringstream wrong;
        int wrongBars = 0, written = 0, filled = 0;
        const auto fault = [&](int id, const std::string& text) {
            if (++wrongBars <= 6)
                wrong << "\n  " << FormatChannelName(id) << ": " << text;
        };
        for (int bar = 0; bar < m.BarCount(); ++bar) {
            const int id = m.BarId(bar);
            const float expected = StoredValue(id, set);
            if (expected == kNoValue) {
                if (m.HasValue(bar))
                    fault(id, "shows a value where set " + std::to_string(set) + " holds none");
                continue;
            }
            if (!m.HasValue(bar) ||
                std::fabs(m.Current(bar) - expected) > 1e-4f * std::max(1.0f, std::fabs(expected))) {
                fault(id, "shows " +
                              (m.HasValue(bar) ? std::to_string(m.Current(bar)) : std::string("no value")) +
                              " where set " + std::to_string(set) + " holds " + std::to_string(expected));
                continue;
            }
            const BarRect r = m.BarOf(bar, layout.width);
            if (r.left - 40 + CBarViewModel::kCellWidth > picture.width() ||
                r.bottom + 21 >= picture.height())
                continue; // not whole in the window's picture
            ++written;
            if (ValueTextPixels(picture, r) == 0)
                fault(id, "writes no value under it");
            const int middle = r.bottom - (r.bottom - r.top) / 2;
            const int y = CBarViewModel::FillY(expected, m.FullScale(bar), r);
            if (std::abs(y - middle) < 2)
                continue; // too short a fill to read
            ++filled;
            const int x = (r.left + r.right) / 2;
            const int toMiddle = y < middle ? 1 : -1;
            if (picture.pixelColor(x, y + toMiddle) != fore)
                fault(id,
                      "is not filled up to " + std::to_string(expected) + " (row " + std::to_string(y) + ")");
            else if (picture.pixelColor(x, y - 2 * toMiddle) == fore)
                fault(id,
                      "is filled beyond " + std::to_string(expected) + " (row " + std::to_string(y) + ")");
        }
        EXPECT_EQ(wrongBars, 0) << when << ": bars of the bar window unlike set " << set << wrong.str();
        EXPECT_GT(written, 0) << when << ": no bar with its value whole in the window's picture";
        EXPECT_GT(filled, 0) << when << ": no bar of the picture reaches far enough to be read";
    }

    // The table shows the last stored set, each value as the table writes it.
    void ExpectTableShowsTheLastSet(CTableViewWidget& table, const std::string& when) {
        const int set = m_sets - 1;
        const CTableData& data = table.Data();
        EXPECT_EQ(data.m_nPosition, set) << when << ": the table's set";
        auto* view = qobject_cast<CTableView*>(table.parentWidget());
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel* model = table.Grid()->model();
        const std::vector<int>& units = view->GetWorld().caseList;
        ASSERT_FALSE(units.empty());
        int shown = 0, wrongCells = 0;
        std::ostringstream wrong;
        for (int slot = 0; slot < int(units.size()); ++slot)
            for (int ch = 0; ch < 16; ++ch) {
                const int channel = units[std::size_t(slot)] * 16 + ch;
                const float expected = StoredValue(channel, set);
                if (expected == kNoValue)
                    continue;
                const int row = data.ValueRowOfGroup(data.RowGroup(slot, ch));
                const int column = ch % data.ColumnsPerRow() + 1;
                const std::string text = model->data(model->index(row, column)).toString().toStdString();
                if (text != data.FormatValue(expected, channel) && ++wrongCells <= 6)
                    wrong << "\n  " << FormatChannelName(channel) << ": \"" << text << "\" where set " << set
                          << " holds " << data.FormatValue(expected, channel);
                ++shown;
            }
        EXPECT_EQ(wrongCells, 0) << when << ": cells of the table unlike set " << set << wrong.str();
        EXPECT_GT(shown, 0) << when;
    }

    CChildFrame* ChildOf(const QWidget& view) const {
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
            if (child->GetActiveView() == view.parentWidget())
                return child;
        return nullptr;
    }

    // The two count panes as the active window has them written.
    void ExpectPanes(const std::string& count, const std::string& when) {
        EXPECT_EQ(m_frame->GetPaneText(900).toStdString(), count) << when;
        EXPECT_EQ(m_frame->GetPaneText(901).toStdString(), "当前项目数据总数:" + std::to_string(m_sets))
            << when;
    }
    // What a window's count pane says once it is the active window.
    void ExpectPanesOf(const QWidget& view, const std::string& count, const std::string& when) {
        CChildFrame* child = ChildOf(view);
        ASSERT_NE(child, nullptr);
        m_frame->GetMdiArea()->setActiveSubWindow(child);
        QApplication::processEvents();
        ExpectPanes(count, when + ", " + child->windowTitle().toStdString() + " active");
    }
    static std::string CountText(const char* kind, int count) {
        return std::string("当前窗口数据") + kind + ":" + std::to_string(count);
    }

    // Every open window and the status panes against the stored sets of
    // the shown project; the panes first as the user finds them, with the
    // active window's count.
    void ExpectWindowsShowTheSets(const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(ReadTheShownProject());
        QApplication::processEvents();
        if (CChildFrame* active = m_frame->GetActiveChildFrame()) {
            const CQV7411N_NewFrameDoc* doc = active->GetDocument();
            const bool batch = doc->GetViewType() == VIEW_TYPE_TABLE || doc->GetViewType() == VIEW_TYPE_BAR;
            EXPECT_EQ(m_frame->GetPaneText(901).toStdString(), "当前项目数据总数:" + std::to_string(m_sets))
                << when << ", as the panes stand";
            if (batch) {
                EXPECT_EQ(m_frame->GetPaneText(900).toStdString(), CountText("批次", m_sets))
                    << when << ", as the panes stand";
            }
        }
        for (CHistoryViewWidget* history : CHistoryViewWidget::HistoryViews()) {
            ASSERT_NO_FATAL_FAILURE(ExpectHistoryShowsTheSets(*history, when));
            ExpectPanesOf(*history, CountText("个数", history->Model().m_nValidCount), when);
        }
        for (CCurveViewWidget* curve : CCurveViewWidget::CurveViews()) {
            ASSERT_NO_FATAL_FAILURE(ExpectCurveShowsTheSets(*curve, when));
            ExpectPanesOf(*curve, CountText("个数", curve->Model().PointCount()), when);
        }
        for (CBarViewWidget* bars : CBarViewWidget::BarViews()) {
            ASSERT_NO_FATAL_FAILURE(ExpectBarsShowTheLastSet(*bars, when));
            ExpectPanesOf(*bars, CountText("批次", m_sets), when);
        }
        for (CTableViewWidget* table : CTableViewWidget::TableViews()) {
            ASSERT_NO_FATAL_FAILURE(ExpectTableShowsTheLastSet(*table, when));
            ExpectPanesOf(*table, CountText("批次", m_sets), when);
            QAction* save = this->MenuItem("文件", ID_SAVE_AS_TEXT);
            ASSERT_NE(save, nullptr);
            EXPECT_TRUE(save->isEnabled()) << when << ": 文件 > 另存为 > 另存为文本 with the table active";
        }
    }

    // On the channel bar's 测点参数 page, a click on the 测量内容 cell of the
    // channel and the type chosen from the list that opens there.
    void SwitchTypeOnTheChannelBar(int channel, const char* type) {
        auto* bar = qobject_cast<CChannelParamBar*>(m_frame->GetPane(IDR_PANE_CHANNEL_PARAM)->widget());
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isEnabled());
        QTabBar* tabs = bar->GetTypeTabs();
        int tab = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QString::fromUtf8(GetPageTabText(PAGE_OVERVIEW)))
                tab = i;
        ASSERT_GE(tab, 0);
        tabs->setCurrentIndex(tab);
        CMSFlexGrid* grid = bar->GetGrid();
        int column = -1;
        for (int col = 1; col < grid->GetCols(); ++col)
            if (grid->GetTextMatrix(0, col).find("测量内容") != std::string::npos)
                column = col;
        ASSERT_GT(column, 0) << "no 测量内容 column";
        const int row = Fixture::ChannelBarRow(*bar, channel);
        ASSERT_GT(row, 0) << FormatChannelName(channel);
        grid->scrollTo(grid->model()->index(row - 1, column));
        const QPointF at = grid->GetCellRect(row, column).center();
        for (const QEvent::Type kind : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(kind, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              kind == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &click);
        }
        CPictureTipComboBox* list = bar->GetCombo();
        ASSERT_TRUE(list->isVisible()) << "no list opened on the cell";
        const int choice = list->findText(QString::fromUtf8(type));
        ASSERT_GE(choice, 0) << type;
        list->setCurrentIndex(choice);
        emit list->activated(choice);
        ASSERT_EQ(std::string(GetMeasureTypeName(g_ChannelParams[channel].nMeasureType)), type);
        QApplication::processEvents();
    }

    // 打开项目 of the shown project: its windows saved and brought back.
    void ReopenTheShownProject() {
        const std::string file = m_frame->GetProjectState().GetFilePath(".dap");
        ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, file));
        // The closed windows go once the event loop runs again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, m_sets);
        ASSERT_FALSE(CHistoryViewWidget::HistoryViews().empty());
        ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
        ASSERT_EQ(CTableViewWidget::TableViews().size(), 1u);
        ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    }

    // The history and curve windows a project's layout keeps show sets.
    static void ExpectLayoutKeepsShowingWindows(const std::string& layout, int histories) {
        ASSERT_TRUE(platform::FileExists(layout)) << layout;
        for (int i = 0; i < histories; ++i) {
            const std::string section = CQV7411N_NewFrameDoc::ViewStateSection(VIEW_TYPE_HISTORY, i);
            EXPECT_GT(platform::GetPrivateProfileInt(section, "m_nNowDataCount", -1, layout), 0)
                << layout << " [" << section << "]";
        }
        const std::string section = CQV7411N_NewFrameDoc::ViewStateSection(VIEW_TYPE_CURVE, 0);
        EXPECT_GT(platform::GetPrivateProfileInt(section, "m_nNowDataCount", -1, layout), 0)
            << layout << " [" << section << "]";
    }

    // After the run: the windows; a type switch on the channel bar; the
    // windows, and a history window opened then; the project saved and
    // opened again, its layout and its windows.
    void SwitchATypeSaveAndReopen() {
        ASSERT_NO_FATAL_FAILURE(ExpectWindowsShowTheSets("after the stop"));
        const int channel = g_ChannelList[0];
        ASSERT_EQ(g_ChannelParams[channel].nMeasureType, MEASURE_VOLTAGE);
        ASSERT_NO_FATAL_FAILURE(SwitchTypeOnTheChannelBar(channel, "应变应力"));
        ASSERT_TRUE(m_frame->GetProjectState().m_strProjectFile.empty()) << "the switch resets the run";
        ASSERT_NO_FATAL_FAILURE(ExpectWindowsShowTheSets("after the type switch"));

        QAction* item = this->MenuItem("窗口", ID_NEW_HISTORY_WINDOW);
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 2u);
        ASSERT_NO_FATAL_FAILURE(ExpectHistoryShowsTheSets(*CHistoryViewWidget::HistoryViews().back(),
                                                          "a history window opened then"));

        const std::string layout = m_frame->GetProjectState().GetFilePath(".LYT");
        ASSERT_NO_FATAL_FAILURE(ReopenTheShownProject());
        EXPECT_EQ(GetMeasureTypeName(g_ChannelParams[channel].nMeasureType), std::string("应变应力"));
        ExpectLayoutKeepsShowingWindows(layout, 2);
        ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 2u);
        ASSERT_NO_FATAL_FAILURE(ExpectWindowsShowTheSets("opened again"));
    }

    std::map<int, std::vector<CaseSampleBlock>> m_units; // unit -> the shown project's stored blocks
    int m_sets = 0;
};

class FrameStoredSetsWindowsTest : public StoredSetWindows<FrameRunTest> {};

// 检测机箱, a project, 连续采样 with the four windows open, a run of a few
// seconds stopped; 01-01-01 switched from 电压测量 to 应变应力 on the channel
// bar; the project opened again.
TEST_F(FrameStoredSetsWindowsTest, EveryWindowShowsTheStoredSetsAfterATypeSwitchAndOnceReopened) {
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_NO_FATAL_FAILURE(OpenWindowsFromTheMenu());
    for (CHistoryViewWidget* history : CHistoryViewWidget::HistoryViews())
        ASSERT_NO_FATAL_FAILURE(AutoScaled(*history));
    QAction* start = MenuItem("控制", ID_START_SAMPLE);
    ASSERT_NE(start, nullptr);
    start->trigger();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= 300; }, 60000));
    QAction* stop = MenuItem("控制", ID_STOP_SAMPLE);
    ASSERT_NE(stop, nullptr);
    stop->trigger();
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_NO_FATAL_FAILURE(SwitchATypeSaveAndReopen());
}

// The storage rule splits the run every two seconds with automatic names:
// three splits, then the stop. The windows show the sets of the project
// they show (the run's last), and every project's layout keeps its windows
// showing.
class FrameSplitStoredSetsWindowsTest : public StoredSetWindows<FrameSplitRunTest> {
protected:
    int SplitSeconds() const override { return 2; }
};

TEST_F(FrameSplitStoredSetsWindowsTest, AfterARunSplitThreeTimesTheWindowsShowTheLastProjectsSets) {
    ASSERT_NO_FATAL_FAILURE(NewFirstProject());
    ASSERT_NO_FATAL_FAILURE(OpenWindowsFromTheMenu());
    Control(ID_START_SAMPLE);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() == "Run_04"; }, 60000)) << ProjectName();
    // The last project holds a second of sets.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return platform::FileSize(UnitFileIn(Store(), "Run_04", 0, ".dat")) >= 100 * 68; }, 30000));
    Control(ID_STOP_SAMPLE);
    ASSERT_TRUE(WaitRunCompleted(60000));
    ASSERT_EQ(ProjectName(), "Run_04");
    ASSERT_EQ(ProjectsIn(Store()), (std::vector<std::string>{"Run_01", "Run_02", "Run_03", "Run_04"}));
    // The layouts the splits saved for the projects they closed.
    for (const char* closed : {"Run_01", "Run_02", "Run_03"})
        ExpectLayoutKeepsShowingWindows(ProjectFileIn(Store(), closed, ".LYT"), 1);
    ASSERT_NO_FATAL_FAILURE(SwitchATypeSaveAndReopen());
}

} // namespace
