// The curve view's picture composed layer over layer: the screen's whole
// picture and the layers of theory values, sample marks, bookmarks, mark
// notes and distribution labels.
#include "views/curve/CurveViewWidget.h"

#include "datafiles/SampleFileFormat.h"
#include "project/ProjectDocument.h"
#include "views/shared/GraphPaintTools.h"

#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <cstdio>

// Copies the widget font and pins it to the pixel size QFontInfo resolves for it, never below 1,
// so the layers measure and draw text in pixels.
QFont CCurveViewWidget::PictureFont() const {
    QFont held = font();
    held.setPixelSize(std::max(QFontInfo(font()).pixelSize(), 1));
    return held;
}

// Turns the model's client PlotRect from edges into Qt's origin-and-size form: width is right
// minus left, so edges {0, 0, 640, 480} give QRect(0, 0, 640, 480).
QRect CCurveViewWidget::PictureRect() const {
    const PlotRect& client = m_model.GetClientRect();
    return QRect(client.left, client.top, client.right - client.left, client.bottom - client.top);
}

// Paints one frame in layers, in this order: the cached pixmap, cursors and peak markers, the
// legend, bookmarks and sample marks with their notes, and the text boxes. The pixmap is rebuilt
// when it is marked dirty or its size no longer matches the widget. m_noteRects and the
// painted-box lists are cleared on each pass and refilled by the layers that draw them, so they
// describe only this frame.
void CCurveViewWidget::DrawAll(QPainter& painter, int width, int height) {
    CCurveViewModel& m = m_model;
    // Frame, theory values and curves: the cached picture.
    if (m_bCacheDirty || m_cache.size() != size())
        RebuildCache();
    painter.drawPixmap(QPoint(0, 0), m_cache, QRect(0, 0, width, height));
    painter.setFont(PictureFont());
    // While sampling, the cursor is moved to the newest point before it is drawn.
    // FollowLatestPoint acts only when follow is on and the cursor type is 1 or 2.
    if (m.m_bSampling)
        m.FollowLatestPoint();
    if (CurvesShown()) {
        PaintCursors(painter);
        PaintPeakMarkers(painter);
    }
    PaintLegend(painter);
    // Cleared before the marks layer so that hit tests see only the notes drawn in this frame;
    // DrawSampleMarkNotes refills it.
    m_noteRects.clear();
    // Marks are drawn only for stored data shown as time curves (graph type 1) and never while
    // sampling. At least one curve is needed because the tab layer reads the front curve.
    if (m.m_bStoredData && !m.m_bSampling && m.m_nShowGraphType == 1 && !m.m_Curves.empty()) {
        if (!m_bookmarks.Samples().empty())
            DrawBookmarks(painter);
        if (m_bMarksShown && m_sampleMarks.GetCount() > 0) {
            DrawSampleMarks(painter);
            DrawSampleMarkNotes(painter);
        }
    }
    // The boxes last: nothing drawn over their text.
    m_paintedBoxes.clear();
    m_paintedBoxKinds.clear();
    if (CurvesShown())
        PaintTextBoxes(painter, m_paintedBoxes, m_paintedBoxKinds);
}

// Draws each curve's theory values across the current window, clipped to the plot. Window point j
// reads value first+j and lands at plot.left + j*step. With fewer than 2 window points it spreads
// 256 points; for example, a plot 510 px wide with 256 points gives a step of 2.0. Gap values are
// skipped, so the polyline joins the points on either side of a gap. Only curves that have a
// theory vector are drawn, and pen style, width and colour cycle over 8 slots.
void CCurveViewWidget::DrawTheoryCurves(QPainter& painter) {
    const CCurveViewModel& m = m_model;
    const PlotRect& plot = m.GetPlotRect();
    const int points = m.PointCount() < 2 ? 256 : m.PointCount();
    const double step = double(plot.right - plot.left) / double(points - 1);
    const int first = std::max(m.m_nFirstSample, 0);
    painter.save();
    painter.setClipRect(QRect(QPoint(plot.left, plot.top), QPoint(plot.right, plot.bottom)));
    for (int c = 0; c < int(m.m_Curves.size()) && c < int(m.m_TheoryValues.size()); ++c) {
        const std::vector<float>& values = m.m_TheoryValues[std::size_t(c)];
        const CCurveSeries& curve = m.m_Curves[std::size_t(c)];
        painter.setPen(PenFromStyle(m.m_Options.m_PenStyle_Line[c % 8], m.m_Options.m_PenWidth_Line[c % 8],
                                    m.m_Options.m_Line[c % 8]));
        QPolygon line;
        for (int j = 0; j < points && std::size_t(first + j) < values.size(); ++j) {
            const float value = values[std::size_t(first + j)];
            if (IsNotAValue(value))
                continue;
            line.append(QPoint(plot.left + int(j * step), curve.YValueToPixel(value)));
        }
        // A single valid point gets only its 4x4 marker box, with no line.
        if (line.size() > 1)
            painter.drawPolyline(line);
        for (const QPoint& p : line)
            painter.drawRect(p.x() - 2, p.y() - 2, 4, 4);
    }
    painter.restore();
}

// Draws a filled tab above the plot for each listed sample inside the window, at the x of its
// window index on the front curve. right is the tab's reach to the right of that x. Numbered tabs
// carry their 1-based position in the list, not the sample number.
void CCurveViewWidget::DrawMarkTabs(QPainter& painter, const std::vector<int>& samples, const QColor& fill,
                                    int right, bool numbered) {
    const CCurveViewModel& m = m_model;
    const PlotRect& plot = m.GetPlotRect();
    const CCurveSeries& curve = m.m_Curves.front();
    const int first = m.m_nFirstSample;
    const QFontMetrics metrics(painter.font());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(fill);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The window's last sample (first + count) still carries its tab.
        if (samples[i] < first || samples[i] > first + m.PointCount())
            continue;
        const int x = curve.IndexToX(samples[i] - first);
        // On paper the tabs are three times as wide and stand 30 units above the plot.
        if (m_bPrinting)
            painter.drawRect(QRect(QPoint(x - 12, plot.top - 30), QPoint(x + 3 * right, plot.top)));
        else
            painter.drawRect(QRect(QPoint(x - 4, 0), QPoint(x + right, plot.top)));
        if (numbered)
            painter.drawText(x + 6, metrics.ascent(), QString::number(int(i) + 1));
    }
    // Resets the brush so later layers are not filled with the tab colour.
    painter.setBrush(Qt::NoBrush);
}

// Collects the marks' sample numbers and draws them as red, numbered tabs reaching 5 px right of
// their x.
void CCurveViewWidget::DrawSampleMarks(QPainter& painter) {
    std::vector<int> samples;
    for (const SampleMark& mark : m_sampleMarks)
        samples.push_back(mark.nValue);
    DrawMarkTabs(painter, samples, Qt::red, 5, true);
}

// Bookmarks are drawn as blue tabs without numbers, reaching 4 px right of their x.
void CCurveViewWidget::DrawBookmarks(QPainter& painter) {
    DrawMarkTabs(painter, m_bookmarks.Samples(), Qt::blue, 4, false);
}

// For each mark inside the window that has text, draws three things: a square on the active
// curve's value at that sample, a pale yellow box holding the text lines, and a line from the
// square to the box's near side. The box grown by 4 px is stored in m_noteRects. The active line
// is clamped into the curve list, so at least one curve must exist.
void CCurveViewWidget::DrawSampleMarkNotes(QPainter& painter) {
    const CCurveViewModel& m = m_model;
    const PlotRect& plot = m.GetPlotRect();
    const int active = std::clamp(m.m_nActiveLine, 0, int(m.m_Curves.size()) - 1);
    const CCurveSeries& curve = m.m_Curves[std::size_t(active)];
    const int first = m.m_nFirstSample;
    const QFontMetrics metrics(painter.font());
    int shown = 0;
    for (const SampleMark& mark : m_sampleMarks) {
        const int index = mark.nValue - first;
        // An index equal to PointCount() is accepted, matching the tabs' window; its value is read
        // from the last point below.
        if (index < 0 || index > m.PointCount() || mark.strText.empty())
            continue;
        const QStringList lines = QString::fromStdString(mark.strText).split('\n');
        int textWidth = 0;
        for (const QString& line : lines)
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        // The boxes stand in steps below the plot's top, beside their marks:
        // right of a mark, or left of it where the plot ends first, so that a
        // note is never cut at the window's edge nor drawn over the legend.
        const int x = curve.IndexToX(index);
        // The vertical offset cycles through five rows, so the sixth note returns to row 0. With a
        // 16 px line height, the rows start at plot.top + 8, 34, 60, 86 and 112.
        QRect box(x + 12, plot.top + 8 + (shown++ % 5) * (metrics.height() + 10), textWidth + 8,
                  metrics.height() * int(lines.size()) + 6);
        if (box.right() + 3 > plot.right)
            box.moveRight(x - 12);
        // Whichever side it moved to, the box is kept at least 3 px inside the plot's left edge.
        box.moveLeft(std::max(box.left(), plot.left + 3));
        m_noteRects.push_back(box.adjusted(-4, -4, 4, 4));
        // A gap value puts the square on the plot's top edge instead of on the curve.
        const float value = m.PointValue(active, std::min(index, m.PointCount() - 1));
        const QPoint point(x, IsNotAValue(value) ? plot.top : curve.YValueToPixel(value));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(point.x() - 3, point.y() - 3, 6, 6);
        // The leader ends at the box's left edge when the box lies right of the mark, otherwise at
        // its right edge, in both cases at mid-height.
        painter.drawLine(point,
                         QPoint(box.left() > x ? box.left() : box.right(), box.top() + box.height() / 2));
        painter.setBrush(QColor(255, 255, 225));
        painter.drawRect(box);
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < int(lines.size()); ++i)
            painter.drawText(box.left() + 4, box.top() + 3 + metrics.ascent() + i * metrics.height(),
                             lines[i]);
        // The dotted outline is drawn on screen only, never on printed output.
        if (!m_bPrinting) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(box.adjusted(-2, -2, 2, 2));
        }
    }
}

// Writes one label per curve: the batch's time text read from the status file, followed by the
// 1-based batch number in brackets. Labels sit in eight columns across the top of the plot, so a
// ninth curve starts a second row. A curve gets a label only if it also has a selection slot.
// save/restore returns the font and pen afterwards.
void CCurveViewWidget::DrawDistributionLabels(QPainter& painter) {
    const CCurveViewModel& m = m_model;
    const PlotRect& plot = m.GetPlotRect();
    painter.save();
    painter.setFont(PictureFont());
    const QFontMetrics metrics(painter.font());
    const double eighth = double(plot.right - plot.left) / 8.0;
    for (int c = 0; c < int(m.m_Curves.size()) && c < int(m.m_nSelIndex_Group.size()); ++c) {
        // The batch the curve was read from (automatic: the window's samples in turn).
        const int batch =
            m.IsManualDistribution() ? m.m_nSelIndex_Group[std::size_t(c)] : m.m_nFirstSample + c;
        // 16 bytes are enough for the bracket, a signed int of up to 11 characters, the closing
        // bracket, two spaces and the terminator.
        char number[16];
        std::snprintf(number, sizeof number, "[%d]  ", batch + 1);
        const std::string text = CQV7411N_NewFrameDoc::GetSampleTimeText(m_world.statusPath, batch) + number;
        painter.setPen(ToQColor(m.m_Options.m_Line[c % 8]));
        painter.drawText(plot.left + int((c % 8) * eighth),
                         plot.top + 2 + metrics.ascent() + (c / 8) * metrics.height(),
                         QString::fromStdString(text));
    }
    painter.restore();
}
