// A printed page read back as the user gets it: the PDF file's page as a
// picture and its words with their places.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The page of a PDF file as a picture at the resolution: smoothed as a
// screen shows it, or with its lines and fills in their own colours.
inline QImage PdfPicture(const QString& pdf, int dpi = 100, bool smooth = false) {
    QStringList arguments{"-r", QString::number(dpi), "-png", "-singlefile"};
    if (!smooth)
        arguments << "-aa"
                  << "no"
                  << "-aaVector"
                  << "no";
    QProcess render;
    render.start("pdftoppm", arguments << pdf << pdf);
    EXPECT_TRUE(render.waitForFinished(60000));
    return QImage(pdf + ".png").convertToFormat(QImage::Format_RGB32);
}

// A word of a PDF page and its box in points.
struct PdfWord {
    QString text;
    QRectF box;
};
inline std::vector<PdfWord> PdfWords(const QString& pdf) {
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(text.waitForFinished(60000));
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// Words of a page printed over each other (boxes overlapping by more than
// half a point each way), told in words; none when every word stands clear.
inline std::vector<std::string> OverlappingWords(const std::vector<PdfWord>& words) {
    std::vector<std::string> overlaps;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j)
            if (words[i]
                    .box.adjusted(0.5, 0.5, -0.5, -0.5)
                    .intersects(words[j].box.adjusted(0.5, 0.5, -0.5, -0.5)))
                overlaps.push_back("\"" + words[i].text.toStdString() + "\" over \"" +
                                   words[j].text.toStdString() + "\"");
    return overlaps;
}
