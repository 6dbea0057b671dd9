// Batch labels, the balance check, sample-set clearing, print parameters,
// paging, key-point lists and the feeds of the live views.
#include "app/PrintParameters.h"
#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/ChannelRecords.h"
#include "model/FrameValues.h"
#include "platform/Profile.h"
#include "views/shared/LiveHistoryFeed.h"
#include "views/shared/LiveViewFeed.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// In the cases shown, modes 0 and 3 append "_" and index + 1 and leave the counter alone. Mode 1
// with auto numbering appends "-" and the counter's current value, then advances it, so 7 gives
// "T-7" and leaves 8. Mode 1 without auto numbering and mode 2 keep the bare label.
TEST(FrameValues, BatchLabelsFollowTheSamplingMode) {
    struct Case {
        int mode, index;
        bool autoNumbering;
        const char* label;
        int counterAfter;
    };
    const Case cases[] = {
        {0, 4, false, "T_5", 7}, {3, 0, true, "T_1", 7}, {1, 4, true, "T-7", 8},
        {1, 4, false, "T", 7},   {2, 4, true, "T", 7},
    };
    for (const Case& c : cases) {
        // The counter is passed by reference and may be advanced, so each case starts again from
        // 7.
        std::int32_t counter = 7;
        EXPECT_EQ(MakeBatchLabel("T", c.mode, c.index, c.autoNumbering, counter), c.label) << c.mode;
        EXPECT_EQ(counter, c.counterAfter) << c.mode;
    }
}

// A label at the status record's 19 GBK bytes gives way to the number, cut
// at a character boundary; a shorter one is kept whole.
TEST(FrameValues, ABatchNumberAlwaysFitsTheStoredLabelWhole) {
    struct Case {
        const char* label;
        int mode, index;
        const char* stored;
    };
    // The ASCII label is 19 bytes. "-7" takes two of them, so 17 label bytes stay; "_12" takes
    // three, so 16 stay. Each Chinese character takes two GBK bytes, so an 18-byte label must drop
    // a whole character to 16 bytes rather than split one at 17.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRS", 1, 0, "ABCDEFGHIJKLMNOPQ-7"},
        {"ABCDEFGHIJKLMNOPQRS", 0, 11, "ABCDEFGHIJKLMNOP_12"},
        {"ABCDEFGHIJKLMNOPQRS", 3, 0, "ABCDEFGHIJKLMNOPQ_1"},
        {"应变试验加载阶段", 1, 0, "应变试验加载阶段-7"},   // 16 bytes and the number: 18
        {"应变试验加载阶段一", 1, 0, "应变试验加载阶段-7"}, // 18 bytes: no half character
        {"应变试验加载阶段一", 2, 0, "应变试验加载阶段一"},
    };
    for (const Case& c : cases) {
        std::int32_t counter = 7;
        EXPECT_EQ(MakeBatchLabel(c.label, c.mode, c.index, true, counter), c.stored)
            << c.label << " mode " << c.mode;
    }
}

TEST(FrameValues, OnlyAnUnbalancedChannelWithResultsInUseIsNotBalanced) {
    // g_ChannelParams is global, so the test sets the two channels it reads and restores channel
    // 12 at the end to keep other tests unaffected.
    g_ChannelParams[12].nZero = ZERO_NOT_BALANCED;
    g_ChannelParams[13].nZero = 5;
    // When results are not in use, even a channel marked ZERO_NOT_BALANCED counts as balanced.
    EXPECT_TRUE(IsChannelBalanced(12, false));
    EXPECT_FALSE(IsChannelBalanced(12, true));
    EXPECT_TRUE(IsChannelBalanced(13, true));
    // A negative channel index is reported as balanced rather than looked up.
    EXPECT_TRUE(IsChannelBalanced(-1, true));
    g_ChannelParams[12].nZero = 0;
}

TEST(FrameValues, ClearingTheSampleSetMarksTheOnlineSlotsWithoutValue) {
    // The case tables are global; they are reset before and after the test so its two online cases
    // do not leak into other tests.
    ResetCaseTables();
    g_nCaseCount = 2;
    g_CaseList[0] = 3;
    g_CaseList[1] = 9;
    std::vector<CaseSampleBlock> set(MAX_CASE_COUNT);
    set[5].nHeader = 5;
    set[5].fValues[0] = 1.0f;
    ClearSampleSet(set.data());
    EXPECT_EQ(set[1].fValues[15], kNoValue);
    EXPECT_EQ(set[2].fValues[0], 0.0f);
    // A block whose header was set is reset to a header of -1 with zeroed values.
    EXPECT_EQ(set[5].nHeader, -1);
    EXPECT_EQ(set[5].fValues[0], 0.0f);
    // The zero variant writes 0 where ClearSampleSet wrote kNoValue.
    ClearZeroSampleSet(set.data());
    EXPECT_EQ(set[1].fValues[15], 0.0f);
    ResetCaseTables();
}

TEST(FrameValues, KeyPointListsAreCopied) {
    CKeyPointLists lists;
    KeyPointList points = {{4, 4}, {1, 1}};
    // The setter stores its own copy, so clearing the caller's vector afterwards leaves two
    // entries.
    lists.SetKeyPointList1(points);
    points.clear();
    EXPECT_EQ(lists.GetKeyPointList1()->size(), 2u);
    // Passing the stored list back to its own setter must not empty it.
    lists.SetKeyPointList1(*lists.GetKeyPointList1());
    EXPECT_EQ(lists.GetKeyPointList1()->begin()->first, 1);
    EXPECT_TRUE(lists.GetKeyPointList2()->empty());
}

TEST(FrameValues, TimerTraceLinesAreAppendedInGbk) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    // Each call appends the text and a CRLF, encoded in GBK, to TimerDebug.txt in the folder. The
    // file is read in binary so the CRLF is compared exactly as written.
    WriteTimerDebugLog(folder, "停止");
    WriteTimerDebugLog(folder, "x");
    std::ifstream in(folder + "/TimerDebug.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "\xCD\xA3\xD6\xB9\r\nx\r\n");
    WriteTimerDebugLog(folder + "/missing", "x"); // no folder: nothing, no crash
}

TEST(PrintParams, RoundTripThroughTheLayoutFileOfTheProject) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    const std::string project = folder + "/test.dap";
    PrintParameters empty;
    // With no layout file yet, loading leaves the defaults: zero margins and empty texts.
    LoadPrintParam(project, empty);
    EXPECT_EQ(empty.fltMarginTop, 0.0f);
    EXPECT_EQ(empty.strHeaderContent, "");

    PrintParameters params;
    params.fltFootHeight = 1.5f;
    params.fltMarginLeft = 20.25f;
    params.strHeaderContent = "页眉";
    params.strFootContent = "foot";
    // The layout file sits next to the project with the extension replaced, here test.LYT. Floats
    // are written with six decimals under the PrintParameters section.
    SavePrintParam(project, params);
    EXPECT_EQ(platform::GetPrivateProfileString("PrintParameters", "fltFootHeight", "", folder + "/test.LYT"),
              "1.500000");
    PrintParameters back;
    LoadPrintParam(project, back);
    // 1.5 and 20.25 are exact in binary, so exact float equality holds after the text round trip.
    EXPECT_EQ(back.fltFootHeight, 1.5f);
    EXPECT_EQ(back.fltMarginLeft, 20.25f);
    EXPECT_EQ(back.strHeaderContent, "页眉");
    EXPECT_EQ(back.strFootContent, "foot");
}

TEST(Paging, ByCaseAndByIpExcludeEachOther) {
    PagingFlags flags;
    // With 2 as the second argument, toggling by case sets its flag. Turning on paging by IP then
    // clears it, and the reverse also holds.
    TogglePagingByCase(flags, 2);
    EXPECT_EQ(flags.bByCase, 1);
    TogglePagingByIp(flags, 1);
    EXPECT_EQ(flags.bByIp, 1);
    EXPECT_EQ(flags.bByCase, 0);
    TogglePagingByCase(flags, 2);
    EXPECT_EQ(flags.bByCase, 1);
    EXPECT_EQ(flags.bByIp, 0);
    TogglePagingByCase(flags, 2);
    EXPECT_EQ(flags.bByCase, 0);

    flags = {1, 0};
    // With 0 as the second argument, a toggle only clears its own flag and never sets one; an IP
    // flag stays set through a case toggle.
    TogglePagingByCase(flags, 0);
    EXPECT_EQ(flags.bByCase, 0) << "without an online case only the flag is cleared";
    flags = {0, 1};
    TogglePagingByCase(flags, 0);
    EXPECT_EQ(flags.bByIp, 1);
    TogglePagingByIp(flags, 0);
    EXPECT_EQ(flags.bByIp, 0);
}

TEST(LiveHistory, TheWholeRunFitsTheSlotsByMerging) {
    // There are 8 slots of two points each, hence a capacity of 16. Reset gives an axis batch of 4
    // and 2 places.
    CLiveHistoryFeed feed(8);
    feed.Reset(4, 2);
    EXPECT_EQ(feed.GetPointCapacity(), 16);
    CLiveHistoryFeed::Step step;
    // Place 0 rises and place 1 falls, so merges can be checked to keep each slot's extremes in
    // time order.
    const auto feedSet = [&feed, &step](int s) {
        const float latest[2] = {float(s), float(-s)};
        step = feed.Feed(s, latest);
    };
    // One set a slot: every set a point of its own, appended.
    for (int s = 1; s <= 8; ++s) {
        feedSet(s);
        EXPECT_EQ(step.bRepaintErase, s == 1) << s;
        EXPECT_FALSE(step.bCompressed) << s;
        EXPECT_EQ(step.nPoints, s);
        EXPECT_EQ(step.nCopyFrom, s - 1) << "the views copy only what the set wrote";
        EXPECT_EQ(step.nDrawFrom, std::max(s - 2, 0));
        EXPECT_EQ(step.nDrawTo, s - 1);
        EXPECT_EQ(step.pPointSets[s - 1], s);
    }
    // The axis end is the set count rounded up to the batch of 4.
    EXPECT_EQ(step.nAxisEnd, 8) << "the axis grows a batch at a time";
    EXPECT_EQ(feed.GetBuffer(1)[7], -8.0f);

    // Set 9 finds the slots full: they merge pairwise, two sets each, and
    // set 9 fills the fifth.
    feedSet(9);
    // After the merge, 8 sets fill 4 slots of span 2 (points 0 to 7), and set 9 becomes point 8.
    EXPECT_TRUE(step.bCompressed);
    EXPECT_TRUE(step.bRepaintNoErase);
    EXPECT_EQ(feed.GetSpan(), 2);
    EXPECT_EQ(step.nPoints, 9);
    EXPECT_EQ(step.nCopyFrom, 0) << "a merge moved every point";
    // Nine sets round up to the next batch of 4, which is 12.
    EXPECT_EQ(step.nAxisEnd, 12);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(feed.GetBuffer(0)[i], float(i + 1)) << i;
        EXPECT_EQ(step.pPointSets[i], i + 1) << i;
    }

    // Set 10 completes the fifth slot, which ends on it; set 11 closes it.
    feedSet(10);
    EXPECT_FALSE(step.bCompressed);
    EXPECT_EQ(step.nPoints, 10);
    EXPECT_EQ(step.nCopyFrom, 8) << "the slot filling changed";
    EXPECT_EQ(step.nDrawFrom, 7);
    feedSet(11);
    EXPECT_EQ(step.nPoints, 11);
    EXPECT_EQ(step.nCopyFrom, 8);

    // Past 16 sets the slots of two merge into slots of four: each keeps
    // its lowest and highest value in their order, at its first and last set.
    for (int s = 12; s <= 17; ++s)
        feedSet(s);
    // Set 17 exceeds 8 slots times span 2, so the span doubles to 4. Sixteen sets fill 4 slots
    // with 2 points each, and set 17 becomes the ninth point.
    EXPECT_TRUE(step.bCompressed);
    EXPECT_EQ(feed.GetSpan(), 4);
    EXPECT_EQ(step.nPoints, 9);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(feed.GetBuffer(0)[2 * k], float(4 * k + 1)) << k;
        EXPECT_EQ(feed.GetBuffer(0)[2 * k + 1], float(4 * k + 4)) << k;
        // For the falling place, the slot's first set holds its highest value and comes first,
        // since points keep their time order.
        EXPECT_EQ(feed.GetBuffer(1)[2 * k], float(-4 * k - 1)) << k;
        EXPECT_EQ(step.pPointSets[2 * k], 4 * k + 1) << k;
        EXPECT_EQ(step.pPointSets[2 * k + 1], 4 * k + 4) << k;
    }
    EXPECT_EQ(feed.GetBuffer(0)[8], 17.0f);
}

TEST(LiveHistory, OnlyTheKeptChannelsTakeEverySetAndAllFillTheirSlotsAlike) {
    constexpr int kPlaces = 4, kBlock = 64;
    CLiveHistoryFeed all(64), kept(64);
    all.Reset(kBlock, kPlaces);
    // Only places 3 and 1 are kept, so the other places have no buffer until Keep is called.
    kept.Reset(kBlock, kPlaces, {3, 1});
    EXPECT_EQ(kept.GetBuffer(0), nullptr);
    EXPECT_EQ(kept.GetBuffer(2), nullptr);
    const auto latest = [](int s) {
        return std::array<float, kPlaces>{float(s), float(-s), float(2 * s), float(s % 7)};
    };
    constexpr int kTakenUp = 150; // a view takes up place 2 in the middle of the run
    for (int s = 1; s <= 5 * kBlock; ++s) {
        if (s == kTakenUp)
            kept.Keep(2);
        const CLiveHistoryFeed::Step a = all.Feed(s, latest(s).data());
        const CLiveHistoryFeed::Step k = kept.Feed(s, latest(s).data());
        // Keeping fewer places must not change the point counts, copy ranges or kept buffers
        // against a feed that keeps every place.
        ASSERT_EQ(k.nPoints, a.nPoints) << s;
        ASSERT_EQ(k.nCopyFrom, a.nCopyFrom) << s;
        for (int p : {1, 3})
            for (int i = 0; i < a.nPoints; ++i)
                ASSERT_EQ(kept.GetBuffer(p)[i], all.GetBuffer(p)[i]) << "sample " << s << " place " << p;
    }
    // Place 2's slots wholly before it was kept hold no value, never a
    // number; those from its taking up on hold its values.
    const std::int64_t span = all.GetSpan();
    ASSERT_GT(span, 1);
    int gap = 0, values = 0;
    // Slot k covers sets k * span + 1 to (k + 1) * span. With span 8, for example, slot 17 (sets
    // 137 to 144) ends before 150 and holds kNoValue. Slot 18 (sets 145 to 152) straddles set 150
    // and is checked by neither branch. Slot 19 starts at set 153 and must match.
    for (int k = 0; k < 5 * kBlock / int(span); ++k) {
        for (int i = 2 * k; i <= 2 * k + 1; ++i) {
            const float value = kept.GetBuffer(2)[i];
            if ((k + 1) * span < kTakenUp) {
                ASSERT_EQ(value, kNoValue) << i;
                ++gap;
            } else if (k * span + 1 >= kTakenUp) {
                ASSERT_EQ(value, all.GetBuffer(2)[i]) << i;
                ++values;
            }
        }
    }
    EXPECT_GT(gap, 0);
    EXPECT_GT(values, 0);
}

} // namespace

namespace {

TEST(LiveViews, CurveViewsFillTheirBatchPointByPoint) {
    struct Case {
        int a, mode;
        bool senderDraws;
        int start, points;
        bool erase, draw;
        int from, to;
        bool append;
    };
    const Case cases[] = {
        {1, 1, false, 0, 1, true, true, 0, 0, false},      // first point of a batch: erase, draw point 0
        {1, 2, false, 0, 1, false, true, 0, 0, false},     // mode 2 never erases
        {5, 1, false, 0, 5, false, true, 3, 4, false},     // later points draw j-1..j
        {5, 1, true, 0, 5, false, false, 3, 4, false},     // the sender draws them itself
        {257, 1, false, 256, 1, true, true, 0, 0, false},  // the next batch of 256
        {300, 3, false, 256, 0, false, false, 0, 0, true}, // the distribution view appends
    };
    for (const Case& c : cases) {
        // The batch start is the last multiple of 256 below a, so 257 gives 256 and one point.
        // Mode 3 reports no points and appends instead.
        const CurveFeedStep step = CurveFeed(c.a, 256, c.mode, c.senderDraws);
        SCOPED_TRACE(c.a);
        EXPECT_EQ(step.nBatchStart, c.start);
        EXPECT_EQ(step.nPointCount, c.points);
        EXPECT_EQ(step.bRepaintErase, c.erase);
        EXPECT_EQ(step.bDraw, c.draw);
        EXPECT_EQ(step.nDrawFrom, c.from);
        EXPECT_EQ(step.nDrawTo, c.to);
        EXPECT_EQ(step.bAppend, c.append);
    }
    // BarBatchStart uses the same rule: 513 falls in the batch starting at 512.
    EXPECT_EQ(BarBatchStart(513, 256), 512);
    EXPECT_EQ(TableRowPosition(0), 0);
    // In the two cases checked, the row position is one less than the argument, with 0 staying 0.
    EXPECT_EQ(TableRowPosition(7), 6);
}

} // namespace
