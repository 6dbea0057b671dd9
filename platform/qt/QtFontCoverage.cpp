// Fonts that draw every character the programs' texts use: a font is
// judged by the ink it puts on a picture, not by what it claims to hold.
// A substitute is judged by its own glyphs alone: in the place of another
// family the characters it lacks go to that family's fallback fonts, which
// may draw them blank, not to the fonts it falls back on by its own name.
#include "platform/qt/QtFontCoverage.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>

namespace platform {

namespace {

constexpr int kProbeSize = 48;

bool DrawsInk(const QFont& font, const QString& text) {
    QImage picture(kProbeSize * 3, kProbeSize * 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    painter.end();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(line[x]) < 160) {
                return true;
            }
        }
    }
    return false;
}

bool LeavesBlank(QFont font, const QStringList& texts) {
    font.setPixelSize(kProbeSize);
    for (const QString& text : texts) {
        if (!DrawsInk(font, text)) {
            return true;
        }
    }
    return false;
}

bool GlyphHasInk(const QRawFont& font, quint32 glyph) {
    const QImage coverage =
        font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing).convertToFormat(QImage::Format_Alpha8);
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* line = coverage.constScanLine(y);
        if (std::any_of(line, line + coverage.width(), [](uchar alpha) { return alpha > 95; })) {
            return true;
        }
    }
    return false;
}

// The family's own font, with no fallback, holds every character of the
// texts and puts ink on each.
bool DrawsAllAlone(const QString& family, const QStringList& texts) {
    QFont font(family);
    font.setPixelSize(kProbeSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) {
        return false;
    }
    for (const QString& text : texts) {
        for (const char32_t character : text.toUcs4()) {
            if (!raw.supportsCharacter(character)) {
                return false;
            }
        }
        for (const quint32 glyph : raw.glyphIndexesForString(text)) {
            if (!GlyphHasInk(raw, glyph)) {
                return false;
            }
        }
    }
    return true;
}

// An installed family that draws every text by itself, a Chinese one first.
QString FamilyDrawingAll(const QStringList& texts) {
    for (const auto system : {QFontDatabase::SimplifiedChinese, QFontDatabase::Any}) {
        for (const QString& family : QFontDatabase::families(system)) {
            if (DrawsAllAlone(family, texts)) {
                return family;
            }
        }
    }
    return {};
}

void PutFirstAmongSubstitutes(const QString& family, const QString& substitute) {
    QStringList substitutes = QFont::substitutes(family);
    substitutes.removeAll(substitute);
    substitutes.prepend(substitute);
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, substitutes);
}

} // namespace

QStringList ProgramSymbolTexts() {
    return {QStringLiteral("℃"),  QStringLiteral("°"),  QStringLiteral("Ω"),
            QStringLiteral("με"), QStringLiteral("µε"), QStringLiteral("±")};
}

bool FontLeavesTextBlank(const QString& family, const QStringList& texts) {
    return LeavesBlank(QFont(family), texts);
}

QStringList UseFontsThatDrawEveryText(const QStringList& families, const QStringList& texts) {
    QStringList mended;
    QString drawingAll;
    const auto substitute = [&]() -> const QString& {
        if (drawingAll.isEmpty()) {
            drawingAll = FamilyDrawingAll(texts);
        }
        return drawingAll;
    };
    for (const QString& family : families) {
        if (FontLeavesTextBlank(family, texts) && !substitute().isEmpty()) {
            PutFirstAmongSubstitutes(family, substitute());
            mended.append(family);
        }
    }
    QFont applicationFont = QApplication::font();
    if (LeavesBlank(applicationFont, texts) && !substitute().isEmpty()) {
        QStringList order = applicationFont.families();
        if (order.isEmpty()) {
            order.append(applicationFont.family());
        }
        order.prepend(substitute());
        applicationFont.setFamilies(order);
        QApplication::setFont(applicationFont);
        mended.append(QApplication::font().family());
    }
    return mended;
}

void UseFontsThatDrawProgramTexts() {
    UseFontsThatDrawEveryText({QStringLiteral("宋体"), QStringLiteral("Arial")}, ProgramSymbolTexts());
}

} // namespace platform
