// The history view's bands, data, ranges, cursors and layout keys.
#include "views/history/HistoryViewModel.h"

#include "datafiles/DataFileAccess.h"
#include "datafiles/SampleFileFormat.h"
#include "model/NumberTexts.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A sample counts as a gap when it is NaN or infinite, or when IsSpecialValue marks it; gaps are
// skipped when a band's extremes are searched.
bool IsGap(float value) {
    return !std::isfinite(value) || IsSpecialValue(value) != 0;
}

// Anything outside low..high gets the fallback, not the nearest bound: Bounded(9, 1, 8, 4) gives
// 4, not 8. Used on values read from the layout file or handed in by the sheet.
int Bounded(int value, int low, int high, int fallback) {
    return value < low || value > high ? fallback : value;
}

// Halving or doubling a range end; a result too small to draw becomes 1.0.
float Scaled(float value, float factor) {
    // Zooming in on 0.000001 gives 0.0000005, below the threshold, so that end becomes 1.0;
    // repeated halving therefore never reaches zero, which no later doubling could move away from.
    const float result = value * factor;
    return std::fabs(result) < 0.000001f ? 1.0f : result;
}

// One above a value, or the next float where one is lost in its digits:
// the top of an axis that would otherwise be empty.
float WidenedAbove(float value) {
    // For 5.0 the top is 6.0; for 1e8, adding 1.0 rounds back to 1e8, so nextafter gives the next
    // float above it instead, and yMin < yMax holds either way.
    const float above = value + 1.0f;
    return above > value ? above : std::nextafter(value, INFINITY);
}

// The lowest plot a band keeps beside its texts: lower, a curve's swings
// no longer show.
constexpr int kLeastPlotHeight = 11;

// The margins above and below a band's plot.
struct BandMargins {
    int top, bottom;
    int Sum() const { return top + bottom; }
};

// Margins between the least and the most that take the room, each
// between its two alike.
BandMargins SharedOut(const BandMargins& least, const BandMargins& most, int room) {
    // Example: least {10,6}, most {20,14}, room 26 give spread 18 and share (26-16)/18 ≈ 0.56, so
    // margins {15,10}. The int casts round down, so the sum never exceeds the room. A spread of
    // zero or less takes the most margins as they are.
    const int spread = most.Sum() - least.Sum();
    const double share = spread > 0 ? std::clamp(double(room - least.Sum()) / spread, 0.0, 1.0) : 1.0;
    return {least.top + int((most.top - least.top) * share),
            least.bottom + int((most.bottom - least.bottom) * share)};
}

} // namespace

// The list starts as channels 0..15, shown from the first one.
CHistoryViewModel::CHistoryViewModel() {
    for (int id = 0; id < 16; ++id)
        m_ChannelList.push_back(id);
    AssignChannels();
}

// ---------------------------------------------------------------- channels

void CHistoryViewModel::SetChannelList(const std::vector<int>& ids) {
    // At most kMaxChannels ids are kept, in the given order, duplicates included. The offset is
    // clamped before channels are assigned, because a shorter list can leave the old offset past
    // its end.
    m_ChannelList.assign(ids.begin(), ids.begin() + std::min<std::size_t>(ids.size(), kMaxChannels));
    ClampPageOff();
    AssignChannels();
}

void CHistoryViewModel::UseMeasChannelList(const CurveWorld& world) {
    SetChannelList(world.measChanList);
}

// Band edges are rounded from a fractional height, so bands meet without gaps and the odd pixels
// spread out: 100 pixels over 3 bands gives edges 0, 33, 67, 100. All kMaxBands slots get a
// rectangle, so slots past the page lie below the client area.
void CHistoryViewModel::LayoutBands(int left, int top, int width, int height, double sx) {
    const int n = std::clamp(m_nBandsPerPage, 1, kMaxBands);
    m_fBandHeight = double(std::max(height, 0)) / n;
    m_nClientHeight = std::max(height, 0);
    const CGraphDisplayOptions& o = m_Options;
    for (int i = 0; i < kMaxBands; ++i) {
        HistoryBand& band = m_Bands[std::size_t(i)];
        const int bandTop = int(std::lround(top + i * m_fBandHeight));
        const int bandBottom = int(std::lround(top + (i + 1) * m_fBandHeight));
        band.rcBand = {left, bandTop, left + std::max(width, 0), bandBottom};
        PlotRect plot{band.rcBand.left + PlotLeftMargin(m_nMarginLeft, m_nScaleMargin, width),
                      bandTop + m_nMarginTop, band.rcBand.right - m_nMarginRight,
                      bandBottom - m_nMarginBottom};
        const int plotWidth = plot.right - plot.left;
        FitPlotHeight(plot, bandTop, bandBottom, band.bPlotIsBand);
        // A plot that is narrow both against its grid (50 scaled pixels per X grid line) and
        // absolutely (180 scaled pixels) drops the side margins and spans the whole band: with sx
        // 1 and 4 grid lines, a 150-pixel plot fills the band.
        if (plotWidth <= 50.0 * o.m_nXGridCount * sx && plotWidth <= 180.0 * sx) {
            plot.left = band.rcBand.left;
            plot.right = band.rcBand.right;
        }
        // A window too small for the margins still gets a drawable plot.
        plot.right = std::max(plot.right, plot.left + 1);
        plot.bottom = std::max(plot.bottom, plot.top + 1);
        band.series.m_rcPlot = plot;
    }
}

void CHistoryViewModel::FitPlotHeight(PlotRect& plot, int bandTop, int bandBottom, bool& plotIsBand) const {
    // The channel label stands on the plot's top, the time labels 3 pixels
    // below its bottom; the plot keeps at least a third of the band, and
    // never less than a curve needs.
    const BandTextHeights& h = m_TextHeights;
    const CGraphDisplayOptions& o = m_Options;
    const int height = bandBottom - bandTop;
    // The smaller of a text's own height and its height at 11 pt; an 11-pt height of zero or less
    // means none was measured, so the own height stands.
    const auto readable = [](int own, int at11) { return at11 > 0 ? std::min(own, at11) : own; };
    // The margins above and below at the fonts' size, at that of 11 pt, and
    // at the least size.
    const BandMargins full{std::max(m_nMarginTop, h.channel + 1), std::max(m_nMarginBottom, h.time + 4)};
    const BandMargins at11{std::max(m_nMarginTop, readable(h.channel, h.channelReadable) + 1),
                           std::max(m_nMarginBottom, readable(h.time, h.timeReadable) + 4)};
    // The plot also keeps the height its Y labels take on every grid line at
    // 11 pt's size, as far as the texts above and below leave it that at
    // 11 pt's: a larger font of theirs does not make the labels smaller.
    const int lines = std::max(o.m_nYGridCount, 2);
    // Example: 5 grid lines with 11-pixel labels want 5 × 12 = 60 pixels, but a 60-pixel band
    // whose 11-pt margins sum to 20 keeps only 40 of them.
    const int labelled = std::min(lines * (h.yScaleReadable + 1), height - at11.Sum());
    // Room is what the margins may use once the plot takes the largest of a third of the band
    // (rounded up by the +2), the least plot height and the labelled height: a 91-pixel band keeps
    // at least 31.
    const int room = height - std::max({(height + 2) / 3, kLeastPlotHeight, labelled});
    const BandMargins least{h.channelLeast + 1, h.timeLeast + 4};
    // Cleared before the choice, so a band that collapsed earlier reports false again once its
    // texts fit.
    plotIsBand = false;
    BandMargins margins{};
    if (full.Sum() <= room) {
        margins = full;
    } else if (at11.Sum() <= room) {
        // Fonts above 11 pt smaller alike, never below the size of 11 pt, so
        // that a larger font never draws a text smaller than 11 pt does.
        margins = SharedOut(at11, full, room);
    } else if (least.Sum() <= room) {
        // Both texts smaller alike, between the least size and 11 pt's.
        margins = SharedOut(least, at11, room);
    } else if (least.Sum() + kLeastPlotHeight <= height) {
        // The plot gives up its height before the band gives up its texts.
        margins = least;
    } else if (least.top + kLeastPlotHeight <= height) {
        // The channel label alone: a band says which channel it is before
        // it shows the times.
        margins = {least.top, 0};
    } else {
        // No room for them: the band is all curve, without its texts.
        plot.top = bandTop;
        plot.bottom = bandBottom;
        plotIsBand = true;
        return;
    }
    // Measured from the band's edges, the chosen margins replace the top and bottom margins
    // LayoutBands first gave the plot.
    plot.top = bandTop + margins.top;
    plot.bottom = bandBottom - margins.bottom;
}

// The last offset that still fills a page: 10 channels at 4 bands per page give 6; a list no
// longer than a page gives 0.
int CHistoryViewModel::MaxPageOff() const {
    return std::max(int(m_ChannelList.size()) - std::clamp(m_nBandsPerPage, 1, kMaxBands), 0);
}

// An offset past the list goes back to 0, then is pulled back so the page ends on the list's last
// channel, and finally is kept from going negative, which the second step gives when the list is
// shorter than a page: 3 channels with 4 bands give -1, then 0.
void CHistoryViewModel::ClampPageOff() {
    const int count = int(m_ChannelList.size());
    const int bands = std::clamp(m_nBandsPerPage, 1, kMaxBands);
    if (m_nPageOff >= count)
        m_nPageOff = 0;
    if (m_nPageOff + bands >= count)
        m_nPageOff = count - bands;
    if (m_nPageOff < 0)
        m_nPageOff = 0;
}

// Channels are reassigned even when the offset stays; the result reports only whether the offset
// moved.
bool CHistoryViewModel::ScrollTo(int pageOff) {
    const int old = m_nPageOff;
    m_nPageOff = std::clamp(pageOff, 0, MaxPageOff());
    AssignChannels();
    return m_nPageOff != old;
}

// Each 120 units of wheel delta move the page one channel, positive deltas toward the list's
// start; integer division drops partial steps, so a delta of 60 moves nothing. A list that fits on
// one page never scrolls.
bool CHistoryViewModel::Wheel(int delta) {
    if (int(m_ChannelList.size()) <= m_nBandsPerPage)
        return false;
    return ScrollTo(m_nPageOff - delta / 120);
}

// Slots are walked in order; once one ends (past the page, past the list, or holding an id larger
// than the list's last id), it and every later slot get -1, so assigned bands always form a
// leading run.
void CHistoryViewModel::AssignChannels() {
    const int count = int(m_ChannelList.size());
    const int last = count > 0 ? m_ChannelList.back() : -1;
    bool ended = false;
    for (int j = 0; j < kMaxBands; ++j) {
        const int index = m_nPageOff + j;
        HistoryBand& band = m_Bands[std::size_t(j)];
        if (ended || j >= m_nBandsPerPage || index < 0 || index >= count ||
            m_ChannelList[std::size_t(index)] > last)
            ended = true;
        band.nChannel = ended ? -1 : m_ChannelList[std::size_t(index)];
    }
}

// The band counts from the page offset. A channel outside 0..kMaxChannels-1 leaves the list
// unchanged but blanks the band; false comes only for a band off the page or past the list's end.
bool CHistoryViewModel::SetBandChannel(int band, int channel) {
    const int index = m_nPageOff + band;
    if (band < 0 || band >= std::min(m_nBandsPerPage, kMaxBands) || index >= int(m_ChannelList.size()))
        return false;
    if (channel >= 0 && channel < kMaxChannels) {
        m_ChannelList[std::size_t(index)] = channel;
        // Reassigning is needed because the new id may change the list's last id, which decides
        // where the assigned run ends.
        AssignChannels();
    }
    m_Bands[std::size_t(band)].nChannel = channel >= 0 && channel < kMaxChannels ? channel : -1;
    return true;
}

// Hit test over the page's band rectangles; a band whose channel is negative or outside the list's
// first..last id range counts as no hit, as does a point outside every band.
int CHistoryViewModel::BandAt(int x, int y) const {
    if (m_ChannelList.empty())
        return -1;
    const int first = m_ChannelList.front(), last = m_ChannelList.back();
    for (int i = 0; i < std::clamp(m_nBandsPerPage, 1, kMaxBands); ++i) {
        const HistoryBand& band = m_Bands[std::size_t(i)];
        const PlotRect& r = band.rcBand;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return band.nChannel >= first && band.nChannel <= last && band.nChannel >= 0 ? i : -1;
    }
    return -1;
}

// -------------------------------------------------------------------- data

void CHistoryViewModel::AllocBuffers() {
    // Every slot, on the page or not, gets a buffer of m_nWindowCount points; a negative count
    // becomes 0. Placed times are dropped, since the new buffers carry none.
    const int length = std::max(m_nWindowCount, 0);
    for (HistoryBand& band : m_Bands) {
        band.series.FreeBuffers();
        band.series.m_nCount = length;
        band.series.AllocBuffers();
    }
    m_bBuffers = true;
    UnplacePoints();
}

void CHistoryViewModel::UnplacePoints() {
    m_PointSamples.clear();
    for (HistoryBand& band : m_Bands)
        band.series.m_nTimedPoints = 0;
}

// With sets null, the kept sample numbers are placed again from point 0. With sets, points from
// 'from' on are recomputed: sets {5, 0, 7} give samples 4, 4, 6, and a leading 0 gives sample 0.
void CHistoryViewModel::PlacePoints(const std::int64_t* sets, int count, int from) {
    count = std::clamp(count, 0, m_nWindowCount);
    if (sets == nullptr) {
        count = std::min(count, int(m_PointSamples.size()));
        from = 0;
    } else {
        // Points placed anew since the last ones given start from the first.
        if (from > int(m_PointSamples.size()))
            from = 0;
        // Resizing keeps points before 'from' and drops or zero-fills the rest to match count.
        m_PointSamples.resize(std::size_t(count));
        // A point whose set is not known (passed over long ago) stands with the one before.
        for (int i = std::max(from, 0); i < count; ++i)
            m_PointSamples[std::size_t(i)] = sets[i] > 0 ? double(sets[i] - 1)
                                             : i > 0     ? m_PointSamples[std::size_t(i - 1)]
                                                         : 0.0;
    }
    // Each band copies the range from 'from' to its end, which stops at its buffer length;
    // max(end, from) keeps the range from running backwards when the buffer is shorter than
    // 'from'.
    for (HistoryBand& band : m_Bands) {
        std::vector<double>& times = band.series.m_Times;
        const int end = std::min(count, int(times.size()));
        std::copy(m_PointSamples.begin() + std::max(from, 0), m_PointSamples.begin() + std::max(end, from),
                  times.begin() + std::max(from, 0));
        band.series.m_nTimedPoints = end;
    }
}

void CHistoryViewModel::FreeBuffers() {
    for (HistoryBand& band : m_Bands) {
        band.series.FreeBuffers();
        band.series.m_nCount = 0;
    }
    m_bBuffers = false;
}

// Kind 2 sets the valid count and copies a window of per-channel arrays; kinds 0 and 1 write one
// set's value into the last valid point; any other kind changes nothing. The valid count is
// returned in every case.
int CHistoryViewModel::ReceiveData(int kind, int count, const float* set, const float* const* arrays,
                                   const std::vector<int>& setPosition, int from) {
    const auto position = [&setPosition](int channel) {
        return channel >= 0 && channel < int(setPosition.size()) ? setPosition[std::size_t(channel)] : -1;
    };
    if (kind == 2) {
        // The count moves even when arrays is null, so such a call only shifts the end of the
        // data.
        m_nValidCount = std::clamp(count, 0, m_nWindowCount);
        if (arrays == nullptr)
            return m_nValidCount;
        for (HistoryBand& band : m_Bands) {
            const int p = position(band.nChannel);
            std::vector<float>& values = band.series.m_Values;
            // A channel without a place in the frame keeps its band empty.
            if (p < 0 || arrays[p] == nullptr)
                continue;
            const int end = std::min(m_nValidCount, int(values.size()));
            // Only points from 'from' on are written; earlier ones keep their values.
            for (int i = std::max(from, 0); i < end; ++i)
                values[std::size_t(i)] = arrays[p][i];
        }
        return m_nValidCount;
    }
    // At least one valid point is needed, since the value goes into index m_nValidCount - 1.
    if ((kind == 0 || kind == 1) && set != nullptr && m_nValidCount > 0) {
        for (HistoryBand& band : m_Bands) {
            const int p = position(band.nChannel);
            std::vector<float>& values = band.series.m_Values;
            if (p >= 0 && m_nValidCount <= int(values.size()))
                values[std::size_t(m_nValidCount - 1)] = set[p];
        }
    }
    return m_nValidCount;
}

// Each assigned band reads the window from the first shown sample; the loop stops at the first
// blank band, as assigned bands form a leading run. A failed read (a zero result) makes the result
// false without stopping the other bands.
bool CHistoryViewModel::LoadCurveData(const CurveWorld& world) {
    if (world.channelTable == nullptr)
        return false;
    const CDataFileAccess access(world.layout, *world.channelTable);
    const int first = std::max(m_nFirstSample, 0);
    const int count = std::clamp(m_nValidCount, 0, m_nWindowCount);
    bool ok = true;
    for (HistoryBand& band : m_Bands) {
        if (band.nChannel < 0)
            break;
        band.series.FreeBuffers();
        band.series.m_nCount = m_nWindowCount;
        band.series.AllocBuffers();
        // With a count of 0 no read is made, since its range would end before it starts; the
        // buffers are still reallocated.
        if (count > 0 && band.nChannel < kMaxChannels &&
            access.ReadChannelRange(world.dataPath, band.nChannel, first, first + count - 1,
                                    band.series.m_Values.data()) == 0)
            ok = false;
    }
    m_bBuffers = true;
    UnplacePoints();
    return ok;
}

// While sampling, curves always show; otherwise only with stored data and a positive stored total.
bool CHistoryViewModel::CurvesShown() const {
    if (m_bSampling)
        return true;
    return m_nStoredTotal > 0 && m_bStoredData;
}

// ------------------------------------------------------------------ ranges

bool CHistoryViewModel::ValidExtremes(int band, float& high, float& low) const {
    // Only the first m_nValidCount values count; on false (none, or all gaps), high and low are
    // left as given.
    const std::vector<float>& values = m_Bands[std::size_t(band)].series.m_Values;
    const int n = std::min(m_nValidCount, int(values.size()));
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const float v = values[std::size_t(i)];
        if (IsGap(v))
            continue;
        high = any ? std::max(high, v) : v;
        low = any ? std::min(low, v) : v;
        any = true;
    }
    return any;
}

// Scale type 1 rounds the extremes outward; type 2 uses the kept fixed range; any other type, or
// type 1 with no valid values, keeps ±kDefaultRange.
void CHistoryViewModel::AxisRange(int band, float& yMax, float& yMin) const {
    yMax = kDefaultRange;
    yMin = -kDefaultRange;
    float high = 0.0f, low = 0.0f;
    if (m_Options.m_nScareType == 1 && ValidExtremes(band, high, low)) {
        yMax = float(RoundAxisLimit(high, true));
        yMin = float(RoundAxisLimit(low, false));
    } else if (m_Options.m_nScareType == 2) {
        yMax = m_fltOldCoordYMax;
        yMin = m_fltOldCoordYMin;
    }
    // Limits that round to one value (a steady channel on a round number),
    // or a fixed range given empty, make an axis from the lower one up by
    // one: a steady value stands on the bottom line, labelled with it.
    if (!(yMin < yMax))
        yMax = WidenedAbove(yMin);
}

// Example: stored data with first sample 100 and a 500-point window give 100..599; with neither
// sampling nor stored data the axis runs 0..m_nLiveSpan.
void CHistoryViewModel::TimeAxis(float& xMin, float& xMax) const {
    if (m_bSampling) {
        xMin = float(m_nFirstSample);
        xMax = float(m_nFirstSample + m_nLiveSpan - 1);
    } else if (m_bStoredData) {
        xMin = float(m_nFirstSample);
        xMax = float(m_nFirstSample + m_nWindowCount - 1);
    } else {
        xMin = 0.0f;
        xMax = float(m_nLiveSpan);
    }
    // Also covers a span of zero or less, which becomes one sample wide.
    if (!(xMax > xMin))
        xMax = xMin + 1.0f;
}

// Every slot gets limits, including slots off the page; Limit1..4 receive Y max, Y min, X max and
// X min in that order.
void CHistoryViewModel::ApplyCurveLimits() {
    float xMin = 0.0f, xMax = 0.0f;
    TimeAxis(xMin, xMax);
    for (int i = 0; i < kMaxBands; ++i) {
        float yMax = 0.0f, yMin = 0.0f;
        AxisRange(i, yMax, yMin);
        CCurveSeries& s = m_Bands[std::size_t(i)].series;
        s.SetLimit1(yMax);
        s.SetLimit2(yMin);
        s.SetLimit3(xMax);
        s.SetLimit4(xMin);
    }
}

// A first zoom out while the scale is not fixed only fixes it. After that each step halves or
// doubles: the option's range is made symmetric from its top, while the kept ends scale apart, so
// 10 and -2 zoomed in give 5 and -1.
void CHistoryViewModel::ZoomY(bool zoomIn) {
    CGraphDisplayOptions& o = m_Options;
    if (!zoomIn && o.m_nScareType != 2) {
        // The first zoom out only fixes the scale.
        o.m_nScareType = 2;
        return;
    }
    o.m_nScareType = 2;
    const float factor = zoomIn ? 0.5f : 2.0f;
    o.m_fYmax = Scaled(o.m_fYmax, factor);
    o.m_fYmin = -o.m_fYmax;
    m_fltOldCoordYMax = Scaled(m_fltOldCoordYMax, factor);
    m_fltOldCoordYMin = Scaled(m_fltOldCoordYMin, factor);
}

void CHistoryViewModel::ToggleAutoScale() {
    // Type 1 becomes 2, and every other type, 0 included, becomes 1.
    m_Options.m_nScareType = m_Options.m_nScareType == 1 ? 2 : 1;
}

// ----------------------------------------------------------------- cursors

void CHistoryViewModel::ToggleCursorType(int type) {
    // Choosing the active type again turns cursors off (0).
    m_nCursorType = m_nCursorType == type ? 0 : type;
}

void CHistoryViewModel::ResetCursors() {
    for (HistoryBand& band : m_Bands)
        band.nCursor = {0, 0};
}

// Example: 500 valid points, 1200 stored samples and first sample 1000 give min(499, 199) = 199.
// Without data the result is 0, never negative.
int CHistoryViewModel::LastCursorIndex() const {
    int last = m_nValidCount - 1;
    if (m_bStoredData && !m_bSampling)
        last = std::min(last, m_nStoredTotal - m_nFirstSample - 1);
    return std::max(last, 0);
}

void CHistoryViewModel::ClampCursors() {
    const int last = LastCursorIndex();
    for (HistoryBand& band : m_Bands)
        for (int& c : band.nCursor)
            c = std::clamp(c, 0, last);
}

int CHistoryViewModel::ActiveIndex(int band) const {
    // Only in two-cursor mode (type 2) does the active cursor count, clamped to 0 or 1; otherwise
    // cursor 0 is read.
    const int cursor = m_nCursorType == 2 ? std::clamp(m_nActiveCursor, 0, 1) : 0;
    return m_Bands[std::size_t(std::clamp(band, 0, kMaxBands - 1))].nCursor[std::size_t(cursor)];
}

// The hit band becomes selected; in two-cursor mode the cursor drawn nearer the click becomes
// active, a tie going to cursor 0, and is then dragged there.
bool CHistoryViewModel::ClickAt(int x, int y) {
    const int band = BandAt(x, y);
    if (band < 0)
        return false;
    m_nSelectedBand = band;
    const CCurveSeries& s = m_Bands[std::size_t(band)].series;
    if (m_nCursorType == 2) {
        const int x0 = s.IndexToX(m_Bands[std::size_t(band)].nCursor[0]);
        const int x1 = s.IndexToX(m_Bands[std::size_t(band)].nCursor[1]);
        m_nActiveCursor = std::abs(x1 - x) < std::abs(x0 - x) ? 1 : 0;
    } else {
        m_nActiveCursor = 0;
    }
    return DragTo(x);
}

// Types 0 and 3 have no cursor to drag. The pixel is turned into a point index and clamped to the
// reachable range; with sync on, that cursor moves in every slot, including slots off the page.
bool CHistoryViewModel::DragTo(int x) {
    if (m_nCursorType == 0 || m_nCursorType == 3)
        return false;
    const int band = std::clamp(m_nSelectedBand, 0, kMaxBands - 1);
    const CCurveSeries& s = m_Bands[std::size_t(band)].series;
    int index = std::clamp(s.PointToIndex(x, 0), 0, LastCursorIndex());
    // Without stored data or a run there is nothing to point at.
    if (!m_bStoredData && !m_bSampling && !m_bPaused)
        index = 0;
    const int cursor = m_nCursorType == 2 ? m_nActiveCursor : 0;
    if (m_bCursorSync) {
        for (HistoryBand& b : m_Bands)
            b.nCursor[std::size_t(cursor)] = index;
    } else {
        m_Bands[std::size_t(band)].nCursor[std::size_t(cursor)] = index;
    }
    return true;
}

// Step counts points; the result is false when the cursor did not move, as at either end of the
// range.
bool CHistoryViewModel::MoveCursorByKey(int step) {
    if (m_nCursorType != 1 && m_nCursorType != 2)
        return false;
    const int band = std::clamp(m_nSelectedBand, 0, kMaxBands - 1);
    const int cursor = m_nCursorType == 2 ? m_nActiveCursor : 0;
    const int old = m_Bands[std::size_t(band)].nCursor[std::size_t(cursor)];
    const int index = std::clamp(old + step, 0, LastCursorIndex());
    if (m_bCursorSync) {
        for (HistoryBand& b : m_Bands)
            b.nCursor[std::size_t(cursor)] = index;
    } else {
        m_Bands[std::size_t(band)].nCursor[std::size_t(cursor)] = index;
    }
    return index != old;
}

// The stored sample under the selected band's active cursor, kept within 0..m_nStoredTotal-1; with
// nothing stored it is 0.
int CHistoryViewModel::SyncSample() const {
    const int sample = m_nFirstSample + ActiveIndex(m_nSelectedBand);
    return std::max(std::min(sample, m_nStoredTotal - 1), 0);
}

// ------------------------------------------------------ information column

std::vector<HistoryInfoRow> CHistoryViewModel::InfoRows() const {
    // One row per page band; blank bands keep channel -1 and no value. Without cursors (type 0)
    // the value is the latest valid point.
    std::vector<HistoryInfoRow> rows;
    const bool shown = m_bSampling || m_bStoredData;
    for (int i = 0; i < std::clamp(m_nBandsPerPage, 1, kMaxBands); ++i) {
        const HistoryBand& band = m_Bands[std::size_t(i)];
        HistoryInfoRow row;
        row.nChannel = band.nChannel;
        if (shown && band.nChannel >= 0 && m_nWindowCount > 0) {
            const int index = m_nCursorType == 0 ? m_nValidCount - 1 : ActiveIndex(i);
            row.fValue = band.series.GetValue(index);
        }
        rows.push_back(row);
    }
    return rows;
}

// -------------------------------------------------- sheet and layout file

CGraphDisplayOptions CHistoryViewModel::SheetRecord() const {
    // The record carries the selected band's drawn Y range in place of the stored one, so the
    // sheet opens on what is shown.
    CGraphDisplayOptions record = m_Options;
    AxisRange(std::clamp(m_nSelectedBand, 0, kMaxBands - 1), record.m_fYmax, record.m_fYmin);
    return record;
}

bool CHistoryViewModel::ApplySheet(const CGraphDisplayOptions& options, int isGrid, int bandsPerPage,
                                   const CurveWorld& world) {
    // Options and grid flag take effect in every case; type 0 resets the range to the default, and
    // the result also becomes the fixed range type 2 uses. True comes only when the band count
    // changes, after which channels and buffers are rebuilt.
    m_Options = options;
    m_nIsGrid = isGrid;
    if (m_Options.m_nScareType == 0) {
        m_Options.m_fYmax = kDefaultRange;
        m_Options.m_fYmin = -kDefaultRange;
    }
    m_fltOldCoordYMax = m_Options.m_fYmax;
    m_fltOldCoordYMin = m_Options.m_fYmin;
    // A band count outside 1..kMaxBands becomes 4.
    const int bands = Bounded(bandsPerPage, 1, kMaxBands, 4);
    if (bands == m_nBandsPerPage)
        return false;
    FreeBuffers();
    m_nBandsPerPage = bands;
    // In project states 1..3 the measurement channel list replaces the current one before the
    // offset is clamped.
    if (world.nProjectState >= 1 && world.nProjectState <= 3)
        UseMeasChannelList(world);
    ClampPageOff();
    AssignChannels();
    AllocBuffers();
    return true;
}

// All keys go to the section HistoryView<index>; cursor positions are written only for bands on
// the page, and LoadLayout sets the others to 0.
void CHistoryViewModel::SaveLayout(const std::string& file, int index) const {
    const std::string section = platform::Format("HistoryView%d", index);
    platform::ProfileWriteDeferral deferral;
    const auto writeInt = [&](const std::string& key, int value) {
        platform::WritePrivateProfileString(section, key, platform::Format("%d", value), file);
    };
    writeInt("m_bShowCol", m_bShowCol ? 1 : 0);
    writeInt("m_nPageOff", m_nPageOff);
    writeInt("m_STGraphOpt.iChannelCount", m_nBandsPerPage);
    writeInt("m_STGraphOpt.IsGrid", m_nIsGrid);
    m_Options.Save(file, "HistoryView", index);
    writeInt("m_nCursorType", m_nCursorType);
    writeInt("m_bCursorSync", m_bCursorSync ? 1 : 0);
    for (int i = 0; i < m_nBandsPerPage; ++i) {
        writeInt(platform::Format("m_Cursor0.DataPos%d", i), m_Bands[std::size_t(i)].nCursor[0]);
        writeInt(platform::Format("m_Cursor1.DataPos%d", i), m_Bands[std::size_t(i)].nCursor[1]);
    }
    // Written with six decimals, so a range end below 0.0000005 in size reads back as 0.
    platform::WritePrivateProfileString(section, "m_fltOldCoordYMax",
                                        platform::Format("%f", double(m_fltOldCoordYMax)), file);
    platform::WritePrivateProfileString(section, "m_fltOldCoordYMin",
                                        platform::Format("%f", double(m_fltOldCoordYMin)), file);
}

// Missing keys take their fallbacks; a band count outside range becomes 4, a cursor type outside
// 0..3 becomes 0, negative offsets and cursors become 0. The offset is then clamped against the
// current list and channels reassigned; buffers are left as they are.
void CHistoryViewModel::LoadLayout(const std::string& file, int index) {
    const std::string section = platform::Format("HistoryView%d", index);
    const auto readInt = [&](const std::string& key, int fallback) {
        return platform::GetPrivateProfileInt(section, key, fallback, file);
    };
    const auto readFloat = [&](const std::string& key) {
        // A missing key parses "1.f" as 1.0, and a non-finite result also becomes 1.0.
        const float value =
            float(std::atof(platform::GetPrivateProfileString(section, key, "1.f", file).c_str()));
        return std::isfinite(value) ? value : 1.0f;
    };
    m_bShowCol = readInt("m_bShowCol", 0) == 1;
    m_nPageOff = std::max(readInt("m_nPageOff", 4), 0);
    m_nBandsPerPage = Bounded(readInt("m_STGraphOpt.iChannelCount", 4), 1, kMaxBands, 4);
    m_nIsGrid = readInt("m_STGraphOpt.IsGrid", 1) != 0 ? 1 : 0;
    m_Options.Load(file, "HistoryView", index);
    m_nCursorType = Bounded(readInt("m_nCursorType", 0), 0, 3, 0);
    m_bCursorSync = readInt("m_bCursorSync", 0) != 0;
    for (int i = 0; i < kMaxBands; ++i) {
        HistoryBand& band = m_Bands[std::size_t(i)];
        band.nCursor = {0, 0};
        if (i >= m_nBandsPerPage)
            continue;
        band.nCursor[0] = std::max(readInt(platform::Format("m_Cursor0.DataPos%d", i), 0), 0);
        band.nCursor[1] = std::max(readInt(platform::Format("m_Cursor1.DataPos%d", i), 0), 0);
    }
    m_fltOldCoordYMax = readFloat("m_fltOldCoordYMax");
    m_fltOldCoordYMin = readFloat("m_fltOldCoordYMin");
    ClampPageOff();
    AssignChannels();
}
