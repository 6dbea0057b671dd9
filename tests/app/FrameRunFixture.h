// The whole frame on the program's case port with two simulated cases found
// by its own search command; what the tests of its runs share.
#pragma once

#include "FrameCommandIds.h"
#include "ShellTestSupport.h"

#include "CaseSimulator.h"
#include "SimulatedSampleIndex.h"
#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/NetComm.h"
#include "acquisition/SamplingControl.h"
#include "app/MainFrame.h"
#include "app/MainFrameCaseSearch.h"
#include "app/QV7411N_NewFrameApp.h"
#include "model/CaseTables.h"
#include "model/ChannelNaming.h"
#include "model/ChannelRecords.h"
#include "model/DebugLogFiles.h"
#include "model/RunFlags.h"
#include "model/SampleSettings.h"
#include "panels/bars/ChannelParamBar.h"
#include "panels/bars/SampleParamBar.h"
#include "panels/run/DlgSampleLabel.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "widgets/MSFlexGrid.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

// Triggers the item of a menu or of its submenus; false when it is missing or disabled.
inline bool TriggerMenuItem(QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            if (TriggerMenuItem(*action->menu(), id))
                return true;
        } else if (action->data().toInt() == id && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// Triggers the item of a view's context menu; false when it is missing or disabled.
template <class View> bool TriggerContextItem(View& view, int id) {
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(nullptr));
    return TriggerMenuItem(*menu, id);
}

// Case 0's first module plays back the level file: its channel 0 reads the
// level last written there (a follow for FrameRunTest::Follow).
inline GeneratorFollow FollowLevelFile(int caseNo, const std::string& path) {
    GeneratorFollow follow;
    if (caseNo == 0) {
        follow.outputsFile = path;
        follow.slot = 0;
    }
    return follow;
}
// Writes the level that channel 0 reads from now on (the file is replaced
// whole, so the case never reads half of it).
inline void WriteLevel(const std::string& path, std::int64_t level) {
    std::ofstream(path + ".new", std::ios::trunc) << "1 1 0 " << level << "\n";
    std::filesystem::rename(path + ".new", path);
}

// The address of simulated case caseNo, and a MapCfg.ini text that numbers
// the cases 0..count-1 by their addresses.
inline std::string SimulatedCaseAddress(int caseNo) {
    return "127.0.0." + std::to_string(caseNo + 2);
}
inline std::string CaseMapText(int count) {
    std::string map;
    for (int c = 0; c < count; ++c)
        map += "[" + SimulatedCaseAddress(c) + "]\r\nMapID=" + std::to_string(c) + "\r\n";
    return map;
}

class FrameRunTest : public ::testing::Test {
protected:
    // Units of the two cases: case 0 with two modules, case 1 with one.
    static constexpr int kUnits[] = {0, 1, 8};
    static constexpr std::int32_t kZero = 100;
    static constexpr float kScale = 0.5f;

    // Settings lines that give the sampling-parameter bar two frequencies.
    static constexpr const char* kTwoFrequencies =
        "[SampleFrequency]\nFrequencyLevelCount=2\n"
        "Frequency0=10,10Hz,004\nParaCode0=4\nDataRatio0=10\nPackageRatio0=1\nDataThrow0=2\n"
        "Frequency1=50,50Hz,006\nParaCode1=6\nDataRatio1=2\nPackageRatio1=5\nDataThrow1=4\n";
    // Settings lines added to the scratch program's settings file.
    virtual const char* ExtraSettings() const { return ""; }
    // The waveform the simulated cases stream (the value rule by default).
    virtual SineWave Waveform() const { return {}; }
    // True: the cases stream at the rate the program commands, as real ones.
    virtual bool FollowCommandedRate() const { return false; }
    // Samples a second the simulated cases stream when they keep their own rate.
    virtual double StreamRate() const { return 100.0; }
    // How long after the others a case's stream comes (CaseSimulatorOptions::streamLagMs).
    virtual int StreamLagMs(int /*caseNo*/) const { return 0; }
    // What the network does to a case's link during each run (none by default).
    virtual NetworkEdges Edges(int /*caseNo*/) const { return {}; }
    // 1 when the scratch program uses digital channels.
    virtual int DigitalUsedSetting() const { return 0; }
    // A module of the case that plays back a generator's outputs file (none by default).
    virtual GeneratorFollow Follow(int /*caseNo*/) const { return {}; }
    // Anything else a test asks of a simulated case.
    virtual void AdjustCase(CaseSimulatorOptions& /*options*/) const {}
    // Runs before the program starts: files beside it, port mappings.
    virtual void PrepareProgram() {}
    // False: the cases are simulated by another process (the parent of a
    // test whose program is killed) and call this program's case port.
    virtual bool StartsOwnCases() const { return true; }
    // The case numbers of the two simulated cases' addresses.
    virtual const char* MapText() const { return "[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n"; }

    void SetUp() override {
        EnsureQtApplication();
        PrepareProgramFolder();
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        if (StartsOwnCases()) {
            StartCase("127.0.0.2", 0, 2);
            StartCase("127.0.0.3", 1, 1);
        }
        ASSERT_TRUE(WaitCasesConnected());
    }
    void TearDown() override {
        EndProgram(true);
        std::filesystem::remove(m_mapFile);
        ResetCaseTables();
        ClearChannelRecords();
    }

    // The settings and case numbers beside the program.
    void PrepareProgramFolder() {
        m_scratch.WriteSettingsFile(std::string("[System]\nADBASE=20000\nDigitalUsed=") +
                                    std::to_string(DigitalUsedSetting()) + "\n" + ExtraSettings());
        PrepareProgram();
        // The transport reads the case numbers in the program folder.
        m_mapFile = m_scratch.File("MapCfg.ini");
        std::ofstream(m_mapFile, std::ios::trunc) << MapText();
    }

    // A program instance on the scratch program folder, from the state a
    // new process starts with, listening on the case port.
    void StartProgram() {
        ASSERT_NO_FATAL_FAILURE(StartInstance());
        auto* net = dynamic_cast<CNetComm*>(m_frame->GetCommBase());
        ASSERT_NE(net, nullptr);
        ASSERT_EQ(net->GetDriver().GetListenPort(), CNetComm::kCasePort)
            << "another program holds the case port";
    }
    // The instance alone, whether it listens or not.
    void StartInstance() {
        ResetRunFlags();
        ResetCaseTables();
        ClearChannelRecords();
        g_ChanInfo.SetParamFileName(m_scratch.File("chaninfo.ini"));
        m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->GetMainFrame();
        m_shell = InstallCaseSearch(*m_frame);
    }
    // Ends the program instance as closing its window does; the simulated
    // cases end with it only when asked (otherwise they call again).
    void EndProgram(bool endCases) {
        ResetRunFlags();
        if (m_frame != nullptr)
            ProcessEventsUntil([&] { return !m_frame->GetSampling().IsThreadRunning(); }, 15000);
        if (endCases)
            m_simulators.clear();
        if (m_frame != nullptr)
            m_frame->close();
        if (m_app)
            m_app->ExitInstance();
        m_frame = nullptr;
        m_shell = nullptr;
    }
    // Every simulated case is connected to the program's case port.
    bool WaitCasesConnected() {
        return ProcessEventsUntil(
            [&] { return m_shell->GetConnections().GetConnectedAddresses().size() == m_simulators.size(); });
    }

    void StartCase(const char* address, int caseNo, int modules) {
        CaseSimulatorOptions options; // the program's case port
        options.localIp = address;
        options.caseNo = caseNo;
        options.modules = modules;
        options.sine = Waveform();
        options.followCommandedRate = FollowCommandedRate();
        options.rate = StreamRate();
        options.streamLagMs = StreamLagMs(caseNo);
        options.edges = Edges(caseNo);
        options.follow = Follow(caseNo);
        AdjustCase(options);
        m_simulators.push_back(std::make_unique<CCaseSimulator>(options));
        m_simulators.back()->Start();
    }

    // The frame's case search finds the two cases (answering its question),
    // every channel converts as a voltage, and a project is prepared.
    void FindCasesAndPrepareProject(int units = 3) {
        ASSERT_NO_FATAL_FAILURE(Search(units));
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    }

    // Every channel's stored value is (reading - kZero) * kScale, and its
    // engineering value a thousandth of that.
    static void UseVoltageConversion() {
        for (int i = 0; i < g_nChannelCount; ++i) {
            const int id = g_ChannelList[i];
            g_ChannelParams[id].nChannelId = id;
            g_ChannelParams[id].nMeasureType = MEASURE_VOLTAGE;
            g_ChannelParams[id].nZero = kZero;
            g_ChannelState[id].fScale = kScale;
            g_ChannelParams[id].fScaleDivisor = 1.0f;
        }
    }

    // The channel bar's grid row of a channel on the page it shows; 0 when
    // the channel is not on it.
    static int ChannelBarRow(CChannelParamBar& bar, int channel) {
        CMSFlexGrid* grid = bar.GetGrid();
        for (int r = 1; r < grid->GetRows(); ++r)
            if (grid->GetTextMatrix(r, 0) == FormatChannelName(channel))
                return r;
        return 0;
    }

    // The frame's own case search command finds the units (three: the two
    // cases' and the program's own); every channel then converts as
    // UseVoltageConversion says.
    void Search(int units = 3) {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, units);
        UseVoltageConversion();
    }

    // A child program's search, once the parent's cases have called its
    // case port.
    void SearchOnceCalled(std::size_t cases) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_shell->GetConnections().GetConnectedAddresses().size() == cases; }, 60000));
        ASSERT_NO_FATAL_FAILURE(Search(static_cast<int>(cases) + 1));
    }

    // 采样频率 in the sampling-parameter bar set to another entry.
    void ChangeFrequencyInTheBar() {
        auto* frequency = m_frame->GetSampleParamBar()->findChild<QComboBox*>("1022");
        ASSERT_NE(frequency, nullptr);
        ASSERT_GE(frequency->count(), 2);
        const int other = frequency->currentIndex() == 0 ? 1 : 0;
        frequency->setCurrentIndex(other);
        emit frequency->activated(other);
    }

    // The settings the next start takes from the sampling-parameter bar.
    void SetRunSettings(int mode, int interval, int count, float rate = 100.0f) {
        SampleSettings settings = m_frame->GetProjectState().m_SampleSettings;
        settings.nSampleMode = mode;
        settings.nSampleInterval = interval;
        settings.nTimerCount = count;
        settings.bSetTimerCount = count > 0 ? 1 : 0;
        settings.fSampleFreq = rate;
        m_frame->GetProjectState().m_SampleSettings = settings;
        m_frame->GetSampleParamBar()->SetSampleSettings(settings);
        m_frame->GetSampleParamBar()->InitControls();
    }

    // 启动采样; the texts of the boxes it showed.
    std::vector<std::string> Start() {
        const std::size_t before = m_boxes.Records().size();
        EXPECT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        return BoxesFrom(before);
    }
    // The texts of the boxes from index `from` on that start with `start`.
    std::vector<std::string> BoxesFrom(std::size_t from, const std::string& start = "") const {
        std::vector<std::string> texts;
        const auto records = m_boxes.Records();
        for (std::size_t i = from; i < records.size(); ++i)
            if (records[i].text.rfind(start, 0) == 0)
                texts.push_back(records[i].text);
        return texts;
    }
    // 添加采样标记 with the text typed into its dialog.
    void AddMark(const char* text) {
        ASSERT_TRUE(m_frame->RunCommand(ID_ADD_SAMPLE_MARK));
        CDlgSampleLabel* label = m_frame->GetSampleLabel();
        ASSERT_TRUE(label->isVisible());
        label->findChild<QPlainTextEdit*>("label")->setPlainText(QString::fromUtf8(text));
        label->accept();
    }

    // The most samples any simulated case has sent: taken as a stop is
    // chosen, the samples every case's sets must reach at the run's end.
    std::int64_t MostSamplesSent() const {
        std::int64_t most = 0;
        for (const auto& simulator : m_simulators)
            most = std::max(most, simulator->GetSamplesSent());
        return most;
    }

    // The run has completed and its thread has ended.
    bool WaitRunCompleted(int milliseconds = 20000) {
        CSamplingControl& sampling = m_frame->GetSampling();
        return ProcessEventsUntil(
            [&] {
                return !IsRunActive() && !sampling.IsThreadRunning() && sampling.m_bCanStartSample.load();
            },
            milliseconds);
    }

    // What the sampling log (beside the program's settings) gained after `from` bytes.
    static std::string SampleLogFrom(std::int64_t from) {
        std::ifstream file(SampleLog(), std::ios::binary);
        // Another test beside this one may have removed it meanwhile.
        if (SampleLogSize() >= from)
            file.seekg(from);
        return platform::GbkToUtf8(
            std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    static std::string SampleLog() { return platform::JoinPath(GetLogFolder(), "Sample.txt"); }
    static std::int64_t SampleLogSize() { return std::max<std::int64_t>(0, platform::FileSize(SampleLog())); }

    // The lines of a GBK text file, without their line ends.
    static std::vector<std::string> GbkLines(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(platform::GbkToUtf8(line));
        }
        return lines;
    }

    static std::vector<CaseSampleBlock> ReadBlocks(const std::string& dataFile) {
        std::ifstream file(dataFile, std::ios::binary);
        std::vector<CaseSampleBlock> blocks;
        CaseSampleBlock block;
        while (file.read(reinterpret_cast<char*>(&block), sizeof block))
            blocks.push_back(block);
        return blocks;
    }

    // A stored block holds the converted values the simulator sent for one sample.
    static void ExpectSimulatorValues(const CaseSampleBlock& block, int unit) {
        const std::int64_t n = SimulatedSampleIndex(block, unit, kZero, kScale);
        for (int ch = 0; ch < 16; ++ch) {
            const auto raw = static_cast<float>(CCaseSimulator::Value(unit / 8, unit % 8, ch, n));
            ASSERT_EQ(block.fValues[ch], (raw - static_cast<float>(kZero)) * kScale) << "channel " << ch;
        }
    }

    // A timed run of count samples stored without waiting for a clock.
    void StoreTimedRun(int count) {
        SetRunSettings(SAMPLE_MODE_TIMED, 10, count);
        auto now = std::make_shared<std::atomic<std::int64_t>>(100000);
        m_frame->GetSampling().SetClock([now] { return now->fetch_add(4000); });
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }
    // The command's item in the menu bar's menus (one level of submenus).
    QAction* MenuItem(const char* menuTitle, int id) {
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->menu() == nullptr || !top->text().startsWith(QString::fromUtf8(menuTitle)))
                continue;
            emit top->menu()->aboutToShow();
            for (QAction* item : top->menu()->actions()) {
                QMenu* sub = item->menu();
                if (sub != nullptr)
                    emit sub->aboutToShow();
                for (QAction* action : sub != nullptr ? sub->actions() : QList<QAction*>{item})
                    if (action->data().toInt() == id)
                        return action;
            }
        }
        ADD_FAILURE() << "no item " << id << " in menu " << menuTitle;
        return nullptr;
    }

    ShellScratch m_scratch;
    platform::MessageBoxRecorder m_boxes;
    std::string m_mapFile;
    std::unique_ptr<CQV7411N_NewFrameApp> m_app;
    CMainFrame* m_frame = nullptr;
    CMainFrameCaseSearch* m_shell = nullptr;
    std::vector<std::unique_ptr<CCaseSimulator>> m_simulators;
};
