// Triggered storage set in 数据存储规则: a continuous run against simulated
// cases stores one set for each rise of the trigger channel to the
// threshold, the channel's readings following a file the test writes.
#include "FrameRunFixture.h"

#include "panels/data/DlgStorageRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int ID_START_SAMPLE = 32788;
constexpr int ID_STOP_SAMPLE = 32791;
constexpr int ID_STORAGE_RULE = 32959;
// Readings of the trigger channel (unit 0, channel 0) below and above the
// threshold 1.0, whichever unit its values are shown in.
constexpr std::int64_t kLow = 0;
constexpr std::int64_t kHigh = 20000;

class FrameTriggerStorageTest : public FrameRunTest {
protected:
    GeneratorFollow Follow(int caseNo) const override {
        GeneratorFollow follow;
        if (caseNo == 0) {
            follow.outputsFile = m_scratch.File("trigger-level");
            follow.slot = 0;
        }
        return follow;
    }
    void PrepareProgram() override { SetLevel(kLow); }

    // The trigger channel reads the level from now on (the file is replaced
    // whole, so the case never reads half of it).
    void SetLevel(std::int64_t level) const {
        const std::string path = m_scratch.File("trigger-level");
        std::ofstream(path + ".new", std::ios::trunc) << "1 1 0 " << level << "\n";
        std::filesystem::rename(path + ".new", path);
    }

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
};

TEST_F(FrameTriggerStorageTest, AContinuousRunStoresOneSetForEachRise) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Trig/Trig.dap")), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    SetTriggerInRuleDialog("1.000");
    ASSERT_EQ(m_frame->GetStorageRule().bTrigSave, 1);
    ASSERT_EQ(m_frame->GetStorageRule().nTrigChan, 0);

    CSamplingControl& sampling = m_frame->GetSampling();
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_frame->GetStatusText() == QString::fromUtf8("正在等待触发......"); }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nContinuousCount >= 50; }));
    EXPECT_EQ(sampling.m_nRunStoredCount, 0) << "nothing stored below the threshold";

    constexpr int kRises = 4;
    for (int rise = 1; rise <= kRises; ++rise) {
        SetLevel(kHigh);
        ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nRunStoredCount >= rise; })) << rise;
        // Held above the threshold for a while: no further set.
        const std::int32_t seen = sampling.m_nContinuousCount;
        ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nContinuousCount >= seen + 50; }));
        SetLevel(kLow);
        ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_bTriggerArmed != 0; })) << rise;
    }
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

} // namespace
