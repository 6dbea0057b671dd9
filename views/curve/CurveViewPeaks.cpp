// The curve view's peak list: the largest local maxima of the active curve,
// marked on it, listed in a box and written to a text file on request.
#include "views/curve/CurveViewWidget.h"

#include "model/AppSettings.h"
#include "model/ChannelNaming.h"
#include "platform/MessageBox.h"
#include "views/shared/GraphPaintTools.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

// Both ID_PEAK_LIST and ID_PEAK_OUTPUT depend on this test. They are offered only in the
// time-curve mode (show type 1), while the world holds data, the view shows stored data and the
// world is not sampling.
bool CCurveViewWidget::PeakCommandsEnabled() const {
    const CCurveViewModel& m = m_model;
    return m.m_nShowGraphType == 1 && m_world.HoldsData() && m.m_bStoredData && !m_world.bSampling;
}

void CCurveViewWidget::UpdatePeakList() {
    const CCurveViewModel& m = m_model;
    // A negative count from the options gives an empty list rather than a negative loop bound.
    const int K = std::max(m.m_nPeakListCount, 0);
    // The upper bound is kept at 0 or more, so std::clamp gets a valid range even when there are
    // no curves.
    const int active = std::clamp(m.m_nActiveLine, 0, std::max(int(m.m_Curves.size()) - 1, 0));
    if (!m.m_bStoredData || m.m_Curves.empty()) {
        // Live display: the entries only count.
        m_peaks = PeakList{};
        // Each placeholder entry is built from i, i and 0: K = 3 gives {0,0,0}, {1,1,0} and
        // {2,2,0}.
        for (int i = 0; i < K; ++i)
            m_peaks.entries.push_back({i, float(i), 0.0f});
        return;
    }
    const CCurveSeries& curve = m.m_Curves[std::size_t(active)];
    // The smallest of the three counts, so BuildPeakList never reads past either array: 500 points
    // with 480 times and 500 values gives 480.
    const int count = std::min({m.PointCount(), int(curve.m_Times.size()), int(curve.m_Values.size())});
    m_peaks = BuildPeakList(K, count, curve.m_Times.data(), curve.m_Values.data());
}

void CCurveViewWidget::OnPeakList() {
    CCurveViewModel& m = m_model;
    // The count is taken from the options on every toggle, so an edited peak count applies the
    // next time the list is shown.
    m.m_nPeakListCount = m.m_STRealViewOption.nPeakListCount;
    m.m_bPeakListShown = !m.m_bPeakListShown;
    if (m.m_bPeakListShown)
        UpdatePeakList();
    else
        m_peaks = PeakList{};
    Invalidate();
}

void CCurveViewWidget::PaintPeakMarkers(QPainter& painter) {
    const CCurveViewModel& m = m_model;
    if (!m.m_bPeakListShown || m.m_nShowGraphType != 1 || m.m_Curves.empty())
        return;
    // Curves are known to be non-empty here, so the range is valid.
    const int active = std::clamp(m.m_nActiveLine, 0, int(m.m_Curves.size()) - 1);
    const CCurveSeries& curve = m.m_Curves[std::size_t(active)];
    const int points = m.PointCount();
    const PlotRect& plot = m.GetPlotRect();
    painter.save();
    // The channel label and the scales outside the plot stay clear.
    painter.setClipRect(QRect(QPoint(plot.left, plot.top), QPoint(plot.right, plot.bottom)));
    // The markers take the pen of the active curve's slot among the eight style slots.
    painter.setPen(PenFromStyle(m.m_Options.m_PenStyle_Line[active % 8],
                                m.m_Options.m_PenWidth_Line[active % 8], m.m_Options.m_Line[active % 8]));
    const QFontMetrics metrics = painter.fontMetrics();
    for (int i = 0; i < m_peaks.found; ++i) {
        const PeakRecord& peak = m_peaks.entries[std::size_t(i)];
        // Entries outside the current point count are skipped, such as the placeholders or peaks
        // left from a longer window.
        if (peak.nIndex < 0 || peak.nIndex >= points)
            continue;
        const int x = curve.IndexToX(peak.nIndex), y = curve.YValueToPixel(peak.fValue);
        // Four strokes of about five pixels each way cross at (x, y) and form a star.
        painter.drawLine(x - 5, y - 5, x + 3, y + 3);
        painter.drawLine(x, y - 5, x, y + 5);
        painter.drawLine(x + 3, y - 3, x - 5, y + 5);
        painter.drawLine(x + 5, y, x - 5, y);
        // The number above the marker, or below it where the plot ends above.
        const QString number = QString::number(i + 1);
        // The baseline sits ten pixels above the point plus the descent, so the digits clear the
        // top of the star.
        const int above = y - 5 - 5 - metrics.descent();
        // If the digits would rise past plot.top, they go below the star instead. For example, y =
        // plot.top + 8 puts `above` under the top edge, so the baseline becomes y + 10 + ascent.
        const int baseline = above - metrics.ascent() < plot.top ? y + 5 + 5 + metrics.ascent() : above;
        painter.drawText(x - metrics.horizontalAdvance(number) / 2, baseline, number);
    }
    painter.restore();
}

// Returns 1 when the file is written. It returns 0 for an empty choice, a name with no base part,
// or a failed write; WriteTextFileCrLf reports the failure itself.
int CCurveViewWidget::SavePeakFile(const std::string& chosen) {
    const QFileInfo info(QString::fromStdString(chosen));
    if (chosen.empty() || info.completeBaseName().isEmpty())
        return 0;
    // Always the chosen title with ".txt", in the chosen folder.
    const std::string path = (info.absolutePath() + "/" + info.completeBaseName() + ".txt").toStdString();
    const CCurveViewModel& m = m_model;
    return WriteTextFileCrLf(path,
                             PeakFileText(m_peaks, m.m_Options.m_nXPrecision, m.m_Options.m_nYPrecision))
               ? 1
               : 0;
}

void CCurveViewWidget::OnPeakOutput() {
    if (!m_model.m_bPeakListShown || m_peaks.entries.empty())
        return;
    std::string path;
    // A set askPeakFilePath hook takes the place of the file dialog.
    if (askPeakFilePath)
        path = askPeakFilePath();
    else
        path = QFileDialog::getSaveFileName(this, QString::fromUtf8("保存峰值输出文件"), QString(),
                                            QString::fromUtf8("峰值输出文件 (*.txt)"))
                   .toStdString();
    // A cancelled dialog gives an empty path, which SavePeakFile turns away with 0.
    SavePeakFile(path);
}
