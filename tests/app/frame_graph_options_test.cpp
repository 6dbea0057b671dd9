// The graph options of the curve and history windows, driven through their
// 图形属性 sheets: what a sheet applies is the next window's defaults, and
// the curve window draws its cursor read-out, statistics box and peak list
// in the fonts and colours of its options, each inside the window.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "PaintedBoxTexts.h"
#include "PaintedTexts.h"

#include "model/ChannelNaming.h"
#include "platform/Text.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/DlgPlotSignalSelect.h"
#include "views/curve/PropRealTimeViewSheet.h"
#include "views/history/HistoryViewWidget.h"
#include "views/history/PropHistoryViewSheet.h"
#include "views/shared/GraphPaintTools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <map>
#include <optional>

namespace {

class FrameGraphOptionsTest : public FrameRunTest {
protected:
    // The fixed Y range of scale type 2.
    static void SetYRange(CPropRealTimeViewSheet& sheet, const char* maximum, const char* minimum) {
        sheet.ScaleButton(2)->click();
        sheet.CoordEdit(0)->setText(maximum);
        sheet.CoordEdit(1)->setText(minimum);
    }
    template <class View> static void Resize(View& view, int width, int height) {
        ResizeWindowOf(view, width, height);
    }
    // A curve window over a stored run with every box: a double cursor, the
    // statistics box with every statistic, the legend and a peak list of 10.
    CCurveViewWidget& CurveWindowWithEveryBox() {
        StoreTimedRun(12);
        EXPECT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
        SetBoxFonts(view, "12");
        EXPECT_TRUE(TriggerContextItem(view, ID_DOUBLE_CURSOR));
        EXPECT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
        return view;
    }
    // The cursor and statistics fonts in points, with every box option on,
    // each box on a fill of its own.
    void SetBoxFonts(CCurveViewWidget& view, const char* size) {
        view.runPropertySheet = [size](CPropRealTimeViewSheet& sheet) { return ChooseEveryBox(sheet, size); };
        EXPECT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
    }
};

// The options both kinds of window keep as defaults.
void ExpectDefaults(const CGraphDisplayOptions& options, const char* kind) {
    EXPECT_EQ(options.m_clrViewBack, 0x123456u) << kind;
    EXPECT_EQ(options.m_nScareType, 2) << kind;
    EXPECT_EQ(options.m_fYmax, 700.0f) << kind;
    EXPECT_EQ(options.m_fYmin, -20.0f) << kind;
}

TEST_F(FrameGraphOptionsTest, WhatASheetAppliesIsTheNextWindowsDefaults) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().front();
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().front();
    ASSERT_NE(curve.Model().m_Options.m_clrViewBack, 0x123456u);
    ASSERT_NE(history.Model().m_Options.m_clrViewBack, 0x123456u);
    const auto edit = [](CPropRealTimeViewSheet& sheet) {
        PickColour(sheet, kViewBack, 0x123456);
        SetYRange(sheet, "700", "-20");
        sheet.Ok();
        return sheet.result();
    };
    curve.runPropertySheet = edit;
    history.runPropertySheet = [edit](CPropHistoryViewSheet& sheet) { return edit(sheet); };
    ASSERT_TRUE(TriggerContextItem(curve, ID_CURVE_PROPERTIES));
    ASSERT_TRUE(TriggerContextItem(history, ID_CURVE_PROPERTIES));
    ExpectDefaults(curve.Model().m_Options, "applied to the curve window");
    ExpectDefaults(history.Model().m_Options, "applied to the history window");
    // The history window's defaults are its band record under "HistoryView".
    const std::string defaults = m_frame->GetProjectState().m_strProjectFolder + "/defaultGraph.def";
    CGraphDisplayOptions stored;
    ASSERT_EQ(stored.Load(defaults, "HistoryView", CGraphDisplayOptions::kNoIndex), 1);
    EXPECT_EQ(stored.m_clrViewBack, 0x123456u);

    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 2u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 2u);
    ExpectDefaults(CCurveViewWidget::CurveViews().back()->Model().m_Options, "a new curve window");
    ExpectDefaults(CHistoryViewWidget::HistoryViews().back()->Model().m_Options, "a new history window");
}

// A scale applied on a sheet is the one the next window of its kind draws:
// the curve window's fixed range, and the history window's in every band.
TEST_F(FrameGraphOptionsTest, TheNextWindowDrawsTheScaleASheetApplied) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().front();
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().front();
    curve.runPropertySheet = [](CPropRealTimeViewSheet& sheet) {
        SetYRange(sheet, "150000", "-150000");
        sheet.Ok();
        return sheet.result();
    };
    history.runPropertySheet = [](CPropHistoryViewSheet& sheet) {
        SetYRange(sheet, "80000", "-20000");
        sheet.Ok();
        return sheet.result();
    };
    ASSERT_TRUE(TriggerContextItem(curve, ID_CURVE_PROPERTIES));
    ASSERT_TRUE(TriggerContextItem(history, ID_CURVE_PROPERTIES));
    const std::pair<double, double> curveScale{150000.0, -150000.0}, historyScale{80000.0, -20000.0};
    ASSERT_EQ(ScaleEnds(curve), curveScale) << "the sheet's own window";
    ASSERT_EQ(ScaleEnds(history), historyScale) << "the sheet's own window";

    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 2u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 2u);
    EXPECT_EQ(ScaleEnds(*CCurveViewWidget::CurveViews().back()), curveScale) << "a new curve window";
    CHistoryViewWidget& next = *CHistoryViewWidget::HistoryViews().back();
    ASSERT_GT(next.Model().m_nBandsPerPage, 1);
    EXPECT_EQ(ScaleEnds(next), historyScale) << "a new history window";
    // Every band of it: each shows both ends.
    const std::vector<std::string> labels = PaintedTexts(next, kFontYScale);
    const auto count = [&labels](double value) {
        return std::count_if(labels.begin(), labels.end(),
                             [value](const std::string& label) { return std::atof(label.c_str()) == value; });
    };
    EXPECT_EQ(count(80000.0), next.Model().m_nBandsPerPage);
    EXPECT_EQ(count(-20000.0), next.Model().m_nBandsPerPage);
}

// A new history window's 坐标 page shows the Y range it draws, in the
// default scale and after a zoom; OK without a change keeps that drawing.
TEST_F(FrameGraphOptionsTest, TheHistorySheetShowsTheRangeTheWindowDraws) {
    FindCasesAndPrepareProject();
    struct Case {
        const char* name;
        int zoom; // a context command before the sheet, 0 for none
        double top;
    };
    // An OK makes the sheet's record the defaults; each case starts without them.
    const std::string defaults = m_frame->GetProjectState().m_strProjectFolder + "/defaultGraph.def";
    for (const Case& c : {Case{"the default scale", 0, 50000.0}, Case{"zoomed in", ID_ZOOM_IN_Y, 25000.0}}) {
        std::remove(defaults.c_str());
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW)) << c.name;
        CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
        if (c.zoom != 0) {
            ASSERT_TRUE(TriggerContextItem(history, c.zoom)) << c.name;
        }
        const std::pair<double, double> drawn{c.top, -c.top};
        ASSERT_EQ(ScaleEnds(history), drawn) << c.name;
        std::string shownMax, shownMin;
        history.runPropertySheet = [&](CPropHistoryViewSheet& sheet) {
            shownMax = sheet.CoordEdit(0)->text().toStdString();
            shownMin = sheet.CoordEdit(1)->text().toStdString();
            sheet.Ok();
            return sheet.result();
        };
        ASSERT_TRUE(TriggerContextItem(history, ID_CURVE_PROPERTIES)) << c.name;
        EXPECT_EQ(shownMax, platform::Format("%.3f", c.top)) << c.name;
        EXPECT_EQ(shownMin, platform::Format("%.3f", -c.top)) << c.name;
        EXPECT_EQ(ScaleEnds(history), drawn) << c.name << ": after OK";
    }
}

// The left frame of the box whose fill holds the point (x, y).
int BoxLeft(const QImage& image, int x, int y, QRgb fill) {
    while (x > 0 && image.pixel(x - 1, y) == fill)
        --x;
    return x - 1;
}

// The box's top-left corner is inside its frame at (x, y): the rows of its
// fill below, down to the frame, in the column just inside it.
int FilledRows(const QImage& image, int x, int y, QRgb fill) {
    int rows = 0;
    while (y + 1 + rows < image.height() && image.pixel(x + 1, y + 1 + rows) == fill)
        ++rows;
    return rows;
}

// Whether a pixel of the colour lies in the rectangle.
bool HasColour(const QImage& image, const QRect& area, QRgb colour) {
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// The read-out box in the cursor font on the cursor background in the
// cursor-data colour; the statistics box and the peak list in the
// statistics font on the info background in the total-message colour.
TEST_F(FrameGraphOptionsTest, TheCurveWindowsBoxesTakeTheirFontsAndColours) {
    FindCasesAndPrepareProject();
    StoreTimedRun(12);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().front();
    Resize(view, 900, 700);
    view.runPropertySheet = [](CPropRealTimeViewSheet& sheet) {
        PickColour(sheet, kCursorBack, 0x00FF00);
        PickColour(sheet, kCursorData, 0x0000FF);
        PickColour(sheet, kInfoBack, 0xFF00FF);
        PickColour(sheet, kTotalMsg, 0xFF0000);
        PickFontSize(sheet, kCursorFont, "24");
        PickFontSize(sheet, kStatFont, "20");
        sheet.OptionCheck(1)->setChecked(true); // the statistics box
        sheet.OptionCheck(3)->setChecked(true); // with the maximum
        sheet.PeakCount()->setText("3");
        sheet.Ok();
        return sheet.result();
    };
    ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
    ASSERT_TRUE(TriggerContextItem(view, ID_SINGLE_CURSOR));
    ASSERT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
    CCurveViewModel& m = view.Model();
    const CGraphDisplayOptions& o = m.m_Options;
    const QImage image = view.RenderImage().convertToFormat(QImage::Format_RGB32);
    const PlotRect& plot = m.GetPlotRect();
    ASSERT_GT(plot.right - plot.left, 300);
    const QRgb cursorBack = ToQColor(0x00FF00).rgb(), cursorData = ToQColor(0x0000FF).rgb();
    const QRgb infoBack = ToQColor(0xFF00FF).rgb(), totalMsg = ToQColor(0xFF0000).rgb();

    // The read-out box: its height is that of its lines in the cursor font.
    const int readouts = int(m.BuildCursorReadouts(1.0).size());
    ASSERT_GT(readouts, 0);
    const int cursorLine = QFontMetrics(FontFromLogFont(o.m_lftCursor)).height();
    const int x0 = plot.left + 4, y0 = plot.top + 4;
    EXPECT_EQ(image.pixel(x0 + 1, y0 + 1), cursorBack) << "read-out background";
    EXPECT_EQ(FilledRows(image, x0, y0, cursorBack), cursorLine * readouts + 6 - 1);
    EXPECT_TRUE(HasColour(image, QRect(x0, y0, 200, cursorLine * readouts), cursorData)) << "read-out text";

    // The statistics box at the plot's top right.
    const int statistics = int(m.BuildStatisticsLines().size());
    ASSERT_EQ(statistics, 1);
    const int statLine = QFontMetrics(FontFromLogFont(o.m_lftStat)).height();
    // Moved left when its text would reach past the window.
    ASSERT_EQ(image.pixel(plot.right - 120 + 1, y0 + 1), infoBack) << "statistics background";
    const int x1 = BoxLeft(image, plot.right - 120 + 1, y0 + 1, infoBack);
    EXPECT_EQ(FilledRows(image, x1, y0, infoBack), statLine * statistics + 6 - 1);
    EXPECT_TRUE(HasColour(image, QRect(x1, y0, 120, statLine), totalMsg)) << "statistics text";

    // The peak list at the plot's bottom left: the channel, the headings and three peaks.
    const int peakTop = plot.bottom - 4 - statLine * (5 + 1);
    EXPECT_EQ(image.pixel(x0 + 1, peakTop + 1), infoBack) << "peak list background";
    EXPECT_EQ(FilledRows(image, x0, peakTop, infoBack), statLine * 5 + 6 - 1);
    EXPECT_TRUE(HasColour(image, QRect(x0, peakTop, 200, statLine * 5), totalMsg)) << "peak list text";
    EXPECT_EQ(image.pixel(x0, peakTop + 2), totalMsg) << "the list's frame in its text colour";
}

// With a 16-point statistics font the statistics box stays in the plot's top
// right corner, clear of the legend's squares and of the window's edge; a
// peak list of 10 taller than the window shows every peak in a smaller font.
TEST_F(FrameGraphOptionsTest, BoxesInALargeFontStayInsideTheWindow) {
    FindCasesAndPrepareProject();
    StoreTimedRun(12);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().front();
    Resize(view, 700, 280);
    view.runPropertySheet = [](CPropRealTimeViewSheet& sheet) {
        PickColour(sheet, kInfoBack, 0xFF00FF);
        PickColour(sheet, kTotalMsg, 0xFF0000);
        PickFontSize(sheet, kStatFont, "16");
        for (int option : {1, 2, 3, 4, 5, 6, 7}) // the statistics box, the legend, every statistic
            sheet.OptionCheck(option)->setChecked(true);
        sheet.PeakCount()->setText("10");
        sheet.Ok();
        return sheet.result();
    };
    ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
    ASSERT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
    CCurveViewModel& m = view.Model();
    ASSERT_EQ(m.m_STRealViewOption.nPeakListCount, 10);
    ASSERT_FALSE(m.LegendEntries().empty());
    const QImage image = view.RenderImage().convertToFormat(QImage::Format_RGB32);
    const PlotRect& plot = m.GetPlotRect();
    const QRgb infoBack = ToQColor(0xFF00FF).rgb(), totalMsg = ToQColor(0xFF0000).rgb();
    const int statLine = QFontMetrics(FontFromLogFont(m.m_Options.m_lftStat)).height();

    // Nothing of a box right of the plot, where the legend's squares stand.
    const int legendLeft = m.LegendEntries().front().rect.left;
    EXPECT_FALSE(
        HasColour(image, QRect(legendLeft, 0, image.width() - legendLeft, image.height()), infoBack));
    // The statistics box: its five lines whole in the plot's top right corner.
    const int y0 = plot.top + 4;
    ASSERT_EQ(image.pixel(plot.right - 6, y0 + 1), infoBack) << "statistics background";
    const int x1 = BoxLeft(image, plot.right - 6, y0 + 1, infoBack);
    EXPECT_EQ(FilledRows(image, x1, y0, infoBack), statLine * 5 + 6 - 1);

    // The peak list, taller than the window in its own font, shows every
    // peak in a smaller one, whole and framed, read off the picture.
    const std::vector<GivenBox> given = GivenBoxes(view);
    ASSERT_EQ(given.size(), 2u);
    ASSERT_STREQ(given[1].name, "peak list");
    std::optional<BoxReading> peaks;
    for (const QRect& frame : BoxesOfFill(image, infoBack))
        if (!peaks)
            peaks = ReadBox(image, frame, given[1].style, Showings(given[1].lines));
    ASSERT_TRUE(peaks.has_value()) << "the peak list whole in the picture";
    EXPECT_EQ(peaks->lines, given[1].lines) << "every peak";
    EXPECT_LT(peaks->pixels, QFontInfo(FontFromLogFont(m.m_Options.m_lftStat)).pixelSize())
        << "a smaller font";
}

// Every box of the window's picture, read off the picture: each box switched
// on stands framed in its fill and shows its lines whole and uncovered, its
// text inside its frame: all of them, or its first ones and how many are not
// shown. The lines each box shows, by its name.
std::map<std::string, std::vector<std::string>> ReadBoxes(CCurveViewWidget& view, const std::string& what) {
    const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<std::string, std::vector<std::string>> shown;
    for (const GivenBox& given : GivenBoxes(view)) {
        std::optional<BoxReading> reading;
        for (const QRect& frame : BoxesOfFill(picture, given.fill))
            if (!reading)
                reading = ReadBox(picture, frame, given.style, Showings(given.lines));
        EXPECT_TRUE(reading.has_value()) << what << ": the " << given.name << " whole in the picture";
        if (reading)
            shown[given.name] = reading->lines;
    }
    return shown;
}

void ExpectWholeLines(CCurveViewWidget& view, const std::string& what) {
    const std::map<std::string, std::vector<std::string>> shown = ReadBoxes(view, what);
    for (const GivenBox& given : GivenBoxes(view))
        if (shown.count(given.name) != 0)
            EXPECT_EQ(shown.at(given.name), given.lines) << what << ": the " << given.name;
}

// The cursor read-out, the statistics box and the peak list show every value
// whole at every font and window size, read off the picture: a box that
// cannot hold its lines in its own font takes a smaller one, all boxes
// together; only where the smallest font cannot hold them does a box leave
// lines out, and then it says how many.
TEST_F(FrameGraphOptionsTest, EveryBoxShowsEveryValueWhole) {
    FindCasesAndPrepareProject();
    CCurveViewWidget& view = CurveWindowWithEveryBox();
    struct Case {
        const char* font;
        int width, height;
    };
    for (const Case& c :
         {Case{"9", 1000, 600}, Case{"12", 1000, 600}, Case{"16", 1000, 600}, Case{"18", 1000, 600},
          Case{"20", 1000, 600}, Case{"24", 1000, 600}, Case{"24", 1256, 640}, Case{"12", 700, 280},
          Case{"16", 700, 280}, Case{"18", 700, 280}, Case{"20", 700, 280}, Case{"24", 700, 280},
          Case{"12", 425, 190}, Case{"16", 425, 190}, Case{"20", 425, 190}, Case{"24", 425, 190},
          Case{"24", 446, 190}}) {
        const std::string what =
            std::string(c.font) + " pt at " + std::to_string(c.width) + "x" + std::to_string(c.height);
        SetBoxFonts(view, c.font);
        Resize(view, c.width, c.height);
        ExpectWholeLines(view, what);
    }
    // The smallest window: the peak list's last lines go, and it says so.
    Resize(view, 200, 150);
    const std::map<std::string, std::vector<std::string>> shown = ReadBoxes(view, "the smallest window");
    EXPECT_EQ(shown.size(), 3u) << "every box switched on is shown";
    ASSERT_EQ(shown.count("peak list"), 1u);
    const std::vector<std::string>& peaks = shown.at("peak list");
    ASSERT_FALSE(peaks.empty());
    EXPECT_EQ(peaks.back(), HiddenLinesNote(12 - int(peaks.size() - 1)));
}

// The boxes stay inside the plot, clear of each other: the channel label
// above the plot, the scales left of and below it and the legend right of it
// stay in sight, whether a box stands where it always does or where the user
// put it.
TEST_F(FrameGraphOptionsTest, BoxesStayClearOfEachOtherAndOfTheFramesTexts) {
    FindCasesAndPrepareProject();
    CCurveViewWidget& view = CurveWindowWithEveryBox();
    CCurveViewModel& m = view.Model();
    struct Case {
        const char* name;
        int width, height;
        bool moved;
    };
    for (const Case& c : {Case{"a large window", 1000, 600, false}, Case{"a small window", 425, 190, false},
                          Case{"boxes moved", 700, 400, true}, Case{"boxes moved, small", 425, 190, true}}) {
        Resize(view, c.width, c.height);
        view.grab();
        const PlotRect& plot = m.GetPlotRect();
        const std::vector<LegendEntry> legend = m.LegendEntries();
        ASSERT_FALSE(legend.empty()) << c.name;
        if (c.moved) {
            // The statistics box under the legend, the peak list over it and
            // the read-out over the channel label.
            m.m_StatisticBox = {legend.front().rect.left, legend.front().rect.top};
            m.m_PeakListBox = {legend.front().rect.left - 20, plot.top};
            m.m_CursorBox = {plot.left, 1};
        } else {
            m.m_StatisticBox = m.m_PeakListBox = m.m_CursorBox = {0, 0};
        }
        view.grab();
        const std::vector<FittedTextBox>& boxes = view.PaintedBoxes();
        ASSERT_EQ(boxes.size(), 3u) << c.name << ": every box finds room";
        const QRect inside(QPoint(plot.left + 1, plot.top + 1), QPoint(plot.right - 1, plot.bottom - 1));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QRect frame = TextBoxFrame(boxes[i]);
            EXPECT_TRUE(inside.contains(frame)) << c.name << ": box " << i << " inside the plot";
            for (const LegendEntry& entry : legend)
                EXPECT_FALSE(frame.intersects(QRect(QPoint(entry.rect.left, entry.rect.top),
                                                    QPoint(entry.rect.right, entry.rect.bottom))))
                    << c.name << ": box " << i << " over the legend";
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(frame.intersects(TextBoxFrame(boxes[j])))
                    << c.name << ": box " << i << " over box " << j;
        }
        // The channel label and the scale labels are painted outside the plot.
        for (const PanelText& text : view.PaintedTexts())
            EXPECT_FALSE(inside.contains(text.x, text.y)) << c.name << ": " << text.text;
        ExpectWholeLines(view, c.name);
    }
}

} // namespace

namespace {

// The decimals of the first peak's time in the painted peak list ("01\t2.46\t..."
// under the name and the headings); -1 when the list or its time is missing.
int PaintedPeakTimeDecimals(CCurveViewWidget& view) {
    view.grab();
    const auto kinds = view.PaintedBoxKinds();
    const auto list = std::find(kinds.begin(), kinds.end(), int(CCurveViewWidget::kPeakListTracker));
    if (list == kinds.end())
        return -1;
    const std::vector<std::string>& lines = view.PaintedBoxes()[std::size_t(list - kinds.begin())].lines;
    if (lines.size() <= 2u)
        return -1;
    const std::string& entry = lines[2];
    const std::size_t time = entry.find('\t') + 1;
    const std::string cell = entry.substr(time, entry.find('\t', time) - time);
    const std::size_t point = cell.find('.');
    return point == std::string::npos ? -1 : int(cell.size() - point - 1);
}

// 确定 on 图形属性 after changing only fonts and the statistics keeps the X
// precision the window had: a setting the user did not touch stays, and the
// peak list's times keep their decimals.
TEST_F(FrameGraphOptionsTest, OkAfterFontsAndStatisticsKeepsTheXPrecision) {
    FindCasesAndPrepareProject();
    StoreTimedRun(12);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
    CCurveViewModel& m = view.Model();
    const int precision = m.m_Options.m_nXPrecision;
    ASSERT_EQ(precision, 2) << "the options' own two decimals";
    view.runPropertySheet = [](CPropRealTimeViewSheet& sheet) { return ChooseEveryBox(sheet, "12"); };
    ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
    EXPECT_EQ(m.m_Options.m_nXPrecision, precision);
    ASSERT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
    EXPECT_EQ(PaintedPeakTimeDecimals(view), precision);
}

// The X precision chosen on 图形属性 outlives the signal choice, which does
// not show it: the peak list's times keep the chosen decimals.
TEST_F(FrameGraphOptionsTest, TheSignalChoiceKeepsTheXPrecisionChosenOnTheSheet) {
    FindCasesAndPrepareProject();
    StoreTimedRun(12);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().back();
    view.runPropertySheet = [](CPropRealTimeViewSheet& sheet) {
        sheet.XPrecision()->setCurrentIndex(3);
        return ChooseEveryBox(sheet, "12");
    };
    ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
    ASSERT_TRUE(TriggerContextItem(view, ID_PEAK_LIST));
    ASSERT_EQ(PaintedPeakTimeDecimals(view), 3) << "the sheet's choice";
    const QString first = QString::fromStdString(FormatChannelName(g_ChannelList[1]) + "[");
    view.runSignalDialog = [&first](CDlgPlotSignalSelect& dialog) {
        dialog.RemoveAll();
        for (int row = 0; row < dialog.Available()->count(); ++row)
            dialog.Available()->item(row)->setSelected(
                dialog.Available()->item(row)->text().startsWith(first));
        dialog.AddSelected();
        dialog.TryAccept();
        return dialog.result();
    };
    ASSERT_TRUE(TriggerContextItem(view, ID_SELECT_SIGNALS));
    ASSERT_EQ(view.Model().GetChannelIDs(), std::vector<int>{g_ChannelList[1]}) << "the choice taken";
    EXPECT_EQ(view.Model().m_Options.m_nXPrecision, 3);
    EXPECT_EQ(PaintedPeakTimeDecimals(view), 3) << "the peak list's times after the signal choice";
}

} // namespace
