// A run whose split finds no storage path for its next project goes on in
// its own project: the user is told once a run, with the path and what it
// lacks; a remote run shows no box and logs it.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "RemotePacketCollector.h"

#include "acquisition/DataForwardServer.h"
#include "acquisition/RemotePacket.h"
#include "model/AppSettings.h"
#include "model/DebugLogFiles.h"
#include "platform/RegistryProfile.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

#include <fstream>
#include <iterator>

namespace {

constexpr const char* kNameFailed = "获取自动命名路径失败!";
// Automatic names in a storage path that does not exist, split every second.
class FrameNameFailureTest : public FrameRunTest {
protected:
    // In the scratch folder: nothing another run left can make it exist.
    std::string NoStore() const { return m_scratch.File("Missing/qv-store"); }

    const char* ExtraSettings() const override { return "OutControlEnable=1\n"; }
    void PrepareProgram() override {
        StorageRuleSettings rule;
        rule.nFilePathCount = 1;
        CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, NoStore());
        CopyToField(rule.szProjectName, STORAGE_NAME_SIZE, "Run");
        rule.bAutoName = 1;
        rule.bSetSave = 1;
        rule.StoreType = STORE_BY_SECONDS;
        rule.StoreValue = 1;
        SaveStorageRule(AppRegistryProfile(), rule);
    }
    void TearDown() override {
        g_bOutDebugInfo = false;
        FrameRunTest::TearDown();
    }

    // The texts of the naming boxes from index on.
    std::vector<std::string> NameBoxes(std::size_t from) const { return BoxesFrom(from, kNameFailed); }

    // Three split periods and more of a continuous run.
    bool StoreThreeSeconds() {
        return ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 350; }, 60000);
    }

    PacketCollector m_client;
};

TEST_F(FrameNameFailureTest, ARunIsToldOnceWithThePathAndWhatItLacks) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Kept/Kept.dap")), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    for (int run = 1; run <= 2; ++run) {
        const std::size_t boxes = m_boxes.Records().size();
        if (run == 2)
            m_boxes.QueueAnswer(platform::IDYES); // add the run to the project, if asked
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE)) << "run " << run;
        ASSERT_TRUE(StoreThreeSeconds()) << "run " << run;
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
        const std::vector<std::string> told = NameBoxes(boxes);
        ASSERT_EQ(told.size(), 1u) << "run " << run;
        EXPECT_NE(told[0].find("存储路径" + NoStore() + "无法访问"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(m_scratch.File("Kept/Kept.dap")), std::string::npos) << told[0];
        EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, "Kept");
    }
}

// With the shipped settings (no debug output) the log keeps it, and the
// status bar shows it.
TEST_F(FrameNameFailureTest, ARemoteRunShowsNoBoxAndLogsIt) {
    // The program's logs are kept beside its settings, in the scratch folder.
    const std::string log = m_scratch.File("Sample.txt");
    ASSERT_TRUE(m_client.Connect(CDataForwardServer::kDefaultPort));
    ASSERT_EQ(m_client.Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    const std::size_t boxes = m_boxes.Records().size();
    ASSERT_EQ(m_client.Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    ASSERT_TRUE(StoreThreeSeconds());
    ASSERT_EQ(m_client.Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_boxes.Records().size(), boxes);
    EXPECT_TRUE(m_frame->GetStatusText().startsWith(QString::fromUtf8(kNameFailed)))
        << m_frame->GetStatusText().toStdString();
    // The paths give way, never the cause; in a wider window what became of
    // the run shows too.
    m_frame->showNormal();
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        m_frame->resize(size);
        QApplication::processEvents();
        const QLabel* label = m_frame->statusBar()->findChildren<QLabel*>().value(0);
        ASSERT_NE(label, nullptr);
        const QString shown = label->text();
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(kNameFailed))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8("存储路径…/"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8("/qv-store无法访问（不存在或没有权限）")))
            << shown.toStdString();
        if (size.width() >= 1280)
            EXPECT_TRUE(shown.endsWith(QString::fromUtf8("/NetCtrl.dap中。"))) << shown.toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
            << shown.toStdString();
    }

    std::ifstream file(log, std::ios::binary);
    const std::string text = platform::GbkToUtf8(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    // Other programs beside this one log their own runs' failures there.
    const std::string told = "本次采样继续存储在项目" + m_scratch.File("Projects/NetCtrl/NetCtrl.dap");
    std::size_t count = 0;
    for (std::size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;
    EXPECT_NE(text.find(NoStore()), std::string::npos);
}

} // namespace
