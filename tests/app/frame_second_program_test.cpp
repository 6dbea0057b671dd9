// A second program beside one that runs. Started on the same program folder
// from another runtime folder, display and home while a run goes, it is
// refused with the message the same login gets and leaves every file of the
// folder and of the run's project as it was. Started on a folder of its own
// while the first holds the ports, it says so, and once the first ends it
// takes the ports up by itself: its cases connect and it measures.
#include "ChildTestProcess.h"
#include "FrameThreeCaseFixture.h"

#include "acquisition/DataForwardServer.h"
#include "model/AppSettings.h"
#include "platform/Socket.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Set in a child's environment: the program folder the second program
// starts on, and the runtime folder it takes instead of the first's.
constexpr const char* kSecondFolder = "QV_SECOND_FOLDER";
constexpr const char* kSecondRuntime = "QV_SECOND_RUNTIME";
// Set in the first program's environment, which runs on its own folder.
constexpr const char* kFirstProgram = "QV_FIRST_PROGRAM";

// Every file under the folder, by its path, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

bool Listens(std::uint16_t port) {
    platform::TcpStream stream;
    return stream.Connect("127.0.0.1", port, 2000);
}

// The second program on the first's folder, in a child process: refused
// with the running program named, and ended without a window.
TEST(FrameSecondProgramChild, StartsOnTheRunningProgramsFolder) {
    const char* folder = std::getenv(kSecondFolder);
    if (folder == nullptr)
        GTEST_SKIP() << "run by the second-program test in a child process";
    EnsureQtApplication();
    ::setenv("XDG_RUNTIME_DIR", std::getenv(kSecondRuntime), 1);
    // Another home: the configuration folder is the one under it.
    ::unsetenv("XDG_CONFIG_HOME");
    platform::MessageBoxRecorder boxes;
    {
        CQV7411N_NewFrameApp app(folder);
        EXPECT_FALSE(app.InitInstance()) << "a second program started on a held folder";
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        app.ExitInstance();
    }
    ASSERT_EQ(boxes.Records().size(), 1u);
    const std::string text = boxes.Records()[0].text;
    const std::string running = std::string(g_strAppTitle) + "正在运行！";
    EXPECT_EQ(text.substr(0, running.size()), running) << text;
    EXPECT_NE(text.find("已在运行的程序：进程 " + std::to_string(::getppid())), std::string::npos) << text;
    EXPECT_EQ(boxes.Records()[0].caption, "运行提示");
}

class FrameSecondProgramTest : public FrameThreeCaseTest {
protected:
    double Rate() const override { return 10.0; }

    std::string PrivateFolder(const std::string& name) const {
        const std::string folder = m_scratch.Root() + "/" + name;
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        return folder;
    }
};

TEST_F(FrameSecondProgramTest, ASecondProgramOnTheFolderIsRefusedAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(PrepareContinuousRun());
    Control(ID_START_SAMPLE);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= 20; }));
    // The cases freeze, their links open: the run goes on, its files stand
    // still once what came is stored.
    for (const auto& simulator : m_simulators)
        simulator->Stall(120.0);
    std::map<std::string, std::string> before;
    bool still = false;
    for (int look = 0; look < 40 && !still; ++look) {
        ProcessEventsUntil([] { return false; }, 1500);
        std::map<std::string, std::string> now = FilesUnder(m_scratch.ProgramFolder());
        still = now == before;
        before = std::move(now);
    }
    ASSERT_TRUE(still) << "the run's files did not stand still";
    ASSERT_TRUE(IsRunActive());

    // The other login's folders lie outside the program folder.
    const std::string home = PrivateFolder("other-home");
    const std::string runtime = PrivateFolder("other-runtime");
    ChildTestProcess second("FrameSecondProgramChild.StartsOnTheRunningProgramsFolder",
                            {{kSecondFolder, m_scratch.ProgramFolder()},
                             {kSecondRuntime, runtime},
                             {"HOME", home},
                             {"DISPLAY", ":7"}});
    int status = -1;
    bool ended = false;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended = ended || second.WaitExited(0, status); }, 120000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second program's checks failed";

    const std::map<std::string, std::string> after = FilesUnder(m_scratch.ProgramFolder());
    for (const auto& [path, bytes] : before) {
        const auto kept = after.find(path);
        ASSERT_NE(kept, after.end()) << path << " is gone";
        EXPECT_TRUE(kept->second == bytes) << path << " changed";
    }
    for (const auto& [path, bytes] : after)
        EXPECT_TRUE(before.count(path) != 0) << path << " was written";
    EXPECT_TRUE(IsRunActive());
    for (const auto& simulator : m_simulators)
        simulator->Stall(0.001);
    Control(ID_STOP_SAMPLE);
    EXPECT_TRUE(WaitRunCompleted(60000));
}

// The first program, on a folder of its own, holds the ports until the
// test ends it; it runs in a child process.
class FramePortsFirstProgram : public FrameRunTest {
protected:
    const char* ExtraSettings() const override { return "OutControlEnable=1\n"; }
    static bool IsFirst() { return std::getenv(kFirstProgram) != nullptr; }
    void SetUp() override { EnsureQtApplication(); }
};

TEST_F(FramePortsFirstProgram, HoldsThePorts) {
    if (!IsFirst())
        GTEST_SKIP() << "run by the ports test in a child process";
    PrepareProgramFolder();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ProcessEventsUntil([] { return false; }, 600000);
}

// The second starts beside it on its own folder.
class FramePortsTakenTest : public FramePortsFirstProgram {
protected:
    void SetUp() override {
        EnsureQtApplication();
        m_first = std::make_unique<ChildTestProcess>(
            "FramePortsFirstProgram.HoldsThePorts",
            std::vector<std::pair<std::string, std::string>>{
                {kFirstProgram, "1"}, {kSharedScratchVariable, m_scratch.Root() + "/first"}});
        ASSERT_TRUE(ProcessEventsUntil(
            [] { return Listens(CNetComm::kCasePort) && Listens(CDataForwardServer::kDefaultPort); }, 120000))
            << "the first program did not come up";
        PrepareProgramFolder();
        ASSERT_NO_FATAL_FAILURE(StartInstance());
        StartCase("127.0.0.2", 0, 2);
        StartCase("127.0.0.3", 1, 1);
    }

    std::unique_ptr<ChildTestProcess> m_first;
};

TEST_F(FramePortsTakenTest, TheSecondSaysSoAndTakesThePortsOnceFree) {
    auto* net = dynamic_cast<CNetComm*>(m_frame->GetCommBase());
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->GetDriver().GetListenPort(), 0);
    const std::string taken = "网络端口5001（机箱连接）、2501（远程控制）";
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_EQ(m_boxes.Records()[0].text.rfind(taken + "已被其他程序占用", 0), 0u)
        << m_boxes.Records()[0].text;
    EXPECT_TRUE(m_frame->GetStatusText().startsWith(QString::fromStdString(taken + "被其他程序占用")))
        << m_frame->GetStatusText().toStdString();

    m_first.reset(); // the first program ends
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return net->GetDriver().GetListenPort() == CNetComm::kCasePort &&
                   m_frame->GetRemoteServer()->GetListenPort() == CDataForwardServer::kDefaultPort;
        },
        30000))
        << "the ports were not taken up";
    ASSERT_TRUE(WaitCasesConnected());
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, 100.0f);
    EXPECT_TRUE(Start().empty());
    EXPECT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= 100; }, 60000))
        << "the second program does not measure";
    EXPECT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    EXPECT_TRUE(WaitRunCompleted(60000));
}

} // namespace
