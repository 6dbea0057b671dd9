// The storage rule applied by the frame: 新建项目 takes the rule's next
// automatic name, and a continuous run against simulated cases moves on to
// the next project when the rule's split is due, every set stored once.
#include "ChildTestProcess.h"
#include "FolderAppearance.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "ProjectTotalPane.h"

#include "datafiles/VirtualChannelEdit.h"
#include "model/AppSettings.h"
#include "model/ValueConversion.h"
#include "platform/RegistryProfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

    void PrepareProgram() override {
        StorageRuleSettings rule;
        rule.nFilePathCount = 1;
        CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, StorageFolder());
        CopyToField(rule.szProjectName, STORAGE_NAME_SIZE, "Run");
        rule.bNumStoring = 1;
        rule.iStartNum = 1;
        rule.iNumDefaultLength = 2;
        rule.bAutoName = 1;
        rule.bSetSave = 1;
        rule.StoreType = SplitKind();
        rule.StoreValue = SplitValue();
        SaveStorageRule(AppRegistryProfile(), rule);
        platform::CreateFolder(StorageFolder());
    }

    // The file dialog must not be asked: the rule names the projects.
    void RefuseFileDialog() {
        m_app->GetProjectFileDialog().SetChooser([](bool, const std::string&, const std::string&) {
            ADD_FAILURE() << "the file dialog was opened";
            return std::string();
        });
    }

    bool OpenFromMenu(const std::string& projectFile) {
        auto next = std::make_shared<std::string>(projectFile);
        m_app->GetProjectFileDialog().SetChooser([next](bool, const std::string&, const std::string&) {
            return std::exchange(*next, std::string());
        });
        m_app->OnFileOpenProject();
        return m_frame->GetProjectState().m_nProjectState == PROJECT_OPENED;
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
        for (const int unit : kUnits)
            EXPECT_EQ(next[unit], m_simulators[unit / 8]->GetSamplesSent()) << "unit " << unit;
        return counts;
    }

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
// new project only, as they grow; at the stop, what the last project holds.
TEST_F(FrameStorageSplitTest, AfterASplitTheProjectTotalCountsTheNewProjectOnly) {
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    const CProjectState& project = m_frame->GetProjectState();
    const CSamplingControl& sampling = m_frame->GetSampling();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    std::string name = project.m_strProjectName;
    int storedBefore = 0; // the run's count as last read before this poll
    int base = 0;         // the run's sets stored before the current project, at least
    int paneAtSplit = -1;
    int splits = 0;
    int largest = -1;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const int total = PaneProjectTotal(*m_frame);
            const int stored = sampling.m_nRunStoredCount.load();
            if (project.m_strProjectName != name) {
                name = project.m_strProjectName;
                base = storedBefore;
                paneAtSplit = total;
                largest = -1;
                ++splits;
            }
            storedBefore = stored;
            // Until the pane is written again it may show the last project's end.
            if (splits == 0 || total < 0 || total == paneAtSplit)
                return false;
            paneAtSplit = -1;
            EXPECT_LE(total, stored - base) << "the sets of " << name << " at most";
            largest = std::max(largest, total);
            return largest >= 100;
        },
        60000))
        << splits << " splits";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const std::string last = project.m_strProjectName;
    const std::int64_t held =
        platform::FileSize(m_scratch.File("Store/" + last + "/" + last + "_0.dat")) / 68;
    EXPECT_GT(held, 0);
    EXPECT_EQ(PaneProjectTotal(*m_frame), held) << last;
}

// ---- A split run killed the moment its new project appears ----

// Set in the child's environment: the storage folder of its rule.
constexpr const char* kKilledSplitStore = "QV_KILLED_SPLIT_STORE";

// The child stores where the parent looks. The parent starts its own
// program only once the child is gone: there is one case port.
class FrameStorageSplitKillTest : public FrameStorageSplitTest {
protected:
    static bool IsChild() { return std::getenv(kKilledSplitStore) != nullptr; }
    int SplitValue() const override { return 1; }
    std::string StorageFolder() const override {
        return IsChild() ? std::getenv(kKilledSplitStore) : FrameStorageSplitTest::StorageFolder();
    }
    void SetUp() override {
        if (IsChild())
            FrameStorageSplitTest::SetUp();
    }
};

// The child: a continuous run with automatic names, until it is killed.
TEST_F(FrameStorageSplitKillTest, ChildSplitsUntilKilled) {
    if (!IsChild())
        GTEST_SKIP() << "run by the kill test in a child process";
    Search();
    m_frame->SetDeviceConnected(1);
    RefuseFileDialog();
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    // Killed long before; the bound only keeps an orphan from running on.
    ProcessEventsUntil([] { return false; }, 90000);
}

// Killed the moment the split's project appears, the program leaves every
// project in storage one that 打开项目 opens.
TEST_F(FrameStorageSplitKillTest, KilledAsTheSplitsProjectAppearsEveryProjectOpens) {
    if (IsChild())
        GTEST_SKIP();
    const std::string store = StorageFolder();
    const std::string childTemp = m_scratch.File("child");
    std::filesystem::create_directories(store);
    std::filesystem::create_directories(childTemp);
    FolderAppearance appearance(store);
    ASSERT_TRUE(appearance.Watching());
    {
        // The killed child's scratch goes with ours.
        ChildTestProcess child("FrameStorageSplitKillTest.ChildSplitsUntilKilled",
                               {{kKilledSplitStore, store}, {"TMPDIR", childTemp}});
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(appearance.Wait("Run_02", std::chrono::steady_clock::now() + std::chrono::seconds(60)))
            << "the child split its run";
        child.Kill();
    }

    FrameStorageSplitTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(StoredProjects(), (std::vector<std::string>{"Run_01", "Run_02"}));
    for (const std::string& project : StoredProjects()) {
        const std::size_t boxes = m_boxes.Records().size();
        EXPECT_TRUE(OpenFromMenu(store + "/" + project + "/" + project + ".dap"))
            << project << ": " << (m_boxes.Records().size() > boxes ? m_boxes.Records().back().text : "");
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
