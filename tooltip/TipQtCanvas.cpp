// The tip renderer's painter canvas.
#include "tooltip/TipQtCanvas.h"

#include "tooltip/TipDrawHelper.h"
#include "tooltip/TipPictureStore.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// The font, its Qt metrics and the TipTextMetrics derived from them, kept together so SelectFont
// copies all three instead of rebuilding them.
struct CachedFont {
    QFont font;
    QFontMetrics fm;
    TipTextMetrics tm;
};

// Fonts by style: finding the pixel size whose cell height is the asked
// height costs a few metric look-ups, once per style.
const CachedFont& FontFor(const TipFont& f) {
    static std::mutex
        mutex; // guards the cache: tips are painted on the user-interface thread only, tests too
    static std::map<std::tuple<std::string, int, int, bool, bool, bool>, CachedFont> cache;
    const std::lock_guard<std::mutex> lock(mutex);
    // A zero or negative height falls back to 16 pixels; anything above 400 is capped at 400.
    const int height = f.height > 0 ? std::min(f.height, 400) : 16;
    const auto key = std::make_tuple(f.family, height, f.weight, f.italic, f.underline, f.strikeOut);
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFont font(QString::fromStdString(f.family));
    // Qt accepts weights from 1 to 1000, so out-of-range values are clamped to that range first.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setPixelSize(height);
    // The probe measures the cell at pixel size equal to the asked height, and the size is then
    // scaled by height over cell. For example, asking 20 with a probed cell of 23 gives 20*20/23 =
    // 17, bringing the cell close to 20; integer division rounds the result down.
    const QFontMetrics probe(font);
    const int cell = std::max(probe.ascent() + probe.descent(), 1);
    font.setPixelSize(std::max(1, height * height / cell));
    const QFontMetrics fm(font);
    CachedFont entry{font, fm, {fm.ascent() + fm.descent(), fm.ascent(), fm.descent()}};
    // The key is known to be absent, so emplace inserts it; std::map keeps references valid across
    // later inserts, so the returned reference stays usable.
    return cache.emplace(key, entry).first->second;
}

// Any style not listed, solid included, maps to a solid line.
Qt::PenStyle QtPen(TipPenStyle style) {
    switch (style) {
    case TipPenStyle::Dash:
        return Qt::DashLine;
    case TipPenStyle::Dot:
        return Qt::DotLine;
    case TipPenStyle::DashDot:
        return Qt::DashDotLine;
    case TipPenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

} // namespace

// Only red, green and blue are taken, so the result is always opaque.
QColor CTipQtCanvas::ToQColor(TipColor c) {
    return QColor(TipRed(c), TipGreen(c), TipBlue(c));
}

// QFontMetrics has no default constructor, so m_fm starts from a default QFont until SelectFont
// replaces it. The dpi stays at 96 without a device or when the device reports none.
CTipQtCanvas::CTipQtCanvas(QPainter* painter, QPaintDevice* device) : m_pPainter(painter), m_fm(QFont()) {
    if (device != nullptr && device->logicalDpiY() > 0)
        m_nDpi = device->logicalDpiY();
    SelectFont(TipFont());
}

void CTipQtCanvas::SelectFont(const TipFont& font) {
    // m_bFontSelected forces the first call to load, even when the font equals the
    // default-constructed m_selected.
    if (m_bFontSelected && font == m_selected)
        return;
    const CachedFont& cached = FontFor(font);
    m_selected = font;
    m_bFontSelected = true;
    m_font = cached.font;
    m_fm = cached.fm;
    m_tm = cached.tm;
}

TipSize CTipQtCanvas::GetTextExtent(std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    int width = m_fm.horizontalAdvance(s);
    // The extra pixels go to the first m_nBreaks blanks only. For example, extra 10 and breaks 3
    // give each blank 3 pixels and the first one 1 more; text with two blanks then widens by 3*2 +
    // min(2, 1) = 7.
    if (m_nBreaks > 0) {
        const int blanks = static_cast<int>(s.count(QLatin1Char(' ')));
        const int used = std::min(blanks, m_nBreaks);
        width += m_nExtra / m_nBreaks * used + std::min(used, m_nExtra % m_nBreaks);
    }
    return {width, m_tm.height};
}

void CTipQtCanvas::SetTextJustification(int extra, int breaks) {
    // Negative breaks count as 0, and extra is cleared when there are no breaks, so (0, 0) turns
    // justification off.
    m_nBreaks = std::max(breaks, 0);
    m_nExtra = m_nBreaks > 0 ? std::max(extra, 0) : 0;
}

void CTipQtCanvas::TextOut(int x, int y, std::string_view text) {
    if (m_pPainter == nullptr)
        return;
    const TipSize extent = GetTextExtent(text);
    // Back mode 2 fills the text's measured extent with the back colour first; any other mode
    // paints the glyphs only.
    if (m_nBackMode == 2)
        m_pPainter->fillRect(x, y, extent.cx, extent.cy, ToQColor(m_backColor));
    m_pPainter->setFont(m_font);
    m_pPainter->setPen(ToQColor(m_textColor));
    const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    if (m_nBreaks == 0) {
        // drawText places text by its baseline, so the top y is moved down by the ascent.
        m_pPainter->drawText(x, y + m_tm.ascent, s);
        return;
    }
    // Justified: each blank carries its share of the extra width.
    const QFontMetrics& fm = m_fm;
    int px = x;
    int blanks = 0;
    // Splitting on single spaces turns each blank into a gap, including runs of blanks that leave
    // empty words, so the spacing here adds up to the same width GetTextExtent reports.
    const QStringList words = s.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        m_pPainter->drawText(px, y + m_tm.ascent, words[i]);
        px += fm.horizontalAdvance(words[i]);
        if (i + 1 < words.size()) {
            px += fm.horizontalAdvance(QLatin1Char(' '));
            if (blanks < m_nBreaks)
                px += m_nExtra / m_nBreaks + (blanks < m_nExtra % m_nBreaks ? 1 : 0);
            ++blanks;
        }
    }
}

void CTipQtCanvas::Polyline(const std::vector<TipPoint>& points, TipColor color, TipPenStyle style,
                            int width) {
    if (m_pPainter == nullptr || points.size() < 2)
        return;
    QPen pen(ToQColor(color), width, QtPen(style), Qt::FlatCap, Qt::MiterJoin);
    // A cosmetic pen stays one device pixel wide whatever transform the painter has.
    pen.setCosmetic(width <= 1); // thin lines take the painter's fast path
    m_pPainter->setPen(pen);
    QPolygon polygon;
    for (const TipPoint& p : points)
        polygon << QPoint(p.x, p.y);
    m_pPainter->drawPolyline(polygon);
}

void CTipQtCanvas::FillSolid(const TipRect& r, TipColor color) {
    // Empty or inverted rectangles are skipped.
    if (m_pPainter != nullptr && r.Width() > 0 && r.Height() > 0)
        m_pPainter->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(color));
}

void CTipQtCanvas::DrawDib(int x, int y, const CDibImage& image) {
    const std::uint8_t* bits = image.GetBits();
    const int w = image.GetWidth(), h = image.GetHeight(), depth = image.GetBitCount();
    // Without a painter or pixel bits nothing is drawn.
    if (m_pPainter == nullptr || bits == nullptr)
        return;
    QImage q;
    if (image.GetPaletteSize() > 0) {
        q = QImage(w, h, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < image.GetPaletteSize(); ++i) {
            const TipColor c = image.GetPaletteColor(i);
            table << qRgb(TipRed(c), TipGreen(c), TipBlue(c));
        }
        q.setColorTable(table);
        // Each output row is read from row h-1-row of the bottom-up source.
        for (int row = 0; row < h; ++row) { // stored bottom-up
            const std::uint8_t* in = bits + std::size_t(h - 1 - row) * std::size_t(image.GetBytesPerLine());
            uchar* out = q.scanLine(row);
            for (int col = 0; col < w; ++col) {
                // Indices are packed high bits first. At depth 4, column 2 is bit 8, the high
                // nibble of byte 1 (shift 4), and column 3 is bit 12, its low nibble (shift 0).
                const int bit = col * depth;
                out[col] = uchar((in[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
            }
        }
    } else if (depth == 24 || depth == 32) {
        q = QImage(w, h, QImage::Format_RGB32);
        const int bytes = depth / 8;
        for (int row = 0; row < h; ++row) {
            const std::uint8_t* in = bits + std::size_t(h - 1 - row) * std::size_t(image.GetBytesPerLine());
            auto* out = reinterpret_cast<QRgb*>(q.scanLine(row));
            for (int col = 0; col < w; ++col)
                out[col] = qRgb(in[col * bytes + 2], in[col * bytes + 1], in[col * bytes]);
        }
    }
    if (!q.isNull())
        m_pPainter->drawImage(x, y, q);
}

// A null image gives an empty picture; otherwise the image is kept under a new per-canvas id until
// ReleasePicture, and `owned` is passed through to the caller.
TipPicture CTipQtCanvas::Open(const QImage& image, bool owned) {
    if (image.isNull())
        return {};
    const int id = m_nNextPicture++;
    m_open[id] = image;
    return {id, {image.width(), image.height()}, owned};
}

// An unknown or released id gives a null image, which the painting calls then skip.
QImage CTipQtCanvas::PictureOf(const TipPicture& picture) const {
    const auto it = m_open.find(picture.id);
    return it == m_open.end() ? QImage() : it->second;
}

// Every loader here marks the picture as owned by the caller; only FindRegisteredPicture does not,
// since that image stays in the store's registry.
TipPicture CTipQtCanvas::LoadBitmapResource(int id) {
    return Open(CTipPictureStore::Instance().LoadBitmap(id), true);
}
TipPicture CTipQtCanvas::LoadBitmapFile(const std::string& path) {
    return Open(CTipPictureStore::LoadFile(path), true);
}
TipPicture CTipQtCanvas::LoadIconResource(int id, int cx, int cy) {
    return Open(CTipPictureStore::Instance().LoadIcon(id, cx, cy), true);
}
TipPicture CTipQtCanvas::LoadBitmapModule(int id, const std::string& module) {
    return Open(CTipPictureStore::LoadFromModule(module, "bitmaps", id), true);
}
// As with program icons, a positive size stretches the picture to exactly cx by cy; otherwise it
// keeps its own size.
TipPicture CTipQtCanvas::LoadIconModule(int id, int cx, int cy, const std::string& module) {
    QImage image = CTipPictureStore::LoadFromModule(module, "icons", id);
    if (!image.isNull() && cx > 0 && cy > 0)
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Open(image, true);
}
TipPicture CTipQtCanvas::LoadIconFile(const std::string& path, int cx, int cy) {
    QImage image = CTipPictureStore::LoadFile(path);
    if (!image.isNull() && cx > 0 && cy > 0)
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Open(image, true);
}
TipPicture CTipQtCanvas::FindRegisteredPicture(int handle) {
    return Open(CTipPictureStore::Instance().Find(handle), false);
}

// Erasing an id that is not open does nothing.
void CTipQtCanvas::ReleasePicture(const TipPicture& picture) {
    m_open.erase(picture.id);
}

std::string CTipQtCanvas::LoadResourceString(int id) {
    return CTipPictureStore::Instance().LoadResourceString(id);
}

// Effects of the style word (grey, darker, lighter, one colour), the mask
// colour made transparent, and a shadow: of the picture's shape (soft with
// 0x0200) or a copy of the picture itself.
void CTipQtCanvas::PaintImage(int x, int y, int cx, int cy, QImage image, const TipPaintOptions& o) {
    if (m_pPainter == nullptr || image.isNull() || cx <= 0 || cy <= 0)
        return;
    // The image is first stretched to the target size, so every effect and shadow below works at
    // cx by cy.
    if (image.width() != cx || image.height() != cy)
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With none of the bits 0x800F set, no mask and no shadow, the image is drawn as it is.
    if ((o.effects & 0x800F) == 0 && !o.useMask && !o.shadow) {
        m_pPainter->drawImage(x, y, image);
        return;
    }
    const QRgb transparent = qRgb(TipRed(o.mask), TipGreen(o.mask), TipBlue(o.mask));
    const QRgb colour = qRgb(TipRed(o.shadowColor), TipGreen(o.shadowColor), TipBlue(o.shadowColor));
    CTipDrawHelper helper;
    const QImage painted =
        helper.CreateEffectBitmap(image, cx, cy, o.effects, o.useMask, transparent, colour);
    if (o.shadow) {
        if (o.effects & 0x0300) {
            // The shape in the shadow's grey on white; the darkening it
            // makes becomes black of that much alpha.
            const QImage mask = helper.CreateEffectBitmap(image, cx, cy, 0x8008, o.useMask, transparent,
                                                          CTipDrawHelper::Invert(colour));
            // The factor starts white, and DrawShadow darkens it where the shape falls.
            QImage factor(cx, cy, QImage::Format_RGB32);
            factor.fill(Qt::white);
            CTipDrawHelper::DrawShadow(factor, 0, 0, cx, cy, mask, (o.effects & 0x0200) != 0, o.depthX,
                                       o.depthY);
            QImage shade(cx, cy, QImage::Format_ARGB32);
            for (int row = 0; row < cy; ++row) {
                const QRgb* f = reinterpret_cast<const QRgb*>(factor.constScanLine(row));
                QRgb* d = reinterpret_cast<QRgb*>(shade.scanLine(row));
                for (int col = 0; col < cx; ++col)
                    d[col] = qRgba(0, 0, 0, 255 - qBlue(f[col]));
            }
            m_pPainter->drawImage(x + o.dx, y + o.dy, shade);
        } else {
            // Without the shape bits, the shadow is the effect picture itself, drawn at the
            // offset.
            m_pPainter->drawImage(x + o.dx, y + o.dy, painted);
        }
    }
    // The picture is drawn last so that it lies over its shadow.
    m_pPainter->drawImage(x, y, painted);
}

void CTipQtCanvas::DrawBitmap(int x, int y, int cx, int cy, const TipPicture& picture,
                              const TipPaintOptions& o) {
    PaintImage(x, y, cx, cy, PictureOf(picture), o);
}

void CTipQtCanvas::DrawIcon(int x, int y, int cx, int cy, const TipPicture& picture,
                            const TipPaintOptions& o) {
    PaintImage(x, y, cx, cy, PictureOf(picture), o);
}

void CTipQtCanvas::DrawStripFrame(int x, int y, int cx, int cy, const TipPicture& strip, int index,
                                  int frameWidth, int frameHeight, const TipPaintOptions& o) {
    const QImage image = PictureOf(strip);
    if (image.isNull() || frameWidth <= 0 || frameHeight <= 0)
        return;
    // Frames run left to right, then top to bottom, and partial frames at the edges are dropped.
    // For example, a 64 by 32 strip of 16 by 16 frames has 4 across and 2 down, so index 5 is
    // copied from (16, 16).
    const int across = image.width() / frameWidth;
    const int down = image.height() / frameHeight;
    if (across == 0 || index < 0 || index >= across * down)
        return;
    PaintImage(
        x, y, cx, cy,
        image.copy((index % across) * frameWidth, (index / across) * frameHeight, frameWidth, frameHeight),
        o);
}

// The image is turned into a pixmap on each call and tiled from the rectangle's top-left corner.
void CTipQtCanvas::TilePicture(const TipRect& r, const TipPicture& picture) {
    const QImage image = PictureOf(picture);
    if (m_pPainter != nullptr && !image.isNull() && r.Width() > 0 && r.Height() > 0)
        m_pPainter->drawTiledPixmap(QRect(r.left, r.top, r.Width(), r.Height()), QPixmap::fromImage(image));
}
