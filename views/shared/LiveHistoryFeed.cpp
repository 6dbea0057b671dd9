// The live history: the run in slots of equal stretches, merged pairwise.
#include "views/shared/LiveHistoryFeed.h"

#include "datafiles/SampleFileFormat.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <numeric>

namespace {

// Two neighbouring slots' four points as one slot's two: of the four, in
// the order they came, the lowest and the highest, in that order; gaps
// where none holds a value. The two may be the first two of the four.
void MergeSlots(const float* four, float* two) {
    // The common cases in a few comparisons: a slot no value reached (a
    // gap in both its points) beside one of ordinary readings, or two of them.
    const auto ordinary = [](float v) { return v >= -kOverflowLimit && v <= kOverflowLimit; };
    const bool gapA = four[0] == kNoValue && four[1] == kNoValue;
    const bool gapB = four[2] == kNoValue && four[3] == kNoValue;
    if (gapA || gapB) {
        const float* kept = gapA ? four + 2 : four;
        if (gapA && gapB) {
            two[0] = two[1] = kNoValue;
            return;
        }
        if (ordinary(kept[0]) && ordinary(kept[1])) {
            const float first = kept[0], second = kept[1];
            two[0] = first;
            two[1] = second;
            return;
        }
    }
    if (ordinary(four[0]) && ordinary(four[1]) && ordinary(four[2]) && ordinary(four[3])) {
        const float a = four[0], b = four[1], c = four[2], d = four[3];
        const float lowAB = b < a ? b : a, highAB = b > a ? b : a;
        const float lowCD = d < c ? d : c, highCD = d > c ? d : c;
        const int lowAt = (b < a ? 1 : 0), highAt = (b > a ? 1 : 0);
        const int lowAtCD = (d < c ? 3 : 2), highAtCD = (d > c ? 3 : 2);
        const bool lowLater = lowCD<lowAB, highLater = highCD> highAB;
        const float low = lowLater ? lowCD : lowAB, high = highLater ? highCD : highAB;
        const bool lowFirst = (lowLater ? lowAtCD : lowAt) <= (highLater ? highAtCD : highAt);
        two[0] = lowFirst ? low : high;
        two[1] = lowFirst ? high : low;
        return;
    }
    float low = 0.0f, high = 0.0f;
    int lowAt = -1, highAt = -1;
    for (int i = 0; i < 4; ++i) {
        const float value = four[i];
        if (IsNotAValue(value))
            continue;
        if (lowAt < 0 || value < low) {
            low = value;
            lowAt = i;
        }
        if (highAt < 0 || value > high) {
            high = value;
            highAt = i;
        }
    }
    if (lowAt < 0) {
        two[0] = two[1] = kNoValue;
        return;
    }
    two[0] = lowAt <= highAt ? low : high;
    two[1] = lowAt <= highAt ? high : low;
}

} // namespace

bool CLiveHistoryFeed::CanKeepEveryChannel(double setsPerSecond, int channelCount) {
    return setsPerSecond * std::max(channelCount, 0) <= kEveryChannelValuesPerSecond;
}

void CLiveHistoryFeed::Extremes::Add(float value) {
    fLatest = value;
    if (IsNotAValue(value))
        return;
    if (!bAny) {
        fMin = fMax = value;
        bAny = true;
        bMinFirst = true;
        return;
    }
    if (value < fMin) {
        fMin = value;
        bMinFirst = false;
    } else if (value > fMax) {
        fMax = value;
        bMinFirst = true;
    }
}

void CLiveHistoryFeed::Reset(int blockSize, int channelCount) {
    std::vector<int> all(static_cast<std::size_t>(std::max(channelCount, 0)));
    std::iota(all.begin(), all.end(), 0);
    Reset(blockSize, channelCount, all);
}

void CLiveHistoryFeed::Reset(int blockSize, int channelCount, const std::vector<int>& kept) {
    m_nBlock = std::max(blockSize, 2);
    m_nSpan = 1;
    m_nClosed = 0;
    m_nOpen = -1;
    m_nOpenSets = 0;
    m_bRecordedInOpen = false;
    m_nLastSlot = -1;
    m_nLastSet = 0;
    const std::size_t channels = static_cast<std::size_t>(std::max(channelCount, 0));
    m_Points.assign(channels, std::vector<float>(std::size_t(GetPointCapacity()), kNoValue));
    m_Extremes.assign(channels, Extremes{});
    m_Pointers.assign(channels, nullptr);
    m_KeptFlags.assign(channels, 0);
    m_Kept.clear();
    m_PointSets.assign(std::size_t(GetPointCapacity()), 0);
    for (int channel : kept)
        Keep(channel);
}

void CLiveHistoryFeed::Keep(int channel) {
    if (channel < 0 || channel >= GetChannelCount() || m_KeptFlags[std::size_t(channel)] != 0)
        return;
    m_KeptFlags[std::size_t(channel)] = 1;
    m_Pointers[std::size_t(channel)] = m_Points[std::size_t(channel)].data();
    m_Kept.push_back(channel);
}

void CLiveHistoryFeed::WriteSlotSets(int slot, bool closed) {
    const std::int64_t first = std::int64_t{slot} * m_nSpan + 1;
    if (!closed) {
        const std::size_t at = std::size_t(m_nClosed) * std::size_t(PointsPerSlot());
        if (OpenPoints() == 2)
            m_PointSets[at] = first;
        m_PointSets[at + std::size_t(OpenPoints()) - 1] = m_nLastSet;
        return;
    }
    const std::size_t at = std::size_t(slot) * std::size_t(PointsPerSlot());
    m_PointSets[at] = first;
    if (PointsPerSlot() == 2)
        m_PointSets[at + 1] = first + m_nSpan - 1;
}

void CLiveHistoryFeed::WriteSlot(std::size_t channel, int slot, bool closed) {
    const Extremes& e = m_Extremes[channel];
    float* points = m_Points[channel].data() + std::size_t(slot) * std::size_t(PointsPerSlot());
    // One set a slot, or the first set of the slot filling.
    if ((closed ? PointsPerSlot() : OpenPoints()) == 1) {
        points[0] = e.fLatest;
        return;
    }
    if (!e.bAny) {
        points[0] = kNoValue;
        points[1] = closed ? kNoValue : e.fLatest;
        return;
    }
    if (!closed) {
        // Filling: the extreme farthest from the newest set, then that set.
        points[0] = IsNotAValue(e.fLatest) || e.fMax - e.fLatest >= e.fLatest - e.fMin ? e.fMax : e.fMin;
        points[1] = e.fLatest;
        return;
    }
    points[0] = e.bMinFirst ? e.fMin : e.fMax;
    points[1] = e.bMinFirst ? e.fMax : e.fMin;
}

void CLiveHistoryFeed::CloseOpen() {
    if (m_nOpen < 0)
        return;
    for (const int c : m_Kept)
        WriteSlot(std::size_t(c), m_nOpen, true);
    WriteRecordedSlot(true);
    WriteSlotSets(m_nOpen, true);
    m_nOpen = -1;
    ++m_nClosed;
}

void CLiveHistoryFeed::CloseEmpty(int to) {
    for (; m_nClosed < std::min(to, m_nSlots); ++m_nClosed) {
        const std::size_t at = std::size_t(m_nClosed) * std::size_t(PointsPerSlot());
        for (std::vector<float>& points : m_Points)
            std::fill_n(points.begin() + std::ptrdiff_t(at), PointsPerSlot(), kNoValue);
        WriteSlotSets(m_nClosed, true);
    }
}

void CLiveHistoryFeed::BeginSlot(int slot) {
    // The channels not kept hold nothing in a slot no whole set reached.
    if (m_bRecordedInOpen)
        std::fill(m_Extremes.begin(), m_Extremes.end(), Extremes{});
    else
        for (const int c : m_Kept)
            m_Extremes[std::size_t(c)] = Extremes{};
    m_bRecordedInOpen = false;
    m_nOpen = slot;
    m_nOpenSets = 0;
}

void CLiveHistoryFeed::Merge() {
    // Slot j takes slots 2j and 2j + 1.
    const int half = m_nSlots / 2;
    if (m_nSpan > 1) {
        for (std::vector<float>& points : m_Points) {
            float* data = points.data();
            for (int j = 0; j < half; ++j)
                MergeSlots(data + std::size_t(4 * j), data + std::size_t(2 * j));
            std::fill(points.begin() + std::ptrdiff_t(m_nSlots), points.end(), kNoValue);
        }
    }
    // From one set a slot to two, the points stay, two sets in their order;
    // a slot of which one set came holds it twice, as one filled so.
    if (m_nSpan == 1) {
        for (std::vector<float>& points : m_Points) {
            for (int j = 0; j < half; ++j) {
                float& a = points[std::size_t(2 * j)];
                float& b = points[std::size_t(2 * j + 1)];
                if (IsNotAValue(a) && !IsNotAValue(b))
                    a = b;
                else if (IsNotAValue(b) && !IsNotAValue(a))
                    b = a;
            }
        }
    }
    m_nSpan *= 2;
    m_nClosed = half;
    for (int j = 0; j < half; ++j)
        WriteSlotSets(j, true);
}

CLiveHistoryFeed::Step CLiveHistoryFeed::Feed(std::int64_t s, const float* latest) {
    Step step;
    if (m_Points.empty() || s < 1 || latest == nullptr)
        return step;
    const bool first = m_nLastSet == 0;
    int changed = PointCount();
    if (s > m_nLastSet) {
        std::int64_t slot = (s - 1) / m_nSpan;
        if (m_nOpen >= 0 && m_nOpen < slot) {
            // A slot of one set shows its set filling or closed alike.
            if (PointsPerSlot() > 1)
                changed = std::min(changed, m_nClosed * PointsPerSlot());
            CloseOpen();
        }
        while (slot >= m_nSlots) {
            CloseEmpty(m_nSlots);
            Merge();
            step.bCompressed = true;
            slot = (s - 1) / m_nSpan;
        }
        changed = std::min(changed, m_nClosed * PointsPerSlot());
        CloseEmpty(int(slot));
        if (m_nOpen != int(slot))
            BeginSlot(int(slot));
        m_nLastSet = s;
        m_nLastSlot = int(slot);
        ++m_nOpenSets;
        // The slot closes once a set beyond it comes: till then it ends on the newest set.
        for (const int c : m_Kept) {
            m_Extremes[std::size_t(c)].Add(latest[c]);
            WriteSlot(std::size_t(c), m_nOpen, false);
        }
        // The channels not kept hold what the sets recorded: their points
        // change only when the slot's second set makes them two.
        if (m_nOpenSets == 2)
            WriteRecordedSlot(false);
        WriteSlotSets(m_nOpen, false);
    }
    step.nPoints = PointCount();
    step.bRepaintErase = first;
    step.bRepaintNoErase = step.bCompressed;
    step.nCopyFrom = step.bCompressed ? 0 : std::min(changed, step.nPoints);
    step.nDrawFrom = std::max(step.nCopyFrom - 1, 0);
    step.nDrawTo = std::max(step.nPoints - 1, 0);
    step.nAxisEnd = int(std::min<std::int64_t>(((m_nLastSet - 1) / m_nBlock + 1) * m_nBlock, INT_MAX));
    step.pPointSets = m_PointSets.data();
    return step;
}

void CLiveHistoryFeed::WriteRecordedSlot(bool closed) {
    if (!m_bRecordedInOpen)
        return;
    for (std::size_t c = 0; c < m_Points.size(); ++c)
        if (m_KeptFlags[c] == 0 && m_Extremes[c].fLatest != kNoValue)
            WriteSlot(c, m_nOpen, closed);
}

void CLiveHistoryFeed::Record(const float* latest) {
    if (m_nLastSlot < 0 || latest == nullptr)
        return;
    // The channels not kept take the set into the slot of the last one fed,
    // closed by it or still filling.
    const bool closed = m_nLastSlot < m_nClosed;
    m_bRecordedInOpen = true;
    for (std::size_t c = 0; c < m_Points.size(); ++c) {
        if (m_KeptFlags[c] != 0)
            continue;
        m_Extremes[c].Add(latest[c]);
        WriteSlot(c, closed ? m_nLastSlot : m_nOpen, closed);
    }
}
