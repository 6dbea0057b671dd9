// The scale labels of the curve and history windows as a user sees them
// with every font of 图形属性 set from 9 to 24 pt, in main windows of
// 1024x768, 1280x800 and 800x600: on the screen and on the printed page each
// label names its own grid line, within the digits it shows, and no two
// labels of a plot read the same value; the X unit stands whole at the
// axis's end, and the first history band stays clear of the page's header.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "PrintDialogToPdf.h"
#include "PrintedPageReading.h"
#include "PrintedPlots.h"
#include "ScaleLabelReading.h"

#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/GraphSheetRules.h"
#include "views/history/HistoryViewWidget.h"
#include "views/history/PropHistoryViewSheet.h"
#include "views/shared/GraphPaintTools.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The plots' background in the test's windows, seen nowhere else on a page.
constexpr COLORREF kPlotBack = 0xD8E8F8;

struct Range {
    float top, bottom;
};
// The ranges users meet: strain of tens of thousands, 7-digit sine values,
// a band of fractions, and ranges that do not reach 0: compressive strain
// wholly below it, and one above it.
constexpr Range kRanges[] = {{20000.0f, -20000.0f}, {25000.0f, -25000.0f}, {3500000.0f, -3500000.0f},
                             {1.0f, 0.0f},          {-1000.0f, -1001.0f},  {-20000.0f, -20001.0f},
                             {-0.001f, -0.002f},    {20001.0f, 20000.0f}};

std::string Described(const Range& r) {
    return std::to_string(r.top) + " to " + std::to_string(r.bottom);
}

// Every font slot of the sheet at the size in points, one the sheet offers; OK.
int ChooseEveryFont(CPropRealTimeViewSheet& sheet, const char* size) {
    EXPECT_GE(sheet.FontSize()->findText(size), 0) << size << " pt among the sheet's sizes";
    for (int slot = 0; slot < kFontSlots; ++slot)
        PickFontSize(sheet, slot, size);
    sheet.Ok();
    return sheet.result();
}

// The value of grid line i of n from the top of a range.
double LineValue(const Range& r, int i, int n) {
    return r.top - i * (double(r.top) - r.bottom) / n;
}

// Labels of one plot, top down, each with the value of the line it names:
// the first and the last name the ends, the others every stride-th line
// between (the stride dividing the grid count); a count that no stride
// gives names no line (NaN), which the check reports.
std::vector<std::pair<std::string, double>> OnTheirLines(std::vector<std::pair<double, std::string>> topDown,
                                                         const Range& r, int n) {
    std::sort(topDown.begin(), topDown.end());
    const int gaps = int(topDown.size()) - 1;
    std::vector<std::pair<std::string, double>> labels;
    for (int k = 0; k <= gaps; ++k)
        labels.push_back({topDown[std::size_t(k)].second,
                          gaps > 0 && n % gaps == 0 ? LineValue(r, k * (n / gaps), n) : std::nan("")});
    return labels;
}

// The painted Y labels of the plot within its window or band.
std::vector<std::pair<std::string, double>> PaintedPlotLabels(const std::vector<PanelText>& texts,
                                                              const PlotRect& client, const Range& r, int n) {
    std::vector<std::pair<double, std::string>> topDown;
    for (const PanelText& t : texts)
        if (t.font == kFontYScale && t.y >= client.top && t.y < client.bottom)
            topDown.push_back({double(t.y), t.text});
    return OnTheirLines(topDown, r, n);
}

// The X unit painted under a plot (in its window or band): whole above the
// bottom, and at the axis's end or under the labels, never on the label
// line in mid-axis, where it reads as a label.
void ExpectXUnitAtTheAxisEnd(const std::vector<PanelText>& texts, const LOGFONT& unitFont,
                             const PlotRect& plot, const PlotRect& client, const std::string& what) {
    for (const PanelText& t : texts) {
        if (t.font != kFontUnitX || t.y < plot.bottom || t.y >= client.bottom)
            continue;
        QFont font = FontFromLogFont(unitFont);
        if (t.scale < 1.0)
            font.setPixelSize(std::max(int(font.pixelSize() * t.scale), 1));
        EXPECT_LE(t.y + QFontMetrics(font).height(), client.bottom + 2)
            << what << ": \"" << t.text << "\" cut";
        if (t.y <= plot.bottom + 4)
            EXPECT_GE(t.x, plot.right) << what << ": \"" << t.text << "\" in mid-axis";
    }
}

// The numbers printed left of a plot, each with the line it names.
std::vector<std::pair<std::string, double>> PrintedPlotLabels(const std::vector<PdfWord>& words,
                                                              const std::vector<QRect>& plots, std::size_t b,
                                                              const Range& r, int n) {
    return OnTheirLines(PrintedLabelWords(words, plots, b), r, n);
}

// The first band's channel label on the page stands below the header's
// separator line, clear of it: the topmost
// dark row that runs across most of the page is the line.
void ExpectClearOfTheHeaderLine(const std::vector<PdfWord>& words, const QImage& page, const QRect& firstPlot,
                                const std::string& what) {
    int line = -1;
    for (int y = 0; y < firstPlot.top() && line < 0; ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 96 ? 1 : 0;
        if (dark > page.width() / 2)
            line = y;
    }
    ASSERT_GE(line, 0) << what << ": the header's line";
    bool found = false;
    for (const PdfWord& w : words)
        if (w.box.bottom() <= firstPlot.top() + 1 && w.box.top() > line - 20 &&
            QRegularExpression(R"(^\d\d-\d\d-\d\d)").match(w.text).hasMatch()) {
            found = true;
            EXPECT_GT(w.box.top(), line + 1.0)
                << what << ": \"" << w.text.toStdString() << "\" on the header's line";
        }
    EXPECT_TRUE(found) << what << ": the first band's channel on the page";
}

// The Y labels of one plot as they are drawn: how many, and the height of
// the smallest (pixels on the screen, points on the page).
struct LabelColumn {
    int count = 0;
    double least = 0.0;
    void Take(double height) { least = count++ == 0 ? height : std::min(least, height); }
};

LabelColumn PaintedColumn(const std::vector<PanelText>& texts, const LOGFONT& font, const PlotRect& client) {
    const int pixels = FontFromLogFont(font).pixelSize();
    LabelColumn column;
    for (const PanelText& t : texts)
        if (t.font == kFontYScale && t.y >= client.top && t.y < client.bottom)
            column.Take(t.scale < 1.0 ? std::max(int(pixels * t.scale), 1) : pixels);
    return column;
}

LabelColumn PrintedColumn(const std::vector<PdfWord>& words, const std::vector<QRect>& plots, std::size_t b) {
    LabelColumn column;
    for (const PdfWord& w : PrintedLabelBoxes(words, plots, b))
        column.Take(w.box.height());
    return column;
}

// The fonts a user grows the scales to, from the reference of 11 pt to the
// largest the sheet offers.
constexpr const char* kGrownSizes[] = {"11", "18", "24", "48"};

// A column of labels against the same plot's at 11 pt: none smaller, and
// at least as many as given.
class ReadableColumns {
public:
    void Expect(const std::string& size, const std::string& plot, const LabelColumn& column, int lines,
                const std::string& what) {
        if (size == kGrownSizes[0])
            m_at11[plot] = column;
        EXPECT_GE(column.count, lines) << what << ", " << plot << ": labels, every other grid line asks";
        EXPECT_GE(column.least, m_at11[plot].least * 0.95)
            << what << ", " << plot << ": the smallest label against 11 pt's " << m_at11[plot].least;
    }

private:
    std::map<std::string, LabelColumn> m_at11;
};

// Texts of the font painted within the client.
int PaintedIn(const std::vector<PanelText>& texts, int font, const PlotRect& client) {
    return int(std::count_if(texts.begin(), texts.end(), [&](const PanelText& t) {
        return t.font == font && !t.text.empty() && t.y >= client.top && t.y < client.bottom;
    }));
}

// Every other grid line of a curve window.
constexpr int kCurveLines = 6;

// Every other one of the grid lines a plot shows, its two edges and the
// lines drawn between (a history band too low for eleven lines labelled so
// shows fewer of them).
int EveryOtherLine(const QImage& picture, const QRect& plot, COLORREF grid) {
    const int lines = 2 + GridLinesIn(picture, plot, ToQColor(grid).rgb());
    return (lines + 1) / 2;
}

class FrameScaleLabelsTest : public FrameRunTest {
protected:
    void SetUp() override {
        FrameRunTest::SetUp();
        FindCasesAndPrepareProject();
        StoreTimedRun(12);
    }

    // A curve window and a history window with every font at the size.
    void OpenWindows(const char* size) {
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        ASSERT_NO_FATAL_FAILURE(TakeEveryFont(*CCurveViewWidget::CurveViews().back(), size));
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
        ASSERT_NO_FATAL_FAILURE(TakeEveryFont(*CHistoryViewWidget::HistoryViews().back(), size));
    }
    // 图形属性 of the window with every font at the size; its plots on the
    // test's background.
    template <class View> static void TakeEveryFont(View& view, const char* size) {
        view.runPropertySheet = [size](auto& sheet) { return ChooseEveryFont(sheet, size); };
        ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
        view.Model().m_Options.m_clrDataLineBack = kPlotBack;
    }

    void CloseWindows() {
        m_frame->CloseAllChildWindows();
        ASSERT_TRUE(ProcessEventsUntil([] {
            return CCurveViewWidget::CurveViews().empty() && CHistoryViewWidget::HistoryViews().empty();
        }));
    }

    // The window's tab clicked: its window in front.
    void Activate(QWidget& view) { BringWindowToFront(*m_frame->GetMdiArea(), view); }

    // The window's range: the curve window's fixed range, the history
    // window's zoom range for every band; its picture painted anew.
    template <class View> static void ShowRange(View& view, const Range& r) {
        auto& m = view.Model();
        m.m_Options.m_nScareType = std::is_same_v<View, CHistoryViewWidget> ? 2 : 0;
        m.m_fltOldCoordYMax = r.top;
        m.m_fltOldCoordYMin = r.bottom;
        view.Invalidate();
        view.grab();
    }

    // The window's page printed by its context menu, read back.
    template <class View>
    std::pair<std::vector<PdfWord>, QImage> Printed(View& view, const std::string& name) {
        return PrintedByContextMenu(m_frame, view, m_scratch.File(name + ".pdf"));
    }
};

// On the screen: fonts of 9 to 24 pt in three main window sizes, the curve
// window's plot and every history band, over each range.
TEST_F(FrameScaleLabelsTest, EveryLabelOnTheScreenNamesItsOwnLine) {
    for (const QSize frame : {QSize(1024, 768), QSize(1280, 800), QSize(800, 600)})
        for (const char* size : {"9", "12", "16", "18", "20", "24"}) {
            m_frame->resize(frame);
            ASSERT_NO_FATAL_FAILURE(OpenWindows(size));
            CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
            CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
            const std::string at =
                std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + ", " + size + " pt, ";
            for (const Range& r : kRanges) {
                Activate(curve);
                ShowRange(curve, r);
                const CGraphDisplayOptions& co = curve.Model().m_Options;
                const auto curveLabels = PaintedPlotLabels(
                    curve.PaintedTexts(), {0, 0, curve.width(), curve.height()}, r, co.m_nYGridCount);
                const std::string what = at + Described(r);
                EXPECT_GE(curveLabels.size(), 2u) << "curve window, " << what;
                EXPECT_EQ(Joined(LabelFaults(curveLabels)), "") << "curve window, " << what;
                ExpectXUnitAtTheAxisEnd(curve.PaintedTexts(), co.m_lftUnitX, curve.Model().GetPlotRect(),
                                        {0, 0, curve.width(), curve.height()}, "curve window, " + what);

                Activate(history);
                ShowRange(history, r);
                const CHistoryViewModel& hm = history.Model();
                for (int b = 0; b < hm.m_nBandsPerPage; ++b) {
                    const auto bandLabels =
                        PaintedPlotLabels(history.PaintedTexts(), hm.m_Bands[std::size_t(b)].rcBand, r,
                                          hm.m_Options.m_nYGridCount);
                    EXPECT_GE(bandLabels.size(), 2u) << "history band " << b << ", " << what;
                    EXPECT_EQ(Joined(LabelFaults(bandLabels)), "") << "history band " << b << ", " << what;
                    ExpectXUnitAtTheAxisEnd(history.PaintedTexts(), hm.m_Options.m_lftUnitX,
                                            hm.m_Bands[std::size_t(b)].series.m_rcPlot,
                                            hm.m_Bands[std::size_t(b)].rcBand,
                                            "history band " + std::to_string(b) + ", " + what);
                }
            }
            ASSERT_NO_FATAL_FAILURE(CloseWindows());
        }
}

// On paper: the pages of both windows at 16 and 24 pt from a 1024x768 main
// window, each plot's labels read off the page by their places.
TEST_F(FrameScaleLabelsTest, EveryLabelOnThePrintedPageNamesItsOwnLine) {
    m_frame->resize(1024, 768);
    for (const char* size : {"16", "24"}) {
        ASSERT_NO_FATAL_FAILURE(OpenWindows(size));
        CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
        CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
        for (const Range& r : kRanges) {
            const std::string what = std::string(size) + " pt, " + Described(r);
            Activate(curve);
            ShowRange(curve, r);
            const auto [curveWords, curvePage] = Printed(curve, "curve");
            const std::vector<QRect> curvePlots = PlotsOnPage(curvePage, ToQColor(kPlotBack).rgb());
            ASSERT_EQ(curvePlots.size(), 1u) << "the curve window's plot on the page, " << what;
            const auto printed = PrintedPlotLabels(curveWords, curvePlots, 0, r, 10);
            EXPECT_GE(printed.size(), 2u) << "printed curve window, " << what;
            EXPECT_EQ(Joined(LabelFaults(printed)), "") << "printed curve window, " << what;

            Activate(history);
            ShowRange(history, r);
            const auto [bandWords, bandPage] = Printed(history, "history");
            const std::vector<QRect> bands = PlotsOnPage(bandPage, ToQColor(kPlotBack).rgb());
            ASSERT_EQ(int(bands.size()), history.Model().m_nBandsPerPage)
                << "the bands on the page, " << what;
            ExpectClearOfTheHeaderLine(bandWords, bandPage, bands.front(), what);
            for (std::size_t b = 0; b < bands.size(); ++b) {
                const auto band = PrintedPlotLabels(bandWords, bands, b, r, 10);
                EXPECT_GE(band.size(), 2u) << "printed history band " << b << ", " << what;
                EXPECT_EQ(Joined(LabelFaults(band)), "") << "printed history band " << b << ", " << what;
            }
        }
        ASSERT_NO_FATAL_FAILURE(CloseWindows());
    }
}

// Every font from 11 pt to the largest the sheet offers in main windows of
// 800x600, 1024x768 and 1280x800: the Y labels of the curve window and of
// each history band are drawn no smaller than at 11 pt, on at least every
// other grid line the plot shows (the curve window's eleven); and at 11 and
// 18 pt every band keeps its channel, unit and time labels.
TEST_F(FrameScaleLabelsTest, GrownFontsKeepTheLabelsOnTheScreenReadable) {
    const Range& r = kRanges[2];
    for (const QSize frame : {QSize(800, 600), QSize(1024, 768), QSize(1280, 800)}) {
        m_frame->resize(frame);
        ReadableColumns columns;
        for (const char* size : kGrownSizes) {
            ASSERT_NO_FATAL_FAILURE(OpenWindows(size));
            CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
            CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
            const std::string what =
                std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + ", " + size + " pt";
            Activate(curve);
            ShowRange(curve, r);
            columns.Expect(size, "curve window",
                           PaintedColumn(curve.PaintedTexts(), curve.Model().m_Options.m_lftYScale,
                                         {0, 0, curve.width(), curve.height()}),
                           kCurveLines, what);
            Activate(history);
            ShowRange(history, r);
            const CHistoryViewModel& hm = history.Model();
            const QImage picture = history.grab().toImage();
            for (int b = 0; b < hm.m_nBandsPerPage; ++b) {
                const std::string band = "history band " + std::to_string(b);
                const PlotRect& client = hm.m_Bands[std::size_t(b)].rcBand;
                const PlotRect& plot = hm.m_Bands[std::size_t(b)].series.m_rcPlot;
                const std::vector<PanelText>& texts = history.PaintedTexts();
                columns.Expect(size, band, PaintedColumn(texts, hm.m_Options.m_lftYScale, client),
                               EveryOtherLine(picture,
                                              QRect(QPoint(plot.left, plot.top), QPoint(plot.right, plot.bottom)),
                                              hm.m_Options.m_Grid),
                               what);
                if (std::string(size) != "11" && std::string(size) != "18")
                    continue;
                EXPECT_EQ(PaintedIn(texts, kFontChannelId, client), 1) << what << ", " << band << ": channel";
                EXPECT_EQ(PaintedIn(texts, kFontUnitY, client), 1) << what << ", " << band << ": unit";
                EXPECT_GE(PaintedIn(texts, kFontXScale, client), 2)
                    << what << ", " << band << ": time labels";
            }
            ASSERT_NO_FATAL_FAILURE(CloseWindows());
        }
    }
}

// The same on paper: each window printed by its context menu at every
// grown font, the labels of each plot read off the page with their heights.
class FrameScaleLabelsOnPaperTest : public FrameScaleLabelsTest {
protected:
    void ExpectReadableOnPaper(QSize frame) {
        m_frame->resize(frame);
        const Range& r = kRanges[2];
        ReadableColumns columns;
        for (const char* size : kGrownSizes) {
            ASSERT_NO_FATAL_FAILURE(OpenWindows(size));
            CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
            CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
            const std::string what = "printed at " + std::to_string(frame.width()) + "x" +
                                     std::to_string(frame.height()) + ", " + size + " pt";
            Activate(curve);
            ShowRange(curve, r);
            const auto [curveWords, curvePage] = Printed(curve, "curve");
            const std::vector<QRect> curvePlots = PlotsOnPage(curvePage, ToQColor(kPlotBack).rgb());
            ASSERT_EQ(curvePlots.size(), 1u) << what;
            columns.Expect(size, "curve window", PrintedColumn(curveWords, curvePlots, 0), kCurveLines, what);
            Activate(history);
            ShowRange(history, r);
            const auto [bandWords, bandPage] = Printed(history, "history");
            const std::vector<QRect> bands = PlotsOnPage(bandPage, ToQColor(kPlotBack).rgb());
            ASSERT_EQ(int(bands.size()), history.Model().m_nBandsPerPage) << what;
            for (std::size_t b = 0; b < bands.size(); ++b)
                columns.Expect(size, "history band " + std::to_string(b), PrintedColumn(bandWords, bands, b),
                               EveryOtherLine(bandPage, bands[b], history.Model().m_Options.m_Grid), what);
            ASSERT_NO_FATAL_FAILURE(CloseWindows());
        }
    }
};

TEST_F(FrameScaleLabelsOnPaperTest, GrownFontsKeepTheLabelsReadableFrom800x600) {
    ExpectReadableOnPaper({800, 600});
}

TEST_F(FrameScaleLabelsOnPaperTest, GrownFontsKeepTheLabelsReadableFrom1024x768) {
    ExpectReadableOnPaper({1024, 768});
}

TEST_F(FrameScaleLabelsOnPaperTest, GrownFontsKeepTheLabelsReadableFrom1280x800) {
    ExpectReadableOnPaper({1280, 800});
}

} // namespace
