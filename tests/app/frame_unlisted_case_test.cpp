// A case found after a project listed its units: the project opened with
// 打开项目 and a new one made from it keep the units it lists, and a run there
// stores those. The case found since is not started, and the start says it
// is not recorded, in the status bar and in the sampling log.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "SplitStore.h"

#include "platform/Text.h"

#include <fstream>
#include <iterator>

namespace {

constexpr const char* kNotRecorded = "以下单元不在项目的单元表中，本次采样不记录：03-01";

class FrameUnlistedCaseTest : public FrameRunTest {
protected:
    static constexpr int kListedUnits[] = {0, 1, 8};

    std::string Store() const { return m_scratch.File("Store"); }
    const char* MapText() const override {
        return "[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n[127.0.0.4]\r\nMapID=2\r\n";
    }
    // 新建项目 takes the rule's next name; no run is split.
    void PrepareProgram() override { SaveSplitStorageRule(Store(), STORE_BY_HOURS, 10); }

    void NewProject(const char* name) {
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_strProjectName, name);
    }
    // A continuous run from 启动采样 until it has stored some sets, stopped.
    void StoreARun() {
        EXPECT_TRUE(Start().empty()) << "the start asked something";
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= 30; }, 30000));
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }
    // The sampling log beside the program.
    std::string SampleLog() const {
        std::ifstream file(m_scratch.File("Sample.txt"), std::ios::binary);
        return platform::GbkToUtf8(
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
};

TEST_F(FrameUnlistedCaseTest, ACaseFoundSinceTheProjectIsNotStartedAndTheStartSaysSo) {
    Search();
    NewProject("Run_01");
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_NO_FATAL_FAILURE(StoreARun());

    // A third case joins; the search finds its unit, and the project opened
    // again lists its own three.
    StartCase("127.0.0.4", 2, 1);
    ASSERT_TRUE(WaitCasesConnected());
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    ASSERT_EQ(g_nCaseCount, 4);
    ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, ProjectFileIn(Store(), "Run_01", ".dap")));
    ASSERT_EQ(g_nCaseCount, 3);
    NewProject("Run_02");
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_NO_FATAL_FAILURE(StoreARun());

    const std::string status = m_frame->GetStatusText().toStdString();
    EXPECT_NE(status.find(kNotRecorded), std::string::npos) << status;
    EXPECT_NE(SampleLog().find(kNotRecorded), std::string::npos) << "Sample.txt does not say it";
    EXPECT_EQ(m_simulators[2]->GetSamplesSent(), 0) << "the case no unit of which is recorded was started";
    // The new project holds the units it lists, every one the sets it counts.
    const std::int64_t recorded = RecordedSets(ProjectFileIn(Store(), "Run_02", ".dap"));
    EXPECT_GE(recorded, 30);
    for (const int unit : kListedUnits)
        EXPECT_EQ(ReadBlocks(UnitFileIn(Store(), "Run_02", unit, ".dat")).size(), recorded)
            << "unit " << unit;
    EXPECT_FALSE(platform::FileExists(UnitFileIn(Store(), "Run_02", 16, ".dat")));
}

} // namespace
