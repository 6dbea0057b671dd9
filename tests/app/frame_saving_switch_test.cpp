// The tool bar's 实时数据不存盘 and 实时数据存盘 during a continuous run: the
// unit files stop growing while the run goes on, and grow again.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "acquisition/CaseLink.h"

#include <filesystem>

namespace {

class FrameSavingSwitchTest : public FrameRunTest {};

TEST_F(FrameSavingSwitchTest, NotStoringHoldsTheUnitFilesAndStoringGrowsThemAgain) {
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    const std::string unit8 = m_scratch.File("Projects/Run/Run_8.dat");
    const auto size = [&unit8] {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(unit8, error);
        return error ? std::uintmax_t(0) : bytes;
    };
    CSamplingControl& sampling = m_frame->GetSampling();

    const auto sets = [&sampling] { return sampling.m_nContinuousCount.load(); };
    // A case link writes a piece of the run once it holds the samples of
    // kFileBatchSeconds (50 at 100 samples a second), and what it gathered
    // once that has waited as long.
    const int pieceSets = static_cast<int>(100 * CCaseLink::kFileBatchSeconds);

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return size() >= 20 * 68; }, 15000));
    ASSERT_TRUE(m_frame->RunCommand(ID_NO_SAVE_REALTIME_DATA));
    // The samples gathered before the switch, and a batch on its way as it
    // went, reach the file within a piece's sets (and a batch's).
    const std::int32_t setsAtSwitch = sets();
    ASSERT_TRUE(ProcessEventsUntil([&] { return sets() >= setsAtSwitch + pieceSets + 50; }, 15000));
    const std::uintmax_t whenOff = size();
    const std::int32_t setsWhenOff = sets();
    // Two pieces' sets: a file that still took the run's samples would
    // have grown by a piece at least.
    ASSERT_TRUE(ProcessEventsUntil([&] { return sets() >= setsWhenOff + 2 * pieceSets; }, 20000))
        << "the run goes on";
    EXPECT_EQ(size(), whenOff);

    ASSERT_TRUE(m_frame->RunCommand(ID_SAVE_REALTIME_DATA));
    EXPECT_TRUE(ProcessEventsUntil([&] { return size() >= whenOff + 20 * 68; }, 15000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

} // namespace
