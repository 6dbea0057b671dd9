// What a history window paints of its bands, read from its picture as the
// screen shows it: every point given is on the painted curve, within a
// pixel of its column and of its value's row.
#pragma once

#include "CurvePixels.h"
#include "model/CaseSampleBlock.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/GraphPaintTools.h"

#include <QImage>

#include <functional>
#include <sstream>
#include <string>

// The value band b's channel should show at point i, kNoValue for none.
using ExpectedBandValue = std::function<float(int band, int point)>;

// The first of points 0 .. points - 1 of the page's bands that the window
// does not paint where its value belongs, described; empty when all are.
inline std::string FirstUnpaintedPoint(CHistoryViewWidget& view, int points,
                                       const ExpectedBandValue& expected) {
    const QImage image = view.grab().toImage();
    const CHistoryViewModel& m = view.Model();
    const QRgb curve = ToQColor(m.m_Options.m_Line[0]).rgb();
    for (int b = 0; b < m.m_nBandsPerPage && b < CHistoryViewModel::kMaxBands; ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel < 0)
            continue;
        for (int i = 0; i < points; ++i) {
            const float value = expected(b, i);
            if (value == kNoValue)
                continue;
            const int x = band.series.IndexToX(i);
            const int y = band.series.YValueToPixel(value);
            if (!CurvePixelNear(image, x, y, curve)) {
                std::ostringstream text;
                text << "band " << b << " (channel " << band.nChannel << ") point " << i << " value " << value
                     << " not painted at (" << x << ", " << y << ")";
                return text.str();
            }
        }
    }
    return {};
}
