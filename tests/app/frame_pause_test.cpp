// A continuous run of three simulated cases paused and resumed from the
// Control menu, once resumed by 启动采样 and once by 暂停采样 again: every
// stored set holds the samples of one moment from every case, before and
// after each pause as after the start, and nothing the cases sent while the
// run was paused. Also with one case's stream coming seconds behind the
// others': its samples of a moment are still on their way when the pause or
// the resume is chosen, and the sets hold one moment all the same.
#include "FrameCommandIds.h"
#include "FrameThreeCaseFixture.h"
#include "StoredSetMoments.h"

#include "datafiles/SampleFileFormat.h"
#include "project/SampleMarks.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

// A rate of the instrument and the samples a start throws away at it, and
// how far behind the others case 1's stream comes.
struct PauseRate {
    double rate;
    int discard;
    int lagMs = 0;
};
void PrintTo(const PauseRate& rate, std::ostream* out) {
    *out << rate.rate << " Hz, " << rate.discard << " discarded, case 1 " << rate.lagMs << " ms late";
}

class FramePauseTest : public FrameThreeCaseTest, public ::testing::WithParamInterface<PauseRate> {
protected:
    double Rate() const override { return GetParam().rate; }
    int StreamLagMs(int caseNo) const override { return caseNo == 1 ? GetParam().lagMs : 0; }

    std::int64_t Sent(bool most) const {
        std::int64_t sent = most ? 0 : INT64_MAX;
        for (const auto& simulator : m_simulators)
            sent = most ? std::max(sent, simulator->GetSamplesSent())
                        : std::min(sent, simulator->GetSamplesSent());
        return sent;
    }
    static bool IsPadding(const CaseSampleBlock& block, int unit) {
        return block.nHeader == unit && IsSpecialValue(block.fValues[0]);
    }
};

// What the test saw around one pause: the most any case had sent once the
// pause was chosen, and the least any had sent just before the resume.
struct SeenPause {
    std::int64_t sentAtPause = 0, sentAtResume = 0;
};

TEST_P(FramePauseTest, EveryStoredSetIsOneMomentOfEveryCaseAcrossPauses) {
    ASSERT_NO_FATAL_FAILURE(PrepareContinuousRun());

    ASSERT_NO_FATAL_FAILURE(Control(ID_START_SAMPLE));
    ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(Samples(0.5)));
    std::vector<SeenPause> seen;
    for (const int resume : {ID_START_SAMPLE, ID_PAUSE_SAMPLE}) {
        SeenPause pause;
        ASSERT_NO_FATAL_FAILURE(Control(ID_PAUSE_SAMPLE));
        pause.sentAtPause = Sent(true);
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return Sent(false) >= pause.sentAtPause + Samples(2.0); }, 30000));
        pause.sentAtResume = Sent(false);
        // A mark taken during the pause sits on the last set before it.
        ASSERT_NO_FATAL_FAILURE(AddMark("暂停"));
        ASSERT_NO_FATAL_FAILURE(Control(resume));
        ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(Samples(0.5)));
        seen.push_back(pause);
    }
    const std::int64_t sentAtStop = MostSamplesSent();
    ASSERT_NO_FATAL_FAILURE(Control(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    std::map<int, std::vector<CaseSampleBlock>> run;
    for (const int unit : kCaseUnits) {
        run[unit] = ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"));
        // Only the end of the run pads a case that stopped a little before another.
        const auto& blocks = run[unit];
        const auto padding = std::find_if(blocks.rbegin(), blocks.rend(),
                                          [unit](const CaseSampleBlock& b) { return !IsPadding(b, unit); });
        for (auto block = blocks.begin(); block != padding.base(); ++block)
            ASSERT_NO_FATAL_FAILURE(ExpectSimulatorValues(*block, unit))
                << "unit " << unit << " set " << block - blocks.begin();
    }
    const StoredSetMoments stored =
        ReadStoredSetMoments(run, [](const CaseSampleBlock& block, int unit) -> std::optional<std::int64_t> {
            if (IsPadding(block, unit))
                return std::nullopt;
            return SimulatedSampleIndex(block, unit, kZero, kScale);
        });
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(stored.moments.empty());
    EXPECT_EQ(stored.moments.front(), GetParam().discard) << "the first set after the start's discard";

    // The sets follow each other sample by sample but for one gap a pause,
    // which holds what the cases sent between the pause and the resume
    // (those still on their way at the resume may come after it).
    const auto& gaps = stored.gaps;
    ASSERT_EQ(gaps.size(), seen.size());
    std::int64_t paused = 0;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        SCOPED_TRACE("pause " + std::to_string(i));
        EXPECT_LE(gaps[i].first, seen[i].sentAtPause) << "a set sent after the pause";
        EXPECT_GE(gaps[i].second, seen[i].sentAtResume - Samples(0.5)) << "sets sent during the pause";
        paused += gaps[i].second - gaps[i].first;
    }
    // The run counted every set it stored, those still on their way when a
    // pause was chosen among them: a mark taken during a pause holds the
    // last moment before it.
    const std::vector<int> marks = ReadSampleMarkIndexes(m_scratch.File("Projects/Run/Run.mrk"), 2);
    ASSERT_EQ(marks.size(), gaps.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        ASSERT_GE(marks[i], 0);
        ASSERT_LT(std::size_t(marks[i]), stored.moments.size());
        EXPECT_EQ(stored.moments[std::size_t(marks[i])], gaps[i].first - 1) << "the mark of pause " << i;
    }
    // The run ends at one sample of every case, past every sample sent
    // before the stop; every set a case sent up to there is stored, but
    // those the start and the pauses left out.
    const std::int64_t end = stored.moments.back() + 1;
    EXPECT_GE(end, sentAtStop) << "a set sent before the stop";
    for (const int unit : kCaseUnits)
        EXPECT_EQ(stored.stored.at(unit),
                  SamplesHeldAtRunEnd(m_simulators[std::size_t(unit / 8)]->GetSamplesSent(), end) -
                      GetParam().discard - paused)
            << "unit " << unit;
}

// A case 2.7 s late lies tens of samples behind the others at 10 Hz too:
// a pause or resume placed at a link's own count instead of the run's
// sample shows there.
INSTANTIATE_TEST_SUITE_P(Rates, FramePauseTest,
                         ::testing::Values(PauseRate{100.0, 4}, PauseRate{10.0, 2}, PauseRate{100.0, 4, 2700},
                                           PauseRate{10.0, 2, 2700}),
                         [](const ::testing::TestParamInfo<PauseRate>& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) + "Hz" +
                                    (info.param.lagMs > 0 ? "OneCaseLate" : "");
                         });

} // namespace
