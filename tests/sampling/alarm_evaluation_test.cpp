// Alarm types and limits, the watched-channel list and the alarm log.
#include "acquisition/AlarmEvaluation.h"

#include "SamplingFixture.h"

#include "acquisition/AlarmEvaluationLog.h"
#include "datafiles/SampleFileFormat.h"
#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/TimeTexts.h"
#include "platform/Text.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

namespace {

// Each case pairs an alarm type with a reading and the expected result against upper limit 20 and
// lower limit 10. The table shows type 0 alarming at or above the upper limit, type 1 below the
// lower limit, type 2 inside the range from 10 up to but not including 20, and type 3 outside that
// range, so 20 itself alarms. Any other type never alarms, and NaN alarms under no type.
TEST(AlarmEvaluationTest, LimitsOfEachType) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int type;
        float value;
        bool alarm;
    };
    // Lower limit 10, upper limit 20.
    const Case cases[] = {
        {0, 20.0f, true},   {0, 19.9f, false},    {1, 10.0f, false},     {1, 9.9f, true},
        {2, 10.0f, true},   {2, 19.9f, true},     {2, 20.0f, false},     {2, 9.9f, false},
        {3, 9.9f, true},    {3, 20.0f, true},     {3, 10.0f, false},     {3, 15.0f, false},
        {4, 100.0f, false}, {-1, -100.0f, false}, {0, 8388609.0f, true}, // markers compare like any number
        {0, nan, false},    {1, nan, false},      {2, nan, false},       {3, nan, false},
        {2, -inf, false},   {3, -inf, true},      {0, inf, true},        {1, -inf, true},
    };
    for (const Case& c : cases) {
        // The fields run channel id, type, enabled, upper limit, lower limit; the g_AlarmTable
        // entries further down use the same order.
        const AlarmRecord record{7, c.type, 1, 20.0f, 10.0f};
        EXPECT_EQ(CAlarmEvaluation::IsAlarm(record, c.value), c.alarm)
            << "type " << c.type << " value " << c.value;
    }
}

// A missing file gives an empty string, so SplitLines then yields no lines at all.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Only text ended by CRLF counts as a line, and a trailing piece without it is dropped, so a line
// half written to the log is not counted. Example: "a\r\nb" gives the single line "a".
std::vector<std::string> SplitLines(std::string all) {
    std::vector<std::string> lines;
    for (std::size_t p = 0; (p = all.find("\r\n")) != std::string::npos;) {
        lines.push_back(all.substr(0, p));
        all.erase(0, p + 2);
    }
    return lines;
}

// Units 3 and 1 are online in slots 0 and 1, with ids 48..63 and 16..31 present. Three channels of
// different types are watched, and channel 20 has a table entry that is switched off.
class AlarmLogTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    std::string folder = scratch.Path();
    CAlarmEvaluation alarms;
    float values[MAX_CHANNEL_COUNT] = {};

    void SetUp() override {
        ResetCaseTables();
        ClearChannelRecords();
        // Two units online, unit 3 in slot 0 and unit 1 in slot 1.
        const std::int32_t online[] = {1, 3};
        g_nCaseCount = 2;
        g_CaseList[0] = 3;
        g_CaseList[1] = 1;
        g_CaseSlot[3] = 0;
        g_CaseSlot[1] = 1;
        g_nChannelCount = 32;
        for (int i = 0; i < 32; ++i) {
            // The first 16 places belong to unit 3 (ids 48..63) and the next 16 to unit 1 (ids
            // 16..31), the same order as the slots.
            const int id = (i < 16 ? 3 : 1) * 16 + i % 16;
            g_ChannelList[i] = id;
            g_ChannelState[id].bPresent = 1;
        }
        (void)online;
        // Channel 50 (unit 3, channel 2), type 0, alarms at 5 or above.
        Watch(3 * 16 + 2, 0, 5.0f, 0.0f);
        // Channel 16 (unit 1, channel 0), type 1, alarms below -5.
        Watch(1 * 16 + 0, 1, 0.0f, -5.0f);
        // Channel 53, type 3, alarms outside the window from -5 to 5.
        Watch(3 * 16 + 5, 3, 5.0f, -5.0f);
        g_AlarmTable[1 * 16 + 4] = {20, 0, 0, 1.0f, 0.0f}; // alarm off
    }
    void TearDown() override {
        ResetCaseTables();
        ClearChannelRecords();
    }
    static void Watch(int id, int type, float upper, float lower) {
        g_AlarmTable[id] = {id, type, 1, upper, lower};
    }
    // Values are laid out by slot, not by unit number: id 50 goes to place 0*16+2 = 2, and id 16
    // to place 1*16+0 = 16.
    void Set(int id, float v) { values[g_CaseSlot[id / 16] * 16 + id % 16] = v; }
    std::vector<std::string> LogLines() {
        // The log is written in GBK, so it is converted to UTF-8 before it is compared with the
        // literals below.
        return SplitLines(platform::GbkToUtf8(ReadFile(folder + "/run.xls")));
    }
};

TEST_F(AlarmLogTest, WatchedListFollowsTheOnlineOrderAndTheLogHasOneLinePerAlarmSet) {
    // Channel 20 is disabled, so three channels are watched. The list follows slot order, so unit
    // 3's channels come before unit 1's.
    ASSERT_EQ(alarms.BuildAlarmChannelList(), 3);
    EXPECT_EQ(alarms.GetWatchedChannels(), (std::vector<std::int32_t>{50, 53, 16}));
    alarms.SetLogTarget(folder, "run", false, nullptr);

    // 5.0 equals the upper limit, and type 0 counts equality as over.
    Set(50, 5.0f);  // over: alarm
    Set(53, 0.0f);  // inside the outer window: none
    Set(16, -6.0f); // under: alarm
    // Two alarms in one set still give one check result and one log line. The alarm list keeps its
    // entries in watched order.
    EXPECT_EQ(alarms.OnAlarmCheck(values), 1);
    ASSERT_EQ(alarms.GetAlarmList().size(), 2u);
    EXPECT_EQ(alarms.GetAlarmList()[0].record.nChannelId, 50);
    EXPECT_FLOAT_EQ(alarms.GetAlarmList()[1].fValue, -6.0f);
    EXPECT_TRUE(alarms.GetAlarmState());

    Set(50, 0.0f);
    Set(16, 0.0f);
    // With every value back inside its limits, the alarm state clears and no line is written for
    // this set.
    EXPECT_EQ(alarms.OnAlarmCheck(values), 1);
    EXPECT_FALSE(alarms.GetAlarmState());
    // 7.5 is above the window's upper limit of 5, so this set writes a line with only the middle
    // cell filled.
    Set(53, 7.5f);
    alarms.OnAlarmCheck(values);

    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 3u) << "a header and one line per set in alarm, none for the quiet set";
    // The header names each watched channel in watched order. The labels expected here and further
    // down fit unit/8+1, unit%8+1, channel+1: id 50 (unit 3, channel 2) gives 01-04-03, and id
    // 4095 (unit 255, channel 15) gives 32-08-16.
    EXPECT_EQ(lines[0], "报警时间\t 01-04-03\t 01-04-06\t 01-02-01\t");
    // After the time, each watched channel takes one cell ending in a tab. The cell holds the
    // value with three decimals when that channel is in alarm, and is empty otherwise.
    EXPECT_NE(lines[1].find("\t5.000\t\t-6.000\t"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\t\t7.500\t\t"), std::string::npos) << lines[2];
    // Data lines carry only the time and the values, never the header's text.
    EXPECT_EQ(lines[1].find("报警"), std::string::npos);
}

// A marker in place of a value (not balanced, no value, the further marker)
// is no reading: it raises no alarm under any type, even where a number of
// its size would, while a real reading beside it still does.
TEST_F(AlarmLogTest, MarkersRaiseNoAlarmUnderAnyType) {
    ASSERT_EQ(alarms.BuildAlarmChannelList(), 3);
    alarms.SetLogTarget(folder, "run", false, nullptr);
    // Each marker is put on all three watched channels at once, where a plain number of the same
    // size could alarm under type 0, 3 or 1.
    for (const float marker : {kNotBalanced, kThirdMarker, kNoValue}) {
        SCOPED_TRACE(marker);
        Set(50, marker); // over 5
        Set(53, marker); // outside -5..5
        Set(16, marker); // under -5
        // A check that finds no alarm still returns 1, and it empties the alarm list.
        EXPECT_EQ(alarms.OnAlarmCheck(values), 1);
        EXPECT_TRUE(alarms.GetAlarmList().empty());
        EXPECT_FALSE(alarms.GetAlarmState());

        // The other two channels still hold the marker, and only this real reading alarms.
        Set(16, -6.0f);
        EXPECT_EQ(alarms.OnAlarmCheck(values), 1);
        ASSERT_EQ(alarms.GetAlarmList().size(), 1u);
        EXPECT_EQ(alarms.GetAlarmList()[0].record.nChannelId, 16);
    }
}

TEST_F(AlarmLogTest, AFreshRunStartsTheLogAnewAndAnAppendingRunKeepsIt) {
    alarms.BuildAlarmChannelList();
    Set(50, 9.0f);
    // A fresh target (false) with one alarming set gives the header plus one line.
    alarms.SetLogTarget(folder, "run", false, nullptr);
    alarms.OnAlarmCheck(values);
    // Appending to the same name adds the new line without a second header, so there are 3 lines.
    alarms.SetLogTarget(folder, "run", true, nullptr);
    alarms.OnAlarmCheck(values);
    // The line of OnAlarmCheck is already in the file here, with no close in between.
    EXPECT_EQ(LogLines().size(), 3u);
    // A fresh target truncates the file, leaving the header and this check's line: 2 lines.
    alarms.SetLogTarget(folder, "run", false, nullptr);
    alarms.OnAlarmCheck(values);
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(AlarmLogTest, NoWatchedChannelKeepsTheOldListAndWritesNothing) {
    alarms.BuildAlarmChannelList();
    Set(50, 9.0f);
    // No log target is set, so no file is written, yet the check still fills the alarm list.
    alarms.OnAlarmCheck(values); // no log target: no file, the list holds the alarm
    for (int id : {50, 53, 16})
        g_AlarmTable[id].bEnabled = 0;
    // With every table entry disabled, the rebuild finds no channel and returns 0.
    EXPECT_EQ(alarms.BuildAlarmChannelList(), 0);
    alarms.SetLogTarget(folder, "run", false, nullptr);
    // The check still returns 1. It clears the alarm state but leaves the list from the last check
    // that had watched channels, and it creates no log file.
    EXPECT_EQ(alarms.OnAlarmCheck(values), 1);
    EXPECT_FALSE(alarms.GetAlarmState());
    EXPECT_EQ(alarms.GetAlarmList().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/run.xls"));
    // A null value array is refused with 0.
    EXPECT_EQ(alarms.OnAlarmCheck(nullptr), 0);
}

TEST_F(AlarmLogTest, ABatchsLinesAreInTheFileAtItsEndAndEveryLineOfARunAtTheRunsEnd) {
    alarms.BuildAlarmChannelList();
    alarms.SetLogTarget(folder, "old", false, nullptr);
    Set(50, 9.0f);
    alarms.OnAlarmCheck(values);
    // Switching to a new target finishes the old log, so old.xls already holds its header and its
    // one line.
    alarms.SetLogTarget(folder, "run", false, nullptr);
    EXPECT_EQ(SplitLines(ReadFile(folder + "/old.xls")).size(), 2u)
        << "the log of the run before is complete";
    // CheckBatchSet returns 1 for each set but holds its lines until WriteLog writes the batch's
    // three lines.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(alarms.CheckBatchSet(values), 1);
    alarms.WriteLog();
    EXPECT_EQ(LogLines().size(), 4u) << "the batch ended: its lines are in the file while the run goes on";
    Set(16, -6.0f);
    alarms.CheckBatchSet(values);
    // CloseLog writes the held line. Channel 50 is still at 9, so this line has both cells filled.
    alarms.CloseLog();
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), 5u) << "the run ended: all its lines are in the file";
    EXPECT_NE(lines[4].find("\t9.000\t\t-6.000\t"), std::string::npos) << lines[4];

    // The next run appends after the same header; a log removed during a
    // run starts again with the header.
    alarms.SetLogTarget(folder, "run", true, nullptr);
    alarms.CheckBatchSet(values);
    alarms.WriteLog();
    EXPECT_EQ(LogLines().size(), 6u);
    // Once the file is removed during the run, the next write starts a new file with its own
    // header, giving 2 lines.
    std::filesystem::remove(folder + "/run.xls");
    alarms.CheckBatchSet(values);
    alarms.CloseLog();
    lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("报警时间\t", 0), 0u);

    // A log that cannot be created loses its lines, not the evaluation.
    alarms.SetLogTarget(folder + "/missing", "run", false, nullptr);
    EXPECT_EQ(alarms.OnAlarmCheck(values), 1);
    EXPECT_TRUE(alarms.GetAlarmState());
    alarms.CloseLog();
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
}

// The lines as they were written with printf: "%.3f\t" of each watched
// channel's value (the last one listed for it) or "\t", after the time.
std::string PrintfLine(const std::vector<std::int32_t>& watched, const std::vector<AlarmEntry>& alarmList) {
    // A later entry for the same id overwrites an earlier one, so the last listed value wins. An
    // id that is not in the watched list never reaches the text.
    std::map<std::int32_t, float> alarmValue;
    for (const AlarmEntry& entry : alarmList)
        alarmValue[entry.record.nChannelId] = entry.fValue;
    std::string text;
    char cell[64];
    // A channel listed twice in the watched list gets two cells holding the same value.
    for (const std::int32_t id : watched) {
        const auto it = alarmValue.find(id);
        if (it != alarmValue.end()) {
            std::snprintf(cell, sizeof cell, "%.3f\t", static_cast<double>(it->second));
            text += cell;
        } else {
            text += "\t";
        }
    }
    return text;
}

TEST(AlarmLogLineTest, LinesReadAsPrintfWroteThemForEveryKindOfValue) {
    const ScratchFolder scratch;
    // 16 appears twice and 4095 is the highest id, so the run covers repeated channels and the
    // label of the last possible channel.
    const std::vector<std::int32_t> watched = {50, 53, 16, 4095, 16};
    const auto entry = [](std::int32_t id, float v) { return AlarmEntry{{id, 0, 1, 0.0f, 0.0f}, v}; };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fixed sets cover exact binary halfway values at the third decimal, negative zero, tiny
    // values that print as 0.000 or -0.000, the ends of the float range, and infinities and NaNs
    // of both signs. They also cover large values, a repeated id where the last entry counts, ids
    // outside the watched list, and an empty set that yields only tabs.
    std::vector<std::vector<AlarmEntry>> sets = {
        {entry(50, 0.0625f), entry(53, 0.1875f), entry(16, -0.0625f), entry(4095, 2.0005f)}, // ties
        {entry(50, -0.0f), entry(53, -0.0004f), entry(16, 0.0005f), entry(4095, 1e-30f)},
        {entry(50, std::numeric_limits<float>::max()), entry(16, std::numeric_limits<float>::lowest())},
        {entry(50, inf), entry(53, -inf), entry(16, nan), entry(4095, -nan)},
        {entry(50, 8388609.0f), entry(4095, 123456.789f), entry(53, -99999.9995f)},
        {entry(16, 1.0f), entry(16, 2.0f), entry(7, 3.0f), entry(-1, 4.0f),
         entry(4096, 5.0f)}, // last one counts
        {},
    };
    // Every magnitude and bit pattern, and many values near three decimals.
    std::mt19937 random(7);
    // Odd iterations use raw bit patterns, which reach every magnitude, subnormals, NaNs and
    // infinities. Even ones divide integers from -10000000 to 10000000 by 2000 (multiples of
    // 0.0005, many exactly on a tie) or by 16. About a third of the channels are skipped in each
    // set.
    for (int i = 0; i < 6000; ++i) {
        std::vector<AlarmEntry> set;
        for (const std::int32_t id : watched) {
            if (random() % 3 == 0)
                continue;
            const std::uint32_t bits = static_cast<std::uint32_t>(random());
            const float v = i % 2
                                ? std::bit_cast<float>(bits)
                                : static_cast<float>(static_cast<std::int32_t>(bits % 20000001) - 10000000) /
                                      (i % 4 ? 2000.0f : 16.0f);
            set.push_back(entry(id, v));
        }
        sets.push_back(set);
    }

    // Each line's time must fall between this reading of the clock and the one taken after the log
    // is closed.
    const std::string before = FormatOleDateTime(platform::NowOleDate());
    {
        // The log lives in its own scope, so Close and the destructor are done before the file is
        // read.
        CAlarmEvaluationLog log;
        log.SetTarget(scratch.Path(), "run", false, nullptr, watched);
        for (const auto& set : sets)
            ASSERT_TRUE(log.AddLine(watched, set));
        log.Close(watched);
    }
    const std::string after = FormatOleDateTime(platform::NowOleDate());

    // The file is read raw here, so the header is compared as GBK bytes.
    const std::string bytes = ReadFile(scratch.File("run.xls"));
    const std::vector<std::string> lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), sets.size() + 1);
    EXPECT_EQ(lines[0],
              platform::Utf8ToGbk("报警时间\t 01-04-03\t 01-04-06\t 01-02-01\t 32-08-16\t 01-02-01\t"));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const std::string& line = lines[i + 1];
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        // The time is unknown in advance, so it is parsed and checked by range. Only the text
        // after the first tab is compared exactly with the printf form.
        const double time = ParseOleDateTime(line.substr(0, tab)).dDate;
        ASSERT_TRUE(time >= ParseOleDateTime(before).dDate && time <= ParseOleDateTime(after).dDate)
            << line.substr(0, tab) << " not within " << before << " .. " << after;
        ASSERT_EQ(line.substr(tab + 1), PrintfLine(watched, sets[i])) << "line " << i + 1;
    }
}

} // namespace
