// The project file: what a write and a read carry, the program folder's
// file, and values from the file that must be bounded.
#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "model/AppSettings.h"
#include "model/FrameSettings.h"
#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "platform/RegistryProfile.h"
#include "project/ProjectFile.h"
#include "project/ProjectHandler.h"
#include "project/SampleSettingsCheck.h"

namespace {

// Each test starts from cases 3 and 7 with an empty slave table. The program folder is the scratch
// folder, so an empty path writes and reads the program folder's own project file.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProjectGlobals({3, 7});
        std::fill(std::begin(g_SlaveCaseTable), std::end(g_SlaveCaseTable), 0);
        m_state.m_strProgramFolder = m_folder.Path();
    }

    ProjectScratchFolder m_folder;
    CProjectState m_state;
};

TEST_F(ProjectFileTest, WriteAndReadCarryEveryTable) {
    const std::string path = m_folder.File("p.dap");
    // Every global and state field set here is checked again after ResetProjectGlobals and a read
    // into a fresh CProjectState.
    g_nPriCaseVersion = 4;
    g_bPerCaseFiles = 1;
    g_nControllerCount = 2;
    g_SlaveCaseTable[7] = 5;
    m_state.m_nTotalDataCount = 123;
    m_state.m_bBalanceStatus = 1;
    m_state.m_strBalanceTime = "2024-03-05 14:07:09";
    m_state.m_nImportanceChannels = {4, 4100, -1, 17, 4224};
    m_state.m_SampleSettings.nSampleMode = SAMPLE_MODE_CONTINUOUS;
    m_state.m_SampleSettings.fSampleFreq = 12.5f;
    ASSERT_EQ(WriteProjectFile(m_state, path), 1);
    // A SlaveCase key is written for each table index, even unused ones such as 511 with 0.
    EXPECT_EQ(platform::GetPrivateProfileInt("System", "SlaveCase7", -1, path), 5);
    EXPECT_EQ(platform::GetPrivateProfileInt("System", "SlaveCase511", -1, path), 0);
    EXPECT_EQ(platform::GetPrivateProfileInt("PortSetting", "m_nDeviceType", -1, path), 3);

    ResetProjectGlobals();
    CProjectState read;
    ASSERT_EQ(ReadProjectFile(read, path), 1);
    EXPECT_EQ(g_nCaseCount, 2);
    EXPECT_EQ(g_CaseList[0], 3);
    EXPECT_EQ(g_CaseList[1], 7);
    // Case 7 is the second listed case, so its channel 2 maps to position 1*16 + 2 = 18.
    EXPECT_EQ(g_ChannelPos[7 * 16 + 2], 16 + 2);
    EXPECT_EQ(g_nPriCaseVersion, 4);
    EXPECT_EQ(g_bPerCaseFiles, 1);
    EXPECT_EQ(g_nControllerCount, 2);
    EXPECT_EQ(read.m_nTotalDataCount, 123);
    EXPECT_EQ(read.m_bBalanceStatus, 1);
    EXPECT_EQ(read.m_strBalanceTime, "2024-03-05 14:07:09");
    EXPECT_EQ(read.m_nImportanceChannels, m_state.m_nImportanceChannels);
    EXPECT_EQ(read.m_SampleSettings.nSampleMode, SAMPLE_MODE_CONTINUOUS);
    EXPECT_EQ(read.m_SampleSettings.fSampleFreq, 12.5f);
}

TEST_F(ProjectFileTest, ProgramFolderFileNeverChangesTheCaseTablesOrTheCount) {
    // The program folder file is written with these values, but reading it back must keep the
    // reader's own total and case list.
    m_state.m_nTotalDataCount = 50;
    m_state.m_strBalanceTime = "t";
    ASSERT_EQ(WriteProjectFile(m_state, ""), 1);
    EXPECT_TRUE(platform::FileExists(m_folder.File("QV7416.dap")));

    ResetProjectGlobals({9});
    CProjectState read;
    read.m_strProgramFolder = m_folder.Path();
    read.m_nTotalDataCount = 8;
    ASSERT_EQ(ReadProjectFile(read, ""), 1);
    EXPECT_EQ(read.m_nTotalDataCount, 8);
    EXPECT_EQ(g_nCaseCount, 1);
    EXPECT_EQ(g_CaseList[0], 9);
    // The balance time is the exception: it is read even from the program folder file.
    EXPECT_EQ(read.m_strBalanceTime, "t"); // always read
}

TEST_F(ProjectFileTest, ValuesFromTheFileAreBounded) {
    const std::string path = m_folder.File("bad.dap");
    // A negative total becomes 0, out-of-range importance channels (99999, -7) become -1, and the
    // valid 12 stays.
    WriteTextFile(path, "[SystemParam]\nTotalDataCount=-5\n[ChannelParam]\nCaseCount=1\nCaseID0=2\n"
                        "[ImportanceChannels]\nImportanceChannels0=99999\nImportanceChannels1=-7\n"
                        "ImportanceChannels2=12\n");
    CProjectState read;
    ASSERT_EQ(ReadProjectFile(read, path), 1);
    EXPECT_EQ(read.m_nTotalDataCount, 0);
    EXPECT_EQ(read.m_nImportanceChannels[0], -1);
    EXPECT_EQ(read.m_nImportanceChannels[1], -1);
    EXPECT_EQ(read.m_nImportanceChannels[2], 12);

    WriteTextFile(path, "[ChannelParam]\nCaseCount=100000\n");
    // A case count of 100000 fails the whole read; so do zero cases with zero channels.
    EXPECT_EQ(ReadProjectFile(read, path), 0);
    WriteTextFile(path, "[ChannelParam]\nCaseCount=0\nChannelCount=0\n");
    EXPECT_EQ(ReadProjectFile(read, path), 0); // an older-form list without channels
}

// The sampling mode and rate the program keeps beside itself: a value that is
// no number, does not fit or is out of its range is named as the file holds
// it and replaced by its default; a value in range, and a key not given, stay.
TEST_F(ProjectFileTest, OwnSamplingModeAndRateOutOfRangeAreNamedAndReplaced) {
    // Each case writes one raw value after a fresh write and expects the text the file holds
    // afterwards.
    struct Case {
        const char* key;
        const char* value;
        const char* left; // what the file holds afterwards
    };
    // Worked bounds: SampleMode 3 stays but 77, -1 and 2.5 are replaced by 1. SampleFreq 0, 0.5
    // and 100000 stay, but 100001, negative, nan, inf and "1Hz" become 10.
    const Case cases[] = {
        {"SampleMode", "77", "1"},   {"SampleMode", "-1", "1"},      {"SampleMode", "4294967299", "1"},
        {"SampleMode", "abc", "1"},  {"SampleMode", "2.5", "1"},     {"SampleMode", "3", "3"},
        {"SampleMode", " 0 ", "0"},  {"SampleFreq", "-100", "10"},   {"SampleFreq", "nan", "10"},
        {"SampleFreq", "inf", "10"}, {"SampleFreq", "100001", "10"}, {"SampleFreq", "1Hz", "10"},
        {"SampleFreq", "0", "0"},    {"SampleFreq", "0.5", "0.5"},   {"SampleFreq", "100000", "100000"},
    };
    const std::string own = m_state.GetProgramFilePath(".dap");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Rewriting before each case stops an earlier replacement from affecting the next one.
        ASSERT_EQ(WriteProjectFile(m_state, ""), 1);
        platform::WritePrivateProfileString("SystemParam", c.key, c.value, own);
        // A value is expected to be named only when its trimmed form differs from what is left, so
        // " 0 " counts as kept.
        const bool replaced = std::string(platform::ProfileTrim(c.value)) != c.left;
        const std::vector<std::string> named = ReplaceUnusableSampleSettings(own);
        EXPECT_EQ(named, replaced
                             ? std::vector<std::string>{std::string("[SystemParam] ") + c.key + "=" + c.value}
                             : std::vector<std::string>{});
        EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", c.key, "", own), c.left);
        // After replacement the file holds the default, so a second check names nothing.
        EXPECT_TRUE(ReplaceUnusableSampleSettings(own).empty()) << "told once";
    }
    // A key that is missing is neither named nor written back.
    platform::DeletePrivateProfileKey("SystemParam", "SampleMode", own);
    EXPECT_TRUE(ReplaceUnusableSampleSettings(own).empty());
    EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", "SampleMode", "", own), "");
}

TEST_F(ProjectFileTest, WritingKeepsOtherKeysAndRefusesLineBreaks) {
    const std::string path = m_folder.File("shared.dap");
    // Other sections must survive a write. The balance time holding a line break is refused and
    // keeps "before", while the case list is still written.
    WriteTextFile(path, "[Other]\nkeep=1\n[BalanceTime]\nm_strBalanceTime=before\n");
    m_state.m_strBalanceTime = "two\nlines";
    WriteProjectFile(m_state, path);
    EXPECT_EQ(platform::GetPrivateProfileInt("Other", "keep", 0, path), 1);
    EXPECT_EQ(platform::GetPrivateProfileString("BalanceTime", "m_strBalanceTime", "", path), "before");
    EXPECT_EQ(platform::GetPrivateProfileInt("ChannelParam", "CaseID1", -1, path), 7);
}

TEST(ProjectStatePathTest, SuffixesChangeTheFileNameOnly) {
    CProjectState state;
    // Only the last extension is stripped, giving "P.x". A folder named like a data file stays
    // untouched, and the root is the project folder's parent.
    state.SetProjectFile("/data/run.dat/P.x.dap");
    EXPECT_EQ(state.m_strProjectFolder, "/data/run.dat");
    EXPECT_EQ(state.m_strProjectName, "P.x");
    EXPECT_EQ(state.m_strProjectRoot, "/data");
    EXPECT_EQ(state.GetFilePath(".dat"), "/data/run.dat/P.x.dat");
    EXPECT_EQ(state.GetCaseFilePath(12, ".stu"), "/data/run.dat/P.x_12.stu");
    EXPECT_EQ(state.GetModuleInfoPath(), "/data/run.dat/Module.ifo");
    std::string folder;
    std::string name;
    // GetProjectPath reports 0 until the state says a project is open; a state with no project
    // file gives empty paths.
    EXPECT_EQ(state.GetProjectPath(folder, name), 0); // no project open yet
    state.m_nProjectState = PROJECT_OPENED;
    EXPECT_EQ(state.GetProjectPath(folder, name), 1);
    EXPECT_EQ(name, "P.x");
    EXPECT_EQ(CProjectState().GetFilePath(".dat"), "");
}

TEST_F(ProjectFileTest, DeviceType) {
    const std::string path = m_folder.File("d.dap");
    // A missing file reads as device type 0. After a write, both the type and SubDeviceType hold
    // the written type.
    EXPECT_EQ(ReadDeviceType(path), 0);
    WriteDeviceType(m_state, path);
    EXPECT_EQ(ReadDeviceType(path), DEVICE_TYPE_QV7416);
    EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "SubDeviceType", 0, path), DEVICE_TYPE_QV7416);
}

// The whole-file write must produce the same bytes as WriteProjectFile followed by
// WriteDeviceType. It lands through exactly one rename onto the target.
TEST_F(ProjectFileTest, WholeProjectFileKeepsTheBytesOfTheStepwiseWrite) {
    m_state.m_strBalanceTime = "平衡时间";
    m_state.m_nImportanceChannels = {4, 4100, -1, 17, 4224};
    const std::string stepwise = m_folder.File("s.dap");
    WriteProjectFile(m_state, stepwise);
    WriteDeviceType(m_state, stepwise);
    const std::string whole = m_folder.File("w.dap");
    RenameWatch watch(m_folder.Path());
    ASSERT_TRUE(WriteWholeProjectFile(m_state, whole));
    EXPECT_EQ(watch.RenamesOnto("w.dap"), 1);
    EXPECT_EQ(ReadTextFile(whole), ReadTextFile(stepwise));
    EXPECT_EQ(FileNames(m_folder.Path()), (std::vector<std::string>{"s.dap", "w.dap"})); // no temporary left

    // Without the settings only the device type changes.
    m_state.m_nDeviceType = 1;
    // Passing false skips the settings, so the PortSetting value from the earlier write stays
    // while the device type changes.
    ASSERT_TRUE(WriteWholeProjectFile(m_state, whole, false));
    EXPECT_EQ(ReadDeviceType(whole), 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("PortSetting", "m_nDeviceType", -1, whole), DEVICE_TYPE_QV7416);

    // A file that cannot be replaced stays as it was.
    const std::string kept = ReadTextFile(whole);
    // A read-only target makes the write fail. The profile cache is flushed so the check reads the
    // disk, which must hold the old text with no temporary left.
    ASSERT_EQ(chmod(whole.c_str(), 0444), 0);
    m_state.m_nDeviceType = DEVICE_TYPE_QV7416;
    EXPECT_FALSE(WriteWholeProjectFile(m_state, whole));
    platform::FlushProfileCache();
    EXPECT_EQ(ReadTextFile(whole), kept);
    EXPECT_EQ(FileNames(m_folder.Path()), (std::vector<std::string>{"s.dap", "w.dap"}));
}

// Loading overrides the saved work and interface modes and the device type, and replaces the model
// name, but keeps the theme and defaults the hold time to 10.
TEST_F(ProjectFileTest, FrameSettingsAlwaysSelectTheNetworkModel) {
    platform::CRegistryProfile profile("QV静态测试系统", "QV74xx");
    profile.SetRootFolder(m_folder.File("config"));
    for (const char* key : {"m_nWorkMode", "m_nInterfaceMode"}) {
        profile.WriteProfileInt("System", key, 1);
    }
    profile.WriteProfileInt("System", "Theme", 5);
    FrameSettings settings;
    m_state.m_nDeviceType = 1;
    m_state.m_strModelName = "QV7411";
    LoadFrameSettings(profile, settings, m_state);
    EXPECT_EQ(settings.nTheme, 5);
    EXPECT_EQ(settings.nHoldTimeSeconds, 10);
    EXPECT_EQ(settings.nWorkMode, 0);
    EXPECT_EQ(m_state.m_nInterfaceMode, 2);
    EXPECT_EQ(m_state.m_nDeviceType, 3);
    EXPECT_EQ(m_state.m_nSubDeviceType, 3);
    EXPECT_EQ(m_state.m_strModelName, "QV7416");
    SaveFrameSettings(profile, settings, m_state);
    EXPECT_EQ(profile.GetProfileInt("System", "m_nInterfaceMode", 0), 2);

    // Without a project the dialog starts in a "Projects" folder that it creates under the program
    // folder. With a project it starts at the project root.
    EXPECT_EQ(ProjectDialogInitialFolder(m_state), m_folder.File("Projects"));
    EXPECT_TRUE(platform::FolderExists(m_folder.File("Projects")));
    m_state.SetProjectFile(m_folder.File("root/P/P.dap"));
    EXPECT_EQ(ProjectDialogInitialFolder(m_state), m_folder.File("root"));
}

} // namespace
