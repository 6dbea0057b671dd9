// The curve view's text boxes (cursor read-out, statistics, peak list): how
// big a box is, where it stands clear of the boxes drawn before it, and how
// it is painted. A box never shows a line cut short: it takes a smaller font,
// and only where the smallest one cannot hold every line does it show fewer,
// saying how many are left out.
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

// A line may hold cells apart by tabs: they stand in columns as wide as the
// widest cell of each, figures flush right; a line with fewer cells than
// the box has columns runs its last cell on over the rest.
//
// A box of text lines as it fits inside its bounds: its rectangle (the frame
// is drawn one pixel right of and below it), its font (smaller when the lines
// are wider or taller than the bounds) and the lines shown, each whole: all
// of them, or, where even the smallest font cannot hold them, the first ones
// and a last line telling how many are not shown (hidden of them).
struct FittedTextBox {
    QRect box;
    QFont font;
    std::vector<std::string> lines;
    int hidden = 0;
};
// The last line of a box that cannot show all its lines.
std::string HiddenLinesNote(int hidden);
// One box of a picture: its lines, its corner (top-left, or top-right with
// atRight) and how it is drawn.
struct TextBoxRequest {
    std::vector<std::string> lines;
    QPoint at;
    bool atRight = false;
    TextBoxStyle style;
};
// The boxes of one picture placed in turn, each clear of those before it.
// When one of them cannot show every line, all of them take smaller fonts
// together, so that lines are left out only where the smallest font leaves
// no room. Every box with lines is placed, over another one only when no
// free room holds it at all. The rectangles taken (notes drawn in the
// picture) are kept clear as the boxes are.
std::vector<FittedTextBox> LayOutTextBoxes(const std::vector<TextBoxRequest>& requests, const QRect& bounds,
                                           const QPaintDevice* device, const std::vector<QRect>& taken = {});
// A box of the screen's picture drawn on another device at the point (its
// top-left corner): the lines and the font the screen gave it, measured on
// that device and kept inside the bounds, wherever other boxes stand.
FittedTextBox CarriedTextBox(const FittedTextBox& shown, const std::vector<std::string>& lines, QPoint at,
                             const QRect& bounds, const QPaintDevice* device);
// The rectangle a fitted box covers on the screen: the box with its frame.
QRect TextBoxFrame(const FittedTextBox& fitted);
// The fitted box drawn; the painter's font and brush are as they were afterwards.
void PaintFittedTextBox(QPainter& painter, const FittedTextBox& fitted, const TextBoxStyle& style);
