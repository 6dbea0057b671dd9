// Curve series arithmetic: pixel mappings and span statistics.
#include "views/shared/CurveSeries.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Rounds and clamps to lo..hi; a value that is not a number gives hi.
int RoundClamped(double d, int lo, int hi) {
    // Swapping the bounds lets a caller pass them in either order, so the lo <= hi that
    // RoundClampedPixel needs holds even for a rectangle with right < left. A value that is not a
    // number lands on whatever the caller passed as hi, for example m_rcPlot.right.
    return RoundClampedPixel(d, std::min(lo, hi), std::max(lo, hi), hi);
}

} // namespace

// A negative m_nCount counts as 0. The arrays only grow: one that is already long enough keeps its
// length and values.
int CCurveSeries::AllocBuffers() {
    std::size_t n = static_cast<std::size_t>(std::max(m_nCount, 0));
    try {
        // assign replaces the whole contents, so a grown array is all zeros rather than the old
        // values padded.
        if (m_Times.size() < n)
            m_Times.assign(n, 0.0);
        if (m_Values.size() < n)
            m_Values.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// Swapping with an empty temporary releases the capacity too, which clear() would keep.
int CCurveSeries::FreeBuffers() {
    std::vector<double>().swap(m_Times);
    std::vector<float>().swap(m_Values);
    return 1;
}

// Bounded by m_Values only, not m_Times, so the statistics never index past the values held.
int CCurveSeries::HeldCount() const {
    return std::max(0, std::min<int>(m_nCount, static_cast<int>(m_Values.size())));
}

// The plot height over the y range. For example, top 0, bottom 300 and y range -5..10 give 300 /
// 15 = 20 pixels per unit. An empty range divides by zero and gives inf or nan.
double CCurveSeries::YPixelsPerUnit() const {
    return static_cast<double>(m_rcPlot.bottom - m_rcPlot.top) / (static_cast<double>(m_fYMax) - m_fYMin);
}

// The pixel row of value 0. With the numbers above, 300 + (-5 * 20) = 200.
double CCurveSeries::ZeroLine() const {
    return std::round(m_rcPlot.bottom + m_fYMin * YPixelsPerUnit());
}

int CCurveSeries::YValueToPixel(double dValue) const {
    return GetYPixelMap()(dValue);
}

// The pixel is dZero - dPerUnit * value. With zero 200 and 20 per unit, value 10 maps to 0 (the
// top) and -5 maps to 300 (the bottom). Clamping uses min and max because top and bottom may come
// in either order. A nan value is drawn on the bottom edge.
YPixelMap CCurveSeries::GetYPixelMap() const {
    YPixelMap map;
    map.dPerUnit = YPixelsPerUnit();
    map.dZero = ZeroLine();
    map.nLow = std::min(m_rcPlot.top, m_rcPlot.bottom);
    map.nHigh = std::max(m_rcPlot.top, m_rcPlot.bottom);
    map.nNotANumber = m_rcPlot.bottom;
    return map;
}

// For example, left 10, right 110, x range 0..50 and value 25 give 10 + 100 / 50 * 25 = 60.
int CCurveSeries::XValueToPixel(double dValue) const {
    double x = m_rcPlot.left + static_cast<double>(m_rcPlot.right - m_rcPlot.left) /
                                   (static_cast<double>(m_fXMax) - m_fXMin) * (dValue - m_fXMin);
    return RoundClamped(x, m_rcPlot.left, m_rcPlot.right);
}

// The y mapping undone before rounding. With zero 200 and 20 per unit, row 100 gives (200 - 100) /
// 20 = 5. Nothing is clamped, so a row outside the plot gives a value outside the range.
void CCurveSeries::PixelsToValues(int nY1, int nY2, double& dValue1, double& dValue2) const {
    double k = YPixelsPerUnit(), z = ZeroLine();
    dValue1 = (z - nY1) / k;
    dValue2 = (z - nY2) / k;
}

int CCurveSeries::PointToIndex(int x, int y) const {
    const int timed = std::min(m_nTimedPoints, static_cast<int>(m_Times.size()));
    // x is turned back into a time. The max(…, 1) keeps a zero-wide plot from dividing by zero.
    if (timed > 0) {
        // The point standing nearest to x.
        const double value = m_fXMin + (x - m_rcPlot.left) * (static_cast<double>(m_fXMax) - m_fXMin) /
                                           std::max(m_rcPlot.right - m_rcPlot.left, 1);
        const auto begin = m_Times.begin(), end = begin + timed;
        // m_Times must be ascending over 0 .. timed - 1. lower_bound finds the first time >=
        // value, and the step back takes the earlier point when it is no farther away. With times
        // 0, 10, 20: value 14 gives index 1 (4 <= 6), and value 16 gives index 2.
        auto it = std::lower_bound(begin, end, value);
        if (it == end || (it != begin && value - *(it - 1) <= *it - value))
            --it;
        return static_cast<int>(it - begin);
    }
    if (m_nCount <= 0)
        return 0;
    // Untimed points each take width / count pixels. With a width of 100 and 10 points, x - left =
    // 37 gives 3.7, which rounds to index 4.
    double dPerIndex = static_cast<double>(m_rcPlot.right - m_rcPlot.left) / m_nCount;
    return RoundClamped((x - m_rcPlot.left) / dPerIndex, 0, m_nCount - 1);
}

int CCurveSeries::IndexToX(int nIndex) const {
    const int timed = std::min(m_nTimedPoints, static_cast<int>(m_Times.size()));
    // An out-of-range index is clamped to the timed points first, then placed at its time.
    if (timed > 0)
        return XValueToPixel(m_Times[static_cast<std::size_t>(std::clamp(nIndex, 0, timed - 1))]);
    // The first index sits at left and index count - 1 at right. For example, a width of 100 and
    // 11 points put index 5 at left + 50.
    double x =
        m_rcPlot.left + static_cast<double>(nIndex) * (m_rcPlot.right - m_rcPlot.left) / (m_nCount - 1);
    return RoundClamped(x, m_rcPlot.left, m_rcPlot.right);
}

float CCurveSeries::GetValue(int nIndex) const {
    int n = HeldCount();
    if (n == 0)
        return 0.0f;
    return m_Values[std::clamp(nIndex, 0, n - 1)];
}

// The result is an index into the whole array, not into the span. An empty span also gives 0, the
// same as a peak at index 0.
int CCurveSeries::FindPeakIndex(int nFrom, int nTo) const {
    nFrom = std::max(nFrom, 0);
    nTo = std::min(nTo, HeldCount());
    if (nTo < 0 || nFrom >= nTo)
        return 0;
    return static_cast<int>(std::max_element(m_Values.begin() + nFrom, m_Values.begin() + nTo) -
                            m_Values.begin());
}

double CCurveSeries::GetAverage(int nFrom, int nTo) const {
    nFrom = std::max(nFrom, 0);
    nTo = std::min(nTo, HeldCount() - 1);
    if (nFrom > nTo)
        return 0.0;
    double dSum = 0.0;
    for (int i = nFrom; i <= nTo; ++i)
        dSum += m_Values[i];
    return dSum / (nTo - nFrom + 1);
}

// Population deviation; a one-point span gives 0.
double CCurveSeries::GetStdDev(int nFrom, int nTo) const {
    nFrom = std::max(nFrom, 0);
    nTo = std::min(nTo, HeldCount() - 1);
    if (nFrom > nTo)
        return 0.0;
    // The mean is narrowed to float, so each difference is taken in float and only its square is
    // summed in double.
    float fMean = static_cast<float>(GetAverage(nFrom, nTo));
    double dSum = 0.0;
    for (int i = nFrom; i <= nTo; ++i)
        dSum += (m_Values[i] - fMean) * static_cast<double>(m_Values[i] - fMean);
    return std::sqrt(dSum / (nTo - nFrom + 1));
}

// Unlike GetAverage, an nTo past the last held value gives 0 rather than being clipped. A span
// that is empty after clamping nFrom gives the value at nFrom, via GetValue's clamping.
template <class Better> float CCurveSeries::Extreme(int nFrom, int nTo, Better better) const {
    int n = HeldCount();
    if (n == 0 || nTo < 0 || nTo >= n)
        return 0.0f;
    nFrom = std::max(nFrom, 0);
    if (nFrom > nTo)
        return GetValue(nFrom);
    // A strict comparison keeps the earliest of equal values. A nan compares false, so it never
    // replaces the current best, though it stays if it is the first value.
    float fBest = m_Values[nFrom];
    for (int i = nFrom + 1; i <= nTo; ++i)
        if (better(m_Values[i], fBest))
            fBest = m_Values[i];
    return fBest;
}

float CCurveSeries::GetMaxValue(int nFrom, int nTo) const {
    return Extreme(nFrom, nTo, [](float a, float b) { return a > b; });
}

float CCurveSeries::GetMinValue(int nFrom, int nTo) const {
    return Extreme(nFrom, nTo, [](float a, float b) { return a < b; });
}
