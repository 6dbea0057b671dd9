// Fonts that draw every character the programs' texts use: a font is
// judged by the ink it puts on a picture, not by what it claims to hold.
#include "platform/qt/QtFontCoverage.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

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

// An installed family that draws every text, a Chinese one first.
QString FamilyDrawingAll(const QStringList& texts) {
    for (const auto system : {QFontDatabase::SimplifiedChinese, QFontDatabase::Any}) {
        for (const QString& family : QFontDatabase::families(system)) {
            if (!LeavesBlank(QFont(family), texts)) {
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
