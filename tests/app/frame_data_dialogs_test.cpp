// The data dialogs reached from the frame's settings menu, driven as a user
// would: the storage rule edited in its dialog and kept in the profile.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>

#include "FrameCommandIds.h"
#include "ShellTestSupport.h"
#include "app/CommandStates.h"
#include "app/MainFrame.h"
#include "app/QV7411N_NewFrameApp.h"
#include "datafiles/VirtualChannelEdit.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/RunFlags.h"
#include "model/VirtualChannelFile.h"
#include "panels/channels/MsExternGrid.h"
#include "panels/data/DlgStorageRule.h"
#include "panels/data/DlgVirtualChannel.h"
#include "platform/MessageBox.h"
#include "platform/RegistryProfile.h"
#include "views/curve/DlgZeroSetting.h"

namespace {

// Each test starts a whole application on the scratch program folder in SetUp and ends it in
// TearDown, so profile writes and menu states do not carry over between tests. m_boxes collects
// the message boxes the program shows, and the tests read them back through Records().
class FrameDataDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A QApplication must exist before the application object creates its widgets.
        EnsureQtApplication();
        m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
        // If this fatal assertion fails, gtest skips the test body but still runs TearDown. That
        // is why TearDown checks m_frame for null before closing it.
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->GetMainFrame();
    }
    void TearDown() override {
        // The run flags are process-wide globals that outlive the application. Tests set them
        // directly, so they are cleared here even when a test stopped halfway.
        g_bSampling = 0;
        g_bSamplePaused = 0;
        if (m_frame != nullptr)
            m_frame->close();
        // ExitInstance comes first and the case tables are reset after it. The next test then
        // starts with no case online, which the first expectation of
        // VirtualChannelSettingsNeedAnOnlineCaseAndNoRun relies on.
        m_app->ExitInstance();
        ResetCaseTables();
    }

    // The action of a command in the named top-level menu, as the menu
    // shows it when it opens.
    QAction* MenuAction(const QString& menuTitle, int id) {
        // A top-level menu is matched by its exact text, accelerator marker included, for example
        // "设置(&S)".
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->menu() == nullptr || top->text() != menuTitle)
                continue;
            // Emitting aboutToShow lets the frame update the menu's items as it does when the user
            // opens it. Without it, the enabled state read by the tests could be stale.
            emit top->menu()->aboutToShow();
            for (QAction* item : top->menu()->actions()) {
                // Each command id is kept in the action's data, not in its text.
                if (item->data().toInt() == id)
                    return item;
            }
        }
        // Null is returned when no menu has the title or the menu has no item with the id; callers
        // assert on this.
        return nullptr;
    }

    // Members are destroyed in reverse order, so m_app goes before the box recorder and the
    // scratch folder it uses.
    ShellScratch m_scratch;
    platform::MessageBoxRecorder m_boxes;
    std::unique_ptr<CQV7411N_NewFrameApp> m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrameDataDialogsTest, StorageRuleFromTheSettingsMenuIsSavedOnOk) {
    QAction* action = MenuAction(QString::fromUtf8("设置(&S)"), ID_STORAGE_RULE);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromUtf8("数据存储规则(&R)"));
    // The flag is set directly, without a real run, to check that the command state follows it. It
    // is cleared before the dialog is opened.
    g_bSampling = 1;
    EXPECT_FALSE(m_frame->QueryCommandState(ID_STORAGE_RULE).m_bEnabled) << "not while a run samples";
    g_bSampling = 0;
    ASSERT_TRUE(m_frame->QueryCommandState(ID_STORAGE_RULE).m_bEnabled);

    // The callback is registered before the trigger that opens the dialog. It acts as the user and
    // closes the dialog with ok or cancel.
    WhenModal<CDlgStorageRule>(m_frame, [](CDlgStorageRule& dialog) {
        auto* prefix = dialog.findChild<QLineEdit*>("prefix");
        prefix->setText("Bridge");
        // QLineEdit::setText does not emit textEdited, so the test emits it itself to reach the
        // dialog's handler as typing would.
        emit prefix->textEdited("Bridge");
        // click() toggles the box. On a fresh profile it starts unticked, so bAutoName is saved as
        // 1.
        dialog.findChild<QCheckBox*>("autoName")->click();
        auto* editor = dialog.findChild<QLineEdit*>("pathEditor");
        editor->setText("/srv/runs");
        emit editor->textEdited("/srv/runs");
        dialog.findChild<QPushButton*>("ok")->click();
    });
    action->trigger();

    // The profile is checked twice: the raw keys of section "StorageRule", and the settings parsed
    // back by LoadStorageRule, whose path at index 0 is the edited one.
    platform::CRegistryProfile& profile = AppRegistryProfile();
    EXPECT_EQ(profile.GetProfileString("StorageRule", "ProjectName", ""), "Bridge");
    EXPECT_EQ(profile.GetProfileInt("StorageRule", "bAutoName", 0), 1);
    StorageRuleSettings saved;
    LoadStorageRule(profile, saved);
    EXPECT_EQ(StoragePath(saved, 0), "/srv/runs");

    // Reopening shows that the dialog loads the saved rule. Cancelling after an edit must leave
    // the profile untouched.
    WhenModal<CDlgStorageRule>(m_frame, [](CDlgStorageRule& dialog) {
        auto* prefix = dialog.findChild<QLineEdit*>("prefix");
        EXPECT_EQ(prefix->text(), "Bridge") << "the dialog opens on the frame's rule";
        prefix->setText("Other");
        emit prefix->textEdited("Other");
        dialog.findChild<QPushButton*>("cancel")->click();
    });
    action->trigger();
    EXPECT_EQ(profile.GetProfileString("StorageRule", "ProjectName", ""), "Bridge")
        << "cancel writes nothing";
}

TEST_F(FrameDataDialogsTest, StorageRuleOfAFreshProfileOpensWithTheRecordDefaults) {
    QAction* action = MenuAction(QString::fromUtf8("设置(&S)"), ID_STORAGE_RULE);
    ASSERT_NE(action, nullptr);
    WhenModal<CDlgStorageRule>(m_frame, [](CDlgStorageRule& dialog) {
        // A fresh profile gives prefix "Test", start number 0 and only the number part ticked.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("prefix")->text(), "Test");
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("dateOn")->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("timeOn")->isChecked());
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("numberOn")->isChecked());
        EXPECT_EQ(dialog.findChild<QLineEdit*>("startNumber")->text(), "0");
        // The example shows only the parts that are ticked: no date.
        EXPECT_EQ(dialog.findChild<QLabel*>("example")->text(), "Test_0");
        dialog.findChild<QPushButton*>("cancel")->click();
    });
    action->trigger();
}

// The prefix takes seven Chinese characters; at the eighth it says why it
// stops, beside the field and in its tool tip, and the rule keeps seven.
TEST_F(FrameDataDialogsTest, ThePrefixSaysWhyItTakesNoEighthChineseCharacter) {
    QAction* action = MenuAction(QString::fromUtf8("设置(&S)"), ID_STORAGE_RULE);
    ASSERT_NE(action, nullptr);
    const QString typed = QString::fromUtf8("桥梁静载试验一号");
    WhenModal<CDlgStorageRule>(m_frame, [&typed](CDlgStorageRule& dialog) {
        auto* prefix = dialog.findChild<QLineEdit*>("prefix");
        // Focus plus select-all makes the first typed key replace the default "Test" instead of
        // appending to it.
        prefix->setFocus();
        prefix->selectAll();
        for (const QChar c : typed) {
            // Each character goes in as its own key press carrying the text. The dialog's per-key
            // check then runs as for typing, which setText would bypass.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(prefix, &press);
        }
        // Per the shown message, each Chinese character counts 2 bytes against a 15-byte limit.
        // Seven characters make 14 bytes and fit; an eighth would make 16, so it is refused.
        EXPECT_EQ(prefix->text(), typed.left(7));
        const QString reason = QString::fromUtf8("最多15字节（一个汉字占2字节，最多7个汉字），不能再输入。");
        // QToolTip::text() is the tip shown at that moment, and the field's own tool tip must hold
        // the same reason.
        EXPECT_EQ(QToolTip::text(), reason) << "said beside the field at the refused key";
        EXPECT_EQ(prefix->toolTip(), reason);
        auto* editor = dialog.findChild<QLineEdit*>("pathEditor");
        editor->setText("/srv/runs");
        emit editor->textEdited("/srv/runs");
        dialog.findChild<QPushButton*>("ok")->click();
    });
    action->trigger();
    // Only the seven accepted characters reach the profile.
    EXPECT_EQ(AppRegistryProfile().GetProfileString("StorageRule", "ProjectName", ""), "桥梁静载试验一");
}

// 计算通道设置 is offered with a case online and no run: a run computes
// with the formulas it took at its start, so new ones must wait for its end.
TEST_F(FrameDataDialogsTest, VirtualChannelSettingsNeedAnOnlineCaseAndNoRun) {
    // Each call reopens the menu, so the enabled state is read again after the globals change.
    const auto offered = [this] {
        QAction* action = MenuAction(QString::fromUtf8("设置(&S)"), ID_VIRTUAL_CHANNEL_SETTINGS);
        return action != nullptr && action->isEnabled();
    };
    EXPECT_FALSE(offered()) << "no case online";
    // The flags are indexed by unit; only unit 0 is online.
    std::int32_t online[MAX_CASE_COUNT] = {};
    online[0] = 1;
    BuildCaseTablesFromOnlineFlags(online);
    EXPECT_TRUE(offered());
    struct Run {
        int sampling;
        int paused;
    };
    // Either flag alone is enough to withhold the command, and so are both together.
    for (const Run run : {Run{1, 0}, Run{0, 1}, Run{1, 1}}) {
        g_bSampling = run.sampling;
        g_bSamplePaused = run.paused;
        EXPECT_FALSE(offered()) << "sampling " << run.sampling << ", paused " << run.paused;
    }
    g_bSampling = 0;
    g_bSamplePaused = 0;
    EXPECT_TRUE(offered()) << "the run is over";
}

TEST_F(FrameDataDialogsTest, VirtualChannelsFromTheSettingsMenuAreKeptInTheDefaultFile) {
    std::int32_t online[MAX_CASE_COUNT] = {};
    online[0] = 1;
    BuildCaseTablesFromOnlineFlags(online);
    QAction* action = MenuAction(QString::fromUtf8("设置(&S)"), ID_VIRTUAL_CHANNEL_SETTINGS);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    bool refused = false;
    WhenModal<CDlgVirtualChannel>(m_frame, [&refused](CDlgVirtualChannel& dialog) {
        auto* formula = dialog.findChild<QLineEdit*>("formula");
        formula->setText("1");
        // The keypad keys are pressed through the dialog. The saved formula "1*3.1415926" shows
        // that × is stored as * and π as 3.1415926.
        dialog.PressKey("×");
        dialog.PressKey("π");
        dialog.findChild<QPushButton*>("add")->click();
        // The first apply happens while the row has no tag. The dialog staying visible is taken as
        // the refusal.
        dialog.findChild<QPushButton*>("apply")->click();
        refused = dialog.isVisible();
        auto* grid = dialog.findChild<CMsExternGrid*>("virtualChannels");
        // Row 1, column 2 of the grid is the tag, as the strTag read back below confirms.
        grid->SetTextMatrix(1, 2, "area");
        emit grid->CellChanged(1, 2);
        dialog.findChild<QPushButton*>("apply")->click();
    });
    action->trigger();
    EXPECT_TRUE(refused) << "a channel without a tag is refused";
    std::vector<std::string> texts;
    for (const auto& record : m_boxes.Records())
        texts.push_back(record.text);
    // The last box shown must be the empty-tag message.
    EXPECT_EQ(texts.back(), VIRTUAL_TAG_EMPTY) << "the only box the dialog shows";

    std::vector<VirtualChannelRecord> records;
    // The channels are read from "_VirChannel.PamNew" in the program folder; a non-zero return
    // means the read succeeded.
    ASSERT_NE(
        ReadVirtualChannelFile(m_frame->GetProjectState().GetProgramFilePath("_VirChannel.PamNew"), records),
        0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(RowOfRecord(records[0]).strFormula, "1*3.1415926");
    EXPECT_EQ(RowOfRecord(records[0]).strTag, "area");
    EXPECT_TRUE(m_frame->GetStatusText().endsWith("_VirChannel.PamNew"))
        << m_frame->GetStatusText().toStdString();
}

// "设置零点值" stays disabled in the menus; the frame's dialog opens on its
// zero table and gives the table back on OK only.
TEST_F(FrameDataDialogsTest, ZeroSettingCopiesTheFramesZeroTableInAndBackOnOk) {
    // The command is disabled in both its state and RunCommand, so the test opens the dialog
    // through OnZeroSetting directly.
    EXPECT_FALSE(m_frame->QueryCommandState(ID_ZERO_SETTING).m_bEnabled);
    EXPECT_FALSE(m_frame->RunCommand(ID_ZERO_SETTING));
    g_nCaseCount = 1;
    g_CaseList[0] = 2;
    g_nChannelCount = 16;
    // With unit 2 and channels 32 to 47 listed, zero-table entry 35 is the fourth channel. The
    // grid shows it at row 1, column 4.
    for (int i = 0; i < 16; ++i)
        g_ChannelList[i] = 32 + i;
    m_frame->GetZeroTable()[35] = 1.5f;

    const auto edit = [this](const char* text, bool ok) {
        WhenModal<CDlgZeroSetting>(m_frame, [text, ok](CDlgZeroSetting& dialog) {
            EXPECT_EQ(dialog.Grid()->item(1, 4)->text(), "1.500") << "the frame's value is shown";
            // Clicking the cell puts the editor on it, and editingFinished hands the typed value
            // back to the grid.
            emit dialog.Grid()->cellClicked(1, 4);
            dialog.Editor()->setText(text);
            emit dialog.Editor()->editingFinished();
            dialog.findChild<QPushButton*>(ok ? "ok" : "cancel")->click();
        });
        m_frame->OnZeroSetting();
    };
    edit("-2.25", false);
    EXPECT_FLOAT_EQ(m_frame->GetZeroTable()[35], 1.5f) << "cancel keeps the table";
    // The value is set again so the OK case does not depend on what the cancel case left.
    m_frame->GetZeroTable()[35] = 1.5f;
    edit("-2.25", true);
    EXPECT_FLOAT_EQ(m_frame->GetZeroTable()[35], -2.25f);
    // Entry 34 was never set and stays 0.0, so only the edited cell is written back.
    EXPECT_FLOAT_EQ(m_frame->GetZeroTable()[34], 0.0f);
}

} // namespace
