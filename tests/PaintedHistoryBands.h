// What a history window paints of its bands, read from its picture as the
// screen shows it: every point given is on the painted curve, within a
// pixel of its column and of its value's row; or, column by column over a
// live band's whole run, the painted curve spans what was sent there.
#pragma once

#include "CurvePixels.h"
#include "model/CaseSampleBlock.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/GraphPaintTools.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// The lowest and highest value sent over a stretch of a run's sets; none
// when no set of it holds a value.
struct SentRange {
    float low = 0.0f, high = 0.0f;
    bool any = false;
    void Add(const SentRange& other) {
        if (!other.any)
            return;
        low = any ? std::min(low, other.low) : other.low;
        high = any ? std::max(high, other.high) : other.high;
        any = true;
    }
};
// The values sent over sets from .. to (counted from 1, inclusive).
using SentOverSets = std::function<SentRange(std::int64_t from, std::int64_t to)>;

// The first pixel column of a live band, painted with these x and y
// mappings, whose curve does not span what was sent over the column's
// stretch of the time axis (sets 1 .. last): the curve painted in the
// column and its neighbours reaches, within a pixel, the rows of the
// stretch's lowest and highest value, and the column paints nothing beyond
// the values sent within two columns (where a point of a slot standing at
// its stretch's end, and the lines between points, may reach). Empty when
// every column does.
inline std::string FirstColumnUnlikeTheSentValues(const QImage& image, const CCurveSeries& series, QRgb curve,
                                                  std::int64_t last, const SentOverSets& sent) {
    const PlotRect& r = series.m_rcPlot;
    const int width = r.right - r.left;
    if (width <= 0)
        return "an empty plot";
    const double perPixel = (double(series.m_fXMax) - series.m_fXMin) / width;
    const auto column = [&](int x) {
        const double from = series.m_fXMin + (x - r.left - 0.5) * perPixel;
        const double to = series.m_fXMin + (x - r.left + 0.5) * perPixel;
        const std::int64_t first = std::max<std::int64_t>(std::int64_t(std::ceil(from)) + 1, 1);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t(std::ceil(to)), last);
        return first <= end ? sent(first, end) : SentRange{};
    };
    const int columns = width + 1;
    std::vector<SentRange> sentIn(static_cast<std::size_t>(columns));
    std::vector<int> top(std::size_t(columns), -1), bottom(std::size_t(columns), -1);
    for (int c = 0; c < columns; ++c) {
        sentIn[std::size_t(c)] = column(r.left + c);
        for (int y = r.top; y <= r.bottom; ++y) {
            if (!image.valid(r.left + c, y) || image.pixel(r.left + c, y) != curve)
                continue;
            if (top[std::size_t(c)] < 0)
                top[std::size_t(c)] = y;
            bottom[std::size_t(c)] = y;
        }
    }
    const auto within = [&](int c, int reach) {
        SentRange range;
        for (int n = std::max(c - reach, 0); n <= std::min(c + reach, columns - 1); ++n)
            range.Add(sentIn[std::size_t(n)]);
        return range;
    };
    for (int c = 0; c < columns; ++c) {
        std::ostringstream wrong;
        const int x = r.left + c;
        const SentRange& own = sentIn[std::size_t(c)];
        int nearTop = -1, nearBottom = -1;
        for (int n = std::max(c - 1, 0); n <= std::min(c + 1, columns - 1); ++n) {
            if (top[std::size_t(n)] < 0)
                continue;
            nearTop = nearTop < 0 ? top[std::size_t(n)] : std::min(nearTop, top[std::size_t(n)]);
            nearBottom = std::max(nearBottom, bottom[std::size_t(n)]);
        }
        if (own.any && (nearTop < 0 || nearTop > series.YValueToPixel(own.high) + 1 ||
                        nearBottom < series.YValueToPixel(own.low) - 1)) {
            wrong << "column " << x << " (sample " << series.m_fXMin + c * perPixel << ") was sent "
                  << own.low << " .. " << own.high << " (rows " << series.YValueToPixel(own.high) << " .. "
                  << series.YValueToPixel(own.low) << "); around it the curve paints rows " << nearTop
                  << " .. " << nearBottom;
            return wrong.str();
        }
        if (top[std::size_t(c)] < 0)
            continue;
        const SentRange near = within(c, 2);
        if (!near.any || top[std::size_t(c)] < series.YValueToPixel(near.high) - 1 ||
            bottom[std::size_t(c)] > series.YValueToPixel(near.low) + 1) {
            wrong << "column " << x << " (sample " << series.m_fXMin + c * perPixel << ") paints rows "
                  << top[std::size_t(c)] << " .. " << bottom[std::size_t(c)]
                  << ", beyond the values sent near it";
            if (near.any)
                wrong << ": " << near.low << " .. " << near.high << " (rows "
                      << series.YValueToPixel(near.high) << " .. " << series.YValueToPixel(near.low) << ")";
            return wrong.str();
        }
    }
    return {};
}
