// The history and bar windows' exports over a stored run of the simulated
// cases, from their own context menus and from the File menu while they
// are active: the save options offer the channels they show, and the file
// holds every stored sample. Every window's spreadsheet file is its text
// export under ".xls"; an identity conversion exports the stored values as
// they are. What was written is named in the status bar, the table window's
// picture too (its file name whole), and a failure leaves no earlier name
// there. The bar window's picture is its client area as it shows.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "MatDataReader.h"
#include "SmallDisk.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "datafiles/ExportTestSupport.h"
#include "datafiles/ExportTextWriter.h"
#include "datafiles/SaveDataOptions.h"
#include "model/ChannelNaming.h"
#include "model/RunFlags.h"
#include "model/ValueConversion.h"
#include "platform/Files.h"
#include "project/OpenViewCounters.h"
#include "views/bar/BarViewWidget.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kStored = 9;

class FrameGraphExportsTest : public FrameRunTest {
protected:
    void SetUp() override {
        FrameRunTest::SetUp();
        if (HasFatalFailure())
            return;
        FindCasesAndPrepareProject();
        StoreTimedRun(kStored);
        ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, kStored);
        m_frame->SetFileChooser([this](bool save, const std::string& filter, const std::string&,
                                       const std::string&, std::string& path) {
            m_filter = filter;
            path = m_scratch.File(m_exportName);
            return save;
        });
    }

    // The save options take the offered channels, every stored sample, one file.
    template <class Widget> void AnswerSaveOptions(Widget& view) {
        view.runSaveOptionsDialog = [this](const TableSavePreset& preset, TableSaveKind,
                                           SaveDataOptions& options) {
            m_offered = preset.items;
            options = SaveDataOptions{};
            options.nFileLayout = 1;
            for (int id : preset.items)
                options.nChannels[options.nChannelCount++] = id;
            return true;
        };
    }

    // As a right click does: the view's world read anew, then its menu.
    template <class Widget> static bool RightClickItem(Widget& view, int id) {
        view.RefreshWorld();
        return TriggerContextItem(view, id);
    }

    std::size_t ExportedLines() const { return exporttest::ReadLines(m_scratch.File(m_exportName)).size(); }

    // "另存为文本" from the view's context menu, then from the File menu
    // while it is active: each offers the channels and writes two heading
    // lines and every stored sample.
    template <class Widget>
    void ExpectTextExports(Widget& view, const std::vector<int>& channels, const std::string& name) {
        AnswerSaveOptions(view);
        m_exportName = name + "_menu.txt";
        ASSERT_TRUE(RightClickItem(view, ID_SAVE_AS_TEXT));
        EXPECT_EQ(m_offered, channels);
        EXPECT_EQ(ExportedLines(), 2u + kStored);

        m_offered.clear();
        m_exportName = name + "_file_menu.txt";
        QAction* saveText = MenuItem("文件", ID_SAVE_AS_TEXT);
        ASSERT_NE(saveText, nullptr);
        ASSERT_TRUE(saveText->isEnabled());
        saveText->trigger();
        EXPECT_EQ(m_offered, channels);
        EXPECT_EQ(ExportedLines(), 2u + kStored);
    }

    // The File menu's item, enabled, triggered.
    void TriggerFileItem(int command) {
        QAction* item = MenuItem("文件", command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }

    // Sample 4 of unit 0 holds these values in its first channels.
    void StoreInSample4(const std::vector<float>& values) {
        std::fstream file(m_scratch.File("Projects/Run/Run_0.dat"),
                          std::ios::in | std::ios::out | std::ios::binary);
        CaseSampleBlock block{};
        file.seekg(4 * std::streamoff(sizeof block));
        ASSERT_TRUE(file.read(reinterpret_cast<char*>(&block), sizeof block));
        std::copy(values.begin(), values.end(), block.fValues);
        file.seekp(4 * std::streamoff(sizeof block));
        ASSERT_TRUE(file.write(reinterpret_cast<const char*>(&block), sizeof block));
    }

    std::string m_exportName;
    std::string m_filter;
    std::vector<int> m_offered;
};

// From each window "另存为Excel文件" writes what its 另存为文本 writes, under
// ".xls" whatever extension was typed, offered as such, and named in the
// status bar; a text export typed with another extension is a ".txt".
TEST_F(FrameGraphExportsTest, EachWindowsSpreadsheetFileIsItsTextExport) {
    const struct {
        int window;
        int text;
        int sheet;
        const char* name;
        std::function<void()> answer;
    } windows[] = {
        {ID_NEW_HISTORY_WINDOW, ID_SAVE_AS_TEXT, ID_SAVE_AS_EXCEL, "history",
         [this] { AnswerSaveOptions(*CHistoryViewWidget::HistoryViews().front()); }},
        {ID_NEW_REALTIME_WINDOW, ID_SAVE_AS_TEXT, ID_SAVE_AS_EXCEL, "curve",
         [this] { AnswerSaveOptions(*CCurveViewWidget::CurveViews().front()); }},
        {ID_NEW_TABLE_WINDOW, ID_TABLE_SAVE_TEXT, ID_TABLE_SAVE_EXCEL, "table",
         [this] { AnswerSaveOptions(*m_frame->GetActiveTableView()->GetTable()); }},
        {ID_NEW_BAR_WINDOW, ID_SAVE_AS_TEXT, ID_SAVE_AS_EXCEL, "bar",
         [this] {
             CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
             ASSERT_TRUE(bars.Model().SetBars({2, 133}));
             AnswerSaveOptions(bars);
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(m_frame->RunCommand(w.window));
        w.answer();
        const std::string name = w.name;
        m_exportName = name + ".csv";
        TriggerFileItem(w.text);
        EXPECT_NE(m_filter.find("(*.txt)"), std::string::npos) << m_filter;
        EXPECT_FALSE(platform::FileExists(m_scratch.File(name + ".csv")));
        m_exportName = name + ".txt";
        EXPECT_EQ(ExportedLines(), 2u + kStored);
        EXPECT_FALSE(m_offered.empty());

        m_exportName = name + ".xlsx";
        TriggerFileItem(w.sheet);
        EXPECT_NE(m_filter.find("(*.xls)"), std::string::npos) << m_filter;
        EXPECT_FALSE(platform::FileExists(m_scratch.File(name + ".xlsx")));
        EXPECT_EQ(testrun::ReadBytes(m_scratch.File(name + ".xls")),
                  testrun::ReadBytes(m_scratch.File(name + ".txt")));
        EXPECT_EQ(m_frame->GetStatusText().toStdString(),
                  "已保存Excel文件: " + m_scratch.File(name + ".xls"));
    }
}

// In a 1024 x 768 window the status bar shows a written spreadsheet's name
// whole: the folder gives way.
TEST_F(FrameGraphExportsTest, AWrittenFilesNameShowsWholeInTheStatusBar) {
    m_frame->showNormal();
    m_frame->resize(1024, 768);
    std::string folder = "Projects";
    for (int i = 1; i <= 4; ++i)
        folder += "/a folder with a rather long name " + std::to_string(i);
    std::filesystem::create_directories(m_scratch.File(folder));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
    ASSERT_TRUE(bars.Model().SetBars({2, 133}));
    AnswerSaveOptions(bars);
    m_exportName = folder + "/strain of the third run.xls";
    TriggerFileItem(ID_SAVE_AS_EXCEL);
    ASSERT_EQ(m_frame->GetStatusText().toStdString(), "已保存Excel文件: " + m_scratch.File(m_exportName));
    QApplication::processEvents();
    const QLabel* label = m_frame->statusBar()->findChildren<QLabel*>().value(0);
    ASSERT_NE(label, nullptr);
    const QString shown = label->text();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("已保存Excel文件: "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/strain of the third run.xls")) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
        << shown.toStdString();
}

// The factory strain channel converts as an identity: its stored values come
// out as they are at three decimals in the text and spreadsheet files, and
// exactly in the MATLAB matrix.
TEST_F(FrameGraphExportsTest, AnIdentityConversionExportsTheStoredValuesAsTheyAre) {
    const std::vector<float> values = {-12000.0f, -2006.0f, 12345.5f, 0.25f};
    StoreInSample4(values);
    for (int id = 0; id < int(values.size()); ++id) {
        ChannelParamRecord& p = g_ChannelParams[id];
        p.nMeasureType = MEASURE_STRAIN;
        p.nBridgeType = 2;
        p.nDisplayType = 0;
        p.nBridgeVoltage = 2;
        p.fGaugeFactor = 2.0f;
        p.fGaugeResistance = 120.0f;
        p.fLeadResistance = 0.0f;
        p.fCoefficient = 1.0f;
        p.fCorrectionSlope = 1.0f;
        p.fCorrectionOffset = 0.0f;
        UpdateChannelScale(id);
    }
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
    ASSERT_TRUE(bars.Model().SetBars({0, 1, 2, 3}));
    AnswerSaveOptions(bars);
    for (const auto& [command, name] :
         {std::pair{ID_SAVE_AS_TEXT, "bar.txt"}, std::pair{ID_SAVE_AS_EXCEL, "bar.xls"}}) {
        SCOPED_TRACE(name);
        m_exportName = name;
        TriggerFileItem(command);
        ASSERT_EQ(m_offered, (std::vector<int>{0, 1, 2, 3}));
        const std::vector<std::string> lines = exporttest::ReadLines(m_scratch.File(name));
        ASSERT_EQ(lines.size(), 2u + kStored);
        const std::vector<std::string> cells = exporttest::Cells(lines[2 + 4]);
        ASSERT_EQ(cells.size(), values.size());
        for (std::size_t c = 0; c < values.size(); ++c)
            EXPECT_EQ(cells[c], FixedText(values[c], 3));
    }
    m_exportName = "bar.mat";
    TriggerFileItem(ID_SAVE_AS_MATLAB);
    const std::vector<double> data = ReadMatData(m_scratch.File("bar.mat"), kStored, int(values.size()));
    ASSERT_EQ(data.size(), values.size() * kStored);
    for (std::size_t c = 0; c < values.size(); ++c)
        EXPECT_EQ(data[c * kStored + 4], double(values[c])) << c;
}

TEST_F(FrameGraphExportsTest, TheHistoryWindowExportsFromItsMenuAndTheFileMenu) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget& view = *CHistoryViewWidget::HistoryViews().front();
    std::vector<int> bands;
    for (int b = 0; b < view.Model().m_nBandsPerPage; ++b)
        bands.push_back(view.Model().m_Bands[std::size_t(b)].nChannel);
    ExpectTextExports(view, bands, "history");

    // Its picture through the frame's file choice.
    m_exportName = "history.bmp";
    ASSERT_TRUE(RightClickItem(view, ID_SAVE_AS_BITMAP));
    EXPECT_EQ(QImage(QString::fromStdString(m_scratch.File("history.bmp"))).size(), view.size());
}

TEST_F(FrameGraphExportsTest, TheBarWindowExportsFromItsMenuAndTheFileMenu) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    CBarViewWidget& view = *CBarViewWidget::BarViews().front();
    ASSERT_TRUE(view.Model().SetBars({2, 133}));
    ExpectTextExports(view, {2, 133}, "bars");
}

// What was written is named in the status bar, one file a channel by the
// folder and the names' pattern; a file that cannot be written is said in
// one message and leaves no earlier name in the status bar, and neither
// does opening a project.
TEST_F(FrameGraphExportsTest, WrittenFilesAreNamedInTheStatusBarAndFailuresInAMessage) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget& view = *CHistoryViewWidget::HistoryViews().front();
    AnswerSaveOptions(view);
    const struct {
        int id;
        const char* name;
        const char* what;
    } written[] = {{ID_SAVE_AS_TEXT, "written.txt", "文本文件"},
                   {ID_SAVE_AS_BITMAP, "written.bmp", "位图文件"}};
    for (const auto& w : written) {
        m_exportName = w.name;
        TriggerFileItem(w.id);
        EXPECT_EQ(m_frame->GetStatusText().toStdString(),
                  std::string("已保存") + w.what + ": " + m_scratch.File(w.name));
    }
    // One file a channel.
    view.runSaveOptionsDialog = [](const TableSavePreset& preset, TableSaveKind, SaveDataOptions& options) {
        options = SaveDataOptions{};
        options.nFileLayout = 0;
        for (int id : preset.items)
            options.nChannels[options.nChannelCount++] = id;
        return !preset.items.empty();
    };
    m_exportName = "b3.xls";
    TriggerFileItem(ID_SAVE_AS_EXCEL);
    const int first = view.Model().m_Bands[0].nChannel;
    EXPECT_TRUE(platform::FileExists(m_scratch.File("b3_" + FormatChannelName(first) + ".xls")));
    EXPECT_EQ(m_frame->GetStatusText().toStdString(), "已保存Excel文件: " + m_scratch.File("b3_*.xls"));

    AnswerSaveOptions(view);
    for (const auto& [id, name] : {std::pair{ID_SAVE_AS_TEXT, "no such folder/failed.txt"},
                                   std::pair{ID_SAVE_AS_EXCEL, "no such folder/failed.xls"}}) {
        SCOPED_TRACE(name);
        m_exportName = "written.txt";
        TriggerFileItem(ID_SAVE_AS_TEXT);
        ASSERT_FALSE(m_frame->GetStatusText().isEmpty());
        const std::size_t boxes = m_boxes.Records().size();
        m_exportName = name;
        TriggerFileItem(id);
        ASSERT_EQ(m_boxes.Records().size(), boxes + 1) << "one message";
        EXPECT_NE(m_boxes.Records().back().text.find(m_scratch.File(name)), std::string::npos)
            << m_boxes.Records().back().text;
        EXPECT_EQ(m_frame->GetStatusText(), QString());
    }

    m_exportName = "written.txt";
    TriggerFileItem(ID_SAVE_AS_TEXT);
    ASSERT_FALSE(m_frame->GetStatusText().isEmpty());
    const std::string project = m_frame->GetProjectState().GetFilePath(".dap");
    m_app->GetProjectFileDialog().SetChooser(
        [project](bool, const std::string&, const std::string&) { return project; });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nTotalDataCount, kStored);
    EXPECT_EQ(m_frame->GetStatusText(), QString());
}

// The table window's picture is named in the status bar as the graph
// windows' files are.
TEST_F(FrameGraphExportsTest, TheTableWindowsPictureIsNamedInTheStatusBar) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    m_exportName = "table.bmp";
    QAction* item = MenuItem("文件", ID_TABLE_SAVE_BITMAP);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_FALSE(QImage(QString::fromStdString(m_scratch.File(m_exportName))).isNull());
    EXPECT_EQ(m_frame->GetStatusText().toStdString(), "已保存位图文件: " + m_scratch.File(m_exportName));
}

// The bar window's picture is its client area as it shows, scrolled where
// it stands, however many bars lie beyond its edges.
TEST_F(FrameGraphExportsTest, TheBarWindowsPictureIsItsClientAreaAsShown) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
    CChildFrame* window = m_frame->GetActiveChildFrame();
    ASSERT_NE(window, nullptr);
    window->resize(420, 330);
    QApplication::processEvents();
    const BarLayout layout = bars.CurrentLayout();
    ASSERT_GT(layout.width, bars.viewport()->width()) << "bars beyond the window's right edge";
    ASSERT_GT(layout.height, bars.viewport()->height()) << "and below it";
    bars.verticalScrollBar()->setValue(bars.verticalScrollBar()->maximum() / 2);
    bars.horizontalScrollBar()->setValue(bars.horizontalScrollBar()->maximum() / 3);

    m_exportName = "bars.bmp";
    TriggerFileItem(ID_SAVE_AS_BITMAP);
    const QImage saved(QString::fromStdString(m_scratch.File(m_exportName)));
    ASSERT_EQ(saved.size(), bars.viewport()->size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              bars.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "what the window shows";
}

// A picture of each window onto a full disk fails by the file's name and
// leaves no empty picture behind; an older picture of that name is kept.
TEST_F(FrameGraphExportsTest, PicturesOnAFullDiskFailByNameAndLeaveNoFile) {
    SmallDisk disk(1 << 20);
    if (!disk.IsMounted())
        GTEST_SKIP() << "no private tmpfs here";
    m_frame->SetFileChooser(
        [&](bool save, const std::string&, const std::string&, const std::string&, std::string& path) {
            path = disk.File(m_exportName);
            return save;
        });
    std::ofstream(disk.File("bar.bmp")) << "older picture";
    ASSERT_TRUE(disk.FillLeaving(16 * 1024));
    const struct {
        int window;
        int command;
        const char* name;
    } pictures[] = {
        {ID_NEW_TABLE_WINDOW, ID_TABLE_SAVE_BITMAP, "table.bmp"},
        {ID_NEW_REALTIME_WINDOW, ID_SAVE_AS_BITMAP, "curve.bmp"},
        {ID_NEW_HISTORY_WINDOW, ID_SAVE_AS_BITMAP, "history.bmp"},
        {ID_NEW_BAR_WINDOW, ID_SAVE_AS_BITMAP, "bar.bmp"},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(m_frame->RunCommand(p.window));
        m_exportName = p.name;
        const std::size_t before = m_boxes.Records().size();
        QAction* item = MenuItem("文件", p.command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        const auto records = m_boxes.Records();
        ASSERT_EQ(records.size(), before + 1) << "one message";
        EXPECT_NE(records.back().text.find(disk.File(p.name)), std::string::npos) << records.back().text;
    }
    std::vector<std::string> left;
    for (const platform::FolderEntry& entry : platform::ListFolder(disk.File("")))
        left.push_back(entry.name);
    EXPECT_EQ(left, (std::vector<std::string>{"bar.bmp", "filler"}));
    EXPECT_EQ(exporttest::ReadText(disk.File("bar.bmp")), "older picture");
}

// Print and print preview of the File menu serve the active graph window as
// its own context menu does, by one rule: offered when no run samples, in
// both menus, and in neither during a run.
TEST_F(FrameGraphExportsTest, PrintFromTheFileMenuServesTheActiveGraphWindow) {
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().back();
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
    // Each menu's print items of the window in front, enabled or not.
    const auto printItems = [this](QWidget& view, std::unique_ptr<QMenu> context) {
        QMdiArea* area = m_frame->GetMdiArea();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isAncestorOf(&view))
                area->setActiveSubWindow(sub);
        QApplication::processEvents();
        std::vector<bool> enabled;
        for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
            QAction* item = MenuItem("文件", id);
            enabled.push_back(item != nullptr && item->isEnabled());
        }
        for (QAction* action : context->actions())
            if (action->data().toInt() == ID_CURVE_PRINT || action->data().toInt() == ID_CURVE_PRINT_PREVIEW)
                enabled.push_back(action->isEnabled());
        return enabled;
    };
    const auto both = [&] {
        return std::pair{printItems(curve, std::unique_ptr<QMenu>(curve.BuildContextMenu(nullptr))),
                         printItems(history, std::unique_ptr<QMenu>(history.BuildContextMenu(nullptr)))};
    };
    const std::vector<bool> all(4, true), none(4, false);
    EXPECT_EQ(both(), std::pair(all, all)) << "no run: both menus of both windows offer them";
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([] { return g_bSampling.load() != 0; }, 20000));
    EXPECT_EQ(both(), std::pair(none, none)) << "during a run neither menu offers them";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(both(), std::pair(all, all)) << "after the run";
}

} // namespace
