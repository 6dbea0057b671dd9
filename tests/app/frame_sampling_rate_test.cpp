// Cases that stream at the rate the program commands, as real ones do: a
// continuous run stores as many sets a second as its sampling frequency
// says, so that every time axis is true.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "datafiles/SampleFileFormat.h"

#include <vector>

namespace {

class FrameSamplingRateTest : public FrameRunTest {
protected:
    // Frequency levels as the shipped instrument description has them: the
    // three below the cases' lowest rate, which keep every step-th set of
    // it, and two at or above it.
    const char* ExtraSettings() const override {
        return "[SampleFrequency]\nFrequencyLevelCount=5\n"
               "Frequency0=1,1Hz,001\nParaCode0=1\nDataRatio0=100\nPackageRatio0=1\nDataThrow0=2\n"
               "Frequency1=2,2Hz,002\nParaCode1=2\nDataRatio1=50\nPackageRatio1=1\nDataThrow1=2\n"
               "Frequency2=5,5Hz,003\nParaCode2=3\nDataRatio2=20\nPackageRatio2=1\nDataThrow2=2\n"
               "Frequency3=10,10Hz,004\nParaCode3=4\nDataRatio3=10\nPackageRatio3=1\nDataThrow3=2\n"
               "Frequency4=50,50Hz,006\nParaCode4=6\nDataRatio4=2\nPackageRatio4=5\nDataThrow4=4\n";
    }
    bool FollowCommandedRate() const override { return true; }
};

TEST_F(FrameSamplingRateTest, AContinuousRunStoresTheCommandedRate) {
    Search();
    for (const float hz : {1.0f, 2.0f, 5.0f, 10.0f, 50.0f}) {
        SCOPED_TRACE(hz);
        const std::string name = "Rate" + std::to_string(static_cast<int>(hz));
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(
                      m_scratch.File("Projects/" + name + "/" + name + ".dap")),
                  1);
        SampleSettings settings = m_frame->GetProjectState().m_SampleSettings;
        settings.nSampleMode = SAMPLE_MODE_CONTINUOUS;
        settings.fSampleFreq = hz;
        m_frame->GetProjectState().m_SampleSettings = settings;
        m_frame->GetSampleParamBar()->SetSampleSettings(settings);
        m_frame->GetSampleParamBar()->InitControls();

        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 1; }));
        ProcessEventsUntil([] { return false; }, 3000);
        std::vector<std::int64_t> sentAtStop;
        for (const auto& simulator : m_simulators)
            sentAtStop.push_back(simulator->GetSamplesSent());
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
        for (const auto& simulator : m_simulators)
            EXPECT_EQ(simulator->GetStreamRate(), std::max(hz, 10.0f)) << "the cases' lowest rate is 10 Hz";
        // The stored time line: consecutive sets are one step of the
        // cases' stream apart, whatever the clock did meanwhile, up to the
        // last sample the case sent before the stop (the run may end a few
        // samples past it, at one sample of every case, while the stop
        // reaches the cases). A case streaming at its own 100 Hz
        // would store ten times too many a second of its stream; below
        // 10 Hz the program keeps every step-th set of the 10 Hz stream.
        // The seconds are the cases' own: they stream by their clock, so a
        // loaded machine, which holds up the windows, changes nothing here.
        const std::int64_t step = hz < 10.0f ? std::llround(10.0f / hz) : 1;
        for (const int unit : kUnits) {
            const CCaseSimulator& simulator = *m_simulators[std::size_t(unit / 8)];
            const auto blocks = ReadBlocks(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"));
            std::vector<std::int64_t> indexes;
            for (const CaseSampleBlock& block : blocks) {
                if (IsSpecialValue(block.fValues[0]))
                    break; // the padding after a case that stopped first
                indexes.push_back(SimulatedSampleIndex(block, unit, kZero, kScale));
            }
            ASSERT_GE(indexes.size(), 2u) << "unit " << unit;
            for (std::size_t i = 1; i < indexes.size(); ++i)
                ASSERT_EQ(indexes[i] - indexes[i - 1], step) << "unit " << unit << ", set " << i;
            const std::int64_t sent = simulator.GetSamplesSent();
            const std::int64_t beforeStop = sentAtStop[std::size_t(unit / 8)];
            EXPECT_LT(indexes.back(), sent) << "unit " << unit;
            EXPECT_GE(indexes.back(), beforeStop - step)
                << "unit " << unit << ": the run's last samples are stored";
            // The sets of the stream's seconds, the start's discard (a few
            // samples of the stream) aside.
            const auto expected = [&](std::int64_t samples) {
                return hz * static_cast<double>(samples) / simulator.GetStreamRate() -
                       static_cast<double>(indexes.front()) / static_cast<double>(step);
            };
            ASSERT_GE(static_cast<double>(beforeStop) / simulator.GetStreamRate(), 3.0)
                << "the run streamed while the test waited";
            const auto sets = static_cast<double>(indexes.size());
            EXPECT_GE(sets, expected(beforeStop) - 1.0)
                << "unit " << unit << ": " << sets << " sets in " << beforeStop << " samples of the stream";
            EXPECT_LE(sets, expected(sent) + 1.0)
                << "unit " << unit << ": " << sets << " sets in " << sent << " samples of the stream";
        }
    }
}

} // namespace
