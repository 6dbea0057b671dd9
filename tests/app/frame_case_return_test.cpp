// A continuous run of three simulated cases whose samples carry their moment
// on the run's clock, one of them dropping its link and coming back (then a
// pause), losing packets on the way or stalling, stopped from the Control
// menu: every stored set holds one moment of every case that sent one, the
// moments a case missed are sets without a value in its place, every unit's
// status record of a set carries that moment's time, and every live case
// ends the run at one set with a value, in the files and in the table.
#include "FrameCommandIds.h"
#include "FrameThreeCaseFixture.h"
#include "ShippedRateLevels.h"
#include "StoredSetMoments.h"

#include "datafiles/SampleFileFormat.h"
#include "platform/Text.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

namespace {

enum class Edge { Drop, LosePackets, Stall };

struct EdgeRun {
    const char* name;
    double rate;
    Edge edge;
    int caseIndex = 1;       // the case the edge happens to
    int lost = 0;            // packets lost (LosePackets)
    bool pauseAfter = false; // a pause once the dropped case is back
    int reconnectMs = 200;   // how long a dropped case stays away before it calls again
};
void PrintTo(const EdgeRun& run, std::ostream* out) {
    *out << run.name;
}

// A set's status records as stored: the time (days) and the label.
struct StoredStatus {
    double time = 0.0;
    std::string label;
};

class FrameCaseReturnTest : public FrameThreeCaseTest, public ::testing::WithParamInterface<EdgeRun> {
protected:
    double Rate() const override { return GetParam().rate; }
    // Below 10 Hz the cases stream at 10 Hz and every step-th sample is kept.
    double StreamRate() const override { return std::max(10.0, Rate()); }
    int Step() const { return static_cast<int>(std::lround(StreamRate() / Rate())); }
    // The shipped rates, and 1 kHz as a user adds it to QV7416.INI.
    const char* ExtraSettings() const override { return kShippedRateLevels; }
    void AdjustCase(CaseSimulatorOptions& options) const override {
        options.runClock = true;
        if (options.caseNo == GetParam().caseIndex)
            options.reconnectDelayMs = GetParam().reconnectMs;
    }

    CCaseSimulator& EdgeCase() { return *m_simulators[std::size_t(GetParam().caseIndex)]; }
    void Wait(double seconds) {
        ProcessEventsUntil([] { return false; }, static_cast<int>(seconds * 1000));
    }
    // Seconds of the run for at least `sets` more sets.
    double SecondsFor(int sets) const { return std::max(2.0, sets / Rate()); }

    // Gives the moment the dropped case's start went out on its return, as
    // the program counted it.
    void Misbehave(double* returnMoment) {
        const EdgeRun& run = GetParam();
        switch (run.edge) {
        case Edge::Drop:
            EdgeCase().InjectFault(CCaseSimulator::Fault::Drop);
            ASSERT_TRUE(ProcessEventsUntil([&] { return EdgeCase().GetConnectCount() == 2; }, 30000));
            ASSERT_TRUE(ProcessEventsUntil([&] { return EdgeCase().IsStreaming(); }, 30000));
            *returnMoment = WaitReturnPlaced(run.caseIndex);
            Wait(SecondsFor(4));
            if (run.pauseAfter) {
                ASSERT_NO_FATAL_FAILURE(Control(ID_PAUSE_SAMPLE));
                Wait(2.0);
                ASSERT_NO_FATAL_FAILURE(Control(ID_START_SAMPLE));
                Wait(SecondsFor(4));
            }
            break;
        case Edge::LosePackets:
            EdgeCase().LoseSamples(run.lost);
            Wait(SecondsFor(4));
            break;
        case Edge::Stall:
            EdgeCase().SetSilent(true);
            Wait(3.0);
            EdgeCase().SetSilent(false);
            Wait(SecondsFor(4));
            break;
        }
    }

    std::string UnitFile(int unit, const char* extension) const {
        return m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + extension);
    }
    static std::vector<StoredStatus> ReadStatus(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::vector<StoredStatus> records;
        SampleStatusRecord record;
        while (file.read(reinterpret_cast<char*>(&record), sizeof record))
            records.push_back({record.dtTime, platform::GbkToUtf8(StatusLabel(record))});
        return records;
    }
    // The sample a stored block holds; none for a set its case did not send.
    static std::optional<std::int64_t> SampleOf(const CaseSampleBlock& block, int unit) {
        if (block.nHeader < 0 || IsSpecialValue(block.fValues[0]))
            return std::nullopt;
        return SimulatedSampleIndex(block, unit, kZero, kScale);
    }
};

TEST_P(FrameCaseReturnTest, EverySetHoldsOneMomentWithItsTimeAndEveryLiveCaseEndsWithAValue) {
    const EdgeRun& edge = GetParam();
    ASSERT_NO_FATAL_FAILURE(PrepareContinuousRun());
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    CTableViewWidget& table = *CTableViewWidget::TableViews().back();
    ASSERT_NO_FATAL_FAILURE(Control(ID_START_SAMPLE));
    ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(std::max<std::int64_t>(2, Samples(2.0))));
    double returnMoment = -1.0;
    ASSERT_NO_FATAL_FAILURE(Misbehave(&returnMoment));
    const std::int64_t sentAtStop = MostSamplesSent();
    ASSERT_NO_FATAL_FAILURE(Control(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted(60000));

    std::map<int, std::vector<CaseSampleBlock>> run;
    std::map<int, std::vector<StoredStatus>> status;
    for (const int unit : kCaseUnits) {
        run[unit] = ReadBlocks(UnitFile(unit, ".dat"));
        status[unit] = ReadStatus(UnitFile(unit, ".stu"));
        ASSERT_EQ(status[unit].size(), run[unit].size()) << "unit " << unit;
        for (std::size_t k = 0; k < run[unit].size(); ++k)
            if (SampleOf(run[unit][k], unit))
                ASSERT_NO_FATAL_FAILURE(ExpectSimulatorValues(run[unit][k], unit))
                    << "unit " << unit << " set " << k;
    }
    // No set pairs different moments of different cases.
    // A start that reaches the case about halfway between two moments may
    // place its stream at either: the moment it came on tells.
    SCOPED_TRACE("the case's last start came on at its moment " +
                 std::to_string(EdgeCase().GetStartMoment()));
    const std::int64_t back = std::llround(EdgeCase().GetStartMoment());
    std::int64_t shift = 0;
    for (std::size_t k = 0; edge.edge == Edge::Drop && k < run.at(0).size(); ++k) {
        const auto returned = SampleOf(run.at(edge.caseIndex * 8)[k], edge.caseIndex * 8);
        const int other = edge.caseIndex == 0 ? 8 : 0;
        const auto stayed = SampleOf(run.at(other)[k], other);
        if (returned && stayed && *returned >= back) {
            shift = *returned - *stayed;
            break;
        }
    }
    if (edge.edge == Edge::Drop) {
        EXPECT_TRUE(ReturnPlacedByTheRule(shift, EdgeCase().GetStartMoment(), returnMoment));
        EXPECT_TRUE(ReturnPlacedAtItsMoment(shift, StreamRate(), EdgeCase().GetFirstStartWay(),
                                            EdgeCase().GetLastStartWay()));
    }
    const auto sampleOf = [&](const CaseSampleBlock& block, int unit) {
        std::optional<std::int64_t> sample = SampleOf(block, unit);
        if (sample && unit / 8 == edge.caseIndex && *sample >= back)
            *sample -= shift;
        return sample;
    };
    const StoredSetMoments stored = ReadStoredSetMoments(run, sampleOf);
    ASSERT_FALSE(HasFailure());
    const std::size_t sets = run.begin()->second.size();
    ASSERT_EQ(stored.moments.size(), sets);

    // Set after set one kept sample apart, but for the pause.
    std::vector<std::int64_t> longer;
    for (std::size_t k = 1; k < sets; ++k) {
        const std::int64_t apart = stored.moments[k] - stored.moments[k - 1];
        if (apart != Step())
            longer.push_back(apart);
    }
    EXPECT_EQ(longer.size(), edge.pauseAfter ? 1u : 0u)
        << "sets " << longer.size() << " apart by " << (longer.empty() ? 0 : longer.front());

    // Every unit's status record of a set carries the time of its moment,
    // one time line for every case.
    const double secondsPerSample = 1.0 / StreamRate();
    const double t0 = status.at(0).front().time;
    for (const int unit : kCaseUnits) {
        for (std::size_t k = 0; k < sets; ++k) {
            const double expected = (stored.moments[k] - stored.moments[0]) * secondsPerSample;
            const double seconds = (status.at(unit)[k].time - t0) * 86400.0;
            ASSERT_NEAR(seconds, expected, 0.001) << "unit " << unit << " set " << k;
        }
    }

    // The moments the edge case missed hold no value, each with the label
    // of why; every other case holds a sample in every set.
    std::map<std::string, int> missed;
    for (const int unit : kCaseUnits) {
        for (std::size_t k = 0; k < sets; ++k) {
            if (SampleOf(run[unit][k], unit))
                continue;
            ASSERT_EQ(unit / 8, edge.caseIndex) << "unit " << unit << " set " << k << " holds no sample";
            for (const float value : run[unit][k].fValues)
                ASSERT_EQ(value, kNoValue) << "unit " << unit << " set " << k;
            if (unit % 8 == 0)
                ++missed[status.at(unit)[k].label];
        }
    }
    const std::string runLabel = status.at(edge.caseIndex * 8).front().label;
    switch (edge.edge) {
    case Edge::Drop:
        EXPECT_EQ(missed.size(), 1u);
        EXPECT_GE(missed[runLabel], static_cast<int>(Rate() * (3.0 + edge.reconnectMs / 1000.0)) - 1)
            << "the time away";
        break;
    case Edge::LosePackets:
        // Below 10 Hz a set is kept of every step samples lost.
        ASSERT_EQ(edge.lost % Step(), 0) << "a row loses whole steps";
        EXPECT_EQ(missed.size(), 1u);
        EXPECT_EQ(missed["丢包"], edge.lost / Step()) << "every set a lost packet was due in";
        break;
    case Edge::Stall:
        EXPECT_TRUE(missed.empty()) << "a stalled case sends every sample";
        break;
    }

    // The run ends past every sample sent before the stop, every live case
    // with a value in the last set, in the files and in the table.
    EXPECT_GT(stored.moments.back() + Step(), sentAtStop - 1) << "a sample sent before the stop is missing";
    for (const int unit : kCaseUnits)
        EXPECT_TRUE(SampleOf(run[unit].back(), unit)) << "unit " << unit << " ends on a set without a value";
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_FIRST));
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_LAST));
    const CTableData& data = table.Data();
    ASSERT_EQ(data.m_nPosition, static_cast<int>(sets) - 1);
    for (int slot = 0; slot < 4; ++slot) {
        for (int ch = 0; ch < 16; ++ch) {
            const std::string text =
                data.m_grid.At(data.ValueRowOfGroup(data.RowGroup(slot, ch)), ch % data.ColumnsPerRow() + 1)
                    .text;
            EXPECT_TRUE(text != "------" && !text.empty())
                << "unit " << kCaseUnits[slot] << " channel " << ch << ": " << text;
        }
    }
}

// Drops last about 3 s (the program restarts a returned case after its
// pause), at every shipped rate; one lasts 12 s, past a thousand sets
// without a value. Packets are lost at every shipped rate (below the
// cases' 10 Hz a set is kept of every step, a step of its own at each
// rate) and at 1 kHz, and a case stalls for 3 s at each of them.
INSTANTIATE_TEST_SUITE_P(
    Edges, FrameCaseReturnTest,
    ::testing::Values(
        EdgeRun{"DropAt100Hz", 100.0, Edge::Drop}, EdgeRun{"DropAt50Hz", 50.0, Edge::Drop},
        EdgeRun{"DropAt20Hz", 20.0, Edge::Drop}, EdgeRun{"DropAt10Hz", 10.0, Edge::Drop},
        EdgeRun{"DropAt5Hz", 5.0, Edge::Drop}, EdgeRun{"DropAt2Hz", 2.0, Edge::Drop},
        EdgeRun{"DropAt1Hz", 1.0, Edge::Drop}, EdgeRun{"DropThenPauseAt100Hz", 100.0, Edge::Drop, 0, 0, true},
        EdgeRun{"LongDropAt100Hz", 100.0, Edge::Drop, 2, 0, false, 9000},
        EdgeRun{"OneLostPacketAt1kHz", 1000.0, Edge::LosePackets, 1, 1},
        EdgeRun{"OneLostPacketAt100Hz", 100.0, Edge::LosePackets, 1, 1},
        EdgeRun{"SevenLostPacketsAt100Hz", 100.0, Edge::LosePackets, 1, 7},
        EdgeRun{"ThreeLostPacketsAt50Hz", 50.0, Edge::LosePackets, 2, 3},
        EdgeRun{"FourLostPacketsAt20Hz", 20.0, Edge::LosePackets, 1, 4},
        EdgeRun{"SevenLostPacketsAt10Hz", 10.0, Edge::LosePackets, 2, 7},
        EdgeRun{"SixLostPacketsAt5Hz", 5.0, Edge::LosePackets, 2, 6},
        EdgeRun{"FiveLostPacketsAt2Hz", 2.0, Edge::LosePackets, 1, 5},
        EdgeRun{"TenLostPacketsAt1Hz", 1.0, Edge::LosePackets, 1, 10},
        EdgeRun{"FirstCaseStallsAt1kHz", 1000.0, Edge::Stall, 0},
        EdgeRun{"FirstCaseStallsAt100Hz", 100.0, Edge::Stall, 0},
        EdgeRun{"StallAt50Hz", 50.0, Edge::Stall, 1}, EdgeRun{"StallAt20Hz", 20.0, Edge::Stall, 2},
        EdgeRun{"StallAt10Hz", 10.0, Edge::Stall, 1}, EdgeRun{"StallAt5Hz", 5.0, Edge::Stall, 2},
        EdgeRun{"StallAt2Hz", 2.0, Edge::Stall, 1}, EdgeRun{"FirstCaseStallsAt1Hz", 1.0, Edge::Stall, 0}),
    [](const ::testing::TestParamInfo<EdgeRun>& info) { return std::string(info.param.name); });

} // namespace
