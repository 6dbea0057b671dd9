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

// The smallest text a box shrinks to; lines it still cannot hold are left out.
constexpr int kSmallestBoxTextPixels = 8;
// Room between a box's frame and its text, above and below together.
constexpr int kBoxTextHeightMargin = 6;

// The cells of a line: its texts between tabs.
std::vector<QString> Cells(const std::string& line) {
    std::vector<QString> cells;
    for (const QString& cell : QString::fromStdString(line).split(QLatin1Char('\t')))
        cells.push_back(cell);
    return cells;
}

// The columns of a box's lines: the widest cell of each column sets its
// width. A line with fewer cells than the box has columns lets its last cell
// run on over the rest, so that cell sets no width.
struct Columns {
    std::vector<qreal> widths;
    qreal gap = 0;
    // Where column `column` starts, from the line's start.
    qreal Start(std::size_t column) const {
        qreal x = 0;
        for (std::size_t c = 0; c < column && c < widths.size(); ++c)
            x += widths[c] + gap;
        return x;
    }
};

Columns ColumnsOf(const std::vector<std::string>& lines, const QFontMetricsF& metrics) {
    Columns columns;
    columns.gap = metrics.averageCharWidth();
    std::vector<std::vector<QString>> split;
    std::size_t count = 0;
    for (const std::string& line : lines) {
        split.push_back(Cells(line));
        count = std::max(count, split.back().size());
    }
    columns.widths.assign(count, 0);
    for (const std::vector<QString>& cells : split) {
        if (cells.size() < 2)
            continue;
        const std::size_t sized = cells.size() == count ? cells.size() : cells.size() - 1;
        for (std::size_t c = 0; c < sized; ++c)
            columns.widths[c] = std::max(columns.widths[c], metrics.horizontalAdvance(cells[c]));
    }
    return columns;
}

// How far a line reaches in the box's columns.
qreal LineWidth(const std::vector<QString>& cells, const Columns& columns, const QFontMetricsF& metrics) {
    if (cells.size() < 2)
        return metrics.horizontalAdvance(cells.front());
    const std::size_t last = cells.size() - 1;
    return columns.Start(last) + std::max(metrics.horizontalAdvance(cells[last]),
                                          cells.size() == columns.widths.size() ? columns.widths[last] : 0.0);
}

// One average character wider than the widest line, with the margins.
int BoxWidth(const std::vector<std::string>& lines, const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    const Columns columns = ColumnsOf(lines, metrics);
    qreal widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, LineWidth(Cells(line), columns, metrics));
    return int(std::ceil(widest + metrics.averageCharWidth())) + 2 * kBoxTextMargin;
}

int PixelsOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int LineHeight(const QFont& font, const QPaintDevice* device) {
    return std::max(QFontMetrics(font, device).height(), 1);
}

int BoxHeight(const std::vector<std::string>& lines, const QFont& font, const QPaintDevice* device) {
    return LineHeight(font, device) * int(lines.size()) + kBoxTextHeightMargin;
}

bool Fits(const std::vector<std::string>& lines, const QFont& font, const QPaintDevice* device,
          const QRect& bounds) {
    return BoxWidth(lines, font, device) <= bounds.width() &&
           BoxHeight(lines, font, device) <= bounds.height();
}

// The font at the largest pixel size, from its own down to the smallest
// legible one, at which every line fits the bounds in width and height; the
// smallest when none does.
QFont ShrunkToFit(const std::vector<std::string>& lines, const QFont& font, const QPaintDevice* device,
                  const QRect& bounds) {
    QFont shrunk = font;
    if (Fits(lines, font, device, bounds) || PixelsOf(font) <= kSmallestBoxTextPixels)
        return shrunk;
    const auto fitsAt = [&](int pixels) {
        shrunk.setPixelSize(pixels);
        return Fits(lines, shrunk, device, bounds);
    };
    int low = kSmallestBoxTextPixels, high = PixelsOf(font) - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fitsAt(middle))
            low = middle;
        else
            high = middle - 1;
    }
    shrunk.setPixelSize(low);
    return shrunk;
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
    const int values = int(fitted.lines.size()) - (fitted.hidden > 0 ? 1 : 0);
    return std::make_tuple(values, PixelsOf(fitted.font), -(corner - at).manhattanLength());
}

// The box with its top-left corner at the point (its top-right one with
// atRight), moved inside the bounds, its text measured on the device. The box
// is one average character wider than its widest line.
FittedTextBox FitTextBox(const std::vector<std::string>& lines, QPoint at, bool atRight, const QRect& area,
                         const QFont& font, const QPaintDevice* device) {
    // The frame is drawn one pixel right of and below the box.
    const QRect bounds = area.adjusted(0, 0, -1, -1);
    FittedTextBox fitted;
    fitted.font = font;
    if (lines.empty() || bounds.isEmpty())
        return fitted;
    fitted.font = ShrunkToFit(lines, font, device, bounds);
    // Only the smallest font leaves lines out: a line too wide even then, and
    // the last ones where the box is too tall; the box says how many.
    std::vector<std::string> shown;
    int hidden = 0;
    for (const std::string& line : lines) {
        if (BoxWidth({line}, fitted.font, device) <= bounds.width())
            shown.push_back(line);
        else
            ++hidden;
    }
    const int lineHeight = LineHeight(fitted.font, device);
    const int rows = std::max((bounds.height() - kBoxTextHeightMargin) / lineHeight, 0);
    if (int(shown.size()) + (hidden > 0 ? 1 : 0) > rows) {
        const int kept = std::clamp(rows - 1, 0, int(shown.size()));
        hidden += int(shown.size()) - kept;
        shown.resize(std::size_t(kept));
    }
    if (hidden > 0 && rows > 0 && BoxWidth({HiddenLinesNote(hidden)}, fitted.font, device) <= bounds.width())
        shown.push_back(HiddenLinesNote(hidden));
    if (shown.empty())
        return fitted;
    fitted.lines = std::move(shown);
    fitted.hidden = hidden;
    const int width = BoxWidth(fitted.lines, fitted.font, device);
    QRect box(atRight ? at.x() - width : at.x(), at.y(), width, BoxHeight(fitted.lines, fitted.font, device));
    box.moveLeft(std::clamp(box.left(), bounds.left(), bounds.right() + 1 - box.width()));
    box.moveTop(std::clamp(box.top(), bounds.top(), bounds.bottom() + 1 - box.height()));
    fitted.box = box;
    return fitted;
}

// The same box kept clear of the rectangles taken (the frames of the boxes
// drawn before it): where it would cover one, it moves into the free room
// that shows the most of it, nearest its place.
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
    // A box the user switched on is never missing: without any free room it
    // stands where it would alone.
    return best.lines.empty() ? fitted : best;
}

} // namespace

std::string HiddenLinesNote(int hidden) {
    return "另有" + std::to_string(hidden) + "行未显示";
}

TextBoxStyle ReadoutBoxStyle(const CGraphDisplayOptions& options, bool statistics, bool textFrame) {
    TextBoxStyle style;
    style.font = FontFromLogFont(statistics ? options.m_lftStat : options.m_lftCursor);
    style.back = ToQColor(statistics ? options.m_clrInfoBack : options.m_clrCursorBack);
    style.text = ToQColor(statistics ? options.m_clrTotalMsg : options.m_clrCursorData);
    style.frame = textFrame ? style.text : QColor(Qt::black);
    return style;
}

std::vector<FittedTextBox> LayOutTextBoxes(const std::vector<TextBoxRequest>& requests, const QRect& bounds,
                                           const QPaintDevice* device, const std::vector<QRect>& notes) {
    // Each box's font held to at most cap pixels; sound when every box shows
    // all its lines clear of the boxes before it.
    const auto place = [&](int cap, bool& sound) {
        std::vector<FittedTextBox> boxes;
        std::vector<QRect> taken = notes;
        sound = true;
        for (const TextBoxRequest& request : requests) {
            QFont font = request.style.font;
            if (PixelsOf(font) > cap)
                font.setPixelSize(cap);
            FittedTextBox box =
                PlaceTextBox(request.lines, request.at, request.atRight, bounds, font, device, taken);
            sound = sound && box.hidden == 0 && Clear(TextBoxFrame(box), taken);
            // Clear of the boxes before, with a gap of two pixels.
            if (!box.lines.empty())
                taken.push_back(TextBoxFrame(box).adjusted(-2, -2, 2, 2));
            boxes.push_back(std::move(box));
        }
        return boxes;
    };
    int largest = kSmallestBoxTextPixels;
    for (const TextBoxRequest& request : requests)
        largest = std::max(largest, PixelsOf(request.style.font));
    bool sound = false;
    std::vector<FittedTextBox> boxes = place(largest, sound);
    if (sound)
        return boxes;
    // The largest cap at which every box is whole and clear; the smallest when there is none.
    int low = kSmallestBoxTextPixels, high = largest - 1;
    boxes = place(low, sound);
    if (!sound)
        return boxes;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        std::vector<FittedTextBox> tried = place(middle, sound);
        if (sound) {
            boxes = std::move(tried);
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return boxes;
}

FittedTextBox CarriedTextBox(const FittedTextBox& shown, const std::vector<std::string>& lines, QPoint at,
                             const QRect& bounds, const QPaintDevice* device) {
    // A box that showed only some of its lines shows the same ones.
    return FitTextBox(shown.hidden > 0 ? shown.lines : lines, at, false, bounds, shown.font, device);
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
    // Columns of figures stand flush right, the first column and a cell
    // that runs on over the rest flush left.
    const QFontMetricsF exact(fitted.font, painter.device());
    const Columns columns = ColumnsOf(fitted.lines, exact);
    for (std::size_t i = 0; i < fitted.lines.size(); ++i) {
        const int baseline =
            box.top() + kBoxTextHeightMargin / 2 + metrics.ascent() + int(i) * metrics.height();
        const std::vector<QString> cells = Cells(fitted.lines[i]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            qreal x = columns.Start(c);
            if (c > 0 && (c + 1 < cells.size() || cells.size() == columns.widths.size()))
                x += columns.widths[c] - exact.horizontalAdvance(cells[c]);
            painter.drawText(QPointF(box.left() + kBoxTextMargin + x, baseline), cells[c]);
        }
    }
    painter.restore();
}
