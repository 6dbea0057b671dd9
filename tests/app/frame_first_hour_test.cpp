// A test engineer's first hour with the program, through the main frame's
// own commands against two simulated cases streaming at their own rate: find
// the cases, a new project, balance, a continuous run watched in a curve, a
// history, a bar and a table window, two marks, stop, browse the batches,
// export, close and open the project again and go on with it. What the user
// sees and keeps must agree with what the run stored.
#include "FrameRunFixture.h"
#include "MatDataReader.h"

#include "datafiles/ExportTextWriter.h"
#include "datafiles/SampleFileFormat.h"
#include "datafiles/SaveDataOptions.h"
#include "model/ChannelNaming.h"
#include "model/ValueConversion.h"
#include "panels/run/DlgSampleLabel.h"
#include "project/SampleMarks.h"
#include "views/bar/BarViewWidget.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/DlgPlotSignalSelect.h"
#include "views/history/HistoryViewWidget.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_CONTINUE_TEST = 32829;
constexpr int ID_START_SAMPLE = 32788;
constexpr int ID_STOP_SAMPLE = 32791;
constexpr int ID_BALANCE = 32792;
constexpr int ID_ADD_SAMPLE_MARK = 32920;
constexpr int ID_NEW_HISTORY = 32773;
constexpr int ID_NEW_CURVE = 32774;
constexpr int ID_NEW_TABLE = 32775;
constexpr int ID_NEW_BAR = 32881;
constexpr int ID_FIRST_BATCH = 32800;
constexpr int ID_NEXT_BATCH = 32802;

class FrameFirstHourTest : public FrameRunTest {
protected:
    // Readings strain gauges at rest give, about a level the balance takes
    // away (so a balance that is not applied shows), well inside the balance
    // range; one gauge a module is open and reads full scale.
    static constexpr int kBrokenChannel = 5;
    SineWave Waveform() const override { return {97, 3000, 4000, kBrokenChannel}; }
    // The instrument's bridge voltage: without one a strain channel has no
    // scale and converts every reading to no value, live and stored alike.
    const char* ExtraSettings() const override {
        return "[BridgeVoltage]\nBridgeVoltageCount=0\nBridgeVoltage0=2,2V=002\n";
    }

    // The blocks of every unit as the run stored them.
    std::map<int, std::vector<CaseSampleBlock>> StoredRun() {
        std::map<int, std::vector<CaseSampleBlock>> run;
        for (const int unit : kUnits)
            run[unit] = ReadBlocks(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"));
        return run;
    }
    // The engineering value of a channel in stored sample k.
    float StoredValue(int channel, int k) {
        const auto& blocks = m_run.at(channel / 16);
        EXPECT_LT(k, static_cast<int>(blocks.size()));
        return static_cast<float>(ConvertBlockChannelValue(channel, blocks.at(static_cast<std::size_t>(k))));
    }
    // The reading a channel gives for wave sample n, as the program takes it.
    float Reading(int channel, std::int64_t n) const {
        return -static_cast<float>(CCaseSimulator::SineValue(Waveform(), n)) *
               static_cast<float>(GetChannelGainFactor(channel));
    }
    // True when zero is the reading of the channel at some point of the wave:
    // what a balance of the gauge at rest takes.
    bool IsReadingOfTheWave(int channel, std::int32_t zero) const {
        for (int n = 0; n < Waveform().period; ++n)
            if (static_cast<std::int32_t>(Reading(channel, n)) == zero)
                return true;
        return false;
    }
    // The zeros the project's balance file holds, by channel number.
    static std::vector<std::int32_t> ZerosOnDisk(const std::string& path) {
        std::vector<std::int32_t> zeros(4096, 0);
        std::ifstream file(path, std::ios::binary);
        file.read(reinterpret_cast<char*>(zeros.data()),
                  std::streamsize(zeros.size() * sizeof(std::int32_t)));
        EXPECT_TRUE(file) << path;
        return zeros;
    }
    // The text a sampled-data export gives a stored value, as a user reads it.
    std::string ExportedText(int channel, int k, int decimals) const {
        const CaseSampleBlock& block = m_run.at(channel / 16).at(static_cast<std::size_t>(k));
        std::string marker;
        if (FormatSpecialValue(g_ChannelParams[channel].nMeasureType, block.fValues[channel % 16], marker))
            return marker;
        return FixedText(ConvertBlockChannelValue(channel, block), decimals);
    }
    // The table's columns fit their texts.
    static void ExpectColumnsFitTexts(QTableView* grid, const char* when) {
        const QFontMetrics metrics(grid->font());
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int col = 0; col < grid->model()->columnCount(); ++col) {
                const QString text = grid->model()->index(row, col).data().toString();
                EXPECT_GE(grid->columnWidth(col), metrics.horizontalAdvance(text))
                    << when << ": row " << row << " column " << col << " \"" << text.toStdString() << "\"";
            }
    }
    // Every point a curve model holds is the stored value of its sample.
    void ExpectCurveHoldsStoredPoints(const CCurveViewModel& m, const char* which) {
        const std::vector<int> ids = m.GetChannelIDs();
        ASSERT_FALSE(ids.empty()) << which;
        EXPECT_GT(m.PointCount(), 0) << which << " is not blank after the stop";
        for (int c = 0; c < static_cast<int>(ids.size()); ++c)
            for (int i = 0; i < m.PointCount(); ++i) {
                const float stored = StoredValue(ids[std::size_t(c)], m.m_nFirstSample + i);
                EXPECT_EQ(m.PointValue(c, i), stored)
                    << which << " " << FormatChannelName(ids[std::size_t(c)]) << " point " << i
                    << " of sample " << m.m_nFirstSample + i;
                if (m.PointValue(c, i) != stored)
                    break; // one point tells
            }
    }
    void AddMark(const char* text) {
        ASSERT_TRUE(m_frame->RunCommand(ID_ADD_SAMPLE_MARK));
        CDlgSampleLabel* label = m_frame->GetSampleLabel();
        label->findChild<QPlainTextEdit*>("label")->setPlainText(QString::fromUtf8(text));
        label->accept();
    }
    // The File menu's export with the table window active; the file dialog
    // answers a name with the extension its filter offers.
    std::string Export(int id, const char* name) {
        std::string written;
        m_frame->SetFileChooser([&](bool save, const std::string& filter, const std::string&,
                                    const std::string&, std::string& path) {
            const std::size_t star = filter.rfind("*.");
            const std::string ext = filter.substr(star + 2, filter.find(')', star) - star - 2);
            path = written = m_scratch.File(std::string(name) + "." + ext);
            return save;
        });
        QAction* item = MenuItem("文件", id);
        EXPECT_NE(item, nullptr);
        if (item == nullptr || !item->isEnabled())
            return {};
        item->trigger();
        return written;
    }

    // A block the end of the run added to even out the units' lengths: no
    // value in any channel. A block of zeros is checked as a sample.
    static bool IsPadding(const CaseSampleBlock& block, int unit) {
        if (block.nHeader != unit)
            return false;
        for (float v : block.fValues)
            if (v != kNoValue)
                return false;
        return true;
    }

    std::map<int, std::vector<CaseSampleBlock>> m_run;
};

TEST_F(FrameFirstHourTest, AFirstHourKeepsWhatTheEngineerSaw) {
    // Find the cases, a new project, a balance of every channel.
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(kDetectCaseCommand));
    ASSERT_EQ(g_nCaseCount, 3);
    const std::string folder = m_scratch.File("Projects/beam1");
    m_app->GetProjectFileDialog().SetChooser(
        [folder](bool, const std::string&, const std::string&) { return folder; });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW));
    ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    // The balance takes each gauge's reading at rest; the open gauges stay
    // unbalanced. The zeros are checked against the wave the cases send and
    // against the project's balance file, not only against what the program
    // holds.
    std::vector<int> strain, broken;
    const std::vector<std::int32_t> zeros = ZerosOnDisk(m_frame->GetProjectState().GetFilePath(".zer"));
    for (int i = 0; i < g_nChannelCount; ++i) {
        const int id = g_ChannelList[i];
        const std::int32_t zero = g_ChannelParams[id].nZero;
        EXPECT_EQ(zeros[std::size_t(id)], zero) << FormatChannelName(id) << ": the balance file";
        if (id % 16 == kBrokenChannel) {
            EXPECT_EQ(zero, ZERO_NOT_BALANCED) << FormatChannelName(id) << " reads full scale";
            broken.push_back(id);
            continue;
        }
        EXPECT_TRUE(IsReadingOfTheWave(id, zero)) << FormatChannelName(id) << " zero " << zero;
        if (g_ChannelParams[id].nMeasureType == MEASURE_STRAIN)
            strain.push_back(id);
    }
    ASSERT_FALSE(strain.empty());
    ASSERT_EQ(broken.size(), std::size(kUnits));

    // A continuous run watched in four windows.
    m_frame->GetSampleParamBar()->OnModeClicked(SAMPLE_MODE_CONTINUOUS);
    for (const int id : {ID_NEW_CURVE, ID_NEW_HISTORY, ID_NEW_BAR, ID_NEW_TABLE})
        ASSERT_TRUE(m_frame->RunCommand(id)) << id;
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    ASSERT_EQ(CTableViewWidget::TableViews().size(), 2u) << "the balance results and the new table";
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().front();

    // 选择观察测点 offers every channel the balance took.
    int offered = -1;
    curve.runSignalDialog = [&](CDlgPlotSignalSelect& dialog) {
        offered = dialog.Available()->count() + dialog.Chosen()->count();
        dialog.reject();
        return dialog.result();
    };
    curve.RefreshWorld();
    ASSERT_TRUE(TriggerContextItem(curve, ID_SELECT_SIGNALS));
    EXPECT_EQ(offered, g_nChannelCount - static_cast<int>(broken.size()))
        << "the signal dialog lists every balanced channel";

    const std::size_t boxes = m_boxes.Records().size();
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "a new project starts without a question";
    ASSERT_TRUE(IsRunActive());
    // The driver's thread counts sets while a mark is taken: the mark sits
    // on the newest set counted between just before and just after.
    const auto newest = [&] { return m_frame->GetSampling().m_nRunStoredCount.load() - 1; };
    std::vector<std::pair<int, int>> taken;
    for (const char* text : {"荷载 1", "荷载 2"}) {
        const int after = taken.empty() ? 50 : taken.back().second + 100;
        ASSERT_TRUE(ProcessEventsUntil([&] { return newest() >= after; }, 30000));
        const int before = newest();
        AddMark(text);
        taken.emplace_back(before, newest());
    }
    // Mid-run the window-count pane counts what the run has taken, and the
    // table's columns fit what it shows.
    {
        const int before = newest() + 1;
        ASSERT_TRUE(ProcessEventsUntil([&] {
            const QString pane = m_frame->GetPaneText(900);
            return pane.section(':', 1).toInt() >= before;
        }));
        const QString pane = m_frame->GetPaneText(900);
        EXPECT_LE(pane.section(':', 1).toInt(), newest() + 1) << pane.toStdString();
        EXPECT_TRUE(pane.startsWith(QString::fromUtf8("当前采集到数据个数:"))) << pane.toStdString();
        ExpectColumnsFitTexts(CTableViewWidget::TableViews().back()->Grid(), "mid-run");
    }
    // A curve window opened mid-run shows the run from its opening or the
    // stored samples before it: nothing invented for the time it was closed.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_CURVE));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 2u);
    CCurveViewWidget& late = *CCurveViewWidget::CurveViews().back();
    ASSERT_NE(&late, &curve);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() > 300; }, 30000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    // The stored strain values are the balanced values of what the cases sent.
    m_run = StoredRun();
    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GT(stored, 300);
    for (const auto& [unit, blocks] : m_run) {
        EXPECT_EQ(static_cast<int>(blocks.size()), stored) << "unit " << unit;
        int invented = 0;
        for (const CaseSampleBlock& block : blocks) {
            if (block.nHeader < 0)
                continue; // a sample the case never sent
            if (IsPadding(block, unit)) {
                ++invented;
                continue;
            }
            const std::int64_t n = block.nHeader & 0xFFFFFF;
            for (const int id : strain) {
                if (id / 16 != unit)
                    continue;
                const float expected = (Reading(id, n) - static_cast<float>(zeros[std::size_t(id)])) *
                                           g_ChannelState[id].fScale -
                                       g_fChannelOffset[id];
                ASSERT_EQ(block.fValues[id % 16], expected) << FormatChannelName(id) << " sample " << n;
            }
            ASSERT_EQ(block.fValues[kBrokenChannel], kUnbalancedValue) << "unit " << unit << " sample " << n;
        }
        // A sample a unit never sent is no reading of 0.
        for (const CaseSampleBlock& block : blocks)
            if (IsPadding(block, unit))
                EXPECT_EQ(block.fValues[0], kNoValue)
                    << "unit " << unit << ": " << invented << " padded samples";
    }

    // Every open window holds the stored points: none blank, none made up.
    ExpectCurveHoldsStoredPoints(curve.Model(), "the curve");
    ExpectCurveHoldsStoredPoints(late.Model(), "the curve opened mid-run");
    // The information column gives the values at the end of the history's window.
    {
        const CHistoryViewModel& m = CHistoryViewWidget::HistoryViews().front()->Model();
        ASSERT_EQ(m.m_nCursorType, 0);
        const int last = m.m_nFirstSample + m.m_nValidCount - 1;
        for (const HistoryInfoRow& row : m.InfoRows())
            if (row.nChannel >= 0) {
                EXPECT_EQ(IsMarkerValue(row.fValue), row.nChannel % 16 == kBrokenChannel)
                    << FormatChannelName(row.nChannel);
                EXPECT_EQ(row.fValue, StoredValue(row.nChannel, last)) << FormatChannelName(row.nChannel);
            }
    }
    // The bars end on the run's last set; a unit that ended short holds
    // the padding's no value there.
    {
        CBarViewModel& bars = CBarViewWidget::BarViews().front()->Model();
        const std::vector<int> ids = bars.BarIds();
        for (int bar = 0; bar < bars.BarCount(); ++bar) {
            const float last = StoredValue(ids[std::size_t(bar)], stored - 1);
            EXPECT_EQ(bars.HasValue(bar), !IsMarkerValue(last)) << "bar " << bar;
            if (bars.HasValue(bar))
                EXPECT_EQ(bars.Current(bar), last) << "bar " << bar;
        }
    }
    // The table, too, ends on the run's last set, read back from the run.
    CTableViewWidget& table = *CTableViewWidget::TableViews().back();
    const CTableData& data = table.Data();
    const std::string cell = data.m_grid.At(data.ValueRowOfGroup(data.RowGroup(0, 0)), 1).text;
    EXPECT_EQ(data.m_nPosition, stored - 1);
    {
        const float shown = StoredValue(g_CaseList[0] * 16, stored - 1);
        const std::size_t dot = cell.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(cell.size() - dot - 1);
        if (IsMarkerValue(shown))
            EXPECT_EQ(cell, "------") << "a padded last set";
        else
            EXPECT_NEAR(std::strtod(cell.c_str(), nullptr), shown, 0.5 * std::pow(10.0, -decimals) + 1e-6)
                << "\"" << cell << "\"";
    }
    ExpectColumnsFitTexts(table.Grid(), "after the stop");

    // The marks sit on the samples they were taken on.
    const std::string marks = m_frame->GetProjectState().GetFilePath(".mrk");
    ASSERT_EQ(GetSampleMarkCount(marks), 2);
    const std::vector<int> marked = ReadSampleMarkIndexes(marks, 2);
    ASSERT_EQ(marked.size(), taken.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
        EXPECT_GE(marked[i], taken[i].first) << "mark " << i;
        EXPECT_LE(marked[i], taken[i].second) << "mark " << i;
    }
    EXPECT_EQ(ReadSampleMarkText(marks, marked[0]), "荷载 1");
    EXPECT_EQ(ReadSampleMarkText(marks, marked[1]), "荷载 2");

    // The counts give the stored samples, batch by batch.
    const QString total = QString::fromUtf8("当前项目数据总数:%1").arg(stored);
    EXPECT_EQ(m_frame->GetPaneText(901), total);
    for (QMdiSubWindow* sub : m_frame->GetMdiArea()->subWindowList())
        if (sub->isAncestorOf(&table))
            m_frame->GetMdiArea()->setActiveSubWindow(sub);
    for (const int id : {ID_FIRST_BATCH, ID_NEXT_BATCH}) {
        EXPECT_TRUE(m_frame->RunCommand(id)) << id;
        EXPECT_EQ(m_frame->GetPaneText(901), total) << id;
    }

    // Exports hold the stored values under names a spreadsheet program takes.
    std::vector<int> exported;
    table.runSaveOptionsDialog = [&](const TableSavePreset& preset, TableSaveKind, SaveDataOptions& options) {
        options = SaveDataOptions{};
        options.nFileLayout = 1;
        exported.clear();
        for (int id : preset.items) {
            options.nChannels[options.nChannelCount++] = id;
            exported.push_back(id);
        }
        return true;
    };
    const std::string text = Export(ID_TABLE_SAVE_TEXT, "beam1_text");
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(exported.empty());
    const std::vector<std::string> lines = GbkLines(text);
    ASSERT_EQ(lines.size(), 2u + static_cast<std::size_t>(stored));
    // Every exported cell is the stored value of its row's sample, markers
    // as the views show them.
    for (int k = 0; k < stored; ++k) {
        std::vector<std::string> cells;
        for (const QString& cell : QString::fromStdString(lines[std::size_t(2 + k)]).split('\t'))
            cells.push_back(cell.trimmed().toStdString());
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        ASSERT_GE(cells.size(), exported.size()) << "row " << k;
        const std::size_t first = cells.size() - exported.size();
        for (std::size_t c = 0; c < exported.size(); ++c) {
            const std::string& cell = cells[first + c];
            const std::size_t dot = cell.find('.');
            const int decimals = dot == std::string::npos ? 0 : static_cast<int>(cell.size() - dot - 1);
            ASSERT_EQ(cell, ExportedText(exported[c], k, decimals))
                << FormatChannelName(exported[c]) << " row " << k;
        }
    }
    // The spreadsheet file holds each of those cells where the text has it:
    // it is the text export's table under ".xls".
    const std::string workbook = Export(ID_TABLE_SAVE_EXCEL, "beam1_book");
    EXPECT_EQ(platform::ExtensionOf(workbook), ".xls") << workbook;
    EXPECT_EQ(GbkLines(workbook), lines);
    // The MATLAB matrix holds every stored value as the text export
    // converts it, and no value where the run stored a marker.
    const std::string matlab = Export(ID_TABLE_SAVE_MATLAB, "beam1_mat");
    EXPECT_EQ(platform::ExtensionOf(matlab), ".mat") << matlab;
    {
        const std::vector<double> data = ReadMatData(matlab, stored, static_cast<int>(exported.size()));
        ASSERT_EQ(data.size(), std::size_t(stored) * exported.size());
        for (std::size_t c = 0; c < exported.size(); ++c)
            for (int k = 0; k < stored; ++k) {
                const CaseSampleBlock& block = m_run.at(exported[c] / 16).at(std::size_t(k));
                const double value = data[c * std::size_t(stored) + std::size_t(k)];
                if (IsSpecialValue(block.fValues[exported[c] % 16]))
                    ASSERT_TRUE(std::isnan(value)) << FormatChannelName(exported[c]) << " row " << k;
                else
                    ASSERT_EQ(value, ConvertBlockChannelValue(exported[c], block))
                        << FormatChannelName(exported[c]) << " row " << k;
            }
    }

    // Closed and opened again, the project gives back what it stored.
    m_frame->GetProjectHandler().CloseProject();
    m_app->GetProjectFileDialog().SetChooser(
        [folder](bool, const std::string&, const std::string&) { return folder + "/beam1.dap"; });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);
    EXPECT_EQ(m_frame->GetPaneText(901), total);
    for (const int id : strain)
        EXPECT_NE(g_ChannelParams[id].nZero, ZERO_NOT_BALANCED) << "the balance reopens with the project";
    EXPECT_EQ(ReadSampleMarkIndexes(m_frame->GetProjectState().GetFilePath(".mrk"), 2), marked);

    // 继续测试 in the reopened project: the cases are found again, the next
    // start asks to append, and the new sets follow the stored ones, which
    // stay as they were, with a third mark after them.
    std::map<int, std::string> kept;
    for (const int unit : kUnits) {
        std::ifstream file(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"), std::ios::binary);
        kept[unit].assign(std::istreambuf_iterator<char>(file), {});
    }
    QAction* continueTest = MenuItem("文件", ID_CONTINUE_TEST);
    ASSERT_NE(continueTest, nullptr);
    ASSERT_TRUE(continueTest->isEnabled()) << "继续测试 in the reopened project";
    m_boxes.QueueAnswer(platform::IDYES);
    continueTest->trigger();
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
    m_boxes.QueueAnswer(platform::IDYES);
    const std::size_t asked = m_boxes.Records().size();
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_EQ(m_boxes.Records().size(), asked + 1);
    EXPECT_EQ(m_boxes.Records().back().text.rfind("没有建立新项目，是否追加数据到当前测试项目？", 0), 0u)
        << m_boxes.Records().back().text;
    ASSERT_TRUE(IsRunActive());
    ASSERT_TRUE(ProcessEventsUntil([&] { return newest() >= 50; }, 30000));
    const int before = newest();
    AddMark("荷载 3");
    const int after = newest();
    ASSERT_TRUE(ProcessEventsUntil([&] { return newest() >= after + 100; }, 30000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const int totalNow = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GT(totalNow, stored + 100);
    EXPECT_EQ(m_frame->GetPaneText(901), QString::fromUtf8("当前项目数据总数:%1").arg(totalNow));
    m_run = StoredRun();
    for (const auto& [unit, blocks] : m_run) {
        std::ifstream file(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_TRUE(bytes.starts_with(kept[unit])) << "unit " << unit << ": the earlier sets unchanged";
        ASSERT_EQ(static_cast<int>(blocks.size()), totalNow) << "unit " << unit;
        for (std::size_t k = std::size_t(stored); k < blocks.size(); ++k) {
            const CaseSampleBlock& block = blocks[k];
            if (block.nHeader < 0 || IsPadding(block, unit))
                continue;
            const std::int64_t n = block.nHeader & 0xFFFFFF;
            for (const int id : strain)
                if (id / 16 == unit)
                    ASSERT_EQ(block.fValues[id % 16],
                              (Reading(id, n) - static_cast<float>(zeros[std::size_t(id)])) *
                                      g_ChannelState[id].fScale -
                                  g_fChannelOffset[id])
                        << FormatChannelName(id) << " appended set " << k;
        }
    }
    const std::string allMarks = m_frame->GetProjectState().GetFilePath(".mrk");
    ASSERT_EQ(GetSampleMarkCount(allMarks), 3);
    const std::vector<int> three = ReadSampleMarkIndexes(allMarks, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(std::vector<int>(three.begin(), three.begin() + 2), marked);
    EXPECT_GE(three[2], stored + before) << "the appended run's mark after the earlier run's sets";
    EXPECT_LE(three[2], stored + after);
    EXPECT_EQ(ReadSampleMarkText(allMarks, three[2]), "荷载 3");
}

} // namespace
