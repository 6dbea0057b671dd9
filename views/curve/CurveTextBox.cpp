// The curve view's text boxes: their size, their place clear of each other
// and their painting. Widths are measured in fractions of a pixel, so that a
// line drawn in the box never reaches past it.
#include "views/curve/CurveTextBox.h"

#include "views/shared/GraphPaintTools.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

// The smallest text a box shrinks to; lines still too wide are left out.
constexpr int kSmallestBoxTextPixels = 8;
// Room between a box's frame and its text, above and below together.
constexpr int kBoxTextHeightMargin = 6;

// One average character wider than the widest line, with the margins.
int BoxWidth(const std::vector<std::string>& lines, const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    qreal widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    return int(std::ceil(widest + metrics.averageCharWidth())) + 2 * kBoxTextMargin;
}

bool Clear(const QRect& frame, const std::vector<QRect>& taken) {
    return std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(frame); });
}

// The parts of the bounds that no taken rectangle reaches: for each taken
// one, the room left of, right of, above and below it.
std::vector<QRect> FreeRooms(const QRect& bounds, const std::vector<QRect>& taken) {
    std::vector<QRect> rooms{bounds};
    for (const QRect& t : taken) {
        std::vector<QRect> next;
        for (const QRect& r : rooms) {
            if (!r.intersects(t)) {
                next.push_back(r);
                continue;
            }
            for (const QRect& part : {QRect(r.topLeft(), QPoint(t.left() - 1, r.bottom())),
                                      QRect(QPoint(t.right() + 1, r.top()), r.bottomRight()),
                                      QRect(r.topLeft(), QPoint(r.right(), t.top() - 1)),
                                      QRect(QPoint(r.left(), t.bottom() + 1), r.bottomRight())})
                if (!part.isEmpty())
                    next.push_back(part);
        }
        rooms = std::move(next);
    }
    return rooms;
}

// More lines first, then a larger font, then nearer the box's own place.
auto Rank(const FittedTextBox& fitted, QPoint at, bool atRight) {
    const QPoint corner = atRight ? QPoint(fitted.box.right() + 1, fitted.box.top()) : fitted.box.topLeft();
    return std::make_tuple(int(fitted.lines.size()), QFontInfo(fitted.font).pixelSize(),
                           -(corner - at).manhattanLength());
}

} // namespace

TextBoxStyle ReadoutBoxStyle(const CGraphDisplayOptions& options, bool statistics, bool textFrame) {
    TextBoxStyle style;
    style.font = FontFromLogFont(statistics ? options.m_lftStat : options.m_lftCursor);
    style.back = ToQColor(statistics ? options.m_clrInfoBack : options.m_clrCursorBack);
    style.text = ToQColor(statistics ? options.m_clrTotalMsg : options.m_clrCursorData);
    style.frame = textFrame ? style.text : QColor(Qt::black);
    return style;
}

FittedTextBox FitTextBox(const std::vector<std::string>& lines, QPoint at, bool atRight, const QRect& area,
                         const QFont& font, const QPaintDevice* device) {
    // The frame is drawn one pixel right of and below the box.
    const QRect bounds = area.adjusted(0, 0, -1, -1);
    FittedTextBox fitted;
    fitted.font = font;
    if (lines.empty() || bounds.isEmpty())
        return fitted;
    // A box wider than its bounds takes a smaller font, down to a legible one;
    // a line too wide even then is left out rather than shown cut.
    std::vector<std::string> shown = lines;
    for (;;) {
        if (BoxWidth(shown, fitted.font, device) <= bounds.width())
            break;
        const int pixels = QFontInfo(fitted.font).pixelSize();
        if (pixels > kSmallestBoxTextPixels) {
            fitted.font.setPixelSize(pixels - 1);
            continue;
        }
        std::erase_if(shown, [&](const std::string& line) {
            return BoxWidth({line}, fitted.font, device) > bounds.width();
        });
        break;
    }
    const int lineHeight = std::max(QFontMetrics(fitted.font, device).height(), 1);
    // A box taller than its bounds shows its first lines only.
    const int fit = (bounds.height() - kBoxTextHeightMargin) / lineHeight;
    shown.resize(std::size_t(std::clamp(fit, 0, int(shown.size()))));
    if (shown.empty())
        return fitted;
    fitted.lines = std::move(shown);
    const int width = BoxWidth(fitted.lines, fitted.font, device);
    QRect box(atRight ? at.x() - width : at.x(), at.y(), width,
              lineHeight * int(fitted.lines.size()) + kBoxTextHeightMargin);
    box.moveLeft(std::clamp(box.left(), bounds.left(), bounds.right() + 1 - box.width()));
    box.moveTop(std::clamp(box.top(), bounds.top(), bounds.bottom() + 1 - box.height()));
    fitted.box = box;
    return fitted;
}

FittedTextBox PlaceTextBox(const std::vector<std::string>& lines, QPoint at, bool atRight,
                           const QRect& bounds, const QFont& font, const QPaintDevice* device,
                           const std::vector<QRect>& taken) {
    FittedTextBox fitted = FitTextBox(lines, at, atRight, bounds, font, device);
    if (fitted.lines.empty() || Clear(TextBoxFrame(fitted), taken))
        return fitted;
    FittedTextBox best;
    best.font = font;
    for (const QRect& room : FreeRooms(bounds, taken)) {
        FittedTextBox candidate = FitTextBox(lines, at, atRight, room, font, device);
        if (candidate.lines.empty() || !Clear(TextBoxFrame(candidate), taken))
            continue;
        if (best.lines.empty() || Rank(candidate, at, atRight) > Rank(best, at, atRight))
            best = std::move(candidate);
    }
    return best;
}

QRect TextBoxFrame(const FittedTextBox& fitted) {
    return fitted.box.adjusted(0, 0, 1, 1);
}

void PaintFittedTextBox(QPainter& painter, const FittedTextBox& fitted, const TextBoxStyle& style) {
    if (fitted.lines.empty())
        return;
    painter.save();
    painter.setFont(fitted.font);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect& box = fitted.box;
    painter.setPen(QPen(style.frame, 1));
    painter.setBrush(style.back);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(style.text);
    for (std::size_t i = 0; i < fitted.lines.size(); ++i)
        painter.drawText(box.left() + kBoxTextMargin,
                         box.top() + kBoxTextHeightMargin / 2 + metrics.ascent() + int(i) * metrics.height(),
                         QString::fromStdString(fitted.lines[i]));
    painter.restore();
}
