// The case simulator program's network edges, set on its command line, as
// a program listening on loopback sees them: a late stream, a dropped link
// that comes back on the run's clock, a stall that sends its backlog, and
// lost packets; every sample still carries its moment.
#include "CaseSimulator.h"
#include "CaseSimulatorCommandLine.h"

#include "acquisition/CaseFrame.h"
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

constexpr double kRate = 100.0;
constexpr int kUnitSize = 56;

// One 56-byte unit as it arrived: its packet counter, the sample its
// values tell, and when it came.
struct ArrivedUnit {
    std::int64_t counter;
    std::int64_t valueSample;
    Clock::time_point at;
};

// The program's side of one case: a listener on a free loopback port that
// starts the case's stream and reads its units and acknowledgements.
class ListeningProgram {
public:
    bool Listen() {
        platform::SocketAddress local;
        if (!m_listener.Listen("127.0.0.1", 0) || !m_listener.LocalAddress(local))
            return false;
        m_port = local.port;
        return true;
    }
    std::uint16_t Port() const { return m_port; }

    bool Accept(int timeoutMs) {
        m_inbox.clear();
        return m_listener.Accept(m_stream, timeoutMs) == 1;
    }
    void SendCommand(std::initializer_list<std::uint8_t> payload) {
        std::vector<std::uint8_t> frame(payload.size() + kCaseFrameOverhead);
        WriteFramedCommand(frame.data(), frame.size(), 0, 0, 0, static_cast<std::uint8_t>(payload.size()),
                           payload.begin());
        ASSERT_TRUE(m_stream.SendAll(frame.data(), frame.size()));
    }
    void SendStart() { SendCommand({8, 3, 0, 0, 0, 0, 0, 0, 0}); }
    void SendStop() { SendCommand({11, 1}); }

    // Reads until done() holds, the peer closes (false) or the time runs out (false).
    bool ReadUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (Clock::now() > end)
                return false;
            std::uint8_t buffer[8192];
            const int n = m_stream.Receive(buffer, sizeof buffer, 20);
            if (n == 0 || n == platform::kSocketError) {
                m_bClosed = true;
                return false;
            }
            if (n > 0) {
                m_inbox.insert(m_inbox.end(), buffer, buffer + n);
                TakeWhole();
            }
        }
        return true;
    }
    bool Closed() const { return m_bClosed; }

    std::vector<ArrivedUnit> units;
    std::size_t unitsBeforeStopAck = 0; // units read before the stop's acknowledgement
    bool stopAcknowledged = false;

private:
    // The case's single module sends units of slot 0; the stop's
    // acknowledgement is the framed 11 1.
    void TakeWhole() {
        std::size_t p = 0;
        static const std::uint8_t kStopAck[] = {0x55, 0xAA, 0, 0, 0, 0, 0, 2, 11, 1};
        while (m_inbox.size() - p >= kCaseFrameOverhead + 2) {
            if (std::equal(std::begin(kStopAck), std::end(kStopAck), m_inbox.begin() + p)) {
                stopAcknowledged = true;
                unitsBeforeStopAck = units.size();
                p += kCaseFrameOverhead + 2;
                continue;
            }
            if (m_inbox.size() - p < kUnitSize)
                break;
            const std::uint8_t* u = m_inbox.data() + p;
            const std::int64_t counter = (u[4] << 16) | (u[5] << 8) | u[6];
            const std::int32_t raw0 = (std::int32_t(std::int8_t(u[8])) << 16) | (u[9] << 8) | u[10];
            units.push_back({counter, CCaseSimulator::SampleIndexOf(raw0), Clock::now()});
            p += kUnitSize;
        }
        m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(p));
    }

    platform::TcpListener m_listener;
    platform::TcpStream m_stream;
    std::uint16_t m_port = 0;
    std::vector<std::uint8_t> m_inbox;
    bool m_bClosed = false;
};

class CaseSimNetworkEdgesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_program->Listen()); }

    // The simulator of the command line's options (besides the link's own),
    // connected and streaming at 100 Hz from t0, the moment of its start.
    void StartCase(std::vector<const char*> edges) {
        const std::string port = std::to_string(m_program->Port());
        std::vector<const char*> args = {"qv_case_sim", "--port", port.c_str(), "--local",
                                         "127.0.0.9",   "--case", "1",          "--modules",
                                         "1",           "--rate", "100"};
        args.insert(args.end(), edges.begin(), edges.end());
        CaseSimulatorCommandLine line;
        ASSERT_TRUE(ParseCaseSimulatorCommandLine(static_cast<int>(args.size()), args.data(), line));
        m_case = std::make_unique<CCaseSimulator>(line.options);
        m_case->Start();
        ASSERT_TRUE(m_program->Accept(5000));
        m_t0 = Clock::now();
        m_program->SendStart();
    }
    bool ReadSamples(std::size_t count, int timeoutMs = 10000) {
        return m_program->ReadUntil([&] { return m_program->units.size() >= count; }, timeoutMs);
    }
    // The stream froze half a second in for a second and a half.
    void ExpectStalledStreamAndStopAfterBacklog();
    // Every unit carries the sample its counter names (values count modulo 1024).
    void ExpectUnitsCarryTheirMoment() {
        for (const ArrivedUnit& unit : m_program->units)
            ASSERT_EQ(unit.valueSample, unit.counter % 1024) << "counter " << unit.counter;
    }
    // The counters from the unit at `from` on follow one another.
    void ExpectCountersFollow(std::size_t from) {
        const auto& units = m_program->units;
        for (std::size_t i = from + 1; i < units.size(); ++i)
            ASSERT_EQ(units[i].counter, units[i - 1].counter + 1) << "unit " << i;
    }

    std::unique_ptr<ListeningProgram> m_program = std::make_unique<ListeningProgram>();
    std::unique_ptr<CCaseSimulator> m_case;
    Clock::time_point m_t0;
};

TEST(CaseSimCommandLineTest, NetworkEdgesAreOffUnlessGiven) {
    struct Case {
        std::vector<const char*> args;
        NetworkEdges edges;
        int lagMs;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{"--lag", "250"}, {}, 250},
        {{"--drop-at", "3.5", "--drop-for", "2"}, {3.5, 2.0, -1.0, 0.0, -1, 0}, 0},
        {{"--stall-at", "1", "--stall-for", "7"}, {-1.0, 0.0, 1.0, 7.0, -1, 0}, 0},
        {{"--lose-from", "300", "--lose-count", "7"}, {-1.0, 0.0, -1.0, 0.0, 300, 7}, 0},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = {"qv_case_sim"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CaseSimulatorCommandLine line;
        ASSERT_TRUE(ParseCaseSimulatorCommandLine(static_cast<int>(args.size()), args.data(), line));
        const NetworkEdges& edges = line.options.edges;
        const std::string name = c.args.empty() ? "defaults" : c.args[0];
        EXPECT_EQ(line.options.streamLagMs, c.lagMs) << name;
        EXPECT_EQ(edges.dropAt, c.edges.dropAt) << name;
        EXPECT_EQ(edges.dropFor, c.edges.dropFor) << name;
        EXPECT_EQ(edges.stallAt, c.edges.stallAt) << name;
        EXPECT_EQ(edges.stallFor, c.edges.stallFor) << name;
        EXPECT_EQ(edges.lostFrom, c.edges.lostFrom) << name;
        EXPECT_EQ(edges.lostCount, c.edges.lostCount) << name;
    }
    CaseSimulatorCommandLine line;
    const char* lone[] = {"qv_case_sim", "--stall-for"};
    EXPECT_FALSE(ParseCaseSimulatorCommandLine(2, lone, line));
}

// The stream starts the lag after the start command, from sample 0.
TEST_F(CaseSimNetworkEdgesTest, ALaggingCaseStartsLateFromTheFirstMoment) {
    StartCase({"--lag", "600"});
    ASSERT_TRUE(ReadSamples(5));
    const auto& units = m_program->units;
    EXPECT_GE(std::chrono::duration<double>(units[0].at - m_t0).count(), 0.55);
    EXPECT_EQ(units[0].counter, 0);
    ExpectCountersFollow(0);
    ExpectUnitsCarryTheirMoment();
}

// Lost packets are never sent: the counter jumps over them, and the sample
// after them still carries its own moment.
TEST_F(CaseSimNetworkEdgesTest, LostPacketsAreSkippedAndTheCounterJumps) {
    for (const char* count : {"1", "7"}) {
        SCOPED_TRACE(std::string(count) + " lost");
        m_program = std::make_unique<ListeningProgram>();
        ASSERT_TRUE(m_program->Listen());
        StartCase({"--lose-from", "20", "--lose-count", count});
        ASSERT_TRUE(ReadSamples(40));
        const auto& units = m_program->units;
        const std::int64_t lost = std::stoll(count);
        for (std::size_t i = 0; i < units.size(); ++i)
            ASSERT_EQ(units[i].counter, i < 20 ? std::int64_t(i) : std::int64_t(i) + lost) << "unit " << i;
        ExpectUnitsCarryTheirMoment();
        m_case.reset();
    }
}

// A stall freezes the stream with the socket open; at its end the case
// sends what it buffered, then reads the stop that waited, so that every
// sample up to the stall's end arrives before the stop's answer.
// The same stall asked for by a test at the moment it chooses.
TEST_F(CaseSimNetworkEdgesTest, AStalledCaseSendsItsBacklogBeforeTheWaitingStop) {
    for (const bool fromCommandLine : {true, false}) {
        SCOPED_TRACE(fromCommandLine ? "--stall-at" : "Stall()");
        m_program = std::make_unique<ListeningProgram>();
        ASSERT_TRUE(m_program->Listen());
        if (fromCommandLine) {
            StartCase({"--stall-at", "0.5", "--stall-for", "1.5"});
        } else {
            StartCase({});
            ASSERT_TRUE(m_program->ReadUntil([&] { return SecondsSince(m_t0) > 0.5; }, 5000));
            m_case->Stall(1.5);
        }
        ExpectStalledStreamAndStopAfterBacklog();
        m_case.reset();
    }
}

void CaseSimNetworkEdgesTest::ExpectStalledStreamAndStopAfterBacklog() {
    ASSERT_TRUE(ReadSamples(30));
    // Into the stall: nothing comes for a second.
    ASSERT_TRUE(m_program->ReadUntil([&] { return SecondsSince(m_t0) > 1.0; }, 5000));
    const std::size_t beforeStall = m_program->units.size();
    EXPECT_LE(beforeStall, 70u) << "the stream froze half a second in";
    m_program->SendStop();
    ASSERT_TRUE(m_program->ReadUntil([&] { return m_program->stopAcknowledged; }, 10000));
    const auto& units = m_program->units;
    EXPECT_GE(std::chrono::duration<double>(units.back().at - m_t0).count(), 1.9) << "the stall lasted";
    EXPECT_EQ(units.front().counter, 0);
    ExpectCountersFollow(0);
    ExpectUnitsCarryTheirMoment();
    EXPECT_EQ(m_program->unitsBeforeStopAck, units.size()) << "nothing streams after the stop";
    EXPECT_GE(units.back().counter, std::int64_t(1.9 * kRate)) << "the backlog up to the stall's end";
}

// A dropped link stays away its time; started again, the case streams on
// from the sample of the moment it came back on the run's clock.
TEST_F(CaseSimNetworkEdgesTest, ADroppedCaseComesBackAtTheMomentOfItsReturn) {
    StartCase({"--drop-at", "0.5", "--drop-for", "1"});
    EXPECT_FALSE(m_program->ReadUntil([] { return false; }, 5000));
    ASSERT_TRUE(m_program->Closed()) << "the link dropped";
    const double droppedAt = SecondsSince(m_t0);
    EXPECT_GE(droppedAt, 0.45);
    const std::size_t before = m_program->units.size();
    ASSERT_GT(before, 0u);
    ExpectCountersFollow(0);

    ASSERT_TRUE(m_program->Accept(10000));
    EXPECT_GE(SecondsSince(m_t0) - droppedAt, 0.9) << "the case stayed away";
    const double restartAt = SecondsSince(m_t0);
    m_program->SendStart();
    ASSERT_TRUE(ReadSamples(before + 20));
    const auto& units = m_program->units;
    const ArrivedUnit& back = units[before];
    // The case's clock started between t0 and its first sample's arrival.
    const double firstAt = std::chrono::duration<double>(units.front().at - m_t0).count();
    const double backAt = std::chrono::duration<double>(back.at - m_t0).count();
    EXPECT_GE(back.counter, std::int64_t((restartAt - firstAt) * kRate) - 1);
    EXPECT_LE(back.counter, std::int64_t(backAt * kRate) + 1);
    ExpectCountersFollow(before);
    ExpectUnitsCarryTheirMoment();
}

} // namespace
