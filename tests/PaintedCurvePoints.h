// How one point of a curve shows in a window's painted picture: nothing in
// its pixel column, on its value within a pixel, or at some other height.
#pragma once

#include "CurvePixels.h"
#include "views/shared/CurveSeries.h"

#include <QImage>

#include <algorithm>
#include <cmath>

enum class PointShown { Nothing, OnValue, Elsewhere };

// A value of the series painted in pixel column x, or at point index, in
// the curve's colour; a value that is not a number stands for a moment that
// holds none, which nothing may show, and one more than a pixel off the
// series' scale cannot be shown on its value.
inline PointShown HowValueShowsAt(const QImage& image, const CCurveSeries& series, int x, float value,
                                  QRgb curve) {
    bool painted = false;
    for (int y = series.m_rcPlot.top; y <= series.m_rcPlot.bottom && !painted; ++y)
        for (int dx = -1; dx <= 1 && !painted; ++dx)
            painted = image.valid(x + dx, y) && image.pixel(x + dx, y) == curve;
    if (!painted)
        return PointShown::Nothing;
    // Off the scale the mapping stops at the plot's edge, where a point of
    // another value may be drawn: nothing painted is on such a value.
    const int height = std::max(series.m_rcPlot.bottom - series.m_rcPlot.top, 1);
    const float pixel = (series.m_fYMax - series.m_fYMin) / float(height);
    if (std::isnan(value) || value > series.m_fYMax + pixel || value < series.m_fYMin - pixel)
        return PointShown::Elsewhere;
    return CurvePixelNear(image, x, series.YValueToPixel(value), curve) ? PointShown::OnValue
                                                                        : PointShown::Elsewhere;
}

inline PointShown HowPointShows(const QImage& image, const CCurveSeries& series, int index, float value,
                                QRgb curve) {
    return HowValueShowsAt(image, series, series.IndexToX(index), value, curve);
}
