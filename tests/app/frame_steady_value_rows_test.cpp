// A steady reading in the curve and history windows, the common picture of
// a quasi-static test: every channel of the simulated cases streams one
// value, below 0, exactly 0 or above it. During the run, after it and on
// the printed page, the row each window draws the value on reads, by the
// scale labels beside it, the value the cases sent: with 自动刻度, and on a
// fixed range about it (below 0, one that does not reach 0).
#include "FrameCommandIds.h"
#include "FrameHistoryWindow.h"
#include "FrameRunFixture.h"
#include "GraphSheetChoices.h"
#include "PrintedPlots.h"
#include "ScaleLabelReading.h"

#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/history/PropHistoryViewSheet.h"
#include "views/shared/GraphPaintTools.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The plots' background in the test's windows, seen nowhere else on a page.
constexpr COLORREF kPlotBack = 0xD8E8F8;
// The reading every channel streams, the value the windows show of it
// under the voltage conversion ((reading - 100) x 0.5, in thousandths), and
// a fixed range about it that 图形属性 takes.
struct SteadyCase {
    const char* name;
    std::int32_t reading;
    double value;
    const char* fixedTop;
    const char* fixedBottom;
};

// A scale label: the row of the grid line it names and the value it reads.
struct LabelledRow {
    double row;
    double value;
};

// The rows of a picture within the rectangle painted in one of the curves'
// colours, top down.
std::vector<int> CurveRows(const QImage& picture, const QRect& plot, const CGraphDisplayOptions& o) {
    std::vector<QRgb> colours;
    for (const COLORREF line : o.m_Line)
        colours.push_back(ToQColor(line).rgb());
    std::vector<int> rows;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left() + 2; x < plot.right() - 1; ++x)
            if (picture.valid(x, y) && std::count(colours.begin(), colours.end(), picture.pixel(x, y)) > 0) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Labels top down with the rows they stand for.
std::vector<LabelledRow> TopDown(const std::vector<std::pair<double, std::string>>& labels) {
    std::vector<LabelledRow> rows;
    for (const auto& [row, text] : labels)
        rows.push_back({row, ReadScaleLabel(text)->value});
    std::sort(rows.begin(), rows.end(),
              [](const LabelledRow& a, const LabelledRow& b) { return a.row < b.row; });
    return rows;
}

// The Y labels a window painted within its client or band, each at the row
// of the grid line nearest its middle.
std::vector<LabelledRow> PaintedLabels(const std::vector<PanelText>& texts, const PlotRect& client,
                                       const PlotRect& plot, const CGraphDisplayOptions& o) {
    const int height = QFontMetrics(FontFromLogFont(o.m_lftYScale)).height();
    const int n = std::max(o.m_nYGridCount, 1);
    const double spacing = double(plot.bottom - plot.top) / n;
    std::vector<std::pair<double, std::string>> labels;
    for (const PanelText& t : texts)
        if (t.font == kFontYScale && t.y >= client.top && t.y < client.bottom && ReadScaleLabel(t.text)) {
            const double middle = t.y + height * t.scale / 2.0;
            const int line = std::clamp(int(std::lround((middle - plot.top) / spacing)), 0, n);
            labels.push_back({plot.top + std::lround(line * spacing), t.text});
        }
    return TopDown(labels);
}

// Where the rows a curve is drawn on read, by the labels beside them (on
// the line through the top and the bottom label), another value than the
// one sent, by more than two rows' worth; empty when they read it.
std::string ReadOtherThanSent(double sent, const std::vector<int>& rows,
                              const std::vector<LabelledRow>& labels) {
    if (labels.size() < 2)
        return "fewer than two labels";
    if (rows.empty())
        return "no curve";
    const LabelledRow &top = labels.front(), &bottom = labels.back();
    const double perRow = (bottom.value - top.value) / std::max(bottom.row - top.row, 1.0);
    std::ostringstream faults;
    for (const int row : {rows.front(), rows.back()}) {
        const double read = top.value + (row - top.row) * perRow;
        if (std::fabs(read - sent) > 2.0 * std::fabs(perRow))
            faults << sent << " drawn on row " << row << ", which the labels read as " << read << " ("
                   << top.value << " on row " << top.row << ", " << bottom.value << " on row " << bottom.row
                   << "); ";
    }
    return faults.str();
}

QRect ToQRect(const PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

class FrameSteadyValueTest : public FrameRunTest, public ::testing::WithParamInterface<SteadyCase> {
protected:
    // Every channel streams the steady reading.
    SineWave Waveform() const override { return {1, 0, GetParam().reading}; }

    // The curve window and the history window from the window menu, both
    // with 自动刻度 from their context menus.
    void OpenWindows() {
        QAction* curveItem = MenuItem("窗口", ID_NEW_REALTIME_WINDOW);
        ASSERT_NE(curveItem, nullptr);
        curveItem->trigger();
        ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
        m_curve = CCurveViewWidget::CurveViews().front();
        if (m_curve->Model().m_Options.m_nScareType != 1) {
            ASSERT_TRUE(TriggerContextItem(*m_curve, ID_AUTO_SCALE));
        }
        ASSERT_EQ(m_curve->Model().m_Options.m_nScareType, 1);
        m_history = OpenAutoScaledHistory(MenuItem("窗口", ID_NEW_HISTORY_WINDOW));
        ASSERT_NE(m_history, nullptr);
        ASSERT_EQ(m_history->Model().m_Options.m_nScareType, 1);
        m_curve->Model().m_Options.m_clrDataLineBack = kPlotBack;
        m_history->Model().m_Options.m_clrDataLineBack = kPlotBack;
    }

    // 图形属性 of the window: a fixed Y range.
    template <class View> static void TakeFixedRange(View& view, const char* top, const char* bottom) {
        view.runPropertySheet = [top, bottom](auto& sheet) {
            sheet.ScaleButton(2)->click();
            sheet.CoordEdit(0)->setText(top);
            sheet.CoordEdit(1)->setText(bottom);
            sheet.Ok();
            return sheet.result();
        };
        ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
        view.Model().m_Options.m_clrDataLineBack = kPlotBack;
    }

    // On the screen: the curve window's plot and every band of the history.
    void ExpectOnTheirRowsOnScreen(const std::string& what) {
        BringWindowToFront(*m_frame->GetMdiArea(), *m_curve);
        const QImage curvePicture = m_curve->grab().toImage();
        const CCurveViewModel& cm = m_curve->Model();
        EXPECT_EQ(ReadOtherThanSent(
                      GetParam().value, CurveRows(curvePicture, ToQRect(cm.GetPlotRect()), cm.m_Options),
                      PaintedLabels(m_curve->PaintedTexts(), {0, 0, m_curve->width(), m_curve->height()},
                                    cm.GetPlotRect(), cm.m_Options)),
                  "")
            << "curve window, " << what;

        BringWindowToFront(*m_frame->GetMdiArea(), *m_history);
        const QImage bandPicture = m_history->grab().toImage();
        const CHistoryViewModel& hm = m_history->Model();
        for (int b = 0; b < hm.m_nBandsPerPage; ++b) {
            const HistoryBand& band = hm.m_Bands[std::size_t(b)];
            EXPECT_EQ(ReadOtherThanSent(GetParam().value,
                                        CurveRows(bandPicture, ToQRect(band.series.m_rcPlot), hm.m_Options),
                                        PaintedLabels(m_history->PaintedTexts(), band.rcBand,
                                                      band.series.m_rcPlot, hm.m_Options)),
                      "")
                << "history band " << b << ", " << what;
        }
    }

    // On the printed page of each window, every plot.
    void ExpectOnTheirRowsOnPaper(const std::string& what) {
        const auto expectPage = [&](auto& view, const char* name, int plotCount) {
            BringWindowToFront(*m_frame->GetMdiArea(), view);
            const auto [words, page] = PrintedByContextMenu(m_frame, view, m_scratch.File(name));
            const std::vector<QRect> plots = PlotsOnPage(page, ToQColor(kPlotBack).rgb());
            ASSERT_EQ(int(plots.size()), plotCount) << name << ", " << what;
            for (std::size_t p = 0; p < plots.size(); ++p)
                EXPECT_EQ(
                    ReadOtherThanSent(GetParam().value,
                                      CurveRows(page, plots[p].adjusted(0, -1, 0, 1), view.Model().m_Options),
                                      TopDown(PrintedLabelWords(words, plots, p))),
                    "")
                    << name << ", plot " << p << ", " << what;
        };
        expectPage(*m_curve, "curve.pdf", 1);
        expectPage(*m_history, "history.pdf", m_history->Model().m_nBandsPerPage);
    }

    CCurveViewWidget* m_curve = nullptr;
    CHistoryViewWidget* m_history = nullptr;
};

TEST_P(FrameSteadyValueTest, ASteadyValueIsDrawnOnTheRowItsLabelsName) {
    const SteadyCase& c = GetParam();
    FindCasesAndPrepareProject();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_NO_FATAL_FAILURE(OpenWindows());
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return g_bSampling.load() != 0 && m_history->IsLive() && m_history->Model().m_nValidCount >= 8 &&
                   m_curve->IsLive() && m_curve->Model().PointCount() >= 8;
        },
        30000));
    ASSERT_NEAR(m_history->Model().m_Bands[0].series.m_Values[0], c.value, 1e-3);
    ExpectOnTheirRowsOnScreen("during the run, 自动刻度");
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    ExpectOnTheirRowsOnScreen("the stored run, 自动刻度");
    ExpectOnTheirRowsOnPaper("the stored run, 自动刻度");

    ASSERT_NO_FATAL_FAILURE(TakeFixedRange(*m_curve, c.fixedTop, c.fixedBottom));
    ASSERT_NO_FATAL_FAILURE(TakeFixedRange(*m_history, c.fixedTop, c.fixedBottom));
    const std::string fixed = std::string("the stored run, ") + c.fixedTop + " to " + c.fixedBottom;
    ExpectOnTheirRowsOnScreen(fixed);
    ExpectOnTheirRowsOnPaper(fixed);
}

// Below 0 on a range that does not reach it, exactly 0, and above 0.
INSTANTIATE_TEST_SUITE_P(Values, FrameSteadyValueTest,
                         ::testing::Values(SteadyCase{"Negative", -2000900, -1000.5, "-1000", "-1001"},
                                           SteadyCase{"Zero", 100, 0.0, "1", "-1"},
                                           SteadyCase{"Positive", 81100, 40.5, "41", "40"}),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) { return info.param.name; });

} // namespace
