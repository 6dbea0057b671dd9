// A controller-number file that was damaged and kept aside leaves the
// controllers without numbers: the case search says so and where to give
// them one, instead of blaming the controllers' own settings.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

namespace {

class FrameUnmappedSearchTest : public FrameRunTest {
protected:
    const char* MapText() const override { return "garbage\x01\x02"; }
};

TEST_F(FrameUnmappedSearchTest, TheSearchSaysNoControllerIsMapped) {
    ASSERT_FALSE(platform::FileExists(m_mapFile)) << "the damaged file was kept aside";
    const std::size_t boxes = m_boxes.Records().size();
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    const auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), boxes + 1);
    const std::string& text = records[boxes].text;
    EXPECT_EQ(text.rfind("以下控制器没有映射机号：", 0), 0u) << text;
    EXPECT_NE(text.find("127.0.0.2"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.3"), std::string::npos) << text;
    EXPECT_NE(text.find("“设置 > 控制器映射”"), std::string::npos) << text;
    EXPECT_EQ(g_nCaseCount, 0);
}

// One controller numbered, the other not: the one without a number is named.
class FrameHalfMappedSearchTest : public FrameRunTest {
protected:
    const char* MapText() const override { return "[127.0.0.3]\r\nMapID=0\r\n"; }
};

TEST_F(FrameHalfMappedSearchTest, TheSearchNamesTheControllerWithoutANumber) {
    const std::size_t boxes = m_boxes.Records().size();
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    const auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), boxes + 1);
    EXPECT_EQ(records[boxes].text,
              "以下控制器没有映射机号：127.0.0.2\n请在“设置 > 控制器映射”中为各控制器设置机号。");
}

} // namespace
