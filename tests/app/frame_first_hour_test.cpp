// A test engineer's first hour with the program, through the main frame's
// own commands against two simulated cases streaming at their own rate: find
// the cases, a new project, balance, a continuous run watched in a curve, a
// history, a bar and a table window, two marks, a pause, stop, browse the batches,
// export, close and open the project again and go on with it, also after
// the program was ended and started again. What the user sees and keeps must
// agree with what the cases sent, converted as the channels' parameters say.
#include "BarChannelChoice.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "MatDataReader.h"
#include "StoredSetMoments.h"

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
#include "views/table/DlgTableProperty.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

class FrameFirstHourTest : public FrameRunTest {
protected:
    // Readings strain gauges at rest give, about a level the balance takes
    // away (so a balance that is not applied shows), well inside the balance
    // range; one gauge a module is open and reads full scale.
    static constexpr int kBrokenChannel = 5;
    SineWave Waveform() const override { return {97, 3000, 4000, kBrokenChannel}; }
    // The instrument's one bridge voltage, which a case search gives every
    // channel (a file naming none would leave each channel its own).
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

    // The channels as the program leaves them after a case search: factory
    // strain gauges (bridge type 2, gauge factor 2, 120 ohm, no lead wire,
    // shown as strain, no correction) on the instrument's 2 V bridge, and a
    // range of 5000 (the settings list no ranges) over ADBASE 20000 counts.
    static constexpr int kBridgeType = 2;
    static constexpr float kGaugeFactor = 2.0f, kGaugeResistance = 120.0f, kLeadResistance = 0.0f;
    static constexpr int kBridgeVolts = 2;
    static constexpr float kFullScale = 5000.0f, kAdBase = 20000.0f;
    static void ExpectFactoryStrainChannel(int id) {
        const ChannelParamRecord& p = g_ChannelParams[id];
        EXPECT_EQ(p.nMeasureType, MEASURE_STRAIN) << FormatChannelName(id);
        EXPECT_EQ(p.nDisplayType, 0) << FormatChannelName(id);
        EXPECT_EQ(p.nBridgeType, kBridgeType) << FormatChannelName(id);
        EXPECT_EQ(p.fGaugeFactor, kGaugeFactor) << FormatChannelName(id);
        EXPECT_EQ(p.fGaugeResistance, kGaugeResistance) << FormatChannelName(id);
        EXPECT_EQ(p.fLeadResistance, kLeadResistance) << FormatChannelName(id);
        EXPECT_EQ(p.nBridgeVoltage, kBridgeVolts) << FormatChannelName(id);
        EXPECT_EQ(p.fCoefficient, 1.0f) << FormatChannelName(id);
        EXPECT_EQ(p.fCorrectionSlope, 1.0f) << FormatChannelName(id);
        EXPECT_EQ(p.fCorrectionOffset, 0.0f) << FormatChannelName(id);
    }
    // The stored value of a balanced strain channel for a reading:
    // (reading - zero) x scale, the scale being the range times 1000 over
    // ADBASE.
    static float ExpectedStored(float reading, std::int32_t zero) {
        const float scale = kFullScale * 1.0f * 1000.0f / kAdBase;
        return (reading - static_cast<float>(zero)) * scale;
    }
    // The engineering value of a stored strain reading r: r over the divisor
    // (the strain scale 1 / (1000 x bridge factor) times volts / 2) times
    // 0.001, that is r x bridge factor x 2 / volts, where the bridge factor of
    // a quarter bridge is (lead / gauge + 1) x 2 / gauge factor.
    static double EngineeringValue(float stored) {
        const double bridge = (double(kLeadResistance) / kGaugeResistance + 1.0) * (2.0 / kGaugeFactor);
        return double(stored) * bridge * 2.0 / kBridgeVolts;
    }
    static bool IsMarker(float stored) { return stored == kUnbalancedValue || stored == kNoValue; }
    // What a view holds for a stored value: its engineering value, a marker as it is.
    static float ShownValue(float stored) {
        return IsMarker(stored) ? stored : static_cast<float>(EngineeringValue(stored));
    }
    // The text an export or a table cell gives a stored value: "%.nf" of its
    // engineering value, a marker as its text.
    static std::string ExpectedText(float stored, int decimals) {
        if (stored == kUnbalancedValue)
            return "未平衡";
        if (stored == kNoValue)
            return "------";
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, EngineeringValue(stored));
        return text;
    }
    // The value a channel stored in sample k.
    float Stored(int channel, int k) const {
        const auto& blocks = m_run.at(channel / 16);
        EXPECT_LT(k, static_cast<int>(blocks.size()));
        return blocks.at(static_cast<std::size_t>(k)).fValues[channel % 16];
    }
    float StoredValue(int channel, int k) const { return ShownValue(Stored(channel, k)); }
    // The reading a strain channel gives for wave sample n: the link takes
    // a strain gauge's counts negated (gain 1).
    float Reading(std::int64_t n) const {
        return -static_cast<float>(CCaseSimulator::SineValue(Waveform(), n));
    }
    // True when zero is the reading at some point of the wave: what a
    // balance of the gauge at rest takes.
    bool IsReadingOfTheWave(std::int32_t zero) const {
        for (int n = 0; n < Waveform().period; ++n)
            if (static_cast<std::int32_t>(Reading(n)) == zero)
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
    // Every row of a sampled-data export in one file (two heading lines)
    // gives the channels' stored values of its sample at the decimals.
    void ExpectExportedRows(const std::string& path, const std::vector<int>& ids, int decimals, int stored) {
        ASSERT_FALSE(path.empty());
        ASSERT_FALSE(ids.empty());
        const std::vector<std::string> lines = GbkLines(path);
        ASSERT_EQ(lines.size(), 2u + static_cast<std::size_t>(stored)) << path;
        for (int k = 0; k < stored; ++k) {
            std::vector<std::string> cells;
            for (const QString& cell : QString::fromStdString(lines[std::size_t(2 + k)]).split('\t'))
                cells.push_back(cell.trimmed().toStdString());
            while (!cells.empty() && cells.back().empty())
                cells.pop_back();
            ASSERT_GE(cells.size(), ids.size()) << path << " row " << k;
            const std::size_t first = cells.size() - ids.size();
            for (std::size_t c = 0; c < ids.size(); ++c)
                ASSERT_EQ(cells[first + c], ExpectedText(Stored(ids[c], k), decimals))
                    << path << ": " << FormatChannelName(ids[c]) << " row " << k;
        }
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
    // The file dialog answers a name with the extension its filter offers;
    // written gets the path.
    void ChooseExportFile(const char* name, std::string& written) {
        m_frame->SetFileChooser([this, name, &written](bool save, const std::string& filter,
                                                       const std::string&, const std::string&,
                                                       std::string& path) {
            const std::size_t star = filter.rfind("*.");
            const std::string ext = filter.substr(star + 2, filter.find(')', star) - star - 2);
            path = written = m_scratch.File(std::string(name) + "." + ext);
            return save;
        });
    }
    // The File menu's export with the table window active.
    std::string Export(int id, const char* name) {
        std::string written;
        ChooseExportFile(name, written);
        QAction* item = MenuItem("文件", id);
        EXPECT_NE(item, nullptr);
        if (item == nullptr || !item->isEnabled())
            return {};
        item->trigger();
        return written;
    }
    // An export of the bar view's context menu.
    std::string ExportBars(CBarViewWidget& bars, int id, const char* name) {
        std::string written;
        ChooseExportFile(name, written);
        return TriggerContextItem(bars, id) ? written : std::string();
    }
    // The export options: every offered channel in one file.
    static bool AllInOneFile(const TableSavePreset& preset, SaveDataOptions& options, std::vector<int>& ids) {
        options = SaveDataOptions{};
        options.nFileLayout = 1;
        ids.clear();
        for (int id : preset.items) {
            options.nChannels[options.nChannelCount++] = id;
            ids.push_back(id);
        }
        return true;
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

    // The cases found, a new project in folder for continuous runs and a
    // balance of every channel. The balance takes each gauge's reading at rest; the open
    // gauges stay unbalanced. The zeros are checked against the wave the
    // cases send and against the project's balance file, not only against
    // what the program holds.
    void NewBalancedProject(const std::string& folder) {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 3);
        // A continuous run, chosen before the project is made: settings
        // changed afterwards make the next start ask for a project again.
        m_frame->GetSampleParamBar()->OnModeClicked(SAMPLE_MODE_CONTINUOUS);
        m_app->GetProjectFileDialog().SetChooser(
            [folder](bool, const std::string&, const std::string&) { return folder; });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
        m_zeros = ZerosOnDisk(m_frame->GetProjectState().GetFilePath(".zer"));
        m_strain.clear();
        m_broken.clear();
        for (int i = 0; i < g_nChannelCount; ++i) {
            const int id = g_ChannelList[i];
            const std::int32_t zero = g_ChannelParams[id].nZero;
            EXPECT_EQ(m_zeros[std::size_t(id)], zero) << FormatChannelName(id) << ": the balance file";
            ExpectFactoryStrainChannel(id);
            if (id % 16 == kBrokenChannel) {
                EXPECT_EQ(zero, ZERO_NOT_BALANCED) << FormatChannelName(id) << " reads full scale";
                m_broken.push_back(id);
                continue;
            }
            EXPECT_TRUE(IsReadingOfTheWave(zero)) << FormatChannelName(id) << " zero " << zero;
            m_strain.push_back(id);
        }
        ASSERT_FALSE(m_strain.empty());
        ASSERT_EQ(m_broken.size(), std::size(kUnits));
    }
    // The stored sets of a unit from set from on are what the cases sent:
    // each strain channel the balanced reading of its wave sample, the open
    // gauge unbalanced, and a set the unit never sent no value throughout.
    // The number of sets the unit sent.
    int ExpectSetsSent(const std::vector<CaseSampleBlock>& blocks, int unit, std::size_t from) {
        int sent = 0;
        for (std::size_t k = from; k < blocks.size(); ++k) {
            const CaseSampleBlock& block = blocks[k];
            if (block.nHeader < 0 || IsPadding(block, unit))
                continue;
            const std::int64_t n = block.nHeader & 0xFFFFFF;
            for (const int id : m_strain)
                if (id / 16 == unit &&
                    block.fValues[id % 16] != ExpectedStored(Reading(n), m_zeros[std::size_t(id)])) {
                    ADD_FAILURE() << FormatChannelName(id) << " set " << k << " of wave sample " << n << ": "
                                  << block.fValues[id % 16] << " stored";
                    return sent;
                }
            EXPECT_EQ(block.fValues[kBrokenChannel], kUnbalancedValue) << "unit " << unit << " set " << k;
            ++sent;
        }
        return sent;
    }
    // The settings hold no frequency table: a start throws no sample away.
    static constexpr std::int64_t kStartDiscard = 0;
    // The sample a case sent that a unit's stored block holds, by its packet
    // counter; none for a set the unit did not send.
    static std::optional<std::int64_t> SentSample(const CaseSampleBlock& block, int unit) {
        if (block.nHeader < 0 || IsPadding(block, unit))
            return std::nullopt;
        return block.nHeader & 0xFFFFFF;
    }
    // The latest run's sets, stored from set `from` on: each one moment of
    // every unit, and every sample the cases sent in the run up to its end
    // (past every sample sent before the stop) but those the start threw
    // away and the given number of pauses left out. Every set holds what
    // its case sent.
    void ExpectEverySetSent(std::size_t from, std::size_t pauses) {
        std::map<int, std::vector<CaseSampleBlock>> latest;
        for (const auto& [unit, blocks] : m_run)
            latest[unit].assign(blocks.begin() + static_cast<std::ptrdiff_t>(std::min(from, blocks.size())),
                                blocks.end());
        const StoredSetMoments stored = ReadStoredSetMoments(latest, SentSample);
        ASSERT_FALSE(stored.moments.empty());
        EXPECT_EQ(stored.moments.front(), kStartDiscard) << "the run's first set";
        ASSERT_EQ(stored.gaps.size(), pauses) << "the sets follow each other but for the pauses";
        std::int64_t leftOut = 0;
        for (const auto& [first, end] : stored.gaps)
            leftOut += end - first;
        const std::int64_t end = stored.moments.back() + 1;
        EXPECT_GE(end, m_nSentAtStop) << "a set sent before the stop";
        for (const auto& [unit, blocks] : m_run) {
            const std::int64_t sent =
                SamplesHeldAtRunEnd(m_simulators[std::size_t(unit / 8)]->GetSamplesSent(), end);
            EXPECT_EQ(ExpectSetsSent(blocks, unit, from), sent - kStartDiscard - leftOut) << "unit " << unit;
        }
    }
    // 停止采样, noting what the cases had sent as it was chosen.
    void StopRun() {
        m_nSentAtStop = MostSamplesSent();
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }
    std::int64_t m_nSentAtStop = 0; // the most any case had sent as the run's stop was chosen
    // 暂停采样 until every case has sent a second more, then 启动采样 goes on.
    void PauseAndResume() {
        QAction* pause = MenuItem("控制", ID_PAUSE_SAMPLE);
        ASSERT_NE(pause, nullptr);
        pause->trigger();
        std::int64_t most = 0;
        for (const auto& simulator : m_simulators)
            most = std::max(most, simulator->GetSamplesSent());
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return std::all_of(m_simulators.begin(), m_simulators.end(), [&](const auto& simulator) {
                    return simulator->GetSamplesSent() >= most + 100;
                });
            },
            30000));
        // Paused, the table shows the last set the run kept before the pause.
        EXPECT_EQ(CTableViewWidget::TableViews().back()->Data().m_nPosition, Newest()) << "the table, paused";
        QAction* resume = MenuItem("控制", ID_START_SAMPLE);
        ASSERT_NE(resume, nullptr);
        ASSERT_TRUE(resume->isEnabled()) << "启动采样 resumes a paused run";
        resume->trigger();
        ASSERT_TRUE(IsRunActive());
        ASSERT_FALSE(g_bSamplePaused.load());
    }
    // The stored sets' bytes of every unit.
    std::map<int, std::string> UnitFileBytes() {
        std::map<int, std::string> bytes;
        for (const int unit : kUnits) {
            std::ifstream file(m_frame->GetProjectState().GetCaseFilePath(unit, ".dat"), std::ios::binary);
            bytes[unit].assign(std::istreambuf_iterator<char>(file), {});
        }
        return bytes;
    }
    // Opens the project with 打开项目.
    void OpenProject(const std::string& project) {
        m_app->GetProjectFileDialog().SetChooser(
            [project](bool, const std::string&, const std::string&) { return project; });
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
        ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    }
    // 继续测试 (the cases found again), then a start answered to append: the
    // text of its question.
    std::string ContinueAndAppend() {
        QAction* continueTest = MenuItem("文件", ID_CONTINUE_TEST);
        if (continueTest == nullptr || !continueTest->isEnabled()) {
            ADD_FAILURE() << "继续测试 in the opened project";
            return {};
        }
        m_boxes.QueueAnswer(platform::IDYES);
        continueTest->trigger();
        EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_CONFIRMED);
        m_boxes.QueueAnswer(platform::IDYES);
        const std::vector<std::string> asked = Start();
        EXPECT_EQ(asked.size(), 1u);
        const std::string question = asked.empty() ? std::string() : asked.back();
        EXPECT_EQ(question.rfind("没有建立新项目，是否追加数据到当前测试项目？", 0), 0u) << question;
        EXPECT_TRUE(IsRunActive());
        return question;
    }
    int Newest() { return m_frame->GetSampling().m_nRunStoredCount.load() - 1; }

    std::map<int, std::vector<CaseSampleBlock>> m_run;
    std::vector<int> m_strain, m_broken;
    std::vector<std::int32_t> m_zeros;
};

TEST_F(FrameFirstHourTest, AFirstHourKeepsWhatTheEngineerSaw) {
    const std::string folder = m_scratch.File("Projects/beam1");
    ASSERT_NO_FATAL_FAILURE(NewBalancedProject(folder));

    // A continuous run watched in four windows.
    for (const int id :
         {ID_NEW_REALTIME_WINDOW, ID_NEW_HISTORY_WINDOW, ID_NEW_BAR_WINDOW, ID_NEW_TABLE_WINDOW})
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
    EXPECT_EQ(offered, g_nChannelCount - static_cast<int>(m_broken.size()))
        << "the signal dialog lists every balanced channel";

    // The table shows four decimals, typed into its property dialog.
    constexpr int kTableDecimals = 4;
    CTableViewWidget& table = *CTableViewWidget::TableViews().back();
    table.runPropertyDialog = [&](CDlgTableProperty& dialog) {
        dialog.OnInitDialog();
        dialog.DecimalsEdit()->setText(QString::number(kTableDecimals));
        emit dialog.DecimalsEdit()->editingFinished();
        dialog.accept();
        return dialog.result();
    };
    ASSERT_TRUE(TriggerContextItem(table, ID_TABLE_PROPERTIES));

    EXPECT_EQ(Start(), std::vector<std::string>{}) << "a new project starts without a question";
    ASSERT_TRUE(IsRunActive());
    // The driver's thread counts sets while a mark is taken: the mark sits
    // on the newest set counted between just before and just after.
    std::vector<std::pair<int, int>> taken;
    for (const char* text : {"荷载 1", "荷载 2"}) {
        const int after = taken.empty() ? 50 : taken.back().second + 100;
        ASSERT_TRUE(ProcessEventsUntil([&] { return Newest() >= after; }, 30000));
        const int before = Newest();
        AddMark(text);
        taken.emplace_back(before, Newest());
    }
    // Mid-run the window-count pane counts what the run has taken, and the
    // table's columns fit what it shows.
    {
        const int before = Newest() + 1;
        ASSERT_TRUE(ProcessEventsUntil([&] {
            const QString pane = m_frame->GetPaneText(900);
            return pane.section(':', 1).toInt() >= before;
        }));
        const QString pane = m_frame->GetPaneText(900);
        EXPECT_LE(pane.section(':', 1).toInt(), Newest() + 1) << pane.toStdString();
        EXPECT_TRUE(pane.startsWith(QString::fromUtf8("当前采集到数据个数:"))) << pane.toStdString();
        ExpectColumnsFitTexts(table.Grid(), "mid-run");
    }
    // A pause of the run, which goes on from the same moment of every case.
    ASSERT_NO_FATAL_FAILURE(PauseAndResume());
    // A curve window opened mid-run shows the run from its opening or the
    // stored samples before it: nothing invented for the time it was closed.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 2u);
    CCurveViewWidget& late = *CCurveViewWidget::CurveViews().back();
    ASSERT_NE(&late, &curve);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() > 300; }, 30000));
    ASSERT_NO_FATAL_FAILURE(StopRun());

    // The stored strain values are the balanced values of what the cases
    // sent, every set one moment of every case, before and after the pause;
    // a sample a unit never sent is no reading of 0.
    m_run = StoredRun();
    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GT(stored, 300);
    for (const auto& [unit, blocks] : m_run)
        EXPECT_EQ(static_cast<int>(blocks.size()), stored) << "unit " << unit;
    ASSERT_NO_FATAL_FAILURE(ExpectEverySetSent(0, 1));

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
                EXPECT_EQ(row.fValue == kUnbalancedValue, row.nChannel % 16 == kBrokenChannel)
                    << FormatChannelName(row.nChannel);
                EXPECT_EQ(row.fValue, StoredValue(row.nChannel, last)) << FormatChannelName(row.nChannel);
            }
    }
    // The bars end on the run's last set; a unit that ended short holds
    // the padding's no value there.
    CBarViewWidget& barView = *CBarViewWidget::BarViews().front();
    CBarViewModel& bars = barView.Model();
    for (int bar = 0; bar < bars.BarCount(); ++bar) {
        const float last = Stored(bars.BarId(bar), stored - 1);
        EXPECT_EQ(bars.HasValue(bar), !IsMarker(last)) << "bar " << bar;
        if (bars.HasValue(bar))
            EXPECT_EQ(bars.Current(bar), ShownValue(last)) << "bar " << bar;
    }
    // A new choice of channels starts the bars' maxima afresh: after the
    // stop no set comes after it, so the new bars show the last set and no
    // maximum yet.
    {
        std::vector<int> chosen;
        for (const int id : m_strain)
            if (id / 16 != 0 && chosen.size() < 3)
                chosen.push_back(id);
        ASSERT_NO_FATAL_FAILURE(ChooseBarChannels(barView, chosen));
        for (int bar = 0; bar < bars.BarCount(); ++bar) {
            const float last = Stored(bars.BarId(bar), stored - 1);
            if (IsMarker(last))
                continue;
            EXPECT_EQ(bars.Current(bar), ShownValue(last)) << FormatChannelName(bars.BarId(bar));
            EXPECT_FALSE(bars.HasMaximum(bar))
                << FormatChannelName(bars.BarId(bar)) << ": a maximum from before the choice";
        }
    }
    // The table, too, ends on the run's last set, at the decimals typed.
    const CTableData& data = table.Data();
    EXPECT_EQ(data.m_nPosition, stored - 1);
    EXPECT_EQ(data.m_grid.At(data.ValueRowOfGroup(data.RowGroup(0, 0)), 1).text,
              ExpectedText(Stored(g_CaseList[0] * 16, stored - 1), kTableDecimals));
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
    for (const int id : {ID_DATA_FIRST, ID_DATA_NEXT_BATCH}) {
        EXPECT_TRUE(m_frame->RunCommand(id)) << id;
        EXPECT_EQ(m_frame->GetPaneText(901), total) << id;
    }

    // The table's exports hold the stored values at its decimals, markers
    // as the views show them; the spreadsheet file is the text export's
    // table under ".xls".
    std::vector<int> exported;
    table.runSaveOptionsDialog = [&](const TableSavePreset& preset, TableSaveKind, SaveDataOptions& options) {
        return AllInOneFile(preset, options, exported);
    };
    const std::string text = Export(ID_TABLE_SAVE_TEXT, "beam1_text");
    ExpectExportedRows(text, exported, kTableDecimals, stored);
    const std::string workbook = Export(ID_TABLE_SAVE_EXCEL, "beam1_book");
    EXPECT_EQ(platform::ExtensionOf(workbook), ".xls") << workbook;
    EXPECT_EQ(GbkLines(workbook), GbkLines(text));
    // The MATLAB matrix holds every stored value's engineering value, and no
    // value where the run stored a marker.
    const std::string matlab = Export(ID_TABLE_SAVE_MATLAB, "beam1_mat");
    EXPECT_EQ(platform::ExtensionOf(matlab), ".mat") << matlab;
    {
        const std::vector<double> values = ReadMatData(matlab, stored, static_cast<int>(exported.size()));
        ASSERT_EQ(values.size(), std::size_t(stored) * exported.size());
        for (std::size_t c = 0; c < exported.size(); ++c)
            for (int k = 0; k < stored; ++k) {
                const float value = Stored(exported[c], k);
                const double written = values[c * std::size_t(stored) + std::size_t(k)];
                if (IsMarker(value))
                    ASSERT_TRUE(std::isnan(written)) << FormatChannelName(exported[c]) << " row " << k;
                else
                    ASSERT_EQ(written, EngineeringValue(value))
                        << FormatChannelName(exported[c]) << " row " << k;
            }
    }
    // The bar window's exports hold its channels' stored values at three decimals.
    std::vector<int> barExported;
    barView.runSaveOptionsDialog = [&](const TableSavePreset& preset, TableSaveKind,
                                       SaveDataOptions& options) {
        return AllInOneFile(preset, options, barExported);
    };
    const std::string barText = ExportBars(barView, ID_SAVE_AS_TEXT, "beam1_bars");
    EXPECT_EQ(barExported, bars.BarIds());
    ExpectExportedRows(barText, barExported, 3, stored);
    const std::string barBook = ExportBars(barView, ID_SAVE_AS_EXCEL, "beam1_bars_book");
    EXPECT_EQ(platform::ExtensionOf(barBook), ".xls") << barBook;
    EXPECT_EQ(GbkLines(barBook), GbkLines(barText));

    // Closed and opened again, the project gives back what it stored.
    m_frame->GetProjectHandler().CloseProject();
    ASSERT_NO_FATAL_FAILURE(OpenProject(folder + "/beam1.dap"));
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);
    EXPECT_EQ(m_frame->GetPaneText(901), total);
    for (const int id : m_strain)
        EXPECT_EQ(g_ChannelParams[id].nZero, m_zeros[std::size_t(id)])
            << "the balance reopens with the project";
    EXPECT_EQ(ReadSampleMarkIndexes(m_frame->GetProjectState().GetFilePath(".mrk"), 2), marked);

    // 继续测试 in the reopened project: the new sets follow the stored ones,
    // which stay as they were, with a third mark after them.
    const std::map<int, std::string> kept = UnitFileBytes();
    ContinueAndAppend();
    ASSERT_TRUE(IsRunActive());
    ASSERT_TRUE(ProcessEventsUntil([&] { return Newest() >= 50; }, 30000));
    const int before = Newest();
    AddMark("荷载 3");
    const int after = Newest();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Newest() >= after + 100; }, 30000));
    ASSERT_NO_FATAL_FAILURE(StopRun());
    const int totalNow = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GT(totalNow, stored + 100);
    EXPECT_EQ(m_frame->GetPaneText(901), QString::fromUtf8("当前项目数据总数:%1").arg(totalNow));
    m_run = StoredRun();
    const std::map<int, std::string> now = UnitFileBytes();
    for (const auto& [unit, blocks] : m_run) {
        EXPECT_TRUE(now.at(unit).starts_with(kept.at(unit)))
            << "unit " << unit << ": the earlier sets unchanged";
        ASSERT_EQ(static_cast<int>(blocks.size()), totalNow) << "unit " << unit;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEverySetSent(std::size_t(stored), 0));
    const std::string allMarks = m_frame->GetProjectState().GetFilePath(".mrk");
    ASSERT_EQ(GetSampleMarkCount(allMarks), 3);
    const std::vector<int> three = ReadSampleMarkIndexes(allMarks, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(std::vector<int>(three.begin(), three.begin() + 2), marked);
    EXPECT_GE(three[2], stored + before) << "the appended run's mark after the earlier run's sets";
    EXPECT_LE(three[2], stored + after);
    EXPECT_EQ(ReadSampleMarkText(allMarks, three[2]), "荷载 3");
}

// The program ended after a run and started again, one unit's data file
// lost meanwhile: the opened project goes on, its append question names the
// lost file, and that unit's new sets start at the project's stored count
// after as many sets of no value; the other units keep their sets.
TEST_F(FrameFirstHourTest, AContinueAfterARestartPadsALostUnitFile) {
    const std::string folder = m_scratch.File("Projects/beam2");
    ASSERT_NO_FATAL_FAILURE(NewBalancedProject(folder));
    EXPECT_EQ(Start(), std::vector<std::string>{}) << "a new project starts without a question";
    ASSERT_TRUE(ProcessEventsUntil([&] { return Newest() >= 100; }, 30000));
    ASSERT_NO_FATAL_FAILURE(StopRun());
    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GT(stored, 100);
    constexpr int kLostUnit = 8;
    const std::string lost = m_frame->GetProjectState().GetCaseFilePath(kLostUnit, ".dat");
    const std::map<int, std::string> kept = UnitFileBytes();

    EndProgram(false);
    ASSERT_TRUE(std::filesystem::remove(lost));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitCasesConnected());
    ASSERT_NO_FATAL_FAILURE(OpenProject(folder + "/beam2.dap"));
    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, stored);
    for (const int id : m_strain)
        EXPECT_EQ(g_ChannelParams[id].nZero, m_zeros[std::size_t(id)])
            << "the balance opens with the project";

    const std::string question = ContinueAndAppend();
    EXPECT_NE(question.find(lost), std::string::npos) << question;
    ASSERT_TRUE(IsRunActive());
    ASSERT_TRUE(ProcessEventsUntil([&] { return Newest() >= 100; }, 30000));
    ASSERT_NO_FATAL_FAILURE(StopRun());
    const int totalNow = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GT(totalNow, stored + 100);

    m_run = StoredRun();
    const std::map<int, std::string> now = UnitFileBytes();
    for (const auto& [unit, blocks] : m_run) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        ASSERT_EQ(static_cast<int>(blocks.size()), totalNow);
        if (unit == kLostUnit) {
            for (int k = 0; k < stored; ++k)
                ASSERT_TRUE(IsPadding(blocks[std::size_t(k)], unit)) << "lost set " << k;
        } else {
            EXPECT_TRUE(now.at(unit).starts_with(kept.at(unit))) << "the earlier sets unchanged";
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEverySetSent(std::size_t(stored), 0));
}

} // namespace
