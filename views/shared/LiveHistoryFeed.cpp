// The live history buffer and its compression.
#include "views/shared/LiveHistoryFeed.h"

#include "model/CaseSampleBlock.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

bool CLiveHistoryFeed::CanKeepEveryChannel(double setsPerSecond, int channelCount, int blockSize) {
    const double channels = std::max(channelCount, 0);
    return setsPerSecond * channels <= kEveryChannelValuesPerSecond &&
           double(std::max(blockSize, 2)) * channels <= kEveryChannelValues;
}

void CLiveHistoryFeed::Reset(int blockSize, int channelCount) {
    std::vector<int> all(static_cast<std::size_t>(std::max(channelCount, 0)));
    std::iota(all.begin(), all.end(), 0);
    Reset(blockSize, channelCount, all);
}

void CLiveHistoryFeed::Reset(int blockSize, int channelCount, const std::vector<int>& kept) {
    m_nBlock = blockSize > 1 ? blockSize : 2;
    m_nKeep = static_cast<int>(m_nBlock * 0.75) - 1;
    if (m_nKeep < 1)
        m_nKeep = 1;
    m_nWindow = m_nBlock - m_nKeep;
    m_Buffers.assign(static_cast<std::size_t>(channelCount > 0 ? channelCount : 0), {});
    m_Pointers.assign(m_Buffers.size(), nullptr);
    m_Kept.clear();
    m_nFed = 0;
    m_nLastSet = 0;
    m_nPoints = 0;
    m_nSqueezes = 0;
    m_SlotSample.assign(static_cast<std::size_t>(m_nBlock), 0);
    m_SlotPassed.assign(static_cast<std::size_t>(m_nBlock), 0);
    m_nPassed = 0;
    m_Rows.clear();
    m_RowSample.assign(static_cast<std::size_t>(m_nBlock), 0);
    m_nRows = 0;
    m_Waiting.clear();
    for (int channel : kept)
        Keep(channel);
}

void CLiveHistoryFeed::Keep(int channel) {
    if (channel < 0 || channel >= GetChannelCount() || !m_Buffers[std::size_t(channel)].empty())
        return;
    // A slot no sample has reached holds no value.
    std::vector<float>& buffer = m_Buffers[std::size_t(channel)];
    buffer.assign(static_cast<std::size_t>(m_nBlock), kNoValue);
    for (std::size_t k = 0; k < buffer.size(); ++k)
        if (const int row = NearestRow(m_SlotSample[k]); row >= 0)
            buffer[k] = m_Rows[std::size_t(row) * m_Buffers.size() + std::size_t(channel)];
    m_Pointers[std::size_t(channel)] = m_Buffers[std::size_t(channel)].data();
    m_Kept.push_back(channel);
    if (m_nRows == 0 && m_nFed > 0)
        m_Waiting.push_back(Waiting{channel, m_nLastSet + 1});
}

void CLiveHistoryFeed::Store(int slot, const float* latest) {
    if (slot < 0 || slot >= m_nBlock)
        return;
    if (m_SlotPassed[std::size_t(slot)] != 0) {
        m_SlotPassed[std::size_t(slot)] = 0;
        --m_nPassed;
    }
    for (int c : m_Kept)
        m_Buffers[std::size_t(c)][static_cast<std::size_t>(slot)] = latest[c];
}

bool CLiveHistoryFeed::Record(const float* latest) {
    const std::size_t channels = m_Buffers.size();
    if (m_nFed < 1 || channels == 0)
        return false;
    // A set recorded again (no sample fed since) replaces its row.
    if (m_nRows > 0 && m_RowSample[static_cast<std::size_t>(m_nRows - 1)] == m_nLastSet)
        --m_nRows;
    if (m_nRows == m_nBlock)
        SqueezeRows();
    const std::size_t row = static_cast<std::size_t>(m_nRows);
    if (m_Rows.size() < (row + 1) * channels)
        m_Rows.resize((row + 1) * channels);
    std::copy(latest, latest + channels, m_Rows.begin() + std::ptrdiff_t(row * channels));
    m_RowSample[row] = m_nLastSet;
    ++m_nRows;
    const bool passed = FillPassedSlots();
    if (m_Waiting.empty())
        return passed;
    FillWaiting();
    return true;
}

bool CLiveHistoryFeed::FillPassedSlots() {
    if (m_nPassed == 0 || m_nRows == 0)
        return false;
    const std::size_t channels = m_Buffers.size();
    const std::int64_t lastRow = m_RowSample[static_cast<std::size_t>(m_nRows - 1)];
    bool filled = false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(m_nPoints); ++k) {
        if (m_SlotPassed[k] == 0)
            continue;
        const std::int64_t sample = m_SlotSample[k];
        if (const int row = NearestRow(sample); row >= 0) {
            for (int c : m_Kept)
                m_Buffers[std::size_t(c)][k] = m_Rows[std::size_t(row) * channels + std::size_t(c)];
            filled = true;
        }
        // A set recorded at or after the slot's is the nearest there will be.
        if (sample < 1 || lastRow >= sample) {
            m_SlotPassed[k] = 0;
            --m_nPassed;
        }
    }
    return filled;
}

void CLiveHistoryFeed::FillWaiting() {
    for (const Waiting& waiting : m_Waiting) {
        std::vector<float>& buffer = m_Buffers[std::size_t(waiting.channel)];
        for (std::size_t k = 0; k < buffer.size(); ++k) {
            const std::int64_t sample = m_SlotSample[k];
            if (sample >= waiting.keptFrom)
                continue; // kept at once
            if (const int row = NearestRow(sample); row >= 0)
                buffer[k] = m_Rows[std::size_t(row) * m_Buffers.size() + std::size_t(waiting.channel)];
        }
    }
    m_Waiting.clear();
}

void CLiveHistoryFeed::MoveRow(int from, int to) {
    const std::size_t channels = m_Buffers.size();
    std::copy_n(m_Rows.begin() + std::ptrdiff_t(std::size_t(from) * channels), channels,
                m_Rows.begin() + std::ptrdiff_t(std::size_t(to) * channels));
    m_RowSample[std::size_t(to)] = m_RowSample[std::size_t(from)];
}

void CLiveHistoryFeed::SqueezeRows() {
    std::vector<char> taken(static_cast<std::size_t>(m_nRows), 0);
    for (int k = 0; k < m_nPoints; ++k)
        if (const int row = NearestRow(m_SlotSample[std::size_t(k)]); row >= 0)
            taken[std::size_t(row)] = 1;
    int rows = 0;
    for (int r = 0; r < m_nRows; ++r)
        if (taken[std::size_t(r)] != 0)
            MoveRow(r, rows++);
    m_nRows = rows;
    if (m_nRows < m_nBlock)
        return;
    // Row k takes row trunc(k × (1 ÷ 0.75)), as the slots do.
    const float step = 1.0f / 0.75f;
    for (int k = 0; k < m_nKeep; ++k)
        MoveRow(static_cast<int>(static_cast<float>(k) * step), k);
    m_nRows = m_nKeep;
}

int CLiveHistoryFeed::NearestRow(std::int64_t sample) const {
    if (sample < 1 || m_nRows == 0)
        return -1;
    const auto begin = m_RowSample.begin();
    const auto end = begin + m_nRows;
    auto it = std::lower_bound(begin, end, sample);
    if (it == end || (it != begin && sample - *(it - 1) <= *it - sample))
        --it;
    return static_cast<int>(it - begin);
}

void CLiveHistoryFeed::ClearSlots(int from, int to) {
    for (int slot = std::max(from, 0); slot < std::min(to, m_nBlock); ++slot) {
        for (int c : m_Kept)
            m_Buffers[std::size_t(c)][static_cast<std::size_t>(slot)] = kNoValue;
        if (m_SlotPassed[std::size_t(slot)] == 0) {
            m_SlotPassed[std::size_t(slot)] = 1;
            ++m_nPassed;
        }
    }
}

void CLiveHistoryFeed::Compress() {
    // Slot k takes slot trunc(k × (1 ÷ 0.75)) in single precision; the source
    // is never below k, so the squeeze runs in place.
    const float step = 1.0f / 0.75f;
    for (int c : m_Kept) {
        std::vector<float>& buffer = m_Buffers[std::size_t(c)];
        for (int k = 0; k < m_nKeep; ++k)
            buffer[static_cast<std::size_t>(k)] =
                buffer[static_cast<std::size_t>(static_cast<float>(k) * step)];
    }
    // The marks of sets passed over move with their slots; the slots after
    // the kept ones are written anew.
    m_nPassed = 0;
    for (int k = 0; k < m_nKeep; ++k) {
        const char passed = m_SlotPassed[static_cast<std::size_t>(static_cast<float>(k) * step)];
        m_SlotPassed[static_cast<std::size_t>(k)] = passed;
        m_nPassed += passed;
    }
    std::fill(m_SlotPassed.begin() + m_nKeep, m_SlotPassed.end(), 0);
}

void CLiveHistoryFeed::FollowSlotSets(std::int64_t s) {
    // Every set up to s moves the slots as it would have had it come, so a
    // slot whose set was passed over still stands for it.
    const float step = 1.0f / 0.75f;
    std::int64_t t = m_nLastSet + 1;
    // Past the squeezes made up for the values the slots stand for nothing
    // they could show: the sets before then are not followed one by one.
    const std::int64_t far = std::int64_t{kMaxMadeUpSqueezes} * m_nWindow + m_nBlock;
    if (s - t > far) {
        std::fill(m_SlotSample.begin(), m_SlotSample.end(), 0);
        t = s - far;
    }
    for (; t <= s; ++t) {
        if (t <= m_nBlock) {
            m_SlotSample[static_cast<std::size_t>(t - 1)] = t;
            continue;
        }
        const int r = static_cast<int>((t - m_nKeep - 1) % m_nWindow);
        if (r != 0) {
            m_SlotSample[static_cast<std::size_t>(r + m_nKeep - 1)] = t;
            continue;
        }
        for (int k = 0; k < m_nKeep; ++k)
            m_SlotSample[static_cast<std::size_t>(k)] =
                m_SlotSample[static_cast<std::size_t>(static_cast<float>(k) * step)];
    }
    m_nLastSet = std::max(m_nLastSet, s);
}

CLiveHistoryFeed::Step CLiveHistoryFeed::Feed(int a, int s, const float* latest) {
    Step step;
    if (m_Buffers.empty() || a < 1 || s < 1)
        return step;
    ++m_nFed;
    FollowSlotSets(s);
    if (s <= m_nBlock) {
        const int j = (s - 1) % m_nBlock;
        // Points of samples passed over take the nearest recorded set, a gap
        // until there is one: the views copy them too.
        const int firstNew = std::min(m_nPoints, j);
        ClearSlots(firstNew, j);
        Store((a - 1) % m_nBlock, latest);
        step.nAxisEnd = m_nBlock;
        step.nPoints = j + 1;
        m_nPoints = step.nPoints;
        step.nDrawFrom = j == 0 ? 0 : j - 1;
        step.nDrawTo = j;
        step.bRepaintErase = j == 0;
        step.nCopyFrom = j == 0 ? 0 : std::min({step.nDrawFrom, (a - 1) % m_nBlock, firstNew});
        step.pPointSets = m_SlotSample.data();
        FillPassedSlots();
        return step;
    }
    const int r = (s - m_nKeep - 1) % m_nWindow;
    const int p = r + m_nKeep;
    // The sets a view passed over (one made before its channels changed)
    // never come: the squeezes due meanwhile are made up, and a slot that
    // none of them reached is a gap, not the value an earlier sample left.
    const int squeezes = (s - m_nKeep - 1) / m_nWindow;
    const int due = std::min(squeezes - m_nSqueezes, kMaxMadeUpSqueezes);
    int firstNew = m_nPoints;
    for (int k = 0; k < due; ++k) {
        if (k > 0)
            ClearSlots(m_nKeep, m_nBlock);
        else
            ClearSlots(m_nPoints, m_nBlock);
        Compress();
        firstNew = m_nKeep;
    }
    m_nSqueezes = std::max(m_nSqueezes, squeezes);
    ClearSlots(firstNew, p - 1);
    if (r != 0)
        Store(p - 1, latest);
    step.bCompressed = due > 0;
    step.bRepaintNoErase = due > 0;
    step.nPoints = p;
    m_nPoints = p;
    // A squeeze moved every kept point; otherwise the slots from the first
    // one this sample wrote are new.
    step.nCopyFrom = due > 0 ? 0 : std::min(firstNew, p - 1);
    step.nDrawFrom = 0;
    step.nDrawTo = p - 1;
    step.nAxisEnd = ((s - m_nBlock) / m_nWindow + 1) * m_nWindow + m_nBlock;
    step.pPointSets = m_SlotSample.data();
    FillPassedSlots();
    return step;
}
