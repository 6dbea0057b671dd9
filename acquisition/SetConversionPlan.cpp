#include "acquisition/SetConversionPlan.h"

#include "model/CaseTables.h"
#include "model/ChannelRecords.h"
#include "model/ValueConversion.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>

namespace {

// Whether ConvertBlockChannelValue gives the channel's corrected reading,
// k × (r / divisor × 0.001) + b, and nothing else.
bool IsLinearChannel(int id) {
    const ChannelParamRecord& p = g_ChannelParams[id];
    if (p.nMeasureType == MEASURE_THERMOCOUPLE || p.nMeasureType == MEASURE_RTD ||
        p.nMeasureType == MEASURE_SPEED || p.fScaleDivisor == 0.0f)
        return false;
    if (p.nMeasureType == MEASURE_STRAIN && (p.nBridgeType == 0 || p.nBridgeType == 1))
        return false;
    if (p.nMeasureType == MEASURE_PASS_THROUGH && IsPassThroughBridgeMode(p.nBridgeType))
        return false;
    return true;
}

// value where the reading is a finite number, else 0; a stored-value
// marker (a channel not balanced, no value) stays the marker, so that the
// live views show what the files keep rather than a number made of it.
// Written without a branch, so that a run of channels converts several at a time.
inline float LiveValue(float raw, float value) {
    constexpr std::uint32_t kExponent = 0x7F800000u;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(raw);
    const std::uint32_t keep = (bits & kExponent) != kExponent ? ~0u : 0u;
    const std::uint32_t marker = (bits == std::bit_cast<std::uint32_t>(kUnbalancedValue)) |
                                         (bits == std::bit_cast<std::uint32_t>(kFurtherMarkerValue)) |
                                         (bits == std::bit_cast<std::uint32_t>(kNoValue))
                                     ? ~0u
                                     : 0u;
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(value) & keep & ~marker) | (bits & marker));
}

// Whether 1 / divisor is exact and multiplying by it is dividing: so for
// a power of two (a normal number), where both are exact. So is its product
// with 0.001 in double, and multiplying a reading by that product rounds as
// multiplying by the reciprocal and then by 0.001 does.
bool HasExactReciprocal(double divisor) {
    int exponent = 0;
    return std::isnormal(divisor) && std::frexp(divisor, &exponent) == 0.5;
}

// The very operations of ScaledReading and ApplyLinearCorrection, a run's
// channels at a time: factor is the divisor, or with byProduct the product
// above. Without correction (slope 1, offset 0) the correction is dropped:
// 1 * x + 0 is x but for -0, which the float's + 0 makes 0 as it did.
template <bool byProduct, bool corrected>
void ConvertRun(int count, const float* __restrict raw, const double* __restrict factor,
                const float* __restrict slope, const float* __restrict offset, float* __restrict placed) {
    for (int k = 0; k < count; ++k) {
        const double x = byProduct ? static_cast<double>(raw[k]) * factor[k]
                                   : static_cast<double>(raw[k]) / factor[k] * 0.001;
        float value;
        if constexpr (corrected)
            value = static_cast<float>(slope[k] * x + offset[k]);
        else
            value = static_cast<float>(x) + 0.0f;
        placed[k] = LiveValue(raw[k], value);
    }
}

} // namespace

bool CSetConversionPlan::Entry::operator==(const Entry& other) const {
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return id == other.id && unit == other.unit && position == other.position && linear == other.linear &&
           std::bit_cast<std::uint64_t>(divisor) == std::bit_cast<std::uint64_t>(other.divisor) &&
           bits(slope) == bits(other.slope) && bits(offset) == bits(other.offset);
}

void CSetConversionPlan::Build() {
    m_NextEntries.clear();
    std::bitset<MAX_CHANNEL_COUNT> used;
    bool shared = false;
    const int count = std::clamp(g_nChannelCount, 0, MAX_CHANNEL_COUNT);
    for (int i = 0; i < count; ++i) {
        const int id = g_ChannelList[i];
        if (!IsValidChannelId(id))
            continue;
        const int unit = id / CHANNELS_PER_MODULE;
        const int slot = g_CaseSlot[unit];
        const int position = slot * CHANNELS_PER_MODULE + id % CHANNELS_PER_MODULE;
        if (slot < 0 || position >= MAX_CHANNEL_COUNT)
            continue;
        if (used.test(static_cast<std::size_t>(position)))
            shared = true;
        used.set(static_cast<std::size_t>(position));
        const ChannelParamRecord& p = g_ChannelParams[id];
        m_NextEntries.push_back({id, unit, position, IsLinearChannel(id), GetScaleDivisor(id),
                                 p.fCorrectionSlope, p.fCorrectionOffset});
    }
    m_bSharedPlaces = shared;
    // The runs follow from the entries alone: the same entries as the last
    // batch's keep its runs.
    if (m_NextEntries == m_Entries && !m_All.runs.empty())
        return;
    m_Entries.swap(m_NextEntries);
    BuildRuns(
        m_Entries, [](const Entry&) { return true; }, m_All);
    BuildSelectedRuns();
}

void CSetConversionPlan::SelectPlaces(const std::vector<int>& places) {
    m_SelectedPlaces = places;
    BuildSelectedRuns();
}

void CSetConversionPlan::BuildSelectedRuns() {
    BuildRuns(
        m_Entries,
        [this](const Entry& e) {
            return std::binary_search(m_SelectedPlaces.begin(), m_SelectedPlaces.end(), e.position);
        },
        m_Selected);
}

template <typename Keep>
void CSetConversionPlan::BuildRuns(const std::vector<Entry>& entries, Keep keep, RunTable& table) {
    std::vector<Run>& runs = table.runs;
    runs.clear();
    table.factor.clear();
    table.slope.clear();
    table.offset.clear();
    for (const Entry& e : entries) {
        if (!keep(e))
            continue;
        const int channel = e.id % CHANNELS_PER_MODULE;
        const bool reciprocal = e.linear && HasExactReciprocal(e.divisor);
        const bool corrected = !(e.slope == 1.0f && e.offset == 0.0f);
        Run* last = runs.empty() ? nullptr : &runs.back();
        const bool extends = e.linear && last && last->linear && last->unit == e.unit &&
                             last->channel + last->count == channel && last->reciprocal == reciprocal &&
                             last->corrected == corrected;
        if (extends) {
            ++last->count;
        } else {
            runs.push_back({e.unit, channel, 1, e.position, e.id, static_cast<int>(table.factor.size()),
                            e.linear, reciprocal, corrected});
        }
        if (e.linear) {
            table.factor.push_back(reciprocal ? 1.0 / e.divisor * 0.001 : e.divisor);
            table.slope.push_back(e.slope);
            table.offset.push_back(e.offset);
        }
    }
}

void CSetConversionPlan::Convert(const CaseSampleBlock* set, float* buffer, float* values) const {
    const auto blockOf = [set](int unit) -> const CaseSampleBlock& { return set[unit]; };
    if (m_bSharedPlaces)
        ConvertEntries(blockOf, buffer, values);
    else
        ConvertRuns(m_All, blockOf, buffer, values);
}

namespace {

// The units' blocks lie in as many places as there are cases' batches,
// too many for the processor to see the pattern: each unit's block of a
// later set is asked for ahead (a hint, never a read, so past the end
// of a run it does no harm).
auto BatchBlockOf(const CaseSampleBlock* const* perUnit, int index, const CaseSampleBlock* missing) {
    constexpr int kAhead = 4;
    return [perUnit, index, missing](int unit) -> const CaseSampleBlock& {
        const CaseSampleBlock* blocks = perUnit[unit];
        if (blocks == nullptr)
            return missing[unit];
        const char* ahead = reinterpret_cast<const char*>(blocks + index + kAhead);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + sizeof(CaseSampleBlock) - 1);
        return blocks[index];
    };
}

} // namespace

void CSetConversionPlan::Convert(const CaseSampleBlock* const* perUnit, int index,
                                 const CaseSampleBlock* missing, float* buffer, float* values) const {
    const auto blockOf = BatchBlockOf(perUnit, index, missing);
    if (m_bSharedPlaces)
        ConvertEntries(blockOf, buffer, values);
    else
        ConvertRuns(m_All, blockOf, buffer, values);
}

void CSetConversionPlan::ConvertSelected(const CaseSampleBlock* const* perUnit, int index,
                                         const CaseSampleBlock* missing, float* buffer) const {
    // Places shared by two channels are settled entry by entry over the whole set.
    if (m_bSharedPlaces)
        Convert(perUnit, index, missing, buffer, nullptr);
    else
        ConvertRuns(m_Selected, BatchBlockOf(perUnit, index, missing), buffer, nullptr);
}

template <typename BlockOf>
void CSetConversionPlan::ConvertEntries(BlockOf blockOf, float* buffer, float* values) const {
    for (const Entry& e : m_Entries) {
        const CaseSampleBlock& block = blockOf(e.unit);
        const float raw = block.fValues[e.id % CHANNELS_PER_MODULE];
        float value = 0.0f;
        if (e.linear) {
            const double x = static_cast<double>(raw) / e.divisor * 0.001;
            value = LiveValue(raw, static_cast<float>(e.slope * x + e.offset));
        } else if (std::isfinite(raw))
            value = LiveValue(raw, static_cast<float>(ConvertBlockChannelValue(e.id, block)));
        buffer[e.position] = value;
    }
    // After the whole set, as the values are read from the buffer: two
    // channels at one place both show what it holds.
    if (values != nullptr)
        for (const Entry& e : m_Entries)
            values[e.id] = buffer[e.position];
}

template <typename BlockOf>
void CSetConversionPlan::ConvertRuns(const RunTable& table, BlockOf blockOf, float* buffer, float* values) {
    for (const Run& run : table.runs) {
        const CaseSampleBlock& block = blockOf(run.unit);
        if (!run.linear) {
            const float raw = block.fValues[run.channel];
            const float value =
                std::isfinite(raw)
                    ? LiveValue(raw, static_cast<float>(ConvertBlockChannelValue(run.id, block)))
                    : 0.0f;
            buffer[run.position] = value;
            if (values != nullptr)
                values[run.id] = value;
            continue;
        }
        const auto convert = run.reciprocal
                                 ? (run.corrected ? ConvertRun<true, true> : ConvertRun<true, false>)
                                 : (run.corrected ? ConvertRun<false, true> : ConvertRun<false, false>);
        const auto first = static_cast<std::size_t>(run.first);
        convert(run.count, block.fValues + run.channel, table.factor.data() + first,
                table.slope.data() + first, table.offset.data() + first, buffer + run.position);
        if (values != nullptr)
            std::copy_n(buffer + run.position, run.count, values + run.id);
    }
}
