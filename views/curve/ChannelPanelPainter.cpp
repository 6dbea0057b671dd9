// Painting of the channel-value panel.
#include "views/curve/ChannelPanelPainter.h"

#include "views/shared/GraphPaintTools.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// 11 pt in the screen's pixels, as the graph sheet turns points into a
// font's height.
int ReadablePixels() {
    // At 96 dpi, or when there is no primary screen, this gives 11 × 96 / 72 = 14.67, rounded to
    // 15 pixels. The dpi is held at 1 or more so that the result cannot fall to zero or below.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    return int(std::lround(11.0 * std::max(dpi, 1.0) / 72.0));
}

// A font at a share of its size, its pixels to the nearest one: a label
// drawn at 11 pt's share of a large font is as large as the font of 11 pt.
QFont ScaledFont(QFont font, double scale) {
    // A share of 1 or more returns the font unchanged, so a text is only ever drawn smaller, never
    // enlarged.
    if (scale >= 1.0)
        return font;
    // A font sized in pixels is scaled in whole pixels and kept at 1 or more: 20 px at a share of
    // 0.75 gives 15 px. A font sized in points has no pixel size, so its point size is scaled
    // instead.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(int(std::lround(font.pixelSize() * scale)), 1));
    else
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// Widths are kept from one paint to the next: a live window repaints its
// bands several times a second with mostly the same scale labels, and
// shaping a text again to measure it is most of what laying them out costs.
class QtPanelMetrics : public IPanelMetrics {
public:
    // Holds references to the painter's fonts and its width cache. It is built anew for each call
    // and must not outlive the painter.
    QtPanelMetrics(const std::array<QFont, kPanelFontCount>& fonts, CChannelPanelPainter::TextWidths& widths)
        : m_fonts(fonts), m_widths(widths) {}
    int TextWidth(int font, const std::string& text) const override {
        // The cache is kept per font, keyed by the exact text, so equal texts in different fonts
        // are measured separately.
        auto& known = m_widths[std::size_t(font)];
        if (const auto it = known.find(text); it != known.end())
            return it->second;
        // Labels that follow a growing axis would otherwise pile up.
        if (known.size() >= kWidthsKept)
            known.clear();
        const int width =
            QFontMetrics(m_fonts[std::size_t(font)]).horizontalAdvance(QString::fromStdString(text));
        known.emplace(text, width);
        return width;
    }
    int TextHeight(int font) const override { return QFontMetrics(m_fonts[std::size_t(font)]).height(); }
    // Measures the font that the painter actually draws with, so the layout's heights match the
    // drawn ones.
    int ScaledTextHeight(int font, double scale) const override {
        return QFontMetrics(ScaledFont(m_fonts[std::size_t(font)], scale)).height();
    }
    int AverageCharWidth(int font) const override {
        return QFontMetrics(m_fonts[std::size_t(font)]).averageCharWidth();
    }
    // Only a pixel-sized font larger than the readable size is capped to it. A point-sized font is
    // measured at its own size.
    int ReadableTextHeight(int font) const override {
        QFont readable = m_fonts[std::size_t(font)];
        if (readable.pixelSize() > ReadablePixels())
            readable.setPixelSize(ReadablePixels());
        return QFontMetrics(readable).height();
    }
    // At 96 dpi, a 20 px font gives 15 / 20 = 0.75. Fonts of 15 px or less, and fonts sized in
    // points, give 1.
    double ReadableShare(int font) const override {
        const int pixels = m_fonts[std::size_t(font)].pixelSize();
        return pixels > ReadablePixels() ? double(ReadablePixels()) / pixels : 1.0;
    }

private:
    static constexpr std::size_t kWidthsKept = 1024;
    const std::array<QFont, kPanelFontCount>& m_fonts;
    CChannelPanelPainter::TextWidths& m_widths;
};

// PlotRect's right and bottom lie outside the rectangle, whereas QRect's corners lie inside it:
// {0, 0, 200, 200} becomes the pixels 0..199 in each direction, 200 wide.
QRect ToQRect(const PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The client's background where the plot does not cover it: most of a
// window is plot, and filling it twice is most of what the background costs.
void FillAround(QPainter& painter, const QRect& client, const QRect& plot, const QColor& colour) {
    // With no plot area, the whole client takes the background colour.
    if (plot.isEmpty()) {
        painter.fillRect(client, colour);
        return;
    }
    // The top and bottom bands span the client's full width, and the side bands only the plot's
    // height, so no pixel is filled twice.
    const QRect bands[] = {
        QRect(QPoint(client.left(), client.top()), QPoint(client.right(), plot.top() - 1)),
        QRect(QPoint(client.left(), plot.bottom() + 1), QPoint(client.right(), client.bottom())),
        QRect(QPoint(client.left(), plot.top()), QPoint(plot.left() - 1, plot.bottom())),
        QRect(QPoint(plot.right() + 1, plot.top()), QPoint(client.right(), plot.bottom())),
    };
    for (const QRect& band : bands)
        if (!band.isEmpty())
            painter.fillRect(band, colour);
}

} // namespace

// These fonts and pens serve until TakeOptions is first called: all five fonts at 12 px, grey grid
// lines and black scale ticks.
CChannelPanelPainter::CChannelPanelPainter() {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    m_Fonts.fill(font);
    m_GridPenV = m_GridPenH = QPen(QColor(0xC0, 0xC0, 0xC0), 1);
    m_XScalePen = m_YScalePen = QPen(Qt::black, 1);
}

void CChannelPanelPainter::TakeOptions(const CGraphDisplayOptions& o) {
    // The cached widths belong to the old fonts, so they are dropped before the fonts change.
    for (auto& widths : m_TextWidths)
        widths.clear();
    m_Fonts[kFontXScale] = FontFromLogFont(o.m_lftXScale);
    m_Fonts[kFontYScale] = FontFromLogFont(o.m_lftYScale);
    m_Fonts[kFontChannelId] = FontFromLogFont(o.m_lftChannelID);
    m_Fonts[kFontUnitY] = FontFromLogFont(o.m_lftUnitY);
    m_Fonts[kFontUnitX] = FontFromLogFont(o.m_lftUnitX);
    // The scale pens share the grid's style and width but take their own colours. Draw uses only
    // their colour, to fill the ticks.
    m_GridPenV = m_GridPenH = PenFromStyle(o.m_PenStyle_Grid, o.m_PenWidth_Grid, o.m_Grid);
    m_XScalePen = PenFromStyle(o.m_PenStyle_Grid, o.m_PenWidth_Grid, o.m_clrXScale);
    m_YScalePen = PenFromStyle(o.m_PenStyle_Grid, o.m_PenWidth_Grid, o.m_clrYScale);
}

// Each wrapper measures through the shared mutable cache, so widths found here are reused by the
// next Draw.
int CChannelPanelPainter::YScaleMargin(bool unitShown) const {
    return ::YScaleMargin(QtPanelMetrics(m_Fonts, m_TextWidths), unitShown);
}

int CChannelPanelPainter::DrawnYScaleMargin(const CGraphDisplayOptions& options) const {
    return ::DrawnYScaleMargin(m_Fields, options, QtPanelMetrics(m_Fonts, m_TextWidths));
}

int CChannelPanelPainter::TextHeight(PanelFont font, bool least) const {
    const QtPanelMetrics metrics(m_Fonts, m_TextWidths);
    return least ? LeastTextHeight(metrics, font) : metrics.TextHeight(font);
}

int CChannelPanelPainter::ReadableTextHeight(PanelFont font) const {
    return QtPanelMetrics(m_Fonts, m_TextWidths).ReadableTextHeight(font);
}

void CChannelPanelPainter::Draw(QPainter& painter, const CGraphDisplayOptions& o,
                                const CurveWorld& world) const {
    painter.save();
    const QRect client = ToQRect(m_Fields.rcClient);
    // An XY graph without a channel fills its whole client with the view's background and gets no
    // plot fill or frame. It is still laid out below.
    const bool frameOnly = m_Fields.nLabelChannel == -1 && m_Fields.nGraphKind == 3;
    if (frameOnly) {
        painter.fillRect(client, ToQColor(o.m_clrViewBack));
    } else {
        const QRect plot = ToQRect(m_Fields.rcPlot);
        // The background goes around the plot, then the plot gets its own colour and a 1-pixel
        // frame on its edge.
        FillAround(painter, client, plot, ToQColor(o.m_clrViewBack));
        painter.fillRect(plot, ToQColor(o.m_clrDataLineBack));
        painter.setPen(QPen(ToQColor(o.m_LineFrame), 1));
        painter.drawRect(plot);
    }
    // The layout is painted over the background in this order: grid lines, then ticks, then texts
    // on top.
    const ChannelPanelDrawing d =
        LayoutChannelPanel(m_Fields, o, QtPanelMetrics(m_Fonts, m_TextWidths), world);
    for (const PanelLine& line : d.grid) {
        painter.setPen(line.vertical ? m_GridPenV : m_GridPenH);
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    }
    // Ticks are filled rectangles in the pen's colour, with the same outside right and bottom
    // edges as ToQRect.
    for (const PanelTick& tick : d.ticks)
        painter.fillRect(
            QRect(QPoint(tick.rect.left, tick.rect.top), QPoint(tick.rect.right - 1, tick.rect.bottom - 1)),
            (tick.xScale ? m_XScalePen : m_YScalePen).color());
    for (const PanelText& text : d.texts) {
        // The metrics come from the scaled font, so the ascent and width used for placement match
        // the size drawn.
        const QFont font = ScaledFont(m_Fonts[std::size_t(text.font)], text.scale);
        painter.setFont(font);
        painter.setPen(ToQColor(text.colour));
        const QString s = QString::fromStdString(text.text);
        const QFontMetrics metrics(font);
        // The Y unit reads from bottom to top. Its baseline lies one ascent right of text.x, so
        // the letters' tops touch text.x, and it runs from half its width below text.y to half
        // above.
        if (text.font == kFontUnitY) {
            painter.save();
            painter.translate(text.x + metrics.ascent(), text.y + metrics.horizontalAdvance(s) / 2);
            painter.rotate(-90);
            painter.drawText(0, 0, s);
            painter.restore();
        } else {
            // drawText places the baseline, so the ascent is added to turn the layout's top edge
            // into it.
            painter.drawText(text.x, text.y + metrics.ascent(), s);
        }
    }
    // Texts are added to the list, not put in its place, so several panels of one picture pile up
    // until BeginPicture empties it.
    m_Painted.insert(m_Painted.end(), d.texts.begin(), d.texts.end());
    painter.restore();
}
