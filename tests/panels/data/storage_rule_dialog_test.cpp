// Offscreen tests of the storage-rule dialog: the controls it fills, the
// refusals it shows and keys that must not close it.
#include "panels/data/DlgStorageRule.h"

#include "platform/Message.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Fixture: each test gets a fresh dialog and a message-box recorder that collects, in order, every
// refusal text the dialog shows.
class StorageRuleDialogTest : public ::testing::Test {
protected:
    // Runs once per suite and creates a QApplication only when none exists, so suites in the same
    // binary share one. The argc and argv statics must outlive the application, which keeps
    // references to them.
    static void SetUpTestSuite() {
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "datafiles_ui_tests";
            static char* argv[] = {name, nullptr};
            static QApplication* app = new QApplication(argc, argv);
            (void)app;
        }
        platform::SetUiThread();
    }

    // Seeds a rule with numbering on, start 7 and length 3, and one save path "/data", and passes
    // two trigger channels, 0 and 17. OnInitDialog comes last so the controls are filled from
    // everything set before it.
    void Open(int sampleMode) {
        StorageRuleSettings rule;
        CopyToField(rule.szProjectName, STORAGE_NAME_SIZE, "Test");
        rule.bNumStoring = 1;
        rule.iStartNum = 7;
        rule.iNumDefaultLength = 3;
        rule.nFilePathCount = 1;
        CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, "/data");
        SampleSettings settings;
        settings.nSampleMode = sampleMode;
        dialog.SetStorageRule(rule);
        dialog.SetSampleParams(settings);
        dialog.SetTriggerChannels({0, 17});
        dialog.OnInitDialog();
    }

    // Looks a child up by object name. A missing widget fails the test with its name but still
    // returns null, so the caller's next dereference crashes that test.
    template <class W> W* Find(const char* name) {
        W* widget = dialog.findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Keeps only the texts of the recorded boxes, so a test can compare the whole sequence of
    // refusals with one vector.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& record : boxes.Records())
            texts.push_back(record.text);
        return texts;
    }

    // Members are built in declaration order and destroyed in reverse, so the recorder exists
    // before the dialog and outlives it.
    platform::MessageBoxRecorder boxes;
    CDlgStorageRule dialog;
};

// In single-sample mode the start number 7, padded to length 3, reads "007", and the example name
// joins the project name and that number with an underscore. The trigger controls are disabled
// outside continuous mode, and split size stays disabled because splitting is off.
TEST_F(StorageRuleDialogTest, ShowsTheRecordAndLocksTriggerOutsideContinuousMode) {
    Open(SAMPLE_MODE_SINGLE);
    EXPECT_EQ(Find<QLineEdit>("startNumber")->text(), "007");
    EXPECT_EQ(Find<QLabel>("example")->text(), "Test_007");
    EXPECT_EQ(Find<QListWidget>("paths")->count(), 2) << "the path and the empty item";
    // Item 1 is the second channel passed in, 17, shown in the dialog's channel-name form.
    EXPECT_EQ(Find<QComboBox>("triggerChannel")->itemText(1), "01-02-02");
    EXPECT_FALSE(Find<QCheckBox>("triggerOn")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("splitSize")->isEnabled()) << "split is off";
}

// Continuous mode enables the trigger controls. Each refusal must record one message and leave the
// dialog open.
TEST_F(StorageRuleDialogTest, RefusalsKeepTheDialogOpenAndOkReturnsTheRule) {
    Open(SAMPLE_MODE_CONTINUOUS);
    auto* size = Find<QLineEdit>("splitSize");
    // 3000 is refused when editing finishes, and the field returns to 100, its previous value.
    size->setText("3000");
    emit size->editingFinished();
    EXPECT_EQ(size->text(), "100") << "the previous size is put back";

    // With numbering as the only naming part, unticking it is undone. Once time naming is on,
    // numbering can be turned off.
    Find<QCheckBox>("numberOn")->click();
    EXPECT_TRUE(Find<QCheckBox>("numberOn")->isChecked()) << "the only naming part stays on";
    Find<QCheckBox>("timeOn")->click();
    EXPECT_FALSE(Find<QCheckBox>("numberOn")->isChecked());

    // The dialog is shown so that isVisible tells whether OK closed it. Trigger is on but no
    // channel is chosen, so the first OK is refused and records the second message.
    dialog.show();
    Find<QCheckBox>("triggerOn")->setChecked(true);
    Find<QPushButton>("ok")->click();
    EXPECT_TRUE(dialog.isVisible());
    // Item 1 picks channel 17 and the threshold is 2.5, so the second OK accepts the dialog and
    // hides it.
    Find<QComboBox>("triggerChannel")->setCurrentIndex(1);
    Find<QLineEdit>("threshold")->setText("2.5");
    Find<QPushButton>("ok")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Messages(), (std::vector<std::string>{STORAGE_SPLIT_TOO_BIG, STORAGE_NO_TRIGGER_CHANNEL}));

    // GetStorageRule returns the accepted values: split size 100, time naming on, numbering off,
    // and trigger on channel 17 at 2.5.
    StorageRuleSettings out;
    dialog.GetStorageRule(out);
    EXPECT_EQ(out.StoreValue, 100);
    EXPECT_EQ(out.bTimeStoring, 1);
    EXPECT_EQ(out.bNumStoring, 0);
    EXPECT_EQ(out.bTrigSave, 1);
    EXPECT_EQ(out.nTrigChan, 17);
    EXPECT_FLOAT_EQ(out.fTrigValue, 2.5f);
}

TEST_F(StorageRuleDialogTest, EditorCoversTheCurrentRowWithTheButtonAtItsRightEnd) {
    Open(SAMPLE_MODE_SINGLE);
    dialog.resize(480, 520);
    dialog.show();
    auto* list = Find<QListWidget>("paths");
    auto* editor = Find<QLineEdit>("pathEditor");
    auto* browse = Find<QPushButton>("browse");
    // The item rect and viewport width are read fresh on each call, so the same check covers a
    // change of row and a resize.
    const auto expectOverRow = [&](int row) {
        const QRect item = list->visualItemRect(list->item(row));
        const int width = list->viewport()->width();
        EXPECT_EQ(editor->geometry(), QRect(0, item.top(), width - browse->width(), item.height()))
            << "row " << row;
        // QRect::right() is left + width - 1, so a button flush with the viewport edge has its
        // right at width - 1.
        EXPECT_EQ(browse->geometry().right(), width - 1) << "row " << row;
        EXPECT_EQ(browse->geometry().top(), item.top()) << "row " << row;
    };
    expectOverRow(0);
    EXPECT_EQ(editor->text(), "/data");
    // Row 1 is the empty trailing item. Moving there must move the editor, and widening the dialog
    // must refit it.
    list->setCurrentRow(1);
    expectOverRow(1);
    dialog.resize(640, 520);
    expectOverRow(1);
}

// Return, Enter and Escape sent to the dialog itself must neither accept nor reject it.
TEST_F(StorageRuleDialogTest, EnterAndEscapeLeaveItOpen) {
    Open(SAMPLE_MODE_SINGLE);
    dialog.show();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        EXPECT_TRUE(dialog.isVisible()) << key;
    }
    auto* editor = Find<QLineEdit>("pathEditor");
    Find<QListWidget>("paths")->setCurrentRow(1);
    // setText does not emit textEdited, so the signal is emitted by hand to mark the text as
    // edited before Enter is sent.
    editor->setText("/more");
    emit editor->textEdited("/more");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the editor on the empty row must raise the item count from 2 to 3 while the dialog
    // stays open.
    QApplication::sendEvent(editor, &enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Find<QListWidget>("paths")->count(), 3) << "Enter in the editor commits the item";
}

} // namespace
