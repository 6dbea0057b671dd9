// The live history's own cost through a run: every set fed to it as the
// window thread feeds it, at the rates and channel counts of long runs, for
// runs of growing length. The time a set and the memory held stay the same
// however long the run: the run lives in a fixed number of slots.
#include "views/shared/LiveHistoryFeed.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Sets of values the run cycles through: a slow sine a channel, with a
// one-sample spike now and then, so that the slots' extremes move.
class RunValues {
public:
    explicit RunValues(int channels) : m_nChannels(channels) {
        m_Rows.resize(std::size_t(kRows) * std::size_t(channels));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < channels; ++c)
                m_Rows[std::size_t(r) * std::size_t(channels) + std::size_t(c)] =
                    float(1.0e5 * std::sin(2.0 * M_PI * r / kRows + c)) + (r % 97 == c % 97 ? 5.0e5f : 0.0f);
    }
    const float* Set(std::int64_t s) const {
        return m_Rows.data() + std::size_t(s % kRows) * std::size_t(m_nChannels);
    }

private:
    static constexpr int kRows = 509;
    int m_nChannels;
    std::vector<float> m_Rows;
};

// Args: channels, channels kept at every set (the first ones), the run's
// sets, a whole set recorded every this many sets (0: none).
void BM_LiveHistoryRun(benchmark::State& state) {
    const int channels = int(state.range(0));
    const int kept = int(state.range(1));
    const std::int64_t sets = state.range(2);
    const std::int64_t recordEvery = state.range(3);
    const RunValues values(channels);
    std::vector<int> keptChannels(static_cast<std::size_t>(kept));
    std::iota(keptChannels.begin(), keptChannels.end(), 0);
    CLiveHistoryFeed feed;
    for (auto _ : state) {
        feed.Reset(256, channels, keptChannels);
        for (std::int64_t s = 1; s <= sets; ++s) {
            const float* latest = values.Set(s);
            benchmark::DoNotOptimize(feed.Feed(s, latest));
            if (recordEvery > 0 && s % recordEvery == 0)
                feed.Record(latest);
        }
    }
    state.counters["us_per_set"] = benchmark::Counter(
        double(sets) * 1.0e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["MB_held"] =
        double(feed.GetChannelCount()) * feed.GetPointCapacity() * sizeof(float) / 1.0e6;
}

constexpr std::int64_t kMinute100Hz = 60 * 100;
constexpr std::int64_t kMinute1kHz = 60 * 1000;

// The runs measured: an hour at 100 Hz with 4,096 channels, every one kept
// at every set (1, 10 and 60 minutes); twenty minutes at 1 kHz with 1,000
// channels, every one kept (1, 5 and 20 minutes); and the benchmark's run of
// every view open: 4,096 channels at 5,000 sets/s, the history's 32 bands
// kept at every set, a whole set every 50 (a batch's last), 10 s and 60 s.
void MeasuredRuns(benchmark::internal::Benchmark* b) {
    for (const std::int64_t minutes : {1, 10, 60})
        b->Args({4096, 4096, minutes * kMinute100Hz, 0});
    for (const std::int64_t minutes : {1, 5, 20})
        b->Args({1000, 1000, minutes * kMinute1kHz, 0});
    for (const std::int64_t seconds : {10, 60})
        b->Args({4096, 32, seconds * 5000, 50});
}
BENCHMARK(BM_LiveHistoryRun)->Apply(MeasuredRuns)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
