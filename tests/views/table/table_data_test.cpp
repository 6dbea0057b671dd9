// The table logic without a window: layouts, cell texts and colours of the
// display modes, live and stored feeding, marks, paging and layout keys.
#include "views/ViewsTestSupport.h"

#include "datafiles/DataFileAccess.h"
#include "datafiles/ResultFiles.h"
#include "model/ChannelNaming.h"
#include "model/ChannelRecords.h"
#include "platform/Profile.h"

#include <array>
#include <cstdio>
#include <vector>

using namespace viewtest;

namespace {

// Each test starts from zeroed sample blocks and channel values; only the first two blocks get
// headers, 0 and 1, and a test that sets one to -1 shows that unit delivering nothing.
class TableDataTest : public TableWorldFixture {
protected:
    void SetUp() override {
        TableWorldFixture::SetUp();
        sampleSet.fill(CaseSampleBlock{});
        for (int slot = 0; slot < 2; ++slot) {
            sampleSet[std::size_t(slot)].nHeader = slot;
        }
        values.fill(0.0f);
    }

    // Feeds one live sample set: the values by channel, with raw readings.
    void Feed(CTableData& table) {
        table.ReceiveData(1, sampleSet.data(), values.data());
        // The data and the status text both go in before UpdateTable, which then fills the grid
        // from them.
        table.UpdateStatusText(time, "label");
        table.UpdateTable();
    }

    // Sets the mode before InitialUpdate builds the grid for it, and counts each alarm the table
    // raises in the fixture's counter.
    std::unique_ptr<CTableData> Table(int mode) {
        auto table = std::make_unique<CTableData>(world);
        table->m_nShowDataType = mode;
        table->onAlarm = [this] { ++alarms; };
        table->InitialUpdate();
        return table;
    }

    // With no description or unit rows, row 0 holds the headers and column 0 the unit labels, so
    // channel c sits at row c / 16 + 1, column c % 16 + 1.
    static std::string Text(const CTableData& table, int row, int column) {
        return table.m_grid.At(row, column).text;
    }

    // values is indexed by channel number; markers set in a block's fValues replace the value
    // shown for that channel.
    std::array<CaseSampleBlock, 512> sampleSet;
    std::array<float, 4104> values;
    std::string time = "t";
    int alarms = 0;
};

TEST_F(TableDataTest, RowGroupsTakeOneToThreeRowsPerUnit) {
    struct Case {
        bool describ, unit;
        std::vector<std::string> column0; // rows 1..
    };
    const std::string u0 = FormatModuleName(0), u1 = FormatModuleName(1);
    // Each unit takes its value row, with a description row above and a unit row below when those
    // are shown; both on for two units give 6 rows plus the header, and the 17 columns are the
    // label column plus 16 channels.
    const Case cases[] = {
        {false, false, {u0, u1}},
        {true, false, {"描述1", u0, "描述2", u1}},
        {false, true, {u0, "单位1", u1, "单位2"}},
        {true, true, {"描述1", u0, "单位1", "描述2", u1, "单位2"}},
    };
    // Live values show only while sampling is on; with neither sampling nor stored data, the cells
    // stay empty.
    world.bSampling = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.describ) + std::to_string(c.unit));
        CTableData table(world);
        table.m_bShowDescrib = c.describ;
        table.m_bShowUnit = c.unit;
        table.InitialUpdate();
        ASSERT_EQ(table.m_grid.Rows(), int(c.column0.size()) + 1);
        EXPECT_EQ(table.m_grid.Columns(), 17);
        for (std::size_t r = 0; r < c.column0.size(); ++r)
            EXPECT_EQ(Text(table, int(r) + 1, 0), c.column0[r]);
        // Channel 17 is unit 1's second channel, so it lands in column 17 % 16 + 1 = 2 of that
        // unit's value row, shown at one decimal as 2.5.
        values[17] = 2.5f;
        table.m_nDataPrecision = 1;
        Feed(table);
        const int valueRow = table.ValueRowOfGroup(1);
        EXPECT_EQ(Text(table, valueRow, 2), "2.5");
        if (c.describ) {
            EXPECT_EQ(Text(table, valueRow - 1, 2), "描述17");
        }
        if (c.unit) {
            EXPECT_EQ(Text(table, valueRow + 1, 2), "με");
        }
    }
}

TEST_F(TableDataTest, MeasuredValuesShowMarkersAndStatesAsTexts) {
    world.bSampling = true;
    // Channel 5 is the reference point, so it shows its label in place of a value; the markers in
    // sampleSet[0] replace the values of channels 1 to 3.
    world.nRefChanOffset = 5;
    auto set = [&](int channel, int type, int bridge = 0) {
        world.channels[std::size_t(channel)].nMeasureType = type;
        world.channels[std::size_t(channel)].nBridgeType = bridge;
    };
    set(4, 2);
    set(5, 2);
    set(6, 20, 0);
    set(7, 20, 5);
    world.channels[8].nZero = kNotBalancedZero;
    world.channels[9].bEnabled = false;
    // Every channel of unit 0 gets 1.25, which prints as 1.2 at one decimal, while channel 4, of
    // type 2 with its own precision of 3, prints 1.250.
    for (int ch = 0; ch < 16; ++ch)
        values[std::size_t(ch)] = 1.25f;
    sampleSet[0].fValues[1] = kNoValue;
    sampleSet[0].fValues[2] = kNotBalanced;
    sampleSet[0].fValues[3] = kThirdMarker;
    sampleSet[1].nHeader = -1; // unit 1 delivered nothing
    auto table = Table(TABLE_MEASURED);
    table->m_nDataPrecision = 1;
    table->m_PrecisionByType[2] = 3;
    Feed(*table);
    // Channel 7 (type 20, bridge 5) and the disabled channel 9 show nothing, channel 8 with the
    // unbalanced zero shows the unbalanced text, and every channel of unit 1 shows dashes.
    const struct {
        int channel;
        const char* text;
    } expected[] = {
        {0, "1.2"}, {1, "------"}, {2, "未平衡"}, {3, "溢出"}, {4, "1.250"},   {5, "基准点"},
        {6, "1.2"}, {7, ""},       {8, "未平衡"}, {9, ""},     {16, "------"}, {31, "------"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.channel);
        EXPECT_EQ(Text(*table, e.channel / 16 + 1, e.channel % 16 + 1), e.text);
    }
    // The status line joins the time and the label passed to UpdateStatusText.
    EXPECT_EQ(table->m_strStatus, "采样时间: t    采样状态: label");
}

// A 铂电阻测温 channel at zero (and any value that shows zero at its
// decimals) shows no sign; a value that shows a figure keeps it.
TEST_F(TableDataTest, AValueThatShowsZeroShowsNoSign) {
    world.bSampling = true;
    world.nRefChanOffset = 0; // channel 0 is the units' reference point
    for (int ch = 1; ch <= 4; ++ch)
        world.channels[std::size_t(ch)].nMeasureType = MEASURE_RTD;
    auto table = Table(TABLE_MEASURED);
    table->m_nDataPrecision = 0;
    // At two decimals -0.004 would print as "-0.00" and loses its sign, while -0.006 rounds to
    // -0.01 and keeps it; channel 16, not of the RTD type and so at precision 0, turns -0.4 into
    // "0".
    table->m_PrecisionByType[MEASURE_RTD] = 2;
    const struct {
        int channel;
        float value;
        const char* text;
    } cases[] = {
        {1, -0.0f, "0.00"}, {2, -0.004f, "0.00"}, {3, -0.006f, "-0.01"}, {4, 0.0f, "0.00"}, {16, -0.4f, "0"}};
    for (const auto& c : cases)
        values[std::size_t(c.channel)] = c.value;
    Feed(*table);
    for (const auto& c : cases)
        EXPECT_EQ(Text(*table, c.channel / 16 + 1, c.channel % 16 + 1), c.text) << c.channel;
}

// Neither sampling nor stored data is on, so the fed 3.0 is not shown.
TEST_F(TableDataTest, ValuesStayEmptyWithoutRunOrStoredData) {
    values[0] = 3.0f;
    auto table = Table(TABLE_MEASURED);
    table->ReceiveData(1, sampleSet.data(), values.data());
    table->UpdateTable();
    EXPECT_EQ(Text(*table, 1, 1), "");
}

TEST_F(TableDataTest, AlarmPaintsRedAndStartsTheSoundMarksPaintGreen) {
    world.bSampling = true;
    TableChannelInfo& alarmed = world.channels[3];
    // With alarm type 0 and an upper limit of 10, the value 20 raises the alarm.
    alarmed.bAlarm = true;
    alarmed.nAlarmType = 0;
    alarmed.fUpper = 10.0f;
    values[3] = 20.0f;
    auto table = Table(TABLE_MEASURED);
    table->m_SelectedChannels[2] = true;
    table->m_SelectedChannels[3] = true;
    Feed(*table);
    EXPECT_EQ(table->m_grid.At(1, 4).background, kTableAlarmRed); // alarm wins over the mark
    EXPECT_EQ(table->m_grid.At(1, 3).background, kTableMarkGreen);
    EXPECT_EQ(table->m_grid.At(1, 2).background, kTableWhite);
    EXPECT_EQ(alarms, 1);
    // Back under the limit, the cell shows its mark green again and no second alarm is counted.
    values[3] = 5.0f;
    Feed(*table);
    EXPECT_EQ(table->m_grid.At(1, 4).background, kTableMarkGreen);
    EXPECT_EQ(alarms, 1);
}

TEST_F(TableDataTest, StoredSampleOfTheDocumentPositionIsShown) {
    // Ten stored samples; position 4 picks sample 4, and channel 17 sits at row 2, column 2, since
    // no description or unit rows are shown.
    StoreRun(10);
    CTableData table(world);
    table.m_nDataPrecision = 1;
    table.m_nPosition = 4;
    table.m_bStoredData = true;
    table.InitialUpdate();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f", double(Stored(17, 4)));
    EXPECT_EQ(Text(table, 2, 2), expected);
    const SampleStatusRecord status = testrun::RunWriter::Status(4);
    // The stored status puts three spaces between its parts, the live one four.
    EXPECT_EQ(table.m_strStatus, "采样时间: " + FormatStatusTime(status.dtTime, 0) +
                                     "   采样状态: " + testrun::RunWriter::Label(4));
}

TEST_F(TableDataTest, StoredHistoryShowsTheWindowMovedBackFromTheEnd) {
    StoreRun(20);
    world.channels[1].bEnabled = false; // its column is left out
    struct Case {
        int position, rowLimit, firstSample, rows;
    };
    // Position 18 with 6 rows cannot show 6 of the 20 samples, so the window moves back to start
    // at 20 - 6 = 14; position 3 fits and starts there; a limit of 30, above the 20 samples,
    // starts at 0 and leaves the rows after the 20th empty.
    const Case cases[] = {{18, 6, 14, 7}, {3, 6, 3, 7}, {5, 30, 0, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CTableData table(world);
        table.m_nShowDataType = TABLE_HISTORY;
        table.m_nRowLimit = c.rowLimit;
        table.m_nPosition = c.position;
        table.InitialUpdate();
        ASSERT_EQ(table.m_grid.Rows(), c.rows);
        // The time and label columns plus the 15 enabled channels; column 3 is channel 2 because
        // the disabled channel 1 is left out, and its header counts from one.
        EXPECT_EQ(table.m_grid.Columns(), 2 + 15);
        EXPECT_EQ(Text(table, 0, 3), "  测点3  ");
        const int shown = std::min(c.rowLimit, 20);
        for (int i = 0; i < shown; ++i) {
            const int sample = c.firstSample + i;
            EXPECT_EQ(Text(table, 1 + i, 0), FormatStatusTime(testrun::RunWriter::Time(sample), 0));
            EXPECT_EQ(Text(table, 1 + i, 1), testrun::RunWriter::Label(sample));
            char value[32];
            std::snprintf(value, sizeof value, "%.0f", double(Stored(2, sample)));
            EXPECT_EQ(Text(table, 1 + i, 3), value);
        }
        for (int r = 1 + shown; r < table.m_grid.Rows(); ++r)
            EXPECT_EQ(Text(table, r, 0), "");
    }
}

TEST_F(TableDataTest, LiveHistoryKeepsTheNewestSampleOnTopWithinTheRowLimit) {
    world.bSampling = true;
    auto table = Table(TABLE_HISTORY);
    table->m_nRowLimit = 6;
    table->RebuildGrid();
    for (int n = 0; n < 10; ++n) {
        time = "t" + std::to_string(n);
        values[0] = float(n);
        Feed(*table);
    }
    // The newest sample stays on top: after ten feeds row r holds sample 10 - r, and column 2
    // shows channel 0's latest value, 9.
    ASSERT_EQ(table->m_grid.Rows(), 7);
    for (int r = 1; r < 7; ++r)
        EXPECT_EQ(Text(*table, r, 0), "t" + std::to_string(10 - r));
    EXPECT_EQ(Text(*table, 1, 2), "9");
    // Live history shows the unit name as its status, shows the top tabs and hides the status
    // strip.
    EXPECT_EQ(table->m_strStatus, "机箱号 : " + FormatModuleName(0));
    EXPECT_TRUE(table->m_bShowTopTabs);
    EXPECT_FALSE(table->m_bShowStatusStrip);
}

TEST_F(TableDataTest, StoredResultsShowNoResultAsDashesAndRosetteAlarms) {
    StoreRun(3);
    RosetteGroupRecord rosette{};
    rosette.type = 1;
    rosette.bAlarm = 1;
    rosette.AlarmItem = 1;
    rosette.AlarmType = 0;
    rosette.AlarmValUp = 1.0f;
    world.rosetteGroups = {rosette};
    world.residualGroups = {ResidualStressGroupRecord{}};
    // Writes a result file: a zeroed header of the kind's size, then three records of valueCount
    // floats, each 0.5 + sample, with the first value marked as no result.
    auto writeResults = [&](const ResultKind& kind, int valueCount) {
        std::FILE* f = std::fopen(ResultFileName(kind, world.dataPath, 1).c_str(), "wb");
        std::vector<char> header(std::size_t(kind.headerSize), 0);
        std::fwrite(header.data(), 1, header.size(), f);
        for (int sample = 0; sample < 3; ++sample) {
            std::vector<float> record(std::size_t(valueCount), 0.5f + float(sample));
            record[0] = kNoResult;
            std::fwrite(record.data(), 4, record.size(), f);
        }
        std::fclose(f);
    };
    writeResults(RosetteResults(), 6);
    writeResults(ResidualStressResults(), 9);

    CTableData rosetteTable(world);
    rosetteTable.onAlarm = [this] { ++alarms; };
    rosetteTable.m_nShowDataType = TABLE_ROSETTE;
    rosetteTable.m_nDataPrecision = 2;
    rosetteTable.m_nPosition = 1;
    // Position 1 reads record 1, so values show as 1.50; the first shows "--", and alarm item 1
    // with an upper limit of 1.0 paints column 3 red and counts one alarm, while its neighbour
    // stays white.
    rosetteTable.InitialUpdate();
    EXPECT_EQ(rosetteTable.m_grid.FixedColumns(), 2);
    EXPECT_EQ(Text(rosetteTable, 1, 0), " 1 ");
    EXPECT_EQ(Text(rosetteTable, 1, 1), "三片直角");
    EXPECT_EQ(Text(rosetteTable, 1, 2), "--");
    EXPECT_EQ(Text(rosetteTable, 1, 3), "1.50");
    EXPECT_EQ(rosetteTable.m_grid.At(1, 3).background, kTableAlarmRed);
    EXPECT_EQ(rosetteTable.m_grid.At(1, 4).background, kTableWhite);
    EXPECT_EQ(alarms, 1);

    CTableData residualTable(world);
    residualTable.m_nShowDataType = TABLE_RESIDUAL_STRESS;
    residualTable.m_nPosition = 2;
    residualTable.m_nDataPrecision = 1;
    // Position 2 gives 2.5; the 10 columns are the label column and the 9 result values, the first
    // of them shown as "--".
    residualTable.InitialUpdate();
    EXPECT_EQ(residualTable.m_grid.Columns(), 10);
    EXPECT_EQ(Text(residualTable, 1, 1), "--");
    EXPECT_EQ(Text(residualTable, 1, 9), "2.5");
}

TEST_F(TableDataTest, DigitalQuantitiesInMeasuredRowsAndTheirOwnHistory) {
    StoreRun(6);
    world.bDigitalUsed = true;
    world.digitalChannels = {{3, "压力", "", "kPa"}, {4, "流量", "进口流量", "L/s"}};
    world.layout.nDigitalChanCount = 2;
    std::FILE* f = std::fopen(world.digitalPath.c_str(), "wb");
    for (int sample = 0; sample < 6; ++sample) {
        // Each digital record is 8 floats: the first two are sample + 0.5 and sample × 10, the
        // rest zero.
        const float record[8] = {float(sample) + 0.5f, float(sample) * 10.0f};
        std::fwrite(record, sizeof record, 1, f);
    }
    std::fclose(f);

    CTableData measured(world);
    measured.m_bShowDescrib = measured.m_bShowUnit = true;
    measured.m_nDataPrecision = 1;
    measured.m_nPosition = 2;
    measured.m_bStoredData = true;
    measured.InitialUpdate();
    // Two units of three rows plus the header fill rows 0 to 6, so the digital group takes rows 7
    // to 9; position 2 reads 2.5 and 20.0.
    ASSERT_EQ(measured.m_grid.Rows(), 7 + 3);
    EXPECT_EQ(Text(measured, 7, 0), "描述");
    EXPECT_EQ(Text(measured, 8, 0), "数字量");
    EXPECT_EQ(Text(measured, 9, 0), "单位");
    EXPECT_EQ(Text(measured, 7, 1), "压力"); // the name stands in for an empty description
    EXPECT_EQ(Text(measured, 7, 2), "进口流量");
    EXPECT_EQ(Text(measured, 8, 1), "2.5");
    EXPECT_EQ(Text(measured, 8, 2), "20.0");
    EXPECT_EQ(Text(measured, 9, 2), "L/s");

    CTableData history(world);
    history.m_nShowDataType = TABLE_DIGITAL_HISTORY;
    history.m_nRowLimit = 6;
    history.m_nDataPrecision = 1;
    history.m_nPosition = 3; // three samples from here, no moving back
    // Position 3 of 6 samples leaves 3 rows filled, and the fourth stays empty.
    history.InitialUpdate();
    EXPECT_EQ(Text(history, 0, 1), "   压力   ");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(history, 1 + i, 0), FormatStatusTime(testrun::RunWriter::Time(3 + i), 0));
        EXPECT_EQ(Text(history, 1 + i, 1), std::to_string(3 + i) + ".5");
    }
    EXPECT_EQ(Text(history, 4, 0), "");
}

TEST_F(TableDataTest, BalanceAndCheckModesShowStatesAndColours) {
    world.bBalanceResults = true;
    world.strBalanceTime = "2026-1-2 03:04:05";
    world.channels[0].nZero = kNotBalancedZero;
    world.zeroSet.assign(2, CaseSampleBlock{});
    // zeroSet[0].fValues[1] is channel 1's balance value, shown as 3.25; channels without one show
    // 0.00.
    world.zeroSet[0].fValues[1] = 3.25f;
    // A check value of -1 shows nothing; 1.0 and 2.0 show as state texts, and other values show as
    // numbers at the chosen precision.
    world.checkValues.assign(32, -1.0f);
    world.checkValues[1] = 1.0f;
    world.checkValues[2] = 2.0f;
    world.checkValues[3] = 7.5f;
    world.strSelfTestTime = "self";
    struct Case {
        int mode;
        std::vector<std::string> texts; // channels 0..3
        std::string status;
    };
    const Case cases[] = {
        {TABLE_BALANCE_STATE, {"未平衡", "平衡", "平衡", "平衡"}, "平衡时间: 2026-1-2 03:04:05"},
        {TABLE_BALANCE_VALUES, {"未平衡", "3.25", "0.00", "0.00"}, "平衡时间: 2026-1-2 03:04:05"},
        {TABLE_CHECK_RESULTS, {"", "开路", "短路", "7.50"}, "自检时间: self"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CTableData table(world);
        table.m_nShowDataType = c.mode;
        table.m_nDataPrecision = 2;
        table.InitialUpdate();
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(Text(table, 1, ch + 1), c.texts[std::size_t(ch)]);
        EXPECT_EQ(table.m_strStatus, c.status);
    }
    CTableData check(world);
    check.m_nShowDataType = TABLE_CHECK_RESULTS;
    check.InitialUpdate();
    // A check value of 1 is drawn in the alarm red, 2 in the short colour.
    EXPECT_EQ(check.m_grid.At(1, 2).foreground, kTableAlarmRed);
    EXPECT_EQ(check.m_grid.At(1, 3).foreground, kTableShortColour);
    world.bBalanceResults = false;
    CTableData noBalance(world);
    noBalance.m_nShowDataType = TABLE_BALANCE_STATE;
    noBalance.InitialUpdate();
    // Without balance results, the balance state cells stay empty.
    EXPECT_EQ(Text(noBalance, 1, 1), "");
}

TEST_F(TableDataTest, CtrlClickMarksChannelsAndWholeUnits) {
    world.bSampling = true;
    std::vector<int> published;
    auto table = Table(TABLE_MEASURED);
    table->m_pSelectionOut = &published;
    table->OnGridClick(1, 2);
    EXPECT_TRUE(table->m_SelectedChannels.empty()) << "a click without Ctrl marks nothing";
    table->m_bCtrlDown = true;
    // With Ctrl down, the cell at row 1, column 2 marks channel 1, paints it green and publishes
    // it.
    table->OnGridClick(1, 2);
    EXPECT_EQ(published, std::vector<int>{1});
    EXPECT_EQ(table->m_grid.At(1, 2).background, kTableMarkGreen);
    // A unit's label toggles all 16 of its channels; the published list stays in ascending order,
    // so it holds 17 entries, 1 and then 16 to 31.
    table->OnGridClick(2, 0); // the whole of unit 1
    ASSERT_EQ(published.size(), 17u);
    EXPECT_EQ(published.front(), 1);
    EXPECT_EQ(published.back(), 31);
    table->OnGridClick(2, 0);
    EXPECT_EQ(published, std::vector<int>{1});
    EXPECT_EQ(table->m_grid.At(2, 5).background, kTableWhite);
    // Clicking a marked channel again unmarks it, and nothing is left published.
    table->OnGridClick(1, 2);
    EXPECT_TRUE(published.empty());
}

TEST_F(TableDataTest, PagingByUnitShowsTheChosenUnitWithTabs) {
    world.bPageByUnit = true;
    auto table = Table(TABLE_MEASURED);
    table->m_nSelCaseID = 1;
    table->RebuildGrid();
    table->UpdateStatusText("", "");
    // Paging by unit shows one unit per page: one value row under the header.
    EXPECT_EQ(table->m_grid.Rows(), 2);
    EXPECT_EQ(Text(*table, 1, 0), FormatModuleName(1));
    EXPECT_TRUE(table->m_bShowBottomTabs);
    EXPECT_EQ(table->m_bottomTabs, (std::vector<std::string>{FormatModuleName(0), FormatModuleName(1)}));
    EXPECT_EQ(table->m_nBottomTabSelected, 1);
    table->OnTabSelected(false, 0);
    EXPECT_EQ(table->m_nSelCaseID, 0);
    EXPECT_EQ(Text(*table, 1, 0), FormatModuleName(0));
    table->OnTabSelected(false, 7); // outside the list: ignored
    EXPECT_EQ(table->m_nSelCaseID, 0);

    world.bPageByUnit = false;
    world.bPageByController = true;
    world.controllers = {{"192.168.0.2", 0, {0}}, {"192.168.0.3", 1, {1}}};
    table->RebuildGrid();
    table->UpdateStatusText("", "");
    // Controller tabs join each controller's address and a number counted from one; tab 1 shows
    // the unit listed for that controller.
    EXPECT_EQ(table->m_bottomTabs, (std::vector<std::string>{"192.168.0.2*1", "192.168.0.3*2"}));
    table->OnTabSelected(false, 1);
    EXPECT_EQ(table->m_nSelCaseID, 1);
    EXPECT_EQ(Text(*table, 1, 0), FormatModuleName(1));
}

TEST_F(TableDataTest, CommandsFollowModeAndRun) {
    CTableData table(world);
    const struct {
        int mode;
        bool sampling;
        bool save, batch, deleteData;
    } cases[] = {
        {TABLE_MEASURED, false, true, true, true},         {TABLE_MEASURED, true, false, true, true},
        {TABLE_BALANCE_STATE, false, false, false, false}, {TABLE_HISTORY, false, true, true, false},
        {TABLE_CHECK_RESULTS, false, false, false, false}, {TABLE_RESIDUAL_STRESS, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        world.bSampling = c.sampling;
        table.m_nShowDataType = c.mode;
        // Saving is allowed in measured mode only while not sampling, and in history and residual
        // stress modes, but never in the balance or check modes.
        for (int id : {ID_TABLE_SAVE_TEXT, ID_TABLE_SAVE_EXCEL, ID_TABLE_SAVE_MATLAB})
            EXPECT_EQ(table.IsCommandEnabled(id), c.save);
        // The two commands checked by raw id follow the case's batch and delete columns;
        // properties stay enabled in every mode.
        EXPECT_EQ(table.IsCommandEnabled(32802), c.batch);
        EXPECT_EQ(table.IsCommandEnabled(32853), c.deleteData);
        EXPECT_TRUE(table.IsCommandEnabled(ID_TABLE_PROPERTIES));
    }
    table.m_nShowDataType = TABLE_HISTORY;
    EXPECT_TRUE(table.IsCommandChecked(ID_TABLE_SHOW_HISTORY));
    EXPECT_FALSE(table.IsCommandChecked(ID_TABLE_SHOW_MEASURED));
}

TEST_F(TableDataTest, LayoutKeysRoundTripAndADamagedModeFallsBack) {
    const std::string file = dir.Path() + "/views.LYT";
    CTableData saved(world);
    saved.m_nShowDataType = TABLE_HISTORY;
    saved.m_nDataPrecision = 3;
    saved.m_bShowDescrib = true;
    saved.m_nSelCaseID = 1;
    saved.m_bShowUnit = true;
    saved.SaveSettings(file, 2);
    // The settings go to the section "TableView" plus the index, and history mode is written as 4.
    EXPECT_EQ(platform::GetPrivateProfileString("TableView2", "m_nShowDataType", "", file), "4");
    CTableData loaded(world);
    loaded.LoadSettings(file, 2);
    EXPECT_EQ(loaded.m_nShowDataType, TABLE_HISTORY);
    EXPECT_EQ(loaded.m_nDataPrecision, 3);
    EXPECT_TRUE(loaded.m_bShowDescrib);
    EXPECT_TRUE(loaded.m_bShowUnit);
    // Selected unit 1 loads with its first channel at 16 = 1 × 16.
    EXPECT_EQ(loaded.m_nSelFirstChannel, 16);
    // An out-of-range mode of 12 falls back to measured; a section that is missing gives the
    // default mode and unit.
    platform::WritePrivateProfileString("TableView2", "m_nShowDataType", "12", file);
    loaded.LoadSettings(file, 2);
    EXPECT_EQ(loaded.m_nShowDataType, TABLE_MEASURED);
    CTableData defaults(world);
    defaults.LoadSettings(file, 9);
    EXPECT_EQ(defaults.m_nShowDataType, TABLE_MEASURED);
    EXPECT_EQ(defaults.m_nSelCaseID, 0);
}

} // namespace
