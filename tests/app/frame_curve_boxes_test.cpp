// The curve window's three boxes as a user handles them in a 1024x768 frame:
// each dragged with the mouse to where the user drops it (over a peak
// marker, nothing drawn over its text), the cursors left where they were,
// the places kept by the window layout, and every box whole in the picture
// on the screen and in the print preview, in a small and a large font; a
// flat channel's peak list empty and unmarked.
#include "CurveBoxHandling.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "ModalDialogSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPrintPreviewDialog>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

class FrameCurveBoxesTest : public FrameRunTest {
protected:
    // A new curve window with a double cursor, every statistic, the legend
    // and, on a stored run, a peak list of 10, its boxes in the size's font.
    CCurveViewWidget& OpenWindow(const char* size, bool peakList = true) {
        EXPECT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
        view.runPropertySheet = [size](CPropRealTimeViewSheet& sheet) { return ChooseEveryBox(sheet, size); };
        EXPECT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
        EXPECT_TRUE(TriggerContextItem(view, ID_DOUBLE_CURSOR));
        if (peakList)
            EXPECT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
        QApplication::processEvents();
        return view;
    }

    // The layout saved, every window closed and the layout opened again;
    // the peak list switched on again in the reopened window.
    CCurveViewWidget* Reopen() {
        const std::string layout = m_frame->GetDocumentLayoutFile();
        EXPECT_EQ(m_frame->SaveWindowLayout(layout), 1);
        m_frame->CloseAllChildWindows();
        EXPECT_TRUE(ProcessEventsUntil([] { return CCurveViewWidget::CurveViews().empty(); }));
        EXPECT_EQ(m_frame->LoadWindowLayout(layout, true), 1);
        if (CCurveViewWidget::CurveViews().size() != 1u)
            return nullptr;
        CCurveViewWidget* view = CCurveViewWidget::CurveViews().front();
        if (!view->Model().m_bPeakListShown)
            EXPECT_TRUE(TriggerContextItem(*view, ID_PEAK_LIST));
        QApplication::processEvents();
        return view;
    }

    // A stored run of the found cases, in a 1024x768 frame.
    void StoreRunAt1024x768() {
        FindCasesAndPrepareProject();
        StoreTimedRun(12);
        m_frame->resize(1024, 768);
    }

    // A continuous run of the found cases started in a 1024x768 frame, with
    // a new curve window of a read-out and a statistics box.
    CCurveViewWidget& StartContinuousRunAt1024x768() {
        FindCasesAndPrepareProject();
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        m_frame->resize(1024, 768);
        CCurveViewWidget& view = OpenWindow("9", false);
        EXPECT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        return view;
    }

    // 打印预览 of the view's context menu: the page's picture.
    QImage PrintPreview(CCurveViewWidget& view) {
        QImage page;
        WhenModal<QPrintPreviewDialog>([&page](QPrintPreviewDialog& dialog) {
            page = PreviewPage(dialog, 2400);
            dialog.reject();
        });
        EXPECT_TRUE(TriggerContextItem(view, ID_CURVE_PRINT_PREVIEW));
        return page;
    }
};

// Each box is dragged to a free place over the curve (the statistics box
// over a peak marker) and stays where it was dropped, whole and uncovered;
// the cursors do not move; the layout brings the places back; the print
// preview shows every box with all its lines inside a whole frame.
TEST_F(FrameCurveBoxesTest, DraggedBoxesKeepTheirPlacesAndShowWholeOnScreenAndOnPaper) {
    StoreRunAt1024x768();
    for (const char* size : {"9", "24"}) {
        const std::string what = std::string(size) + " pt";
        CCurveViewWidget& view = OpenWindow(size);
        ASSERT_TRUE(view.isVisible()) << what;
        CCurveViewModel& m = view.Model();
        m.m_Cursor0 = 3;
        m.m_Cursor1 = 8;
        std::map<std::string, QRect> frames = ReadEveryBox(view, what);
        ASSERT_EQ(frames.size(), 3u) << what;
        const PlotRect& p = m.GetPlotRect();
        const QRect plot(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
        std::vector<QPoint> markers = PeakMarkers(view);
        ASSERT_FALSE(markers.empty()) << what;
        bool overMarker = false;
        for (const char* name : {"peak list", "read-out", "statistics box"}) {
            std::vector<QRect> others;
            for (const auto& [other, frame] : frames)
                if (other != name)
                    others.push_back(frame);
            const QRect from = frames[name];
            const std::optional<QRect> to = DropPlace(from, plot, others, markers);
            ASSERT_TRUE(to.has_value()) << what << ": room for the " << name;
            for (const QPoint& marker : markers)
                overMarker = overMarker || to->adjusted(4, 4, -4, -4).contains(marker);
            const QPoint grip = from.topLeft() + QPoint(from.width() / 2, from.height() / 2);
            Drag(view, grip, grip + (to->topLeft() - from.topLeft()));
            EXPECT_EQ(m.m_Cursor0, 3) << what << ": dragging the " << name;
            EXPECT_EQ(m.m_Cursor1, 8) << what << ": dragging the " << name;
            frames = ReadEveryBox(view, what + " after dragging the " + name);
            EXPECT_EQ(frames[name], *to) << what << ": the " << name << " where it was dropped";
        }
        EXPECT_TRUE(overMarker) << what << ": a box over a peak marker";

        CCurveViewWidget* reopened = Reopen();
        ASSERT_NE(reopened, nullptr) << what;
        EXPECT_EQ(ReadEveryBox(*reopened, what + " reopened"), frames) << what << ": the places kept";

        const QImage page = PrintPreview(*reopened);
        ASSERT_FALSE(page.isNull()) << what;
        // The page is laid out anew for its own shape, so the boxes may stand
        // elsewhere on it; each shows every line it is given.
        const CGraphDisplayOptions& o = reopened->Model().m_Options;
        std::vector<int> printed, given;
        for (const GivenBox& box : GivenBoxes(*reopened))
            given.push_back(int(box.lines.size()));
        for (const auto& [fill, frameColour] :
             {std::pair{kCursorFill, qRgb(0, 0, 0)}, std::pair{kInfoFill, qRgb(0, 0, 0)},
              std::pair{kInfoFill, ToQColor(o.m_clrTotalMsg).rgb()}})
            for (const QRect& frame : BoxesOfFill(page, fill, 2000)) {
                const ScaledBox box = ReadScaledBox(page, frame, fill, frameColour);
                if (!box.frameWhole)
                    continue;
                printed.push_back(box.lines);
                EXPECT_GT(box.rightRoom, 2) << what << ": the text inside the printed frame";
            }
        std::sort(printed.begin(), printed.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(printed, given) << what << ": every box whole, in a whole frame, on paper";
        m_frame->CloseAllChildWindows();
        ASSERT_TRUE(ProcessEventsUntil([] { return CCurveViewWidget::CurveViews().empty(); }));
    }
}

// During a continuous run the values in the boxes change with every set:
// a box pressed in the live window moves where it is dropped, inside the
// plot, and the cursors stay where they were.
TEST_F(FrameCurveBoxesTest, BoxesDraggedDuringARunMoveAndTheCursorsStay) {
    CCurveViewWidget& view = StartContinuousRunAt1024x768();
    CCurveViewModel& m = view.Model();
    // A page begun anew clamps the cursors to its points: both stay at 0.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return g_bSampling.load() != 0 && m.m_bNewSampleData && m.PointCount() >= 10; }, 20000));
    m.m_Cursor0 = m.m_Cursor1 = 0;
    const PlotRect& p = m.GetPlotRect();
    const QRect plot(QPoint(p.left, p.top), QPoint(p.right, p.bottom));
    // The boxes by their fills; their widths follow the values shown.
    const auto frameOf = [&view](QRgb fill) -> std::optional<QRect> {
        const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::vector<QRect> boxes = BoxesOfFill(picture, fill);
        return boxes.size() == 1u ? std::optional<QRect>(boxes.front()) : std::nullopt;
    };
    for (const auto& [name, fill, other] : {std::tuple{"statistics box", kInfoFill, kCursorFill},
                                            std::tuple{"read-out", kCursorFill, kInfoFill}}) {
        const std::optional<QRect> from = frameOf(fill), beside = frameOf(other);
        ASSERT_TRUE(from && beside) << "the " << name << " and the other box in the live window";
        const std::optional<QRect> to = DropPlace(*from, plot, {*beside}, {});
        ASSERT_TRUE(to.has_value()) << "room for the " << name;
        const QPoint grip = from->topLeft() + QPoint(from->width() / 2, from->height() / 2);
        Drag(view, grip, grip + (to->topLeft() - from->topLeft()));
        EXPECT_NE(g_bSampling.load(), 0) << "dragged during the run";
        EXPECT_EQ(m.m_Cursor0, 0) << "dragging the " << name;
        EXPECT_EQ(m.m_Cursor1, 0) << "dragging the " << name;
        const std::optional<QRect> dropped = frameOf(fill);
        ASSERT_TRUE(dropped.has_value()) << "the " << name << " after the drag";
        EXPECT_EQ(dropped->topLeft(), to->topLeft()) << "the " << name << " where it was dropped";
    }
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

// The curve values a box's lines show that are not 0 ("Y11:-999.42" gives
// -999.42); the places on the X axis ("X1:", "dx:") are no curve values.
std::vector<double> ValuesNotZero(const std::vector<std::string>& lines) {
    std::vector<double> values;
    for (const std::string& line : lines) {
        if (line.rfind("X", 0) == 0 || line.rfind("dx", 0) == 0)
            continue;
        const std::size_t colon = line.find(':');
        const double value =
            colon == std::string::npos ? 0.0 : std::strtod(line.c_str() + colon + 1, nullptr);
        if (value != 0.0)
            values.push_back(value);
    }
    return values;
}

// After a continuous run, 单次采样 and then 连续采样 on the sampling bar
// reset the views: the window keeps its boxes, which show the values of
// what is drawn, none, never the run's that the curve buffers still hold.
TEST_F(FrameCurveBoxesTest, AfterTheContinuousResetTheBoxesKeepNoValueOfTheRun) {
    CCurveViewWidget& view = StartContinuousRunAt1024x768();
    CCurveViewModel& m = view.Model();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m.m_bNewSampleData && m_frame->GetSampling().m_nRunStoredCount >= 12; }, 30000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    QApplication::processEvents();
    ASSERT_GT(m.PointCount(), 8);
    m.m_Cursor0 = 3;
    m.m_Cursor1 = 8;
    ReadEveryBox(view, "after the run");
    for (const GivenBox& box : GivenBoxes(view))
        ASSERT_FALSE(ValuesNotZero(box.lines).empty()) << "the run's values in the " << box.name;

    for (const char* mode : {"1180", "1181"}) { // 单次采样, then 连续采样
        auto* button = m_frame->GetSampleParamBar()->findChild<QAbstractButton*>(mode);
        ASSERT_TRUE(button != nullptr && button->isEnabled()) << mode;
        button->click();
    }
    ASSERT_EQ(m_frame->GetProjectState().m_SampleSettings.nSampleMode, SAMPLE_MODE_CONTINUOUS);
    QApplication::processEvents();
    ASSERT_EQ(m.PointCount(), 0) << "the reset leaves no curve";
    EXPECT_EQ(ReadEveryBox(view, "after the reset").size(), 2u) << "the read-out and the statistics box";
    for (const GivenBox& box : GivenBoxes(view))
        EXPECT_EQ(ValuesNotZero(box.lines), std::vector<double>{})
            << "the " << box.name << " after the reset";
}

// The rows of text in a box of the picture, top down: for each, the runs of
// columns with ink, apart by at least `gap` clear columns (the cells of the row).
std::vector<std::vector<std::pair<int, int>>> CellsInRows(const QImage& picture, const QRect& frame,
                                                          QRgb fill, int gap) {
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    std::vector<std::vector<std::pair<int, int>>> rows;
    std::vector<bool> inked;
    const auto flush = [&] {
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < int(inked.size()); ++x) {
            if (!inked[std::size_t(x)])
                continue;
            if (!cells.empty() && x - cells.back().second <= gap)
                cells.back().second = x;
            else
                cells.push_back({x, x});
        }
        rows.push_back(cells);
        inked.clear();
    };
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        std::vector<bool> line(std::size_t(inside.width()), false);
        bool any = false;
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (IsInk(picture.pixel(x, y), fill))
                line[std::size_t(x - inside.left())] = any = true;
        if (any) {
            inked.resize(line.size(), false);
            for (std::size_t x = 0; x < line.size(); ++x)
                inked[x] = inked[x] || line[x];
        } else if (!inked.empty()) {
            flush();
        }
    }
    if (!inked.empty())
        flush();
    return rows;
}

// The peak list stands in columns: under the channel's name the headings
// "Peak#", "X" and "Y", and each entry's number, time and value in the
// columns the widest time and value set, the figures flush right under
// their heading, in a small and a large font.
TEST_F(FrameCurveBoxesTest, ThePeakListStandsInColumnsUnderItsHeadings) {
    StoreRunAt1024x768();
    for (const char* size : {"9", "24"}) {
        const std::string what = std::string(size) + " pt";
        CCurveViewWidget& view = OpenWindow(size);
        // Times of one and two figures, values of differing widths.
        view.Model().m_Options.m_nXPrecision = 0;
        std::map<std::string, QRect> frames = ReadEveryBox(view, what);
        ASSERT_EQ(frames.count("peak list"), 1u) << what;
        const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::vector<std::vector<std::pair<int, int>>> rows =
            CellsInRows(picture, frames["peak list"], kInfoFill, frames["peak list"].height() / 12 / 3);
        ASSERT_EQ(rows.size(), 12u) << what << ": the name, the headings and ten entries";
        ASSERT_EQ(rows[1].size(), 3u) << what << ": Peak#, X and Y";
        std::set<int> timeEnds, valueEnds;
        for (std::size_t r = 2; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), 3u) << what << ": entry " << r - 1 << " in three cells";
            timeEnds.insert(rows[r][1].second);
            valueEnds.insert(rows[r][2].second);
        }
        // A last figure's ink ends a pixel sooner or later than another's.
        EXPECT_LE(*timeEnds.rbegin() - *timeEnds.begin(), 1) << what << ": the times flush right";
        EXPECT_LE(*valueEnds.rbegin() - *valueEnds.begin(), 1) << what << ": the values flush right";
        EXPECT_NEAR(rows[1][1].second, *timeEnds.rbegin(), 2) << what << ": X over the times";
        EXPECT_NEAR(rows[1][2].second, *valueEnds.rbegin(), 2) << what << ": Y over the values";
        EXPECT_LT(rows[1][0].second, rows[2][1].first) << what << ": the times right of Peak#";
        m_frame->CloseAllChildWindows();
        ASSERT_TRUE(ProcessEventsUntil([] { return CCurveViewWidget::CurveViews().empty(); }));
    }
}

// A channel that reads one value through the run has no peak: 峰值列表
// lists its entries by number alone, no time or value, and marks nothing
// on the curve, which stays one line.
class FrameFlatPeakListTest : public FrameCurveBoxesTest {
protected:
    static constexpr double kFlatValue = 10.0; // every channel: (20100 - 100) x 0.5 thousandths
    SineWave Waveform() const override { return {1, 0, 20100}; }
};

TEST_F(FrameFlatPeakListTest, AFlatChannelListsAndMarksNoPeak) {
    StoreRunAt1024x768();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
    ASSERT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
    QApplication::processEvents();
    const CCurveViewModel& m = view.Model();
    ASSERT_TRUE(m.m_bPeakListShown);
    ASSERT_GE(m.PointCount(), 10);
    const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb info = ToQColor(m.m_Options.m_clrInfoBack).rgb();
    const std::vector<QRect> boxes = BoxesOfFill(picture, info);
    ASSERT_EQ(boxes.size(), 1u) << "the peak list";
    const QRect list = boxes.front();
    const auto rows = CellsInRows(picture, list, info, list.height() / 12 / 3);
    ASSERT_EQ(rows.size(), 12u) << "the name, the headings and ten entries";
    for (std::size_t r = 2; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].size(), 1u) << "entry " << r - 1 << ": its number alone, no time or value";

    // The curve's colour stands on the line's rows only: no marker, no number.
    const int active = std::clamp(m.m_nActiveLine, 0, int(m.m_Curves.size()) - 1);
    const QRgb curve = ToQColor(m.m_Options.m_Line[std::size_t(active % 8)]).rgb();
    const int lineRow = m.m_Curves[std::size_t(active)].YValueToPixel(float(kFlatValue));
    const PlotRect& p = m.GetPlotRect();
    int farthest = 0;
    for (int y = p.top; y <= p.bottom; ++y)
        for (int x = p.left; x <= p.right; ++x)
            if (!list.contains(x, y) && picture.pixel(x, y) == curve)
                farthest = std::max(farthest, std::abs(y - lineRow));
    EXPECT_LE(farthest, 2) << "the curve's colour " << farthest << " rows off the flat line on row "
                           << lineRow;
}

} // namespace
