// Reading a curve off a painted picture: a line may land a pixel either way
// of where its point maps.
#pragma once

#include <QImage>

// Whether a pixel of the curve's colour lies within a pixel of (x, y).
inline bool CurvePixelNear(const QImage& image, int x, int y, QRgb curve) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == curve)
                return true;
    return false;
}
