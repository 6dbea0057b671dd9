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

// A returned case as the user gets it: its sets stand within a sample of
// the other cases' (the case may resume at the nearest sample or the
// next) when its start reached it as fast as the run's first start did,
// and a sample further for every sample's time it took longer (or
// shorter). `shift` is the sample the returned case holds less the sample
// a case that stayed holds in one set; `firstWay` and `returnWay` are the
// seconds the run's first start and the return's start took from the
// moment they reached the case's socket until the case came on with them
// (a loaded machine makes them long, never the program's placement).
inline ::testing::AssertionResult ReturnPlacedAtItsMoment(std::int64_t shift, double streamRate,
                                                          double firstWay, double returnWay) {
    const double longer = std::fabs(returnWay - firstWay) * streamRate;
    const std::int64_t allowed = 1 + static_cast<std::int64_t>(std::ceil(longer));
    if (std::llabs(shift) <= allowed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "a returned case stands " << shift << " samples from the others at " << streamRate
           << " Hz, its start's way " << returnWay * 1000.0 << " ms against the first start's "
           << firstWay * 1000.0 << " ms";
}

// A returned case placed by the program's rule: the first sample it
// streams on its return (`startMoment`, the moment its start came on, to
// the nearest sample, as the simulated case streams) at the run's sample
// nearest the moment its start went out (`returnMoment`, as the program
// counted it), exactly.
inline ::testing::AssertionResult ReturnPlacedByTheRule(std::int64_t shift, double startMoment,
                                                        double returnMoment) {
    if (returnMoment < 0.0)
        return ::testing::AssertionFailure() << "the program placed no return";
    const std::int64_t expected = std::llround(startMoment) - std::llround(returnMoment);
    if (shift == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the returned case's first sample " << std::llround(startMoment) << " stands " << shift
           << " samples from the others, not " << expected << ": its start went out at the run's sample "
           << returnMoment;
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
