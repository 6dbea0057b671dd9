// The test-function dialogs the frame's commands open: the event-sampling
// schedule kept in its file with the options in the profile.
#include <gtest/gtest.h>

#include "FrameCommandIds.h"
#include "ModalDialogSupport.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/QV7411N_NewFrameApp.h"
#include "model/AppSettings.h"
#include "model/RunFlags.h"
#include "panels/run/DlgSampleEvent.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/RegistryProfile.h"
#include "platform/Time.h"
#include "project/SampleEventSchedule.h"
#include "widgets/MSFlexGrid.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Each test gets its own scratch program folder and a message-box recorder, and starts a freshly
// initialised app whose main frame it drives through command ids.
class FrameTestFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A Qt application object has to exist before the app creates any widgets.
        EnsureQtApplication();
        m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
        // A failed start ends the test here with m_frame still null, which is why TearDown checks
        // it before closing the frame.
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->GetMainFrame();
    }
    void TearDown() override {
        // The second half of the test sets this global to 1. Resetting it keeps a later test in
        // the same process from starting in the sampling state.
        g_bSampling = 0;
        if (m_frame != nullptr)
            m_frame->close();
        m_app->ExitInstance();
    }

    // Members are built in declaration order and destroyed in reverse, so the scratch folder and
    // the box recorder outlive the app that uses them.
    ShellScratch m_scratch;
    platform::MessageBoxRecorder m_boxes;
    std::unique_ptr<CQV7411N_NewFrameApp> m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrameTestFunctionsTest, EventScheduleIsKeptInItsFileAndTheOptionsInTheProfile) {
    // A time one day ahead of now, since OLE dates count in days. The same formatted string is
    // typed into the dialog and compared with what the file reads back, so the round trip only has
    // to hold at the format's precision.
    const std::string tomorrow = FormatEventTime(platform::NowOleDate() + 1.0);
    // The lambda fills in the dialog when it opens modally under the RunCommand call below.
    // Control ids are used as they stand.
    WhenModal<CDlgSampleEvent>([&](CDlgSampleEvent& dialog) {
        Control<QLineEdit>(dialog, 1078)->setText(QString::fromStdString(tomorrow));
        Control<QLineEdit>(dialog, 1081)->setText("10");
        Control<QLineEdit>(dialog, 1084)->setText("5");
        Click(dialog, 1080); // 添加
        // Adding the same time a second time must be refused. That is why exactly one event is
        // read back and the last recorded box is checked.
        Click(dialog, 1080); // the same time again
        auto* loop = Control<QComboBox>(dialog, 1022);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. The
        // test emits it so the dialog's handler runs.
        loop->setCurrentIndex(1);
        emit loop->activated(1);
        // Closing with control 1 is what lets the schedule reach its file and the options reach
        // the profile, both checked below.
        Click(dialog, 1);
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_SAMPLE_EVENT_SETTINGS));
    ASSERT_FALSE(m_boxes.Records().empty());
    EXPECT_EQ(m_boxes.Records().back().text, "输入时间无效!\n该事件/时间已存在!");
    // Profile writes may still be cached. Flushing makes the file on disk hold them before it is
    // read directly.
    platform::FlushProfileCache();
    std::vector<SampleEvent> events;
    ReadSampleEventFile(m_scratch.File("SampleEvent.INI"), events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(FormatEventTime(events[0].dTriggerTime), tomorrow);
    EXPECT_EQ(events[0].nInterval, 10);
    EXPECT_EQ(events[0].nSampleCount, 5);
    // The default -1 tells a missing key apart from a stored 0 or 1. Here 1 is the loop index
    // chosen above.
    EXPECT_EQ(AppRegistryProfile().GetProfileInt("OPC_SERVER", "OpcLoopMode", -1), 1);
    EXPECT_EQ(AppRegistryProfile().GetProfileInt("OPC_SERVER", "EventMode", -1), 0);

    // Opened again, the schedule shows; while a run samples it can only be cancelled.
    g_bSampling = 1;
    // These start opposite to the expected values, so a handler that never ran fails the test.
    int rows = 0;
    bool addEnabled = true, okEnabled = true;
    WhenModal<CDlgSampleEvent>([&](CDlgSampleEvent& dialog) {
        // The grid's row count is read while the dialog is open. With the single stored event it
        // is expected to be 2.
        rows = dialog.GetTable()->GetRows();
        addEnabled = Control<QPushButton>(dialog, 1080)->isEnabled();
        okEnabled = Control<QPushButton>(dialog, 1)->isEnabled();
        // Control 2 is the way out because the OK button is disabled while sampling.
        Click(dialog, 2);
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_SAMPLE_EVENT_SETTINGS));
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(addEnabled);
    EXPECT_FALSE(okEnabled);
}

} // namespace
