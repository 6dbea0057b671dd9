// The moments a continuous run's stored sets hold: a set is one moment
// across all cases, the same sample of every case's stream (the cases
// count their samples from the start together), so every unit that holds
// a sample in a set holds that one. Read from the units' files as stored.
#pragma once

#include "model/CaseSampleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct StoredSetMoments {
    std::vector<std::int64_t> moments;  // the sample each set holds
    std::map<int, std::int64_t> stored; // by unit: the sets holding a sample of it
    // The samples [first, end) between two sets that follow each other
    // but not sample by sample: what the run left out there.
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
};

// The samples of a case its units hold at the end of a run that ended
// before sample `end` (the sample after the run's last set, the same for
// every case): a case that sent fewer (far behind the others, or fallen
// silent) holds what it sent.
inline std::int64_t SamplesHeldAtRunEnd(std::int64_t sent, std::int64_t end) {
    return std::min(sent, end);
}

// Whether a returned case's stream is placed at the moment its start came
// on (fractional, in samples of the stream, as the simulated case counts
// it). A start reaches the case some way into a sample: its samples fall
// between two moments, and the case streams the nearest. The program knows
// when it sent the start, not when it came on, so it places the stream at
// the nearest moment give or take the start's way to the case: up to 20 ms
// on a loaded machine in a sanitized build. `shift` is the sample the
// returned case holds less the sample a case that stayed holds in one set.
inline bool ReturnPlacedAtItsMoment(std::int64_t shift, double startMoment, double streamRate) {
    constexpr double kStartWaySeconds = 0.02;
    const auto placed = static_cast<double>(std::llround(startMoment) - shift);
    return std::abs(placed - startMoment) <= 0.5 + kStartWaySeconds * streamRate;
}

// sampleOf gives the sample a unit's block holds, none for a set the unit
// did not send (the end of the run's padding, a lost sample). A unit's set
// that holds another sample than the others fails the test.
inline StoredSetMoments ReadStoredSetMoments(
    const std::map<int, std::vector<CaseSampleBlock>>& run,
    const std::function<std::optional<std::int64_t>(const CaseSampleBlock&, int unit)>& sampleOf) {
    StoredSetMoments result;
    if (run.empty())
        return result;
    const std::size_t sets = run.begin()->second.size();
    for (const auto& [unit, blocks] : run)
        EXPECT_EQ(blocks.size(), sets) << "unit " << unit;
    for (std::size_t k = 0; k < sets; ++k) {
        std::optional<std::int64_t> moment;
        for (const auto& [unit, blocks] : run) {
            if (k >= blocks.size())
                continue;
            const std::optional<std::int64_t> sample = sampleOf(blocks[k], unit);
            if (!sample)
                continue;
            ++result.stored[unit];
            if (!moment)
                moment = sample;
            else if (*sample != *moment) {
                ADD_FAILURE() << "set " << k << ": unit " << unit << " holds sample " << *sample
                              << ", another unit sample " << *moment;
                return result;
            }
        }
        if (!moment) {
            ADD_FAILURE() << "set " << k << " holds no unit's sample";
            return result;
        }
        if (!result.moments.empty()) {
            const std::int64_t last = result.moments.back();
            if (*moment <= last) {
                ADD_FAILURE() << "set " << k << " holds sample " << *moment << " after sample " << last;
                return result;
            }
            if (*moment != last + 1)
                result.gaps.emplace_back(last + 1, *moment);
        }
        result.moments.push_back(*moment);
    }
    return result;
}
