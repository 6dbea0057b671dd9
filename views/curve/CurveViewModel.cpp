// The curve view's data, ranges, cursors and layout keys.
#include "views/curve/CurveViewModel.h"

#include "datafiles/DataFileAccess.h"
#include "datafiles/SampleFileFormat.h"
#include "model/CaseSampleBlock.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveResults.h"
#include "views/curve/CurveWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Channel id classes: ids below 4096 are measured channels found through the world's set
// positions, 4096 to 4223 are virtual channels, and 4224 to 4231 are the eight digital channels.
constexpr int kFirstVirtual = 4096;
constexpr int kFirstDigital = 4224;
constexpr int kDigitalCount = 8;
// Margins that ComputeAutoRange applies to the data extremes; its worked numbers are shown there.
constexpr float kMarginUp = 1.1111112f;
constexpr float kMarginDown = 0.9f;

// A gap is a non-finite value or one that IsSpecialValue flags; gaps are never taken into the
// extremes.
bool IsGap(float value) {
    return !std::isfinite(value) || IsSpecialValue(value) != 0;
}

// A layout value outside lo..hi takes the default.
int Bounded(int value, int lo, int hi, int fallback) {
    return value < lo || value > hi ? fallback : value;
}

} // namespace

// Sizes the distribution id list to kMaxDistributionIds slots before ResetDisplay zeroes them.
CCurveViewModel::CCurveViewModel() : m_nSelLineID_Group(kMaxDistributionIds, 0) {
    ResetDisplay();
}

// Returns to one time curve of 256 points starting at sample 0, with no distribution ids and no
// buffers. The saved and zoom ranges are left as they are.
void CCurveViewModel::ResetDisplay() {
    std::fill(m_nSelLineID_Group.begin(), m_nSelLineID_Group.end(), 0);
    m_nDistributionCount = 0;
    m_nActiveLine = 0;
    m_nShowDataLineCount = 1;
    m_nShowGraphType = 1;
    m_nPointCount = m_nWindowCount = m_nPageLength = 256;
    m_nFirstSample = 0;
    m_Curves.clear();
    m_CurveIds.clear();
    m_bBuffersReady = false;
    m_fltCurYMax = kDefaultRange;
}

// ---------------------------------------------------------------- buffers

int CCurveViewModel::BufferLength() const {
    if (m_nShowGraphType == 2 && m_bSampling)
        return kMaxXYPoints;
    int n = std::max(m_nWindowCount, 1);
    // A live page never writes past its buffer.
    if (m_bSampling && m_nShowGraphType == 1)
        n = std::max(n, m_nPageLength);
    return n;
}

// Builds curves only when none exist and at least one line is wanted; otherwise it returns false,
// so callers free first. Each curve gets n points with time stamps (first sample + i) times the
// interval and Y limits of ±kDefaultRange. X limits are ±kDefaultRange for XY, otherwise 0 to the
// page length. A curve whose AllocBuffers returns 0 stays in the list without limits, times or
// plot rect. Afterwards the channels are revalidated, which zeroes the batch selections, the XY
// ring is reset and the extremes are rescanned.
bool CCurveViewModel::AllocCurveBuffers(const CurveWorld& world) {
    if (HasCurves() || m_nShowDataLineCount < 1)
        return false;
    m_nShowDataLineCount = std::min(m_nShowDataLineCount, kMaxCurves);
    const int n = BufferLength();
    // While sampling, the point count may not exceed the buffer.
    if (m_bSampling && m_nPointCount > n)
        m_nPointCount = n;
    m_Curves.assign(std::size_t(m_nShowDataLineCount), CCurveSeries{});
    for (CCurveSeries& curve : m_Curves) {
        curve.m_nCount = n;
        if (curve.AllocBuffers() == 0)
            continue;
        curve.SetLimit1(kDefaultRange);
        curve.SetLimit2(-kDefaultRange);
        for (int i = 0; i < n; ++i)
            curve.m_Times[std::size_t(i)] = double(m_nFirstSample + i) * m_fSampleInterval;
        if (m_nShowGraphType == 2) {
            curve.SetLimit3(kDefaultRange);
            curve.SetLimit4(-kDefaultRange);
        } else {
            curve.SetLimit3(float(m_nPageLength));
            curve.SetLimit4(0.0f);
        }
        curve.m_rcPlot = m_rcPlot;
    }
    m_bBuffersReady = true;
    RevalidateChannels(world);
    m_nXYCount = 0;
    m_nXYHead = 0;
    RecomputeExtremes();
    return true;
}

// Returns whether curves existed, which lets ResetSignalKind choose between rebuilding and only
// revalidating.
bool CCurveViewModel::FreeCurveBuffers() {
    if (!HasCurves())
        return false;
    m_Curves.clear();
    m_bBuffersReady = false;
    m_bDataExtremes = false;
    return true;
}

// Marks every point as a gap and drops the extremes.
void CCurveViewModel::ClearPointValues() {
    for (CCurveSeries& curve : m_Curves)
        std::fill(curve.m_Values.begin(), curve.m_Values.end(), kNoValue);
    m_bDataExtremes = false;
}

// Turns points from to to-1 into gaps, with both ends clamped into each buffer. For example, from
// -5 to 3 on 256 points clears 0..2, and a to below from clears nothing.
void CCurveViewModel::ClearPoints(int from, int to) {
    for (CCurveSeries& curve : m_Curves) {
        const int size = int(curve.m_Values.size());
        const int first = std::clamp(from, 0, size);
        std::fill(curve.m_Values.begin() + first, curve.m_Values.begin() + std::clamp(to, first, size),
                  kNoValue);
    }
    // A batch started anew keeps none of the last one's extremes.
    if (from <= 0)
        m_bDataExtremes = false;
}

// Curve ids come from the distribution id list only for kind 1 in mode 3; otherwise they come from
// the per-curve id array. Both arrays are indexed by curve number.
void CCurveViewModel::AssignChannelIds() {
    m_CurveIds.assign(m_Curves.size(), 0);
    for (std::size_t i = 0; i < m_Curves.size(); ++i) {
        if (m_nLineType == 1 && m_nShowGraphType == 3)
            m_CurveIds[i] = m_nSelLineID_Group[i];
        else
            m_CurveIds[i] = m_nShowGraphTypeIds[i];
    }
}

// For a curve number that has no assigned id, it falls back to m_nShowGraphTypeIds below
// kMaxCurves and to 0 beyond.
int CCurveViewModel::CurveChannel(int curve) const {
    if (curve < 0 || curve >= int(m_CurveIds.size()))
        return curve >= 0 && curve < kMaxCurves ? m_nShowGraphTypeIds[std::size_t(curve)] : 0;
    return m_CurveIds[std::size_t(curve)];
}

// Returns one id per wanted line, whether or not buffers exist.
std::vector<int> CCurveViewModel::GetChannelIDs() const {
    std::vector<int> ids;
    for (int i = 0; i < m_nShowDataLineCount; ++i)
        ids.push_back(CurveChannel(i));
    return ids;
}

// With measured channels present, the active line is first clamped to their count. For kind 1, any
// measured-class id outside the first..last measured range is replaced by the measured channel at
// slot index modulo the count; for example, with 3 measured channels slot 4 takes measChanList[1].
// Ids of 4096 and up are kept. The active line is then clamped to the curve count, every batch
// selection is zeroed and the curve ids are rebuilt.
void CCurveViewModel::RevalidateChannels(const CurveWorld& world) {
    const int measured = int(world.measChanList.size());
    if (measured > 0) {
        m_nActiveLine = std::clamp(m_nActiveLine, 0, measured - 1);
        if (m_nLineType == 1) {
            const int first = world.FirstMeasured(), last = world.LastMeasured();
            for (int i = 0; i < kMaxCurves; ++i) {
                const int id = m_nShowGraphTypeIds[std::size_t(i)];
                if (id < kFirstVirtual && (id < first || id > last))
                    m_nShowGraphTypeIds[std::size_t(i)] = world.measChanList[std::size_t(i % measured)];
            }
        }
    }
    m_nActiveLine = std::clamp(m_nActiveLine, 0, std::max(m_nShowDataLineCount - 1, 0));
    m_nSelIndex_Group.fill(0);
    AssignChannelIds();
}

// Only modes 1 to 3 are accepted, and the buffers are always freed and rebuilt, even when the mode
// is unchanged.
void CCurveViewModel::SetDrawingMode(int mode, const CurveWorld& world) {
    if (mode < 1 || mode > 3)
        return;
    FreeCurveBuffers();
    // The distribution line runs over its chosen channels, never over the time
    // window's length of unset ids; without a choice it takes the measured channels.
    if (mode == 3 && m_nShowGraphType != 3) {
        if (m_nDistributionCount < 1) {
            const int n = std::min(int(world.measChanList.size()), kMaxDistributionIds);
            std::copy_n(world.measChanList.begin(), n, m_nSelLineID_Group.begin());
            m_nDistributionCount = n;
        }
        if (m_nDistributionCount > 0) {
            m_nPointCount = m_nWindowCount = m_nDistributionCount;
            ClampCursors();
        }
    }
    m_nShowGraphType = mode;
    AllocCurveBuffers(world);
}

// Gives each channel id its own theory values, falling back to those under key -1 and then to an
// empty vector. The order matches the curve order, so DrawTheoryCurves pairs them by index.
void CCurveViewModel::TakeTheoryValues(const CurveWorld& world) {
    m_TheoryValues.clear();
    for (int channel : GetChannelIDs()) {
        auto it = world.theoryValues.find(channel);
        if (it == world.theoryValues.end() || it->second.empty())
            it = world.theoryValues.find(-1);
        m_TheoryValues.push_back(it != world.theoryValues.end() ? it->second : std::vector<float>{});
    }
}

// Always hides the peak list and theory values. Only kinds 2 and 4 are switched back to kind 1,
// returning true; buffers are rebuilt if they existed, otherwise the channels are only
// revalidated.
bool CCurveViewModel::ResetSignalKind(const CurveWorld& world) {
    m_bPeakListShown = false;
    m_bTheoryShown = false;
    if (m_nLineType != 2 && m_nLineType != 4)
        return false;
    m_nLineType = 1;
    if (FreeCurveBuffers())
        AllocCurveBuffers(world);
    else
        RevalidateChannels(world);
    return true;
}

// Clamps to 0 through the first curve's buffer length. Without curves the count itself is the
// ceiling, so only a negative count changes, to 0.
void CCurveViewModel::SetPointCount(int count) {
    const int held = m_Curves.empty() ? count : m_Curves.front().m_nCount;
    m_nPointCount = std::clamp(count, 0, std::max(held, 0));
}

// ------------------------------------------------------------------- data

bool CCurveViewModel::ChannelValue(int id, const float* sampleSet, const CurveWorld& world,
                                   float& value) const {
    if (id >= 0 && id < kFirstVirtual) {
        const int position = world.setPosition[std::size_t(id)];
        if (sampleSet == nullptr || position < 0)
            return false;
        value = sampleSet[position];
        return true;
    }
    if (id >= kFirstVirtual && id < kFirstDigital) {
        const auto it = m_VirtualValues.find(id - kFirstVirtual);
        if (it == m_VirtualValues.end())
            return false;
        value = it->second;
        return true;
    }
    if (id >= kFirstDigital && id < kFirstDigital + kDigitalCount && sampleSet != nullptr) {
        value = sampleSet[id - 128];
        return true;
    }
    return false;
}

// An out-of-range curve or index gives kNoValue. In XY mode, once the ring is full, the index
// counts from the oldest point: the slot read is (head + index) % ring. For example, with a ring
// of 1000 and head 10, index 0 reads slot 10.
float CCurveViewModel::PointValue(int curve, int index) const {
    if (curve < 0 || curve >= int(m_Curves.size()))
        return kNoValue;
    const std::vector<float>& values = m_Curves[std::size_t(curve)].m_Values;
    const int size = int(values.size());
    if (size == 0 || index < 0 || index >= size)
        return kNoValue;
    if (m_nShowGraphType == 2 && m_nXYCount >= std::min(size, kMaxXYPoints))
        index = (m_nXYHead + index) % std::min(size, kMaxXYPoints);
    return values[std::size_t(index)];
}

// The curve index is not checked here; an index outside the buffer is ignored.
void CCurveViewModel::StorePoint(int curve, int index, float value) {
    std::vector<float>& values = m_Curves[std::size_t(curve)].m_Values;
    if (index >= 0 && index < int(values.size()))
        values[std::size_t(index)] = value;
}

// The first value that is not a gap sets both extremes; later values only widen them.
void CCurveViewModel::TakeExtreme(float value) {
    if (IsGap(value))
        return;
    if (!m_bDataExtremes) {
        m_fDataMax = m_fDataMin = value;
        m_bDataExtremes = true;
        return;
    }
    m_fDataMax = std::max(m_fDataMax, value);
    m_fDataMin = std::min(m_fDataMin, value);
}

// Scans only the filled part of each buffer: the XY count in XY mode, the point count otherwise,
// capped at the buffer length.
void CCurveViewModel::RecomputeExtremes() {
    m_bDataExtremes = false;
    for (std::size_t c = 0; c < m_Curves.size(); ++c) {
        const std::vector<float>& values = m_Curves[c].m_Values;
        const int n = std::min(m_nShowGraphType == 2 ? m_nXYCount : m_nPointCount, int(values.size()));
        for (int i = 0; i < n; ++i)
            TakeExtreme(values[std::size_t(i)]);
    }
}

// kind 1 takes one sample set; kind 2 copies count samples from per-channel blocks ordered like
// measChanList. Returns the point count, which is unchanged when there are no curves.
int CCurveViewModel::AppendRealTimeData(int kind, int count, const float* sampleSet,
                                        const float* const* blocks, const CurveWorld& world) {
    if (!HasCurves())
        return m_nPointCount;
    const int length = m_Curves.front().m_nCount;
    const int curves = int(m_Curves.size());
    const auto valueOf = [&](int curve) {
        float v = kNoValue;
        ChannelValue(CurveChannel(curve), sampleSet, world, v);
        return v;
    };
    if (kind == 1) {
        m_nPointCount = std::max(m_nPointCount, 1);
        // The new set is written at index pointCount-1, capped to the last slot, because the count
        // is not advanced here. Index 0 means a new page, so the old extremes are dropped.
        if (m_nShowGraphType == 1) {
            const int index = std::min(m_nPointCount, length) - 1;
            // Extremes grow while the page fills; a page started anew drops them.
            const bool extend = index > 0;
            if (!extend)
                m_bDataExtremes = false;
            for (int c = 0; c < curves; ++c) {
                const float v = valueOf(c);
                StorePoint(c, index, v);
                TakeExtreme(v);
            }
        } else if (m_nShowGraphType == 2) {
            // Until the ring is full, each set goes to slot m_nXYCount. After that it overwrites
            // the oldest slot at the head and advances the head: for example, with ring 4 and head
            // 0, the fifth set lands in slot 0 and the head becomes 1. If an overwritten value sat
            // on a current extreme the extremes are rescanned; otherwise the new values only widen
            // them.
            const int ring = std::min(length, kMaxXYPoints);
            int index = m_nXYCount;
            bool leaving = false;
            if (m_nXYCount >= ring) {
                index = m_nXYHead;
                m_nXYHead = (m_nXYHead + 1) % ring;
                for (int c = 0; c < curves; ++c) {
                    const float old = m_Curves[std::size_t(c)].m_Values[std::size_t(index)];
                    leaving = leaving || (!IsGap(old) && (old >= m_fDataMax || old <= m_fDataMin));
                }
            }
            for (int c = 0; c < curves; ++c)
                StorePoint(c, index, valueOf(c));
            m_nXYCount = std::min(m_nXYCount + 1, ring);
            m_nPointCount = m_nXYCount;
            if (leaving) {
                RecomputeExtremes();
            } else {
                for (int c = 0; c < curves; ++c)
                    TakeExtreme(m_Curves[std::size_t(c)].m_Values[std::size_t(index)]);
            }
        } else if (m_nShowGraphType == 3 && m_STRealViewOption.nAutoDistribution != 0) {
            const int points = std::min(m_nPointCount, length);
            for (int c = 0; c + 1 < curves; ++c)
                std::copy_n(m_Curves[std::size_t(c + 1)].m_Values.begin(), points,
                            m_Curves[std::size_t(c)].m_Values.begin());
            for (int j = 0; j < points; ++j) {
                float v = kNoValue;
                ChannelValue(m_nSelLineID_Group[std::size_t(j)], sampleSet, world, v);
                StorePoint(curves - 1, j, v);
            }
            RecomputeExtremes();
        }
    } else if (kind == 2 && blocks != nullptr && m_nShowGraphType != 3) {
        const int n = std::clamp(count, 0, length);
        for (int c = 0; c < curves; ++c) {
            const int id = CurveChannel(c);
            const auto it = std::find(world.measChanList.begin(), world.measChanList.end(), id);
            if (id >= kFirstVirtual || it == world.measChanList.end())
                continue;
            const float* column = blocks[it - world.measChanList.begin()];
            if (column != nullptr)
                std::copy_n(column, n, m_Curves[std::size_t(c)].m_Values.begin());
        }
        m_nPointCount = n;
        if (m_nShowGraphType == 2)
            m_nXYCount = std::min(n, kMaxXYPoints), m_nXYHead = 0;
        RecomputeExtremes();
    }
    // Auto scale is recomputed after every append; ComputeAutoRange itself waits while sampling
    // without new data.
    if (m_Options.m_nScareType == 1)
        ComputeAutoRange();
    return m_nPointCount;
}

// Reads stored data from the window start into every curve. Time and XY curves read point-count
// samples per channel. Distribution curves read one sample per id, across the points, from their
// manual batch or from first+c. Result kinds in mode 1 go through ReadResultCurve. The extremes
// are always rescanned, but the auto range is recomputed only if every read succeeded.
bool CCurveViewModel::LoadCurveData(const CurveWorld& world) {
    if (!HasCurves() || world.channelTable == nullptr)
        return false;
    const int first = std::max(m_nFirstSample, 0);
    const int length = m_Curves.front().m_nCount;
    const int count = std::clamp(m_nPointCount, 0, length);
    const CDataFileAccess access(world.layout, *world.channelTable);
    // One channel over count samples from a start, by its channel class.
    const auto readChannel = [&](int id, int start, int n, float* out) {
        if (n <= 0)
            return true;
        if (id >= 0 && id < kFirstVirtual)
            return access.ReadChannelRange(world.dataPath, id, start, start + n - 1, out) != 0;
        if (id >= kFirstVirtual && id < kFirstDigital) {
            std::vector<float> values[128];
            if (ReadVirtualChannels(world.virtualBase, {id}, start, n, values) == 0)
                return false;
            const std::vector<float>& column = values[id - kFirstVirtual];
            if (int(column.size()) < n)
                return false;
            std::copy_n(column.begin(), n, out);
            return true;
        }
        if (id >= kFirstDigital && id < kFirstDigital + kDigitalCount) {
            std::map<int, std::vector<float>> values;
            if (ReadDigitalRecords(world.layout, world.digitalPath, start, n, values) == 0)
                return false;
            const std::vector<float>& column = values[id - kFirstDigital];
            if (int(column.size()) < n)
                return false;
            std::copy_n(column.begin(), n, out);
            return true;
        }
        return false;
    };
    bool ok = true;
    if (m_nLineType == 1 && (m_nShowGraphType == 1 || m_nShowGraphType == 2)) {
        for (std::size_t c = 0; c < m_Curves.size() && ok; ++c)
            ok = readChannel(CurveChannel(int(c)), first, count, m_Curves[c].m_Values.data());
        if (m_nShowGraphType == 2)
            m_nXYCount = std::min(count, kMaxXYPoints), m_nXYHead = 0;
    } else if (m_nLineType == 1 && m_nShowGraphType == 3) {
        const bool manual = m_STRealViewOption.nAutoDistribution == 0;
        for (std::size_t c = 0; c < m_Curves.size() && ok; ++c) {
            const int sample = manual ? m_nSelIndex_Group[c] : first + int(c);
            for (int j = 0; j < count && ok; ++j)
                ok = readChannel(m_nSelLineID_Group[std::size_t(j)], sample, 1,
                                 &m_Curves[c].m_Values[std::size_t(j)]);
        }
    } else if (IsResultCurveKind(m_nLineType) && m_nShowGraphType == 1) {
        // Each curve a group's result value; a group without results leaves the others drawn.
        for (std::size_t c = 0; c < m_Curves.size(); ++c)
            ok = ReadResultCurve(world, m_nLineType, CurveChannel(int(c)), m_Options.m_nYType, first, count,
                                 m_Curves[c].m_Values.data()) &&
                 ok;
    }
    RecomputeExtremes();
    if (ok && m_Options.m_nScareType == 1)
        ComputeAutoRange();
    return ok;
}

// ----------------------------------------------------------------- ranges

void CCurveViewModel::InitRangeFromChannels(const CurveWorld& world) {
    if (!HasCurves()) {
        m_fAutoYMax = kDefaultRange;
        m_fAutoYMin = -kDefaultRange;
    } else {
        float hi = 0.0f, lo = 0.0f;
        for (int c = 0; c < int(m_Curves.size()); ++c) {
            const int id = CurveChannel(c);
            if (id < 0 || id >= kFirstVirtual)
                continue;
            const float range = world.channels[std::size_t(id)].fRange;
            hi = std::max(hi, range);
            lo = std::min(lo, range);
        }
        m_fAutoYMax = hi;
        m_fAutoYMin = lo;
    }
    if (m_nShowGraphType == 2) {
        m_dXMax = m_fAutoYMax;
        m_dXMin = m_fAutoYMin;
    } else {
        m_dXMax = 256.0;
        m_dXMin = 0.0;
    }
}

float CCurveViewModel::ChannelFullScale(const CurveWorld& world) const {
    return LargestRange(world, [&world](int id) { return world.channels[std::size_t(id)].fFullScaleValue; });
}

// Same as the table version, but full scales come from the given list indexed by id; ids past its
// end count as 0.
float CCurveViewModel::ChannelFullScale(const CurveWorld& world, const std::vector<float>& fullScales) const {
    return LargestRange(world, [&fullScales](int id) {
        return std::size_t(id) < fullScales.size() ? fullScales[std::size_t(id)] : 0.0f;
    });
}

// Virtual, digital and negative ids are skipped, except that the first curve falls back to the
// first listed channel. Ids past the channel table are skipped as well. Returns 0 when nothing
// counts, for example when all curves are virtual and the channel list is empty.
float CCurveViewModel::LargestRange(const CurveWorld& world, const std::function<float(int)>& rangeOf) const {
    float range = 0.0f;
    for (int c = 0; c < int(m_Curves.size()); ++c) {
        int id = CurveChannel(c);
        if (id >= kFirstVirtual || id < 0) {
            if (c != 0 || world.channelList.empty())
                continue;
            id = world.channelList.front();
        }
        if (id >= 0 && id < int(world.channels.size()))
            range = std::max(range, rangeOf(id));
    }
    return range;
}

// A zero, negative or NaN full scale leaves the ranges as they are and returns false; otherwise
// the range is set symmetric about 0.
bool CCurveViewModel::ScaleToChannelRange(const CurveWorld& world) {
    const float range = ChannelFullScale(world);
    if (!(range > 0.0f))
        return false;
    m_Options.m_fYmax = m_fltOldCoordYMax = range;
    m_Options.m_fYmin = m_fltOldCoordYMin = -range;
    return true;
}

// Scale type 0 keeps the option Y as the fixed range and type 2 keeps it as the zoom range; auto
// (1) takes nothing.
void CCurveViewModel::TakeOptionsScale() {
    const CGraphDisplayOptions& o = m_Options;
    if (o.m_nScareType == 0) {
        m_fltOldCoordYMax = o.m_fYmax;
        m_fltOldCoordYMin = o.m_fYmin;
    } else if (o.m_nScareType == 2) {
        m_fZoomYMax = o.m_fYmax;
        m_fZoomYMin = o.m_fYmin;
    }
}

// While sampling, the auto range waits until new sample data is flagged.
bool CCurveViewModel::AutoRangeWaits() const {
    return m_bSampling && !m_bNewSampleData;
}

// Widens the data extremes away from zero by the margins. For example, max 9 and min -9 give about
// 10 and -10, while max 9 and min 4.5 give 10 and 4.05. A negative max moves toward zero: -2
// becomes -1.8. XY mode makes both axes symmetric about 0 using the larger magnitude. Without
// extremes both ends are 0, which the final check widens to 0..1.
void CCurveViewModel::ComputeAutoRange() {
    if (AutoRangeWaits())
        return;
    float hi = m_bDataExtremes ? m_fDataMax : 0.0f;
    float lo = m_bDataExtremes ? m_fDataMin : 0.0f;
    hi = hi >= 0.0f ? hi * kMarginUp : hi * kMarginDown;
    lo = lo >= 0.0f ? lo * kMarginDown : lo * kMarginUp;
    if (m_nShowGraphType == 2) {
        const float m = std::max(std::fabs(hi), std::fabs(lo));
        hi = m;
        lo = -m;
        m_dXMax = m;
        m_dXMin = -m;
    }
    if (hi <= lo)
        hi = lo + 1.0f;
    m_fAutoYMax = hi;
    m_fAutoYMin = lo;
}

// An empty or inverted option Y range becomes min..min+1.
void CCurveViewModel::FinishAutoRange() {
    if (m_Options.m_fYmax <= m_Options.m_fYmin)
        m_Options.m_fYmax = m_Options.m_fYmin + 1.0f;
}

// Writes the frame's range into m_Options according to scale type. Type 0 takes the saved
// coordinates, type 1 the auto range (or ±kDefaultRange without data), and any other type the zoom
// range. For time curves X is always the sample window: first..first+window-1 when there is data,
// otherwise 0..page-1. For example, first 100 with a window of 256 gives 100..355.
void CCurveViewModel::ApplyFrameRanges() {
    CGraphDisplayOptions& o = m_Options;
    const auto fallback = [&o](bool withX) {
        o.m_fYmax = kDefaultRange;
        o.m_fYmin = -kDefaultRange;
        if (withX) {
            o.m_fXmax = kDefaultRange;
            o.m_fXmin = -kDefaultRange;
        }
    };
    // A stored range: Y always, X only for XY curves.
    const auto take = [&o, this](float yMax, float yMin, float xMax, float xMin) {
        o.m_fYmax = yMax;
        o.m_fYmin = yMin;
        if (m_nShowGraphType == 2) {
            o.m_fXmax = xMax;
            o.m_fXmin = xMin;
        }
    };
    const bool noData = !m_bStoredData || !m_bBuffersReady;
    switch (o.m_nScareType) {
    case 0:
        take(m_fltOldCoordYMax, m_fltOldCoordYMin, m_fltOldCoordXMax, m_fltOldCoordXMin);
        break;
    case 1:
        if (m_nShowGraphType == 1) {
            // Time curves fall back to the default when not sampling and there are no points or no
            // stored data.
            if (!m_bSampling && (m_nPointCount < 1 || noData)) {
                fallback(false);
            } else {
                o.m_fYmax = m_fAutoYMax;
                o.m_fYmin = m_fAutoYMin;
                FinishAutoRange();
            }
        } else if (m_nShowGraphType == 2) {
            if (!m_bSampling && noData) {
                fallback(true);
            } else {
                o.m_fYmax = m_fAutoYMax;
                o.m_fYmin = m_fAutoYMin;
                o.m_fXmax = float(m_dXMax);
                o.m_fXmin = float(m_dXMin);
                if (m_bSampling) {
                    FinishAutoRange();
                    if (o.m_fXmax <= o.m_fXmin)
                        o.m_fXmax = o.m_fXmin + 1.0f;
                }
            }
        } else {
            // Distribution curves fall back only when there is no data and the view is either not
            // sampling or has no points.
            if ((!m_bSampling || m_nPointCount < 1) && noData) {
                fallback(false);
            } else {
                o.m_fYmax = m_fAutoYMax;
                o.m_fYmin = m_fAutoYMin;
            }
        }
        break;
    default:
        take(m_fZoomYMax, m_fZoomYMin, m_fZoomXMax, m_fZoomXMin);
        break;
    }
    if (m_nShowGraphType == 1) {
        if (m_bSampling || m_bStoredData) {
            o.m_fXmin = float(m_nFirstSample);
            o.m_fXmax = float(m_nFirstSample + m_nWindowCount - 1);
        } else {
            o.m_fXmin = 0.0f;
            o.m_fXmax = float(m_nPageLength - 1);
        }
    }
    // The labels name the range the curves are drawn on: an empty or
    // upside-down one typed on the sheet is widened for both alike.
    FinishAutoRange();
}

// Pushes the active range into every curve's limits: the options for scale 0, the auto range for 1
// (X from m_dXMax/m_dXMin), the zoom range for 2. X limits are set only in XY mode, so the X
// limits of time and distribution curves are not touched here.
void CCurveViewModel::ApplyCurveLimits() {
    const CGraphDisplayOptions& o = m_Options;
    float yMax = o.m_fYmax, yMin = o.m_fYmin, xMax = o.m_fXmax, xMin = o.m_fXmin;
    if (o.m_nScareType == 1) {
        yMax = m_fAutoYMax;
        yMin = m_fAutoYMin;
        xMax = float(m_dXMax);
        xMin = float(m_dXMin);
    } else if (o.m_nScareType == 2) {
        yMax = m_fZoomYMax;
        yMin = m_fZoomYMin;
        xMax = m_fZoomXMax;
        xMin = m_fZoomXMin;
    }
    // An empty range would divide by zero in the pixel mappings.
    if (!(yMax > yMin))
        yMax = yMin + 1.0f;
    if (!(xMax > xMin))
        xMax = xMin + 1.0f;
    for (CCurveSeries& curve : m_Curves) {
        curve.SetLimit1(yMax);
        curve.SetLimit2(yMin);
        if (m_nShowGraphType == 2) {
            curve.SetLimit3(xMax);
            curve.SetLimit4(xMin);
        }
    }
}

// Zooming in stops once the factor reaches 4096 and zooming out once it falls to 1/256; both need
// fixed or zoom scale.
bool CCurveViewModel::CanZoomIn() const {
    return m_fltZoomY < 4096.0f && (m_Options.m_nScareType == 0 || m_Options.m_nScareType == 2);
}

bool CCurveViewModel::CanZoomOut() const {
    return m_fltZoomY > 0.00390625f && (m_Options.m_nScareType == 0 || m_Options.m_nScareType == 2);
}

// From fixed scale, the current frame range is saved first. From zoom scale, the saved range is
// put back and the scale becomes fixed. The saved range is then halved (in) or doubled (out) and
// m_fltZoomY moves the other way. The closing ApplyFrameRanges runs with scale type 0, so the
// options end as the scaled saved range: for example, 10..-4 zoomed in becomes 5..-2.
void CCurveViewModel::ZoomY(bool zoomIn) {
    if (zoomIn ? !CanZoomIn() : !CanZoomOut())
        return;
    CGraphDisplayOptions& o = m_Options;
    if (o.m_nScareType != 2) {
        ApplyFrameRanges();
        m_fltOldCoordYMax = o.m_fYmax;
        m_fltOldCoordYMin = o.m_fYmin;
        m_fltOldCoordXMax = o.m_fXmax;
        m_fltOldCoordXMin = o.m_fXmin;
    } else {
        o.m_fYmax = m_fltOldCoordYMax;
        o.m_fYmin = m_fltOldCoordYMin;
        o.m_nScareType = 0;
    }
    const float factor = zoomIn ? 0.5f : 2.0f;
    m_fltOldCoordYMax *= factor;
    m_fltOldCoordYMin *= factor;
    o.m_fYmax = std::fabs(o.m_fYmax) * factor;
    o.m_fYmin = -o.m_fYmax;
    m_fltZoomY = zoomIn ? m_fltZoomY * 2.0f : m_fltZoomY * 0.5f;
    m_nZoomSteps += zoomIn ? -1 : 1;
    ApplyFrameRanges();
}

// Mode 0 multiplies by the factor and mode 1 divides by it; a zero factor leaves the value
// unchanged. The option Y is made symmetric from its magnitude, X from Xmax, and the saved
// coordinates are scaled. For example, mode 0 with fx 2 turns a saved X range of 0..100 into
// 0..200. With scale 0 the closing ApplyFrameRanges puts the scaled saved range into the options.
void CCurveViewModel::Zoom(int mode, float fx, float fy, int countLevel) {
    CGraphDisplayOptions& o = m_Options;
    if (mode != 0 && mode != 1)
        return;
    const auto by = [mode](float value, float factor) {
        return mode == 0 ? value * factor : factor != 0.0f ? value / factor : value;
    };
    o.m_fYmax = by(std::fabs(o.m_fYmax), fy);
    o.m_fYmin = -o.m_fYmax;
    o.m_fXmax = by(o.m_fXmax, fx);
    o.m_fXmin = -o.m_fXmax;
    m_fltOldCoordYMax = by(m_fltOldCoordYMax, fy);
    m_fltOldCoordYMin = by(m_fltOldCoordYMin, fy);
    m_fltOldCoordXMax = by(m_fltOldCoordXMax, fx);
    m_fltOldCoordXMin = by(m_fltOldCoordXMin, fx);
    if (countLevel == 1)
        m_nZoomLevelX += mode == 0 ? 1 : -1;
    ApplyFrameRanges();
}

// Auto scale allows X zoom outside XY with no level limit; zoom scale needs both conditions; fixed
// scale needs only the level, which keeps it within -16..16.
bool CCurveViewModel::CanZoomX(bool zoomIn) const {
    const bool xy = m_nShowGraphType == 2;
    const bool withinLevel = zoomIn ? m_nZoomLevelX > -16 : m_nZoomLevelX < 16;
    switch (m_Options.m_nScareType) {
    case 1:
        return !xy;
    case 2:
        return !xy && withinLevel;
    default:
        return withinLevel;
    }
}

// The current limits are applied first so the pixels map through the range that is drawn. The
// smaller pixel y is passed first. Only a finite, non-empty result is taken, and it becomes both
// the option and the saved Y range.
bool CCurveViewModel::SetYRangeFromPixels(int y1, int y2) {
    if (m_nActiveLine < 0 || m_nActiveLine >= int(m_Curves.size()) || y1 == y2)
        return false;
    // The pixels map through the range the curves are drawn with now.
    ApplyCurveLimits();
    double upper = 0.0, lower = 0.0;
    m_Curves[std::size_t(m_nActiveLine)].PixelsToValues(std::min(y1, y2), std::max(y1, y2), upper, lower);
    if (!std::isfinite(upper) || !std::isfinite(lower) || !(upper > lower))
        return false;
    m_Options.m_fYmax = m_fltOldCoordYMax = float(upper);
    m_Options.m_fYmin = m_fltOldCoordYMin = float(lower);
    return true;
}

// The dragged pixels are clamped into the plot's vertical span, and the scale switches to fixed so
// the chosen band stays.
bool CCurveViewModel::ZoomToBand(int y1, int y2) {
    const int top = std::min(m_rcPlot.top, m_rcPlot.bottom), bottom = std::max(m_rcPlot.top, m_rcPlot.bottom);
    if (!SetYRangeFromPixels(std::clamp(y1, top, bottom), std::clamp(y2, top, bottom)))
        return false;
    m_Options.m_nScareType = 0;
    ApplyFrameRanges();
    return true;
}

void CCurveViewModel::FollowLatestPoint() {
    if (m_bCursorFollow != 0 && (m_nCursorType == 1 || m_nCursorType == 2) && m_nPointCount > 0)
        m_Cursor0 = m_nPointCount - 1;
}

// Returns false if the distribution is already manual. Otherwise it picks a batch for each of n
// curves. While sampling these are the n newest stored samples. With the window at 0 they are
// 0..n-1. With a window start s greater than n they are s-n+2+i, otherwise 0. For example, n 3 and
// s 10 give 9, 10, 11. Every batch is clamped into the stored count.
bool CCurveViewModel::SetDistributionManual(int storedCount) {
    if (m_STRealViewOption.nAutoDistribution == 0)
        return false;
    m_STRealViewOption.nAutoDistribution = 0;
    const int n = std::clamp(m_nShowDataLineCount, 0, kMaxCurves);
    const int s = m_nFirstSample;
    for (int i = 0; i < n; ++i) {
        int batch = 0;
        if (m_bSampling)
            batch = storedCount - n + i; // the n newest
        else if (s == 0)
            batch = i;
        else if (n < s)
            batch = s - n + 2 + i;
        // Every batch stays within the stored samples.
        m_nSelIndex_Group[std::size_t(i)] = std::clamp(batch, 0, std::max(storedCount - 1, 0));
    }
    return true;
}

// Makes one curve per batch, up to kMaxCurves, raising negative batches to 0 and setting the auto
// group count to the same number. An empty list changes nothing.
void CCurveViewModel::SetDistributionBatches(const std::vector<int>& batches, const CurveWorld& world) {
    if (batches.empty())
        return;
    FreeCurveBuffers();
    const int n = std::min(int(batches.size()), kMaxCurves);
    m_nShowDataLineCount = n;
    for (int i = 0; i < n; ++i)
        m_nSelIndex_Group[std::size_t(i)] = std::max(batches[std::size_t(i)], 0);
    m_STRealViewOption.nAutoGroups = n;
    m_nActiveLine = std::min(m_nActiveLine, n - 1);
    const std::array<std::int32_t, kMaxCurves> kept = m_nSelIndex_Group;
    AllocCurveBuffers(world);
    // The rebuild revalidates the channels, which clears the batches.
    m_nSelIndex_Group = kept;
}

// Entering auto scale saves the current frame first if the scale was fixed; a zoom range is not
// saved. Leaving auto scale restores the saved range into the options and makes the scale fixed.
void CCurveViewModel::ToggleAutoScale() {
    CGraphDisplayOptions& o = m_Options;
    if (o.m_nScareType != 1) {
        if (o.m_nScareType == 0) {
            ApplyFrameRanges();
            m_fltOldCoordYMax = o.m_fYmax;
            m_fltOldCoordYMin = o.m_fYmin;
            m_fltOldCoordXMax = o.m_fXmax;
            m_fltOldCoordXMin = o.m_fXmin;
        }
        o.m_nScareType = 1;
        ComputeAutoRange();
    } else {
        o.m_fYmax = m_fltOldCoordYMax;
        o.m_fYmin = m_fltOldCoordYMin;
        o.m_fXmax = m_fltOldCoordXMax;
        o.m_fXmin = m_fltOldCoordXMin;
        o.m_nScareType = 0;
    }
    ApplyFrameRanges();
}

// --------------------------------------------------- plot, cursors, legend

void CCurveViewModel::LayoutPlot(int clientWidth, int clientHeight) {
    // The client rect starts at 0,0, and the plot lies inside the margins with its left edge from
    // PlotLeftMargin. The result is copied to every curve.
    m_rcClient = {0, 0, std::max(clientWidth, 0), std::max(clientHeight, 0)};
    m_rcPlot = {PlotLeftMargin(m_nMarginLeft, m_nScaleMargin, clientWidth), m_nMarginTop,
                clientWidth - m_nMarginRight, clientHeight - m_nMarginBottom};
    // A window smaller than its margins still has a plot of two pixels.
    m_rcPlot.right = std::max(m_rcPlot.right, m_rcPlot.left + 2);
    m_rcPlot.bottom = std::max(m_rcPlot.bottom, m_rcPlot.top + 2);
    for (CCurveSeries& curve : m_Curves)
        curve.m_rcPlot = m_rcPlot;
}

void CCurveViewModel::ToggleCursorType(int type) {
    // Choosing the current type again turns the cursors off (type 0).
    m_nCursorType = m_nCursorType == type ? 0 : type;
}

void CCurveViewModel::ClampCursors() {
    const int last = std::max(m_nPointCount - 1, 0);
    m_Cursor0 = std::clamp(m_Cursor0, 0, last);
    m_Cursor1 = std::clamp(m_Cursor1, 0, last);
}

// Turns an absolute sample into a window index, clamps it and sets the active cursor. Returns
// whether the sample fell inside the window: with first 100, 256 points and sample 400, the cursor
// goes to 255 and the result is false.
bool CCurveViewModel::SetCursorPosition(int absoluteIndex) {
    if (m_nCursorType == 0)
        return false;
    const int wanted = absoluteIndex - m_nFirstSample;
    const int index = std::clamp(wanted, 0, std::max(m_nPointCount - 1, 0));
    int& cursor = m_nCursorType == 2 && m_nActiveCursor == 1 ? m_Cursor1 : m_Cursor0;
    cursor = index;
    return index == wanted;
}

// Not used for XY curves. In type 2 the cursor nearer to x becomes active, with ties going to
// cursor 0. Without stored, live or paused data the cursor goes to 0.
bool CCurveViewModel::PlaceCursorAt(int x) {
    if (m_nCursorType == 0 || m_nShowGraphType == 2 || !HasCurves())
        return false;
    const CCurveSeries& active =
        m_Curves[std::size_t(std::clamp(m_nActiveLine, 0, int(m_Curves.size()) - 1))];
    if (m_nCursorType == 2) {
        const int d0 = std::abs(active.IndexToX(m_Cursor0) - x);
        const int d1 = std::abs(active.IndexToX(m_Cursor1) - x);
        m_nActiveCursor = d1 < d0 ? 1 : 0;
    }
    int index = 0;
    if (m_bStoredData || m_bSampling || m_bPaused)
        index = std::min(active.PointToIndex(x, 0), std::max(m_nPointCount - 1, 0));
    int& cursor = m_nCursorType == 2 && m_nActiveCursor == 1 ? m_Cursor1 : m_Cursor0;
    cursor = index;
    return true;
}

// Returns false when the cursor is already at an end of the window, so it did not move.
bool CCurveViewModel::MoveCursorByKey(int step) {
    if (m_nCursorType != 1 && m_nCursorType != 2)
        return false;
    int& cursor = m_nCursorType == 2 && m_nActiveCursor == 1 ? m_Cursor1 : m_Cursor0;
    const int moved = std::clamp(cursor + step, 0, std::max(m_nPointCount - 1, 0));
    if (moved == cursor)
        return false;
    cursor = moved;
    return true;
}

// Returns entries only when the plot leaves room on its right. XY with a reference leaves the
// reference curve (curve 0) out; XY without one lists half the curves, rounded down. Each entry is
// a 14 px swatch 5 px right of the plot, with rows 18 px apart, so row 2 starts at plot.top + 36.
// Coordinates are scaled and rounded. nColour is the row and nCurve the curve index.
std::vector<LegendEntry> CCurveViewModel::LegendEntries(double scaleX, double scaleY) const {
    std::vector<LegendEntry> entries;
    if (m_nShowGraphType < 1 || m_rcPlot.right >= m_rcClient.right)
        return entries;
    int count = m_nShowDataLineCount;
    int skip = 0;
    if (m_nShowGraphType == 2) {
        if (m_bXYRet != 0) {
            skip = 1;
            count -= 1;
        } else {
            count /= 2;
        }
    }
    const auto sx = [scaleX](int v) { return int(std::lround(v * scaleX)); };
    const auto sy = [scaleY](int v) { return int(std::lround(v * scaleY)); };
    for (int e = 0; e < count; ++e) {
        LegendEntry entry;
        entry.rect = {sx(m_rcPlot.right + 5), sy(m_rcPlot.top + 18 * e), sx(m_rcPlot.right + 19),
                      sy(m_rcPlot.top + 18 * e + 14)};
        entry.nColour = e;
        entry.nCurve = e + skip;
        entry.bActive = entry.nCurve == m_nActiveLine;
        entries.push_back(entry);
    }
    return entries;
}

bool CCurveViewModel::LegendDoubleClick(int x, int y) {
    for (const LegendEntry& entry : LegendEntries()) {
        // The hit test includes the left and top edges and excludes the right and bottom ones.
        if (x >= entry.rect.left && x < entry.rect.right && y >= entry.rect.top && y < entry.rect.bottom) {
            m_nActiveLine = entry.nCurve;
            return true;
        }
    }
    return false;
}

// ------------------------------------------------- selection and attributes

CurveSignalChoice CCurveViewModel::CurrentChoice() const {
    CurveSignalChoice choice;
    choice.nKind = m_nLineType;
    choice.nMode = m_nShowGraphType;
    if (m_nShowGraphType == 3) {
        choice.ids.assign(m_nSelLineID_Group.begin(),
                          m_nSelLineID_Group.begin() + std::clamp(m_nPointCount, 0, kMaxDistributionIds));
    } else {
        const int from = m_nShowGraphType == 2 && m_bXYRet != 0 ? 1 : 0;
        for (int i = from; i < std::min(m_nShowDataLineCount, kMaxCurves); ++i)
            choice.ids.push_back(m_nShowGraphTypeIds[std::size_t(i)]);
    }
    choice.bXYRef = m_bXYRet;
    choice.nXYRefId = m_nXYRefChannelID;
    choice.nXYRefIndex = m_nXYRefChannelIndex;
    choice.bXYRefIsX = m_bXYRefFixX;
    return choice;
}

// Kinds 6 and 7 are stored as kind 1, and the mode is clamped to 1..3. In distribution mode the
// ids fill the distribution list, the point count is the id count (at least 1) and the curve count
// comes from the auto groups, bounded 1..4. In other modes there is one curve per id (at least 1),
// and a live window grows to the page. An XY reference shifts the ids up and puts the reference in
// slot 0: ids {7, 8} with reference 3 become {3, 7, 8}. Entering XY resets the X ranges to
// ±kDefaultRange.
void CCurveViewModel::ApplySignalChoice(const CurveSignalChoice& choice, const CurveWorld& world) {
    FreeCurveBuffers();
    const int oldMode = m_nShowGraphType;
    m_nLineType = choice.nKind == 6 || choice.nKind == 7 ? 1 : choice.nKind;
    m_nShowGraphType = std::clamp(choice.nMode, 1, 3);
    if (m_nShowGraphType == 3) {
        const int n = std::min(int(choice.ids.size()), kMaxDistributionIds);
        std::copy_n(choice.ids.begin(), n, m_nSelLineID_Group.begin());
        m_nDistributionCount = n;
        m_nPointCount = m_nWindowCount = std::max(n, 1);
        m_nShowDataLineCount = Bounded(m_STRealViewOption.nAutoGroups, 1, 4, 1);
        ClampCursors();
    } else {
        const int n = std::min(int(choice.ids.size()), kMaxCurves);
        std::copy_n(choice.ids.begin(), n, m_nShowGraphTypeIds.begin());
        m_nShowDataLineCount = std::max(n, 1);
        if (m_bSampling && m_nWindowCount < m_nPageLength)
            m_nWindowCount = m_nPageLength;
    }
    if (m_nShowGraphType != 1)
        m_bPeakListShown = false;
    m_bXYRet = choice.bXYRef;
    m_nXYRefChannelID = choice.nXYRefId;
    m_nXYRefChannelIndex = choice.nXYRefIndex;
    m_bXYRefFixX = choice.bXYRefIsX;
    if (m_nShowGraphType == 2 && m_bXYRet != 0) {
        const int kept = std::min(m_nShowDataLineCount, kMaxCurves - 1);
        for (int i = kept; i > 0; --i)
            m_nShowGraphTypeIds[std::size_t(i)] = m_nShowGraphTypeIds[std::size_t(i - 1)];
        m_nShowGraphTypeIds[0] = m_nXYRefChannelID;
        m_nShowDataLineCount = kept + 1;
    }
    AllocCurveBuffers(world);
    if (m_Options.m_nScareType == 1)
        ComputeAutoRange();
    m_nActiveLine = m_nShowGraphType == 2 && m_bXYRet != 0 && m_nXYRefChannelIndex == 0 ? 1 : 0;
    if (m_nShowGraphType == 2 && oldMode != 2) {
        m_dXMax = m_fltOldCoordXMax = kDefaultRange;
        m_dXMin = m_fltOldCoordXMin = -kDefaultRange;
    }
}

// Takes the options as given and bounds the groups to 1..4 and the peak count to 0..20 (default
// 10). Automatic distribution in mode 3 rebuilds the curves to the group count. Fixed scale then
// puts the saved ranges into the options, zoom scale keeps the options as the zoom range, and auto
// scale recomputes its range.
void CCurveViewModel::ApplyGraphAttributes(const CGraphDisplayOptions& options, const RealViewOption& option,
                                           const CurveWorld& world) {
    m_Options = options;
    RealViewOption taken = option;
    taken.nAutoGroups = Bounded(taken.nAutoGroups, 1, 4, 1);
    taken.nPeakListCount = Bounded(taken.nPeakListCount, 0, 20, 10);
    if (m_nShowGraphType == 3 && taken.nAutoDistribution != 0) {
        FreeCurveBuffers();
        m_STRealViewOption = taken;
        m_nShowDataLineCount = taken.nAutoGroups;
        m_nActiveLine = std::min(m_nActiveLine, m_nShowDataLineCount - 1);
        AllocCurveBuffers(world);
    }
    m_STRealViewOption = taken;
    if (m_Options.m_nScareType == 0) {
        m_Options.m_fYmax = m_fltOldCoordYMax;
        m_Options.m_fYmin = m_fltOldCoordYMin;
        m_Options.m_fXmax = m_fltOldCoordXMax;
        m_Options.m_fXmin = m_fltOldCoordXMin;
    } else if (m_Options.m_nScareType == 2) {
        m_fZoomYMax = m_Options.m_fYmax;
        m_fZoomYMin = m_Options.m_fYmin;
        m_fZoomXMax = m_Options.m_fXmax;
        m_fZoomXMin = m_Options.m_fXmin;
    } else {
        ComputeAutoRange();
    }
    m_nXGridCount = m_Options.m_nXGridCount;
    m_nYGridCount = m_Options.m_nYGridCount;
    m_nPeakListCount = taken.nPeakListCount;
}

// ------------------------------------------------------------ layout file

void CCurveViewModel::SaveLayout(const std::string& file, int index) const {
    // Section "RealView<index>", with the display options saved first. Curve ids and batches are
    // written for each shown line, and distribution ids only in mode 3, up to the point count.
    // m_STRealViewOption is written as raw bytes of its size, which LoadLayout reads back with the
    // same size.
    const std::string section = platform::Format("RealView%d", index);
    // One write of the file for all the keys.
    platform::ProfileWriteDeferral deferral;
    m_Options.Save(file, "RealView", index);
    const auto writeInt = [&](const std::string& key, int value) {
        platform::WritePrivateProfileString(section, key, platform::Format("%d", value), file);
    };
    const auto writeFloat = [&](const std::string& key, float value) {
        platform::WritePrivateProfileString(section, key, platform::Format("%f", double(value)), file);
    };
    writeInt("m_nCursorType", m_nCursorType);
    writeInt("m_nActiveCursor", m_nActiveCursor);
    writeInt("m_bCursorFollow", m_bCursorFollow);
    writeInt("m_Cursor0", m_Cursor0);
    writeInt("m_Cursor1", m_Cursor1);
    writeInt("m_nShowGraphType", m_nShowGraphType);
    writeInt("m_nLineType", m_nLineType);
    writeInt("m_nActiveLine", m_nActiveLine);
    writeInt("m_bXYRet", m_bXYRet);
    writeInt("m_nXYRefChannelID", m_nXYRefChannelID);
    writeInt("m_nXYRefChannelIndex", m_nXYRefChannelIndex);
    writeInt("m_bXYRefFixX", m_bXYRefFixX);
    writeInt("m_nShowDataLineCount", m_nShowDataLineCount);
    writeFloat("m_fltCurYMax", m_fltCurYMax);
    for (int i = 0; i < std::min(m_nShowDataLineCount, kMaxCurves); ++i) {
        writeInt(platform::Format("m_nShowGraphType%d", i), m_nShowGraphTypeIds[std::size_t(i)]);
        writeInt(platform::Format("m_nSelIndex_Group%d", i), m_nSelIndex_Group[std::size_t(i)]);
    }
    if (m_nShowGraphType == 3) {
        for (int j = 0; j < std::clamp(m_nPointCount, 0, kMaxDistributionIds); ++j)
            writeInt(platform::Format("m_nSelLineID_Group%d", j), m_nSelLineID_Group[std::size_t(j)]);
    }
    writeInt("m_wndRctTrkCursor.m_rect.left", m_CursorBox[0]);
    writeInt("m_wndRctTrkCursor.m_rect.top", m_CursorBox[1]);
    writeInt("m_wndRctTrkStatisticVal.m_rect.left", m_StatisticBox[0]);
    writeInt("m_wndRctTrkStatisticVal.m_rect.top", m_StatisticBox[1]);
    writeInt("m_wndPeakList.m_rect.left", m_PeakListBox[0]);
    writeInt("m_wndPeakList.m_rect.top", m_PeakListBox[1]);
    platform::WritePrivateProfileStruct(section, "m_STRealViewOption", &m_STRealViewOption,
                                        sizeof m_STRealViewOption, file);
    writeFloat("m_fltOldCoordYMax", m_fltOldCoordYMax);
    writeFloat("m_fltOldCoordXMax", m_fltOldCoordXMax);
    writeFloat("m_fltOldCoordYMin", m_fltOldCoordYMin);
    writeFloat("m_fltOldCoordXMin", m_fltOldCoordXMin);
    writeFloat("m_fltZoomY", m_fltZoomY);
}

void CCurveViewModel::LoadLayout(const std::string& file, int index) {
    // Every value is read with a default and bounded, so an out-of-range stored value falls back
    // to its default. The struct is accepted only when it is read successfully, and it is then
    // bounded too. A zoom factor that is not positive, including NaN, becomes 1.
    const std::string section = platform::Format("RealView%d", index);
    m_Options.Load(file, "RealView", index);
    const auto readInt = [&](const std::string& key, int fallback) {
        return platform::GetPrivateProfileInt(section, key, fallback, file);
    };
    // A key that is absent or empty takes the default.
    const auto readFloat = [&](const std::string& key, float fallback) {
        const std::string text = platform::GetPrivateProfileString(section, key, "", file);
        return text.empty() ? fallback : float(std::atof(text.c_str()));
    };
    m_nCursorType = Bounded(readInt("m_nCursorType", 0), 0, 3, 0);
    m_nActiveCursor = Bounded(readInt("m_nActiveCursor", 0), 0, 1, 0);
    m_bCursorFollow = readInt("m_bCursorFollow", 0) != 0 ? 1 : 0;
    m_Cursor0 = std::max(readInt("m_Cursor0", 0), 0);
    m_Cursor1 = std::max(readInt("m_Cursor1", 0), 0);
    m_nShowGraphType = Bounded(readInt("m_nShowGraphType", 1), 1, 3, 1);
    m_nLineType = readInt("m_nLineType", 1);
    if (m_nLineType != 1 && m_nLineType != 2 && m_nLineType != 4)
        m_nLineType = 1;
    m_nActiveLine = readInt("m_nActiveLine", 0);
    m_bXYRet = readInt("m_bXYRet", 0) != 0 ? 1 : 0;
    m_nXYRefChannelID = readInt("m_nXYRefChannelID", 0);
    m_nXYRefChannelIndex = Bounded(readInt("m_nXYRefChannelIndex", 0), 0, kMaxCurves - 1, 0);
    m_bXYRefFixX = readInt("m_bXYRefFixX", 0) != 0 ? 1 : 0;
    m_nShowDataLineCount = Bounded(readInt("m_nShowDataLineCount", 1), 1, kMaxCurves, 1);
    // Bounded against the curve count read just above, so the order of these two reads matters.
    m_nActiveLine = Bounded(m_nActiveLine, 0, m_nShowDataLineCount - 1, 0);
    m_fltCurYMax = readFloat("m_fltCurYMax", 5000.0f);
    for (int i = 0; i < m_nShowDataLineCount; ++i) {
        m_nShowGraphTypeIds[std::size_t(i)] = readInt(platform::Format("m_nShowGraphType%d", i), 0);
        m_nSelIndex_Group[std::size_t(i)] =
            std::max(readInt(platform::Format("m_nSelIndex_Group%d", i), 0), 0);
    }
    if (m_nShowGraphType == 3) {
        int n = 0;
        for (; n < kMaxDistributionIds; ++n) {
            const std::string key = platform::Format("m_nSelLineID_Group%d", n);
            // An empty value ends the distribution list just as a missing key does; the count of
            // ids read sets the points and the window.
            if (platform::GetPrivateProfileString(section, key, "", file).empty())
                break;
            m_nSelLineID_Group[std::size_t(n)] = readInt(key, 0);
        }
        if (n > 0)
            m_nPointCount = m_nWindowCount = n;
        m_nDistributionCount = n;
    }
    m_CursorBox = {readInt("m_wndRctTrkCursor.m_rect.left", 0), readInt("m_wndRctTrkCursor.m_rect.top", 0)};
    m_StatisticBox = {readInt("m_wndRctTrkStatisticVal.m_rect.left", 0),
                      readInt("m_wndRctTrkStatisticVal.m_rect.top", 0)};
    m_PeakListBox = {readInt("m_wndPeakList.m_rect.left", 0), readInt("m_wndPeakList.m_rect.top", 0)};
    RealViewOption option = m_STRealViewOption;
    if (platform::GetPrivateProfileStruct(section, "m_STRealViewOption", &option, sizeof option, file)) {
        option.nAutoGroups = Bounded(option.nAutoGroups, 1, 4, 1);
        option.nPeakListCount = Bounded(option.nPeakListCount, 0, 20, 10);
        m_STRealViewOption = option;
    }
    m_nPeakListCount = m_STRealViewOption.nPeakListCount;
    m_fltOldCoordYMax = readFloat("m_fltOldCoordYMax", kDefaultRange);
    m_fltOldCoordXMax = readFloat("m_fltOldCoordXMax", kDefaultRange);
    m_fltOldCoordYMin = readFloat("m_fltOldCoordYMin", -kDefaultRange);
    m_fltOldCoordXMin = readFloat("m_fltOldCoordXMin", -kDefaultRange);
    m_fltZoomY = readFloat("m_fltZoomY", 1.0f);
    if (!(m_fltZoomY > 0.0f))
        m_fltZoomY = 1.0f;
    m_nXGridCount = m_Options.m_nXGridCount;
    m_nYGridCount = m_Options.m_nYGridCount;
}

int CCurveViewModel::ChannelUnderActiveCursor() const {
    // In distribution mode each point is a channel: cursor 0 indexes the distribution id list,
    // clamped into that list.
    const int index = std::clamp(m_Cursor0, 0, kMaxDistributionIds - 1);
    return m_nSelLineID_Group[std::size_t(index)];
}
