// The information view, its layout rules and the child window's splitter.
#include "views/history/ShowInfoView.h"

#include "datafiles/ExportTextWriter.h"
#include "model/ChannelNaming.h"

#include <QComboBox>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A row shows at most four lines, in the order name, value, unit, description, and kLabels holds
// one label per line in that order; Paint draws label k beside text line k.
constexpr int kMaxLines = 4;
const char* const kLabels[kMaxLines] = {"测 点 号", "当 前 值", "单    位", "描    述"};

} // namespace

std::vector<InfoRowRect> InfoRowRects(int height, int rows) {
    std::vector<InfoRowRect> rects;
    // n keeps the division off zero; with zero rows the loop runs no times and the result is
    // empty. Height 100 over 3 rows gives 0..33, 33..67 and 67..100, since lround(33.33) is 33 and
    // lround(66.67) is 67. Neighbouring rows share their boundary, so the rows cover the whole
    // height.
    const int n = std::max(rows, 1);
    for (int i = 0; i < rows; ++i)
        rects.push_back(
            {int(std::lround(double(i) * height / n)), int(std::lround(double(i + 1) * height / n))});
    return rects;
}

int InfoLinesByWidth(int width, double scale) {
    // The limits are strict and scale multiplies them: at scale 1 a width of 80 gives 3 lines and
    // 81 gives 4.
    if (width > 80 * scale)
        return 4;
    if (width > 60 * scale)
        return 3;
    if (width > 40 * scale)
        return 2;
    return 1;
}

int InfoLinesByHeight(int rowHeight, int textHeight) {
    int lines = kMaxLines;
    // Lines are dropped from four until each line's integer share of the row reaches the text
    // height, but never below one. A row of 50 with text 16: 50/4 is 12, which is too small, and
    // 50/3 is 16, so the result is 3.
    while (lines > 1 && rowHeight / lines < textHeight)
        --lines;
    return lines;
}

int SnapInfoColumn(int width, bool& hide) {
    // The width is capped at 202 even when hide is set, so callers look at hide first.
    hide = width < 20;
    return std::min(width, 202);
}

CShowInfoView::CShowInfoView(QWidget* parent) : QWidget(parent), m_pList(new QComboBox(this)) {
    setObjectName("CShowInfoView");
    m_pList->setGeometry(1, 1, 50, 30);
    m_pList->hide();
    // The column starts with four rows for channels 0..3 at value 0 until SetRows replaces them.
    for (int i = 0; i < 4; ++i)
        m_rows.push_back({i, 0.0f});
    connect(m_pList, &QComboBox::activated, this, [this](int index) {
        // A malformed entry gives channel -1.
        const int id = ParseChannelName(m_pList->itemText(index).toStdString());
        m_pList->hide();
        // The row index is checked again because SetRows may have shrunk m_rows while the list was
        // open.
        if (m_nListRow < 0 || m_nListRow >= int(m_rows.size()))
            return;
        m_rows[std::size_t(m_nListRow)].nChannel = id;
        if (onChannelChosen)
            onChannelChosen(m_nListRow, id);
        update();
    });
}

void CShowInfoView::SetRows(const std::vector<HistoryInfoRow>& rows, int precision) {
    m_rows = rows;
    // The precision is held to 0..12 before FixedText uses it.
    m_nPrecision = std::clamp(precision, 0, 12);
    update();
}

std::vector<std::string> CShowInfoView::RowTexts(int row) const {
    // This uses the widget's own size and font, which is the screen layout.
    return RowTexts(row, size(), fontMetrics().height());
}

std::vector<std::string> CShowInfoView::RowTexts(int row, const QSize& area, int textHeight) const {
    std::vector<std::string> texts;
    if (row < 0 || row >= int(m_rows.size()))
        return texts;
    const HistoryInfoRow& r = m_rows[std::size_t(row)];
    const std::vector<InfoRowRect> rects = InfoRowRects(area.height(), int(m_rows.size()));
    // The line count is the smaller of the width and height limits. All four texts are built, then
    // resize cuts them to that count, so a narrow or low row keeps only the name.
    const int lines =
        std::min(InfoLinesByWidth(area.width()),
                 InfoLinesByHeight(rects[std::size_t(row)].bottom - rects[std::size_t(row)].top, textHeight));
    texts.push_back(r.nChannel >= 0 ? FormatChannelName(r.nChannel) : std::string());
    texts.push_back(FixedText(double(r.fValue), m_nPrecision));
    texts.push_back(channelUnit && r.nChannel >= 0 ? channelUnit(r.nChannel) : std::string());
    texts.push_back(channelDescription && r.nChannel >= 0 ? channelDescription(r.nChannel) : std::string());
    texts.resize(std::size_t(lines));
    return texts;
}

bool CShowInfoView::ClickAt(int x, int y) {
    const std::vector<InfoRowRect> rects = InfoRowRects(height(), int(m_rows.size()));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const int lines = InfoLinesByHeight(rects[i].bottom - rects[i].top, fontMetrics().height());
        const int lineHeight = (rects[i].bottom - rects[i].top) / std::max(lines, 1);
        // Only a row's top line, the name line, reacts. Its height is computed as in painting,
        // from the row's height-based line count.
        if (y < rects[i].top || y >= rects[i].top + lineHeight || x < 0 || x >= width())
            continue;
        m_nListRow = int(i);
        m_pList->clear();
        const std::vector<int> measured = measuredChannels ? measuredChannels() : std::vector<int>{};
        // selected stays -1 when the row's channel is not among the measured ones, so the list
        // opens with no current entry.
        int selected = -1;
        for (std::size_t k = 0; k < measured.size(); ++k) {
            m_pList->addItem(QString::fromStdString(FormatChannelName(measured[k])));
            if (measured[k] == m_rows[i].nChannel)
                selected = int(k);
        }
        m_pList->setCurrentIndex(selected);
        // The list covers the name line across the full width and is 10 pixels taller.
        m_pList->setGeometry(0, rects[i].top, width(), lineHeight + 10);
        m_pList->show();
        m_pList->setFocus();
        return true;
    }
    return false;
}

void CShowInfoView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    Paint(painter, size());
}

void CShowInfoView::Paint(QPainter& painter, const QSize& area) const {
    // The font held at its screen height in pixels: a printer's resolution
    // does not grow it.
    QFont held = font();
    held.setPixelSize(std::max(QFontInfo(font()).pixelSize(), 1));
    const QFontMetrics metrics(held);
    painter.save();
    painter.setFont(held);
    painter.fillRect(QRect(QPoint(0, 0), area), Qt::white);
    const std::vector<InfoRowRect> rects = InfoRowRects(area.height(), int(m_rows.size()));
    const int labelWidth = metrics.horizontalAdvance(QString::fromUtf8(kLabels[0]));
    // The labels take 0.4 of the width when the width is more than twice theirs.
    const int width = area.width();
    const int labels = width > 2 * labelWidth ? int(width * 0.4) : 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The outline is one pixel short on the right and bottom, so it lies inside the row's own
        // pixels.
        const QRect row(0, rects[i].top, width - 1, rects[i].bottom - rects[i].top - 1);
        painter.setPen(Qt::black);
        painter.drawRect(row);
        const std::vector<std::string> texts = RowTexts(int(i), area, metrics.height());
        // Each shown text gets an equal share of the row's height.
        const int lineHeight = row.height() / std::max(int(texts.size()), 1);
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const int top = row.top() + int(k) * lineHeight;
            if (labels > 0)
                painter.drawText(QRect(0, top, labels, lineHeight), Qt::AlignCenter,
                                 QString::fromUtf8(kLabels[k]));
            painter.drawText(QRect(labels, top, width - labels, lineHeight),
                             Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(texts[k]));
        }
    }
    painter.restore();
}

void CShowInfoView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint().x(), event->position().toPoint().y());
}

void CShowInfoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The open list is hidden on a resize, because the row it was placed over has moved.
    m_pList->hide();
}

CInfoViewSplitter::CInfoViewSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    // The column is placed when the drag ends.
    setOpaqueResize(false);
    connect(this, &QSplitter::splitterMoved, this, [this] { FinishDrag(); });
}

void CInfoViewSplitter::FinishDrag() {
    // Nothing happens with fewer than two panes, or when the column is already hidden.
    if (count() < 2 || widget(0)->isHidden())
        return;
    QList<int> sizes = this->sizes();
    bool hide = false;
    const int width = SnapInfoColumn(sizes[0], hide);
    if (hide) {
        widget(0)->hide();
        if (onColumnHidden)
            onColumnHidden();
        return;
    }
    // Pixels taken from the column go to the second pane, so the total stays the same. Dragging to
    // 250 gives a column of 202 and adds 48 to the other pane.
    if (width != sizes[0]) {
        sizes[1] += sizes[0] - width;
        sizes[0] = width;
        setSizes(sizes);
    }
}
