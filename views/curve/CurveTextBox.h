// The curve view's text boxes (cursor read-out, statistics, peak list): how
// big a box is, where it stands clear of the boxes drawn before it, and how
// it is painted. A box never shows a line cut short: it takes a smaller font
// or shows fewer lines instead.
#pragma once

#include "views/shared/GraphDisplayOptions.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

class QPainter;
class QPaintDevice;

// How a text box is drawn: its font, fill, text and frame colours.
struct TextBoxStyle {
    QFont font;
    QColor back, text, frame;
};
// The options' style of the cursor read-out box (font m_lftCursor on
// m_clrCursorBack in m_clrCursorData) or, with statistics true, of the
// statistics box and the peak list (m_lftStat on m_clrInfoBack in
// m_clrTotalMsg). The read-out and statistics boxes are framed in black,
// the peak list in its text colour.
TextBoxStyle ReadoutBoxStyle(const CGraphDisplayOptions& options, bool statistics, bool textFrame = false);

// Room between a box's frame and its text, left and right.
constexpr int kBoxTextMargin = 4;

// A box of text lines as it fits inside its bounds: its rectangle (the frame
// is drawn one pixel right of and below it), its font (smaller when the lines
// are wider than the bounds) and the lines shown, each whole (the first ones,
// as many as the bounds' height holds).
struct FittedTextBox {
    QRect box;
    QFont font;
    std::vector<std::string> lines;
};
// The box with its top-left corner at the point (its top-right one with
// atRight), moved inside the bounds, its text measured on the device. The box
// is one average character wider than its widest line.
FittedTextBox FitTextBox(const std::vector<std::string>& lines, QPoint at, bool atRight, const QRect& bounds,
                         const QFont& font, const QPaintDevice* device);
// The same box kept clear of the rectangles taken (the frames of the boxes
// drawn before it): where it would cover one, it moves into the free room
// that shows the most of it, nearest its place.
FittedTextBox PlaceTextBox(const std::vector<std::string>& lines, QPoint at, bool atRight,
                           const QRect& bounds, const QFont& font, const QPaintDevice* device,
                           const std::vector<QRect>& taken);
// The rectangle a fitted box covers on the screen: the box with its frame.
QRect TextBoxFrame(const FittedTextBox& fitted);
// The fitted box drawn; the painter's font and brush are as they were afterwards.
void PaintFittedTextBox(QPainter& painter, const FittedTextBox& fitted, const TextBoxStyle& style);
