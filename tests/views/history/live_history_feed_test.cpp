// The live history's channels taken up during a run: their run so far comes
// from the whole sets recorded, squeezed as the kept channels are.
#include "model/CaseSampleBlock.h"
#include "views/shared/LiveHistoryFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBlock = 16;
constexpr int kPlaces = 4;

// Channel p's value at sample s: the sample can be read back from it.
float ValueAt(int s, int p) {
    return float(s * 100 + p);
}

// Feeds samples 1..count, recording every every-th set whole, into the
// history keeping channel 0 and into a reference keeping every channel;
// gives the points shown after the last.
int FeedRun(CLiveHistoryFeed& feed, CLiveHistoryFeed& reference, int count, int every) {
    int points = 0;
    feed.Reset(kBlock, kPlaces, {0});
    reference.Reset(kBlock, kPlaces);
    for (int s = 1; s <= count; ++s) {
        float latest[kPlaces];
        for (int p = 0; p < kPlaces; ++p)
            latest[p] = ValueAt(s, p);
        points = feed.Feed(s, s, latest).nPoints;
        reference.Feed(s, s, latest);
        if (s % every == 0)
            feed.Record(latest);
    }
    return points;
}

} // namespace

TEST(LiveHistoryFeed, AChannelTakenUpMidRunShowsItsRunSoFarFromTheRecordedSets) {
    CLiveHistoryFeed feed;
    CLiveHistoryFeed reference;
    // Every set recorded, over several squeezes of the slots and of the rows:
    // the channel taken up holds what a channel kept all along holds.
    int points = FeedRun(feed, reference, 5 * kBlock + 3, 1);
    ASSERT_EQ(feed.GetBuffer(2), nullptr);
    feed.Keep(2);
    ASSERT_NE(feed.GetBuffer(2), nullptr);
    for (int i = 0; i < points; ++i)
        ASSERT_EQ(feed.GetBuffer(2)[i], reference.GetBuffer(2)[i]) << "point " << i;

    // Every third set recorded, the rows squeezed too: each point takes the
    // recorded set nearest to its sample, the earlier one of two as near.
    constexpr int kEvery = 3;
    constexpr int kRecorded = 5 * kBlock / kEvery;
    points = FeedRun(feed, reference, kRecorded * kEvery, kEvery);
    feed.Keep(3);
    for (int i = 0; i < points; ++i) {
        const int sample = int(reference.GetBuffer(0)[i]) / 100;
        const int below = std::max(sample / kEvery * kEvery, kEvery);
        const int nearest = sample - below <= below + kEvery - sample ? below : below + kEvery;
        EXPECT_EQ(feed.GetBuffer(3)[i], ValueAt(nearest, 3)) << "point " << i << " sample " << sample;
    }
    // From its taking up on, the channel is kept at every sample.
    const float latest[kPlaces] = {1, 2, 3, 4};
    const CLiveHistoryFeed::Step step = feed.Feed(kRecorded * kEvery + 1, kRecorded * kEvery + 1, latest);
    EXPECT_EQ(feed.GetBuffer(3)[step.nPoints - 1], 4.0f);
}

// A channel taken up before the run's first whole set holds no value at
// the points before; once a set is recorded, they take it, and the views
// are told to copy them again.
TEST(LiveHistoryFeed, BeforeAnySetIsRecordedAChannelTakenUpHoldsNoValueUntilOneIs) {
    CLiveHistoryFeed feed;
    CLiveHistoryFeed reference;
    constexpr int kFed = kBlock / 2;
    FeedRun(feed, reference, kFed, kBlock);
    feed.Keep(1);
    for (int i = 0; i < kBlock; ++i)
        EXPECT_EQ(feed.GetBuffer(1)[i], kNoValue) << "point " << i;

    float latest[kPlaces];
    for (int p = 0; p < kPlaces; ++p)
        latest[p] = ValueAt(kFed + 1, p);
    const int points = feed.Feed(kFed + 1, kFed + 1, latest).nPoints;
    ASSERT_EQ(points, kFed + 1);
    EXPECT_TRUE(feed.Record(latest));
    for (int i = 0; i < points; ++i)
        EXPECT_EQ(feed.GetBuffer(1)[i], ValueAt(kFed + 1, 1)) << "point " << i;
    for (int i = points; i < kBlock; ++i)
        EXPECT_EQ(feed.GetBuffer(1)[i], kNoValue) << "point " << i << ", not reached yet";
    EXPECT_FALSE(feed.Record(latest)) << "nothing waits for a row any more";
}

// The sets a view passes over (made before its channels changed) never reach
// the history. Whatever samples were skipped, across squeezes too, every
// point holds what it would if those moments had brought no value: a gap,
// never a value another moment left; and a view that copies only the points
// a sample gives as new holds the same.
TEST(LiveHistoryFeed, SamplesThatNeverCameAreGaps) {
    struct Case {
        const char* name;
        int from, to; // the samples skipped
    };
    constexpr int kSamples = 7 * kBlock;
    for (const Case& c :
         {Case{"within the first block", 5, 9}, Case{"across the first squeeze", kBlock - 2, kBlock + 3},
          Case{"within a window", 3 * kBlock + 6, 3 * kBlock + 7},
          Case{"across a later squeeze", 2 * kBlock + 1, 2 * kBlock + 6},
          Case{"over several squeezes", 2 * kBlock, 5 * kBlock}}) {
        CLiveHistoryFeed feed;
        CLiveHistoryFeed reference;
        feed.Reset(kBlock, kPlaces, {0});
        reference.Reset(kBlock, kPlaces, {0});
        std::vector<float> view(kBlock, 0.0f);
        for (int s = 1; s <= kSamples; ++s) {
            float latest[kPlaces];
            const bool skipped = s >= c.from && s <= c.to;
            for (int p = 0; p < kPlaces; ++p)
                latest[p] = skipped ? kNoValue : ValueAt(s, p);
            const int expected = reference.Feed(s, s, latest).nPoints;
            if (skipped)
                continue;
            const CLiveHistoryFeed::Step step = feed.Feed(s, s, latest);
            ASSERT_EQ(step.nPoints, expected) << c.name << ", sample " << s;
            std::copy(feed.GetBuffer(0) + step.nCopyFrom, feed.GetBuffer(0) + step.nPoints,
                      view.begin() + step.nCopyFrom);
            for (int i = 0; i < step.nPoints; ++i) {
                ASSERT_EQ(feed.GetBuffer(0)[i], reference.GetBuffer(0)[i])
                    << c.name << ", sample " << s << ", point " << i;
                ASSERT_EQ(view[std::size_t(i)], reference.GetBuffer(0)[i])
                    << c.name << ", sample " << s << ", point " << i << " as the view copied it";
            }
        }
    }
}

// The sets passed over while the window thread took the views' new
// channels: at every sample each point holds its own set's value where it
// was fed, otherwise the nearest whole set recorded by then (the earlier of
// two as near), as the views copy it.
TEST(LiveHistoryFeed, SetsPassedOverTakeTheNearestRecordedSet) {
    struct Case {
        const char* name;
        int from, to; // the samples skipped
    };
    constexpr int kSamples = 7 * kBlock;
    constexpr int kEvery = 3; // every third set comes whole
    for (const Case& c :
         {Case{"within the first block", 5, 9}, Case{"across the first squeeze", kBlock - 2, kBlock + 3},
          Case{"within a window", 3 * kBlock + 4, 3 * kBlock + 8},
          Case{"over several squeezes", 2 * kBlock + 1, 4 * kBlock + 1}}) {
        CLiveHistoryFeed feed;
        CLiveHistoryFeed reference;
        feed.Reset(kBlock, kPlaces, {0});
        reference.Reset(kBlock, kPlaces);
        std::vector<int> recorded;
        std::vector<float> view(kBlock, 0.0f);
        const auto expected = [&](int sample) {
            if (sample < c.from || sample > c.to)
                return ValueAt(sample, 0);
            int nearest = 0;
            for (const int r : recorded)
                if (nearest == 0 || std::abs(r - sample) < std::abs(nearest - sample))
                    nearest = r;
            return nearest == 0 ? kNoValue : ValueAt(nearest, 0);
        };
        for (int s = 1; s <= kSamples; ++s) {
            float latest[kPlaces];
            for (int p = 0; p < kPlaces; ++p)
                latest[p] = ValueAt(s, p);
            reference.Feed(s, s, latest);
            if (s >= c.from && s <= c.to)
                continue;
            const CLiveHistoryFeed::Step step = feed.Feed(s, s, latest);
            bool copyAll = false;
            if (s % kEvery == 0) {
                copyAll = feed.Record(latest);
                recorded.push_back(s);
            }
            const int from = copyAll ? 0 : step.nCopyFrom;
            std::copy(feed.GetBuffer(0) + from, feed.GetBuffer(0) + step.nPoints, view.begin() + from);
            for (int i = 0; i < step.nPoints; ++i) {
                const int sample = int(reference.GetBuffer(1)[i]) / 100;
                ASSERT_EQ(view[std::size_t(i)], expected(sample))
                    << c.name << ", sample " << s << ", point " << i << " of set " << sample;
            }
        }
    }
}

// With no channel kept (no history window open) only now and then a whole
// set comes: a channel taken up later shows, at the points of the sets
// passed over, the recorded set nearest to each, the earlier of two as near.
TEST(LiveHistoryFeed, AChannelTakenUpLaterFillsThePointsOfSetsPassedOverFromTheNearestRecordedSet) {
    CLiveHistoryFeed feed;
    CLiveHistoryFeed reference;
    feed.Reset(kBlock, kPlaces, {});
    reference.Reset(kBlock, kPlaces);
    constexpr int kEvery = 3;
    constexpr int kSamples = 5 * kBlock - 1; // one that comes: sets 1, 4, 7, ...
    int points = 0;
    for (int s = 1; s <= kSamples; ++s) {
        float latest[kPlaces];
        for (int p = 0; p < kPlaces; ++p)
            latest[p] = ValueAt(s, p);
        reference.Feed(s, s, latest);
        if (s % kEvery != 1)
            continue;
        points = feed.Feed(s, s, latest).nPoints;
        feed.Record(latest);
    }
    feed.Keep(2);
    for (int i = 0; i < points; ++i) {
        const int sample = int(reference.GetBuffer(0)[i]) / 100;
        const int below = (sample - 1) / kEvery * kEvery + 1;
        const int nearest = sample - below <= below + kEvery - sample ? below : below + kEvery;
        EXPECT_EQ(feed.GetBuffer(2)[i], ValueAt(nearest, 2)) << "point " << i << " sample " << sample;
    }
}
