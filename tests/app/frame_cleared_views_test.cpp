// What the windows show around a start against two simulated cases: a table
// cleared by a change of the sampling frequency shows no value while the
// start asks about the project, and the status pane's project total grows
// with every set a run stores.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "project/OpenViewCounters.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <functional>
#include <set>
#include <string>

namespace {

// Answers the boxes as the recorder under it does, and runs a look at the
// windows while a box with the given text is up.
class BoxWatcher : public platform::MessageBoxHandler {
public:
    BoxWatcher(std::string text, std::function<void()> look)
        : m_text(std::move(text)), m_look(std::move(look)), m_previous(platform::GetMessageBoxHandler()) {
        platform::SetMessageBoxHandler(this);
    }
    ~BoxWatcher() override { platform::SetMessageBoxHandler(m_previous); }
    int Show(const std::string& text, const std::string& caption, platform::UINT flags) override {
        if (text == m_text)
            m_look();
        return m_previous->Show(text, caption, flags);
    }

private:
    std::string m_text;
    std::function<void()> m_look;
    platform::MessageBoxHandler* m_previous;
};

class FrameClearedViewsTest : public FrameRunTest {
protected:
    const char* ExtraSettings() const override { return kTwoFrequencies; }

    // The texts the table's view paints in the value cells of every unit.
    static std::set<std::string> PaintedValueTexts(CTableViewWidget& table) {
        const CTableData& data = table.Data();
        const QAbstractItemModel* model = table.Grid()->model();
        std::set<std::string> texts;
        for (int slot = 0; slot < static_cast<int>(std::size(kUnits)); ++slot)
            for (int ch = 0; ch < 16; ++ch) {
                const int row = data.ValueRowOfGroup(data.RowGroup(slot, ch));
                const int column = ch % data.ColumnsPerRow() + 1;
                texts.insert(model->data(model->index(row, column)).toString().toStdString());
            }
        return texts;
    }
};

// A stored run, the frequency changed in the sampling-parameter bar: the
// stored run went with the old frequency, the table is cleared, and the
// next start asks to overwrite. Meanwhile no cell shows a number.
TEST_F(FrameClearedViewsTest, ATableClearedByAFrequencyChangeShowsNoValueWhileTheStartAsks) {
    FindCasesAndPrepareProject();
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    ASSERT_EQ(CTableViewWidget::TableViews().size(), 1u);
    CTableViewWidget& table = *CTableViewWidget::TableViews().front();
    StoreTimedRun(3);
    ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 3);
    const std::set<std::string> stored = PaintedValueTexts(table);
    ASSERT_FALSE(stored.count("")) << "the table shows the stored run";

    ASSERT_NO_FATAL_FAILURE(ChangeFrequencyInTheBar());

    std::set<std::string> asking;
    bool asked = false;
    BoxWatcher watcher("没有建立新项目，是否覆盖当前的测试项目？", [&] {
        asked = true;
        asking = PaintedValueTexts(table);
    });
    m_boxes.QueueAnswer(platform::IDCANCEL);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(asked);
    EXPECT_FALSE(IsRunActive());
    for (const std::string& text : asking)
        EXPECT_TRUE(text.empty() || text == "------") << "a cell shows \"" << text << "\"";
    // Given up at the question, the table stays as cleared.
    for (const std::string& text : PaintedValueTexts(table))
        EXPECT_TRUE(text.empty() || text == "------") << "a cell shows \"" << text << "\"";
}

// During a run the status pane gives the project's total as it grows, set
// by set, not the total of the run's start.
TEST_F(FrameClearedViewsTest, TheProjectTotalGrowsWithEveryStoredSetDuringARun) {
    FindCasesAndPrepareProject();
    // No count limit; every reading of the clock is four seconds on.
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 0);
    auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
    m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    CSamplingControl& sampling = m_frame->GetSampling();
    std::set<int> shown;
    const QString prefix = QString::fromUtf8("当前项目数据总数:");
    ASSERT_TRUE(ProcessEventsUntil([&] {
        if (!IsRunActive())
            return false;
        const QString pane = m_frame->GetPaneText(901);
        if (!pane.startsWith(prefix))
            return false;
        const int total = pane.mid(prefix.size()).toInt();
        EXPECT_LE(total, sampling.m_nRunStoredCount.load()) << "no more than the run has stored";
        shown.insert(total);
        return shown.size() >= 3 && *shown.rbegin() >= 3;
    })) << "totals shown during the run: "
        << shown.size();
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const int total = m_frame->GetProjectState().m_nTotalDataCount;
    EXPECT_GE(total, *shown.rbegin());
    EXPECT_EQ(m_frame->GetPaneText(901), prefix + QString::number(total));
}

} // namespace
