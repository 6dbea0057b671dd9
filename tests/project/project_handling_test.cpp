// Project handling in a scratch folder: preparing a project and exactly which
// files it leaves, reopening it, stored-sample counts, the questions before
// a run, import and export, and the virtual-channel value files.
#include <gtest/gtest.h>

#include <cstring>

#include "ProjectTestSupport.h"
#include "datafiles/SampleFileFormat.h"
#include "datafiles/VirtualChannelValueFiles.h"
#include "model/AppSettings.h"
#include "platform/MessageBox.h"
#include "project/BalanceResults.h"
#include "project/ProjectFile.h"
#include "project/ProjectHandler.h"

namespace {

VirtualChannelRecord MakeVirtualChannel(std::uint8_t fill) {
    VirtualChannelRecord record;
    std::memset(record.bytes, fill, sizeof(record.bytes));
    return record;
}

// Each test gets its own scratch folder, a fresh `CProjectState` whose program folder is that
// scratch folder, and hooks that record what the handler asks of the views and dialogs, so tests
// check those calls instead of real windows.
class ProjectHandlingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list {3, 7} is what later tests write run files for (units 3 and 7) and read back as
        // `g_nCaseCount` 2 with `g_CaseList[1]` 7.
        ResetProjectGlobals({3, 7});
        m_state.m_strProgramFolder = m_folder.Path();
        m_hooks.onStateChanged = [this](int state) { m_stateChanges.push_back(state); };
        m_hooks.resetViews = [this] { ++m_viewResets; };
        // Answers the new-project question. An empty `m_newProjectName` returns false, so the
        // handler sees a refusal. Otherwise the project goes to projects/<name> inside the scratch
        // folder.
        m_hooks.selectNewProject = [this](std::string& folder, std::string& name) {
            if (m_newProjectName.empty()) {
                return false;
            }
            folder = m_folder.File("projects/" + m_newProjectName);
            name = m_newProjectName;
            return true;
        };
        m_hooks.switchViewsToLive = [this](int total) { m_liveTotal = total; };
    }

    std::string ProjectFile(const std::string& name) const {
        return m_folder.File("projects/" + name + "/" + name + ".dap");
    }

    ProjectScratchFolder m_folder;
    CProjectState m_state;
    ProjectHooks m_hooks;
    std::vector<int> m_stateChanges;
    int m_viewResets = 0;
    int m_liveTotal = -1;
    std::string m_newProjectName;
    // Records each message box the handler shows (caption, text, flags) and answers it from the
    // queue filled by `QueueAnswer`.
    platform::MessageBoxRecorder m_boxes;
};

TEST_F(ProjectHandlingTest, PreparedProjectHoldsExactlyItsFiles) {
    m_state.m_VirtualChannels = {MakeVirtualChannel(1), MakeVirtualChannel(2)};
    m_state.m_strBalanceTime = "平衡时间";
    m_state.m_nTotalDataCount = 77; // of the previous project
    CProjectHandler handler(m_state, m_hooks);
    ASSERT_EQ(handler.PrepareProject(ProjectFile("P")), 1);

    EXPECT_EQ(m_state.m_nProjectState, PROJECT_PREPARED);
    // Exactly one state change is reported, straight to PROJECT_PREPARED.
    EXPECT_EQ(m_stateChanges, (std::vector<int>{PROJECT_PREPARED}));
    EXPECT_EQ(m_state.m_strProjectRoot, m_folder.File("projects"));
    EXPECT_EQ(m_viewResets, 1);
    const std::string folder = m_folder.File("projects/P");
    // `FileNames` lists in byte order, so the upper-case "P.PamNew" comes before "P.chn". No run
    // data (.dat, .stu) exists yet.
    EXPECT_EQ(FileNames(folder),
              (std::vector<std::string>{"P.PamNew", "P.chn", "P.dap", "P.rsc", "P.sfc", "P.zer"}));

    const std::string dap = folder + "/P.dap";
    EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, dap), 0);
    EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "DeviceType", -1, dap), 3);
    EXPECT_EQ(platform::GetPrivateProfileInt("CaseDataFile", "SingleCaseFile", -1, dap), 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("ChannelParam", "CaseID1", -1, dap), 7);
    EXPECT_EQ(platform::FileSize(folder + "/P.PamNew"), 152 + 2 * 1116);
    // The balance time is stored in GBK after a fixed block. Its four CJK characters take 8 bytes
    // in GBK, not the 12 they take in UTF-8.
    EXPECT_EQ(platform::FileSize(folder + "/P.zer"),
              std::int64_t(ZERO_BLOCK_SIZE + platform::Utf8ToGbk("平衡时间").size()));
}

TEST_F(ProjectHandlingTest, NewProjectFileArrivesWholeWithItsDeviceType) {
    const std::string folder = m_folder.File("projects/P");
    // The folder must exist before `RenameWatch` is created, so that the watch sees every rename
    // made while preparing.
    ASSERT_TRUE(platform::CreateFolder(m_folder.File("projects")) && platform::CreateFolder(folder));
    RenameWatch watch(folder);
    CProjectHandler handler(m_state, m_hooks);
    ASSERT_EQ(handler.PrepareProject(ProjectFile("P")), 1);
    // One rename: there never was a project file without its device type.
    EXPECT_EQ(watch.RenamesOnto("P.dap"), 1);
    EXPECT_TRUE(IsProjectFileComplete(folder + "/P.dap"));
    EXPECT_EQ(ReadDeviceType(folder + "/P.dap"), 3);
}

TEST_F(ProjectHandlingTest, PreparingAgainRemovesOnlyTheProjectsOwnFiles) {
    const std::string folder = m_folder.File("projects/P");
    platform::CreateFolder(folder + "/sub");
    // Each name here counts as a file of project P, including numbered case files, "Module.ifo"
    // and a ".bak" of P.dat, so preparing must delete them all.
    for (const char* own : {"P.dat", "P.stu", "P.xls", "P_3.dat", "P_12.stu", "P1.vit", "P2.sfd", "P.mrk",
                            "P.LYT", "Module.ifo", "P.dat.bak"}) {
        WriteTextFile(folder + "/" + own, "old");
    }
    // A file inside a subfolder must survive; only files directly in the project folder are
    // judged.
    WriteTextFile(folder + "/sub/keep.txt", "x");
    // The case links' logs of the earlier runs are kept and appended to.
    WriteTextFile(folder + "/192.168.0.10.log", "earlier run");
    CProjectHandler handler(m_state, m_hooks);
    ASSERT_EQ(handler.PrepareProject(folder + "/P.dap"), 1);
    // Besides the six fresh project files, only the log and the subfolder remain.
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"192.168.0.10.log", "P.PamNew", "P.chn", "P.dap",
                                                           "P.rsc", "P.sfc", "P.zer", "sub"}));
    EXPECT_TRUE(platform::FileExists(folder + "/sub/keep.txt"));
    EXPECT_EQ(ReadTextFile(folder + "/192.168.0.10.log"), "earlier run");
}

// A folder that holds more than the project (the user's exports, settings
// files the program keeps beside a project): preparing goes on, removes the
// project's own files (its spectra too, which a new run would append to) and
// keeps every other file as it was.
TEST_F(ProjectHandlingTest, OtherFilesOfTheFolderAreKeptAndDoNotStopPreparing) {
    const std::string folder = m_folder.File("projects/P");
    platform::CreateFolder(folder);
    for (const char* file : {"P.dat", "P_3.fft", "Pressure.dat", "notes.txt", "P_01-02.txt", "coe.ini",
                             "rezu.ini", "SampleEvent.INI"}) {
        WriteTextFile(folder + "/" + file, "mine");
    }
    CProjectHandler handler(m_state, m_hooks);
    EXPECT_EQ(handler.PrepareProject(folder + "/P.dap"), 1);
    EXPECT_EQ(m_state.m_nProjectState, PROJECT_PREPARED);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{
                                     "P.PamNew", "P.chn", "P.dap", "P.rsc", "P.sfc", "P.zer", "P_01-02.txt",
                                     "Pressure.dat", "SampleEvent.INI", "coe.ini", "notes.txt", "rezu.ini"}));
    EXPECT_EQ(ReadTextFile(folder + "/notes.txt"), "mine");
    // Keeping foreign files shows no message box.
    EXPECT_TRUE(m_boxes.Records().empty());
}

TEST_F(ProjectHandlingTest, OwnFileRule) {
    // The cases show the rule. The stem must be exactly "P", case-sensitive, and may be followed
    // by digits, optionally after "_". "P_" and "P_x" are refused. Bare "P.vit" and "P.fft" are
    // not own files, while numbered ones are. "P.chn.tmp" counts as own.
    const std::pair<const char*, bool> cases[] = {
        {"P.dap", true},     {"P_3.dat", true}, {"P12.vit", true},  {"P.PamNew", true}, {"Module.ifo", true},
        {"P.chn.tmp", true}, {"P_.dat", false}, {"P_x.stu", false}, {"Pa.dat", false},  {"P.txt", false},
        {"Q.dap", false},    {"P.vit", false},  {"p.dap", false},   {"P_12.fft", true}, {"P.fft", false},
    };
    for (const auto& [file, own] : cases) {
        EXPECT_EQ(IsProjectOwnFile("P", file), own) << file;
    }
}

TEST_F(ProjectHandlingTest, ReopenedProjectGivesBackEveryTable) {
    for (int id = 0; id < MAX_CHANNEL_COUNT; ++id) {
        g_ChannelParams[id].nChannelId = id;
        g_ChannelParams[id].nMeasureType = id % 7;
        g_ChannelParams[id].fGaugeFactor = 2.0f + float(id) / 1000.0f;
        g_ChannelParams[id].nZero = id - 2000;
    }
    m_state.m_SampleSettings.nSampleMode = SAMPLE_MODE_TIMED;
    m_state.m_SampleSettings.nSampleInterval = 3;
    m_state.m_SampleSettings.fSampleFreq = 7.5f;
    m_state.m_VirtualChannels = {MakeVirtualChannel(9)};
    m_state.m_bBalanceStatus = 1;
    m_state.m_strBalanceTime = "2024-03-05 14:07:09";
    m_state.m_nImportanceChannels = {1, 2, 3, 4, 5};
    RosetteGroupRecord rosette{"R1", 0, {48, 49, -1, -1}, 1, 2, 0, 5.0f, -5.0f};
    ResidualStressGroupRecord residual{"H1", 1, {48, 49, 50}, 0, 0, 1, 1, 1.5f, 1, 1, 0.5f, 1, 1.5f};
    m_state.m_RosetteGroups = {rosette};
    m_state.m_ResidualGroups = {residual};
    CProjectHandler writer(m_state, m_hooks);
    ASSERT_EQ(writer.PrepareProject(ProjectFile("R")), 1);
    // The groups' gauges are strain channels.
    for (const int id : {48, 49, 50})
        g_ChannelParams[id].nMeasureType = 0;
    // Saves the channel table again, so that the strain types set after preparing reach the
    // project files.
    writer.SaveProjectState();
    WriteCaseRunFiles(m_state, 3, 5, 5);
    WriteCaseRunFiles(m_state, 7, 5, 5);
    std::vector<ChannelParamRecord> params(g_ChannelParams, g_ChannelParams + MAX_CHANNEL_COUNT);

    ResetProjectGlobals();
    CProjectState reopened;
    bool zerosLoaded = false;
    ProjectHooks hooks;
    hooks.zerosLoaded = [&] { zerosLoaded = true; };
    CProjectHandler reader(reopened, hooks);
    ASSERT_EQ(reader.OpenProjectData(ProjectFile("R")), 1);

    EXPECT_EQ(reopened.m_nProjectState, PROJECT_OPENED);
    EXPECT_EQ(reopened.m_strProjectName, "R");
    EXPECT_EQ(reopened.m_nTotalDataCount, 5);
    EXPECT_TRUE(m_boxes.Records().empty()) << "a sound project opens without a word";
    EXPECT_EQ(g_nCaseCount, 2);
    EXPECT_EQ(g_CaseList[1], 7);
    EXPECT_EQ(reopened.m_SampleSettings.nSampleInterval, 3);
    EXPECT_EQ(reopened.m_SampleSettings.fSampleFreq, 7.5f);
    ASSERT_EQ(reopened.m_VirtualChannels.size(), 1u);
    EXPECT_EQ(reopened.m_VirtualChannels[0].bytes[1115], 9);
    ASSERT_EQ(reopened.m_RosetteGroups.size(), 1u) << "the project's .sfc";
    // The whole rosette record must come back byte for byte from the .sfc.
    EXPECT_EQ(std::memcmp(&reopened.m_RosetteGroups[0], &rosette, sizeof rosette), 0);
    ASSERT_EQ(reopened.m_ResidualGroups.size(), 1u) << "the project's .rsc";
    EXPECT_EQ(std::memcmp(reopened.m_ResidualGroups[0].Channel, residual.Channel, sizeof residual.Channel),
              0);
    EXPECT_EQ(reopened.m_ResidualGroups[0].HoleRadius, 1.5f);
    EXPECT_EQ(reopened.m_strBalanceTime, "2024-03-05 14:07:09");
    EXPECT_EQ(reopened.m_nImportanceChannels, m_state.m_nImportanceChannels);
    EXPECT_TRUE(zerosLoaded);
    for (int id = 0; id < MAX_CHANNEL_COUNT; ++id) {
        ASSERT_EQ(g_ChannelParams[id].nMeasureType, params[id].nMeasureType) << id;
        ASSERT_EQ(g_ChannelParams[id].fGaugeFactor, params[id].fGaugeFactor) << id;
        ASSERT_EQ(g_ChannelParams[id].nZero, params[id].nZero) << id;
    }

    // Closing writes the stored count 5 back into the .dap, then clears the state and the virtual
    // channel and group tables.
    reader.CloseProject();
    EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, ProjectFile("R")), 5);
    EXPECT_EQ(reopened.m_nProjectState, PROJECT_NONE);
    EXPECT_EQ(reopened.m_nTotalDataCount, 0);
    EXPECT_TRUE(reopened.m_VirtualChannels.empty());
    EXPECT_TRUE(reopened.m_RosetteGroups.empty());
    EXPECT_TRUE(reopened.m_ResidualGroups.empty());
}

TEST_F(ProjectHandlingTest, OpeningAnotherDevicesProjectChangesNothing) {
    const std::string path = m_folder.File("other.dap");
    WriteTextFile(path, "[SystemParam]\nDeviceType=4\n");
    m_state.SetProjectFile(m_folder.File("cur/cur.dap"));
    CProjectHandler handler(m_state, m_hooks);
    // Refused with 0, and the current project stays as it was; the single box shown carries the
    // caption checked below.
    EXPECT_EQ(handler.OpenProjectData(path), 0);
    EXPECT_EQ(m_state.m_strProjectName, "cur");
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_EQ(m_boxes.Records()[0].caption, "打开数据提示");
}

TEST_F(ProjectHandlingTest, StoredSampleCountsOfBothArrangements) {
    m_state.SetProjectFolderAndName(m_folder.Path(), "S");
    CProjectHandler handler(m_state, m_hooks);
    // Three units (1, 2, 4), so each set in the .dat takes 3 × 68 bytes in these cases.
    ResetProjectGlobals({1, 2, 4});
    struct Case {
        std::int64_t dat, stu;
        int result, count; // a failed count leaves the last one
    };
    const Case cases[] = {
        {2 * 3 * 68, 64, 1, 2}, {5 * 3 * 68 + 10, 3 * 32, 1, 3}, {0, 64, 0, 3}, {-1, -1, 0, 3}};
    for (const Case& c : cases) {
        // Both files are removed each round, so a case never sees the previous case's files.
        std::filesystem::remove(m_state.GetFilePath(".dat"));
        std::filesystem::remove(m_state.GetFilePath(".stu"));
        if (c.dat >= 0) {
            WriteSizedFile(m_state.GetFilePath(".dat"), c.dat);
            WriteSizedFile(m_state.GetFilePath(".stu"), c.stu);
        }
        EXPECT_EQ(handler.UpdateStoredDataCount(), c.result) << c.dat;
        EXPECT_EQ(m_state.m_nTotalDataCount, c.count) << c.dat;
    }

    // Per case: the whole sets that every online case holds in both files.
    g_bPerCaseFiles = 1;
    WriteCaseRunFiles(m_state, 1, 8, 9);
    WriteCaseRunFiles(m_state, 2, 7, 7);
    WriteCaseRunFiles(m_state, 4, 9, 9);
    // Three stray bytes make a partial set after unit 4's nine, and it is not counted. The online
    // units then hold 8, 7 and 9 whole sets, so the count is 7. Unit 5 is ignored.
    std::ofstream(m_state.GetCaseFilePath(4, ".dat"), std::ios::app) << "cut";
    WriteCaseRunFiles(m_state, 5, 50, 50); // not online
    EXPECT_EQ(handler.UpdateStoredDataCount(), 1);
    EXPECT_EQ(m_state.m_nTotalDataCount, 7);

    CProjectState none;
    // A state with no project at all: counting fails with 0 and the missing-data-file message.
    CProjectHandler noProject(none, m_hooks);
    g_bPerCaseFiles = 0;
    EXPECT_EQ(noProject.UpdateStoredDataCount(), 0);
    EXPECT_EQ(m_boxes.Records().back().text, "数据文件不存在!");
}

TEST_F(ProjectHandlingTest, QuestionsBeforeARun) {
    CProjectHandler handler(m_state, m_hooks);
    EXPECT_EQ(handler.ConfirmProjectForSampling(), 0); // no project and the dialog cancelled
    m_newProjectName = "N";
    // With a name to give, the new-project hook prepares project N without showing any box.
    ASSERT_EQ(handler.ConfirmProjectForSampling(), 1);
    EXPECT_EQ(m_state.m_strProjectName, "N");
    EXPECT_EQ(m_state.m_nProjectState, PROJECT_PREPARED);
    EXPECT_TRUE(m_boxes.Records().empty());

    m_state.m_nProjectState = PROJECT_OPENED;
    m_state.m_nTotalDataCount = 44;
    m_state.m_SampleSettings.nSampleMode = SAMPLE_MODE_TIMED;
    // `switchViewsToLive` receives the stored total 44.
    ASSERT_EQ(handler.ConfirmProjectForSampling(), 1); // timed: append without asking
    EXPECT_TRUE(m_state.m_bAppendData);
    EXPECT_EQ(m_liveTotal, 44);

    m_state.m_SampleSettings.nSampleMode = SAMPLE_MODE_CONTINUOUS;
    struct Case {
        std::vector<int> answers;
        int result;
        bool append;
        int state;
    };
    const Case cases[] = {
        {{platform::IDYES}, 1, true, PROJECT_OPENED},
        {{platform::IDCANCEL}, 0, false, PROJECT_OPENED}, // gives up the start, asks nothing more
    };
    for (const Case& c : cases) {
        m_state.m_nProjectState = PROJECT_OPENED;
        for (int answer : c.answers) {
            m_boxes.QueueAnswer(answer);
        }
        const std::size_t before = m_boxes.Records().size();
        EXPECT_EQ(handler.ConfirmProjectForSampling(), c.result);
        // Every queued answer is consumed by exactly one box, so the number of boxes shown equals
        // the number of answers.
        EXPECT_EQ(m_boxes.Records().size(), before + c.answers.size());
        EXPECT_EQ(m_state.m_bAppendData, c.append);
        EXPECT_EQ(m_state.m_nProjectState, c.state);
    }
    // No case above changed the project.
    EXPECT_EQ(m_state.m_strProjectName, "N");

    // A prepared project: asked only when it holds samples and no project
    // file is chosen for it (its sampling settings changed after a run).
    const int resets = m_viewResets;
    const std::size_t boxes = m_boxes.Records().size();
    m_state.m_nProjectState = PROJECT_PREPARED;
    // Going on with a prepared project resets the views once more.
    EXPECT_EQ(handler.ConfirmProjectForSampling(), 1);
    EXPECT_EQ(m_viewResets, resets + 1);
    m_state.m_strProjectFile.clear();
    EXPECT_EQ(handler.ConfirmProjectForSampling(), 1) << "nothing stored, nothing to ask";
    EXPECT_EQ(m_boxes.Records().size(), boxes);

    for (const int unit : {3, 7}) {
        // Three sets for each of the fixture's units 3 and 7, so the prepared project now holds
        // samples.
        WriteCaseRunFiles(m_state, unit, 3, 3);
    }
    m_boxes.QueueAnswer(platform::IDCANCEL);
    EXPECT_EQ(handler.ConfirmProjectForSampling(), 0);
    // The question defaults to its second button.
    EXPECT_EQ(m_boxes.Records().back().flags & platform::MB_DEFMASK, platform::MB_DEFBUTTON2);
    m_state.m_strProjectFile.clear();
    m_newProjectName = "M";
    m_boxes.QueueAnswer(platform::IDYES);
    m_boxes.QueueAnswer(platform::IDNO); // not sure after all: a new project
    EXPECT_EQ(handler.ConfirmProjectForSampling(), 1);
    EXPECT_EQ(m_state.m_strProjectName, "M");
}

TEST_F(ProjectHandlingTest, ExportThenImport) {
    m_state.m_SampleSettings.nSampleInterval = 33;
    m_state.m_VirtualChannels = {MakeVirtualChannel(4)};
    g_ChannelParams[100].fGaugeFactor = 2.11f;
    CProjectHandler handler(m_state, m_hooks);
    const std::string folder = m_folder.File("export/E");
    // Export writes only the parameter files (.Pam, .chn, .dap), with no run data or .PamNew.
    ASSERT_EQ(handler.ExportProject(folder, "X"), 1);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"X.Pam", "X.chn", "X.dap"}));
    const std::vector<std::string> sections = platform::GetPrivateProfileSectionNames(folder + "/X.dap");
    EXPECT_EQ(sections, (std::vector<std::string>{"SystemParam", "SingleMonitor", "StrainRef", "CaseDataFile",
                                                  "ControllerModule"}));
    EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", "TotalDataCount", "none", folder + "/X.dap"),
              "none");

    // Globals are reset, so the values checked below must come from the exported files.
    ResetProjectGlobals();
    CProjectState imported;
    int rebuilt = 0;
    ProjectHooks hooks;
    hooks.rebuildChannelBar = [&] { ++rebuilt; };
    CProjectHandler importer(imported, hooks);
    ASSERT_EQ(importer.ImportProject(folder, "X"), 1);
    EXPECT_EQ(imported.m_SampleSettings.nSampleInterval, 33);
    EXPECT_EQ(g_ChannelParams[100].fGaugeFactor, 2.11f);
    ASSERT_EQ(imported.m_VirtualChannels.size(), 1u);
    EXPECT_EQ(rebuilt, 1);

    std::filesystem::remove(folder + "/X.chn");
    // With X.chn gone, the channel-parameter message is shown.
    EXPECT_EQ(importer.ImportProject(folder, "X"), 0);
    // Y has neither file, and the sample-parameter message is shown. So the sample-parameter file
    // is checked before the channel file.
    EXPECT_EQ(importer.ImportProject(folder, "Y"), 0);
    ASSERT_EQ(m_boxes.Records().size(), 2u);
    EXPECT_EQ(m_boxes.Records()[0].text, "未查找到通道参数文件，导入失败。");
    EXPECT_EQ(m_boxes.Records()[1].text, "未查找到采样参数文件，导入失败。");
}

TEST_F(ProjectHandlingTest, VirtualChannelValueFilesAppendAndSurviveClosing) {
    m_state.SetProjectFolderAndName(m_folder.Path(), "V");
    m_state.m_VirtualChannels = {MakeVirtualChannel(0), MakeVirtualChannel(0)};
    CVirtualChannelValueFiles files;
    // One file per virtual channel: V1.vit and V2.vit, numbered from 1.
    ASSERT_EQ(files.Open(m_state), 2);
    // Each value is written as a 4-byte float.
    EXPECT_EQ(files.Append(0, 1.0f), 1);
    EXPECT_EQ(files.Append(0, 2.0f), 1);
    // Index 5 is beyond the two channels and is refused with 0.
    EXPECT_EQ(files.Append(5, 2.0f), 0);
    files.Close();
    EXPECT_EQ(files.GetOpenCount(), 0);
    EXPECT_EQ(platform::FileSize(m_folder.File("V1.vit")), 8); // closing keeps the files
    EXPECT_EQ(platform::FileSize(m_folder.File("V2.vit")), 0);

    m_state.m_bAppendData = true; // an appended run writes after the stored samples
    m_state.m_nTotalDataCount = 1;
    // With one stored sample, writing starts 4 bytes in. The 9.0 replaces the earlier 2.0 at
    // offset 4, and the file stays 8 bytes.
    ASSERT_EQ(files.Open(m_state), 2);
    files.Append(0, 9.0f);
    files.Close();
    const std::string content = ReadTextFile(m_folder.File("V1.vit"));
    ASSERT_EQ(content.size(), 8u);
    float second = 0;
    std::memcpy(&second, content.data() + 4, 4);
    EXPECT_EQ(second, 9.0f);

    m_state.m_bAppendData = false; // a new run starts them empty
    // Opening without appending truncates each file to 0 bytes.
    ASSERT_EQ(files.Open(m_state), 2);
    files.Close();
    EXPECT_EQ(platform::FileSize(m_folder.File("V1.vit")), 0);
}

// A split moves the files on once they hold the sets the ending project
// keeps; a set still in process goes beside its samples, however many
// splits come meanwhile.
TEST_F(ProjectHandlingTest, VirtualChannelValueFilesSwitchAtTheKeptCount) {
    m_state.SetProjectFolderAndName(m_folder.Path(), "A");
    m_state.m_VirtualChannels = {MakeVirtualChannel(0)};
    CProjectState next = m_state;
    next.SetProjectFolderAndName(m_folder.Path(), "B");
    CVirtualChannelValueFiles files;
    // One virtual channel, so each set is a single float in A1.vit.
    ASSERT_EQ(files.Open(m_state), 1);
    files.AppendSet({{0, 1.0f}});
    // A holds 1.0 and keeps 3, so 2.0 and 3.0 still go to A, then 4.0 and 5.0 to B.
    files.SwitchAt(3, next); // two more sets are the ending project's
    for (const float value : {2.0f, 3.0f, 4.0f, 5.0f})
        EXPECT_EQ(files.AppendSet({{0, value}}), 1);
    CProjectState third = m_state;
    third.SetProjectFolderAndName(m_folder.Path(), "C");
    files.SwitchAt(1, third); // a count already passed moves on at once
    files.AppendSet({{0, 6.0f}});
    // A second split while the first still waits: each project takes its sets.
    CProjectState fourth = m_state, fifth = m_state;
    fourth.SetProjectFolderAndName(m_folder.Path(), "D");
    fifth.SetProjectFolderAndName(m_folder.Path(), "E");
    // C holds only 6.0 and keeps 2, so 7.0 goes to C first.
    files.SwitchAt(2, fourth);
    // D then keeps one set (8.0), and 9.0 goes to E.
    files.SwitchAt(1, fifth);
    for (const float value : {7.0f, 8.0f, 9.0f})
        files.AppendSet({{0, value}});
    files.Close();
    // Reads a file back as the floats it holds.
    const auto values = [](const std::string& path) {
        const std::string bytes = ReadTextFile(path);
        std::vector<float> out(bytes.size() / sizeof(float));
        if (!out.empty()) // a file a switch never reached is empty or missing
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    };
    EXPECT_EQ(values(m_folder.File("A1.vit")), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(values(m_folder.File("B1.vit")), (std::vector<float>{4.0f, 5.0f}));
    EXPECT_EQ(values(m_folder.File("C1.vit")), (std::vector<float>{6.0f, 7.0f}));
    EXPECT_EQ(values(m_folder.File("D1.vit")), (std::vector<float>{8.0f}));
    EXPECT_EQ(values(m_folder.File("E1.vit")), (std::vector<float>{9.0f}));
}

TEST(ProjectPathTest, ChosenPathsAndPaneTexts) {
    struct Case {
        const char* chosen;
        int result;
        const char* folder;
        const char* name;
    };
    const std::string longName(61, 'n');
    const std::string okName(60, 'n');
    // A path ending in ".dap", in either case, splits into its folder and stem. Any other path is
    // taken as the folder itself, named after its last part. A dot in a parent folder's name
    // ("F.dat", "x.y") is not taken as an extension.
    const std::vector<Case> cases = {
        {"/d/A/A.dap", 1, "/d/A", "A"},
        {"/d/F/B", 1, "/d/F/B", "B"},
        {"/d/F.dat/C.DAP", 1, "/d/F.dat", "C"},
        {"/d/x.y/项目", 1, "/d/x.y/项目", "项目"},
    };
    for (const Case& c : cases) {
        std::string folder;
        std::string name;
        EXPECT_EQ(SplitChosenProjectPath(c.chosen, folder, name), c.result) << c.chosen;
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
    }
    std::string folder;
    std::string name;
    // A 61-character name is refused, while 60 characters are accepted.
    EXPECT_EQ(SplitChosenProjectPath("/d/" + longName, folder, name), 0);
    EXPECT_EQ(SplitChosenProjectPath("/d/" + okName, folder, name), 1);

    using Panes = std::pair<std::string, std::string>;
    // The cases show the wording chosen by the first argument. 7 gives two empty texts. With the
    // fourth argument false and 1 as the last, the panes show their labels without counts.
    EXPECT_EQ(DataCountPaneTexts(1, 3, 9, true, 0), Panes("当前采集到数据个数:3", "当前项目数据总数:9"));
    EXPECT_EQ(DataCountPaneTexts(1, 3, 9, false, 1), Panes("当前窗口数据计数", "当前项目数据总数"));
    EXPECT_EQ(DataCountPaneTexts(2, 3, 9, false, 2), Panes("当前窗口数据个数:3", "当前项目数据总数:9"));
    EXPECT_EQ(DataCountPaneTexts(4, 3, 9, false, 3), Panes("当前窗口数据批次:3", "当前项目数据总数:9"));
    EXPECT_EQ(DataCountPaneTexts(7, 3, 9, false, 2), Panes("", ""));
}

} // namespace
