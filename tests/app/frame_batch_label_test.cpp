// The label and time every stored set carries: a run against two simulated
// cases stores the sampling bar's 采样状态 text with each set's batch
// number, whole within the status record's GBK bytes, the table window
// shows it beside the set's time, and the sets a unit is padded with at the
// run's end keep the run's time line.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "panels/bars/SampleBarRules.h"
#include "panels/data/DlgSaveDataOption.h"
#include "project/OpenViewCounters.h"
#include "project/ProjectDocument.h"
#include "views/curve/CurveViewWidget.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A status record as stored: 8-byte date, 4-byte status word, 20-byte label
// (GBK, zero-terminated), read without the program's own reader.
struct StoredStatus {
    double date = 0.0;
    std::int32_t status = -1;
    std::string label; // as the user typed it (UTF-8)
};

std::vector<StoredStatus> ReadStatusFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<StoredStatus> records;
    char bytes[32];
    while (file.read(bytes, sizeof bytes)) {
        StoredStatus record;
        std::memcpy(&record.date, bytes, 8);
        std::memcpy(&record.status, bytes + 8, 4);
        record.label = platform::GbkToUtf8(std::string(bytes + 12, strnlen(bytes + 12, 20)));
        records.push_back(record);
    }
    return records;
}

// "%d-%d-%d %02d:%02d:%02d" of an 8-byte date (days since 30 December 1899,
// the time of day to the millisecond, shown in whole seconds), worked out here.
std::string DateText(double date) {
    auto days = static_cast<std::int64_t>(std::floor(date));
    std::int64_t ms = std::llround((date - static_cast<double>(days)) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    // Civil date from days since 1970-01-01.
    const std::int64_t z = days - 25569 + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const std::int64_t seconds = ms / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%lld-%lld-%lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

class FrameBatchLabelTest : public FrameRunTest {
protected:
    std::string StatusFile(int unit) {
        return m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".stu");
    }
    // Types the sample label into the sampling bar, as the user does.
    void TypeLabel(const char* label) {
        auto* edit = m_frame->GetSampleParamBar()->findChild<QLineEdit*>("1191");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(label));
    }
    CTableViewWidget& OpenTable() {
        EXPECT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
        return *CTableViewWidget::TableViews().back();
    }
    // A continuous run with the label, a table window open on it.
    CTableViewWidget& StartLabelledRun(const char* label) {
        FindCasesAndPrepareProject();
        CTableViewWidget& table = OpenTable();
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        TypeLabel(label);
        EXPECT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        return table;
    }
    // The header the table window paints above its grid.
    static std::string Header(const CTableViewWidget& table) {
        return table.StatusStrip()->text().toStdString();
    }
    // The labels of every stored set of every unit.
    std::vector<std::string> StoredLabels(int unit) {
        std::vector<std::string> labels;
        for (const StoredStatus& record : ReadStatusFile(StatusFile(unit)))
            labels.push_back(record.label);
        return labels;
    }
};

TEST_F(FrameBatchLabelTest, AContinuousRunStoresTheSampleLabelWithEverySetAndTheTableShowsIt) {
    CTableViewWidget& table = StartLabelledRun("试验LBL");
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 20; }));
    // While the run goes on, the table shows the newest set's label.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return Header(table).find("采样状态: 试验LBL") != std::string::npos;
    })) << Header(table);
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    ASSERT_GE(stored, 20);
    for (const int unit : kUnits) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        const std::vector<StoredStatus> records = ReadStatusFile(StatusFile(unit));
        ASSERT_EQ(static_cast<int>(records.size()), stored);
        for (std::size_t k = 0; k < records.size(); ++k) {
            ASSERT_EQ(records[k].label, "试验LBL") << "set " << k;
            ASSERT_EQ(records[k].status, 0) << "set " << k;
        }
    }
    // The stored run: the table shows the set's time, two blanks' worth of
    // room, and its label.
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_FIRST));
    const StoredStatus first = ReadStatusFile(StatusFile(0)).front();
    EXPECT_EQ(Header(table), "采样时间: " + DateText(first.date) + "   采样状态: 试验LBL");
}

TEST_F(FrameBatchLabelTest, TimedSetsAreNumberedAndSingleSamplesCountedFromTheBarsStartValue) {
    FindCasesAndPrepareProject();
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 3);
    TypeLabel("T");
    auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
    m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    for (const int unit : kUnits)
        EXPECT_EQ(StoredLabels(unit), (std::vector<std::string>{"T_1", "T_2", "T_3"})) << "unit " << unit;

    // Single samples with 单次采样计数 from 7: each run stores the next count,
    // and the bar offers the one after it.
    SetRunSettings(SAMPLE_MODE_SINGLE, 10, 0);
    auto* numbering = m_frame->GetSampleParamBar()->findChild<QCheckBox*>("1388");
    auto* countStart = m_frame->GetSampleParamBar()->findChild<QLineEdit*>("1045");
    ASSERT_NE(numbering, nullptr);
    ASSERT_NE(countStart, nullptr);
    numbering->setChecked(true);
    countStart->setText("7");
    for (const char* expected : {"T-7", "T-8"}) {
        Start();
        ASSERT_TRUE(WaitRunCompleted()) << expected;
        for (const int unit : kUnits) {
            const std::vector<std::string> labels = StoredLabels(unit);
            ASSERT_FALSE(labels.empty());
            EXPECT_EQ(labels.back(), expected) << "unit " << unit;
        }
    }
    EXPECT_EQ(countStart->text().toStdString(), "9");

    // Without numbering a single sample carries the label alone.
    numbering->setChecked(false);
    Start();
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(StoredLabels(0).back(), "T");
}

// A label is counted by its stored bytes (GBK), so eight Chinese characters
// go whole; a label at its limit gives way to the single sample's counter,
// so that single samples stay apart in the files and in the table.
TEST_F(FrameBatchLabelTest, ALabelIsCountedAsStoredAndASingleSamplesCounterStaysWhole) {
    FindCasesAndPrepareProject();
    CTableViewWidget& table = OpenTable();
    SetRunSettings(SAMPLE_MODE_SINGLE, 10, 0);
    auto* edit = m_frame->GetSampleParamBar()->findChild<QLineEdit*>("1191");
    auto* numbering = m_frame->GetSampleParamBar()->findChild<QCheckBox*>("1388");
    auto* countStart = m_frame->GetSampleParamBar()->findChild<QLineEdit*>("1045");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(numbering, nullptr);
    ASSERT_NE(countStart, nullptr);
    numbering->setChecked(true);
    struct Case {
        const char* label; // typed, taken whole
        const char* stored[2];
    };
    const Case cases[] = {
        {"应变试验加载阶段", {"应变试验加载阶段-7", "应变试验加载阶段-8"}}, // 16 bytes and the counter
        {"ABCDEFGHIJKLMNOPQRS", {"ABCDEFGHIJKLMNOPQ-7", "ABCDEFGHIJKLMNOPQ-8"}},
        {"应变试验加载阶段一", {"应变试验加载阶段-7", "应变试验加载阶段-8"}}, // 18: no half character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TypeLabel(c.label);
        countStart->setText("7");
        for (const char* expected : c.stored) {
            const std::vector<std::string> told = Start();
            EXPECT_EQ(std::count(told.begin(), told.end(), MSG_LABEL_TOO_LONG), 0) << "the label refused";
            ASSERT_TRUE(WaitRunCompleted()) << expected;
            EXPECT_EQ(edit->text().toStdString(), c.label) << "the bar keeps the label whole";
            for (const int unit : kUnits) {
                const std::vector<std::string> labels = StoredLabels(unit);
                ASSERT_FALSE(labels.empty());
                EXPECT_EQ(labels.back(), expected) << "unit " << unit;
            }
            // The table shows the newest set.
            EXPECT_TRUE(ProcessEventsUntil([&] {
                return Header(table).ends_with(std::string("采样状态: ") + expected);
            })) << Header(table);
        }
    }
}

// A label beyond its 19 bytes is cut with a word wherever the bar's settings
// are taken: at 启动采样, and at a click on a sampling-mode button, which
// the frame takes at once.
TEST_F(FrameBatchLabelTest, AnOverlongLabelIsCutWithAWordAtAStartAndAtAModeClick) {
    FindCasesAndPrepareProject();
    auto* edit = m_frame->GetSampleParamBar()->findChild<QLineEdit*>("1191");
    auto* single = m_frame->GetSampleParamBar()->findChild<QRadioButton*>("1180");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(single, nullptr);
    struct Case {
        bool modeClick; // else 启动采样
        const char* typed;
        const char* cut;
    };
    const Case cases[] = {
        {false, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS"},
        {true, "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS"},
        {true, "应变试验加载阶段一二", "应变试验加载阶段一"}, // 20 bytes: no half character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modeClick ? "mode click, " : "start, ") + c.typed);
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 10, 0);
        TypeLabel(c.typed);
        const std::size_t before = m_boxes.Records().size();
        if (c.modeClick)
            single->click();
        else
            ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
        EXPECT_EQ(BoxesFrom(before), std::vector<std::string>{MSG_LABEL_TOO_LONG});
        EXPECT_EQ(edit->text().toStdString(), c.cut);
        if (c.modeClick) {
            EXPECT_EQ(m_frame->GetProjectState().m_SampleSettings.nSampleMode, SAMPLE_MODE_SINGLE);
            EXPECT_EQ(SampleStatusText(m_frame->GetProjectState().m_SampleSettings), c.cut);
        }
    }
}

// The second case streams three times as fast as the first: when the run
// stops, the first case's units are further behind than the stop waits for
// them to come up; they hold fewer sets and are padded up to the run's count.
class FrameBatchLabelPaddingTest : public FrameBatchLabelTest {
protected:
    double StreamRate() const override { return m_nRatesGiven++ == 0 ? 100.0 : 300.0; }
    mutable int m_nRatesGiven = 0;
};

TEST_F(FrameBatchLabelPaddingTest, PaddedSetsKeepTheTimeAndLabelOfTheUnitsThatHoldThem) {
    CTableViewWidget& table = StartLabelledRun("LBL");
    // Pieces of the faster case's files reach the disk ahead of the other's.
    const auto held = [&](int unit) {
        return platform::FileSize(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat")) / 68;
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return held(8) >= held(0) + 600; }, 30000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    const std::vector<CaseSampleBlock> blocks = ReadBlocks(m_scratch.File("Projects/Run/Run_0.dat"));
    ASSERT_EQ(static_cast<int>(blocks.size()), stored);
    int measured = 0;
    while (measured < stored && blocks[static_cast<std::size_t>(measured)].fValues[0] != kNoValue)
        ++measured;
    ASSERT_LT(measured, stored) << "the first case's units were padded";

    const std::vector<StoredStatus> padded = ReadStatusFile(StatusFile(0));
    const std::vector<StoredStatus> holding = ReadStatusFile(StatusFile(8));
    ASSERT_EQ(static_cast<int>(padded.size()), stored);
    ASSERT_EQ(static_cast<int>(holding.size()), stored);
    for (int k = measured; k < stored; ++k) {
        const auto i = static_cast<std::size_t>(k);
        ASSERT_EQ(padded[i].status, 0) << "set " << k;
        ASSERT_EQ(padded[i].date, holding[i].date) << "set " << k;
        ASSERT_EQ(padded[i].label, "LBL") << "set " << k;
    }

    // The run's last set: the padded units show no value, the other its
    // values, and the table its time.
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_FIRST));
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_LAST));
    const CTableData& data = table.Data();
    ASSERT_EQ(data.m_nPosition, stored - 1);
    EXPECT_EQ(Header(table), "采样时间: " + DateText(holding.back().date) + "   采样状态: LBL");
    for (int slot = 0; slot < 3; ++slot) {
        const std::string text = data.m_grid.At(data.ValueRowOfGroup(data.RowGroup(slot, 0)), 1).text;
        const bool padded = slot < 2;
        EXPECT_EQ(text == "------", padded) << "slot " << slot << ": " << text;
        EXPECT_FALSE(text.empty()) << "slot " << slot;
    }
}

// The first case's link drops mid-run and comes back: its units hold no
// value for the moments it was away. Each such set keeps the time of its
// moment and the run's label, and the table and the text export show the
// time of the case that measured it.
class FrameBatchLabelDropTest : public FrameBatchLabelTest {
protected:
    // 另存为文本 of a history window over the stored run: every set of the
    // first offered channel with its absolute time and sample status.
    std::vector<std::string> ExportAllWithTimes(const std::string& path) {
        m_frame->SetFileChooser([path](bool save, const std::string&, const std::string&, const std::string&,
                                       std::string& chosen) {
            chosen = path;
            return save;
        });
        EXPECT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
        WhenModal<CDlgSaveDataOption>(m_frame, [](CDlgSaveDataOption& dialog) {
            dialog.findChild<QRadioButton*>("range0")->setChecked(true);
            dialog.findChild<QCheckBox*>("absoluteTime")->setChecked(true);
            dialog.findChild<QCheckBox*>("sampleStatus")->setChecked(true);
            auto* available = dialog.findChild<QListWidget*>("available");
            if (available->count() > 0)
                available->item(0)->setSelected(true);
            dialog.findChild<QPushButton*>("add")->click();
            dialog.accept();
        });
        QAction* save = MenuItem("文件", ID_SAVE_AS_TEXT);
        EXPECT_TRUE(save != nullptr && save->isEnabled());
        if (save != nullptr)
            save->trigger();
        return GbkLines(path);
    }
};

TEST_F(FrameBatchLabelDropTest, ADroppedCasesSetsKeepTheirOwnTimeInTheFilesTheTableAndTheExport) {
    CTableViewWidget& table = StartLabelledRun("LBL");
    CSamplingControl& sampling = m_frame->GetSampling();
    ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nRunStoredCount >= 100; }));
    m_simulators[0]->InjectFault(CCaseSimulator::Fault::Drop);
    // Back after its pause, it streams for a while again.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_simulators[0]->GetConnectCount() == 2 && m_simulators[0]->IsStreaming(); }, 30000));
    const std::int32_t back = sampling.m_nRunStoredCount;
    ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nRunStoredCount >= back + 100; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    // The stored files, read here: the first case's gap, and the second
    // case's sets of the same moments.
    const int stored = m_frame->GetProjectState().m_nTotalDataCount;
    const std::vector<CaseSampleBlock> blocks = ReadBlocks(m_scratch.File("Projects/Run/Run_0.dat"));
    const std::vector<StoredStatus> padded = ReadStatusFile(StatusFile(0));
    const std::vector<StoredStatus> holding = ReadStatusFile(StatusFile(8));
    ASSERT_EQ(static_cast<int>(blocks.size()), stored);
    ASSERT_EQ(static_cast<int>(padded.size()), stored);
    ASSERT_EQ(static_cast<int>(holding.size()), stored);
    int gapStart = 0;
    while (gapStart < stored && blocks[std::size_t(gapStart)].nHeader >= 0)
        ++gapStart;
    int gapEnd = gapStart;
    while (gapEnd < stored && blocks[std::size_t(gapEnd)].nHeader < 0)
        ++gapEnd;
    ASSERT_GE(gapEnd - gapStart, 200) << "the case was away for its relink pause";
    ASSERT_LT(gapEnd, stored) << "and stored again after it";
    constexpr double kSecond = 1.0 / 86400.0;
    for (int k = gapStart; k < gapEnd; ++k) {
        const auto i = static_cast<std::size_t>(k);
        ASSERT_EQ(padded[i].label, "LBL") << "set " << k;
        ASSERT_EQ(padded[i].status, 0) << "set " << k;
        ASSERT_GT(padded[i].date, padded[i - 1].date) << "set " << k << ": a moment after the one before";
        ASSERT_NEAR(padded[i].date, holding[i].date, 1.5 * kSecond) << "set " << k;
    }
    EXPECT_LT(padded[std::size_t(gapEnd) - 1].date, padded[std::size_t(gapEnd)].date);

    // The table shows each set of the gap with the time it was measured at.
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_FIRST));
    for (int k = 1; k < gapEnd; ++k) {
        ASSERT_TRUE(m_frame->RunCommand(ID_DATA_NEXT_BATCH));
        if (k < gapStart)
            continue;
        ASSERT_EQ(table.Data().m_nPosition, k);
        ASSERT_EQ(Header(table), "采样时间: " + DateText(holding[std::size_t(k)].date) + "   采样状态: LBL")
            << "set " << k;
    }

    // So does every row of the text export.
    const std::vector<std::string> rows = ExportAllWithTimes(m_scratch.File("drop.txt"));
    ASSERT_EQ(static_cast<int>(rows.size()), 2 + stored);
    for (int k = gapStart; k < gapEnd; ++k) {
        const std::string& row = rows[std::size_t(2 + k)];
        ASSERT_NE(row.find(DateText(holding[std::size_t(k)].date)), std::string::npos)
            << "set " << k << ": " << row;
        ASSERT_NE(row.find("LBL"), std::string::npos) << "set " << k << ": " << row;
    }
}

} // namespace
