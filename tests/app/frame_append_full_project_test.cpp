// 继续测试 and 追加 on a project whose data files already reach the storage
// rule's size: the rule would move the run on to the next project at its
// first set, and the user who chose to append hears so before the run.
#include "FrameCommandIds.h"
#include "SplitRunFixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kFullNotice =
    "当前项目的数据文件已达到存储规则设定的大小，追加的数据将从第一组起存入下一个项目。";

// Split by 1 MB of a unit's data file, which the cases fill in a few seconds.
class FrameAppendFullProjectTest : public FrameSplitRunTest {
protected:
    int SplitMegabytes() const override { return 1; }
    double StreamRate() const override { return 4000.0; }

    std::map<int, std::int64_t> UnitFileSizes(const std::string& project) const {
        std::map<int, std::int64_t> sizes;
        for (const int unit : kCaseUnits)
            sizes[unit] = platform::FileSize(UnitFileIn(Store(), project, unit, ".dat"));
        return sizes;
    }
    // 继续测试 on the opened project finds its cases again.
    void ContinueTest() {
        QAction* item = MenuItem("文件", ID_CONTINUE_TEST);
        ASSERT_TRUE(item != nullptr && item->isEnabled());
        m_boxes.QueueAnswer(platform::IDYES);
        item->trigger();
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
    }
    // 启动采样 answered to append, and with the given answer to what
    // follows: the boxes' texts.
    std::vector<std::string> StartAppending(int answer) {
        m_boxes.QueueAnswer(platform::IDYES);
        m_boxes.QueueAnswer(answer);
        return Start();
    }
};

TEST_F(FrameAppendFullProjectTest, AnAppendToAFullProjectIsToldBeforeTheRunMovesOn) {
    ASSERT_NO_FATAL_FAILURE(StartSplitRun());
    ASSERT_NO_FATAL_FAILURE(Control(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const std::vector<std::string> projects = ProjectsIn(Store());
    ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, ProjectFileIn(Store(), "Run_01", ".dap")));
    const auto sizes = UnitFileSizes("Run_01");

    // Given up at the notice: nothing starts and nothing is stored.
    ASSERT_NO_FATAL_FAILURE(ContinueTest());
    std::vector<std::string> boxes = StartAppending(platform::IDNO);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind(kFullNotice, 0), 0u) << boxes[1];
    EXPECT_FALSE(IsRunActive());
    EXPECT_EQ(UnitFileSizes("Run_01"), sizes);
    EXPECT_EQ(ProjectsIn(Store()), projects);

    // Agreed: the run goes on in the next project, as the notice said.
    boxes = StartAppending(platform::IDYES);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind(kFullNotice, 0), 0u) << boxes[1];
    ASSERT_TRUE(IsRunActive());
    EXPECT_TRUE(ProcessEventsUntil([&] { return ProjectName() != "Run_01"; }, 30000));
    ASSERT_NO_FATAL_FAILURE(Control(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

} // namespace
