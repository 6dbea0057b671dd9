// The digital channels through the frame's own commands, with two simulated
// cases: without the digital-interface library the meter feeds a timed run
// and its ".dst" file; with the stand-in, event sampling stores what the
// load-control commands pick, and closing stops and frees the library.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "ModalDialogSupport.h"

#include "acquisition/DigitalInterface.h"
#include "acquisition/DigitalParamFile.h"
#include "app/CommandStates.h"
#include "app/DataViews.h"
#include "datafiles/SaveDataOptions.h"
#include "model/AppSettings.h"
#include "panels/channels/DlgDigitalParam.h"
#include "platform/DynamicLibrary.h"
#include "platform/SerialPort.h"
#include "tools/DigitalInterfaceSim.h"
#include "tools/MeterSimulator.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"
#include "widgets/MSFlexGrid.h"

#include <QComboBox>
#include <QContextMenuEvent>

#include <array>
#include <chrono>
#include <cstring>

namespace {

// Three digital channels are used. They are written to the program's channel file and matched by
// the meter's channel count. Each record in the ".dst" file holds 8 floats, and those past the
// third stay 0.
constexpr int kDigitalCount = 3;

// PrepareProgram writes the channel file and the command-bit file and sets the library name and
// serial path. The program reads these as it starts. Subclasses choose the library through
// Library().
class FrameDigitalTest : public FrameRunTest {
protected:
    // Returning 1 turns digital channels on for the program under test.
    int DigitalUsedSetting() const override { return 1; }
    virtual std::string Library() const { return "DigitalInterface"; }
    void PrepareProgram() override {
        DigitalChannelTable table{};
        for (int i = 0; i < kDigitalCount; ++i) {
            table[static_cast<std::size_t>(i)].nIndex = i;
            // Names run from "数字量1" to "数字量3"; snprintf keeps each within the 64-byte name field.
            std::snprintf(table[static_cast<std::size_t>(i)].szName, 64, "数字量%d", i + 1);
        }
        ASSERT_TRUE(SaveDigitalParamFile(m_scratch.File(DIGITAL_PROGRAM_FILE), kDigitalCount, table));
        // CmdBit.ini maps command code 1 to bit 3 and code 2 to bit 1. The library tests order
        // these codes and check the pulse masks: bit 3 gives 4 then 8, bit 1 gives 3.
        std::ofstream(m_scratch.File("CmdBit.ini")) << "[DAStoLCS1]\r\nBit=3\r\n[DAStoLCS2]\r\nBit=1\r\n";
        SetDigitalLibraryName(Library());
        ASSERT_TRUE(m_meter.Start());
        m_meter.SetChannels(kDigitalCount);
        m_meter.SetRate(20);
        // The meter's pseudo-terminal is registered as serial device 2 before the program opens
        // that port.
        platform::SetSerialDevicePath(2, m_meter.SlavePath()); // the digital port's default
    }
    void TearDown() override {
        // The program is shut down first, while its library name, serial path and meter are still
        // in place. Only then are they cleared and stopped.
        FrameRunTest::TearDown();
        SetDigitalLibraryName("");
        platform::SetSerialDevicePath(2, "");
        m_meter.Stop();
    }
    void SearchAndPrepare() {
        // A yes answer is queued for the box that case detection shows.
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 3);
        UseVoltageConversion();
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    }
    // A timed run of `count` sets with the meter's first frames in.
    void StoreMeterRun(int count) {
        // The run is started only after the meter has sent at least 5 frames, so the stored sets
        // carry meter values.
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_meter.FramesSent() >= 5; }));
        StoreTimedRun(count);
    }
    // Runs 数字量设置 from the 设置 menu with `act` on its dialog.
    void RunDigitalSettings(std::function<void(CDlgDigitalParam&)> act) {
        QAction* item = MenuItem("设置", ID_DIGITAL_SETTINGS);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        // The callback is registered before the trigger, which opens the dialog.
        WhenModal<CDlgDigitalParam>(std::move(act));
        item->trigger();
    }
    // Only the first `count` entries are taken. A count of -1 yields an empty list.
    static std::vector<std::string> NamesOf(int count, const DigitalChannelTable& table) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.emplace_back(table[static_cast<std::size_t>(i)].szName);
        return names;
    }
    std::vector<std::string> FileNames(const std::string& path) {
        // If loading fails, count stays -1, the EXPECT reports the path, and an empty list is
        // returned.
        int count = -1;
        DigitalChannelTable table{};
        EXPECT_TRUE(LoadDigitalParamFile(path, count, table)) << path;
        return NamesOf(count, table);
    }
    std::vector<std::string> ChannelNames() {
        // These are the names the sampling holds in memory, as opposed to those in a file.
        return NamesOf(m_frame->GetSampling().GetDigitalCount(), m_frame->GetSampling().GetDigitalTable());
    }
    std::vector<std::array<float, 8>> ReadDigitalFile() {
        std::ifstream file(m_scratch.File("Projects/Run/Run.dst"), std::ios::binary);
        std::vector<std::array<float, 8>> records;
        std::array<float, 8> record{};
        // Reading stops at the first incomplete 32-byte record, so trailing bytes shorter than a
        // record are dropped.
        while (file.read(reinterpret_cast<char*>(record.data()), sizeof record))
            records.push_back(record);
        return records;
    }

    // A block the merge queued carries its unit number as header and the
    // converted readings of one sample of the simulator.
    static void ExpectQueuedBlock(const CaseSampleBlock& block, int unit) {
        ASSERT_EQ(block.nHeader, unit);
        // Channel 0's raw reading is recovered by inverting the conversion value = (raw - kZero) *
        // kScale. The simulator's sample index is then derived from it.
        const auto raw0 = static_cast<std::int32_t>(block.fValues[0] / kScale + static_cast<float>(kZero));
        const std::int64_t n = CCaseSimulator::SampleIndexOf(raw0);
        for (int ch = 0; ch < 16; ++ch) {
            // The unit is split into the two arguments unit / 8 and unit % 8. For example, unit 8
            // gives 1 and 0.
            const auto raw = static_cast<float>(CCaseSimulator::Value(unit / 8, unit % 8, ch, n));
            // The expected value uses the same float expression as the conversion, so an exact
            // comparison holds.
            ASSERT_EQ(block.fValues[ch], (raw - static_cast<float>(kZero)) * kScale) << "channel " << ch;
        }
    }

    CMeterSimulator m_meter;
};

// A library whose batch function is missing counts as absent.
class FrameDigitalMeterTest : public FrameDigitalTest {
protected:
    // The library file named here lacks the batch function. The program therefore runs with the
    // serial meter and no library.
    std::string Library() const override { return "DigitalInterfaceNoBatch"; }
};

TEST_F(FrameDigitalMeterTest, WithoutTheLibraryTheMeterFeedsATimedRunAndItsDigitalFile) {
    CSamplingControl& sampling = m_frame->GetSampling();
    EXPECT_FALSE(sampling.IsDigitalLibraryLoaded());
    ASSERT_NE(sampling.GetDigitalMeter(), nullptr);
    EXPECT_TRUE(sampling.GetDigitalMeter()->IsOpen());
    EXPECT_EQ(sampling.GetDigitalCount(), kDigitalCount);
    // The channel-settings command is disabled while no library is loaded. In the library tests it
    // is enabled.
    EXPECT_FALSE(m_frame->QueryCommandState(ID_DIGITAL_CHANNEL_SETTINGS).m_bEnabled);

    SearchAndPrepare();
    StoreMeterRun(3);

    EXPECT_EQ(m_frame->GetProjectState().m_nTotalDataCount, 3);
    const auto records = ReadDigitalFile();
    ASSERT_EQ(records.size(), 3u);
    for (const auto& r : records) {
        // The meter gives channel c the value c + 1 plus a common step. So channel 1 is channel 0
        // plus 1, and channel 2 is channel 0 plus 2.
        EXPECT_GE(r[0], 1.0f); // the meter's rule: channel c is c + 1 + a common step
        EXPECT_EQ(r[1], r[0] + 1.0f);
        EXPECT_EQ(r[2], r[0] + 2.0f);
        for (int d = kDigitalCount; d < 8; ++d)
            EXPECT_EQ(r[static_cast<std::size_t>(d)], 0.0f);
    }
}

// 数字量设置 edits the channel table and the meter's port: the program
// folder's file always, the project's while one is open, and a port that
// does not open is reported.
TEST_F(FrameDigitalMeterTest, TheDigitalSettingsDialogEditsTheChannelsAndTheMetersPort) {
    std::vector<std::string> shown;
    const std::size_t boxes = m_boxes.Records().size();
    RunDigitalSettings([&](CDlgDigitalParam& dialog) {
        // Row 0 is the heading; names are in column 2.
        for (int r = 1; r < dialog.GetGrid()->GetRows(); ++r)
            shown.push_back(dialog.GetGrid()->GetTextMatrix(r, 2));
        // Control 1404 adds a channel, which becomes "数字量4".
        Click(dialog, 1404);
        Control<QComboBox>(dialog, 1407)->setCurrentIndex(3); // 9600
        // Control 1 is the dialog's OK.
        Click(dialog, 1);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"数字量1", "数字量2", "数字量3"}));
    const std::vector<std::string> four = {"数字量1", "数字量2", "数字量3", "数字量4"};
    EXPECT_EQ(ChannelNames(), four);
    EXPECT_EQ(FileNames(m_scratch.File(DIGITAL_PROGRAM_FILE)), four);
    CDigitalMeterPort* meter = m_frame->GetSampling().GetDigitalMeter();
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetBaud(), 9600);
    EXPECT_TRUE(meter->IsOpen()) << "reopened on the same port";
    // A successful reopen shows no box.
    EXPECT_EQ(m_boxes.Records().size(), boxes);

    // A port without a device: the reader stays closed and the user is told.
    platform::SetSerialDevicePath(5, m_scratch.File("no-such-port"));
    RunDigitalSettings([](CDlgDigitalParam& dialog) {
        // Index 4 of control 1022 selects port 5, as GetPort confirms below.
        Control<QComboBox>(dialog, 1022)->setCurrentIndex(4);
        Click(dialog, 1);
    });
    platform::SetSerialDevicePath(5, "");
    ASSERT_EQ(m_boxes.Records().size(), boxes + 1);
    EXPECT_EQ(m_boxes.Records().back().text, "打开串口失败，请重新设置。");
    EXPECT_FALSE(meter->IsOpen());
    EXPECT_EQ(meter->GetPort(), 5);
}

TEST_F(FrameDigitalMeterTest, AProjectKeepsItsOwnDigitalSettings) {
    SearchAndPrepare();
    const std::string projectFile = m_scratch.File("Projects/Run/Run.dsi");
    RunDigitalSettings([](CDlgDigitalParam& dialog) {
        // Selecting row 2 picks the second channel, and control 1406 removes it, keeping names 1
        // and 3.
        dialog.GetGrid()->SelectRange(2, 2, 2, 2);
        Click(dialog, 1406);
        Click(dialog, 1);
    });
    const std::vector<std::string> kept = {"数字量1", "数字量3"};
    EXPECT_EQ(FileNames(projectFile), kept);
    EXPECT_EQ(FileNames(m_scratch.File(DIGITAL_PROGRAM_FILE)), kept);

    // Without a project the program folder's table changes alone.
    m_frame->GetProjectHandler().CloseProject();
    RunDigitalSettings([](CDlgDigitalParam& dialog) {
        Click(dialog, 1404);
        // A new channel is named after the count plus one. From two channels the adds give "数字量3"
        // and then "数字量4", which repeats the name of the kept third channel.
        Click(dialog, 1404);
        Click(dialog, 1);
    });
    EXPECT_EQ(ChannelNames(), (std::vector<std::string>{"数字量1", "数字量3", "数字量3", "数字量4"}));
    EXPECT_EQ(FileNames(projectFile), kept);

    // Opening the project brings its own table back; an opened project's
    // settings are not edited.
    m_app->GetProjectFileDialog().SetChooser(
        [&](bool, const std::string&, const std::string&) { return m_scratch.File("Projects/Run/Run.dap"); });
    m_app->OnFileOpenProject();
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    EXPECT_EQ(ChannelNames(), kept);
    // Once a project is opened, rather than prepared, the digital settings command is disabled.
    EXPECT_FALSE(m_frame->QueryCommandState(ID_DIGITAL_SETTINGS).m_bEnabled);
}

// The table view's context menu switches to the digital history, which lists
// the run's digital file; the File menu's save-as exports it.
TEST_F(FrameDigitalMeterTest, TheTableShowsAndExportsTheRunsDigitalHistory) {
    SearchAndPrepare();
    StoreMeterRun(3);
    const auto records = ReadDigitalFile();
    ASSERT_EQ(records.size(), 3u);
    CTableView* view = m_frame->GetActiveTableView();
    ASSERT_NE(view, nullptr);
    CTableViewWidget& table = *view->GetTable();

    // The timer is set before the event is sent because the menu the event opens is handled within
    // that send. The timer finds it as the active popup, picks the history item and closes the
    // menu.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8("数字量历史数据(&D)"))
                action->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), table.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&table, &event);
    const CTableData& data = table.Data();
    ASSERT_EQ(data.m_nShowDataType, TABLE_DIGITAL_HISTORY);
    // The view may start partway into the three records. The loop checks the rows from m_nPosition
    // to the last record.
    ASSERT_LT(data.m_nPosition, 3);
    const int first = data.HeadingRows();
    for (int i = 0; i + data.m_nPosition < 3; ++i) {
        const auto& record = records[static_cast<std::size_t>(data.m_nPosition + i)];
        // Column 0 holds the sample's time; the digital channels start at column 1.
        EXPECT_FALSE(data.m_grid.At(first + i, 0).text.empty()) << "the sample's time";
        for (int d = 0; d < kDigitalCount; ++d)
            EXPECT_EQ(data.m_grid.At(first + i, d + 1).text,
                      data.FormatDefault(record[static_cast<std::size_t>(d)]))
                << "row " << i << " channel " << d;
    }

    // The options dialog is replaced so the export takes the layout, the descriptions and all
    // preset digital channels without user input.
    table.runSaveOptionsDialog = [](const TableSavePreset& preset, TableSaveKind, SaveDataOptions& options) {
        options = SaveDataOptions{};
        options.nFileLayout = 1;
        options.bDescription = 1;
        for (const int id : preset.items)
            options.nDigitalChannels[options.nDigitalCount++] = id;
        return true;
    };
    const std::string exported = m_scratch.File("digital.txt");
    m_frame->SetFileChooser(
        [&](bool save, const std::string&, const std::string&, const std::string&, std::string& path) {
            path = exported;
            // The path is filled in, but true is returned only for a save dialog.
            return save;
        });
    QAction* saveText = MenuItem("文件", ID_TABLE_SAVE_TEXT);
    ASSERT_NE(saveText, nullptr);
    saveText->trigger();
    const std::vector<std::string> lines = GbkLines(exported);
    ASSERT_EQ(lines.size(), 2u + 3u) << "two heading lines and the three stored samples";
    EXPECT_NE(lines[1].find("数字量2"), std::string::npos) << "the names under the headings: " << lines[1];
    for (std::size_t i = 0; i < 3; ++i) {
        std::istringstream row(lines[2 + i]);
        std::vector<std::string> cells;
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        ASSERT_EQ(cells.size(), std::size_t(kDigitalCount)) << lines[2 + i];
        for (int d = 0; d < kDigitalCount; ++d)
            EXPECT_NEAR(std::stof(cells[std::size_t(d)]), records[i][std::size_t(d)], 0.5f)
                << "the table's decimals; " << lines[2 + i];
    }
}

// SetUp loads the same shared library the frame uses and resolves the eight functions the tests
// steer and inspect it with. All eight must be found.
class FrameDigitalLibraryTest : public FrameDigitalTest {
protected:
    void SetUp() override {
        FrameDigitalTest::SetUp();
        ASSERT_TRUE(m_standIn.Load(platform::SharedLibraryFileName("DigitalInterface")));
        setOrigin = m_standIn.Function<decltype(&DigitalSimSetTimeOrigin)>("DigitalSimSetTimeOrigin");
        stamp = m_standIn.Function<decltype(&DigitalSimStamp)>("DigitalSimStamp");
        value = m_standIn.Function<decltype(&DigitalSimValue)>("DigitalSimValue");
        fetched = m_standIn.Function<decltype(&DigitalSimBatchSamples)>("DigitalSimBatchSamples");
        order = m_standIn.Function<decltype(&DigitalSimOrderCommand)>("DigitalSimOrderCommand");
        calls = m_standIn.Function<decltype(&DigitalSimCallCount)>("DigitalSimCallCount");
        actions = m_standIn.Function<decltype(&DigitalSimActions)>("DigitalSimActions");
        newChannels = m_standIn.Function<decltype(&DigitalSimSetNewChannels)>("DigitalSimSetNewChannels");
        ASSERT_TRUE(setOrigin && stamp && value && fetched && order && calls && actions && newChannels);
    }

    // Starts an event run, lines the stand-in's clock up with the run's
    // first stamp, and orders the command for a sample shortly ahead.
    std::int64_t StartEventRunAndOrder(int code) {
        SearchAndPrepare();
        // Event mode is used, so sets are stored only on a load-control command.
        SetRunSettings(SAMPLE_MODE_EVENT, 1, 0);
        EXPECT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        CSamplingControl& sampling = m_frame->GetSampling();
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return fetched() >= 20 && sampling.GetDigitalFirstTime() != 0.0; }));
        setOrigin(sampling.GetDigitalFirstTime());
        // Aiming 30 samples past those already fetched places the command on a sample that has not
        // been read yet.
        const std::int64_t k = fetched() + 30;
        std::uint32_t w1 = 0, w2 = 0;
        stamp(k, &w1, &w2);
        // The action count is taken before the order so that NewActions lists only what the
        // command caused.
        m_nActionsBefore = ActionCount();
        EXPECT_EQ(order(code, w1, w2), 1);
        return k;
    }
    int ActionCount() {
        std::uint32_t mask = 0;
        std::int64_t ms = 0;
        // A capacity of 0 copies nothing and only returns the number of actions so far.
        return actions(&mask, &ms, 0);
    }
    // The load-control actions since the command, mask and time.
    std::vector<std::pair<std::uint32_t, std::int64_t>> NewActions() {
        std::vector<std::uint32_t> masks(256);
        std::vector<std::int64_t> ms(256);
        // The return can exceed the 256 slots, so it is capped before indexing.
        const int n = std::min(actions(masks.data(), ms.data(), 256), 256);
        std::vector<std::pair<std::uint32_t, std::int64_t>> out;
        for (int i = m_nActionsBefore; i < n; ++i)
            out.push_back({masks[static_cast<std::size_t>(i)], ms[static_cast<std::size_t>(i)]});
        return out;
    }
    std::vector<CaseSampleBlock> UnitBlocks(int unit) {
        // Each unit's blocks are in "Run_<unit>.dat".
        return ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"));
    }

    platform::DynamicLibrary m_standIn; // keeps the stand-in's state across the frame's unload
    decltype(&DigitalSimSetTimeOrigin) setOrigin = nullptr;
    decltype(&DigitalSimStamp) stamp = nullptr;
    decltype(&DigitalSimValue) value = nullptr;
    decltype(&DigitalSimBatchSamples) fetched = nullptr;
    decltype(&DigitalSimOrderCommand) order = nullptr;
    decltype(&DigitalSimCallCount) calls = nullptr;
    decltype(&DigitalSimActions) actions = nullptr;
    decltype(&DigitalSimSetNewChannels) newChannels = nullptr;
    int m_nActionsBefore = 0;
};

TEST_F(FrameDigitalLibraryTest, AnEventCommandStoresExactlyItsSetAndPulsesTheCommandBits) {
    CSamplingControl& sampling = m_frame->GetSampling();
    ASSERT_TRUE(sampling.IsDigitalLibraryLoaded());
    EXPECT_EQ(sampling.GetDigitalMeter(), nullptr);
    EXPECT_TRUE(m_frame->QueryCommandState(ID_DIGITAL_CHANNEL_SETTINGS).m_bEnabled);

    const std::int64_t k = StartEventRunAndOrder(1);
    // Exactly one set is stored for the single command.
    ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nRunStoredCount.load() == 1; }));
    // Bit 3: masks 4, then 8 two seconds later, then 0 half a second after.
    ASSERT_TRUE(ProcessEventsUntil([&] { return NewActions().size() >= 3; }, 6000));
    // The extra 300 ms shows that no fourth action follows.
    ProcessEventsUntil([] { return false; }, 300);
    const auto pulses = NewActions();
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_EQ(pulses[0].first, 4u);
    EXPECT_EQ(pulses[1].first, 8u);
    EXPECT_EQ(pulses[2].first, 0u);
    // The 2-second and half-second gaps are checked with 50 ms of slack.
    EXPECT_GE(pulses[1].second - pulses[0].second, 1950);
    EXPECT_GE(pulses[2].second - pulses[1].second, 450);
    EXPECT_EQ(sampling.m_nRunStoredCount.load(), 1) << "one event, one set";

    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    for (const int unit : kUnits) {
        const auto blocks = UnitBlocks(unit);
        ASSERT_EQ(blocks.size(), 1u) << "unit " << unit;
        ExpectQueuedBlock(blocks[0], unit);
        // Each unit's ".stu" file is 32 bytes after this one-set run.
        EXPECT_EQ(platform::FileSize(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".stu")),
                  32);
    }
    const auto records = ReadDigitalFile();
    ASSERT_EQ(records.size(), 1u);
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(records[0][static_cast<std::size_t>(d)], d < kDigitalCount ? value(d, k) : 0.0f) << d;

    // Closing stops the services and frees the library.
    const int stops = calls("StopSensorServer"), frees = calls("FreeDigitalDll");
    m_frame->close();
    EXPECT_EQ(calls("StopSensorServer"), stops + 1);
    EXPECT_EQ(calls("FreeDigitalDll"), frees + 1);
    EXPECT_FALSE(sampling.IsDigitalLibraryLoaded());
}

TEST_F(FrameDigitalLibraryTest, TheChannelSettingsCommandImportsTheChannelToolsFile) {
    // The channel tool made new settings and left them beside the program.
    DigitalChannelTable made{};
    std::strcpy(made[0].szName, "油缸力");
    std::strcpy(made[1].szName, "位移");
    const std::string import = m_scratch.File(DIGITAL_IMPORT_FILE);
    ASSERT_TRUE(SaveDigitalParamFile(import, 2, made));
    // This makes the library report new channel settings for the command. It is switched back off
    // right after.
    newChannels(1);
    const int stops = calls("StopLoadControlSystem"), starts = calls("StartSensorServer");
    ASSERT_TRUE(m_frame->RunCommand(ID_DIGITAL_CHANNEL_SETTINGS));
    newChannels(0);
    CSamplingControl& sampling = m_frame->GetSampling();
    EXPECT_EQ(sampling.GetDigitalCount(), 2);
    EXPECT_STREQ(sampling.GetDigitalTable()[0].szName, "油缸力");
    // The import file is consumed and removed once it has been read.
    EXPECT_FALSE(platform::FileExists(import)) << "the import file is used once";
    int count = 0;
    DigitalChannelTable saved{};
    ASSERT_TRUE(LoadDigitalParamFile(m_scratch.File(DIGITAL_PROGRAM_FILE), count, saved));
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(saved[1].szName, "位移");
    EXPECT_EQ(calls("StopLoadControlSystem"), stops + 1);
    EXPECT_EQ(calls("StartSensorServer"), starts + 1);
}

TEST_F(FrameDigitalLibraryTest, AContinuousCommandStoresBatchesAndStopLosesNothing) {
    CSamplingControl& sampling = m_frame->GetSampling();
    const std::int64_t k = StartEventRunAndOrder(2);
    // Bit 1: the mask 2^0 + 2^1 at once; batches of f x 3 = 300 sets.
    ASSERT_TRUE(ProcessEventsUntil([&] { return sampling.m_nRunStoredCount.load() >= 300; }, 15000));
    // While running, the stored count grows in whole batches of 300.
    EXPECT_EQ(sampling.m_nRunStoredCount.load() % 300, 0);
    ASSERT_FALSE(NewActions().empty());
    EXPECT_EQ(NewActions()[0].first, 3u);

    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    // The stop command must return within 2 seconds. The sets still pending are stored afterwards,
    // before the run completes.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << "stop returns at once";
    ASSERT_TRUE(WaitRunCompleted());

    // Every set from the command's sample to the end is stored, the last
    // ones after the stop.
    const auto stored = static_cast<std::size_t>(sampling.m_nRunStoredCount.load());
    // Every sample from k up to the last fetched one is stored. For example, if fetching ended at
    // k + 900, then 900 sets are stored, and the last is sample k + 899.
    EXPECT_EQ(static_cast<std::int64_t>(stored), fetched() - k);
    for (const int unit : kUnits) {
        const auto blocks = UnitBlocks(unit);
        ASSERT_EQ(blocks.size(), stored) << "unit " << unit;
        ExpectQueuedBlock(blocks.front(), unit);
        ExpectQueuedBlock(blocks.back(), unit);
    }
    const auto records = ReadDigitalFile();
    ASSERT_EQ(records.size(), stored);
    EXPECT_EQ(records.front()[0], value(0, k));
    // The last record belongs to sample k + stored - 1, as derived above.
    EXPECT_EQ(records.back()[1], value(1, k + static_cast<std::int64_t>(stored) - 1));
}

} // namespace
