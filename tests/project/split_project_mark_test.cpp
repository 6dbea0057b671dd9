// The marks of a split's projects at the next start: a project that holds
// no set goes with its number, one that holds a set stays and opens with
// it, and one whose mark a running program holds is left alone (but not one
// whose run was killed while a program it started runs on); a staging folder
// another program is placing stays too.
#include "ProjectTestSupport.h"
#include "ScratchFolder.h"
#include "app/ChildTestProcess.h"

#include "model/ProjectState.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "project/ProjectFolderPlacement.h"
#include "project/SplitProjectMark.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class SplitProjectMarkTest : public ::testing::Test {
protected:
    std::string Store() const { return m_scratch.Path(); }
    std::string Folder(const char* name) const { return m_scratch.File(name); }

    // Run_NN marked as a split's project of Run_01, with a project file of
    // no set and each of two units' files holding `sets` sets, the second
    // unit `behind` sets fewer (a case behind at a kill).
    CProjectState MakeMarkedProject(int number, int sets, int behind = 0) {
        CProjectState project;
        const std::string name = "Run_0" + std::to_string(number);
        platform::CreateFolder(Folder(name.c_str()));
        project.SetProjectFile(Folder(name.c_str()) + "/" + name + ".dap");
        WriteTextFile(project.GetFilePath(".dap"), "[SystemParam]\r\nTotalDataCount=0\r\n");
        WriteCaseRunFiles(project, 0, sets, sets);
        WriteCaseRunFiles(project, 8, std::max(sets - behind, 0), std::max(sets - behind, 0));
        m_locks.push_back(WriteSplitProjectMark(project.m_strProjectFolder,
                                                {number, name, Folder("Run_01") + "/Run_01.dap"}));
        EXPECT_TRUE(m_locks.back().IsHeld());
        return project;
    }
    // The program that wrote the marks is gone (killed).
    void EndWriter() { m_locks.clear(); }

    ScratchFolder m_scratch;
    std::vector<platform::FileLock> m_locks;
};

// Killed before, at or after a split's project took its first set: the next
// start takes back only a project that holds no whole set, and counts what
// a kept one holds, so that it opens with it.
TEST_F(SplitProjectMarkTest, TheNextStartTakesBackOnlyAProjectWithoutASet) {
    const struct {
        const char* what;
        int sets;
        int behind;
        int cutBytes; // a piece's write cut by the kill, in place of unit 0's sets
        bool kept;
    } cases[] = {
        {"no set", 0, 0, 0, false},        {"one set", 1, 0, 0, true},     {"two sets", 2, 0, 0, true},
        {"one unit's set", 1, 1, 0, true}, {"a cut set", 0, 0, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CProjectState project = MakeMarkedProject(2, c.sets, c.behind);
        if (c.cutBytes > 0)
            WriteSizedFile(project.GetCaseFilePath(0, ".dat"), c.cutBytes);
        const std::vector<char> held = ReadBytes(project.GetCaseFilePath(0, ".dat"));
        EndWriter();

        const std::vector<std::int32_t> back = TakeBackEmptySplitProjects(Store());
        EXPECT_EQ(back, c.kept ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{2});
        EXPECT_EQ(platform::FolderExists(project.m_strProjectFolder), c.kept);
        if (c.kept) {
            EXPECT_FALSE(platform::FileExists(project.m_strProjectFolder + "/.qv-split"));
            EXPECT_EQ(platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1,
                                                     project.GetFilePath(".dap")),
                      c.sets);
            EXPECT_EQ(ReadBytes(project.GetCaseFilePath(0, ".dat")), held) << "the sets are kept as stored";
        }
        std::filesystem::remove_all(project.m_strProjectFolder);
    }
}

// A running program's split project, with or without a set yet, is that
// program's: another program's start neither takes it back nor unmarks it.
// Once the running program is gone, the next start does.
TEST_F(SplitProjectMarkTest, AStartLeavesAProjectARunningProgramHolds) {
    const CProjectState empty = MakeMarkedProject(2, 0);
    const CProjectState stored = MakeMarkedProject(3, 1);
    EXPECT_EQ(TakeBackEmptySplitProjects(Store()), std::vector<std::int32_t>{});
    for (const CProjectState* project : {&empty, &stored})
        EXPECT_TRUE(platform::FileExists(project->m_strProjectFolder + "/.qv-split"))
            << project->m_strProjectName;

    EndWriter();
    EXPECT_EQ(TakeBackEmptySplitProjects(Store()), std::vector<std::int32_t>{2});
    EXPECT_FALSE(platform::FolderExists(empty.m_strProjectFolder));
    EXPECT_FALSE(platform::FileExists(stored.m_strProjectFolder + "/.qv-split"));
}

// Set in the environment of a run in a child process: the storage path it
// splits into, and the file it names the program it started in.
constexpr const char* kMarkStore = "QV_MARK_STORE";
constexpr const char* kStartedProgramFile = "QV_STARTED_PROGRAM_FILE";

// The run: its split's project Run_02 marked and held, holding no set, and
// a program started meanwhile (as the calibrator is from the menu), which
// runs on after the run; killed while it waits.
TEST(SplitProjectMarkChild, MarksStartsAProgramAndWaits) {
    const char* store = std::getenv(kMarkStore);
    if (store == nullptr)
        GTEST_SKIP() << "run by the started-program test in a child process";
    const std::string folder = std::string(store) + "/Run_02";
    platform::CreateFolder(folder);
    WriteTextFile(folder + "/Run_02.dap", "[SystemParam]\r\nTotalDataCount=0\r\n");
    const platform::FileLock lock =
        WriteSplitProjectMark(folder, {2, "Run_02", std::string(store) + "/Run_01/Run_01.dap"});
    ASSERT_TRUE(lock.IsHeld());
    platform::Process program;
    ASSERT_TRUE(program.Start("sleep", {"120"}));
    std::ofstream(std::getenv(kStartedProgramFile)) << program.Pid() << "\n";
    ::pause();
}

// A program the run started outlives the killed run: it holds no mark of
// the run's, and the next start takes the split's empty project back.
TEST_F(SplitProjectMarkTest, AProgramTheRunStartedKeepsNoMarkOfAKilledRun) {
    const std::string store = Folder("Store");
    const std::string started = Folder("started.pid");
    platform::CreateFolder(store);
    {
        ChildTestProcess run("SplitProjectMarkChild.MarksStartsAProgramAndWaits",
                             {{kMarkStore, store}, {kStartedProgramFile, started}});
        ASSERT_TRUE(run.Started());
        for (int waited = 0; waited < 60000 && platform::FileSize(started) <= 0; waited += 50)
            ::usleep(50000);
        ASSERT_GT(platform::FileSize(started), 0) << "the run started no program";
        run.Kill();
    }
    pid_t program = 0;
    std::ifstream(started) >> program;
    ASSERT_GT(program, 0);
    EXPECT_EQ(::kill(program, 0), 0) << "the started program ran on after the run";

    EXPECT_EQ(TakeBackEmptySplitProjects(store), std::vector<std::int32_t>{2});
    EXPECT_FALSE(platform::FolderExists(store + "/Run_02")) << "Run_02 was not taken back";
    ::kill(program, SIGKILL);
}

// Another program clearing the staging folders of the storage path while a
// project is being placed there leaves that one whole.
TEST_F(SplitProjectMarkTest, AStagingFolderBeingPlacedIsNotCleared) {
    const std::string folder = Folder("Run_02");
    const bool placed = PlaceProjectFolder(folder, [&](const std::string& staging) {
        WriteTextFile(staging + "/Run_02.dap", "[SystemParam]\r\nTotalDataCount=0\r\n");
        RemoveStagingFolders(Store());
        WriteTextFile(staging + "/Run_02.chn", "x");
    });
    EXPECT_TRUE(placed);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"Run_02.chn", "Run_02.dap"}));
}

} // namespace
