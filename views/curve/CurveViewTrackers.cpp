// The curve view's three trackers: the cursor read-out, the statistics box
// and the peak list, laid out together and drawn over the rest of the
// picture, and moved with the mouse.
#include "views/curve/CurveViewWidget.h"

#include "model/ChannelNaming.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Boxes are confined to one pixel inside the plot on every side.
QRect CCurveViewWidget::TextBoxBounds() const {
    // Inside the plot: the channel label above it, the scales left of and
    // below it and the legend's squares right of it stay in sight.
    const PlotRect& plot = m_model.GetPlotRect();
    return QRect(QPoint(plot.left + 1, plot.top + 1), QPoint(plot.right - 1, plot.bottom - 1));
}

// Returns a reference to the model's stored corner, so assigning to it moves the box. Any kind
// other than the readout or statistics box maps to the peak-list box.
std::array<int, 2>& CCurveViewWidget::TrackerPlace(int kind) {
    CCurveViewModel& m = m_model;
    return kind == kReadoutTracker      ? m.m_CursorBox
           : kind == kStatisticsTracker ? m.m_StatisticBox
                                        : m.m_PeakListBox;
}

QPoint CCurveViewWidget::TrackerCorner(const std::array<int, 2>& place) const {
    const QPoint at(place[0], place[1]);
    // Stored corners are screen coordinates; when printing they are carried onto the page's plot.
    return m_bPrinting ? OnPaper(at) : at;
}

// Maps a point linearly from the screen plot saved in m_screenPlot onto the current plot. With a
// screen plot from 50 to 450 and a paper plot from 100 to 900, x = 250 gives 100 + 200·800/400 =
// 500.
QPoint CCurveViewWidget::OnPaper(QPoint at) const {
    const PlotRect& paper = m_model.GetPlotRect();
    const PlotRect& screen = m_screenPlot;
    const auto carry = [](int at, int from, int to, int paperFrom, int paperTo) {
        // A span of at least 1 prevents a division by zero when the screen plot has collapsed.
        const double span = std::max(to - from, 1);
        return paperFrom + int(std::lround((at - from) * double(paperTo - paperFrom) / span));
    };
    return QPoint(carry(at.x(), screen.left, screen.right, paper.left, paper.right),
                  carry(at.y(), screen.top, screen.bottom, paper.top, paper.bottom));
}

void CCurveViewWidget::PutBoxesAsOnScreen(const std::vector<TextBoxRequest>& requests,
                                          const std::vector<int>& kinds, std::vector<FittedTextBox>& laid,
                                          const QPaintDevice* device) const {
    // Only boxes already painted on screen are replaced, with their screen layout carried to the
    // paper corner; the rest keep the page layout.
    for (std::size_t i = 0; i < requests.size() && i < laid.size(); ++i) {
        const auto shown = std::find(m_paintedBoxKinds.begin(), m_paintedBoxKinds.end(), kinds[i]);
        if (shown == m_paintedBoxKinds.end())
            continue; // not on the screen yet: laid out for the page
        const FittedTextBox& screen = m_paintedBoxes[std::size_t(shown - m_paintedBoxKinds.begin())];
        laid[i] =
            CarriedTextBox(screen, requests[i].lines, OnPaper(screen.box.topLeft()), TextBoxBounds(), device);
    }
}

// Builds up to three requests, in the order readout, statistics, peak list. `kinds` gains one
// entry per request, in the same order.
std::vector<TextBoxRequest> CCurveViewWidget::TextBoxRequests(std::vector<int>& kinds) {
    CCurveViewModel& m = m_model;
    const PlotRect& plot = m.GetPlotRect();
    std::vector<TextBoxRequest> requests;
    const auto add = [&](int kind, std::vector<std::string> lines, QPoint own, bool atRight,
                         TextBoxStyle style) {
        const std::array<int, 2>& place = TrackerPlace(kind);
        // A corner of (0, 0) means the box was never dragged, so its own default corner and right
        // alignment apply. A dragged box keeps its stored left corner.
        const bool placed = place[0] != 0 || place[1] != 0;
        requests.push_back(
            {std::move(lines), placed ? TrackerCorner(place) : own, atRight && !placed, std::move(style)});
        kinds.push_back(kind);
    };
    if (m.m_nCursorType > 0) {
        // A sample interval that is not positive falls back to a step of 1.
        const double step = m.m_fSampleInterval > 0.0f ? double(m.m_fSampleInterval) : 1.0;
        add(kReadoutTracker, m.BuildCursorReadouts(step), QPoint(plot.left + 4, plot.top + 4), false,
            ReadoutBoxStyle(m.m_Options, false));
    }
    // Unless moved, the statistics box stands in the plot's top right corner, whatever its font.
    if (m.m_STRealViewOption.nStatistics != 0)
        add(kStatisticsTracker, m.BuildStatisticsLines(), QPoint(plot.right - 4, plot.top + 4), true,
            ReadoutBoxStyle(m.m_Options, true));
    if (m.m_bPeakListShown && m.m_nShowGraphType == 1 && !m.m_Curves.empty()) {
        const int active = std::clamp(m.m_nActiveLine, 0, int(m.m_Curves.size()) - 1);
        // The box lists the active channel's name, a header row, then one line per peak.
        std::vector<std::string> lines{FormatChannelName(m.CurveChannel(active)), "Peak#\tX\tY"};
        for (const std::string& line : PeakListBoxLines(m_peaks, m.PointCount(), m.m_Options.m_nXPrecision,
                                                        m.m_Options.m_nYPrecision, m.m_bStoredData))
            lines.push_back(line);
        TextBoxStyle style = ReadoutBoxStyle(m.m_Options, true, true);
        const int lineHeight = QFontMetrics(style.font).height();
        // By default the box stands at the bottom left, raised by one line more than it holds. For
        // example, 10 lines at a height of 14 put it 154 pixels above plot.bottom - 4.
        const QPoint own(plot.left + 4, plot.bottom - 4 - lineHeight * int(lines.size() + 1));
        add(kPeakListTracker, std::move(lines), own, false, std::move(style));
    }
    return requests;
}

void CCurveViewWidget::PaintTextBoxes(QPainter& painter, std::vector<FittedTextBox>& boxes,
                                      std::vector<int>& kinds) {
    boxes.clear();
    kinds.clear();
    std::vector<int> requested;
    const std::vector<TextBoxRequest> requests = TextBoxRequests(requested);
    // Boxes are laid out around m_noteRects, which printing clears.
    std::vector<FittedTextBox> laid =
        LayOutTextBoxes(requests, TextBoxBounds(), painter.device(), m_noteRects);
    // On paper, boxes seen on screen keep the screen's shape and relative place.
    if (m_bPrinting)
        PutBoxesAsOnScreen(requests, requested, laid, painter.device());
    for (std::size_t i = 0; i < laid.size(); ++i) {
        // A box the layout left without lines is neither painted nor listed, so boxes and kinds
        // stay parallel.
        if (laid[i].lines.empty())
            continue;
        PaintFittedTextBox(painter, laid[i], requests[i].style);
        boxes.push_back(std::move(laid[i]));
        kinds.push_back(requested[i]);
    }
}

// Searches the boxes from the last screen paint and returns the first whose frame holds the point,
// or -1.
int CCurveViewWidget::TrackerAt(QPoint point) const {
    for (std::size_t i = 0; i < m_paintedBoxes.size(); ++i)
        if (TextBoxFrame(m_paintedBoxes[i]).contains(point))
            return m_paintedBoxKinds[i];
    return -1;
}

void CCurveViewWidget::DragTrackerTo(QPoint point) {
    // A tracker no longer painted cannot be moved.
    const auto painted = std::find(m_paintedBoxKinds.begin(), m_paintedBoxKinds.end(), m_nDraggedTracker);
    if (painted == m_paintedBoxKinds.end())
        return;
    const QRect frame = TextBoxFrame(m_paintedBoxes[std::size_t(painted - m_paintedBoxKinds.begin())]);
    const QRect bounds = TextBoxBounds();
    // The corner keeps the distance from the pointer measured at the press.
    const QPoint corner = point - m_dragOffset;
    // Kept inside the plot, so that the place stored is the place painted.
    const int left =
        std::clamp(corner.x(), bounds.left(), std::max(bounds.right() + 1 - frame.width(), bounds.left()));
    const int top =
        std::clamp(corner.y(), bounds.top(), std::max(bounds.bottom() + 1 - frame.height(), bounds.top()));
    // The place is stored in the model, so later paints and prints use it.
    TrackerPlace(m_nDraggedTracker) = {left, top};
    update();
}
