// Ended by a desktop's signal (a log-out, a terminal closed, Ctrl-C), by
// 文件 > 退出 or by the window's close button, in whatever state the run
// stands, the program ends as 文件 > 退出 ends it: the run is stopped and its
// project counted, the process exits with status 0 and lets go of its
// instance lock, and the next start has the sampling mode, the rate and the
// windows as they were.
#include "ChildTestProcess.h"
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "SplitStore.h"

#include "acquisition/CaseLink.h"
#include "app/ChildFrame.h"
#include "app/MainFrameCaseSearch.h"
#include "app/ProgramEnd.h"
#include "app/ProgramMain.h"
#include "app/SignalEnd.h"
#include "datafiles/SampleFileFormat.h"
#include "panels/links/DlgModuleFaultAlert.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSignalEndChild = "QV_SIGNAL_END_CHILD";
constexpr const char* kStartBoxChild = "QV_START_BOX_CHILD";

// Where the program stands when it is ended.
enum class EndState { Running, Paused, Balancing, AtASplit, BoxOpen, CaseAway, CaseBehind };
// How it is ended: a signal sent to the program itself, or the user's own
// ways (停止采样, then 文件 > 退出, for StopMenu).
enum class EndWay { Sigterm, Sigint, Sighup, ExitMenu, CloseButton, StopMenu };

struct EndRow {
    EndState state;
    EndWay way;
    // Samples a second the cases stream, and how far the case behind lags.
    int rate = 100;
    int behindMs = 1500;
    // When the end comes, counted from the first samples of the run; 0:
    // once the run has stored sets.
    int endAtMs = 0;
};

const char* const kStateNames[] = {"Running", "Paused",   "Balancing", "AtASplit",
                                   "BoxOpen", "CaseAway", "CaseBehind"};
const char* const kWayNames[] = {"Sigterm", "Sigint", "Sighup", "ExitMenu", "CloseButton", "StopMenu"};

std::string RowName(const EndRow& row) {
    std::string name =
        std::string(kStateNames[static_cast<int>(row.state)]) + "_" + kWayNames[static_cast<int>(row.way)];
    if (row.state == EndState::CaseBehind)
        name += "_" + std::to_string(row.rate) + "Hz_" + std::to_string(row.behindMs) + "ms";
    if (row.endAtMs > 0)
        name += "_EndAt" + std::to_string(row.endAtMs) + "ms";
    return name;
}
void PrintTo(const EndRow& row, std::ostream* out) {
    *out << RowName(row);
}

// The row a child plays, as its parent hands it over.
std::string RowText(const EndRow& row) {
    return std::to_string(static_cast<int>(row.state)) + " " + std::to_string(static_cast<int>(row.way)) +
           " " + std::to_string(row.rate) + " " + std::to_string(row.behindMs) + " " +
           std::to_string(row.endAtMs);
}
EndRow RowFromEnvironment() {
    const char* text = std::getenv(kSignalEndChild);
    int state = 0, way = 0;
    EndRow row{};
    std::istringstream(text != nullptr ? text : "") >> state >> way >> row.rate >> row.behindMs >>
        row.endAtMs;
    row.state = static_cast<EndState>(state);
    row.way = static_cast<EndWay>(way);
    return row;
}

// The signal a way sends; 0 for the user's own ways.
int SignalOf(EndWay way) {
    switch (way) {
    case EndWay::Sigterm:
        return SIGTERM;
    case EndWay::Sigint:
        return SIGINT;
    case EndWay::Sighup:
        return SIGHUP;
    default:
        return 0;
    }
}

// Waits for a file a child writes once it has come where the parent acts;
// false when the child ended first.
bool WaitForFile(ChildTestProcess& child, const std::string& path) {
    int status = 0;
    while (!std::filesystem::exists(path))
        if (child.WaitExited(20, status))
            return false;
    return true;
}
void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream(path + ".new") << text << '\n';
    std::filesystem::rename(path + ".new", path);
}

// Calls back on each close event of the object it watches.
class CloseWatch : public QObject {
public:
    explicit CloseWatch(std::function<void()> closing) : m_closing(std::move(closing)) {}
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Close)
            m_closing();
        return false;
    }

private:
    std::function<void()> m_closing;
};

// The parent simulates the two cases; the child runs the program on the
// parent's folders, brings it into the row's state and hands it to the
// program's own event loop, which the row's way ends.
class FrameSignalEndTest : public FrameRunTest {
protected:
    static bool IsChild() { return std::getenv(kSignalEndChild) != nullptr; }
    virtual EndRow Row() const { return RowFromEnvironment(); }
    bool StartsOwnCases() const override { return false; }
    const char* ExtraSettings() const override { return kTwoFrequencies; }
    // A split a second: the run is ended just after one.
    void PrepareProgram() override {
        if (Row().state == EndState::AtASplit)
            SaveSplitStorageRule(StoreFolder(), STORE_BY_SECONDS, 1);
    }
    double StreamRate() const override { return Row().rate; }
    // The second case streams the row's time behind the first.
    int StreamLagMs(int caseNo) const override {
        return caseNo == 1 && Row().state == EndState::CaseBehind ? Row().behindMs : 0;
    }
    // The second case goes a second into the run, for good: its link
    // drops (a case killed), or, for the user's own ways, which wait for
    // the run's stop, it freezes (a case stopped), whose reminder stays up
    // after the stop.
    NetworkEdges Edges(int caseNo) const override {
        NetworkEdges edges;
        if (!m_bCaseGoesAway || caseNo != 1 || Row().state != EndState::CaseAway)
            return edges;
        if (SignalOf(Row().way) != 0) {
            edges.dropAt = 1.0;
            edges.dropFor = 3600.0;
        } else {
            edges.stallAt = 1.0;
            edges.stallFor = 3600.0;
        }
        return edges;
    }
    void SetUp() override {
        if (IsChild()) {
            FrameRunTest::SetUp();
            return;
        }
        EnsureQtApplication();
        PrepareProgramFolder();
    }

    std::string StoreFolder() const { return m_scratch.File("Store"); }
    // Written by the child once it stands in its state: the sets its run
    // has stored.
    std::string MarkerFile() const { return m_scratch.File("signal-end-marker.txt"); }
    // Written by the child as its frame closes: the view types of its
    // windows, front first (a balance opens one of its own).
    std::string WindowsFile() const { return m_scratch.File("signal-end-windows.txt"); }
    std::vector<int> WindowTypes() const {
        std::vector<int> types;
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
            types.push_back(child->GetViewType());
        return types;
    }
    CDlgModuleFaultAlert& Reminder() const { return *m_shell->GetFaultAlertWindow(); }

    // The child's cases found, a project ready (named by the storage rule
    // when it splits) and two windows open, at the second rate.
    void PrepareProjectAndWindows() {
        if (Row().state == EndState::AtASplit) {
            ASSERT_NO_FATAL_FAILURE(Search());
            m_frame->SetDeviceConnected(1);
            ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
            ASSERT_EQ(m_frame->GetProjectState().m_strProjectName, "Run_01");
        } else {
            ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
        }
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, 50.0f);
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
        ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    }
    void StartAndStore() {
        ASSERT_TRUE(Start().empty());
        if (Row().endAtMs > 0) {
            // The end comes early, whatever the run has stored by then.
            ASSERT_TRUE(ProcessEventsUntil([] { return g_fFirstDataTime.load() != 0.0; }, 60000))
                << "no case streams";
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Row().endAtMs);
            ProcessEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, Row().endAtMs + 1000);
            return;
        }
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 10; }, 60000));
    }
    // Brings the child's program into the row's state, as far as it goes
    // before the event loop; a box is opened from within the loop.
    void ReachState() {
        CSamplingControl& sampling = m_frame->GetSampling();
        switch (Row().state) {
        case EndState::Balancing:
            ASSERT_TRUE(m_frame->RunCommand(ID_BALANCE));
            ASSERT_TRUE(sampling.IsBalanceRunning()) << "the balance takes a second at least";
            return;
        case EndState::Paused:
            ASSERT_NO_FATAL_FAILURE(StartAndStore());
            ASSERT_TRUE(m_frame->RunCommand(ID_PAUSE_SAMPLE));
            ASSERT_TRUE(ProcessEventsUntil([] { return g_bSamplePaused.load() != 0; }));
            return;
        case EndState::AtASplit: {
            ASSERT_NO_FATAL_FAILURE(StartAndStore());
            const CProjectState& project = m_frame->GetProjectState();
            ASSERT_TRUE(ProcessEventsUntil([&] { return project.m_strProjectName != "Run_01"; }, 60000))
                << "no split";
            return;
        }
        case EndState::CaseAway:
            ASSERT_NO_FATAL_FAILURE(StartAndStore());
            ASSERT_TRUE(ProcessEventsUntil([&] { return Reminder().isVisible(); }, 60000)) << "no reminder";
            if (SignalOf(Row().way) == 0) {
                // The program ends only once the run is stopped; the reminder stays.
                ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
                ASSERT_TRUE(WaitRunCompleted(60000));
                ASSERT_TRUE(Reminder().isVisible());
            }
            return;
        case EndState::Running:
        case EndState::BoxOpen:
        case EndState::CaseBehind:
            ASSERT_NO_FATAL_FAILURE(StartAndStore());
            return;
        }
    }
    // The user's own way of ending, taken from within the event loop.
    void EndByTheUsersWay() {
        if (Row().way == EndWay::StopMenu) {
            // 停止采样 first; the program is left once the run has stopped.
            QAction* stop = MenuItem("控制", ID_STOP_SAMPLE);
            EXPECT_TRUE(stop != nullptr && stop->isEnabled());
            if (stop != nullptr)
                stop->trigger();
            EXPECT_TRUE(WaitRunCompleted(60000));
        }
        if (Row().way == EndWay::ExitMenu || Row().way == EndWay::StopMenu) {
            QAction* exit = MenuItem("文件", ID_APP_EXIT);
            ASSERT_NE(exit, nullptr);
            exit->trigger();
        } else if (Row().way == EndWay::CloseButton) {
            // The title bar's button closes the frame's window.
            ASSERT_NE(m_frame->windowHandle(), nullptr);
            m_frame->windowHandle()->close();
        }
    }

    bool m_bCaseGoesAway = true;
};

// The child: the program in the row's state, then in its own event loop
// until the row's way ends it.
TEST_F(FrameSignalEndTest, ChildRunsUntilEnded) {
    if (!IsChild())
        GTEST_SKIP() << "run by the end tests in a child process";
    std::optional<CProgramEnd> end;
    end.emplace();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return m_shell->GetConnections().GetConnectedAddresses().size() == 2; }, 60000));
    ASSERT_NO_FATAL_FAILURE(PrepareProjectAndWindows());
    ASSERT_NO_FATAL_FAILURE(ReachState());
    if (Row().state == EndState::BoxOpen)
        QTimer::singleShot(0, m_frame, [this] { m_app->OnAppAbout(); });

    CloseWatch windows([&] {
        std::ostringstream types;
        for (const int type : WindowTypes())
            types << type << ' ';
        WriteWhole(WindowsFile(), types.str());
    });
    m_frame->installEventFilter(&windows);
    // Once the state stands (a box is up), the parent is told, and the
    // user's way is taken.
    std::size_t boxesAtEnd = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (Row().state == EndState::BoxOpen && QApplication::activeModalWidget() == nullptr)
            return;
        watch.stop();
        boxesAtEnd = m_boxes.Records().size();
        WriteWhole(MarkerFile(), std::to_string(m_frame->GetSampling().m_nRunStoredCount.load()));
        EndByTheUsersWay();
    });
    watch.start(20);
    EXPECT_EQ(end->Run(*m_frame), 0);

    EXPECT_FALSE(IsRunActive());
    EXPECT_FALSE(m_frame->GetSampling().IsBalanceRunning());
    EXPECT_TRUE(m_frame->isHidden());
    for (const std::string& text : BoxesFrom(boxesAtEnd))
        ADD_FAILURE() << "the end asked: " << text;
    end.reset();
    m_app->ExitInstance();
    m_frame = nullptr;
    m_shell = nullptr;
    m_app.reset();
}

class FrameSignalEndRowTest : public FrameSignalEndTest, public ::testing::WithParamInterface<EndRow> {
protected:
    EndRow Row() const override { return GetParam(); }

    // The child's program brought into the row's state and ended the row's
    // way; what it had stored and the most any case had sent as it was ended.
    void RunChildUntilEnded() {
        ChildTestProcess child(
            "FrameSignalEndTest.ChildRunsUntilEnded",
            {{kSignalEndChild, RowText(GetParam())}, {kSharedScratchVariable, m_scratch.Root()}});
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(WaitForFile(child, MarkerFile())) << "the child ended before it came into its state";
        std::ifstream(MarkerFile()) >> m_nStoredAtEnd;
        m_nSentAtEnd = MostSamplesSent();
        if (const int number = SignalOf(GetParam().way))
            child.Signal(number);
        int status = 0;
        ASSERT_TRUE(child.WaitExited(60000, status)) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the child's test failed";
    }

    // Every project the run stored in counts what its files hold, and
    // together at least what was stored when the end came.
    void ExpectProjectsCounted(int storedAtEnd) {
        std::vector<std::string> projects{m_scratch.File("Projects/Run/Run")};
        if (Row().state == EndState::AtASplit) {
            projects.clear();
            for (const std::string& name : ProjectsIn(StoreFolder()))
                projects.push_back(StoreFolder() + "/" + name + "/" + name);
            EXPECT_GE(projects.size(), 2u) << "the run split";
        }
        int counted = 0;
        for (const std::string& project : projects) {
            SCOPED_TRACE(project);
            const int count =
                platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, project + ".dap");
            EXPECT_GE(count, 0) << "the project is counted";
            for (const int unit : kUnits)
                EXPECT_EQ(static_cast<int>(ReadBlocks(project + "_" + std::to_string(unit) + ".dat").size()),
                          count)
                    << "unit " << unit;
            counted += count;
        }
        EXPECT_GE(counted, storedAtEnd);
    }

    int m_nStoredAtEnd = 0;
    std::int64_t m_nSentAtEnd = 0;
};

TEST_P(FrameSignalEndRowTest, TheProcessExitsTheProjectIsCountedAndTheNextStartHasTheSessionBack) {
    StartCase("127.0.0.2", 0, 2);
    StartCase("127.0.0.3", 1, 1);
    ASSERT_NO_FATAL_FAILURE(RunChildUntilEnded());
    ASSERT_NO_FATAL_FAILURE(ExpectProjectsCounted(m_nStoredAtEnd));
    std::vector<int> windows;
    std::ifstream types(WindowsFile());
    for (int type = 0; types >> type;)
        windows.push_back(type);
    EXPECT_FALSE(windows.empty()) << "the frame closed";

    // The next start, with both cases back: taken (the instance lock was
    // let go), with the mode, the rate and the windows as they were.
    m_bCaseGoesAway = false;
    m_simulators.clear();
    StartCase("127.0.0.2", 0, 2);
    StartCase("127.0.0.3", 1, 1);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitCasesConnected());
    const SampleSettings& settings = m_frame->GetProjectState().m_SampleSettings;
    EXPECT_EQ(settings.nSampleMode, SAMPLE_MODE_CONTINUOUS);
    EXPECT_EQ(settings.fSampleFreq, 50.0f);
    EXPECT_EQ(WindowTypes(), windows);
}

std::vector<EndRow> EveryStateAndWay() {
    std::vector<EndRow> rows;
    for (const EndState state : {EndState::Running, EndState::Paused, EndState::Balancing, EndState::AtASplit,
                                 EndState::BoxOpen, EndState::CaseAway})
        for (const EndWay way : {EndWay::Sigterm, EndWay::Sigint, EndWay::Sighup})
            rows.push_back({state, way});
    // With the reminder up, the user's own ways too, once the run is stopped.
    rows.push_back({EndState::CaseAway, EndWay::ExitMenu});
    rows.push_back({EndState::CaseAway, EndWay::CloseButton});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryStateAndWay, FrameSignalEndRowTest, ::testing::ValuesIn(EveryStateAndWay()),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return RowName(info.param); });

// A case streams 1.5 s behind the other when the signal comes: the end
// waits for it as 停止采样 does, and its unit holds every set it sent up to
// the run's end, which lies past the signal's moment, none of them padded.
class FrameSignalEndBehindTest : public FrameSignalEndRowTest {};

TEST_P(FrameSignalEndBehindTest, TheCaseBehindKeepsItsSetsUpToTheSignalsMoment) {
    StartCase("127.0.0.2", 0, 2);
    StartCase("127.0.0.3", 1, 1);
    ASSERT_NO_FATAL_FAILURE(RunChildUntilEnded());
    ASSERT_NO_FATAL_FAILURE(ExpectProjectsCounted(m_nStoredAtEnd));
    constexpr int kBehindUnit = 8;
    const std::vector<CaseSampleBlock> blocks =
        ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(kBehindUnit) + ".dat"));
    const auto padded = std::find_if(blocks.begin(), blocks.end(), [](const CaseSampleBlock& block) {
        return block.nHeader == kBehindUnit && IsSpecialValue(block.fValues[0]);
    });
    ASSERT_NE(padded, blocks.begin()) << "the case behind stored nothing";
    EXPECT_GE(SimulatedSampleIndex(*std::prev(padded), kBehindUnit, kZero, kScale), m_nSentAtEnd - 1)
        << "the case behind ends before the signal's moment; " << blocks.end() - padded << " set(s) padded";
}

// Every signal at 100 Hz, 1.5 s behind; SIGTERM at the other rates and
// half a second behind; and an end 0.7 s into the run, before the case
// behind has sent anything, by SIGTERM at every rate and by 停止采样.
std::vector<EndRow> EverySignalAndRate() {
    std::vector<EndRow> rows;
    for (const EndWay way : {EndWay::Sigterm, EndWay::Sigint, EndWay::Sighup})
        rows.push_back({EndState::CaseBehind, way});
    for (const int rate : {1000, 10})
        rows.push_back({EndState::CaseBehind, EndWay::Sigterm, rate});
    for (const int rate : {1000, 100, 10})
        rows.push_back({EndState::CaseBehind, EndWay::Sigterm, rate, 500});
    // Early, the case 1.2 s behind: well past the second after which a
    // stream that never began counted as quiet, with room left under load
    // in the stop's two seconds.
    for (const int rate : {1000, 100, 10})
        rows.push_back({EndState::CaseBehind, EndWay::Sigterm, rate, 1200, 700});
    rows.push_back({EndState::CaseBehind, EndWay::StopMenu, 100, 1200, 700});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EverySignal, FrameSignalEndBehindTest, ::testing::ValuesIn(EverySignalAndRate()),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return RowName(info.param); });

// The start's box, naming what the start found (here a damaged controller
// number file), is open when the signal comes: the program ends as from any
// other box, not killed by the signal.
class FrameSignalEndStartTest : public ::testing::Test {
protected:
    static bool IsChild() { return std::getenv(kStartBoxChild) != nullptr; }
    void SetUp() override { EnsureQtApplication(); }
    std::string MarkerFile() const { return m_scratch.File("start-box-marker.txt"); }
    ShellScratch m_scratch;
};

TEST_F(FrameSignalEndStartTest, ChildStartsUntilEnded) {
    if (!IsChild())
        GTEST_SKIP() << "run by the start-box test in a child process";
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == nullptr)
            return;
        watch.stop();
        WriteWhole(MarkerFile(), "box");
    });
    watch.start(20);
    EXPECT_EQ(RunMainProgram(m_scratch.ProgramFolder()), 0);
}

TEST_F(FrameSignalEndStartTest, EndedBySigtermWhileTheStartsBoxIsOpen) {
    if (IsChild())
        GTEST_SKIP() << "the parent's test";
    std::ofstream(m_scratch.File("MapCfg.ini")) << "[127.0.0.2]\r\nMapID=x\r\n";
    {
        ChildTestProcess child("FrameSignalEndStartTest.ChildStartsUntilEnded",
                               {{kStartBoxChild, "1"}, {kSharedScratchVariable, m_scratch.Root()}});
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(WaitForFile(child, MarkerFile())) << "the child ended before the start showed a box";
        child.Signal(SIGTERM);
        int status = 0;
        ASSERT_TRUE(child.WaitExited(60000, status)) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the child's test failed";
    }
    platform::InstanceLock next;
    EXPECT_TRUE(CQV7411N_NewFrameApp::CheckSingleInstance(next)) << "the next start is refused";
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
