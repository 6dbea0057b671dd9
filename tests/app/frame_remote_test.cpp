// A remote client on the frame's forwarding server drives a whole run: it
// finds the cases, balances, starts, receives the forwarded data, reads the
// current values and stops; the stored run holds what the cases sent.
#include "FrameCommandIds.h"
#include "FrameRemoteFixture.h"
#include "SimulatedCaseStops.h"

#include "acquisition/DataForwardServer.h"
#include "acquisition/RemotePacket.h"
#include "acquisition/SamplingMessages.h"
#include "app/ChildFrame.h"
#include "model/AppSettings.h"
#include "model/CaseSampleBlock.h"
#include "model/ValueConversion.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Socket.h"

#include <QStringList>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace {

// A balance that gets no readings fails, and the client is told so rather
// than left waiting; the next one, with the case streaming, balances.
TEST_F(FrameRemoteTest, ABalanceThatFailsIsAnsweredAsFailed) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    const int delay = g_nDelayDataGet;
    g_nDelayDataGet = 300;
    m_simulators[0]->SetSilent(true);
    const ReceivedPacket failed = Command("QVDAS_BALANCE", kRemoteBalance);
    ASSERT_EQ(failed.payload.size(), 4u);
    EXPECT_EQ(failed.IntAt(0), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    EXPECT_EQ(m_frame->GetSampling().m_bRemoteRequest, 0);

    m_simulators[0]->SetSilent(false);
    g_nDelayDataGet = delay;
    EXPECT_EQ(Command("QVDAS_BALANCE", kRemoteBalance).IntAt(0), 4);
}

// Both cases gone: the search finds none, and a balance, which can get no
// reading at all, is answered as failed.
TEST_F(FrameRemoteTest, ABalanceWithNoCaseIsAnsweredAsFailed) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    m_simulators.clear();
    std::vector<std::int32_t> found;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (found != std::vector<std::int32_t>{0} && std::chrono::steady_clock::now() < end)
        found = Command("QVDAS_FINDCASE", kRemoteFindCase).Ints();
    ASSERT_EQ(found, std::vector<std::int32_t>{0}) << "the search finds no case";

    const ReceivedPacket balanced = Command("QVDAS_BALANCE", kRemoteBalance);
    ASSERT_EQ(balanced.payload.size(), 4u);
    EXPECT_EQ(balanced.IntAt(0), 0) << "no reading came";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    EXPECT_EQ(m_frame->GetSampling().m_bRemoteRequest, 0);
}

TEST_F(FrameRemoteTest, AClientFindsBalancesRunsReadsAndStops) {
    ASSERT_NE(m_frame->GetRemoteServer(), nullptr);
    ASSERT_EQ(m_frame->GetRemoteServer()->GetListenPort(), CDataForwardServer::kDefaultPort)
        << "another program holds the server port";
    ConnectClient();
    const std::size_t boxes = m_boxes.Records().size();

    const ReceivedPacket found = Command("QVDAS_FINDCASE", kRemoteFindCase);
    ASSERT_EQ(found.payload.size(), 16u);
    EXPECT_EQ((std::vector<std::int32_t>{found.IntAt(0), found.IntAt(1), found.IntAt(2), found.IntAt(3)}),
              (std::vector<std::int32_t>{3, 0, 1, 8}));
    EXPECT_EQ(m_frame->GetCasesFound(), 1);

    const ReceivedPacket balanced = Command("QVDAS_BALANCE", kRemoteBalance);
    ASSERT_EQ(balanced.payload.size(), 4u);
    EXPECT_EQ(balanced.IntAt(0), 4);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsBalanceRunning(); }));
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "a remote search or balance asks nothing";

    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    const ReceivedPacket started = Command("QVDAS_STARTSAMPLE", kRemoteStartSample);
    ASSERT_EQ(started.payload.size(), 4u);
    EXPECT_EQ(started.IntAt(0), 1);
    // Asked before the run's first set has reached the frame: there is
    // nothing measured to send yet (checked with the replies below).
    EXPECT_TRUE(m_client.Send("QVDAS_CURRENT"));

    // Forwarded data: one block of 16 float values per unit and sample.
    for (const int unit : kUnits) {
        ReceivedPacket data;
        ASSERT_TRUE(m_client.WaitFor(
            [unit](const ReceivedPacket& p) {
                return p.header.dwType == kRemotePacketData && p.header.wData == 1 &&
                       p.payload.size() == 12 + 64 && p.IntAt(0) == unit * 16;
            },
            data))
            << "unit " << unit;
        EXPECT_EQ(data.IntAt(1), 16);
        EXPECT_EQ(data.IntAt(2), 1);
        float values[16];
        std::memcpy(values, data.payload.data() + 12, sizeof values);
        ExpectSampleOf(unit, values);
    }

    // The frame answers with the values its windows have taken: the run's
    // first sets reach them a little after they are forwarded.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        std::lock_guard<platform::CriticalSection> lock(g_csData);
        return m_frame->GetSampling().HasMeasuredValues();
    }));
    Command("QVDAS_CURRENT", kRemoteCurrent);
    // Every reply, the one asked at the start too, carries readings the cases sent.
    for (const ReceivedPacket& current : m_client.Packets()) {
        if (!current.IsReply(kRemoteCurrent))
            continue;
        ASSERT_EQ(current.payload.size(), 4u + 4u * 48u);
        EXPECT_EQ(current.IntAt(0), 48);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            float values[16];
            std::memcpy(values, current.payload.data() + 4 + 64 * slot, sizeof values);
            ExpectSampleOf(kUnits[slot], values);
        }
    }

    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 10; }));
    const ReceivedPacket stopped = Command("QVDAS_STOPSAMPLE", kRemoteStopSample);
    ASSERT_EQ(stopped.payload.size(), 4u);
    EXPECT_EQ(stopped.IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "a remote run asks nothing";

    // The remote project holds every sample the cases sent, in order.
    for (const int unit : kUnits) {
        const auto blocks =
            ReadBlocks(m_scratch.File("Projects/NetCtrl/NetCtrl_" + std::to_string(unit) + ".dat"));
        ASSERT_GE(blocks.size(), 10u) << "unit " << unit;
        std::int64_t expected = blocks[0].nHeader & 0xFFFFFF;
        for (const auto& block : blocks) {
            if ((block.nHeader & 0xFFFFFF) != expected)
                break; // the padding after the last sample of a slower case
            ExpectSimulatorValues(block, unit);
            ++expected;
        }
        EXPECT_GE(expected - (blocks[0].nHeader & 0xFFFFFF), 10) << "consecutive samples, none lost";
    }
}

// A client that stops a run moments after starting it, while the program may
// still be starting it: each run ends and says so, no case streams on after
// the stop, nothing asks, and the next start runs and stores.
TEST_F(FrameRemoteTest, AStopRightAfterAStartEndsTheRunAndTheNextStartStores) {
    constexpr int kStopToldWithinMs = 5000;
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    UseVoltageConversion();
    const std::size_t boxes = m_boxes.Records().size();
    const auto reply = [](std::uint32_t type) {
        return [type](const ReceivedPacket& p) { return p.IsReply(type); };
    };
    const auto expectCasesStopped = [&] {
        ExpectCasesLeftStopped(m_simulators,
                               [](std::uint32_t ms) { ProcessEventsUntil([] { return false; }, ms); });
    };

    for (const int mode : {SAMPLE_MODE_SINGLE, SAMPLE_MODE_CONTINUOUS}) {
        SetRunSettings(mode, 1, 0);
        for (const int delayMs : {100, 500, 1000}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", stop after " + std::to_string(delayMs) + " ms");
            const std::size_t from = m_client.Count();
            ASSERT_TRUE(m_client.Send("QVDAS_STARTSAMPLE"));
            ProcessEventsUntil([] { return false; }, static_cast<std::uint32_t>(delayMs));
            ASSERT_TRUE(m_client.Send("QVDAS_STOPSAMPLE"));
            ReceivedPacket started, ended;
            ASSERT_TRUE(m_client.WaitFor(reply(kRemoteStartSample), started, from, 10000));
            EXPECT_EQ(started.IntAt(0), 1);
            // No case start goes out after the stop, nor is waited for: at a
            // load of 20 to 40 on 8 cores the end was told within 1.7 s.
            ASSERT_TRUE(m_client.WaitFor(reply(kRemoteStopSample), ended, from, kStopToldWithinMs))
                << "the run's end is told";
            EXPECT_EQ(ended.IntAt(0), 1);
            ASSERT_TRUE(WaitRunCompleted());
            expectCasesStopped();
        }
    }

    SetRunSettings(SAMPLE_MODE_SINGLE, 1, 0);
    const std::size_t from = m_client.Count();
    const ReceivedPacket started = Command("QVDAS_STARTSAMPLE", kRemoteStartSample);
    EXPECT_EQ(started.IntAt(0), 1);
    ReceivedPacket ended;
    ASSERT_TRUE(m_client.WaitFor(reply(kRemoteStopSample), ended, from)) << "the single sample ends the run";
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_frame->GetSampling().m_nRunStoredCount, 1);
    for (const int unit : kUnits) {
        const auto blocks =
            ReadBlocks(m_scratch.File("Projects/NetCtrl/NetCtrl_" + std::to_string(unit) + ".dat"));
        ASSERT_EQ(blocks.size(), 1u) << "unit " << unit;
        ExpectSimulatorValues(blocks[0], unit);
    }
    expectCasesStopped();
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "nothing waits for a click";
}

// Holds the sampling thread at one of its start's status texts while a
// client's stop reaches the frame: the stop lands inside the start, at a
// point chosen, not at one a delay happens to hit.
class StopInsideTheStart : public platform::MessageDispatcher {
public:
    StopInsideTheStart(PacketCollector& client, std::string text)
        : m_inner(platform::GetMessageDispatcher()), m_client(client), m_text(std::move(text)) {
        platform::SetMessageDispatcher(this);
    }
    ~StopInsideTheStart() override { platform::SetMessageDispatcher(m_inner); }
    StopInsideTheStart(const StopInsideTheStart&) = delete;
    StopInsideTheStart& operator=(const StopInsideTheStart&) = delete;

    bool IsUiThread() const override { return m_inner->IsUiThread(); }
    void Post(platform::HWND hWnd, platform::UINT message, platform::WPARAM wParam,
              platform::LPARAM lParam) override {
        m_inner->Post(hWnd, message, wParam, lParam);
    }
    // On the sampling thread: the user-interface thread is free meanwhile
    // to take the client's stop; the start goes on once the stop is done.
    platform::LRESULT SendFromOtherThread(platform::HWND hWnd, platform::UINT message,
                                          platform::WPARAM wParam, platform::LPARAM lParam) override {
        if (message == sampling_msg::kStatusText && wParam != 0 && !m_bStopped.load() &&
            *reinterpret_cast<const std::string*>(wParam) == m_text) {
            m_bStopped = m_client.Send("QVDAS_STOPSAMPLE");
            for (int waited = 0; waited < 10000 && g_bSampling.load() != 0; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_bStopHandled = g_bSampling.load() == 0;
        }
        return m_inner->SendFromOtherThread(hWnd, message, wParam, lParam);
    }
    bool StopHandledInside() const { return m_bStopped.load() && m_bStopHandled.load(); }

private:
    platform::MessageDispatcher* m_inner;
    PacketCollector& m_client;
    const std::string m_text;
    std::atomic<bool> m_bStopped{false};
    std::atomic<bool> m_bStopHandled{false};
};

// A client's stop that arrives while the start is going out to the cases:
// before the start is sent, and once every case has taken it but before the
// run counts as started. The run ends and says so, every case that was
// started is stopped again, and nothing asks.
TEST_F(FrameRemoteTest, AStopInsideTheStartLeavesNoCaseStreaming) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    UseVoltageConversion();
    const std::size_t boxes = m_boxes.Records().size();
    for (const int mode : {SAMPLE_MODE_SINGLE, SAMPLE_MODE_CONTINUOUS}) {
        SetRunSettings(mode, 1, 0);
        for (const char* at : {"启动采集......", "采集开始"}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", stop at \"" + at + "\"");
            const std::size_t from = m_client.Count();
            bool stoppedInside = false;
            {
                StopInsideTheStart stop(m_client, at);
                ASSERT_TRUE(m_client.Send("QVDAS_STARTSAMPLE"));
                ReceivedPacket started;
                ASSERT_TRUE(m_client.WaitFor(
                    [](const ReceivedPacket& p) { return p.IsReply(kRemoteStartSample); }, started, from));
                EXPECT_EQ(started.IntAt(0), 1);
                ASSERT_TRUE(WaitRunCompleted());
                stoppedInside = stop.StopHandledInside();
            }
            EXPECT_TRUE(stoppedInside) << "the stop was handled while the start went on";
            ReceivedPacket ended;
            ASSERT_TRUE(m_client.WaitFor([](const ReceivedPacket& p) { return p.IsReply(kRemoteStopSample); },
                                         ended, from))
                << "the run's end is told";
            EXPECT_EQ(ended.IntAt(0), 1);
            ExpectCasesLeftStopped(m_simulators,
                                   [](std::uint32_t ms) { ProcessEventsUntil([] { return false; }, ms); });
        }
    }
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "nothing waits for a click";
}

// Connections to the case port that close at once (a port check, a scanner,
// a case that went away) are freed and take no part in a search: the menu's
// search and a client's search both find the two real cases.
TEST_F(FrameRemoteTest, ConnectionsThatCloseAtOnceAreFreedAndIgnoredBySearches) {
    CNetCaseDriver& driver = dynamic_cast<CNetComm*>(m_frame->GetCommBase())->GetDriver();
    // No case number in the map file: each would count as a second case 1.
    const std::vector<std::string> strays = {"127.0.0.1", "127.0.1.1", "127.0.1.2", "127.0.1.3", "127.0.1.4"};
    for (const std::string& address : strays) {
        platform::TcpStream stray;
        ASSERT_TRUE(stray.Connect("127.0.0.1", CNetComm::kCasePort, 3000, address)) << address;
    }
    ProcessEventsUntil([] { return false; }, 1000); // the program accepts them
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return driver.GetLinkCount() == 2 && m_shell->GetConnections().GetConnectedAddresses().size() == 2;
    })) << "closed links are freed, not kept";

    m_boxes.QueueAnswer(platform::IDNO);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    ASSERT_FALSE(m_boxes.Records().empty());
    EXPECT_EQ(m_boxes.Records().back().text, "找到如下机箱:\n\n01-01  01-02  \n02-01  ");
    ASSERT_EQ(g_nCaseCount, 3);
    // The module window shows what the search found, for the live links only.
    const QStringList info = m_shell->GetModuleInfoText().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(info.size(), 2) << info.join('|').toStdString();
    EXPECT_TRUE(info.contains("IP: 127.0.0.2  机箱: 01  模块: 01 02")) << info.join('|').toStdString();
    EXPECT_TRUE(info.contains("IP: 127.0.0.3  机箱: 02  模块: 01")) << info.join('|').toStdString();

    ASSERT_TRUE(m_client.Connect(CDataForwardServer::kDefaultPort));
    const std::size_t boxes = m_boxes.Records().size();
    // A case that goes away just before the search.
    {
        platform::TcpStream stray;
        ASSERT_TRUE(stray.Connect("127.0.0.1", CNetComm::kCasePort, 3000, "127.0.1.9"));
    }
    const ReceivedPacket found = Command("QVDAS_FINDCASE", kRemoteFindCase);
    ASSERT_EQ(found.payload.size(), 16u);
    EXPECT_EQ((std::vector<std::int32_t>{found.IntAt(0), found.IntAt(1), found.IntAt(2), found.IntAt(3)}),
              (std::vector<std::int32_t>{3, 0, 1, 8}));
    EXPECT_EQ(m_boxes.Records().size(), boxes);
    EXPECT_TRUE(ProcessEventsUntil([&] { return driver.GetLinkCount() == 2; }));
}

// Two cases mapped to one case number: the menu's search says so in a box,
// naming both and the menu item that numbers them; a
// client's search shows none (nobody is there to click it) and gets the
// answer of a search that found nothing.
class FrameRemoteDuplicateTest : public FrameRemoteTest {
protected:
    const char* MapText() const override { return "[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=0\r\n"; }
};

TEST_F(FrameRemoteDuplicateTest, ARemoteSearchAnswersWithoutABox) {
    ASSERT_TRUE(m_client.Connect(CDataForwardServer::kDefaultPort));
    const std::size_t boxes = m_boxes.Records().size();
    const auto asked = std::chrono::steady_clock::now();
    const ReceivedPacket found = Command("QVDAS_FINDCASE", kRemoteFindCase);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(8));
    ASSERT_EQ(found.payload.size(), 4u);
    EXPECT_EQ(found.IntAt(0), 0);
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "no box on the remote path";
    EXPECT_EQ(m_frame->GetSampling().m_bRemoteRequest, 0);

    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    ASSERT_GT(m_boxes.Records().size(), boxes);
    EXPECT_EQ(m_boxes.Records()[boxes].text,
              "检测到多个1号机（127.0.0.2、127.0.0.3），请在“设置 > 控制器映射”中为各控制器设置不同的机号。");
}

// A remote start prepares the program's remote project every time: what the
// last run left there (its data, the case links' logs) must not stop the
// next start, and the client hears the start and the end of both runs.
TEST_F(FrameRemoteTest, TwoRemoteStartsInARowBothAnswerStartAndEnd) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    const std::size_t boxes = m_boxes.Records().size();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);

    for (int run = 1; run <= 2; ++run) {
        const ReceivedPacket started = Command("QVDAS_STARTSAMPLE", kRemoteStartSample);
        ASSERT_EQ(started.payload.size(), 4u) << "run " << run;
        EXPECT_EQ(started.IntAt(0), 1) << "run " << run;
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }))
            << "run " << run;
        const ReceivedPacket ended = Command("QVDAS_STOPSAMPLE", kRemoteStopSample);
        ASSERT_EQ(ended.payload.size(), 4u) << "run " << run;
        EXPECT_EQ(ended.IntAt(0), 1) << "run " << run;
        ASSERT_TRUE(WaitRunCompleted()) << "run " << run;
    }
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "a remote start asks nothing";

    // Each case link appended its log beside the case files, in GBK with
    // CRLF line ends, over both runs.
    std::ifstream file(m_scratch.File("Projects/NetCtrl/127.0.0.2.log"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("\r\n"), std::string::npos);
    EXPECT_EQ(log.find("\n"), log.find("\r\n") + 1) << "every line feed follows a CR";
    EXPECT_NE(log.find("SendSampleStartCmd"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_scratch.File("Log")));
}

// Every place of the frame's server taken by clients that never say a word:
// a real client still gets its greeting and its answers.
TEST_F(FrameRemoteTest, IdleClientsDoNotLockOutARealClient) {
    std::vector<std::unique_ptr<RemoteTestClient>> idle;
    for (int i = 0; i < CDataForwardServer::kMaxClients; ++i) {
        idle.push_back(std::make_unique<RemoteTestClient>());
        ASSERT_TRUE(idle.back()->Connect(CDataForwardServer::kDefaultPort)) << i;
        ASSERT_TRUE(idle.back()->ReadGreeting()) << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(CDataForwardServer::kIdleGraceMs + 200));
    ConnectClient();
    EXPECT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
}

// TCP delivers a stream: commands sent back to back arrive in one read, and
// one command may arrive in two. Each is obeyed and answered, in the order
// sent.
TEST_F(FrameRemoteTest, CommandsSentTogetherOrInPiecesAreEachObeyed) {
    ConnectClient();
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    const auto replies = [&](std::size_t from, std::size_t count) { return ReplyTypes(from, count); };

    // (A current-values request right after the start would find nothing
    // measured yet, which is not answered.)
    std::size_t from = m_client.Count();
    ASSERT_TRUE(m_client.Send("QVDAS_FINDCASEQVDAS_STARTSAMPLE"));
    EXPECT_EQ(replies(from, 2), (std::vector<std::uint32_t>{kRemoteFindCase, kRemoteStartSample}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }))
        << "the run started";

    from = m_client.Count();
    ASSERT_TRUE(m_client.Send("QVDAS_CURRENT\r\nQVDAS_STOP"));
    ProcessEventsUntil([] { return false; }, 300); // the first read ends mid-command
    ASSERT_TRUE(m_client.Send("SAMPLE\r\n"));
    EXPECT_EQ(replies(from, 2), (std::vector<std::uint32_t>{kRemoteCurrent, kRemoteStopSample}));
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_frame->GetStatusText().toStdString(), "采样停止");
}

// Commands sent together behind a balance or a stop: each is carried out
// only once the one before has finished, and answered in order with its own
// value. A search, a balance and a start make a run; a stop and a start make
// a new one; a balance and a search after the run find every case.
TEST_F(FrameRemoteTest, CommandsSentTogetherRunOneAfterTheOther) {
    ConnectClient();
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    const std::vector<std::int32_t> cases{3, 0, 1, 8};
    // Forwarded data after the packet at index.
    const auto dataAfter = [&](std::size_t index) {
        ReceivedPacket data;
        return m_client.WaitFor([](const ReceivedPacket& p) { return p.header.dwType == kRemotePacketData; },
                                data, index + 1);
    };
    auto [first, firstStart] = SendTogether("QVDAS_FINDCASEQVDAS_BALANCEQVDAS_STARTSAMPLE", 3);
    EXPECT_EQ(first, (ReplyList{{kRemoteFindCase, cases}, {kRemoteBalance, {4}}, {kRemoteStartSample, {1}}}));
    EXPECT_TRUE(dataAfter(firstStart)) << "the start made a run";
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));

    auto [restart, restarted] = SendTogether("QVDAS_STOPSAMPLEQVDAS_STARTSAMPLE", 2);
    EXPECT_EQ(restart, (ReplyList{{kRemoteStopSample, {1}}, {kRemoteStartSample, {1}}}));
    EXPECT_TRUE(dataAfter(restarted)) << "the restart made a run";
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    EXPECT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());

    EXPECT_EQ(SendTogether("QVDAS_BALANCEQVDAS_FINDCASE", 2).first,
              (ReplyList{{kRemoteBalance, {4}}, {kRemoteFindCase, cases}}));
}

// A command that takes time (a search, a balance, a stop of a run) and a
// second client's start sent while it is under way.
struct BehindACommandRow {
    const char* name;
    const char* command;
    std::uint32_t type;
    std::vector<std::int32_t> reply;
};

class FrameRemoteSecondClientTest : public FrameRemoteTest,
                                    public ::testing::WithParamInterface<BehindACommandRow> {
protected:
    // Whether the frame has begun the row's command; asked from another thread.
    bool Begun(std::uint32_t type, std::size_t searchCommandsBefore) {
        if (type == kRemoteFindCase)
            return SearchCommandCount() > searchCommandsBefore;
        if (type == kRemoteBalance)
            return m_frame->GetSampling().IsBalanceRunning();
        return g_bSampling.load() == 0;
    }
    static std::size_t ReplyCount(PacketCollector& client) {
        std::size_t count = 0;
        for (const ReceivedPacket& packet : client.Packets())
            count += packet.header.wData == 0 && packet.header.wReply == 1 ? 1 : 0;
        return count;
    }
    // What the simulated cases have been told so far.
    std::size_t SearchCommandCount() {
        std::size_t count = 0;
        for (const auto& simulator : m_simulators)
            count += simulator->GetCommands().size();
        return count;
    }
};

// The second client's start waits for the first client's command as the
// first client's own would: the first command is answered, then the start,
// which makes a run.
TEST_P(FrameRemoteSecondClientTest, ASecondClientsCommandWaitsForTheFirstClientsCommand) {
    const BehindACommandRow& row = GetParam();
    ConnectClient();
    PacketCollector second;
    ASSERT_NO_FATAL_FAILURE(ConnectClient(second));
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    if (row.type == kRemoteStopSample) {
        ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    }

    // Every reply so far has reached the second client too.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ReplyCount(second) == ReplyCount(m_client); }));
    const std::size_t from = second.Count();
    const std::size_t searchCommands = SearchCommandCount();
    ASSERT_TRUE(m_client.Send(row.command));
    // The user-interface thread may be inside the command (a search holds
    // it): the second client sends from a thread of its own.
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Begun(row.type, searchCommands) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sent = second.Send("QVDAS_STARTSAMPLE");
    });
    const auto [replies, started] = RepliesAsList(second, from, 2);
    sender.join();
    ASSERT_TRUE(sent.load());
    EXPECT_EQ(replies, (ReplyList{{row.type, row.reply}, {kRemoteStartSample, {1}}}));
    ReceivedPacket data;
    EXPECT_TRUE(second.WaitFor([](const ReceivedPacket& p) { return p.header.dwType == kRemotePacketData; },
                               data, started + 1))
        << "the second client's start made a run";
    EXPECT_EQ(second.Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FrameRemoteSecondClientTest,
    ::testing::Values(BehindACommandRow{"FindCase", "QVDAS_FINDCASE", kRemoteFindCase, {3, 0, 1, 8}},
                      BehindACommandRow{"Balance", "QVDAS_BALANCE", kRemoteBalance, {4}},
                      BehindACommandRow{"StopSample", "QVDAS_STOPSAMPLE", kRemoteStopSample, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The windows the user opened on a remote run stay open through a client's
// stop and start, which begin the remote project anew, through a client's
// search and start after the run, the search closing the project, and
// through the next start of the program; so do those of the remote project
// opened with 打开项目, which the search closes under them.
TEST_F(FrameRemoteTest, ARemoteRestartKeepsTheUsersWindows) {
    const auto windowTypes = [&] {
        std::vector<int> types;
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
            types.push_back(child->GetViewType());
        return types;
    };
    std::vector<int> opened;
    // The commands sent in one write start a run; the windows stay during it and after its stop.
    const auto restartKeepsWindows = [&](PacketCollector& client, const std::string& commands,
                                         const std::vector<std::uint32_t>& replies, const std::string& road) {
        SCOPED_TRACE(road);
        const std::size_t from = client.Count();
        ASSERT_TRUE(client.Send(commands));
        std::vector<std::uint32_t> types;
        for (const auto& [type, values] : RepliesAsList(client, from, replies.size()).first)
            types.push_back(type);
        ASSERT_EQ(types, replies);
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
        EXPECT_EQ(windowTypes(), opened) << "during the new run";
        EXPECT_EQ(client.Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
        ASSERT_TRUE(WaitRunCompleted());
        EXPECT_EQ(windowTypes(), opened) << "after the new run";
    };
    const std::vector<std::uint32_t> restart{kRemoteStopSample, kRemoteStartSample};
    // A search closes the project; a balance would add its own table window.
    const std::vector<std::uint32_t> newRun{kRemoteFindCase, kRemoteStartSample};
    const std::string newRunCommands = "QVDAS_FINDCASEQVDAS_STARTSAMPLE";

    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    for (const int command : {ID_NEW_HISTORY_WINDOW, ID_NEW_BAR_WINDOW, ID_NEW_TABLE_WINDOW})
        ASSERT_TRUE(m_frame->RunCommand(command)) << command;
    opened = windowTypes();
    ASSERT_GE(opened.size(), 3u);

    restartKeepsWindows(m_client, "QVDAS_STOPSAMPLEQVDAS_STARTSAMPLE", restart, "a restart during the run");
    restartKeepsWindows(m_client, "QVDAS_STOPSAMPLEQVDAS_STARTSAMPLE", restart, "a restart after the run");
    restartKeepsWindows(m_client, newRunCommands, newRun, "a search and start after the run");
    const std::string title = m_frame->GetChildFramesFrontFirst().front()->windowTitle().toStdString();
    EXPECT_EQ(title.rfind("[NetCtrl]", 0), 0u) << title;

    EndProgram(false);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(windowTypes(), opened) << "at the next start";
    ASSERT_TRUE(WaitCasesConnected());

    // The remote project opened with 打开项目 brings its windows back.
    m_app->GetProjectFileDialog().SetChooser([&](bool, const std::string&, const std::string&) {
        return m_scratch.File("Projects/NetCtrl/NetCtrl.dap");
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_OPEN_PROJECT));
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_OPENED);
    EXPECT_EQ(windowTypes(), opened) << "the opened remote project";
    PacketCollector client;
    ASSERT_NO_FATAL_FAILURE(ConnectClient(client));
    ASSERT_EQ(client.Command("QVDAS_FINDCASE", kRemoteFindCase).IntAt(0), 3);
    EXPECT_EQ(windowTypes(), opened) << "after the search";
    for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
        EXPECT_FALSE(child->windowTitle().startsWith('['))
            << child->windowTitle().toStdString() << ": the project has closed";
    restartKeepsWindows(client, "QVDAS_STARTSAMPLE", {kRemoteStartSample}, "a start in the opened project");
}

// A run the user started and a client stops: the client's stop is answered
// when the run has ended; its start sent with it is refused, as the run
// filled a project of the user's, until its search has closed that project.
TEST_F(FrameRemoteTest, AClientStopsARunTheUserStartedAndIsAnswered) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));

    EXPECT_EQ(SendTogether("QVDAS_STOPSAMPLEQVDAS_STARTSAMPLE", 2).first,
              (ReplyList{{kRemoteStopSample, {1}}, {kRemoteStartSample, {0}}}));
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, "Run");
    EXPECT_EQ(SendTogether("QVDAS_FINDCASEQVDAS_STARTSAMPLE", 2).first.back(),
              (ReplyList::value_type{kRemoteStartSample, {1}}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    EXPECT_EQ(m_frame->GetProjectState().m_strProjectName, "NetCtrl");
    EXPECT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
}

// A client runs the acquisition while wave after wave of connections fill
// every place of the server, silent or sending bytes that are no command:
// the client that has spoken keeps its place, its data and its stop.
TEST_F(FrameRemoteTest, SilentAndNoisyConnectionsNeverTakeTheControllingClientsPlace) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    const auto pumpFor = [](int ms) { ProcessEventsUntil([] { return false; }, ms); };
    const int graceMs = CDataForwardServer::kIdleGraceMs + 200;
    pumpFor(graceMs); // the controlling client has been quiet as long as any

    std::mt19937 random(7);
    std::vector<std::unique_ptr<RemoteTestClient>> others;
    for (int wave = 0; wave < 2; ++wave) {
        for (int i = 0; i < CDataForwardServer::kMaxClients; ++i) {
            others.push_back(std::make_unique<RemoteTestClient>());
            ASSERT_TRUE(others.back()->Connect(CDataForwardServer::kDefaultPort)) << wave << "/" << i;
            if (i % 2 == 1) {
                std::string noise(1 + random() % 512, '\0');
                for (char& c : noise)
                    c = static_cast<char>(random());
                others.back()->Send(noise); // fails once the server has closed it
            }
        }
        pumpFor(graceMs); // the wave may now give way to the next
    }

    const std::size_t from = m_client.Count();
    ReceivedPacket data;
    ASSERT_TRUE(m_client.WaitFor([](const ReceivedPacket& p) { return p.header.dwType == kRemotePacketData; },
                                 data, from))
        << "the controlling client still gets the run's data";
    const ReceivedPacket stopped = Command("QVDAS_STOPSAMPLE", kRemoteStopSample);
    ASSERT_EQ(stopped.payload.size(), 4u) << "the controlling client is still heard";
    EXPECT_EQ(stopped.IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
}

// The example client the README shows, started as a user would: what it
// prints goes to the scratch folder's client.txt and client.err.
class FrameRemoteClientTest : public FrameRemoteTest {
protected:
    pid_t SpawnClient(std::vector<std::string> args) {
        const std::string client = platform::JoinPath(platform::ProgramFolder(), "qv_remote_client");
        args.insert(args.begin(), client);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_scratch.File("client.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_scratch.File("client.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, client.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << client;
        return spawned == 0 ? pid : -1;
    }
    // Whether the client ended within the time; killed when it did not.
    static bool WaitClient(pid_t pid, int& status, int milliseconds) {
        bool reaped = false;
        const bool ended =
            ProcessEventsUntil([&] { return reaped = reaped || ::waitpid(pid, &status, WNOHANG) == pid; },
                               static_cast<std::uint32_t>(milliseconds));
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        return ended;
    }
    // The lines it has printed so far, and their beginnings as one text.
    std::string ClientPrinted(std::vector<std::string>& lines, const char* file = "client.txt") {
        std::ifstream printed(m_scratch.File(file));
        lines.clear();
        std::string text;
        for (std::string line; std::getline(printed, line);) {
            lines.push_back(line);
            text += line.substr(0, 80) + "\n";
        }
        return text;
    }
};

// The example client waits for no reply for ever: one that does not come
// (the current values asked outside a run are not answered) is named once
// the wait is over, and the lines before it were printed as they came. Its
// usage is its answer to --help.
TEST_F(FrameRemoteClientTest, TheExampleClientNamesTheReplyItMissed) {
    const pid_t pid = SpawnClient({"--wait", "3", "QVDAS_FINDCASE", "QVDAS_CURRENT", "QVDAS_STOPSAMPLE"});
    ASSERT_GT(pid, 0);
    std::vector<std::string> lines;
    int status = -1;
    // While it waits for the unanswered reply, what came is already out.
    const bool printed = ProcessEventsUntil([&] {
        const bool ended = ::waitpid(pid, &status, WNOHANG) == pid;
        ClientPrinted(lines);
        return ended || lines.size() >= 2;
    });
    EXPECT_TRUE(printed && lines.size() >= 2 && status == -1) << "printed only at its end";
    if (status == -1) {
        ASSERT_TRUE(WaitClient(pid, status, 30000)) << "the wait for a reply is bounded";
    }
    ClientPrinted(lines);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(lines, (std::vector<std::string>{"greeting", "QVDAS_FINDCASE: 3 0 1 8"}));
    std::vector<std::string> errors;
    ClientPrinted(errors, "client.err");
    EXPECT_EQ(errors, (std::vector<std::string>{"no reply to QVDAS_CURRENT within 3 s"}));

    const pid_t help = SpawnClient({"--help"});
    ASSERT_GT(help, 0);
    ASSERT_TRUE(WaitClient(help, status, 30000));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string usage = ClientPrinted(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("usage: ", 0), 0u) << usage;
    EXPECT_NE(usage.find("--wait S"), std::string::npos) << usage;
}

// The example client the README shows, run against the program as a user
// would: it finds the cases, starts a run, prints the run's data, reads the
// current values and stops; what it prints is what the program sent.
TEST_F(FrameRemoteClientTest, TheShippedExampleClientDrivesARun) {
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    // A second of data before the current values are asked: by then the
    // program has measured some.
    const pid_t pid = SpawnClient({"--port", "2501", "--data", "300", "QVDAS_FINDCASE", "QVDAS_STARTSAMPLE",
                                   "QVDAS_CURRENT", "QVDAS_STOPSAMPLE"});
    ASSERT_GT(pid, 0);
    int status = -1;
    const bool ended = WaitClient(pid, status, 120000);
    std::vector<std::string> lines;
    const std::string text = ClientPrinted(lines);
    ASSERT_TRUE(ended) << "the client ends once its commands are answered\n" << text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << text;
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "greeting");
    EXPECT_EQ(lines[1], "QVDAS_FINDCASE: 3 0 1 8");
    EXPECT_EQ(lines.back(), "QVDAS_STOPSAMPLE: 1");
    // The start's reply, then the data and the current values; the run's
    // first data may overtake the start's reply.
    int started = 0, data = 0, current = 0;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string kind;
        words >> kind;
        std::vector<float> values;
        if (lines[i] == "QVDAS_STARTSAMPLE: 1") {
            EXPECT_EQ(current, 0) << "the start is answered before the values are asked";
            ++started;
        } else if (kind == "data") {
            std::string channels, sets;
            words >> channels >> sets >> kind; // "0-15," "1" "set(s):"
            for (float value; words >> value;)
                values.push_back(value);
            const int unit = std::stoi(channels) / 16;
            ASSERT_EQ(channels, std::to_string(unit * 16) + "-" + std::to_string(unit * 16 + 15) + ",")
                << lines[i];
            ASSERT_GE(std::stoi(sets), 1) << lines[i];
            ASSERT_EQ(values.size(), 16u * static_cast<std::size_t>(std::stoi(sets))) << lines[i];
            ++data;
        } else {
            ASSERT_EQ(kind, "QVDAS_CURRENT:") << lines[i];
            int count = 0;
            words >> count >> kind; // "48" "value(s):"
            EXPECT_EQ(count, 48) << lines[i];
            for (float value; words >> value;)
                values.push_back(value);
            EXPECT_EQ(values.size(), 48u) << lines[i];
            ++current;
        }
    }
    EXPECT_EQ(started, 1);
    EXPECT_GE(data, 300);
    EXPECT_EQ(current, 1);
}

// A remote start into a folder that holds an earlier run's export and
// spectra: the start goes on, the spectra go with the rest of the earlier
// run, and the export is kept.
TEST_F(FrameRemoteTest, ARemoteStartKeepsTheFoldersOtherFiles) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    std::filesystem::create_directories(m_scratch.File("Projects/NetCtrl"));
    const std::string exported = m_scratch.File("Projects/NetCtrl/NetCtrl.txt");
    const std::string spectrum = m_scratch.File("Projects/NetCtrl/NetCtrl_3.fft");
    std::ofstream(exported) << "an export of the earlier run";
    std::ofstream(spectrum) << "the earlier run's spectra";
    const std::size_t boxes = m_boxes.Records().size();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);

    const ReceivedPacket started = Command("QVDAS_STARTSAMPLE", kRemoteStartSample);
    ASSERT_EQ(started.payload.size(), 4u);
    EXPECT_EQ(started.IntAt(0), 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
    EXPECT_EQ(Command("QVDAS_STOPSAMPLE", kRemoteStopSample).IntAt(0), 1);
    ASSERT_TRUE(WaitRunCompleted());
    EXPECT_EQ(m_boxes.Records().size(), boxes);
    EXPECT_TRUE(std::filesystem::exists(exported));
    EXPECT_FALSE(std::filesystem::exists(spectrum));
    EXPECT_GE(m_frame->GetProjectState().m_nTotalDataCount, 3);
}

// Cases that stream a thousand sets a second, as a fast run does.
class FrameRemoteFastRunTest : public FrameRemoteTest {
protected:
    double StreamRate() const override { return 1000.0; }
    // A client's stop reaches the frame within about a second, whatever the
    // client left unread.
    static constexpr int kStopWithinMs = 1000;
};

// A client that starts a run and then reads none of the forwarded data: the
// data fill the sockets between and its outbox up to the bound, and go on
// long enough that an outbox which took them like replies would have
// removed the client; its stop is still obeyed at once, and the stored run
// holds every set the cases sent before the stop.
TEST_F(FrameRemoteFastRunTest, AClientThatReadsNoDataStillStopsTheRun) {
    ConnectClient();
    ASSERT_EQ(Command("QVDAS_FINDCASE", kRemoteFindCase).payload.size(), 16u);
    UseVoltageConversion();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, 1000.0f);
    ASSERT_EQ(Command("QVDAS_STARTSAMPLE", kRemoteStartSample).IntAt(0), 1);
    m_client.StopReading();

    // Past the bound by what an outbox may hold beyond it before its
    // client is removed.
    const CDataForwardServer& server = *m_frame->GetRemoteServer();
    const std::uint64_t pastTheBound =
        CDataForwardServer::kMaxOutboxBytes - CDataForwardServer::kMaxDataBacklogBytes;
    ASSERT_TRUE(ProcessEventsUntil([&] { return server.GetDataBytesLeftOut() > pastTheBound; }, 90000))
        << "the outbox reached its bound: " << server.GetDataBytesLeftOut() << " bytes left out";
    CSamplingControl& sampling = m_frame->GetSampling();
    const int storedBeforeStop = sampling.m_nRunStoredCount;
    std::vector<std::int64_t> sent;
    for (const auto& simulator : m_simulators)
        sent.push_back(simulator->GetSamplesSent());
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_client.Send("QVDAS_STOPSAMPLE"));
    // The stop reaches the frame, which ends the run's sampling at once...
    ASSERT_TRUE(ProcessEventsUntil([] { return g_bSampling.load() == 0; }, 10000)) << "the stop is obeyed";
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    EXPECT_LT(took.count(), kStopWithinMs) << "the stop waits for nothing the client left unread";
    // ... and the run then ends as any stopped run does.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_frame->GetStatusText().toStdString() == "采样停止"; }, 10000));
    ASSERT_TRUE(WaitRunCompleted());

    const std::string project = m_scratch.File("Projects/NetCtrl/NetCtrl");
    const int total = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1, project + ".dap");
    EXPECT_GE(total, storedBeforeStop);
    EXPECT_EQ(total, m_frame->GetProjectState().m_nTotalDataCount);
    for (const int unit : kUnits) {
        const auto blocks = ReadBlocks(project + "_" + std::to_string(unit) + ".dat");
        EXPECT_EQ(static_cast<std::int64_t>(blocks.size()), total) << "unit " << unit;
        std::int64_t next = 0;
        for (const auto& block : blocks) {
            if (block.nHeader == unit && block.fValues[0] == kNoValue)
                continue; // a case that stopped a little earlier, brought to the others' length
            ASSERT_EQ(SimulatedSampleIndex(block, unit, kZero, kScale), next) << "unit " << unit;
            ++next;
        }
        EXPECT_GE(next, sent[static_cast<std::size_t>(unit / 8)]) << "unit " << unit;
    }
}

} // namespace
