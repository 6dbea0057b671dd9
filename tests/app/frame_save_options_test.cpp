// 另存为文本 of a history window over a stored run, through the real save
// options: decimation asked for with an empty or zero step is refused in the
// dialog, and no file is written; with two cursors the range between them
// can be chosen and is what is written.
#include "FrameRunFixture.h"

#include "panels/data/DlgSaveDataOption.h"
#include "project/OpenViewCounters.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Adds nothing to FrameRunTest; each test below sets its own file chooser before driving a save or
// an export prompt.
class FrameSaveOptionsTest : public FrameRunTest {};

TEST_F(FrameSaveOptionsTest, DecimationWithoutAStepIsRefusedAndNothingIsExported) {
    FindCasesAndPrepareProject();
    StoreTimedRun(9);
    const std::string exported = m_scratch.File("history.txt");
    // The chooser answers every save prompt with the export path and cancels any open prompt,
    // since it returns the save flag as its answer.
    m_frame->SetFileChooser(
        [&](bool save, const std::string&, const std::string&, const std::string&, std::string& path) {
            path = exported;
            return save;
        });
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));

    // An empty step and two spellings of zero are tried, so a zero written with more digits must
    // be refused as well.
    const char* steps[] = {"", "0", "000"};
    std::vector<std::string> refusals;
    bool stayedOpen = true;
    // The handler runs while the modal dialog is up: it adds the first offered channel so the step
    // is the only thing left to refuse, then accepts once per step.
    WhenModal<CDlgSaveDataOption>(m_frame, [&](CDlgSaveDataOption& dialog) {
        auto* available = dialog.findChild<QListWidget*>("available");
        if (available != nullptr && available->count() > 0)
            available->item(0)->setSelected(true);
        if (auto* add = dialog.findChild<QPushButton*>("add"))
            add->click();
        if (auto* decimate = dialog.findChild<QCheckBox*>("decimate"))
            decimate->setChecked(true);
        for (const char* step : steps) {
            if (auto* edit = dialog.findChild<QLineEdit*>("step"))
                edit->setText(step);
            dialog.accept();
            // The latest message box's text, or empty if none has been shown yet; after each
            // refused accept the dialog must still be visible.
            refusals.push_back(m_boxes.Records().empty() ? "" : m_boxes.Records().back().text);
            stayedOpen = stayedOpen && dialog.isVisible();
        }
        // Rejecting ends the dialog, so the save goes no further and the check below finds no file
        // written.
        dialog.reject();
    });
    QAction* save = MenuItem("文件", ID_SAVE_AS_TEXT);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    save->trigger();

    ASSERT_EQ(refusals.size(), std::size(steps));
    for (std::size_t i = 0; i < refusals.size(); ++i)
        EXPECT_EQ(refusals[i], "请确认输入间隔点数的正确性!") << '"' << steps[i] << '"';
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(std::filesystem::exists(exported));
}

// Two cursors in a history window: "光标选定的数据" is offered, stays chosen,
// and the file holds the samples under and between the cursors.
TEST_F(FrameSaveOptionsTest, TwoCursorsExportTheSamplesBetweenThem) {
    FindCasesAndPrepareProject();
    StoreTimedRun(9);
    std::string exported;
    m_frame->SetFileChooser(
        [&](bool save, const std::string&, const std::string&, const std::string&, std::string& path) {
            path = exported;
            return save;
        });
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget& view = *CHistoryViewWidget::HistoryViews().front();
    view.RefreshWorld();
    ASSERT_TRUE(TriggerContextItem(view, ID_DOUBLE_CURSOR));
    CHistoryViewModel& model = view.Model();
    // Cursor type 2 is what the double-cursor item leaves; each cursor is moved only while it is
    // the active one, so the active index is set before each move.
    ASSERT_EQ(model.m_nCursorType, 2);
    model.m_nActiveCursor = 1;
    ASSERT_TRUE(model.MoveCursorByKey(6));
    model.m_nActiveCursor = 0;
    ASSERT_TRUE(model.MoveCursorByKey(3));

    // 另存为文本 with the first offered channel and the data range asked for
    // (-1: as the dialog shows it); shown: the range the dialog showed.
    int shown = -1;
    // Each call drives one 另存为文本: the handler notes which range radio the dialog opens on, checks
    // the wanted one if enabled, adds the first channel and accepts; the written file's lines come
    // back.
    const auto saveText = [&](int range, const std::string& name) {
        bool offered = false;
        WhenModal<CDlgSaveDataOption>(m_frame, [&, range](CDlgSaveDataOption& dialog) {
            // shown is captured by reference, so the range seen by one call stays readable after
            // it; the last checked radio wins.
            for (int r = 0; r < 3; ++r)
                if (auto* radio = dialog.findChild<QRadioButton*>(QString("range%1").arg(r)))
                    shown = radio->isChecked() ? r : shown;
            auto* choice = dialog.findChild<QRadioButton*>(QString("range%1").arg(range < 0 ? shown : range));
            offered = choice != nullptr && choice->isEnabled();
            if (offered)
                choice->setChecked(true);
            auto* available = dialog.findChild<QListWidget*>("available");
            if (available != nullptr && available->count() > 0)
                available->item(0)->setSelected(true);
            if (auto* add = dialog.findChild<QPushButton*>("add"))
                add->click();
            dialog.accept();
        });
        // Set before the trigger, because the chooser reads exported by reference only when the
        // save asks for a path.
        exported = m_scratch.File(name);
        QAction* save = MenuItem("文件", ID_SAVE_AS_TEXT);
        EXPECT_TRUE(save != nullptr && save->isEnabled());
        if (save != nullptr)
            save->trigger();
        EXPECT_TRUE(offered) << "range " << range;
        return GbkLines(exported);
    };
    const std::vector<std::string> all = saveText(0, "all.txt");
    // Two header lines, then one line per stored set: 2 + 9 = 11.
    ASSERT_EQ(all.size(), 2u + 9u);
    const std::vector<std::string> between = saveText(2, "cursors.txt");
    const std::vector<std::string> expected(all.begin() + 2 + 3, all.begin() + 2 + 7);
    ASSERT_EQ(between.size(), 2u + expected.size());
    EXPECT_EQ(std::vector<std::string>(between.begin() + 2, between.end()), expected);
    // The next save offers the choice kept.
    EXPECT_EQ(saveText(-1, "again.txt"), between);
    // With range -1 the handler keeps whatever radio was checked, so shown equal to 2 means the
    // dialog opened on the cursor range.
    EXPECT_EQ(shown, 2);
}

TEST_F(FrameSaveOptionsTest, TheExportDialogOpensInTheFolderLastUsed) {
    FindCasesAndPrepareProject();
    std::vector<std::string> offered;
    const std::string other = m_scratch.File("else");
    // Four answers for four prompts: a file, a cancel, a file in another folder, another cancel.
    std::vector<std::string> answers{m_scratch.File("one.txt"), "", other + "/two.mat", ""};
    std::size_t next = 0;
    // The chooser records the folder each prompt opens in; an empty answer returns false, which
    // AskExportFileName reports as 0.
    m_frame->SetFileChooser(
        [&](bool, const std::string&, const std::string&, const std::string& folder, std::string& path) {
            offered.push_back(folder);
            path = answers[next++];
            return !path.empty();
        });
    std::string folder, title, extension;
    EXPECT_EQ(m_frame->AskExportFileName(0, folder, title, extension), 1);
    EXPECT_EQ(m_frame->AskExportFileName(3, folder, title, extension), 0) << "cancelled";
    EXPECT_EQ(m_frame->AskExportFileName(3, folder, title, extension), 1);
    EXPECT_EQ(m_frame->AskExportFileName(2, folder, title, extension), 0);
    // The first prompt opens in the project folder; the test then expects the program folder after
    // one.txt, the same folder again after a cancel, and the folder of two.mat last.
    EXPECT_EQ(offered,
              (std::vector<std::string>{m_frame->GetProjectState().m_strProjectFolder,
                                        m_scratch.ProgramFolder(), m_scratch.ProgramFolder(), other}));
}

} // namespace
