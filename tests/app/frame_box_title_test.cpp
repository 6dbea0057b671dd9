// An instrument that names its own window title in its description file:
// the program's message boxes carry that title, as the window does.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include <string>

namespace {

class FrameBoxTitleTest : public FrameRunTest {
protected:
    static constexpr const char* kTitle = "桥梁健康监测系统";
    const char* ExtraSettings() const override { return "[SystemParam]\nWinTitle=桥梁健康监测系统\n"; }

    // The caption of the last box, which starts with the text.
    std::string CaptionOf(const std::string& text) const {
        const auto records = m_boxes.Records();
        for (auto record = records.rbegin(); record != records.rend(); ++record)
            if (record->text.rfind(text, 0) == 0)
                return record->caption;
        ADD_FAILURE() << "no box " << text;
        return {};
    }
};

// A box of the main window's own command and one of the project's questions
// before a run.
TEST_F(FrameBoxTitleTest, BoxesCarryTheTitleTheWindowShows) {
    ASSERT_EQ(m_frame->windowTitle().toStdString(), kTitle);

    m_frame->SetDeviceConnected(0);
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    EXPECT_EQ(CaptionOf("网络设备连接异常，新建工程失败！"), kTitle);

    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    StoreTimedRun(3);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    m_boxes.QueueAnswer(platform::IDCANCEL);
    Start();
    EXPECT_EQ(CaptionOf("没有建立新项目，是否追加数据到当前测试项目？"), kTitle);
    EXPECT_FALSE(IsRunActive());
}

} // namespace
