// Ended by a desktop's signal during a run (a log-out, a terminal closed,
// Ctrl-C on the run script), the program ends as 文件 > 退出 ends it: the
// run is stopped and its project counted, and the next start has the
// sampling mode, the rate and the windows as they were.
#include "ChildTestProcess.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"

#include "app/ChildFrame.h"
#include "app/SignalEnd.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kSignalEndChild = "QV_SIGNAL_END_CHILD";

// The parent simulates the two cases; the child runs the program on the
// parent's folders until the parent ends it with a signal.
class FrameSignalEndTest : public FrameRunTest {
protected:
    static bool IsChild() { return std::getenv(kSignalEndChild) != nullptr; }
    bool StartsOwnCases() const override { return false; }
    const char* ExtraSettings() const override { return kTwoFrequencies; }
    void SetUp() override {
        if (IsChild()) {
            FrameRunTest::SetUp();
            return;
        }
        EnsureQtApplication();
        PrepareProgramFolder();
    }

    // Written by the child once its run stores: the sets it has stored and
    // the view types of its windows, front first.
    std::string MarkerFile() const { return m_scratch.File("signal-end-marker.txt"); }
    std::vector<int> WindowTypes() const {
        std::vector<int> types;
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
            types.push_back(child->GetViewType());
        return types;
    }
    static int StoredCount(const std::string& project) {
        return platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, project);
    }
};

// The child: a continuous run at the second rate with two windows open,
// until a signal ends the program.
TEST_F(FrameSignalEndTest, ChildRunsUntilEnded) {
    if (!IsChild())
        GTEST_SKIP() << "run by the signal test in a child process";
    bool ended = false;
    std::optional<CSignalEnd> signalEnd;
    signalEnd.emplace(*m_frame, [&ended] { ended = true; });
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_shell->GetConnections().GetConnectedAddresses().size() == 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    const std::size_t searchBoxes = m_boxes.Records().size();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, 50.0f);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    ASSERT_TRUE(Start().empty());
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 10; }));

    std::ostringstream marker;
    marker << m_frame->GetSampling().m_nRunStoredCount;
    for (const int type : WindowTypes())
        marker << ' ' << type;
    std::ofstream(MarkerFile() + ".new") << marker.str() << '\n';
    std::filesystem::rename(MarkerFile() + ".new", MarkerFile());

    // Ended long before; the bound only keeps an orphan from running on.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }, 90000));
    EXPECT_FALSE(IsRunActive());
    for (const std::string& text : BoxesFrom(searchBoxes))
        ADD_FAILURE() << "a box waits for a click: " << text;
    signalEnd.reset();
    m_app->ExitInstance();
    m_frame = nullptr;
    m_shell = nullptr;
    m_app.reset();
}

TEST_F(FrameSignalEndTest, EndedBySigtermDuringARunTheNextStartHasTheSessionBack) {
    if (IsChild())
        GTEST_SKIP() << "the parent's test";
    StartCase("127.0.0.2", 0, 2);
    StartCase("127.0.0.3", 1, 1);
    int storedAtSignal = 0;
    std::vector<int> windows;
    {
        ChildTestProcess child("FrameSignalEndTest.ChildRunsUntilEnded",
                               {{kSignalEndChild, "1"}, {kSharedScratchVariable, m_scratch.Root()}});
        ASSERT_TRUE(child.Started());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!std::filesystem::exists(MarkerFile()) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(MarkerFile())) << "the child's run never stored";
        std::ifstream marker(MarkerFile());
        marker >> storedAtSignal;
        for (int type = 0; marker >> type;)
            windows.push_back(type);

        child.Signal(SIGTERM);
        int status = 0;
        ASSERT_TRUE(child.WaitExited(60000, status)) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the child's test failed";
    }

    // The run's project counts every set its files hold, and at least those
    // stored before the signal.
    const std::string project = m_scratch.File("Projects/Run/Run");
    const int counted = StoredCount(project + ".dap");
    EXPECT_GE(counted, storedAtSignal);
    for (const int unit : kUnits)
        EXPECT_EQ(static_cast<int>(ReadBlocks(project + "_" + std::to_string(unit) + ".dat").size()), counted)
            << "unit " << unit;

    // The next start: the mode, the rate and the windows as they were.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitCasesConnected());
    const SampleSettings& settings = m_frame->GetProjectState().m_SampleSettings;
    EXPECT_EQ(settings.nSampleMode, SAMPLE_MODE_CONTINUOUS);
    EXPECT_EQ(settings.fSampleFreq, 50.0f);
    EXPECT_EQ(WindowTypes(), windows);
}

// A box waits for the user when the signal comes: it is answered as its
// cancel would answer it before the frame closes, never left open over a
// closed frame.
class FrameSignalEndBoxTest : public FrameRunTest {};

TEST_F(FrameSignalEndBoxTest, ABoxOpenWhenTheSignalComesIsCancelledBeforeTheFrameCloses) {
    bool ended = false, boxOpenAtEnd = false;
    CSignalEnd signalEnd(*m_frame, [&] {
        ended = true;
        if (QWidget* open = QApplication::activeModalWidget()) {
            boxOpenAtEnd = true;
            open->close(); // lets the test go on
        }
    });
    QMessageBox box(QMessageBox::Question, "QV7416", "是否继续？", QMessageBox::Yes | QMessageBox::No);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    EXPECT_EQ(box.exec(), QMessageBox::No) << "the box's cancel";
    ASSERT_TRUE(ProcessEventsUntil([&] { return ended; }));
    EXPECT_FALSE(boxOpenAtEnd) << "the frame closed under an open box";
    EXPECT_TRUE(m_frame->isHidden());
}

} // namespace
