// The texts a curve or history window painted, each with the box its ink
// takes at the size it was drawn, read as a user reads them: whole inside
// the window or band it belongs to, or cut at its edge; clear of every
// other text, or written over one; and how large each kind is drawn.
#pragma once

#include "views/curve/ChannelPanelLayout.h"
#include "views/shared/GraphDisplayOptions.h"
#include "views/shared/GraphPaintTools.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

struct PaintedTextBox {
    PanelText text;
    QRect box;  // its ink
    int pixels; // the font's size as drawn
};

// The font a painted text was drawn in: its slot's font, smaller by its scale.
inline QFont PaintedTextFont(const CGraphDisplayOptions& o, const PanelText& t) {
    const LOGFONT* fontOf[kPanelFontCount] = {&o.m_lftXScale, &o.m_lftYScale, &o.m_lftChannelID,
                                              &o.m_lftUnitY, &o.m_lftUnitX};
    QFont font = FontFromLogFont(*fontOf[t.font]);
    if (t.scale < 1.0)
        font.setPixelSize(std::max(int(std::lround(font.pixelSize() * t.scale)), 1));
    return font;
}

// Each text with its ink's box as the painter places it: on its baseline,
// the vertical Y unit turned a quarter left about the middle of the plot.
inline std::vector<PaintedTextBox> PaintedTextBoxes(const std::vector<PanelText>& texts,
                                                    const CGraphDisplayOptions& o) {
    std::vector<PaintedTextBox> boxes;
    for (const PanelText& t : texts) {
        const QFont font = PaintedTextFont(o, t);
        const QFontMetrics metrics(font);
        const QString s = QString::fromStdString(t.text);
        const QRect ink = metrics.tightBoundingRect(s);
        QRect box;
        if (t.font == kFontUnitY) {
            const int x = t.x + metrics.ascent(), y = t.y + metrics.horizontalAdvance(s) / 2;
            box = QRect(QPoint(x + ink.top(), y - ink.right()), QPoint(x + ink.bottom(), y - ink.left()));
        } else {
            box = ink.translated(t.x, t.y + metrics.ascent());
        }
        if (!t.text.empty())
            boxes.push_back({t, box, font.pixelSize()});
    }
    return boxes;
}

// Whether two texts read as one: their inks touch or overlap, or two texts
// of a font side by side on a line (scale labels) stand closer than a
// quarter of its size, where "0.00" and "0.25" read "0.000.25".
inline bool RunTogether(const PaintedTextBox& a, const PaintedTextBox& b) {
    if (a.box.adjusted(-1, -1, 1, 1).intersects(b.box))
        return true;
    if (a.text.font != b.text.font || a.box.bottom() < b.box.top() || b.box.bottom() < a.box.top())
        return false;
    const int gap = std::max(a.box.left(), b.box.left()) - std::min(a.box.right(), b.box.right()) - 1;
    return gap < std::max(2, std::min(a.pixels, b.pixels) / 4);
}

// The faults of the texts of one picture, each told in words: a text not
// whole inside the rectangle it belongs to (given by the test for each), two
// texts that run together.
template <class Client>
std::vector<std::string> TextBoxFaults(const std::vector<PaintedTextBox>& boxes, const Client& clientOf) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRect client = clientOf(boxes[i]);
        if (!client.contains(boxes[i].box))
            faults.push_back("\"" + boxes[i].text.text + "\" cut");
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (RunTogether(boxes[i], boxes[j]))
                faults.push_back("\"" + boxes[i].text.text + "\" over \"" + boxes[j].text.text + "\"");
    }
    return faults;
}

// The kind of a painted text, as the size checks name it.
inline std::string TextKind(const PanelText& t) {
    static const char* const kinds[kPanelFontCount] = {"X scale", "Y scale", "channel", "Y unit", "X unit"};
    return kinds[t.font];
}

// The size of the smallest text of each kind in each place (a band, the
// window), against that of the same texts in the same place at 11 pt: none
// may be smaller where drawn at a larger font.
class SmallestTexts {
public:
    void Take(const std::string& key, double size) {
        const auto it = m_now.find(key);
        m_now[key] = it == m_now.end() ? size : std::min(it->second, size);
    }
    // The sizes taken since the last call: kept at 11 pt, at larger fonts
    // each held against 11 pt's, within a pixel (a point on paper) of the
    // rounding a scaled font's whole pixel size brings.
    std::vector<std::string> Faults(const std::string& points) {
        std::vector<std::string> faults;
        if (points == "11")
            m_at11.insert(m_now.begin(), m_now.end());
        else if (std::stoi(points) > 11)
            for (const auto& [key, size] : m_now)
                if (const auto it = m_at11.find(key);
                    it != m_at11.end() && size < std::min(it->second * 0.95, it->second - 1.0))
                    faults.push_back(key + " " + std::to_string(size) + " against 11 pt's " +
                                     std::to_string(it->second));
        m_now.clear();
        return faults;
    }

private:
    std::map<std::string, double> m_at11, m_now;
};
