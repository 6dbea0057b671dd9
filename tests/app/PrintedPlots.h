// A window's page printed through its context menu and read back: the
// plots on it, found by a background colour that the test's windows give
// them and that is seen nowhere else on the page, and the scale labels
// printed beside each.
#pragma once

#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "PrintDialogToPdf.h"
#include "PrintedPageReading.h"
#include "ScaleLabelReading.h"

#include "views/curve/CurveViewWidget.h"

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The window's page printed by 打印 of its context menu to the PDF file:
// its words and its picture at 72 dots per inch (a pixel a point).
template <class View>
std::pair<std::vector<PdfWord>, QImage> PrintedByContextMenu(QObject* frame, View& view,
                                                             const std::string& pdf) {
    const QString file = QString::fromStdString(pdf);
    AnswerPrintDialogWithPdf(frame, file);
    EXPECT_TRUE(TriggerContextItem(view, ID_CURVE_PRINT));
    return {PdfWords(file), PdfPicture(file, 72)};
}

// The plots of a page, top down: the runs of rows where the column through
// the middle of the plots' colour shows it, grid lines and curves crossing
// it bridged.
inline std::vector<QRect> PlotsOnPage(const QImage& page, QRgb back) {
    QRect all;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == back)
                all = all.united(QRect(x, y, 1, 1));
    std::vector<QRect> plots;
    if (all.isEmpty())
        return plots;
    const int column = all.left() + all.width() / 3;
    int last = -100;
    for (int y = all.top(); y <= all.bottom(); ++y) {
        if (page.pixel(column, y) != back)
            continue;
        if (y - last > 4)
            plots.push_back(QRect(all.left(), y, all.width(), 1));
        else
            plots.back().setBottom(y);
        last = y;
    }
    return plots;
}

// The horizontal grid lines drawn inside a plot (its edges left out), on
// the screen or on a page: runs of rows most of whose pixels show the grid's
// colour, or near it where the page smoothed the line.
inline int GridLinesIn(const QImage& image, const QRect& plot, QRgb grid) {
    const auto near = [grid](QRgb c) {
        return std::abs(qRed(c) - qRed(grid)) <= 24 && std::abs(qGreen(c) - qGreen(grid)) <= 24 &&
               std::abs(qBlue(c) - qBlue(grid)) <= 24;
    };
    int lines = 0;
    bool inLine = false;
    for (int y = plot.top() + 1; y < plot.bottom(); ++y) {
        int shown = 0, pixels = 0;
        for (int x = plot.left() + 2; x < plot.right() - 1; ++x, ++pixels)
            shown += near(image.pixel(x, y)) ? 1 : 0;
        const bool line = pixels > 0 && shown * 2 >= pixels;
        lines += line && !inLine ? 1 : 0;
        inLine = line;
    }
    return lines;
}

// The rows of the page that belong to plot b: between the middles of the
// gaps to the plots above and below it (40 points without one).
inline std::pair<double, double> PrintedBandRows(const std::vector<QRect>& plots, std::size_t b) {
    const QRect& plot = plots[b];
    return {b > 0 ? (plots[b - 1].bottom() + plot.top()) / 2.0 : plot.top() - 40.0,
            b + 1 < plots.size() ? (plot.bottom() + plots[b + 1].top()) / 2.0 : plot.bottom() + 40.0};
}

// The numbers printed left of plot b, as printed, in its rows.
inline std::vector<PdfWord> PrintedLabelBoxes(const std::vector<PdfWord>& words,
                                              const std::vector<QRect>& plots, std::size_t b) {
    const QRect& plot = plots[b];
    const auto [top, bottom] = PrintedBandRows(plots, b);
    std::vector<PdfWord> labels;
    for (const PdfWord& w : words) {
        const double middle = w.box.center().y();
        if (w.box.right() <= plot.left() + 1 && middle > top && middle < bottom &&
            ReadScaleLabel(w.text.toStdString()))
            labels.push_back(w);
    }
    return labels;
}

// The same numbers, each with the row of its middle.
inline std::vector<std::pair<double, std::string>>
PrintedLabelWords(const std::vector<PdfWord>& words, const std::vector<QRect>& plots, std::size_t b) {
    std::vector<std::pair<double, std::string>> labels;
    for (const PdfWord& w : PrintedLabelBoxes(words, plots, b))
        labels.push_back({w.box.center().y(), w.text.toStdString()});
    return labels;
}
