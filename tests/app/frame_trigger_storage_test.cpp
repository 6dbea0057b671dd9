// Triggered storage set in 数据存储规则: a continuous run against simulated
// cases stores one set for each rise of the trigger channel to the
// threshold, the channel's readings following a file the test writes.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "datafiles/SampleFileFormat.h"
#include "model/GlobalDataLock.h"
#include "panels/data/DlgStorageRule.h"
#include "views/table/TableViewWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <mutex>

namespace {

// Readings of the trigger channel (unit 0, channel 0) below and above the
// threshold 1.0, whichever unit its values are shown in.
constexpr std::int64_t kLow = 0;
constexpr std::int64_t kHigh = 20000;

class FrameTriggerStorageTest : public FrameRunTest {
protected:
    GeneratorFollow Follow(int caseNo) const override {
        return FollowLevelFile(caseNo, m_scratch.File("trigger-level"));
    }
    void PrepareProgram() override { SetLevel(kLow); }
    // The trigger channel reads the level from now on.
    void SetLevel(std::int64_t level) const { WriteLevel(m_scratch.File("trigger-level"), level); }

    // 数据存储规则: 触发存储 on the first measured channel at the threshold.
    void SetTriggerInRuleDialog(const char* threshold) {
        WhenModal<CDlgStorageRule>(m_frame, [threshold](CDlgStorageRule& dialog) {
            auto* trigger = dialog.findChild<QCheckBox*>("triggerOn");
            ASSERT_OR_CLOSE(dialog, trigger != nullptr && trigger->isEnabled());
            trigger->click();
            auto* channel = dialog.findChild<QComboBox*>("triggerChannel");
            ASSERT_OR_CLOSE(dialog, channel->count() > 0);
            channel->setCurrentIndex(0);
            dialog.findChild<QLineEdit*>("threshold")->setText(threshold);
            dialog.findChild<QPushButton*>("ok")->click();
        });
        ASSERT_TRUE(m_frame->RunCommand(ID_STORAGE_RULE));
    }

    // A continuous run into a new project with 触发存储 on channel 0 at 1.0,
    // started and waiting for the trigger.
    void StartTriggeredRun(const std::string& project) {
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File(project)), 1);
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        SetTriggerInRuleDialog("1.000");
        ASSERT_EQ(m_frame->GetStorageRule().bTrigSave, 1);
        ASSERT_EQ(m_frame->GetStorageRule().nTrigChan, 0);
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_frame->GetStatusText() == QString::fromUtf8("正在等待触发......"); }));
    }
    // The run reads the channel's present level for fifty more sets.
    void HoldLevel() {
        CSamplingControl& sampling = m_frame->GetSampling();
        const std::int32_t seen = sampling.m_nContinuousCount;
        ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nContinuousCount >= seen + 50; }));
    }
    // The channel rises above the threshold, the run stores its set number
    // `rise`, the channel stays above for a while and falls back below.
    void Rise(int rise) {
        CSamplingControl& sampling = m_frame->GetSampling();
        SetLevel(kHigh);
        ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nRunStoredCount >= rise; })) << rise;
        // Held above the threshold for a while: no further set.
        HoldLevel();
        SetLevel(kLow);
        ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_bTriggerArmed != 0; })) << rise;
    }
};

TEST_F(FrameTriggerStorageTest, AContinuousRunStoresOneSetForEachRise) {
    Search();
    ASSERT_NO_FATAL_FAILURE(StartTriggeredRun("Projects/Trig/Trig.dap"));
    CSamplingControl& sampling = m_frame->GetSampling();
    HoldLevel();
    EXPECT_EQ(sampling.m_nRunStoredCount, 0) << "nothing stored below the threshold";

    constexpr int kRises = 4;
    for (int rise = 1; rise <= kRises; ++rise)
        ASSERT_NO_FATAL_FAILURE(Rise(rise));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    EXPECT_EQ(sampling.m_nRunStoredCount, kRises);
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, kRises);
    for (const int unit : kUnits) {
        const auto blocks = ReadBlocks(m_scratch.File("Projects/Trig/Trig_" + std::to_string(unit) + ".dat"));
        ASSERT_EQ(blocks.size(), std::size_t(kRises)) << "unit " << unit;
        if (unit == 0) {
            for (const auto& block : blocks)
                EXPECT_EQ(block.fValues[0], (float(kHigh) - float(kZero)) * kScale)
                    << "a set above the threshold";
        }
    }
}

// While the run waits for its trigger, the table's header shows no time:
// nothing has been measured for it yet. The first stored set brings its own.
TEST_F(FrameTriggerStorageTest, AWaitingRunsTableHeaderShowsNoTimeUntilTheFirstSet) {
    Search();
    ASSERT_NO_FATAL_FAILURE(StartTriggeredRun("Projects/Wait/Wait.dap"));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    const CTableViewWidget& table = *CTableViewWidget::TableViews().back();
    const auto header = [&] { return table.StatusStrip()->text().toStdString(); };
    HoldLevel();
    EXPECT_EQ(m_frame->GetSampling().m_nRunStoredCount, 0);
    // On a loaded machine the table's first refresh of the run may come late.
    EXPECT_TRUE(ProcessEventsUntil([&] { return header().find("采样时间:") != std::string::npos; }))
        << header();
    EXPECT_EQ(header().find_first_of("0123456789"), std::string::npos) << header();

    ASSERT_NO_FATAL_FAILURE(Rise(1));
    EXPECT_TRUE(ProcessEventsUntil([&] { return header().find("采样时间: 20") != std::string::npos; }))
        << header();
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

// A channel left unbalanced reads the marker 8388609, above any threshold;
// it is no reading: the run stores nothing until the channel reads values,
// then one set for each rise.
TEST_F(FrameTriggerStorageTest, AnUnbalancedReadingNeitherArmsNorFiresTheTrigger) {
    Search();
    // With zero -2 and scale 1 the case's largest reading, 8388607, comes
    // out as 8388609: the marker a channel left unbalanced reads.
    g_ChannelParams[0].nZero = -2;
    g_ChannelState[0].fScale = 1.0f;
    constexpr std::int64_t kLargestReading = 8388607;
    SetLevel(kLargestReading);
    ASSERT_NO_FATAL_FAILURE(StartTriggeredRun("Projects/Unbal/Unbal.dap"));
    CSamplingControl& sampling = m_frame->GetSampling();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        std::lock_guard<platform::CriticalSection> lock(g_csData);
        return sampling.GetChannelValues()[0] == kNotBalanced;
    }));
    HoldLevel();
    EXPECT_EQ(sampling.m_nRunStoredCount, 0) << "a marker fires no trigger";

    ASSERT_NO_FATAL_FAILURE(Rise(1));
    ASSERT_NO_FATAL_FAILURE(Rise(2));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 2);
    const auto blocks = ReadBlocks(m_scratch.File("Projects/Unbal/Unbal_0.dat"));
    ASSERT_EQ(blocks.size(), 2u);
    for (const auto& block : blocks)
        EXPECT_EQ(block.fValues[0], float(kHigh) + 2.0f) << "a set above the threshold";
}

} // namespace
