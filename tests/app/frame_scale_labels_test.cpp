// The scale labels of the curve and history windows as a user sees them
// with every font of 图形属性 set from 9 to 24 pt, in main windows of
// 1024x768, 1280x800 and 800x600: on the screen and on the printed page each
// label names its own grid line, within the digits it shows, and no two
// labels of a plot read the same value; the X unit stands whole at the
// axis's end, and the first history band stays clear of the page's header.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "PaintedTextBoxes.h"
#include "PrintDialogToPdf.h"
#include "PrintedPageReading.h"
#include "PrintedPlots.h"
#include "ScaleLabelReading.h"

#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/DlgPlotSignalSelect.h"
#include "views/curve/GraphSheetRules.h"
#include "views/history/HistoryViewWidget.h"
#include "views/history/PropHistoryViewSheet.h"
#include "views/shared/GraphPaintTools.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <functional>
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

QRect ToQRect(const PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

std::string Described(const Range& r) {
    return std::to_string(r.top) + " to " + std::to_string(r.bottom);
}

// The fonts a user picks on 图形属性: every slot at one size in points, or
// the X axis's (slot 0, "X轴坐标") at another.
struct FontChoice {
    const char* size;
    const char* xAxis;
    FontChoice(const char* every) : size(every), xAxis(every) {}
    FontChoice(const char* rest, const char* x) : size(rest), xAxis(x) {}
    bool Every(const char* points) const {
        return std::string(size) == points && std::string(xAxis) == points;
    }
    // The size its texts are held against 11 pt's at: the largest it picks.
    std::string Points() const { return std::to_string(std::max(std::stoi(size), std::stoi(xAxis))); }
    std::string Told() const {
        return std::string(size) == xAxis ? std::string(size) + " pt"
                                          : std::string("X轴坐标 ") + xAxis + " pt, the rest " + size + " pt";
    }
};

// Every font slot of the sheet at the sizes chosen, ones the sheet offers,
// and on a history window's sheet the bands a page (0: as they are); OK.
template <class Sheet> int ChooseEveryFont(Sheet& sheet, const FontChoice& fonts, int bands = 0) {
    for (const char* size : {fonts.size, fonts.xAxis})
        EXPECT_GE(sheet.FontSize()->findText(size), 0) << size << " pt among the sheet's sizes";
    for (int slot = 0; slot < kFontSlots; ++slot)
        PickFontSize(sheet, slot, slot == 0 ? fonts.xAxis : fonts.size);
    if constexpr (std::is_same_v<Sheet, CPropHistoryViewSheet>)
        if (bands > 0)
            sheet.BandCount()->setCurrentText(QString::number(bands));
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

// The faults of the X unit painted in a client, told in words: cut at its
// edge, or anywhere but on the line of the X labels right after the last of
// them, at the axis's end, where it is read with them.
std::vector<std::string> XUnitFaults(const std::vector<PaintedTextBox>& boxes, const QRect& client) {
    const PaintedTextBox* last = nullptr;
    for (const PaintedTextBox& b : boxes)
        if (b.text.font == kFontXScale && client.contains(b.box.center()) &&
            (last == nullptr || b.box.right() > last->box.right()))
            last = &b;
    std::vector<std::string> faults;
    for (const PaintedTextBox& b : boxes) {
        if (b.text.font != kFontUnitX || !client.contains(b.box.center()))
            continue;
        const std::string unit = "\"" + b.text.text + "\"";
        if (!client.contains(b.box))
            faults.push_back(unit + " cut");
        if (last == nullptr)
            continue;
        const std::string label = "the last X label \"" + last->text.text + "\"";
        if (b.box.left() <= last->box.right())
            faults.push_back(unit + " at x " + std::to_string(b.box.left()) + ", not after " + label);
        if (b.box.center().y() < last->box.top() - 2 || b.box.center().y() > last->box.bottom() + 2)
            faults.push_back(unit + " at y " + std::to_string(b.box.top()) + ", not on the line of " + label +
                             " at " + std::to_string(last->box.top()));
    }
    return faults;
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
            column.Take(t.scale < 1.0 ? std::max(int(std::lround(pixels * t.scale)), 1) : pixels);
    return column;
}

LabelColumn PrintedColumn(const std::vector<PdfWord>& words, const std::vector<QRect>& plots, std::size_t b) {
    LabelColumn column;
    for (const PdfWord& w : PrintedLabelBoxes(words, plots, b))
        column.Take(w.box.height());
    return column;
}

// The fonts a user picks, the reference of 11 pt first, up to the largest
// the sheet offers; and the X axis's alone at the largest, which leaves the
// Y labels as 11 pt draws them.
const FontChoice kGrownFonts[] = {{"11"}, {"9"}, {"18"}, {"24"}, {"36"}, {"48"}, {"11", "48"}};

// A column of labels against the same plot's at 11 pt: none smaller, and
// at least as many as given.
// A plot's labels name at least both ends of its scale, each its own line.
void ExpectBothEnds(const std::vector<std::pair<std::string, double>>& labels, const std::string& what) {
    EXPECT_GE(labels.size(), 2u) << what << ": the labels of both ends";
    EXPECT_EQ(Joined(LabelFaults(labels)), "") << what;
}

class ReadableColumns {
public:
    void Expect(const std::string& size, const std::string& plot, const LabelColumn& column, int lines,
                const std::string& what) {
        if (size == "11")
            m_at11[plot] = column;
        EXPECT_GE(column.count, lines) << what << ", " << plot << ": labels, every other grid line asks";
        // Within a pixel (a point on paper): a scaled font's whole pixel
        // size rounds.
        if (std::stoi(size) > 11) {
            EXPECT_GE(column.least, std::min(m_at11[plot].least * 0.95, m_at11[plot].least - 1.0))
                << what << ", " << plot << ": the smallest label against 11 pt's " << m_at11[plot].least;
        }
    }

private:
    std::map<std::string, LabelColumn> m_at11;
};

// The faults of the Y scale painted in a client, told in words: a vertical
// unit larger than the Y labels beside it, or smaller (beyond a pixel of a
// scaled font's rounding) where one of their size stands in the height
// about the plot's middle; a plot whose left margin holds a blank of more
// than two figures between the unit (or the client's edge) and the widest
// label, the labels being drawn smaller than the margin was made for
// (a margin no wider than the view's own least is no fault).
std::vector<std::string> YScaleFaults(const std::vector<PaintedTextBox>& boxes, const QRect& client,
                                      int margin, int ownMargin) {
    int labels = 0, labelsLeft = client.right();
    for (const PaintedTextBox& b : boxes)
        if (b.text.font == kFontYScale && client.contains(b.box.center())) {
            labels = std::max(labels, b.pixels);
            labelsLeft = std::min(labelsLeft, b.box.left());
        }
    std::vector<std::string> faults;
    if (labels == 0)
        return faults;
    int unitRight = client.left();
    for (const PaintedTextBox& b : boxes) {
        if (b.text.font != kFontUnitY || !client.contains(b.box.center()))
            continue;
        unitRight = b.box.right();
        const int middle = b.box.center().y();
        const int room = 2 * std::min(middle - client.top(), client.bottom() - middle) - 2;
        const bool roomForLabelSize = b.box.height() * labels <= room * std::max(b.pixels, 1);
        if (b.pixels > labels + 1 || (b.pixels < labels - 1 && roomForLabelSize))
            faults.push_back("\"" + b.text.text + "\" " + std::to_string(b.pixels) + " px beside labels of " +
                             std::to_string(labels));
    }
    // Two figures' room to spare: the margin is made for the widest common
    // label, and one in the exponent form is narrower.
    if (margin > ownMargin && labelsLeft - unitRight > 2 * labels + 4)
        faults.push_back("the widest label " + std::to_string(labelsLeft - unitRight) +
                         " px right of the unit, labels of " + std::to_string(labels) + " px");
    return faults;
}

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

// The bands a page of a history window and how they were chosen.
struct BandRoad {
    int bands;
    bool alone; // by 通道显示个数 alone, else with the fonts
    std::string Told() const {
        return std::to_string(bands) + " bands" +
               (bands != 4 ? alone ? " by 通道显示个数" : " with the fonts" : "");
    }
};
constexpr BandRoad kBandRoads[] = {{4, false}, {8, true}, {8, false}};

class FrameScaleLabelsTest : public FrameRunTest {
protected:
    void SetUp() override {
        FrameRunTest::SetUp();
        FindCasesAndPrepareProject();
        StoreTimedRun(12);
    }

    // A curve window and a history window with every font at the size.
    void OpenWindows(const FontChoice& size) {
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        ASSERT_NO_FATAL_FAILURE(TakeEveryFont(*CCurveViewWidget::CurveViews().back(), size));
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
        ASSERT_NO_FATAL_FAILURE(TakeEveryFont(*CHistoryViewWidget::HistoryViews().back(), size));
    }
    // 图形属性 of the window with every font at the size (and on a history
    // window that many bands a page); its plots on the test's background.
    template <class View> static void TakeEveryFont(View& view, const FontChoice& size, int bands = 0) {
        view.runPropertySheet = [size, bands](auto& sheet) { return ChooseEveryFont(sheet, size, bands); };
        ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
        view.Model().m_Options.m_clrDataLineBack = kPlotBack;
    }
    // 图形属性 > 选项 > 通道显示个数 of a history window alone; OK.
    static void ChooseBandCount(CHistoryViewWidget& view, int bands) {
        view.runPropertySheet = [bands](CPropHistoryViewSheet& sheet) {
            sheet.BandCount()->setCurrentText(QString::number(bands));
            sheet.Ok();
            return sheet.result();
        };
        ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
        view.Model().m_Options.m_clrDataLineBack = kPlotBack;
    }
    // A history window of every font chosen shown with the bands of a road:
    // as opened, 8 by 通道显示个数 alone after the fonts' 确定, or 8 chosen
    // with the fonts in one 确定.
    static void TakeBands(CHistoryViewWidget& view, const FontChoice& fonts, const BandRoad& road) {
        if (road.bands == 4)
            return;
        if (road.alone) {
            ASSERT_NO_FATAL_FAILURE(ChooseBandCount(view, road.bands));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(ChooseBandCount(view, 4));
        ASSERT_NO_FATAL_FAILURE(TakeEveryFont(view, fonts, road.bands));
    }
    // 选择观察测点 of the curve window: 分布方式 over every channel (">>").
    static void ShowDistribution(CCurveViewWidget& curve) {
        curve.runSignalDialog = [](CDlgPlotSignalSelect& dialog) {
            dialog.ModeButton(3)->click();
            dialog.AddAll();
            dialog.TryAccept();
            return dialog.result();
        };
        curve.RefreshWorld();
        ASSERT_TRUE(TriggerContextItem(curve, ID_SELECT_SIGNALS));
        ASSERT_EQ(curve.Model().m_nShowGraphType, 3) << "分布方式 taken";
        curve.Model().m_Options.m_clrDataLineBack = kPlotBack;
    }
    // The window laid out afresh, as a resize of its own size does it.
    static void LayOutAfresh(QWidget& view) {
        QResizeEvent resized(view.size(), view.size());
        QApplication::sendEvent(&view, &resized);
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

// The main window's sizes, as "800x600".
const auto kMainWindowSizes = ::testing::Values(QSize(800, 600), QSize(1024, 768), QSize(1280, 800));
std::string SizeName(const ::testing::TestParamInfo<QSize>& info) {
    return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
}

// On the screen: fonts of 9 to 24 pt in a main window's size, the curve
// window's plot and every history band, over each range.
class FrameScaleLabelsOverRangesTest : public FrameScaleLabelsTest,
                                       public ::testing::WithParamInterface<QSize> {};

TEST_P(FrameScaleLabelsOverRangesTest, EveryLabelOnTheScreenNamesItsOwnLine) {
    const QSize frame = GetParam();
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
            EXPECT_EQ(Joined(XUnitFaults(PaintedTextBoxes(curve.PaintedTexts(), co), curve.rect())), "")
                << "curve window, " << what;

            Activate(history);
            ShowRange(history, r);
            const CHistoryViewModel& hm = history.Model();
            for (int b = 0; b < hm.m_nBandsPerPage; ++b) {
                const auto bandLabels = PaintedPlotLabels(
                    history.PaintedTexts(), hm.m_Bands[std::size_t(b)].rcBand, r, hm.m_Options.m_nYGridCount);
                EXPECT_GE(bandLabels.size(), 2u) << "history band " << b << ", " << what;
                EXPECT_EQ(Joined(LabelFaults(bandLabels)), "") << "history band " << b << ", " << what;
                EXPECT_EQ(Joined(XUnitFaults(PaintedTextBoxes(history.PaintedTexts(), hm.m_Options),
                                             ToQRect(hm.m_Bands[std::size_t(b)].rcBand))),
                          "")
                    << "history band " << b << ", " << what;
            }
        }
        ASSERT_NO_FATAL_FAILURE(CloseWindows());
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FrameScaleLabelsOverRangesTest, kMainWindowSizes, SizeName);

// On paper: the pages of both windows at a font size from a 1024x768 main
// window, each plot's labels read off the page by their places.
class FrameScaleLabelsPrintedTest : public FrameScaleLabelsTest,
                                    public ::testing::WithParamInterface<const char*> {};

TEST_P(FrameScaleLabelsPrintedTest, EveryLabelOnThePrintedPageNamesItsOwnLine) {
    m_frame->resize(1024, 768);
    const char* size = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenWindows(size));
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
        ASSERT_EQ(int(bands.size()), history.Model().m_nBandsPerPage) << "the bands on the page, " << what;
        ExpectClearOfTheHeaderLine(bandWords, bandPage, bands.front(), what);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            const auto band = PrintedPlotLabels(bandWords, bands, b, r, 10);
            EXPECT_GE(band.size(), 2u) << "printed history band " << b << ", " << what;
            EXPECT_EQ(Joined(LabelFaults(band)), "") << "printed history band " << b << ", " << what;
        }
    }
    ASSERT_NO_FATAL_FAILURE(CloseWindows());
}

INSTANTIATE_TEST_SUITE_P(Fonts, FrameScaleLabelsPrintedTest, ::testing::Values("16", "24"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) + "pt";
                         });

// The texts of a picture told one a line (font, place, size, text): the
// same after a fresh layout as right after 确定.
std::string TextsTold(const std::vector<PanelText>& texts) {
    std::string told;
    for (const PanelText& t : texts)
        told += std::to_string(t.font) + " " + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                std::to_string(t.scale) + " " + t.text + "\n";
    return told;
}

// Every font from 9 pt to the largest the sheet offers, 4 and 8 bands a
// page, in main windows of 800x600, 1024x768 and 1280x800: every text of
// the curve window, of each history band and of the curve window in
// 分布方式 over every channel is whole or not drawn at all, clear of every
// other text, and where drawn at a font above 11 pt no smaller than at
// 11 pt; the Y labels stand on at least every other grid line the plot
// shows (the curve window's eleven); every band keeps its channel and the
// labels of both ends of its scale, and at 11 and 18 pt with 4 bands its
// unit and time labels too; the vertical unit as large as the Y labels, the
// plot's margin no wider than they need and the X unit right after the last
// X label. The X axis's font alone at 48 pt leaves the Y labels as large as
// 11 pt draws them. Each picture is read right after 确定 and again after the
// window is laid out afresh.
class FrameScaleLabelsOnScreenTest : public FrameScaleLabelsTest,
                                     public ::testing::WithParamInterface<QSize> {
protected:
    void ExpectReadableOnScreen(QSize frame) {
        const Range& r = kRanges[2];
        m_frame->resize(frame);
        ReadableColumns columns;
        SmallestTexts smallest;
        for (const FontChoice& fonts : kGrownFonts) {
            ASSERT_NO_FATAL_FAILURE(OpenWindows(fonts));
            CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
            CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
            const std::string size = fonts.Points();
            const std::string at =
                std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + ", " + fonts.Told();
            // Right after 确定, then after a fresh layout, the same picture.
            const auto bothWays = [&](auto& view, const std::function<void(const std::string&)>& expect) {
                Activate(view);
                view.grab();
                const std::string afterOk = TextsTold(view.PaintedTexts());
                expect(at + ", right after 确定");
                LayOutAfresh(view);
                view.grab();
                EXPECT_EQ(TextsTold(view.PaintedTexts()), afterOk) << at << ": laid out afresh";
                expect(at + ", laid out afresh");
            };
            const auto expectCurve = [&](const std::string& plot) {
                return [&, plot](const std::string& what) {
                    const QRect window = curve.rect();
                    const auto boxes = PaintedTextBoxes(curve.PaintedTexts(), curve.Model().m_Options);
                    EXPECT_EQ(Joined(TextBoxFaults(boxes, [&](const PaintedTextBox&) { return window; })), "")
                        << what << ", " << plot;
                    const CCurveViewModel& cm = curve.Model();
                    EXPECT_EQ(Joined(YScaleFaults(boxes, window, cm.GetPlotRect().left, cm.m_nMarginLeft)),
                              "")
                        << what << ", " << plot;
                    EXPECT_EQ(Joined(XUnitFaults(boxes, window)), "") << what << ", " << plot;
                    for (const PaintedTextBox& b : boxes)
                        smallest.Take(plot + ", " + TextKind(b.text), b.pixels);
                    EXPECT_EQ(Joined(smallest.Faults(size)), "") << what << ", " << plot;
                };
            };
            ShowRange(curve, r);
            bothWays(curve, [&](const std::string& what) {
                expectCurve("curve window")(what);
                columns.Expect(size, "curve window",
                               PaintedColumn(curve.PaintedTexts(), curve.Model().m_Options.m_lftYScale,
                                             {0, 0, curve.width(), curve.height()}),
                               kCurveLines, what);
            });
            for (const BandRoad& road : kBandRoads) {
                ASSERT_NO_FATAL_FAILURE(TakeBands(history, fonts, road));
                const int bands = road.bands;
                ShowRange(history, r);
                const CHistoryViewModel& hm = history.Model();
                ASSERT_EQ(hm.m_nBandsPerPage, bands);
                const auto bandOf = [&hm](const PanelText& t) {
                    int b = 0;
                    while (b + 1 < hm.m_nBandsPerPage && t.y >= hm.m_Bands[std::size_t(b + 1)].rcBand.top)
                        ++b;
                    return b;
                };
                bothWays(history, [&](const std::string& shown) {
                    const std::string what = shown + ", " + road.Told();
                    const QImage picture = history.grab().toImage();
                    const std::vector<PanelText>& texts = history.PaintedTexts();
                    const auto boxes = PaintedTextBoxes(texts, hm.m_Options);
                    EXPECT_EQ(Joined(TextBoxFaults(boxes,
                                                   [&](const PaintedTextBox& b) {
                                                       return ToQRect(
                                                           hm.m_Bands[std::size_t(bandOf(b.text))].rcBand);
                                                   })),
                              "")
                        << what << ", " << bands << " bands";
                    for (const PaintedTextBox& b : boxes)
                        smallest.Take(std::to_string(bands) + " bands, band " +
                                          std::to_string(bandOf(b.text)) + ", " + TextKind(b.text),
                                      b.pixels);
                    EXPECT_EQ(Joined(smallest.Faults(size)), "") << what << ", " << bands << " bands";
                    for (int b = 0; b < bands; ++b) {
                        const std::string band = std::to_string(bands) + " bands, band " + std::to_string(b);
                        const PlotRect& client = hm.m_Bands[std::size_t(b)].rcBand;
                        const PlotRect& plot = hm.m_Bands[std::size_t(b)].series.m_rcPlot;
                        columns.Expect(
                            size, band, PaintedColumn(texts, hm.m_Options.m_lftYScale, client),
                            EveryOtherLine(picture, ToQRect(plot).adjusted(0, 0, 1, 1), hm.m_Options.m_Grid),
                            what);
                        EXPECT_EQ(PaintedIn(texts, kFontChannelId, client), 1)
                            << what << ", " << band << ": channel";
                        EXPECT_EQ(Joined(YScaleFaults(boxes, ToQRect(client), plot.left - client.left,
                                                      hm.m_nMarginLeft)),
                                  "")
                            << what << ", " << band;
                        EXPECT_EQ(Joined(XUnitFaults(boxes, ToQRect(client))), "") << what << ", " << band;
                        ExpectBothEnds(PaintedPlotLabels(texts, client, r, hm.m_Options.m_nYGridCount),
                                       what + ", " + band);
                        if (bands != 4 || (!fonts.Every("11") && !fonts.Every("18")))
                            continue;
                        EXPECT_EQ(PaintedIn(texts, kFontUnitY, client), 1)
                            << what << ", " << band << ": unit";
                        EXPECT_GE(PaintedIn(texts, kFontXScale, client), 2)
                            << what << ", " << band << ": time labels";
                    }
                });
            }
            ASSERT_NO_FATAL_FAILURE(ShowDistribution(curve));
            bothWays(curve, [&](const std::string& what) {
                expectCurve("分布方式")(what);
                EXPECT_GE(PaintedIn(curve.PaintedTexts(), kFontXScale, {0, 0, curve.width(), curve.height()}),
                          2)
                    << what << ", 分布方式: channel names";
            });
            ASSERT_NO_FATAL_FAILURE(CloseWindows());
        }
    }
};

TEST_P(FrameScaleLabelsOnScreenTest, GrownFontsKeepEveryTextReadable) {
    ExpectReadableOnScreen(GetParam());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FrameScaleLabelsOnScreenTest, kMainWindowSizes, SizeName);

// 图形属性 > 坐标 as a user types it, at 1024x768: a grid count of 7 or 9
// shows some of its lines in every history band; limits typed the wrong way
// round are taken in order, both windows labelled from the larger at the
// top down to the smaller; X limits typed so in the XY curve window run
// from the smaller on the left to the larger, and the history window's time
// axis runs forward whatever X limits are typed.
TEST_F(FrameScaleLabelsTest, TypedGridCountsAndLimitsAreShown) {
    m_frame->resize(1024, 768);
    ASSERT_NO_FATAL_FAILURE(OpenWindows("11"));
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
    Activate(history);
    for (const int grid : {7, 9}) {
        history.runPropertySheet = [grid](CPropHistoryViewSheet& sheet) {
            sheet.YGrid()->setValue(grid);
            sheet.Ok();
            return sheet.result();
        };
        ASSERT_TRUE(TriggerContextItem(history, ID_CURVE_PROPERTIES));
        const QImage picture = history.grab().toImage();
        const CHistoryViewModel& hm = history.Model();
        ASSERT_EQ(hm.m_Options.m_nYGridCount, grid);
        for (int b = 0; b < hm.m_nBandsPerPage; ++b)
            EXPECT_GE(GridLinesIn(picture,
                                  ToQRect(hm.m_Bands[std::size_t(b)].series.m_rcPlot).adjusted(0, 0, 1, 1),
                                  ToQColor(hm.m_Options.m_Grid).rgb()),
                      1)
                << grid << " grid lines, band " << b;
    }
    const auto typeLimits = [](auto& sheet) {
        sheet.ScaleButton(2)->click();
        sheet.XGrid()->setValue(10);
        sheet.YGrid()->setValue(10);
        sheet.CoordEdit(0)->setText("-100001");
        sheet.CoordEdit(1)->setText("-99999");
        sheet.CoordEdit(2)->setText("10");
        sheet.CoordEdit(3)->setText("30");
        sheet.Ok();
        return sheet.result();
    };
    const Range typed{-99999.0f, -100001.0f};
    // The X labels within a window or band, left to right.
    const auto xLabels = [](const std::vector<PanelText>& texts, const PlotRect& client) {
        std::vector<std::pair<double, std::string>> leftFirst;
        for (const PanelText& t : texts)
            if (t.font == kFontXScale && t.y >= client.top && t.y < client.bottom)
                leftFirst.push_back({double(t.x), t.text});
        std::sort(leftFirst.begin(), leftFirst.end());
        return leftFirst;
    };
    history.runPropertySheet = typeLimits;
    ASSERT_TRUE(TriggerContextItem(history, ID_CURVE_PROPERTIES));
    history.grab();
    const CHistoryViewModel& hm = history.Model();
    for (int b = 0; b < hm.m_nBandsPerPage; ++b) {
        const auto labels =
            PaintedPlotLabels(history.PaintedTexts(), hm.m_Bands[std::size_t(b)].rcBand, typed, 10);
        ASSERT_GE(labels.size(), 2u) << "history band " << b;
        EXPECT_EQ(Joined(LabelFaults(labels)), "") << "history band " << b;
        const auto times = xLabels(history.PaintedTexts(), hm.m_Bands[std::size_t(b)].rcBand);
        ASSERT_GE(times.size(), 2u) << "history band " << b;
        const auto read = [](const std::string& text) {
            const std::optional<ReadLabel> label = ReadScaleLabel(text);
            return label ? label->value : std::nan("");
        };
        for (std::size_t k = 1; k < times.size(); ++k)
            EXPECT_LT(read(times[k - 1].second), read(times[k].second))
                << "history band " << b << ": time labels \"" << times[k - 1].second << "\" then \""
                << times[k].second << "\"";
    }
    Activate(curve);
    ASSERT_TRUE(TriggerContextItem(curve, ID_DRAW_MODE_XY));
    curve.runPropertySheet = typeLimits;
    ASSERT_TRUE(TriggerContextItem(curve, ID_CURVE_PROPERTIES));
    curve.grab();
    const auto labels =
        PaintedPlotLabels(curve.PaintedTexts(), {0, 0, curve.width(), curve.height()}, typed, 10);
    ASSERT_GE(labels.size(), 2u) << "curve window";
    EXPECT_EQ(Joined(LabelFaults(labels)), "") << "curve window";
    const auto xs = OnTheirLines(xLabels(curve.PaintedTexts(), {0, 0, curve.width(), curve.height()}),
                                 Range{10.0f, 30.0f}, 10);
    ASSERT_GE(xs.size(), 2u) << "curve window's X labels";
    EXPECT_EQ(Joined(LabelFaults(xs)), "") << "curve window's X labels, left to right";
}

// The channel names and the time labels printed around plot b: the names
// above it (below the plot before), and the names (分布方式) and numbers
// below it (above the next).
std::vector<std::pair<std::string, PdfWord>>
PrintedBandTexts(const std::vector<PdfWord>& words, const std::vector<QRect>& plots, std::size_t b) {
    static const QRegularExpression name(R"(^\d\d-\d\d-\d\d)");
    const QRect& plot = plots[b];
    const double above = b > 0 ? plots[b - 1].bottom() : plot.top() - 80.0;
    const double below = b + 1 < plots.size() ? plots[b + 1].top() : plot.bottom() + 80.0;
    std::vector<std::pair<std::string, PdfWord>> texts;
    for (const PdfWord& w : words) {
        if (w.box.right() <= plot.left() + 1)
            continue;
        if (name.match(w.text).hasMatch() && w.box.top() >= above - 1 && w.box.bottom() <= plot.top() + 1)
            texts.push_back({"channel", w});
        else if (name.match(w.text).hasMatch() && w.box.top() >= plot.bottom() - 1 &&
                 w.box.bottom() <= below + 1)
            texts.push_back({"names below", w});
        else if (ReadScaleLabel(w.text.toStdString()) && w.box.top() >= plot.bottom() - 1 &&
                 w.box.bottom() <= below + 1)
            texts.push_back({"X scale", w});
    }
    return texts;
}

// The faults of the units printed beside plot b, told in words: a vertical
// unit thicker or thinner than the Y labels printed beside it are high
// (within a point, thinner only where one as thick stands in the plot's
// rows), and an X unit anywhere but on the line of the X labels right
// after the last of them.
std::vector<std::string> PrintedUnitFaults(const std::vector<PdfWord>& words, const std::vector<QRect>& plots,
                                           std::size_t b) {
    const QRect& plot = plots[b];
    const auto [top, bottom] = PrintedBandRows(plots, b);
    double labels = 0.0;
    for (const PdfWord& w : PrintedLabelBoxes(words, plots, b))
        labels = std::max(labels, w.box.height());
    const double below = b + 1 < plots.size() ? plots[b + 1].top() : plot.bottom() + 80.0;
    const PdfWord* last = nullptr;
    for (const PdfWord& w : words)
        if (ReadScaleLabel(w.text.toStdString()) && w.box.top() >= plot.bottom() - 1 &&
            w.box.bottom() <= below + 1 && w.box.right() > plot.left() + 1 &&
            (last == nullptr || w.box.right() > last->box.right()))
            last = &w;
    std::vector<std::string> faults;
    for (const PdfWord& w : words) {
        const double middle = w.box.center().y();
        const std::string unit = "\"" + w.text.toStdString() + "\"";
        if (w.box.right() <= plot.left() + 1 && middle > top && middle < bottom && labels > 0.0 &&
            !ReadScaleLabel(w.text.toStdString())) {
            const double room = 2.0 * std::min(middle - top, bottom - middle);
            const double thick = w.box.width();
            if (thick > labels + 1.0 || (thick < labels - 1.0 && w.box.height() * labels <= room * thick))
                faults.push_back(unit + " " + std::to_string(thick) + " pt thick beside labels " +
                                 std::to_string(labels) + " pt high");
        }
        if ((w.text == "s" || w.text == "次") && last != nullptr && w.box.top() >= plot.bottom() - 1 &&
            w.box.bottom() <= below + 1 &&
            (w.box.left() < last->box.right() - 0.5 || middle < last->box.top() - 2.0 ||
             middle > last->box.bottom() + 2.0))
            faults.push_back(unit + " at " + std::to_string(w.box.left()) + "," +
                             std::to_string(w.box.top()) + ", not after the last X label \"" +
                             last->text.toStdString() + "\" at " + std::to_string(last->box.right()) + "," +
                             std::to_string(last->box.top()));
    }
    return faults;
}

// The same on paper: each window printed by its context menu at every font,
// the history window at 4 and 8 bands a page and the curve window in
// 分布方式 too; no word over another, the Y labels of each plot on at least
// every other grid line it shows, each band's channel and the labels of both
// ends of its scale, and no label, channel name or time label
// smaller than at 11 pt where printed.
class FrameScaleLabelsOnPaperTest : public FrameScaleLabelsTest, public ::testing::WithParamInterface<QSize> {
protected:
    void ExpectReadableOnPaper(QSize frame) {
        m_frame->resize(frame);
        const Range& r = kRanges[2];
        ReadableColumns columns;
        SmallestTexts smallest;
        for (const FontChoice& fonts : kGrownFonts) {
            ASSERT_NO_FATAL_FAILURE(OpenWindows(fonts));
            CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
            CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
            const std::string size = fonts.Points();
            const std::string what = "printed at " + std::to_string(frame.width()) + "x" +
                                     std::to_string(frame.height()) + ", " + fonts.Told();
            Activate(curve);
            ShowRange(curve, r);
            const auto [curveWords, curvePage] = Printed(curve, "curve");
            const std::vector<QRect> curvePlots = PlotsOnPage(curvePage, ToQColor(kPlotBack).rgb());
            ASSERT_EQ(curvePlots.size(), 1u) << what;
            EXPECT_EQ(Joined(OverlappingWords(curveWords)), "") << what << ", curve window";
            columns.Expect(size, "curve window", PrintedColumn(curveWords, curvePlots, 0), kCurveLines, what);
            EXPECT_EQ(Joined(PrintedUnitFaults(curveWords, curvePlots, 0)), "") << what << ", curve window";
            Activate(history);
            for (const BandRoad& road : kBandRoads) {
                ASSERT_NO_FATAL_FAILURE(TakeBands(history, fonts, road));
                const int count = road.bands;
                ShowRange(history, r);
                const auto [bandWords, bandPage] = Printed(history, "history");
                const std::vector<QRect> bands = PlotsOnPage(bandPage, ToQColor(kPlotBack).rgb());
                ASSERT_EQ(int(bands.size()), count) << what;
                const std::string page = what + ", " + road.Told();
                EXPECT_EQ(Joined(OverlappingWords(bandWords)), "") << page;
                ExpectClearOfTheHeaderLine(bandWords, bandPage, bands.front(), page);
                for (std::size_t b = 0; b < bands.size(); ++b) {
                    const std::string band = std::to_string(count) + " bands, band " + std::to_string(b);
                    columns.Expect(size, band, PrintedColumn(bandWords, bands, b),
                                   EveryOtherLine(bandPage, bands[b], history.Model().m_Options.m_Grid),
                                   page);
                    int channels = 0;
                    for (const auto& [kind, word] : PrintedBandTexts(bandWords, bands, b)) {
                        smallest.Take(band + ", " + kind, word.box.height());
                        channels += kind == "channel" ? 1 : 0;
                    }
                    EXPECT_EQ(channels, 1) << page << ", " << band << ": channel";
                    EXPECT_EQ(Joined(PrintedUnitFaults(bandWords, bands, b)), "") << page << ", " << band;
                    ExpectBothEnds(
                        PrintedPlotLabels(bandWords, bands, b, r, history.Model().m_Options.m_nYGridCount),
                        page + ", " + band);
                }
                EXPECT_EQ(Joined(smallest.Faults(size)), "") << page;
            }
            ASSERT_NO_FATAL_FAILURE(ShowDistribution(curve));
            Activate(curve);
            const auto [namesWords, namesPage] = Printed(curve, "distribution");
            // The curve across the channels may part the plot's colour: one plot.
            std::vector<QRect> namesPlots = PlotsOnPage(namesPage, ToQColor(kPlotBack).rgb());
            ASSERT_GE(namesPlots.size(), 1u) << what << ", 分布方式";
            namesPlots = {namesPlots.front().united(namesPlots.back())};
            EXPECT_EQ(Joined(OverlappingWords(namesWords)), "") << what << ", 分布方式";
            int names = 0;
            for (const auto& [kind, word] : PrintedBandTexts(namesWords, namesPlots, 0))
                if (kind == "names below") {
                    ++names;
                    smallest.Take("分布方式, names", word.box.height());
                }
            EXPECT_GE(names, 2) << what << ", 分布方式: channel names";
            EXPECT_EQ(Joined(smallest.Faults(size)), "") << what << ", 分布方式";
            ASSERT_NO_FATAL_FAILURE(CloseWindows());
        }
    }
};

TEST_P(FrameScaleLabelsOnPaperTest, GrownFontsKeepTheLabelsReadable) {
    ExpectReadableOnPaper(GetParam());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FrameScaleLabelsOnPaperTest, kMainWindowSizes, SizeName);

} // namespace
