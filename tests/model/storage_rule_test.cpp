// The storage rule in the registry profile, the high-speed channel list,
// automatic project naming under a fixed clock, and splitting a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "EditorEncodings.h"
#include "StagingLeftover.h"
#include "model/AutoProjectName.h"
#include "model/HighSpeedChannels.h"
#include "model/StorageRule.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProfileValueCuts.h"
#include "platform/RegistryProfile.h"
#include "platform/Text.h"
#include "project/ChannelParamFile.h"
#include "project/ProjectFile.h"
#include "project/ProjectTestSupport.h"
#include "project/SplitProjectMark.h"
#include "project/StorageSplit.h"

namespace {

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class StorageRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProjectGlobals();
        m_profile.SetRootFolder(m_folder.File("config"));
    }

    StorageRuleSettings RuleWithPaths(const std::vector<std::string>& paths) {
        StorageRuleSettings rule;
        rule.nFilePathCount = static_cast<int>(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            CopyToField(rule.szSavePath[i], STORAGE_PATH_SIZE, paths[i]);
        }
        CopyToField(rule.szProjectName, STORAGE_NAME_SIZE, "Run");
        return rule;
    }

    ProjectScratchFolder m_folder;
    platform::CRegistryProfile m_profile{"QV静态测试系统", "QV74xx"};
    FixedProjectClock m_clock;
    platform::MessageBoxRecorder m_boxes;
};

TEST_F(StorageRuleTest, RuleRoundTripsThroughTheRegistryProfile) {
    StorageRuleSettings loaded;
    EXPECT_EQ(LoadStorageRule(m_profile, loaded), 0); // nothing stored yet
    SetDefaultStoragePath(loaded, "/data");
    EXPECT_EQ(loaded.nFilePathCount, 1);

    StorageRuleSettings rule = RuleWithPaths({"/a", "/b/数据"});
    rule.bDataStoring = 1;
    rule.iDataIndex = 2;
    rule.bTimeStoring = 1;
    rule.iTimeIndex = 3;
    rule.bNumStoring = 1;
    rule.iStartNum = 17;
    rule.iNumDefaultLength = 6;
    rule.bAutoName = 1;
    rule.bSetSave = 1;
    rule.StoreValue = 30;
    rule.StoreType = STORE_BY_MINUTES;
    rule.bTrigSave = 1;
    rule.bUnstored = 1;
    rule.nTrigChan = 300;
    rule.fTrigValue = 1.5f;
    SaveStorageRule(m_profile, rule);
    EXPECT_EQ(m_profile.GetProfileString("StorageRule", "fTrigValue"), "1.500");

    ASSERT_EQ(LoadStorageRule(m_profile, loaded), 1);
    rule.bUnstored = 0; // never stored
    EXPECT_EQ(std::memcmp(&loaded, &rule, sizeof(rule)), 0);
}

TEST_F(StorageRuleTest, CountsFromTheProfileAreBounded) {
    m_profile.WriteProfileInt("StorageRule", "FilePathCount", 25);
    for (int i = 0; i < 25; ++i) {
        m_profile.WriteProfileString("StorageRule", "SavePath" + std::to_string(i), "/p" + std::to_string(i));
    }
    StorageRuleSettings rule;
    LoadStorageRule(m_profile, rule);
    EXPECT_EQ(rule.nFilePathCount, 20);
    EXPECT_EQ(StoragePath(rule, 19), "/p19");
}

// The rule's texts count their fields' bytes in GBK, two a Chinese character,
// whatever encoding the profile is in: a text the field holds reads whole and
// makes whole project names; a longer one is cut on a character (a character
// GBK lacks reads '?') and named once, and writing the rule back keeps the
// user's whole text in the file.
TEST_F(StorageRuleTest, TextsCountGbkBytesInEveryEncodingAndALongerOneIsNamedNotLost) {
    using editor_encodings::AsUtf16;
    using editor_encodings::Utf16Order;
    const std::string store = m_folder.File("store");
    // 259 GBK bytes: as long as a path's field holds (Chinese folder names
    // of 60 characters, 180 bytes each in UTF-8).
    std::string fullPath = store;
    while (platform::GbkLength(fullPath) + 121 <= 259)
        fullPath += "/" + Repeated("数", 60);
    while (platform::GbkLength(fullPath) + 2 <= 259)
        fullPath += "数";
    fullPath += std::string(259 - platform::GbkLength(fullPath), 'a');
    ASSERT_EQ(platform::GbkLength(fullPath), 259u);
    struct Field {
        const char* key;
        std::string value;
        std::string kept;
    };
    const Field fields[] = {
        {"ProjectName", "桥梁静载试验", "桥梁静载试验"},
        {"ProjectName", "桥梁静载试验一A", "桥梁静载试验一A"},
        {"ProjectName", "桥梁静载试验一号", "桥梁静载试验一"},
        {"ProjectName", "一个很长很长的项目名称", "一个很长很长的"},
        {"ProjectName", "桥梁😀试验", "桥梁?试验"}, // a character GBK lacks
        {"SavePath0", store + "/桥梁试验数据", store + "/桥梁试验数据"},
        {"SavePath0", fullPath, fullPath},
        {"SavePath0", fullPath + "数", fullPath},
        {"SavePath0", std::string(400, 'x'), std::string(259, 'x')},
    };
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> encoding;
    } encodings[] = {
        {"GBK", [](const std::string& text) { return platform::Utf8ToGbk(text); }},
        {"UTF-8", [](const std::string& text) { return text; }},
        {"UTF-8 with its mark", [&](const std::string& text) { return mark + text; }},
        {"UTF-16", [](const std::string& text) { return AsUtf16(text, Utf16Order::Little); }},
        {"big-endian UTF-16", [](const std::string& text) { return AsUtf16(text, Utf16Order::Big); }},
    };
    const std::string path = m_profile.GetPath();
    for (const auto& encoding : encodings) {
        for (const Field& field : fields) {
            if (platform::GbkToUtf8(encoding.encoding(field.value)) != field.value &&
                std::string(encoding.name) == "GBK")
                continue; // a GBK file cannot hold the value
            SCOPED_TRACE(std::string(encoding.name) + " " + field.key + "=" + field.value);
            const std::string name = std::string(field.key) == "ProjectName" ? field.value : "Run";
            const std::string savePath = std::string(field.key) == "SavePath0" ? field.value : store;
            const std::string text = "[StorageRule]\r\nFilePathCount=1\r\nSavePath0=" + savePath +
                                     "\r\nProjectName=" + name +
                                     "\r\nbNumStoring=1\r\niStartNum=1\r\niNumDefaultLength=4\r\n"
                                     "bAutoName=1\r\nfTrigValue=0.000\r\n";
            platform::CreateFolder(platform::FolderOf(path));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << encoding.encoding(text);
            platform::FlushProfileCache();
            StorageRuleSettings rule;
            std::vector<platform::CutProfileValue> cut;
            {
                platform::CutProfileValueGathering start;
                ASSERT_EQ(LoadStorageRule(m_profile, rule), 1);
                cut = start.Take();
            }
            const std::string& read =
                std::string(field.key) == "ProjectName" ? StorageProjectName(rule) : StoragePath(rule, 0);
            EXPECT_EQ(read, field.kept);
            if (field.kept == field.value) {
                EXPECT_TRUE(cut.empty()) << cut.front().value;
            } else {
                ASSERT_EQ(cut.size(), 1u);
                EXPECT_EQ(cut[0].key, field.key);
                EXPECT_EQ(cut[0].value, field.value);
                EXPECT_EQ(cut[0].kept, field.kept);
                EXPECT_EQ(cut[0].path, path);
            }
            if (std::string(field.key) == "ProjectName") {
                // An automatic name writes the rule back, its number moved on.
                AutoNameContext context{&m_clock, &m_profile, false, 0};
                std::string folder;
                std::string made;
                ASSERT_EQ(MakeAutoProjectName(rule, context, folder, made), 1);
                EXPECT_EQ(made, field.kept + "_0001");
                EXPECT_EQ(folder, store + "/" + field.kept + "_0001");
                EXPECT_EQ(m_profile.GetProfileInt("StorageRule", "iStartNum", 0), 2);
            } else {
                SaveStorageRule(m_profile, rule);
            }
            platform::FlushProfileCache();
            EXPECT_EQ(m_profile.GetProfileString("StorageRule", field.key, ""), field.value)
                << "the file keeps the user's text";
            const std::string bytes = FileBytes(path);
            EXPECT_EQ(bytes.substr(0, encoding.encoding("").size()), encoding.encoding(""));
        }
    }
}

TEST_F(StorageRuleTest, HighSpeedChannelList) {
    EXPECT_EQ(HighSpeedChannelFilePath("/prog", "QV7416"), "/prog/7416.HSC");
    const std::string path = m_folder.File("7416.HSC");
    WriteTextFile(path, "[HighSpeed]\nChannelCount=5\nChannel0=12\nChannel1=7\nChannel2=300\nChannel3=\n"
                        "Channel4=44\n");
    EXPECT_EQ(LoadHighSpeedChannels(path), (std::vector<int>{12, 7, 300, 44}));
    EXPECT_TRUE(LoadHighSpeedChannels(m_folder.File("none.HSC")).empty());

    EXPECT_EQ(IsHighSpeedSampling(4, 256.0f), 0);
    EXPECT_EQ(IsHighSpeedSampling(4, 512.0f), 1);
    EXPECT_EQ(IsHighSpeedSampling(3, 512.0f), 0);
    EXPECT_EQ(SpeedModeForCases(4, 512.0f), 2);
    EXPECT_EQ(SpeedModeForCases(4, 256.0f), 1);
}

TEST_F(StorageRuleTest, AutomaticNameSuffixes) {
    struct Case {
        int date, dateMode, time, timeMode, number, width;
        const char* suffix;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 1, 4, "_20240305_0017"},     {0, 1, 1, 0, 1, 3, "_017"},
        {1, 2, 1, 0, 0, 0, "_03_05_2024_140709"}, {0, 0, 1, 3, 0, 0, "_09_07_14"},
        {0, 4, 0, 0, 0, 0, "_05_03_2024"}, // neither number nor time: the date always
        {1, 9, 0, 0, 0, 0, "_2024_03_05"},
    };
    for (const Case& c : cases) {
        StorageRuleSettings rule;
        rule.bDataStoring = c.date;
        rule.iDataIndex = c.dateMode;
        rule.bTimeStoring = c.time;
        rule.iTimeIndex = c.timeMode;
        rule.bNumStoring = c.number;
        rule.iStartNum = 17;
        rule.iNumDefaultLength = c.width;
        EXPECT_EQ(BuildAutoNameSuffix(rule, m_clock.now), c.suffix);
    }
}

TEST_F(StorageRuleTest, AutomaticNamingPicksAPathWithRoomAndMovesTheNumberOn) {
    const std::string full = m_folder.File("full");
    const std::string roomy = m_folder.File("roomy");
    m_clock.freeSpace[full] = AUTO_NAME_MIN_FREE_BYTES - 1;
    StorageRuleSettings rule = RuleWithPaths({full, roomy});
    rule.bNumStoring = 1;
    rule.iStartNum = 1;
    rule.iNumDefaultLength = 3;
    platform::CreateFolder(roomy + "/Run_001");
    WriteTextFile(roomy + "/Run_001/Run_001.dap", "[SystemParam]\n");

    AutoNameContext context{&m_clock, &m_profile, false, 0};
    std::string folder;
    std::string name;
    ASSERT_EQ(MakeAutoProjectName(rule, context, folder, name), 1);
    EXPECT_EQ(folder, roomy + "/Run_002");
    EXPECT_EQ(name, "Run_002");
    EXPECT_EQ(rule.iStartNum, 3);
    EXPECT_EQ(m_profile.GetProfileInt("StorageRule", "iStartNum", 0), 3);

    // A continuous run with the size check needs room for its estimate too.
    rule.bSetSave = 1;
    rule.StoreType = STORE_BY_SIZE_MB;
    rule.StoreValue = 100;
    context.bContinuousRun = true;
    EXPECT_EQ(RequiredFreeSpace(rule, context), (std::int64_t(120) << 20) + AUTO_NAME_MIN_FREE_BYTES);
    rule.StoreType = STORE_BY_MINUTES;
    rule.StoreValue = 2;
    context.nCaseCount = 4;
    EXPECT_EQ(RequiredFreeSpace(rule, context), 4 * 123 * 32 + AUTO_NAME_MIN_FREE_BYTES);
    m_clock.freeSpace[roomy] = RequiredFreeSpace(rule, context) - 1;
    EXPECT_EQ(MakeAutoProjectName(rule, context, folder, name), 0);
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_EQ(m_boxes.Records()[0].text, "获取自动命名路径失败!\n存储路径" + full +
                                             "可用空间99 MB，需要101 MB\n存储路径" + roomy +
                                             "可用空间100 MB，需要101 MB");
}

TEST_F(StorageRuleTest, TakenNameThatCannotChangeIsRefusedNotReused) {
    const std::string root = m_folder.File("store");
    StorageRuleSettings rule = RuleWithPaths({root});
    rule.bNumStoring = 0;
    rule.bTimeStoring = 1; // the clock does not move
    const std::string taken = root + "/Run_140709";
    platform::CreateFolder(taken);
    WriteTextFile(taken + "/Run_140709.dap", "");
    std::string folder = "caller";
    std::string name = "caller";
    AutoNameContext context{&m_clock, nullptr, false, 0};
    EXPECT_EQ(MakeAutoProjectName(rule, context, folder, name), 0);
    EXPECT_EQ(folder, "caller");
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_EQ(m_boxes.Records()[0].text,
              "获取自动命名路径失败!\n项目" + taken + "/Run_140709.dap已存在，存储规则无法生成新的项目名称");
    m_clock.now.second = 10; // the clock moved: a new name
    ASSERT_EQ(MakeAutoProjectName(rule, context, folder, name), 1);
    EXPECT_EQ(name, "Run_140710");
}

// The numbering takes the last number a rule can hold and stays there: the
// rule saved never holds one that a start refuses, and once the last name
// exists, no name is made, nor one that exists taken again.
TEST_F(StorageRuleTest, NumberingStopsAtTheLastNumber) {
    const std::string root = m_folder.File("store");
    StorageRuleSettings rule = RuleWithPaths({root});
    rule.iStartNum = STORAGE_RULE_LAST_START_NUMBER - 1;
    rule.iNumDefaultLength = 4;
    const AutoNameContext context{&m_clock, &m_profile, false, 0};
    for (const char* expected : {"Run_999999998", "Run_999999999"}) {
        std::string folder;
        std::string name;
        ASSERT_EQ(MakeAutoProjectName(rule, context, folder, name), 1) << expected;
        EXPECT_EQ(name, expected);
        EXPECT_EQ(rule.iStartNum, STORAGE_RULE_LAST_START_NUMBER) << expected;
        EXPECT_EQ(m_profile.GetProfileInt("StorageRule", "iStartNum", 0), STORAGE_RULE_LAST_START_NUMBER);
        platform::CreateFolder(folder);
        WriteTextFile(folder + "/" + name + ".dap", "");
    }
    std::string folder = "caller";
    std::string name = "caller";
    EXPECT_EQ(MakeAutoProjectName(rule, context, folder, name), 0);
    EXPECT_EQ(name, "caller");
    EXPECT_EQ(rule.iStartNum, STORAGE_RULE_LAST_START_NUMBER);
    EXPECT_EQ(m_profile.GetProfileInt("StorageRule", "iStartNum", 0), STORAGE_RULE_LAST_START_NUMBER);
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_EQ(m_boxes.Records()[0].text,
              "获取自动命名路径失败!\n项目" + root +
                  "/Run_999999999/Run_999999999.dap已存在，序号已到最大值999999999，"
                  "请在“数据存储规则”中重新设置序号");
}

class RecordingSwitch : public IRunFileSwitch {
public:
    std::vector<std::string> switches;
    // Whether the project could be opened when the run turned to it.
    std::vector<bool> wholeAtSwitch;
    std::int64_t kept = 7;
    // The storage folder's projects at each hold, and the closed project's
    // count on disk at each switch.
    std::string storage;
    std::vector<std::vector<std::string>> projectsAtHold;
    std::string closedProject;
    std::vector<int> countAtSwitch;
    bool held = false;
    int releases = 0;
    // Called at each hold, while the new project is still staged.
    std::function<void()> atHold;
    std::int64_t HoldRunFiles() override {
        EXPECT_FALSE(held) << "held twice";
        held = true;
        if (atHold)
            atHold();
        std::vector<std::string> projects;
        for (const auto& entry : platform::ListFolder(storage))
            if (entry.name.front() != '.')
                projects.push_back(entry.name);
        std::sort(projects.begin(), projects.end());
        projectsAtHold.push_back(projects);
        return kept;
    }
    std::int64_t RunFileRecords() override { return kept; }
    void SwitchRunFiles(CProjectState& state, const std::string& projectFile) override {
        EXPECT_TRUE(held) << "switched at a held set";
        held = false;
        switches.push_back(projectFile);
        wholeAtSwitch.push_back(IsProjectFileComplete(projectFile) &&
                                CheckChannelParamFile(platform::ReplaceExtension(projectFile, ".chn")) ==
                                    ChannelParamFileCheck::Usable);
        countAtSwitch.push_back(
            platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, closedProject));
        closedProject = projectFile;
        state.SetProjectFile(projectFile);
    }
    void ReleaseRunFiles() override {
        held = false;
        ++releases;
    }
};

class StorageSplitTest : public StorageRuleTest {
protected:
    void SetUp() override {
        StorageRuleTest::SetUp();
        ResetProjectGlobals({2, 9});
        m_root = m_folder.File("store");
        m_rule = RuleWithPaths({m_root});
        m_rule.bAutoName = 1;
        m_rule.bNumStoring = 1;
        m_rule.iStartNum = 2;
        m_rule.iNumDefaultLength = 2;
        platform::CreateFolder(m_root + "/Run_01");
        m_state.SetProjectFile(m_root + "/Run_01/Run_01.dap");
        m_state.m_nProjectState = PROJECT_PREPARED;
        m_state.m_nTotalDataCount = 5;
        m_state.m_VirtualChannels.resize(1);
        m_splitter.SetNameContext({nullptr, &m_profile, true, 2});
        m_splitter.StartStoragePeriod();
        m_files.closedProject = m_state.GetFilePath(".dap");
        m_files.storage = m_root;
    }

    std::string m_root;
    StorageRuleSettings m_rule;
    CProjectState m_state;
    RecordingSwitch m_files;
    CStorageSplitter m_splitter{m_state, m_rule, m_clock, m_files};
};

TEST_F(StorageSplitTest, DueBySizeOfAnyCaseFile) {
    m_rule.StoreType = STORE_BY_SIZE_MB;
    m_rule.StoreValue = 1;
    EXPECT_EQ(m_splitter.IsStorageSplitDue(), 0);
    WriteSizedFile(m_state.GetCaseFilePath(9, ".dat"), (1 << 20) - 1);
    EXPECT_EQ(m_splitter.IsStorageSplitDue(), 0);
    WriteSizedFile(m_state.GetCaseFilePath(9, ".dat"), 1 << 20);
    EXPECT_EQ(m_splitter.IsStorageSplitDue(), 1);
}

TEST_F(StorageSplitTest, DueByTimeSinceThePeriodStarted) {
    const std::pair<int, std::int64_t> kinds[] = {
        {STORE_BY_HOURS, 3600}, {STORE_BY_MINUTES, 60}, {STORE_BY_SECONDS, 1}};
    const std::int64_t start = m_clock.seconds;
    for (const auto& [kind, unit] : kinds) {
        m_rule.StoreType = kind;
        m_rule.StoreValue = 30;
        m_clock.seconds = start + 30 * unit - 1;
        EXPECT_EQ(m_splitter.IsStorageSplitDue(), 0) << kind;
        m_clock.seconds = start + 30 * unit;
        EXPECT_EQ(m_splitter.IsStorageSplitDue(), 1) << kind;
    }
}

TEST_F(StorageSplitTest, DueSplitMovesStoringToANewProject) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 10;
    m_rule.bAutoName = 0;
    m_clock.seconds += 10;
    EXPECT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::NotDue); // only with automatic naming
    m_rule.bAutoName = 1;
    const std::string oldProject = m_state.GetFilePath(".dap");
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);

    EXPECT_EQ(m_files.switches, std::vector<std::string>{m_root + "/Run_02/Run_02.dap"});
    EXPECT_EQ(m_files.wholeAtSwitch, std::vector<bool>{true})
        << "no set is stored in a project that cannot open";
    EXPECT_EQ(m_state.m_strProjectName, "Run_02");
    EXPECT_EQ(m_state.m_strProjectFolder, m_root + "/Run_02");
    EXPECT_EQ(m_state.m_nTotalDataCount, 0);
    EXPECT_EQ(m_state.m_tStoragePeriodStart, m_clock.seconds);
    EXPECT_EQ(m_rule.iStartNum, 3);
    for (const char* suffix : {".dap", ".chn", ".PamNew", ".zer"}) {
        EXPECT_TRUE(platform::FileExists(m_state.GetFilePath(suffix))) << suffix;
    }
    // The project that ended keeps the sets stored in it.
    EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, oldProject), 7);
    EXPECT_EQ(
        platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, m_state.GetFilePath(".dap")), 0);
    EXPECT_EQ(m_splitter.IsStorageSplitDue(), 0); // a new period
    EXPECT_EQ(FileNames(m_root), (std::vector<std::string>{"Run_01", "Run_02"}));
}

// Each split counts the project it closes with the sets it keeps before
// the new project appears (its project file is last written before the
// new folder shows in storage), and before the run's files move on; the
// next split comes one period later whatever the cases did meanwhile.
TEST_F(StorageSplitTest, TheClosedProjectIsCountedBeforeTheNewOneAppears) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 1;
    FolderEventOrder order;
    ASSERT_TRUE(order.Watch(m_root, "storage"));
    int closing = 1;
    for (const std::int64_t kept : {7, 9}) {
        const std::string closed = platform::Format("Run_%02d", closing);
        const std::string made = platform::Format("Run_%02d", closing + 1);
        ASSERT_TRUE(order.Watch(m_root + "/" + closed, closed));
        m_files.kept = kept;
        m_clock.seconds += 1;
        ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
        // The last write of the closed project's file, and the moment the
        // new project's folder took its name.
        std::ptrdiff_t counted = -1;
        std::ptrdiff_t appeared = -1;
        const std::vector<FolderEventOrder::Event> events = order.Take();
        for (std::ptrdiff_t at = 0; at < std::ssize(events); ++at) {
            const FolderEventOrder::Event& event = events[static_cast<std::size_t>(at)];
            if (event.folder == closed && event.name == closed + ".dap")
                counted = at;
            else if (event.folder == "storage" && event.name == made && appeared < 0)
                appeared = at;
        }
        ASSERT_GE(appeared, 0) << made;
        ASSERT_GE(counted, 0) << closed << " was not counted";
        EXPECT_LT(counted, appeared) << closed << " counted after " << made << " appeared";
        ++closing;
    }
    EXPECT_EQ(m_files.projectsAtHold,
              (std::vector<std::vector<std::string>>{{"Run_01"}, {"Run_01", "Run_02"}}));
    EXPECT_EQ(m_files.countAtSwitch, (std::vector<int>{7, 9}));
    EXPECT_EQ(m_files.switches,
              (std::vector<std::string>{m_root + "/Run_02/Run_02.dap", m_root + "/Run_03/Run_03.dap"}));
    EXPECT_EQ(m_files.releases, 0);
    EXPECT_FALSE(m_files.held);
}

// A split never closes a project that holds no set: one due before the
// project's first set waits for it, and takes no name meanwhile.
TEST_F(StorageSplitTest, ASplitWaitsForTheProjectsFirstSet) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 1;
    m_clock.seconds += 1;
    m_files.kept = 0;
    EXPECT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::NotDue);
    EXPECT_EQ(FileNames(m_root), std::vector<std::string>{"Run_01"});
    EXPECT_EQ(m_rule.iStartNum, 2);
    m_files.kept = 1;
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
    EXPECT_EQ(m_files.countAtSwitch, std::vector<int>{1});
}

// A run that ends before its last split's project took a set leaves no
// such project: its files and folder go with its number, and the project
// the split closed, as it was counted, is the current one again. A file of
// anyone else's in that folder keeps the folder; a project that took a set
// stays.
TEST_F(StorageSplitTest, ARunEndingInAnEmptySplitProjectLeavesItsSetsInTheOneBefore) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 1;
    const std::string closed = m_state.GetFilePath(".dap");
    for (const bool othersFile : {false, true}) {
        SCOPED_TRACE(othersFile ? "a file of the user's beside" : "only the project's files");
        m_files.kept = 7;
        m_clock.seconds += 1;
        ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
        const std::string made = m_state.m_strProjectFolder;
        WriteSizedFile(m_state.GetCaseFilePath(9, ".dat"), 0);
        if (othersFile)
            WriteSizedFile(made + "/notes.txt", 3);
        ASSERT_TRUE(m_splitter.TakeBackEmptySplit());
        EXPECT_EQ(m_state.GetFilePath(".dap"), closed);
        EXPECT_EQ(m_state.m_nTotalDataCount, 7);
        EXPECT_EQ(m_rule.iStartNum, 2) << "the number is free again";
        EXPECT_EQ(m_profile.GetProfileInt("StorageRule", "iStartNum", 0), 2);
        EXPECT_EQ(FileNames(m_root), othersFile ? (std::vector<std::string>{"Run_01", "Run_02"})
                                                : std::vector<std::string>{"Run_01"});
        if (othersFile)
            EXPECT_EQ(FileNames(made), std::vector<std::string>{"notes.txt"});
        EXPECT_FALSE(m_splitter.TakeBackEmptySplit()) << "once";
        std::filesystem::remove_all(made);
    }
    m_clock.seconds += 1;
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
    m_state.m_nTotalDataCount = 1;
    EXPECT_FALSE(m_splitter.TakeBackEmptySplit());
    EXPECT_EQ(m_state.m_strProjectName, "Run_02");
}

// A client's balance empties the project its run ended in: when a split
// of the run made it, it goes with its number, whether the run ended in its
// last split's project or a stop took that one back. A project no split
// made stays.
TEST_F(StorageSplitTest, AnEmptiedSplitProjectGoesWithItsNumber) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 1;
    m_splitter.StartStoragePeriod();
    m_state.m_nTotalDataCount = 0;
    EXPECT_FALSE(m_splitter.TakeBackEmptySplit());
    EXPECT_FALSE(m_splitter.TakeBackEmptiedSplit()) << "the run's own project";
    for (const bool lastHeldSets : {true, false}) {
        SCOPED_TRACE(lastHeldSets ? "ended in the last split's project" : "the stop took it back");
        m_splitter.StartStoragePeriod();
        for (const std::int64_t kept : {7, 9}) {
            m_files.kept = kept;
            m_clock.seconds += 1;
            ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
        }
        ASSERT_EQ(m_state.m_strProjectName, "Run_03");
        m_state.m_nTotalDataCount = lastHeldSets ? 5 : 0;
        EXPECT_EQ(m_splitter.TakeBackEmptySplit(), !lastHeldSets);
        const std::string emptied = m_state.m_strProjectFolder;
        EXPECT_EQ(m_state.m_strProjectName, lastHeldSets ? "Run_03" : "Run_02");
        m_state.m_nTotalDataCount = 0; // the balance has emptied it
        ASSERT_TRUE(m_splitter.TakeBackEmptiedSplit());
        EXPECT_FALSE(platform::FolderExists(emptied));
        const std::int32_t next = lastHeldSets ? 3 : 2;
        EXPECT_EQ(m_rule.iStartNum, next) << "the number is free again";
        EXPECT_EQ(m_profile.GetProfileInt("StorageRule", "iStartNum", 0), next);
        EXPECT_FALSE(m_splitter.TakeBackEmptiedSplit()) << "once";
        for (const std::string& name : FileNames(m_root))
            if (name != "Run_01")
                std::filesystem::remove_all(m_root + "/" + name);
        m_state.SetProjectFile(m_root + "/Run_01/Run_01.dap");
        m_rule.iStartNum = 2;
    }
}

// The split's project keeps its mark, and its run the mark's lock, while
// the run's sets are only gathered for their write: until every unit's data
// and status files on disk hold a set, so that a kill before leaves a
// project the next start takes back, and one after a project that opens
// with its set.
TEST_F(StorageSplitTest, TheMarkStaysUntilEveryUnitHoldsASetOnDisk) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 10;
    m_clock.seconds += 10;
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
    const std::string mark = m_state.m_strProjectFolder + "/.qv-split";
    const struct {
        const char* what;
        int sets2, status2, sets9, status9;
        bool marked;
    } steps[] = {
        {"sets gathered, none written", 0, 0, 0, 0, true},
        {"a unit's data file only", 1, 0, 0, 0, true},
        {"one unit", 1, 1, 0, 0, true},
        {"every unit", 1, 1, 1, 1, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        WriteCaseRunFiles(m_state, 2, step.sets2, step.status2);
        WriteCaseRunFiles(m_state, 9, step.sets9, step.status9);
        EXPECT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::NotDue);
        EXPECT_EQ(platform::FileExists(mark), step.marked);
        EXPECT_EQ(TakeBackEmptySplitProjects(m_root), std::vector<std::int32_t>{})
            << "the run holds its project";
    }
}

// Staging folders a program killed while placing a project left in the
// storage path go at the next split there; other hidden folders stay.
TEST_F(StorageSplitTest, ASplitRemovesTheStagingFoldersAKillLeft) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 10;
    m_clock.seconds += 10;
    for (const char* project : {"/Run_07", "/Run_02"})
        LeaveStagingFolder(m_root + project);
    platform::CreateFolder(m_root + "/.kept");
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
    EXPECT_EQ(FileNames(m_root), (std::vector<std::string>{".kept", "Run_01", "Run_02"}));
}

// A program killed while the split's project is staged (its folder not in
// place yet) has saved no number for it: the next start takes the number
// that project would have had, not the one after it.
TEST_F(StorageSplitTest, AKillBeforeTheProjectIsInPlaceSkipsNoNumber) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 10;
    SaveStorageRule(m_profile, m_rule);
    std::vector<std::int32_t> savedWhileStaged;
    m_files.atHold = [&] {
        StorageRuleSettings saved;
        LoadStorageRule(m_profile, saved);
        savedWhileStaged.push_back(saved.iStartNum);
    };
    m_clock.seconds += 10;
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
    EXPECT_EQ(savedWhileStaged, std::vector<std::int32_t>{2}) << "the number Run_02 takes";
    StorageRuleSettings saved;
    LoadStorageRule(m_profile, saved);
    EXPECT_EQ(saved.iStartNum, 3) << "saved once Run_02 is in place";
}

// A folder of the new name without a project file (one a killed run left)
// keeps its files and becomes the whole project.
TEST_F(StorageSplitTest, SplitIntoAFolderWithoutAProjectFile) {
    m_rule.StoreType = STORE_BY_SECONDS;
    m_rule.StoreValue = 10;
    m_clock.seconds += 10;
    platform::CreateFolder(m_root + "/Run_02");
    WriteSizedFile(m_root + "/Run_02/Run_02_9.dat", 68);
    ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::Split);
    EXPECT_EQ(m_files.wholeAtSwitch, std::vector<bool>{true});
    EXPECT_EQ(platform::FileSize(m_root + "/Run_02/Run_02_9.dat"), 68);
    EXPECT_EQ(FileNames(m_root), (std::vector<std::string>{"Run_01", "Run_02"}));
}

TEST_F(StorageSplitTest, SplitWithoutANewNameLeavesTheRunInItsProject) {
    const struct {
        int kind;
        bool triedAgain; // one period later
    } cases[] = {{STORE_BY_SECONDS, true}, {STORE_BY_SIZE_MB, false}};
    m_clock.freeSpace[m_root] = 0;
    WriteSizedFile(m_state.GetCaseFilePath(9, ".dat"), 1 << 20);
    for (const auto& c : cases) {
        m_rule.StoreType = c.kind;
        m_rule.StoreValue = 1;
        m_splitter.StartStoragePeriod();
        m_clock.seconds += 5;
        const std::size_t boxes = m_boxes.Records().size();
        ASSERT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::NameFailed) << c.kind;
        EXPECT_EQ(m_boxes.Records().size(), boxes) << "the frame tells the user";
        EXPECT_EQ(m_splitter.GetNameFailure(),
                  "获取自动命名路径失败!\n存储路径" + m_root + "可用空间0 MB，需要100 MB");
        EXPECT_EQ(m_state.m_strProjectName, "Run_01") << c.kind;
        EXPECT_TRUE(m_files.switches.empty()) << c.kind;
        // Not again at once, with a box each time.
        EXPECT_EQ(m_splitter.SplitStorageIfDue(), SplitResult::NotDue) << c.kind;
        m_clock.seconds += 1;
        EXPECT_EQ(m_splitter.SplitStorageIfDue() == SplitResult::NameFailed, c.triedAgain) << c.kind;
    }
}

} // namespace
