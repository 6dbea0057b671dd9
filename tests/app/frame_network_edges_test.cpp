// A continuous run of three simulated cases through the edges a real
// network brings, run from the Control menu: one case stalls or drops its
// link across splits every two seconds, drops and comes back at 1, 10
// and 100 Hz, loses packets, or drops before a pause. Every sample of the cases
// carries its moment on the run's clock, so the stored files, read back
// here, show any set of any project that pairs different moments, and any
// live case whose stopped run ends on padded sets.
#include "FrameCommandIds.h"
#include "FrameThreeCaseFixture.h"
#include "SplitStore.h"
#include "StoredSetMoments.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct EdgeRun {
    const char* name;
    double rate;
    int edgeCase; // the case the edge hits
    NetworkEdges edges;
    bool splits;               // the run moves on to a new project every two seconds
    double sentFor;            // seconds of the run's clock every case has sent before the stop
    bool pauseAfterReturn;     // a 4-s pause once the dropped case is back
    double stallAtSplit = 0.0; // a stall this long from 0.15 s before the second split on
};
void PrintTo(const EdgeRun& run, std::ostream* out) {
    *out << run.name;
}

NetworkEdges Drop(double at, double seconds) {
    NetworkEdges edges;
    edges.dropAt = at;
    edges.dropFor = seconds;
    return edges;
}
NetworkEdges Lost(std::int64_t from, int count) {
    NetworkEdges edges;
    edges.lostFrom = from;
    edges.lostCount = count;
    return edges;
}

class FrameNetworkEdgesTest : public FrameThreeCaseTest, public ::testing::WithParamInterface<EdgeRun> {
protected:
    double Rate() const override { return GetParam().rate; }
    // The cases stream at the rate the program commands, 10 Hz at least, as
    // real ones do: at 1 Hz the program keeps every tenth sample.
    bool FollowCommandedRate() const override { return true; }
    const char* ExtraSettings() const override {
        return "[SampleFrequency]\nFrequencyLevelCount=3\n"
               "Frequency0=1,1Hz,001\nParaCode0=1\nDataRatio0=100\nPackageRatio0=1\nDataThrow0=2\n"
               "Frequency1=10,10Hz,004\nParaCode1=4\nDataRatio1=10\nPackageRatio1=1\nDataThrow1=2\n"
               "Frequency2=100,100Hz,007\nParaCode2=7\nDataRatio2=1\nPackageRatio2=10\nDataThrow2=4\n";
    }
    std::string StorageFolder() const { return m_scratch.File("Store"); }
    // A run that splits takes automatic names in storage, a new project
    // every two seconds.
    void PrepareProgram() override {
        if (GetParam().splits)
            SaveSplitStorageRule(StorageFolder(), STORE_BY_SECONDS, 2);
    }
    // Case 03 (or the row's case) meets the row's edge.
    NetworkEdges Edges(int caseNo) const override {
        return caseNo == GetParam().edgeCase ? GetParam().edges : NetworkEdges{};
    }

    void PrepareRun() {
        ASSERT_NO_FATAL_FAILURE(PrepareContinuousRun());
        if (!GetParam().splits)
            return;
        m_frame->SetDeviceConnected(1);
        m_app->GetProjectFileDialog().SetChooser([](bool, const std::string&, const std::string&) {
            ADD_FAILURE() << "the file dialog was opened";
            return std::string();
        });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(Rate()));
    }
    // Every case has streamed up to the moment `seconds` of the run's clock.
    bool WaitEveryCaseSent(double seconds) {
        return ProcessEventsUntil(
            [&] {
                return std::all_of(m_simulators.begin(), m_simulators.end(), [&](const auto& simulator) {
                    return simulator->GetStreamRate() > 0.0 &&
                           simulator->GetSamplesSent() >= std::int64_t(simulator->GetStreamRate() * seconds);
                });
            },
            90000);
    }
    CCaseSimulator& EdgeCase() { return *m_simulators[std::size_t(GetParam().edgeCase)]; }
    // The dropped case is connected again and streams.
    bool WaitEdgeCaseBack() {
        return ProcessEventsUntil(
            [&] { return EdgeCase().GetConnectCount() >= 2 && EdgeCase().IsStreaming(); }, 60000);
    }

    // The stall comes as the case's samples of the split's moment are on
    // their way: the split after Run_02's comes two seconds after it.
    void StallBeforeTheSecondSplit(double seconds) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_frame->GetProjectState().m_strProjectName == "Run_02"; }, 30000));
        ProcessEventsUntil([] { return false; }, 1850);
        EdgeCase().Stall(seconds);
    }
    // The project folders the run stored in, in order.
    std::vector<std::string> Projects() const {
        if (!GetParam().splits)
            return {m_scratch.File("Projects/Run")};
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(StorageFolder()))
            if (entry.path().filename().string().front() != '.')
                folders.push_back(entry.path().string());
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    // Where the dropped case's stream came back, and how many samples it
    // stands from the others there: its first sample after padding, against
    // a case that stayed, in the first set holding both.
    struct ReturnShift {
        std::int64_t from = std::numeric_limits<std::int64_t>::max();
        std::int64_t samples = 0;
    };
    ReturnShift ReturnShiftOf(const std::vector<std::string>& projects) const {
        const int edge = GetParam().edgeCase * 8;
        const int stayed = edge == 0 ? 8 : 0;
        bool away = false;
        for (const std::string& folder : projects) {
            const auto sets = ReadProject(folder);
            const auto& returned = sets.at(edge);
            const auto& other = sets.at(stayed);
            for (std::size_t k = 0; k < returned.size() && k < other.size(); ++k) {
                if (IsPadding(returned[k])) {
                    away = true;
                    continue;
                }
                if (!away || IsPadding(other[k]))
                    continue;
                const std::int64_t back = SimulatedSampleIndex(returned[k], edge, kZero, kScale);
                return {back, back - SimulatedSampleIndex(other[k], stayed, kZero, kScale)};
            }
        }
        return {};
    }
    // A set a case has no value in: a gap's or the run end's padding.
    static bool IsPadding(const CaseSampleBlock& block) { return IsSpecialValue(block.fValues[0]); }
    // Each unit's sets in one project folder, as stored.
    static std::map<int, std::vector<CaseSampleBlock>> ReadProject(const std::string& folder) {
        const std::string name = std::filesystem::path(folder).filename().string();
        std::map<int, std::vector<CaseSampleBlock>> sets;
        for (const int unit : kCaseUnits)
            sets[unit] = ReadBlocks(folder + "/" + name + "_" + std::to_string(unit) + ".dat");
        return sets;
    }
};

// In every project every set holds one moment of every case that has a
// value there, the moments go on from project to project, every value is
// the one the case sent, and at the stop every case's last set holds a
// value: every case was live at the stop.
TEST_P(FrameNetworkEdgesTest, NoStoredSetMixesMomentsAndNoLiveCaseEndsOnPadding) {
    const EdgeRun& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(PrepareRun());
    ASSERT_NO_FATAL_FAILURE(Control(ID_START_SAMPLE));
    if (row.stallAtSplit > 0.0)
        ASSERT_NO_FATAL_FAILURE(StallBeforeTheSecondSplit(row.stallAtSplit));
    double returnMoment = -1.0;
    if (row.pauseAfterReturn) {
        ASSERT_TRUE(WaitEdgeCaseBack()) << "the dropped case came back";
        returnMoment = WaitReturnPlaced(row.edgeCase);
        ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(Samples(1.0)));
        ASSERT_NO_FATAL_FAILURE(Control(ID_PAUSE_SAMPLE));
        ProcessEventsUntil([] { return false; }, 4000);
        ASSERT_NO_FATAL_FAILURE(Control(ID_START_SAMPLE));
    }
    ASSERT_TRUE(WaitEveryCaseSent(row.sentFor));
    if (row.edges.dropAt >= 0.0) {
        ASSERT_TRUE(WaitEdgeCaseBack()) << "the dropped case came back";
        if (returnMoment < 0.0)
            returnMoment = WaitReturnPlaced(row.edgeCase);
    }
    ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(std::max<std::int64_t>(Samples(1.0), 2)));
    ASSERT_NO_FATAL_FAILURE(Control(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted(60000));

    const std::vector<std::string> projects = Projects();
    ASSERT_FALSE(projects.empty());
    if (row.splits)
        EXPECT_GE(projects.size(), 4u) << "a split every two seconds";
    // The returned case's stream stands where its start went out, near the
    // moment its start came on, the same for the rest of the run.
    const ReturnShift shift = row.edges.dropAt >= 0.0 ? ReturnShiftOf(projects) : ReturnShift{};
    if (row.edges.dropAt >= 0.0) {
        EXPECT_TRUE(ReturnPlacedByTheRule(shift.samples, EdgeCase().GetStartMoment(), returnMoment));
        EXPECT_TRUE(ReturnPlacedAtItsMoment(shift.samples, EdgeCase().GetStreamRate(),
                                            EdgeCase().GetFirstStartWay(), EdgeCase().GetLastStartWay()));
    }
    std::optional<std::int64_t> lastMoment;
    std::map<int, std::vector<CaseSampleBlock>> sets;
    for (const std::string& folder : projects) {
        SCOPED_TRACE(folder);
        sets = ReadProject(folder);
        for (const auto& [unit, blocks] : sets)
            for (std::size_t k = 0; k < blocks.size(); ++k)
                if (!IsPadding(blocks[k]))
                    ASSERT_NO_FATAL_FAILURE(ExpectSimulatorValues(blocks[k], unit))
                        << "unit " << unit << " set " << k;
        const StoredSetMoments stored = ReadStoredSetMoments(
            sets, [&](const CaseSampleBlock& block, int unit) -> std::optional<std::int64_t> {
                if (IsPadding(block))
                    return std::nullopt;
                const std::int64_t sample = SimulatedSampleIndex(block, unit, kZero, kScale);
                if (unit / 8 == row.edgeCase && sample >= shift.from)
                    return sample - shift.samples;
                return sample;
            });
        ASSERT_FALSE(HasFailure()) << "a set mixing moments";
        if (stored.moments.empty())
            continue;
        if (lastMoment)
            EXPECT_GT(stored.moments.front(), *lastMoment) << "the projects follow each other";
        lastMoment = stored.moments.back();
    }
    for (const auto& [unit, blocks] : sets) {
        ASSERT_FALSE(blocks.empty()) << "unit " << unit;
        EXPECT_FALSE(IsPadding(blocks.back())) << "unit " << unit << " ends the run on padding";
    }
}

// The program's first split comes 0.7 to 1.5 s into the cases' streams
// (its two seconds count from before their start), so a drop at 1.2 s
// holds the case away as the split switches its files.
INSTANTIATE_TEST_SUITE_P(
    Edges, FrameNetworkEdgesTest,
    ::testing::Values(EdgeRun{"Stall7sAcrossSplits", 100.0, 2, {}, true, 11.0, false, 7.0},
                      EdgeRun{"Drop3sAcrossSplits", 100.0, 2, Drop(1.2, 3.0), true, 9.0, false},
                      EdgeRun{"DropAndReturnAt1Hz", 1.0, 2, Drop(3.0, 3.2), false, 11.0, false},
                      EdgeRun{"DropAndReturnAt10Hz", 10.0, 2, Drop(2.0, 3.0), false, 9.0, false},
                      EdgeRun{"DropAndReturnAt100Hz", 100.0, 2, Drop(2.0, 3.0), false, 9.0, false},
                      EdgeRun{"OneLostPacket", 100.0, 2, Lost(300, 1), false, 5.0, false},
                      EdgeRun{"SevenLostPackets", 100.0, 2, Lost(300, 7), false, 5.0, false},
                      EdgeRun{"PauseAfterAReturn", 100.0, 0, Drop(1.5, 1.5), false, 0.0, true}),
    [](const ::testing::TestParamInfo<EdgeRun>& info) { return std::string(info.param.name); });

} // namespace
