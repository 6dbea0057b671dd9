// Texts of the frame's menus and of the views opened from its window menu:
// the table display modes' status-bar prompts (from the 查看 menu and from
// the table's own menu), 表格属性 in the 设置 menu, the history view's colour
// page and its bitmap export given no file name.
#include "FrameRunFixture.h"

#include "app/DataViews.h"
#include "project/OpenViewCounters.h"
#include "views/history/HistoryViewWidget.h"
#include "views/history/PropHistoryViewSheet.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

class FrameViewTextsTest : public FrameRunTest {};

TEST_F(FrameViewTextsTest, TableDisplayModesPromptInTheStatusBar) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    ASSERT_EQ(CTableViewWidget::TableViews().size(), 1u);
    CTableViewWidget* table = CTableViewWidget::TableViews().front();
    std::unique_ptr<QMenu> context(table->BuildContextMenu(nullptr));
    const struct {
        int id;
        const char* prompt;
    } modes[] = {
        {ID_TABLE_SHOW_BALANCE_STATE, "显示平衡状态"}, {ID_TABLE_SHOW_BALANCE_VALUES, "显示平衡结果"},
        {ID_TABLE_SHOW_MEASURED, "显示测量数据"},      {ID_TABLE_SHOW_ROSETTE, "显示应变花值"},
        {ID_TABLE_SHOW_HISTORY, "显示历史数据"},       {ID_TABLE_SHOW_RESIDUAL_STRESS, "显示焊接残余应力"},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.id);
        // The 查看 menu's item, highlighted.
        QAction* item = m_frame->GetAction(mode.id);
        ASSERT_NE(item, nullptr);
        m_frame->statusBar()->clearMessage();
        item->showStatusText(m_frame);
        EXPECT_EQ(m_frame->statusBar()->currentMessage().toStdString(), mode.prompt);
        // The table's own menu says the same over the table.
        const QList<QAction*> items = context->actions();
        const auto own = std::find_if(items.begin(), items.end(),
                                      [&](QAction* a) { return a->data().toInt() == mode.id; });
        if (own == items.end())
            continue; // the residual stress is only in the 查看 menu
        m_frame->statusBar()->clearMessage();
        (*own)->showStatusText(table);
        EXPECT_EQ(m_frame->statusBar()->currentMessage().toStdString(), mode.prompt);
    }
}

// A right click on the table window: a display mode of its menu, highlighted,
// says the mode's prompt in the main window's status bar.
TEST_F(FrameViewTextsTest, TheTablesOwnMenuPromptsInTheStatusBar) {
    // A stored run: the measured and history modes are offered.
    FindCasesAndPrepareProject();
    StoreTimedRun(3);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    ASSERT_NE(m_frame->GetActiveTableView(), nullptr);
    CTableViewWidget* table = m_frame->GetActiveTableView()->GetTable();
    std::map<int, std::string> prompts; // command -> the status bar's text
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        shown = true;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isEnabled())
                continue;
            m_frame->statusBar()->clearMessage();
            menu->setActiveAction(action); // as the pointer or an arrow key does
            prompts[action->data().toInt()] = m_frame->statusBar()->currentMessage().toStdString();
        }
        menu->close();
    });
    const QPoint at(20, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->mapToGlobal(at));
    QApplication::sendEvent(table, &click);
    ASSERT_TRUE(shown) << "the table's menu";
    const std::map<int, std::string> expected = {
        {ID_TABLE_SHOW_BALANCE_STATE, "显示平衡状态"}, {ID_TABLE_SHOW_BALANCE_VALUES, "显示平衡结果"},
        {ID_TABLE_SHOW_MEASURED, "显示测量数据"},      {ID_TABLE_SHOW_ROSETTE, "显示应变花值"},
        {ID_TABLE_SHOW_HISTORY, "显示历史数据"},
    };
    ASSERT_TRUE(prompts.count(ID_TABLE_SHOW_MEASURED) && prompts.count(ID_TABLE_SHOW_HISTORY));
    for (const auto& [id, prompt] : expected)
        if (prompts.count(id) != 0)
            EXPECT_EQ(prompts[id], prompt) << "item " << id;
}

TEST_F(FrameViewTextsTest, TablePropertiesStandInTheSettingsMenu) {
    QAction* item = MenuItem("设置", ID_TABLE_PROPERTIES);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "表格属性(A)");
}

TEST_F(FrameViewTextsTest, HistoryColourPageAndBitmapWithoutAName) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    CHistoryViewWidget& view = *CHistoryViewWidget::HistoryViews().front();
    QStringList labels;
    view.runPropertySheet = [&labels](CPropHistoryViewSheet& sheet) {
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            labels << label->text();
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(TriggerContextItem(view, ID_CURVE_PROPERTIES));
    // Every band's curve is drawn in the one data-line colour.
    EXPECT_TRUE(labels.contains(QString::fromUtf8("数据线"))) << labels.join(' ').toStdString();
    EXPECT_FALSE(labels.contains(QString::fromUtf8("曲线一")));

    // 另存为位图 with the file dialog cancelled.
    m_frame->SetFileChooser(
        [](bool, const std::string&, const std::string&, const std::string&, std::string& path) {
            path.clear();
            return false;
        });
    const std::size_t before = m_boxes.Records().size();
    ASSERT_TRUE(TriggerContextItem(view, ID_SAVE_AS_BITMAP));
    const auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().text, "获取文件名失败!");
}

} // namespace
