// How one point of a curve shows in a window's painted picture: nothing in
// its pixel column, on its value within a pixel, or at some other height.
#pragma once

#include "CurvePixels.h"
#include "views/shared/CurveSeries.h"

#include <QImage>

#include <cmath>

enum class PointShown { Nothing, OnValue, Elsewhere };

// Point index of the series in the curve's colour; a value that is not a
// number stands for a moment that holds none, which nothing may show.
inline PointShown HowPointShows(const QImage& image, const CCurveSeries& series, int index, float value,
                                QRgb curve) {
    const int x = series.IndexToX(index);
    bool painted = false;
    for (int y = series.m_rcPlot.top; y <= series.m_rcPlot.bottom && !painted; ++y)
        for (int dx = -1; dx <= 1 && !painted; ++dx)
            painted = image.valid(x + dx, y) && image.pixel(x + dx, y) == curve;
    if (!painted)
        return PointShown::Nothing;
    if (std::isnan(value))
        return PointShown::Elsewhere;
    return CurvePixelNear(image, x, series.YValueToPixel(value), curve) ? PointShown::OnValue
                                                                        : PointShown::Elsewhere;
}
