// A continuous run of three simulated cases at 100 Hz, started from the
// menus into a project the storage rule names, which the rule splits
// every few seconds, or by size: what the tests of a case late or away
// across splits share.
#pragma once

#include "FrameCommandIds.h"
#include "FrameThreeCaseFixture.h"
#include "SplitStore.h"

#include "model/StorageRule.h"

#include <string>

class FrameSplitRunTest : public FrameThreeCaseTest {
protected:
    double Rate() const override { return 100.0; }
    // The rule's split: every so many seconds, or by so many megabytes of a
    // unit's data file where a test gives them.
    virtual int SplitSeconds() const { return 0; }
    virtual int SplitMegabytes() const { return 0; }
    std::string Store() const { return m_scratch.File("Store"); }
    void PrepareProgram() override {
        if (SplitMegabytes() > 0)
            SaveSplitStorageRule(Store(), STORE_BY_SIZE_MB, SplitMegabytes());
        else
            SaveSplitStorageRule(Store(), STORE_BY_SECONDS, SplitSeconds());
    }
    const std::string& ProjectName() const { return m_frame->GetProjectState().m_strProjectName; }

    // 新建项目 takes the rule's first name; a continuous run from the menu,
    // until its first split.
    void StartSplitRun() {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 4);
        UseVoltageConversion();
        m_frame->SetDeviceConnected(1);
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        ASSERT_EQ(ProjectName(), "Run_01");
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(Rate()));
        Control(ID_START_SAMPLE);
        ASSERT_TRUE(ProcessEventsUntil([&] { return ProjectName() == "Run_02"; }, 30000));
    }
};
