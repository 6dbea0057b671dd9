// The live history keeps the whole run in slots of equal stretches: every
// closed slot holds the lowest and the highest value of its sets in their
// order, at the stretch's moments, over the whole run however long; the
// slot still filling ends on the newest set; sets passed over are gaps; a
// view copying only the points a set changed holds the history; a channel
// taken up mid-run shows its run so far from the whole sets recorded.
#include "model/CaseSampleBlock.h"
#include "views/shared/LiveHistoryFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPlaces = 3;

// Channel p's value at set s: the set can be read back from it.
float ValueAt(std::int64_t s, int p) {
    return float(s * kPlaces + p);
}

// The value a channel got at set s; none for a set that never came.
using SentValue = std::function<std::optional<float>(std::int64_t s)>;

// The first point of the feed's closed slots of a channel that does not
// hold its stretch's lowest and highest sent value in their order (both
// gaps for a stretch with none), or the point sets that stand outside the
// stretch; also the filling slot not ending on the newest value; empty
// when all are right.
std::string FirstWrongSlot(const CLiveHistoryFeed& feed, const CLiveHistoryFeed::Step& step, int channel,
                           std::int64_t last, const SentValue& sent) {
    const float* points = feed.GetBuffer(channel);
    const std::int64_t span = feed.GetSpan();
    const int perSlot = span > 1 ? 2 : 1;
    const std::int64_t closed = std::min<std::int64_t>((last - 1) / span, step.nPoints / perSlot);
    std::ostringstream wrong;
    for (std::int64_t k = 0; k < closed; ++k) {
        std::optional<float> low, high;
        std::int64_t lowAt = 0, highAt = 0;
        for (std::int64_t s = k * span + 1; s <= (k + 1) * span; ++s) {
            const std::optional<float> v = sent(s);
            if (!v)
                continue;
            if (!low || *v < *low)
                low = v, lowAt = s;
            if (!high || *v > *high)
                high = v, highAt = s;
        }
        const float* got = points + k * perSlot;
        const std::int64_t* sets = step.pPointSets + k * perSlot;
        std::vector<float> expected;
        if (!low)
            expected.assign(std::size_t(perSlot), kNoValue);
        else if (perSlot == 1)
            expected = {*low};
        else
            expected = lowAt <= highAt ? std::vector<float>{*low, *high} : std::vector<float>{*high, *low};
        for (int i = 0; i < perSlot; ++i) {
            if (got[i] != expected[std::size_t(i)] || sets[i] < k * span + 1 || sets[i] > (k + 1) * span) {
                wrong << "channel " << channel << " slot " << k << " (sets " << k * span + 1 << " to "
                      << (k + 1) * span << ") point " << i << ": " << got[i] << " at set " << sets[i]
                      << ", not " << expected[std::size_t(i)];
                return wrong.str();
            }
        }
    }
    if (const std::optional<float> newest = sent(last);
        newest && step.nPoints > 0 && points[step.nPoints - 1] != *newest) {
        wrong << "channel " << channel << ": the last point " << points[step.nPoints - 1]
              << " is not the newest set's " << *newest;
        return wrong.str();
    }
    return {};
}

} // namespace

// A sine over an hour at 100 Hz and over ten minutes at 1 kHz: at the end,
// every stretch of the run from the first set to the last holds the sine's
// lowest and highest value there, so the band draws the sine's envelope
// over the whole run, at least half of the slots holding it.
TEST(LiveHistoryFeed, ALongSineKeepsItsEnvelopeOverTheWholeRun) {
    struct Case {
        const char* name;
        std::int64_t sets;
        double period; // sets
    };
    for (const Case& c : {Case{"an hour at 100 Hz, a 3-s sine", 360000, 300.0},
                          Case{"ten minutes at 1 kHz, a 20-s sine", 600000, 20000.0}}) {
        const auto sine = [&c](std::int64_t s, int p) {
            return float(3.0e6 * std::sin(2.0 * M_PI * double(s) / c.period + p));
        };
        CLiveHistoryFeed feed;
        feed.Reset(256, kPlaces);
        CLiveHistoryFeed::Step step;
        float latest[kPlaces];
        for (std::int64_t s = 1; s <= c.sets; ++s) {
            for (int p = 0; p < kPlaces; ++p)
                latest[p] = sine(s, p);
            step = feed.Feed(s, latest);
        }
        EXPECT_GE(step.nPoints, CLiveHistoryFeed::kSlots) << c.name;
        EXPECT_LE(step.nPoints, feed.GetPointCapacity()) << c.name;
        EXPECT_EQ(step.nAxisEnd, (c.sets + 255) / 256 * 256) << c.name;
        for (int p = 0; p < kPlaces; ++p)
            EXPECT_EQ(FirstWrongSlot(feed, step, p, c.sets, [&](std::int64_t s) { return sine(s, p); }), "")
                << c.name;
    }
}

// Runs with sets passed over, across merges too, at every set: the closed
// slots hold the extremes of the sets that came (a gap where none came,
// never a value another moment left), and a view that copies only the
// points and moments from the step's first changed point holds the same.
TEST(LiveHistoryFeed, EverySetKeepsTheSlotsRightAndTheViewsCopyWhatChanged) {
    struct Case {
        const char* name;
        std::int64_t from, to; // the sets passed over
    };
    constexpr int kSlots = 16;
    constexpr std::int64_t kSets = 40 * kSlots;
    for (const Case& c :
         {Case{"none", 0, -1}, Case{"within the first slots", 5, 9},
          Case{"across a merge", kSlots - 2, kSlots + 3}, Case{"a slot's whole stretch", 97, 130},
          Case{"over several merges", 2 * kSlots, 9 * kSlots}}) {
        const auto came = [&c](std::int64_t s) { return s < c.from || s > c.to; };
        CLiveHistoryFeed feed(kSlots);
        feed.Reset(8, kPlaces, {0, 2});
        std::vector<float> view(std::size_t(feed.GetPointCapacity()), 0.0f);
        std::vector<std::int64_t> viewSets(view.size(), 0);
        for (std::int64_t s = 1; s <= kSets; ++s) {
            if (!came(s))
                continue;
            float latest[kPlaces];
            for (int p = 0; p < kPlaces; ++p)
                latest[p] = ValueAt(s, p);
            const CLiveHistoryFeed::Step step = feed.Feed(s, latest);
            ASSERT_LE(step.nCopyFrom, step.nPoints);
            std::copy(feed.GetBuffer(0) + step.nCopyFrom, feed.GetBuffer(0) + step.nPoints,
                      view.begin() + step.nCopyFrom);
            std::copy(step.pPointSets + step.nCopyFrom, step.pPointSets + step.nPoints,
                      viewSets.begin() + step.nCopyFrom);
            for (int p : {0, 2})
                ASSERT_EQ(FirstWrongSlot(feed, step, p, s,
                                         [&](std::int64_t t) {
                                             return came(t) ? std::optional<float>(ValueAt(t, p))
                                                            : std::nullopt;
                                         }),
                          "")
                    << c.name << ", set " << s;
            for (int i = 0; i < step.nPoints; ++i) {
                ASSERT_EQ(view[std::size_t(i)], feed.GetBuffer(0)[i])
                    << c.name << ", set " << s << " point " << i;
                ASSERT_EQ(viewSets[std::size_t(i)], step.pPointSets[i])
                    << c.name << ", set " << s << " point " << i;
                ASSERT_LE(step.pPointSets[i], s) << c.name;
                ASSERT_TRUE(i == 0 || step.pPointSets[i] >= step.pPointSets[i - 1])
                    << c.name << " point " << i;
            }
        }
    }
}

// A channel no view showed takes the whole sets recorded: taken up mid-run
// it shows them at once (every set when every one came whole), and every
// set from then on.
TEST(LiveHistoryFeed, AChannelTakenUpMidRunShowsItsRunSoFarFromTheRecordedSets) {
    constexpr int kSlots = 16;
    for (const int every : {1, 3}) {
        CLiveHistoryFeed feed(kSlots), reference(kSlots);
        feed.Reset(8, kPlaces, {0});
        reference.Reset(8, kPlaces);
        EXPECT_EQ(feed.GetBuffer(1), nullptr);
        constexpr std::int64_t kTakenUp = 7 * kSlots + 5, kSets = 12 * kSlots;
        for (std::int64_t s = 1; s <= kSets; ++s) {
            float latest[kPlaces];
            for (int p = 0; p < kPlaces; ++p)
                latest[p] = ValueAt(s, p);
            if (s == kTakenUp)
                feed.Keep(1);
            const CLiveHistoryFeed::Step step = feed.Feed(s, latest);
            reference.Feed(s, latest);
            if (s % every == 0)
                feed.Record(latest);
            if (s < kTakenUp)
                continue;
            const auto sent = [&](std::int64_t t) {
                return t >= kTakenUp || t % every == 0 ? std::optional<float>(ValueAt(t, 1)) : std::nullopt;
            };
            ASSERT_EQ(FirstWrongSlot(feed, step, 1, s, sent), "") << "every " << every << ", set " << s;
            if (every == 1) {
                for (int i = 0; i < step.nPoints; ++i)
                    ASSERT_EQ(feed.GetBuffer(1)[i], reference.GetBuffer(1)[i])
                        << "set " << s << " point " << i;
            }
        }
    }
}

// A band takes up a channel between two sets (a scroll as the run goes):
// the slot still filling shows the newest whole set recorded there at once,
// also when the slot's sets since then made it two points.
TEST(LiveHistoryFeed, AChannelTakenUpBetweenSetsEndsOnItsNewestRecordedSet) {
    constexpr int kSlots = 4;
    for (std::int64_t takenUp = 2; takenUp <= 40; ++takenUp) {
        CLiveHistoryFeed feed(kSlots);
        feed.Reset(8, kPlaces, {0});
        CLiveHistoryFeed::Step step;
        std::optional<std::int64_t> recorded; // in the slot still filling
        for (std::int64_t s = 1; s <= takenUp; ++s) {
            float latest[kPlaces];
            for (int p = 0; p < kPlaces; ++p)
                latest[p] = ValueAt(s, p);
            step = feed.Feed(s, latest);
            // Only a slot's first set comes whole.
            const bool first = (s - 1) % feed.GetSpan() == 0;
            if (first) {
                feed.Record(latest);
                recorded = s;
            }
        }
        if (!recorded || (takenUp - 1) / feed.GetSpan() != (*recorded - 1) / feed.GetSpan())
            continue;
        feed.Keep(1);
        ASSERT_EQ(feed.GetBuffer(1)[step.nPoints - 1], ValueAt(*recorded, 1))
            << "taken up after set " << takenUp << ", slots of " << feed.GetSpan();
    }
}
