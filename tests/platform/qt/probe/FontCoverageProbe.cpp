// A program start as the font check's test sees it: sets the programs' fonts
// up as they do at their start, on whatever fonts its environment gives it
// (the test gives it a private font configuration), then draws each text of
// its arguments with the fonts the windows use and names each one it left
// blank.
//
// usage: font_coverage_probe SONG_FONT TEXT...
// SONG_FONT is the family the desktop resolves "宋体" to, or "" for the
// family the font configuration itself gives.
#include "platform/qt/QtFontCoverage.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Any pixel the text changed on a white picture.
bool DrawsInk(const QFont& font, const QString& text) {
    const int size = QFontInfo(font).pixelSize();
    QImage white(size * 2 * (text.size() + 1), size * 3, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage picture = white.copy();
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    painter.end();
    return picture != white;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: font_coverage_probe SONG_FONT TEXT...\n", stderr);
        return 2;
    }
    const QString song = QStringLiteral("宋体");
    if (!arguments.first().isEmpty()) {
        QFont::removeSubstitutions(song);
        QFont::insertSubstitution(song, arguments.first());
    }
    const QStringList texts = arguments.mid(1);

    platform::UseFontsThatDrawProgramTexts();

    const QList<QFont> windowFonts = {QFont(song), QFont(QStringLiteral("Arial")), QApplication::font()};
    for (QFont font : windowFonts) {
        for (const int points : {9, 12, 24, 36}) {
            font.setPointSize(points);
            for (const QString& text : texts) {
                if (!DrawsInk(font, text)) {
                    std::printf("blank\t%s\t%d pt\t%s\t%s\n", qPrintable(font.families().join(',')), points,
                                qPrintable(text), qPrintable(QFontInfo(font).family()));
                }
            }
        }
    }
    std::puts("done");
    return 0;
}
