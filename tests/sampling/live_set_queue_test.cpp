// The hand-over of processed sets to the windows when they fall behind:
// the newest are kept, within the set and value limits, in their order.
#include "acquisition/LiveProcessingQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Pushes sets 1 .. count, each of `values` values and `virtuals` virtual
// results, a batch of 50 at a time, and returns the counters of the sets the
// windows then take.
std::vector<std::int32_t> PushAndTake(CLiveSetQueue& queue, int count, std::size_t values, int virtuals) {
    std::vector<LiveShownSet> batch;
    for (int s = 1; s <= count; ++s) {
        LiveShownSet set;
        set.counters = {s, s, s};
        set.values = queue.TakeSpareValues();
        set.values.assign(values, float(s));
        for (int v = 0; v < virtuals; ++v)
            set.virtualResults[4096 + v] = float(s);
        batch.push_back(std::move(set));
        if (batch.size() == 50 || s == count)
            queue.PushSets(batch);
    }
    std::vector<std::int32_t> taken;
    LiveShownSet set;
    while (queue.PopSet(set)) {
        EXPECT_EQ(set.values.size(), values);
        EXPECT_EQ(set.values.front(), float(set.counters[0]));
        EXPECT_EQ(int(set.virtualResults.size()), virtuals);
        taken.push_back(set.counters[0]);
    }
    return taken;
}

TEST(LiveSetQueueTest, AHeldWindowThreadTakesTheNewestSetsWithinTheLimits) {
    struct Case {
        int count;
        std::size_t values;
        int virtuals;
        std::size_t kept;
    };
    const std::size_t wholeSet = 4104; // every channel of 256 cases and the digital words
    const Case cases[] = {
        {2000, 40, 0, 2000},                                           // two seconds at 1 kHz: all of them
        {int(CLiveSetQueue::kShownLimit) + 700, 1, 0, CLiveSetQueue::kShownLimit}, // by the sets
        {3000, wholeSet, 0, CLiveSetQueue::kShownValueLimit / wholeSet},          // by the values
        {8000, 40, 128, CLiveSetQueue::kShownValueLimit / (40 + 12 * 128)},       // virtual results too
    };
    for (const Case& c : cases) {
        CLiveSetQueue queue;
        const std::vector<std::int32_t> taken = PushAndTake(queue, c.count, c.values, c.virtuals);
        ASSERT_EQ(taken.size(), c.kept) << c.count << " sets of " << c.values;
        for (std::size_t k = 0; k < taken.size(); ++k)
            ASSERT_EQ(taken[k], c.count - std::int32_t(c.kept) + 1 + std::int32_t(k)) << "the newest, in order";
        // Once taken, the queue holds room for as many again.
        EXPECT_EQ(PushAndTake(queue, c.count, c.values, c.virtuals).size(), c.kept);
    }
}

} // namespace
