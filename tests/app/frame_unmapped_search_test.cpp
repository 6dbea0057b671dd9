// A controller that "MapCfg.ini" gives no number is never given one: the
// case search names it and where to number it, finds the numbered ones, and
// a client's search does not count it. A damaged file that was kept aside
// leaves every controller without a number.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "RemotePacketCollector.h"

#include "acquisition/CaseSearch.h"
#include "acquisition/DataForwardServer.h"
#include "acquisition/RemotePacket.h"

namespace {

// The units a client's search reports, after their count; the search shows no box.
std::vector<std::int32_t> RemoteSearchUnits(const platform::MessageBoxRecorder& boxes) {
    PacketCollector client;
    EXPECT_TRUE(client.Connect(CDataForwardServer::kDefaultPort));
    const std::size_t before = boxes.Records().size();
    const ReceivedPacket found = client.Command("QVDAS_FINDCASE", kRemoteFindCase);
    EXPECT_EQ(boxes.Records().size(), before) << "no box on the remote path";
    std::vector<std::int32_t> units;
    for (std::size_t i = 0; i < found.payload.size() / 4; ++i)
        units.push_back(found.IntAt(static_cast<int>(i)));
    return units;
}

class FrameUnmappedSearchTest : public FrameRunTest {
protected:
    const char* ExtraSettings() const override { return "OutControlEnable=1\n"; }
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
    EXPECT_EQ(RemoteSearchUnits(m_boxes), std::vector<std::int32_t>{0});
}

// One controller numbered, the other's number empty, text or negative: the
// one without a number is named, and only the numbered one's unit is found.
class FrameHalfMappedSearchTest : public FrameRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    const char* ExtraSettings() const override { return "OutControlEnable=1\n"; }
    const char* MapText() const override {
        m_map = std::string("[127.0.0.2]\r\nMapID=") + GetParam() + "\r\n[127.0.0.3]\r\nMapID=1\r\n";
        return m_map.c_str();
    }
    mutable std::string m_map;
};

TEST_P(FrameHalfMappedSearchTest, TheSearchNamesTheControllerWithoutANumberAndFindsTheOther) {
    const std::size_t boxes = m_boxes.Records().size();
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    const auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), boxes + 2);
    EXPECT_EQ(records[boxes].text,
              "以下控制器没有映射机号：127.0.0.2\n请在“设置 > 控制器映射”中为各控制器设置机号。");
    // 127.0.0.3 is machine 2; the two units of 127.0.0.2 are nowhere.
    EXPECT_EQ(records[boxes + 1].text, std::string(kFoundCasesTitle) + "\n02-01  ");
    EXPECT_EQ(g_nCaseCount, 1);
    EXPECT_EQ(RemoteSearchUnits(m_boxes), (std::vector<std::int32_t>{1, 8}));
}

INSTANTIATE_TEST_SUITE_P(EmptyTextOrNegative, FrameHalfMappedSearchTest, ::testing::Values("", "abc", "-1"));

} // namespace
