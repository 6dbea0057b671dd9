// Reading the curve window's text boxes off a painted picture: where each box
// stands (the areas of its fill colour, framed) and which lines it shows in
// which font, found by painting each candidate as a box is painted and
// comparing pixel for pixel; and, on a scaled picture such as a print
// preview's, how many lines of text a box holds and whether all of it stays
// inside an untouched frame.
#pragma once

#include "views/curve/CurveTextBox.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The boxes filled with the colour: the rectangle of each, its frame
// included (the fill's area grown by one pixel all round). Areas of fewer
// pixels than `smallest` (the holes of glyphs) are no boxes.
inline std::vector<QRect> BoxesOfFill(const QImage& image, QRgb fill, int smallest = 200) {
    std::vector<QRect> boxes;
    std::vector<char> seen(std::size_t(image.width()) * std::size_t(image.height()), 0);
    const auto index = [&](int x, int y) {
        return std::size_t(y) * std::size_t(image.width()) + std::size_t(x);
    };
    for (int y0 = 0; y0 < image.height(); ++y0)
        for (int x0 = 0; x0 < image.width(); ++x0) {
            if (seen[index(x0, y0)] || image.pixel(x0, y0) != fill)
                continue;
            QRect area(x0, y0, 1, 1);
            int count = 0;
            std::vector<QPoint> open{{x0, y0}};
            seen[index(x0, y0)] = 1;
            while (!open.empty()) {
                const QPoint p = open.back();
                open.pop_back();
                ++count;
                area = area.united(QRect(p, QSize(1, 1)));
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (image.valid(q) && !seen[index(q.x(), q.y())] && image.pixel(q) == fill) {
                        seen[index(q.x(), q.y())] = 1;
                        open.push_back(q);
                    }
                }
            }
            if (count >= smallest)
                boxes.push_back(area.adjusted(-1, -1, 1, 1));
        }
    return boxes;
}

// The lines given, then each shorter showing of them: the first k lines and
// the line that tells how many are not shown.
inline std::vector<std::vector<std::string>> Showings(const std::vector<std::string>& given) {
    std::vector<std::vector<std::string>> showings{given};
    for (int kept = int(given.size()) - 1; kept >= 0; --kept) {
        std::vector<std::string> shown(given.begin(), given.begin() + kept);
        shown.push_back(HiddenLinesNote(int(given.size()) - kept));
        showings.push_back(shown);
    }
    return showings;
}

// What a box of the picture shows: its lines and the pixel size of its font.
struct BoxReading {
    std::vector<std::string> lines;
    int pixels = 0;
};

// The first candidate that the box at `frame` shows whole and uncovered:
// painted as the window paints a box, in the style's font at some pixel
// size, its text stays inside the frame, and the frame with all inside it is
// pixel for pixel what the picture holds there.
inline std::optional<BoxReading> ReadBox(const QImage& picture, const QRect& frame, const TextBoxStyle& style,
                                         const std::vector<std::vector<std::string>>& candidates) {
    const QRgb outside = qRgb(1, 2, 3);
    // Room right of and below the box, where a text too wide or too tall would run.
    QImage canvas(frame.width() + 600, frame.height() + 60, QImage::Format_RGB32);
    for (const std::vector<std::string>& lines : candidates)
        for (int pixels = 6; pixels <= 64; ++pixels) {
            FittedTextBox box{QRect(0, 0, frame.width() - 1, frame.height() - 1), style.font, lines};
            box.font.setPixelSize(pixels);
            // The box holds its lines and a few pixels of margin.
            const int text = QFontMetrics(box.font, &canvas).height() * int(lines.size());
            if (text > frame.height() || text < frame.height() - 12)
                continue;
            canvas.fill(outside);
            {
                QPainter painter(&canvas);
                PaintFittedTextBox(painter, box, style);
            }
            bool same = true;
            for (int y = 0; y < canvas.height() && same; ++y)
                for (int x = 0; x < canvas.width() && same; ++x) {
                    const QPoint at = frame.topLeft() + QPoint(x, y);
                    same = x < frame.width() && y < frame.height()
                               ? picture.valid(at) && picture.pixel(at) == canvas.pixel(x, y)
                               : canvas.pixel(x, y) == outside;
                }
            if (same)
                return BoxReading{lines, pixels};
        }
    return std::nullopt;
}

// Whether the colour is far from the fill: the ink of a text on a scaled picture.
inline bool IsInk(QRgb pixel, QRgb fill) {
    return std::abs(qRed(pixel) - qRed(fill)) + std::abs(qGreen(pixel) - qGreen(fill)) +
               std::abs(qBlue(pixel) - qBlue(fill)) >
           96;
}

// A box of a scaled picture: the lines of text in it (runs of rows with ink,
// apart by rows without), whether its frame is whole in the frame colour all
// round, and the columns of clear fill between the text and the right frame.
struct ScaledBox {
    int lines = 0;
    bool frameWhole = false;
    int rightRoom = 0;
};
inline ScaledBox ReadScaledBox(const QImage& picture, const QRect& frame, QRgb fill, QRgb frameColour) {
    ScaledBox box;
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    bool inText = false;
    int rightmost = inside.left();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        bool ink = false;
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (IsInk(picture.pixel(x, y), fill)) {
                ink = true;
                rightmost = std::max(rightmost, x);
            }
        box.lines += ink && !inText ? 1 : 0;
        inText = ink;
    }
    box.rightRoom = inside.right() - rightmost;
    box.frameWhole = true;
    for (int x = frame.left(); x <= frame.right(); ++x)
        box.frameWhole = box.frameWhole && picture.pixel(x, frame.top()) == frameColour &&
                         picture.pixel(x, frame.bottom()) == frameColour;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        box.frameWhole = box.frameWhole && picture.pixel(frame.left(), y) == frameColour &&
                         picture.pixel(frame.right(), y) == frameColour;
    return box;
}
