// The storage rule applied by the frame: 新建项目 takes the rule's next
// automatic name, and a continuous run against simulated cases moves on to
// the next project when the rule's split is due, every set stored once.
#include "ChildTestProcess.h"
#include "FolderAppearance.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "LoopbackQueues.h"
#include "ProjectTotalPane.h"
#include "RemotePacketCollector.h"
#include "ShippedRateLevels.h"
#include "SmallDisk.h"
#include "SplitStore.h"
#include "StagingLeftover.h"
#include "StoredSetMoments.h"

#include "acquisition/DataForwardServer.h"
#include "acquisition/RemotePacket.h"
#include "datafiles/VirtualChannelEdit.h"
#include "model/AppSettings.h"
#include "model/ValueConversion.h"
#include "platform/RegistryProfile.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <utility>

namespace {

constexpr const char* kNameFailed = "获取自动命名路径失败!";

// The rule the program finds in its profile: automatic names "Run_NN" in
// storage, split by the kind and value.
class FrameStorageSplitTest : public FrameRunTest {
protected:
    virtual int SplitKind() const { return STORE_BY_SECONDS; }
    virtual int SplitValue() const { return 2; }
    virtual std::string StorageFolder() const { return m_scratch.File("Store"); }

    void PrepareProgram() override { SaveSplitStorageRule(StorageFolder(), SplitKind(), SplitValue()); }

    // The file dialog must not be asked: the rule names the projects.
    void RefuseFileDialog() {
        m_app->GetProjectFileDialog().SetChooser([](bool, const std::string&, const std::string&) {
            ADD_FAILURE() << "the file dialog was opened";
            return std::string();
        });
    }

    bool OpenFromMenu(const std::string& projectFile) {
        return OpenProjectFromMenu(*m_app, *m_frame, projectFile);
    }

    // A box whose text starts with text.
    bool BoxSaid(const char* text) const {
        for (const auto& record : m_boxes.Records())
            if (record.text.rfind(text, 0) == 0)
                return true;
        return false;
    }

    // A continuous run from the menu until it has stored `sets` sets.
    void RunContinuously(std::int32_t sets, int milliseconds = 60000) {
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= sets; },
                                       milliseconds));
        m_nSentAtStop = MostSamplesSent();
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());
    }

    // Every project opens on its own with the sets its files hold, its
    // units in step; read back in order, each unit's sets are the
    // simulator's samples 0, 1, 2, ... and as many as the case sent.
    // Returns the sets of each project.
    std::vector<std::int64_t> ExpectProjectsHoldTheRun(const std::vector<std::string>& projects) {
        // The virtual values are computed with the channels of the run,
        // before any project is opened.
        for (const std::string& project : projects)
            if (m_bVirtualChannel)
                ExpectVirtualValuesBesideTheirSets(m_scratch.File("Store/" + project + "/" + project));
        std::vector<std::int64_t> counts;
        std::map<int, std::int64_t> next; // unit -> the sample it continues with
        for (const std::string& project : projects) {
            const std::string folder = m_scratch.File("Store/" + project);
            EXPECT_TRUE(OpenFromMenu(folder + "/" + project + ".dap")) << project;
            const std::int32_t total = m_frame->GetProjectState().m_nTotalDataCount;
            counts.push_back(total);
            EXPECT_GT(total, 0) << project;
            for (const int unit : kUnits) {
                const std::string base = folder + "/" + project + "_" + std::to_string(unit);
                const auto blocks = ReadBlocks(base + ".dat");
                EXPECT_EQ(static_cast<std::int64_t>(blocks.size()), total) << project << " unit " << unit;
                EXPECT_EQ(platform::FileSize(base + ".stu"), std::int64_t(total) * 32)
                    << project << " unit " << unit;
                for (const auto& block : blocks) {
                    // The run's end brings a case that stopped a little
                    // earlier to the others' length with blocks of no value.
                    if (block.nHeader == unit && block.fValues[0] == kNoValue) {
                        EXPECT_EQ(project, projects.back()) << "unit " << unit;
                        continue;
                    }
                    const std::int64_t n = SimulatedSampleIndex(block, unit, kZero, kScale);
                    if (n != next[unit]) {
                        ADD_FAILURE() << project << " unit " << unit << ": sample " << n << " where "
                                      << next[unit] << " was due";
                        return counts;
                    }
                    ++next[unit];
                }
            }
        }
        // The run ends at one sample of every case, past every sample sent before the stop.
        std::int64_t end = 0;
        for (const int unit : kUnits)
            end = std::max(end, next[unit]);
        EXPECT_GE(end, m_nSentAtStop) << "a set sent before the stop";
        for (const int unit : kUnits)
            EXPECT_EQ(next[unit], SamplesHeldAtRunEnd(m_simulators[unit / 8]->GetSamplesSent(), end))
                << "unit " << unit;
        return counts;
    }
    std::int64_t m_nSentAtStop = 0; // the most any case had sent as the run's stop was chosen

    // The difference channel that the virtual-channel tests use: ch2 and
    // ch1 are unit 0's first two channels.
    void AddVirtualChannel() {
        m_frame->GetProjectState().m_VirtualChannels = {RecordOfRow({"ch2-ch1*2", "diff"}, 1)};
        m_bVirtualChannel = true;
    }
    bool m_bVirtualChannel = false;

    // A project's virtual-channel file holds one value for each of its
    // sets, each computed from the set beside it (no value where the set
    // has none).
    void ExpectVirtualValuesBesideTheirSets(const std::string& base) {
        const auto blocks = ReadBlocks(base + "_0.dat");
        std::ifstream file(base + "1.vit", std::ios::binary);
        std::vector<float> values;
        for (float value = 0; file.read(reinterpret_cast<char*>(&value), sizeof value);)
            values.push_back(value);
        ASSERT_EQ(values.size(), blocks.size()) << base;
        for (std::size_t k = 0; k < blocks.size() && k < values.size(); ++k) {
            if (IsMarkerValue(blocks[k].fValues[0]) || IsMarkerValue(blocks[k].fValues[1])) {
                EXPECT_TRUE(IsMarkerValue(values[k])) << base << " set " << k;
                continue;
            }
            const double expected =
                ConvertBlockChannelValue(1, blocks[k]) - ConvertBlockChannelValue(0, blocks[k]) * 2;
            if (std::abs(values[k] - expected) > 1e-6 * std::max(1.0, std::abs(expected))) {
                ADD_FAILURE() << base << " set " << k << ": " << values[k] << " where " << expected
                              << " was due";
                return;
            }
        }
    }

    // A child's run: a new project by the rule and a continuous run, until
    // the parent kills it. Frozen: every case freezes once the project's
    // files hold sets, so that no set reaches the project the split makes.
    void RunUntilKilled(bool frozen = false, float rate = 100.0f) {
        m_frame->SetDeviceConnected(1);
        RefuseFileDialog();
        ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, rate);
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        if (frozen) {
            const std::string file = m_frame->GetProjectState().GetCaseFilePath(0, ".dat");
            ASSERT_TRUE(ProcessEventsUntil([&] { return platform::FileSize(file) >= 20 * 68; }, 30000));
            for (const auto& simulator : m_simulators)
                simulator->Stall(120.0);
        }
        // Killed long before; the bound only keeps an orphan from running on.
        ProcessEventsUntil([] { return false; }, 90000);
    }

    // The project folders under storage, in name order.
    std::vector<std::string> StoredProjects() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(StorageFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FrameStorageSplitTest, ATimeSplitMovesTheRunOnWithoutLosingASet) {
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    const CProjectState& project = m_frame->GetProjectState();
    ASSERT_EQ(project.m_nProjectState, PROJECT_PREPARED);
    EXPECT_EQ(project.m_strProjectFolder, StorageFolder() + "/Run_01");
    EXPECT_EQ(project.m_strProjectName, "Run_01");
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, 2) << "the next name moves on";
    AddVirtualChannel();

    RunContinuously(700); // seven seconds at 100 sets a second
    EXPECT_FALSE(BoxSaid(kNameFailed));
    const std::vector<std::string> projects = StoredProjects();
    ASSERT_GE(projects.size(), 3u);
    for (std::size_t i = 0; i < projects.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Run_%02zu", i + 1);
        EXPECT_EQ(projects[i], name);
    }
    EXPECT_EQ(project.m_strProjectName, projects.back()) << "the run ended in the last project";
    ExpectProjectsHoldTheRun(projects);
}

// After a split the status pane's project total counts the sets of the
// new project only, as they grow: beside the run's count, the run's count
// less what the closed projects' files hold. At the stop, what the last
// project holds.
TEST_F(FrameStorageSplitTest, AfterASplitTheProjectTotalCountsTheNewProjectOnly) {
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    const CProjectState& project = m_frame->GetProjectState();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    struct Read {
        std::string project;
        int count;
        int total;
    };
    std::vector<Read> reads;
    std::string name = project.m_strProjectName;
    QString panesAtSplit;
    int splits = 0;
    int largest = -1;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const QString panes = m_frame->GetPaneText(900) + "/" + m_frame->GetPaneText(901);
            if (project.m_strProjectName != name) {
                name = project.m_strProjectName;
                panesAtSplit = panes;
                largest = -1;
                ++splits;
            }
            // Until the panes are written again they may show the last project's end.
            const int count = PaneRunCount(*m_frame);
            const int total = PaneProjectTotal(*m_frame);
            if (splits == 0 || count < 0 || total < 0 || panes == panesAtSplit)
                return false;
            panesAtSplit.clear();
            if (reads.empty() || reads.back().count != count || reads.back().total != total)
                reads.push_back({name, count, total});
            largest = std::max(largest, total);
            return splits >= 2 && largest >= 100;
        },
        60000))
        << splits << " splits";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const std::string last = project.m_strProjectName;
    std::map<std::string, std::int64_t> before; // project -> the sets of the projects before it
    std::int64_t held = 0;
    for (const std::string& stored : StoredProjects()) {
        before[stored] = held;
        held = platform::FileSize(m_scratch.File("Store/" + stored + "/" + stored + "_0.dat")) / 68;
        EXPECT_GT(held, 0) << stored;
        held += before[stored];
    }
    // Just after a split the run's count may not yet have reached the
    // closed project's end: the new project then holds none of its sets. A
    // set counted may still be on its way to the disk: the total trails by
    // that set at most, and never runs ahead.
    for (const Read& read : reads) {
        const std::int64_t due = std::max<std::int64_t>(read.count - before[read.project], 0);
        SCOPED_TRACE(read.project + " at " + std::to_string(read.count) + " of the run, after " +
                     std::to_string(before[read.project]));
        EXPECT_LE(read.total, due);
        EXPECT_GE(read.total, due - 1);
    }
    EXPECT_EQ(PaneProjectTotal(*m_frame), held - before[last]) << last;
}

// ---- A split run killed the moment its new project appears ----

// Set in the child's environment: the storage folder of its rule.
constexpr const char* kKilledSplitStore = "QV_KILLED_SPLIT_STORE";

// The child stores where the parent looks. The parent starts its own
// program only once the child is gone: there is one case port.
class FrameStorageSplitKillTest : public FrameStorageSplitTest {
protected:
    static bool IsChild() { return std::getenv(kKilledSplitStore) != nullptr; }
    int SplitValue() const override { return 3; }
    std::string StorageFolder() const override {
        return IsChild() ? std::getenv(kKilledSplitStore) : FrameStorageSplitTest::StorageFolder();
    }
    // The parent's next start finds the rule as the killed program left it.
    void PrepareProgram() override {
        if (IsChild())
            FrameStorageSplitTest::PrepareProgram();
    }
    void SetUp() override {
        if (IsChild())
            FrameStorageSplitTest::SetUp();
    }
    // The child runs on the parent's program folder and stores where the
    // parent looks.
    std::vector<std::pair<std::string, std::string>> ChildEnvironment(const std::string& store) const {
        std::filesystem::create_directories(store);
        return {{kKilledSplitStore, store}, {kSharedScratchVariable, m_scratch.Root()}};
    }
    // Runs the child test in a child process; its wait status once it ended.
    int RunChild(const char* test, const std::string& store) {
        ChildTestProcess child(test, ChildEnvironment(store));
        int status = -1;
        EXPECT_TRUE(child.WaitExited(180000, status)) << test << " did not end";
        return status;
    }
};

// The child: a continuous run with automatic names whose cases freeze
// before its first split, until it is killed.
TEST_F(FrameStorageSplitKillTest, ChildSplitsUntilKilled) {
    if (!IsChild())
        GTEST_SKIP() << "run by the kill test in a child process";
    Search();
    RunUntilKilled(true);
}

// Killed the moment the split's project appears, before a set reaches it,
// the program leaves the project the split closed counted already (its
// project file holds every set its files hold), and 打开项目 opens it. The
// next start takes the split's empty project back, as the run's stop would
// have.
TEST_F(FrameStorageSplitKillTest, KilledAsTheSplitsProjectAppearsTheNextStartTakesItBack) {
    if (IsChild())
        GTEST_SKIP();
    const std::string store = StorageFolder();
    const auto environment = ChildEnvironment(store);
    FolderAppearance appearance(store);
    ASSERT_TRUE(appearance.Watching());
    {
        ChildTestProcess child("FrameStorageSplitKillTest.ChildSplitsUntilKilled", environment);
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(appearance.Wait("Run_02", std::chrono::steady_clock::now() + std::chrono::seconds(60)))
            << "the child split its run";
        child.Kill();
    }

    ASSERT_TRUE(platform::FileExists(ProjectFileIn(store, "Run_02", ".dap"))) << "the kill left Run_02";

    FrameStorageSplitTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(StoredProjects(), (std::vector<std::string>{"Run_01"}));
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, 2) << "Run_02's number is given back";
    const std::int64_t counted = RecordedSets(ProjectFileIn(store, "Run_01", ".dap"));
    EXPECT_GT(counted, 0) << "Run_01 closed, not counted";
    for (const int unit : kUnits)
        EXPECT_LE(platform::FileSize(UnitFileIn(store, "Run_01", unit, ".dat")) / 68, counted)
            << "unit " << unit << " holds sets Run_01 does not count";
    const std::size_t boxes = m_boxes.Records().size();
    EXPECT_TRUE(OpenFromMenu(ProjectFileIn(store, "Run_01", ".dap")))
        << (m_boxes.Records().size() > boxes ? m_boxes.Records().back().text : "");
}

// The child: a timed run whose split's project holds no set yet is stopped
// (the stop's trace goes into that project), and the program is killed
// before the stop takes the project back.
TEST_F(FrameStorageSplitKillTest, ChildStopsATimedRunAndIsKilled) {
    if (!IsChild())
        GTEST_SKIP() << "run by the timed kill test in a child process";
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    SetRunSettings(SAMPLE_MODE_TIMED, 10, 0); // the second set ten seconds on
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    const CProjectState& project = m_frame->GetProjectState();
    ASSERT_TRUE(ProcessEventsUntil([&] { return project.m_strProjectName == "Run_02"; }, 60000));
    const std::string trace = project.m_strProjectFolder + "/TimerDebug.txt";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(platform::FileExists(trace)) << "the stop wrote no trace into " << project.m_strProjectFolder;
    ::raise(SIGKILL);
}

// The kill comes between a timed run's stop and the stop's own take-back of
// its split's empty project: the next start takes that project back with its
// number, and the stop's trace goes to the project before, as the stop
// itself would have done, leaving no folder behind.
TEST_F(FrameStorageSplitKillTest, KilledAfterATimedRunsStopTheNextStartTakesTheTraceToTheProjectBefore) {
    if (IsChild())
        GTEST_SKIP();
    const std::string store = StorageFolder();
    const int status = RunChild("FrameStorageSplitKillTest.ChildStopsATimedRunAndIsKilled", store);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;
    ASSERT_TRUE(platform::FileExists(store + "/Run_02/TimerDebug.txt")) << "the kill left no trace in Run_02";

    FrameStorageSplitTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(StoredProjects(), (std::vector<std::string>{"Run_01"}));
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, 2) << "Run_02's number is given back";
    const std::vector<std::string> lines = GbkLines(store + "/Run_01/TimerDebug.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" : SampleTimerThread Stop!"), std::string::npos) << lines[0];
}

// ---- Hidden folders of the user's beside the projects ----

// A user's hidden folders that look like the program's staging, and one the
// program left when it was killed while placing a project.
class FrameStorageUserFolderTest : public FrameStorageSplitTest {
protected:
    static constexpr const char* kUserFolders[] = {".backup.new", ".Run_02.new"};
    void PrepareProgram() override {
        FrameStorageSplitTest::PrepareProgram();
        for (const char* name : kUserFolders) {
            platform::CreateFolder(StorageFolder() + "/" + name);
            std::ofstream(StorageFolder() + "/" + name + "/notes.txt") << "kept";
        }
        LeaveStagingFolder(StorageFolder() + "/Run_07");
    }
    void ExpectUserFilesKept() {
        for (const char* name : kUserFolders) {
            std::ifstream file(StorageFolder() + "/" + name + "/notes.txt");
            std::string text;
            std::getline(file, text);
            EXPECT_EQ(text, "kept") << name;
        }
    }
};

// The start clears what the program staged, and neither it nor a split
// removes a user's folder; the split whose staging name a user's folder
// holds stages beside it and leaves the user's file out of its project.
TEST_F(FrameStorageUserFolderTest, OnlyWhatTheProgramStagedIsCleared) {
    EXPECT_FALSE(platform::FolderExists(StorageFolder() + "/.Run_07.new")) << "cleared at the start";
    ExpectUserFilesKept();

    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    RunContinuously(300); // a split two seconds in
    ASSERT_TRUE(platform::FileExists(StorageFolder() + "/Run_02/Run_02.dap"));
    EXPECT_FALSE(platform::FileExists(StorageFolder() + "/Run_02/notes.txt"));
    ExpectUserFilesKept();
    std::vector<std::string> hidden;
    for (const std::string& name : StoredProjects())
        if (name.front() == '.')
            hidden.push_back(name);
    EXPECT_EQ(hidden, (std::vector<std::string>{".Run_02.new", ".backup.new"})) << "no staging left";
}

// ---- A split run of three cases killed at random moments ----

// Set in the child's environment: the storage folder of its rule, and the
// rate of its run.
constexpr const char* kRandomKillStore = "QV_RANDOM_KILL_STORE";
constexpr const char* kRandomKillRate = "QV_RANDOM_KILL_RATE";
// Set in the child's environment when its splits come three seconds apart.
constexpr const char* kRandomKillSplit = "QV_RANDOM_KILL_SPLIT";

// The child runs the program; the parent simulates its three cases, so that
// it knows what each case sent when the program was killed.
class FrameStorageRandomKillTest : public FrameStorageSplitTest {
protected:
    static constexpr int kKills = 3;
    // Case 0 with two modules, cases 1 and 2 with one each.
    static constexpr int kCaseUnits[] = {0, 1, 8, 16};
    double StreamRate() const override { return KillRate(); }
    // A piece of a case's files at the run's rate.
    std::int64_t PieceSets() const { return std::llround(KillRate() * CCaseLink::kFileBatchSeconds); }
    // What a kill may take beyond a piece of what the program was handed:
    // the batch its link reads at once (0.15 s). The piece itself is checked
    // to the sample by the link's own tests. The thread checker runs the
    // program several times slower: its link falls behind the cases and
    // reads what waited at once, a batch as many times longer.
    std::int64_t ReadBatchSets() const {
#ifdef __SANITIZE_THREAD__
        constexpr double kBatchSeconds = 0.75;
#else
        constexpr double kBatchSeconds = 0.15;
#endif
        return std::llround(KillRate() * kBatchSeconds);
    }
    // A child that ended itself could not be stood still to count what it
    // was handed: what a loaded machine's reading may lag behind the cases.
    std::int64_t UnreadSets() const { return std::llround(KillRate() * 0.75); }
    // The samples each case had sent and the program had been handed (read
    // off the loopback) when it was stood still before its kill; none when
    // it ended itself.
    std::optional<std::array<std::int64_t, 3>> m_handed;
    // Stands the child still, counts what each case had handed it, kills it.
    void FreezeCountAndKill(ChildTestProcess& child) {
        m_handed.reset();
        if (child.Freeze()) {
            std::array<std::int64_t, 3> handed{};
            for (std::size_t c = 0; c < handed.size(); ++c) {
                const CCaseSimulator& simulator = *m_simulators[c];
                const std::int64_t sent = simulator.GetSamplesSent();
                const std::int64_t bytes = simulator.GetStreamBytesSent();
                const std::int64_t queued = QueuedLoopbackBytes(kCaseAddresses[c]);
                handed[c] = bytes > 0 ? sent - (queued * sent + bytes - 1) / bytes : 0;
            }
            m_handed = handed;
        }
        child.Kill();
    }
    // What a case may have lost at a kill of the program: a piece and a
    // batch of what it had been handed, and all it had not.
    std::int64_t LossBound(std::size_t caseNo, std::int64_t sent) const {
        if (!m_handed)
            return PieceSets() + UnreadSets();
        return PieceSets() + ReadBatchSets() + std::max<std::int64_t>(sent - (*m_handed)[caseNo], 0);
    }
    // How far behind the others case 2 streams (CaseSimulatorOptions::streamLagMs).
    int m_nLagMs = 0;
    int StreamLagMs(int caseNo) const override { return caseNo == 2 ? m_nLagMs : 0; }

    static bool IsChild() { return std::getenv(kRandomKillStore) != nullptr; }
    double KillRate() const {
        const char* rate = std::getenv(kRandomKillRate);
        return rate != nullptr ? std::atof(rate) : m_dKillRate;
    }
    double m_dKillRate = 100.0;
    // True: each kill is followed by a start that finds the rule as the
    // killed program left it.
    bool m_bChildsRule = false;
    const char* ExtraSettings() const override { return KillRate() == 100.0 ? "" : kShippedRateLevels; }
    // A kill at a moment of a split's project comes before the next split.
    int SplitValue() const override { return std::getenv(kRandomKillSplit) != nullptr ? 3 : 1; }
    bool StartsOwnCases() const override { return false; }
    const char* MapText() const override {
        return "[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n[127.0.0.4]\r\nMapID=2\r\n";
    }
    std::string StorageFolder() const override {
        return IsChild() ? std::getenv(kRandomKillStore) : KillStore(0);
    }
    std::string KillStore(int kill) const { return m_scratch.File("Kill" + std::to_string(kill)); }
    void PrepareProgram() override {
        if (!IsChild() && m_bChildsRule)
            return;
        FrameStorageSplitTest::PrepareProgram();
        if (IsChild())
            return;
        // The parent's program names every store: its start clears them all.
        StorageRuleSettings rule;
        LoadStorageRule(AppRegistryProfile(), rule);
        rule.nFilePathCount = kKills;
        for (int kill = 0; kill < kKills; ++kill)
            CopyToField(rule.szSavePath[kill], STORAGE_PATH_SIZE, KillStore(kill));
        SaveStorageRule(AppRegistryProfile(), rule);
    }
    void SetUp() override {
        if (IsChild())
            FrameStorageSplitTest::SetUp();
    }
    static constexpr const char* kCaseAddresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    void StartThreeCases() {
        StartCase(kCaseAddresses[0], 0, 2);
        StartCase(kCaseAddresses[1], 1, 1);
        StartCase(kCaseAddresses[2], 2, 1);
    }

    // Every project a split closed (each but the newest) is counted, and
    // none of its unit files holds more sets than it counts; set k of a
    // project holds the run's moment of the sets before the project and k
    // in every unit, or no value. No case lost more than a piece (and what
    // was unread) of what it sent. Returns the newest project's folder.
    std::string ExpectStoreHoldsTheKilledRun(const std::string& store, const std::int64_t sent[3]) {
        std::vector<std::string> folders;
        for (const std::string& project : ProjectsIn(store))
            folders.push_back(platform::JoinPath(store, project));
        if (folders.empty()) {
            ADD_FAILURE() << store << " holds no project";
            return {};
        }
        ExpectProjectsHoldTheKilledRun(folders, sent);
        return folders.back();
    }
    // The same of the run's project folders, in the run's order.
    void ExpectProjectsHoldTheKilledRun(const std::vector<std::string>& folders, const std::int64_t sent[3]) {
        std::map<int, std::int64_t> stored; // unit -> the samples its files hold
        std::int64_t first = 0;             // the sets before the project
        std::int64_t start = -1; // the sample of the run's first set (a rate may throw the first away)
        for (std::size_t p = 0; p < folders.size(); ++p) {
            const std::string& folder = folders[p];
            const std::string store = platform::FolderOf(folder);
            const std::string project = platform::FileNameOf(folder);
            const bool closed = p + 1 < folders.size();
            const std::int64_t recorded = RecordedSets(ProjectFileIn(store, project, ".dap"));
            if (closed)
                EXPECT_GT(recorded, 0) << folder << ": closed, not counted";
            for (const int unit : kCaseUnits) {
                const auto blocks = ReadBlocks(UnitFileIn(store, project, unit, ".dat"));
                if (closed) {
                    EXPECT_LE(static_cast<std::int64_t>(blocks.size()), recorded)
                        << folder << " unit " << unit;
                    EXPECT_LE(platform::FileSize(UnitFileIn(store, project, unit, ".stu")), recorded * 32)
                        << folder << " unit " << unit;
                }
                for (std::size_t k = 0; k < blocks.size(); ++k) {
                    // A moment the case did not send (a late start, a gap) holds no value.
                    if (blocks[k].fValues[0] == kNoValue)
                        continue;
                    const std::int64_t n = SimulatedSampleIndex(blocks[k], unit, kZero, kScale);
                    const std::int64_t at = first + static_cast<std::int64_t>(k);
                    if (start < 0)
                        start = n - at;
                    if (n != start + at) {
                        ADD_FAILURE() << folder << " unit " << unit << " set " << k << ": sample " << n
                                      << " where " << start + at << " was due";
                        return;
                    }
                    ++stored[unit];
                }
            }
            first += recorded;
        }
        for (const int unit : kCaseUnits) {
            const std::int64_t lost = sent[unit / 8] - stored[unit];
            EXPECT_GE(lost, 0) << folders.back() << " unit " << unit;
            EXPECT_LE(lost, LossBound(std::size_t(unit / 8), sent[unit / 8]))
                << folders.back() << " unit " << unit << " of " << sent[unit / 8] << ", "
                << (m_handed ? std::to_string((*m_handed)[std::size_t(unit / 8)]) : std::string("unknown"))
                << " handed to the program";
        }
    }

    // The child test that runs the program, and its end once `meanwhile`
    // has run: killed by the parent unless it ends itself.
    virtual const char* ChildTest() const { return "FrameStorageRandomKillTest.ChildSplitsUntilKilled"; }
    virtual void EndChild(ChildTestProcess& child) { FreezeCountAndKill(child); }

    // Starts the child's run into store with the three cases, waits for the
    // split that makes `project`, runs `meanwhile`, ends the child; what
    // each case had sent.
    std::array<std::int64_t, 3> KillChildRun(const std::string& store, const std::string& childTemp,
                                             const std::function<void(FolderAppearance&)>& meanwhile) {
        std::array<std::int64_t, 3> sent{};
        std::filesystem::create_directories(store);
        std::filesystem::create_directories(childTemp);
        FolderAppearance appearance(store);
        EXPECT_TRUE(appearance.Watching());
        std::vector<std::pair<std::string, std::string>> environment{
            {kRandomKillStore, store}, {kRandomKillRate, std::to_string(KillRate())}, {"TMPDIR", childTemp}};
        // The next start is on the killed program's folder, with its rule.
        if (m_bChildsRule) {
            environment.emplace_back(kSharedScratchVariable, m_scratch.Root());
            environment.emplace_back(kRandomKillSplit, "3");
        }
        StartThreeCases();
        {
            ChildTestProcess child(ChildTest(), environment);
            EXPECT_TRUE(child.Started());
            meanwhile(appearance);
            EndChild(child);
            for (int c = 0; c < 3; ++c)
                sent[static_cast<std::size_t>(c)] =
                    m_simulators[static_cast<std::size_t>(c)]->GetSamplesSent();
        }
        m_simulators.clear();
        return sent;
    }
    static bool WaitFor(FolderAppearance& appearance, const std::string& project) {
        return appearance.Wait(project, std::chrono::steady_clock::now() + std::chrono::seconds(90));
    }
    static void SleepUpTo(std::mt19937& random, int milliseconds) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, milliseconds)(random)));
    }
};

// The child: a continuous run of the parent's three cases with automatic
// names, until it is killed.
TEST_F(FrameStorageRandomKillTest, ChildSplitsUntilKilled) {
    if (!IsChild())
        GTEST_SKIP() << "run by the random kill test in a child process";
    ASSERT_NO_FATAL_FAILURE(SearchOnceCalled(3));
    RunUntilKilled(false, static_cast<float>(KillRate()));
}

// Killed at random moments around its splits, the program leaves every
// closed project whole and counted, and the newest one short of at most a
// piece of any case; the next start clears the staging folders of its
// storage paths, and every project opens with each unit's data and status
// files ending at the same set.
TEST_F(FrameStorageRandomKillTest, KilledAtRandomMomentsEveryClosedProjectIsWholeAndCounted) {
    if (IsChild())
        GTEST_SKIP();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<std::string> newest;
    for (int kill = 0; kill < kKills; ++kill) {
        const std::string store = KillStore(kill);
        const auto sent = KillChildRun(
            store, m_scratch.File("child" + std::to_string(kill)), [&](FolderAppearance& appearance) {
                ASSERT_TRUE(WaitFor(appearance, "Run_0" + std::to_string(2 + kill)))
                    << "the child split its run";
                // The first kill comes as the split's project appears;
                // the others at any moment of the next second, the
                // next split's included.
                if (kill > 0)
                    SleepUpTo(random, 1200);
            });
        ASSERT_FALSE(HasFatalFailure());
        // What a kill in a split's placing leaves, planted where no split comes again.
        LeaveStagingFolder(store + "/Run_99");
        newest.push_back(ExpectStoreHoldsTheKilledRun(store, sent.data()));
    }

    FrameStorageSplitTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    for (int kill = 0; kill < kKills; ++kill) {
        const std::string store = KillStore(kill);
        EXPECT_FALSE(platform::FolderExists(store + "/.Run_99.new")) << "cleared at the start";
        for (const std::string& project : ProjectsIn(store)) {
            const std::size_t boxes = m_boxes.Records().size();
            EXPECT_TRUE(
                OpenFromMenu(platform::JoinPath(platform::JoinPath(store, project), project + ".dap")))
                << project << ": " << (m_boxes.Records().size() > boxes ? m_boxes.Records().back().text : "");
        }
        const std::string folder = newest[static_cast<std::size_t>(kill)];
        if (folder.empty())
            continue;
        const std::string project = platform::FileNameOf(folder);
        for (const int unit : kCaseUnits)
            EXPECT_EQ(platform::FileSize(UnitFileIn(store, project, unit, ".dat")) / 68,
                      platform::FileSize(UnitFileIn(store, project, unit, ".stu")) / 32)
                << folder << " unit " << unit;
    }
}

// Killed at each moment of the table from its first split's project's
// appearance to past its first piece on disk, the program is started again
// each time: no project is left empty or marked, every one opens with its
// sets, the number of a project taken back is free again, and every case
// lost no more than its newest piece.
class FrameSplitKillMomentTest : public FrameStorageRandomKillTest {
protected:
    // The child's run into the store of the kill, `meanwhile` until the
    // child ends, and the start that follows on the killed program's folder
    // with its rule: what each case had sent.
    std::array<std::int64_t, 3> KillAndStartAgain(int kill,
                                                  const std::function<void(FolderAppearance&)>& meanwhile) {
        m_bChildsRule = true;
        if (m_frame != nullptr)
            EndProgram(true);
        const auto sent =
            KillChildRun(KillStore(kill), m_scratch.File("child" + std::to_string(kill)), meanwhile);
        if (HasFatalFailure())
            return sent;
        if (m_app)
            StartProgram();
        else
            FrameStorageSplitTest::SetUp();
        return sent;
    }
    // After that start: the store's projects are numbered from Run_01 on,
    // none is marked, each opens with 打开项目, from the `counted`th on with
    // sets, and the number of a project taken back is free again.
    void ExpectNoProjectLeftEmptyOrMarked(const std::string& store, std::size_t counted) {
        const std::vector<std::string> projects = ProjectsIn(store);
        for (std::size_t p = 0; p < projects.size(); ++p) {
            const std::string& project = projects[p];
            EXPECT_EQ(project, platform::Format("Run_%02d", static_cast<int>(p + 1)));
            EXPECT_FALSE(platform::FileExists(store + "/" + project + "/.qv-split"))
                << project << " is marked";
            EXPECT_TRUE(OpenFromMenu(ProjectFileIn(store, project, ".dap"))) << project;
            if (p >= counted)
                EXPECT_GT(m_frame->GetProjectState().m_nTotalDataCount, 0) << project << " opens empty";
        }
        EXPECT_EQ(m_frame->GetStorageRule().iStartNum, static_cast<std::int32_t>(projects.size() + 1))
            << "the number of a project taken back is not free again";
    }

    void KillAtEachMoment(double rate, const std::vector<int>& delaysMs) {
        m_dKillRate = rate;
        for (std::size_t kill = 0; kill < delaysMs.size(); ++kill) {
            const int delay = delaysMs[kill];
            SCOPED_TRACE("killed " + std::to_string(delay) + " ms after Run_02 appeared");
            const auto sent = KillAndStartAgain(static_cast<int>(kill), [&](FolderAppearance& appearance) {
                ASSERT_TRUE(WaitFor(appearance, "Run_02"));
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            });
            ASSERT_FALSE(HasFatalFailure());
            const std::string store = KillStore(static_cast<int>(kill));
            ExpectStoreHoldsTheKilledRun(store, sent.data());
            // The first project's first piece may be what the kill took.
            ExpectNoProjectLeftEmptyOrMarked(store, 1);
        }
    }
};

// The moments from the split's folder to its first piece, in two tests a
// rate, each well inside a test's time bound under load.
TEST_F(FrameSplitKillMomentTest, KilledSoonAfterTheSplitsFolderAt100Hz) {
    if (IsChild())
        GTEST_SKIP();
    KillAtEachMoment(100.0, {0, 40, 100, 200});
}

TEST_F(FrameSplitKillMomentTest, KilledBeforeTheSplitsFirstPieceAt100Hz) {
    if (IsChild())
        GTEST_SKIP();
    KillAtEachMoment(100.0, {350, 500, 700});
}

TEST_F(FrameSplitKillMomentTest, KilledSoonAfterTheSplitsFolderAt1kHz) {
    if (IsChild())
        GTEST_SKIP();
    KillAtEachMoment(1000.0, {0, 40, 100});
}

TEST_F(FrameSplitKillMomentTest, KilledBeforeTheSplitsFirstPieceAt1kHz) {
    if (IsChild())
        GTEST_SKIP();
    KillAtEachMoment(1000.0, {250, 450, 650});
}

// ---- A client's split run stopped by a client and killed at the stop ----

// A client's run of the three cases, from NetCtrl on split every three
// seconds into the rule's projects. A client's QVDAS_STOPSAMPLE comes a
// moment after a split's project appears, and the program is killed right
// after, before the run's end could take that project back: as the stop is
// sent, or as soon as the program has taken it (its sets stored). The next
// start leaves the user no project that opens empty and no mark, the number
// of a project taken back free again, and every project holding the sets
// it counts, the run's sets in order up to the kill.
class FrameSplitClientStopKillTest : public FrameSplitKillMomentTest {
protected:
    const char* ExtraSettings() const override { return "OutControlEnable=1\n"; }
    const char* ChildTest() const override {
        return "FrameSplitClientStopKillTest.ChildRunsForItsClientUntilStopped";
    }
    // The child kills itself once it has taken the stop; the parent kills
    // it as the stop is sent unless it waits for that.
    void EndChild(ChildTestProcess& child) override {
        int status = -1;
        if (m_bKillOnceTaken) {
            EXPECT_TRUE(child.WaitExited(60000, status)) << "the child did not end at the stop";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the child ended with " << status;
        }
        FreezeCountAndKill(child);
    }
    bool m_bKillOnceTaken = false;

    struct StopMoment {
        const char* split; // the project whose appearance the stop follows
        int delayMs;
    };
    // Killed once the program has taken each stop, or as it is sent.
    void StopAndKillAtEachMoment(bool killOnceTaken, const std::vector<StopMoment>& moments) {
        m_bKillOnceTaken = killOnceTaken;
        for (std::size_t kill = 0; kill < moments.size(); ++kill) {
            const StopMoment& moment = moments[kill];
            SCOPED_TRACE(platform::Format("stopped %d ms after %s appeared", moment.delayMs, moment.split));
            const auto sent = KillAndStartAgain(static_cast<int>(kill), [&](FolderAppearance& appearance) {
                StopAfterSplit(appearance, moment);
            });
            ASSERT_FALSE(HasFatalFailure());
            const std::string store = KillStore(static_cast<int>(kill));
            std::vector<std::string> folders{m_scratch.File("Projects/NetCtrl")};
            for (const std::string& project : ProjectsIn(store))
                folders.push_back(platform::JoinPath(store, project));
            ExpectProjectsHoldTheKilledRun(folders, sent.data());
            ExpectNoProjectLeftEmptyOrMarked(store, 0);
            for (const std::string& folder : folders)
                ExpectOpensWithTheSetsItCounts(folder);
        }
    }

    // The parent's client: connected once the child's program listens, it
    // sends the stop the moment's delay after the split's project appeared.
    static void StopAfterSplit(FolderAppearance& appearance, const StopMoment& moment) {
        PacketCollector client;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!client.Connect(CDataForwardServer::kDefaultPort)) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the child's program never listened";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(WaitFor(appearance, moment.split)) << "the child's run never split into " << moment.split;
        std::this_thread::sleep_for(std::chrono::milliseconds(moment.delayMs));
        ASSERT_TRUE(client.Send("QVDAS_STOPSAMPLE"));
    }

    // 打开项目 opens the project with the sets its project file counts: each
    // unit's data and status files in step, none beyond the count, and the
    // fullest unit holding every set counted.
    void ExpectOpensWithTheSetsItCounts(const std::string& folder) {
        const std::string file =
            ProjectFileIn(platform::FolderOf(folder), platform::FileNameOf(folder), ".dap");
        ASSERT_TRUE(OpenFromMenu(file)) << folder;
        const std::int64_t counted = m_frame->GetProjectState().m_nTotalDataCount;
        EXPECT_GT(counted, 0) << folder << " opens empty";
        EXPECT_EQ(RecordedSets(file), counted) << folder;
        std::int64_t fullest = 0;
        for (const int unit : kCaseUnits) {
            const std::string base =
                platform::JoinPath(folder, platform::FileNameOf(folder) + "_" + std::to_string(unit));
            const std::int64_t sets = platform::FileSize(base + ".dat") / 68;
            EXPECT_EQ(platform::FileSize(base + ".stu") / 32, sets) << folder << " unit " << unit;
            EXPECT_LE(sets, counted) << folder << " unit " << unit;
            fullest = std::max(fullest, sets);
        }
        EXPECT_EQ(fullest, counted) << folder << " counts sets no unit holds";
    }
};

// The child: the three cases found, a client of its own starts a continuous
// run; killed the moment it has taken a client's stop.
TEST_F(FrameSplitClientStopKillTest, ChildRunsForItsClientUntilStopped) {
    if (!IsChild())
        GTEST_SKIP() << "run by the client's stop test in a child process";
    ASSERT_NO_FATAL_FAILURE(SearchOnceCalled(3));
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(KillRate()));
    PacketCollector client;
    ASSERT_TRUE(client.Connect(CDataForwardServer::kDefaultPort));
    ASSERT_EQ(client.Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    ASSERT_TRUE(ProcessEventsUntil([] { return IsRunActive(); }, 30000));
    ASSERT_TRUE(ProcessEventsUntil([] { return !IsRunActive(); }, 90000)) << "no stop came";
    ::raise(SIGKILL);
}

TEST_F(FrameSplitClientStopKillTest, KilledAsTheStopIsSentTheNextStartLeavesNoProjectEmpty) {
    if (IsChild())
        GTEST_SKIP();
    EnsureQtApplication();
    StopAndKillAtEachMoment(false, {{"Run_01", 50}, {"Run_01", 100}, {"Run_02", 75}});
}

TEST_F(FrameSplitClientStopKillTest, KilledOnceTheStopIsTakenTheNextStartLeavesNoProjectEmpty) {
    if (IsChild())
        GTEST_SKIP();
    EnsureQtApplication();
    StopAndKillAtEachMoment(true, {{"Run_01", 75}, {"Run_02", 100}});
}

// A case that falls silent, or streams 0.7 s behind the others, at the
// splits: killed at a random moment once a split has passed it, the program
// leaves every project a split closed counted, each of its sets one moment
// of every case, and no case short of more than a piece of what it sent.
TEST_F(FrameStorageRandomKillTest, KilledWhileACaseLagsAtASplitEveryClosedProjectIsCounted) {
    if (IsChild())
        GTEST_SKIP();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const int lagMs : {0, 0, 700}) {
        const std::string store =
            m_scratch.File("Lag" + std::to_string(lagMs) + "-" + std::to_string(random()));
        SCOPED_TRACE(lagMs > 0 ? "case 3 streams behind" : "case 3 falls silent");
        m_nLagMs = lagMs;
        const auto sent = KillChildRun(store, store + "-child", [&](FolderAppearance& appearance) {
            ASSERT_TRUE(WaitFor(appearance, "Run_02")) << "the child split its run";
            if (lagMs == 0)
                m_simulators[2]->SetSilent(true);
            ASSERT_TRUE(WaitFor(appearance, "Run_03")) << "a split passed the late case";
            SleepUpTo(random, 1200);
        });
        ASSERT_FALSE(HasFatalFailure());
        ExpectStoreHoldsTheKilledRun(store, sent.data());
    }
}

// No storage path with room: 新建项目 says so and makes nothing, and a run
// whose split finds no name goes on storing in its own project.
class FrameStorageSplitNoRoomTest : public FrameStorageSplitTest {
protected:
    int SplitValue() const override { return 1; }
    std::string StorageFolder() const override { return m_scratch.File("Store"); }
    void PrepareProgram() override {
        FrameStorageSplitTest::PrepareProgram();
        // A path that does not exist has no free space; in the scratch
        // folder, nothing another run left can give it any.
        StorageRuleSettings rule;
        LoadStorageRule(AppRegistryProfile(), rule);
        CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, m_scratch.File("Missing/qv-store"));
        SaveStorageRule(AppRegistryProfile(), rule);
    }
};

TEST_F(FrameStorageSplitNoRoomTest, WithoutANameTheRunStaysInItsProject) {
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    EXPECT_TRUE(BoxSaid(kNameFailed));
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);

    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(StorageFolder() + "/Kept/Kept.dap"), 1);
    const std::size_t boxes = m_boxes.Records().size();
    RunContinuously(300);
    EXPECT_GT(m_boxes.Records().size(), boxes) << "the failed split was told";
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, "Kept");
    EXPECT_EQ(StoredProjects(), std::vector<std::string>{"Kept"});
    ExpectProjectsHoldTheRun({"Kept"});
}

// A rule whose numbering is near its last number: the run's splits take the
// numbers up to the last, then the run stays in that project and is told
// once. The profile keeps a number the next start takes as it is, and the
// next 新建项目 names no project like one that exists.
class FrameStorageLastNumberTest : public FrameStorageSplitTest {
protected:
    int SplitValue() const override { return 1; }
    void PrepareProgram() override {
        FrameStorageSplitTest::PrepareProgram();
        StorageRuleSettings rule;
        LoadStorageRule(AppRegistryProfile(), rule);
        rule.iStartNum = STORAGE_RULE_LAST_START_NUMBER - 1;
        rule.iNumDefaultLength = 4;
        SaveStorageRule(AppRegistryProfile(), rule);
    }
    static std::int32_t SavedNumber() {
        StorageRuleSettings saved;
        LoadStorageRule(AppRegistryProfile(), saved);
        return saved.iStartNum;
    }
};

TEST_F(FrameStorageLastNumberTest, TheLastNumberEndsTheSplitsAndTheNextStartKeepsIt) {
    const std::vector<std::string> made = {"Run_999999998", "Run_999999999"};
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, made[0]);
    std::size_t boxes = m_boxes.Records().size();
    RunContinuously(400); // four split periods
    const std::vector<std::string> told = BoxesFrom(boxes, kNameFailed);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("序号已到最大值999999999"), std::string::npos) << told[0];
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, made[1]) << "the run stayed in the last project";
    EXPECT_EQ(StoredProjects(), made);
    ExpectProjectsHoldTheRun(made);
    EXPECT_EQ(SavedNumber(), STORAGE_RULE_LAST_START_NUMBER);

    boxes = m_boxes.Records().size();
    EndProgram(false);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitCasesConnected());
    EXPECT_EQ(BoxesFrom(boxes), std::vector<std::string>{}) << "the start took the rule as it is";
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, STORAGE_RULE_LAST_START_NUMBER);
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    boxes = m_boxes.Records().size();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    ASSERT_EQ(BoxesFrom(boxes, kNameFailed).size(), 1u);
    EXPECT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);
    EXPECT_EQ(StoredProjects(), made);
    EXPECT_EQ(SavedNumber(), STORAGE_RULE_LAST_START_NUMBER);
}

// The storage path on a disk of its own: first short of room, then with
// room but read-only. Each run's box names what that path lacks now.
class FrameStorageSplitReadOnlyTest : public FrameStorageSplitTest {
protected:
    int SplitValue() const override { return 1; }
    std::string StorageFolder() const override { return m_disk.File("store"); }
    // Room enough for the rule's 100 MiB and the run's estimate.
    static constexpr std::size_t kDiskBytes = std::size_t(110) << 20;
    SmallDisk m_disk{kDiskBytes};

    // A continuous run into a project outside the storage path: the texts
    // of the naming boxes it showed.
    std::vector<std::string> RunAndCollectNameBoxes(const std::string& project) {
        const std::size_t from = m_boxes.Records().size();
        EXPECT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File(project)), 1);
        RunContinuously(300);
        return BoxesFrom(from, kNameFailed);
    }
};

TEST_F(FrameStorageSplitReadOnlyTest, AReadOnlyPathIsNamedAsSuchAndUsesNoNumber) {
    if (!m_disk.IsMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    Search();
    ASSERT_TRUE(m_disk.FillLeaving(std::int64_t(50) << 20));
    const std::vector<std::string> lacking = RunAndCollectNameBoxes("Kept1/Kept1.dap");
    ASSERT_EQ(lacking.size(), 1u);
    EXPECT_NE(lacking[0].find("存储路径" + StorageFolder() + "可用空间"), std::string::npos) << lacking[0];

    // Room again, but nothing can be written there.
    std::filesystem::remove(m_disk.File("filler"));
    ASSERT_TRUE(m_disk.SetReadOnly(true));
    ASSERT_GE(m_disk.FreeBytes(), std::int64_t(105) << 20);
    const std::vector<std::string> readOnly = RunAndCollectNameBoxes("Kept2/Kept2.dap");
    ASSERT_TRUE(m_disk.SetReadOnly(false));
    ASSERT_EQ(readOnly.size(), 1u);
    EXPECT_NE(readOnly[0].find("存储路径" + StorageFolder() + "无法写入"), std::string::npos) << readOnly[0];
    EXPECT_EQ(readOnly[0].find("可用空间"), std::string::npos)
        << "an earlier failure's text: " << readOnly[0];
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, "Kept2");

    // Neither run made a project, so neither took a number.
    EXPECT_EQ(m_frame->GetStorageRule().iStartNum, 1);
    StorageRuleSettings saved;
    LoadStorageRule(AppRegistryProfile(), saved);
    EXPECT_EQ(saved.iStartNum, 1);
}

// A split by size: the run moves on once a unit's data file reaches 1 MB.
class FrameStorageSizeSplitTest : public FrameStorageSplitTest {
protected:
    int SplitKind() const override { return STORE_BY_SIZE_MB; }
    int SplitValue() const override { return 1; }
    double StreamRate() const override { return 4000.0; }
};

TEST_F(FrameStorageSizeSplitTest, ASizeSplitRollsWhenAUnitFileReachesTheSize) {
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    AddVirtualChannel();
    constexpr std::int64_t kSplitSets = (std::int64_t(1) << 20) / 68 + 1; // the first set past 1 MB
    RunContinuously(static_cast<std::int32_t>(kSplitSets * 3 / 2));
    const std::vector<std::string> projects = StoredProjects();
    ASSERT_GE(projects.size(), 2u);
    const std::vector<std::int64_t> counts = ExpectProjectsHoldTheRun(projects);
    // Rolled at the size, give or take the sets that came while it was noticed.
    for (std::size_t i = 0; i + 1 < counts.size(); ++i) {
        EXPECT_GE(counts[i], kSplitSets - 1) << projects[i];
        EXPECT_LT(counts[i], kSplitSets * 5 / 4) << projects[i];
    }
}

} // namespace
