// The calibrator link on the main program's side: the commands' checks and
// replies against a recording host, and the frame's server and its Kelvane
// command with the calibrator's own client over loopback.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "SplitStore.h"

#include "app/KelvaneLink.h"
#include "libs/transfer/ProgrammedLink.h"
#include "views/history/HistoryViewWidget.h"

#include <signal.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace {

// Builds a raw link packet for OnCommand. The bytes start zeroed, the magic and code fill the
// first eight bytes when there is room, and the words go in from byte 20 on. Command(7, 24, {-5})
// puts -5 at bytes 20–23, while Command(4, 19) keeps magic and code but holds no word.
std::vector<std::uint8_t> Command(std::int32_t code, std::size_t length,
                                  const std::vector<std::int32_t>& words = {}) {
    std::vector<std::uint8_t> bytes(length, 0);
    // Below eight bytes nothing is written, so the packet stays all zeros and carries no code.
    if (length >= 8) {
        const std::uint32_t magic = kLinkPacketMagic;
        std::memcpy(bytes.data(), &magic, 4);
        std::memcpy(bytes.data() + 4, &code, 4);
    }
    // The bound 20 + 4i + 4 <= length drops trailing words rather than writing past the buffer:
    // with length 23 no word fits, and with 24 exactly one.
    for (std::size_t i = 0; i < words.size() && 20 + 4 * i + 4 <= length; ++i)
        std::memcpy(bytes.data() + 20 + 4 * i, &words[i], 4);
    return bytes;
}

// Reads a native-order 32-bit integer by memcpy, so no offset needs any alignment; the caller must
// keep offset + 4 within the bytes.
std::int32_t IntAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Stands in for the main program. It records what the link sends and hands back canned controller
// records and channel values, so each test reads the link's effect from the public fields.
class RecordingHost : public KelvaneLinkHost {
public:
    void SendLinkPacket(const std::vector<std::uint8_t>& packet) override {
        // Keeps only the code at bytes 4–7 of each packet, so the tests compare replies by their
        // codes in order.
        sent.push_back(IntAt(packet, 4));
    }
    // Reports the count it is set to but returns `records` blocks of 56 bytes, so a test can make
    // the count and the bytes disagree.
    std::vector<std::uint8_t> ControllerRecords(std::int32_t& count) override {
        count = controllers;
        return std::vector<std::uint8_t>(static_cast<std::size_t>(records) * 56, 0xAB);
    }
    std::vector<std::array<float, 16>> ChannelInfoValues(const KelvaneRecord&) override { return entries; }
    bool StartCalibrationSampling() override { return true; }
    bool StartZeroRun() override { return true; }
    bool IsLinkSamplingRunning() override { return running; }
    void StopSampling() override { ++stops; }
    void SetReadingEvent() override { ++sets; }
    void ResetReadingEvent() override {}
    void SelectChannel(int) override {}
    void ApplyRecord(const KelvaneRecord& record) override { applied.push_back(record); }
    // Channels 0–63 count as known; 70 in the refused cases falls outside them.
    bool IsKnownChannel(int channel) override { return channel < 64; }
    void SendChannelOutput(int channel, std::int32_t value) override { outputs.emplace_back(channel, value); }
    // Runs the action at once, so anything the link defers happens inside OnCommand and the checks
    // after it see the effect.
    void After(int, std::function<void()> action) override { action(); }

    std::vector<std::int32_t> sent;
    std::vector<std::pair<int, std::int32_t>> outputs;
    std::vector<KelvaneRecord> applied;
    std::vector<std::array<float, 16>> entries;
    int stops = 0, sets = 0, controllers = 0, records = 0;
    bool running = false;
};

TEST(KelvaneLinkTest, ShortUnknownAndRefusedCommandsDoNothing) {
    // Word 9 is byte 56, the first channel slot of a code-10 packet. The other slots stay -1 and
    // are skipped, so only channel 70 decides this case.
    const std::vector<std::int32_t> unknownChannel = [] {
        std::vector<std::int32_t> words(41, -1);
        words[9] = 70; // not a channel of a found case
        return words;
    }();
    // Each length sits one byte under what its code needs: 20 bytes of head, 56 for a code-5
    // record (the head plus nine words), 24 for code 7's channel word, and 184 for code 10 (the
    // head plus 41 words).
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* what;
    } cases[] = {
        {Command(4, 19), "shorter than a head"},
        {Command(5, 55), "record one byte short"},
        {Command(10, 183), "channel values one byte short"},
        {Command(7, 23), "no channel"},
        {Command(11, 200), "unknown code"},
        {Command(0, 20), "code 0"},
        {Command(7, 24, {-5}), "negative channel"},
        {Command(10, 184, unknownChannel), "channel of no case"},
    };
    // A fresh host and link per case, so one case's effects cannot satisfy or spoil another.
    for (const auto& c : cases) {
        RecordingHost host;
        CKelvaneLink link(host);
        link.OnCommand(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(host.sent.empty() && host.outputs.empty() && host.sets == 0) << c.what;
    }
}

TEST(KelvaneLinkTest, CommandsAnswerWithTheirReplies) {
    RecordingHost host;
    CKelvaneLink link(host);
    const auto send = [&link](const std::vector<std::uint8_t>& bytes) {
        link.OnCommand(bytes.data(), bytes.size());
    };
    // Code 9 only stores the record in the link; ApplyRecord is not called, as host.applied holds
    // just the code-5 record afterwards.
    send(Command(9, 56, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(link.Record(), (KelvaneRecord{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Code 5 applies the record through the host and keeps it. The words past the six given stay
    // zero, so the applied record ends in three zeros.
    send(Command(5, 56, {0, 1, 0, 2, 20, 2}));
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0], (KelvaneRecord{0, 1, 0, 2, 20, 2, 0, 0, 0}));
    EXPECT_EQ(link.Record(), host.applied[0]);
    // Of these four head-only commands, 1 and 6 reply while 3 and 8 send nothing. Together they
    // cause one reading-event set and one StopSampling.
    send(Command(1, 20));
    send(Command(6, 20));
    send(Command(3, 20));
    send(Command(8, 20));
    EXPECT_EQ(host.sent, (std::vector<std::int32_t>{9, 5, 1, 6}));
    EXPECT_EQ(host.sets, 1);
    EXPECT_EQ(host.stops, 1);

    // Stop while the link's sampling runs: the run's end answers, not the command.
    host.sent.clear();
    // While IsLinkSamplingRunning reports true, code 2 sends no reply. With it false the same
    // command replies 2, so exactly one reply shows.
    host.running = true;
    send(Command(2, 20));
    host.running = false;
    send(Command(2, 20));
    EXPECT_EQ(host.sent, (std::vector<std::int32_t>{2}));
}

TEST(KelvaneLinkTest, ChannelValuesGoOutForTheListedChannelsOnly) {
    RecordingHost host;
    CKelvaneLink link(host);
    // There are 41 words from byte 20 on. Words 9–24 are the sixteen channel slots and words 25–40
    // their values, so slot k pairs word 9+k with word 25+k.
    std::vector<std::int32_t> words(41, -1);
    // With every slot -1 the link still replies 10 but outputs nothing.
    const std::vector<std::uint8_t> none = Command(10, 184, words);
    link.OnCommand(none.data(), none.size());
    EXPECT_TRUE(host.outputs.empty());
    EXPECT_EQ(host.sent, (std::vector<std::int32_t>{10}));

    // Only slots 3 and 15 are filled, and the outputs come in slot order: (17, 1500), then (40,
    // -7).
    words[9 + 3] = 17;
    words[25 + 3] = 1500;
    words[9 + 15] = 40;
    words[25 + 15] = -7;
    const std::vector<std::uint8_t> two = Command(10, 184, words);
    link.OnCommand(two.data(), two.size());
    EXPECT_EQ(host.outputs, (std::vector<std::pair<int, std::int32_t>>{{17, 1500}, {40, -7}}));
}

TEST(KelvaneLinkTest, ControllerReplyCarriesWholeRecordsOnly) {
    // A count above the records present (3 for 2) is cut to the whole records, and a negative
    // count gives none. A thousand records are cut to what an 8192-byte reply holds after its
    // 24-byte head: (8192 − 24) / 56 = 145, taking 8144 bytes.
    const struct {
        int count, records, expected;
    } cases[] = {{2, 2, 2}, {3, 2, 2}, {-1, 2, 0}, {1000, 1000, (8192 - 24) / 56}};
    for (const auto& c : cases) {
        RecordingHost host;
        host.controllers = c.count;
        host.records = c.records;
        CKelvaneLink link(host);
        // In code 0's reply, the length at byte 16 counts the 4-byte count word plus the records,
        // and the count itself sits at byte 20.
        const std::vector<std::uint8_t> reply = link.BuildReply(0);
        ASSERT_GE(reply.size(), 24u);
        EXPECT_EQ(IntAt(reply, 16), 4 + 56 * c.expected) << c.count;
        EXPECT_EQ(IntAt(reply, 20), c.expected) << c.count;
        EXPECT_EQ(reply.size(), 24u + 56u * static_cast<std::size_t>(c.expected));
    }
}

TEST(KelvaneLinkTest, CoefficientReplyCarriesOneRecordPerRangeWithinItsBuffer) {
    // Each entry is 16 floats, 64 bytes. Two hundred entries are cut to (8192 − 24) / 64 = 127,
    // the same number kept when 127 are given, so the reply reaches 8152 bytes at most.
    const struct {
        std::size_t entries, expected;
    } cases[] = {{0, 0}, {3, 3}, {127, 127}, {200, (8192 - 24) / 64}};
    for (const auto& c : cases) {
        RecordingHost host;
        for (std::size_t i = 0; i < c.entries; ++i) {
            std::array<float, 16> entry{};
            // Marks each entry by its last float, i + 0.5, so the reply's final four bytes show
            // which entry came last.
            entry[15] = static_cast<float>(i) + 0.5f;
            host.entries.push_back(entry);
        }
        CKelvaneLink link(host);
        const std::vector<std::uint8_t> reply = link.BuildReply(9);
        ASSERT_EQ(reply.size(), 24u + 64u * c.expected) << c.entries;
        EXPECT_LE(reply.size(), 8192u);
        EXPECT_EQ(IntAt(reply, 16), static_cast<std::int32_t>(4 + 64 * c.expected));
        EXPECT_EQ(IntAt(reply, 20), static_cast<std::int32_t>(c.expected));
        // The last float must be that of entry expected − 1, so the cut keeps the first entries in
        // their order.
        if (c.expected > 0) {
            float last;
            std::memcpy(&last, reply.data() + reply.size() - 4, 4);
            EXPECT_EQ(last, static_cast<float>(c.expected - 1) + 0.5f);
        }
    }
}

TEST(KelvaneLinkTest, RecordNamesAModuleOfTheChannelTableOnly) {
    // Each case gives a controller case, a module and the expected first channel: (case × 8 +
    // module) × 16 within a 4096-channel table, else -1. Case 1, module 3 gives (8 + 3) × 16 =
    // 176, and case 31, module 7 gives 4080, the last module. Case 32, module 8 and negative
    // values give -1.
    const struct {
        std::int32_t caseNo, module;
        int first;
    } cases[] =
        {
            {0, 0, 0},          {1, 3, (8 + 3) * 16}, {31, 7, 4096 - 16}, {32, 0, -1},
            {-1, 0, -1},        {0, 8, -1},           {0, -1, -1},        {INT32_MAX, 7, -1},
            {INT32_MIN, 0, -1}, {268435456, 0, -1}, // case × 128 wraps to 0 in 32 bits
        };
    for (const auto& c : cases)
        EXPECT_EQ(KelvaneModuleFirstChannel({c.caseNo, c.module}), c.first) << c.caseNo << "/" << c.module;
}

// The calibrator's side: whole packets the client receives.
class PacketSink : public platform::MessageTarget {
public:
    // Takes wParam as the packet's length and lParam as the address of its bytes. It copies them
    // into its own vector under the lock, so Packets can be read while deliveries go on.
    platform::LRESULT WindowProc(platform::UINT, platform::WPARAM wParam, platform::LPARAM lParam) override {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
        std::lock_guard<std::mutex> lock(mutex);
        packets.emplace_back(bytes, bytes + wParam);
        return 0;
    }
    // Returns a copy taken under the lock, so the caller keeps a stable list while new packets
    // arrive.
    std::vector<std::vector<std::uint8_t>> Packets() {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> packets;
};

class FrameKelvaneTest : public FrameRunTest {
protected:
    // Two ranges; the simulated cases' channels carry coefficient 1.25 for code 4.
    const char* ExtraSettings() const override {
        // ProgrammedStrain is the setting the calibrator's server and link need. The two
        // full-value ranges, 20 ue and 5 mV, give code 9's reply two records in this order.
        return "ProgrammedStrain=1\n[SampleChanParams]\nFullValueCount=2\nFullValue0=20,ue=003\n"
               "FullValue1=5,mV=004\n";
    }
    // The calibrator's client linked to the frame's server, its packets to the sink.
    void Link(CProgrammedClient& client, PacketSink& sink) {
        ASSERT_NE(m_frame->GetKelvaneServer(), nullptr);
        ASSERT_EQ(m_frame->GetKelvaneServer()->IsListening(), 1)
            << "another program holds the calibrator port";
        // Packets reach the sink as message WM_USER + 1, and both are set before the client
        // connects.
        client.AttachWnd(&sink);
        client.AttachMsg(platform::WM_USER + 1);
        ASSERT_EQ(client.StartConnect("127.0.0.1", 8001), 1);
        ASSERT_EQ(client.StartClient(), 1);
        // Waits until the frame's own server reports the peer, so the first command goes over a
        // link both ends hold.
        ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetKelvaneServer()->IsPeerConnected() == 1; }));
    }
    // A command of the calibrator without a block.
    static void Send(CProgrammedClient& client, std::int32_t code) {
        // A head-only packet: BuildLinkPacket gets no block, so the code goes out with nothing
        // after the head.
        const std::vector<std::uint8_t> packet = BuildLinkPacket(code, nullptr, 0);
        ASSERT_EQ(client.SendNetworkCommand(reinterpret_cast<const char*>(packet.data()),
                                            static_cast<int>(packet.size())),
                  1);
    }
};

TEST_F(FrameKelvaneTest, TheCalibratorGetsTheControllerListAndItsChannelsGoToTheirCase) {
    Search();
    PacketSink sink;
    CProgrammedClient client;
    Link(client, sink);
    Send(client, 4);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !sink.Packets().empty(); }));
    const std::vector<std::uint8_t> reply = sink.Packets().front();
    // Code 4 is answered with code 0, the controller list: two 56-byte records after the 24-byte
    // head.
    ASSERT_EQ(IntAt(reply, 4), 0);
    ASSERT_EQ(IntAt(reply, 20), 2) << "two controllers found";
    ASSERT_EQ(reply.size(), 24u + 2 * 56u);
    // Each record starts with the controller's address as a NUL-terminated string. The two records
    // come in no fixed order, so either address may come first.
    const std::string first(reinterpret_cast<const char*>(reply.data() + 24));
    EXPECT_TRUE(first == "127.0.0.2" || first == "127.0.0.3") << first;

    // The coefficients of the second case's module: one record per range.
    const std::vector<std::int32_t> record{1, 0};
    // A 36-byte block holds one record of nine words; only case 1 and module 0 are set.
    std::vector<std::uint8_t> block(36, 0);
    std::memcpy(block.data(), record.data(), 8);
    const std::vector<std::uint8_t> fetch = BuildLinkPacket(9, block.data(), block.size());
    ASSERT_EQ(client.SendNetworkCommand(reinterpret_cast<const char*>(fetch.data()),
                                        static_cast<int>(fetch.size())),
              1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return sink.Packets().size() == 2; }));
    const std::vector<std::uint8_t> coefficients = sink.Packets()[1];
    // Code 9's reply holds one 64-byte record of 16 coefficients per range. The second record, for
    // the 5 mV range, starts at byte 24 + 64.
    ASSERT_EQ(IntAt(coefficients, 4), 9);
    ASSERT_EQ(IntAt(coefficients, 20), 2);
    ASSERT_EQ(coefficients.size(), 24u + 2 * 64u);
    float range5[16];
    std::memcpy(range5, coefficients.data() + 24 + 64, sizeof range5);
    for (float coefficient : range5)
        EXPECT_FLOAT_EQ(coefficient, 1.25f);

    // Values for a channel of the second case: reply 10 once they are out.
    std::vector<std::uint8_t> values(184, 0xFF);
    // Channel 8 × 16 + 3 = 131 is the fourth channel of case 1, module 0, whose first channel is
    // (1 × 8 + 0) × 16 = 128.
    const std::int32_t channel = 8 * 16 + 3, value = 1234;
    // Byte 56 is word 9, the first channel slot, and byte 120 is word 25, its value. The block
    // handed on skips the 20-byte head, since BuildLinkPacket writes its own.
    std::memcpy(values.data() + 56, &channel, 4);
    std::memcpy(values.data() + 120, &value, 4);
    const std::vector<std::uint8_t> packet = BuildLinkPacket(10, values.data() + 20, values.size() - 20);
    ASSERT_EQ(client.SendNetworkCommand(reinterpret_cast<const char*>(packet.data()),
                                        static_cast<int>(packet.size())),
              1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return sink.Packets().size() == 3; }));
    EXPECT_EQ(IntAt(sink.Packets()[2], 4), 10);
    // The coefficient command reached the case holding the channel, and only it.
    EXPECT_EQ(m_simulators[1]->CountCommands(2, 2), 1);
    EXPECT_EQ(m_simulators[0]->CountCommands(2, 2), 0);
    client.Close();
}

// A run the calibrator drove ends without the stop command. The next run
// counts from its own start all the same: the count pane and the live
// history's axis give its sets only.
TEST_F(FrameKelvaneTest, ARunAfterACalibratorRunCountsFromItsOwnStart) {
    Search();
    PacketSink sink;
    CProgrammedClient client;
    Link(client, sink);
    CSamplingControl& sampling = m_frame->GetSampling();
    // The calibrator's own run reaches at least 600 sets before its stop, so a count carried into
    // the next run would stand out against that run's counter.
    Send(client, 1); // start sampling
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return sampling.IsLinkSamplingRunning() && sampling.m_nContinuousCount.load() >= 600; },
        20000));
    Send(client, 2); // stop the run
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !sampling.IsLinkSamplingRunning(); }));
    client.Close();

    // The user's run gets a project of its own and starts with the live history open, so its axis
    // span can be watched.
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    const CHistoryViewModel& history = CHistoryViewWidget::HistoryViews().front()->Model();
    // The block is taken as at least 2, so the span check keeps a margin even when the analysis
    // block is smaller.
    const int block = std::max(m_frame->GetAnalysisBlockSize(), 2);
    ASSERT_EQ(Start(), std::vector<std::string>{});
    // Pane 900 shows a count after this prefix, and only texts carrying the prefix are read.
    const QString prefix = QString::fromUtf8("当前采集到数据个数:");
    int shown = 0, beyond = 0, span = 0;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const QString pane = m_frame->GetPaneText(900);
            span = history.m_nLiveSpan;
            const int count = sampling.m_nContinuousCount.load();
            if (pane.startsWith(prefix)) {
                ++shown;
                // A pane count above the run's own counter adds to `beyond`, which must stay 0.
                if (pane.mid(prefix.size()).toInt() > count)
                    ++beyond;
            }
            // The live span may lead the run's counter by up to two blocks, and no more.
            EXPECT_LE(span, count + 2 * block) << "the live history's axis";
            // Polling ends after twenty pane readings and 400 sets, or fails at the wait's limit
            // of 20000.
            return shown >= 20 && count >= 400;
        },
        20000));
    EXPECT_EQ(beyond, 0) << "counts of the pane beyond the run's own";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

// The case logs of a project the search closed are that project's: the
// calibrator's zero run, which has no project of its own, adds nothing to
// them.
TEST_F(FrameKelvaneTest, TheCalibratorsZeroRunWritesNothingIntoTheProjectTheSearchClosed) {
    Search();
    // The project is run once so its folder gets case logs; reopening it and searching then closes
    // it.
    const std::string closed = m_scratch.File("Projects/Old");
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(closed + "/Old.dap"), 1);
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 50; }));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_TRUE(OpenProjectFromMenu(*m_app, *m_frame, closed + "/Old.dap"));
    Search(); // closes the project, which holds data
    ASSERT_EQ(m_frame->GetProjectState().m_nProjectState, PROJECT_NONE);
    // Maps each .log file in the closed project's folder to its size. Comparing the maps before
    // and after catches a new log as well as one that grew.
    const auto logs = [&] {
        std::map<std::string, std::int64_t> sizes;
        for (const auto& entry : std::filesystem::directory_iterator(closed))
            if (entry.path().extension() == ".log")
                sizes[entry.path().filename().string()] = platform::FileSize(entry.path().string());
        return sizes;
    };
    const std::map<std::string, std::int64_t> before = logs();
    ASSERT_FALSE(before.empty()) << "the run logged its cases' starts";

    PacketSink sink;
    CProgrammedClient client;
    Link(client, sink);
    CSamplingControl& sampling = m_frame->GetSampling();
    // Code 6 starts the zero run, and the wait holds until both simulated cases stream to it
    // before code 8 stops it.
    Send(client, 6); // the zero run
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return sampling.IsLinkRunRunning() && m_simulators[0]->IsStreaming() &&
               m_simulators[1]->IsStreaming();
    }));
    Send(client, 8); // its stop
    ASSERT_TRUE(ProcessEventsUntil([&] { return !sampling.IsLinkRunRunning(); }));
    client.Close();
    EXPECT_EQ(logs(), before);
}

// A calibration run is the calibrator's continuous run: a storage rule that
// splits runs splits it alike, once its own period from its start is due,
// into the rule's next project after "Calibrate", every set counted.
class FrameKelvaneSplitTest : public FrameKelvaneTest {
protected:
    static constexpr int kSplitSeconds = 3;
    std::string Store() const { return m_scratch.File("Store"); }
    // Saves a rule that splits stored runs into projects under Store() every kSplitSeconds.
    void PrepareProgram() override { SaveSplitStorageRule(Store(), STORE_BY_SECONDS, kSplitSeconds); }
    // Every unit of the project holds the sets its project file counts.
    static void ExpectUnitsHoldTheCount(const std::string& folder, const std::string& name) {
        // A unit's .dat file holds 68 bytes per set, so each must be exactly the recorded count
        // times 68.
        const std::int64_t recorded = RecordedSets(folder + "/" + name + "/" + name + ".dap");
        EXPECT_GT(recorded, 0) << name;
        for (const int unit : kUnits)
            EXPECT_EQ(
                platform::FileSize(folder + "/" + name + "/" + name + "_" + std::to_string(unit) + ".dat"),
                recorded * 68)
                << name << " unit " << unit;
    }
};

TEST_F(FrameKelvaneSplitTest, ACalibrationRunSplitsByTheRuleFromItsOwnStart) {
    Search();
    PacketSink sink;
    CProgrammedClient client;
    Link(client, sink);
    // This is a reference, so the wait below sees the project name as it changes.
    const std::string& name = m_frame->GetProjectState().m_strProjectName;
    const auto started = std::chrono::steady_clock::now();
    Send(client, 1); // start sampling
    // The run starts in Calibrate, and the split shows as the project name turning into Run_01.
    ASSERT_TRUE(ProcessEventsUntil([&] { return name == "Run_01"; }, 30000)) << name;
    // The rule's seconds are counted whole: a second less at the least.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(kSplitSeconds - 1))
        << "the split came before the calibration run's period";
    // Waits until the split project's first unit file holds data before the stop, so Run_01 has
    // sets of its own.
    const std::string run01 = UnitFileIn(Store(), "Run_01", 0, ".dat");
    ASSERT_TRUE(ProcessEventsUntil([&] { return platform::FileSize(run01) > 0; }, 30000));
    Send(client, 2); // stop the run
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_frame->GetSampling().IsLinkSamplingRunning(); }));
    client.Close();

    // Calibrate, with the part before the split, lies under the program folder's Projects; the
    // split parts lie under Store(). Each unit of each project must hold that project's own count.
    ExpectUnitsHoldTheCount(m_frame->GetProjectState().m_strProgramFolder + "/Projects", "Calibrate");
    EXPECT_EQ(ProjectsIn(Store()).front(), "Run_01");
    for (const std::string& project : ProjectsIn(Store()))
        ExpectUnitsHoldTheCount(Store(), project);
}

TEST_F(FrameKelvaneTest, TheKelvaneCommandReportsAMissingOrUnstartableProgram) {
    // The first case leaves this path absent; the second writes a text file there.
    const std::string program = m_scratch.File("Kelvane");
    const struct {
        bool present;
        const char* text;
        const char* caption;
    } cases[] = {
        {false, "未发现Kelvane控制系统程序！", nullptr},
        {true, "Kelvane控制系统程序启动失败!", "错误提示"}, // a file that is no program
    };
    for (const auto& c : cases) {
        if (c.present)
            std::ofstream(program) << "not a program\n";
        QAction* item = MenuItem("控制", ID_START_KELVANE);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), "Kelvane(&Y)");
        item->trigger();
        // Only the newest message box counts, since the second case adds to the first case's
        // records.
        const auto records = m_boxes.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().text, c.text);
        if (c.caption != nullptr) {
            EXPECT_EQ(records.back().caption, c.caption);
        }
        // Both messages carry the exclamation icon.
        EXPECT_NE(records.back().flags & platform::MB_ICONEXCLAMATION, 0u);
    }
}

// The Kelvane command starts the calibrator this build made, beside the program.
class FrameKelvaneStartTest : public FrameKelvaneTest {
protected:
    void PrepareProgram() override {
        // Copies the built Kelvane beside the program, so the menu command has a real calibrator
        // to start.
        ASSERT_TRUE(StageBuiltPrograms(m_scratch.ProgramFolder(), {"Kelvane"}));
    }
    void TearDown() override {
        // Kills any calibrator process left from the test before the frame's own teardown runs.
        for (pid_t pid : ProcessesOf(m_scratch.File("Kelvane")))
            kill(pid, SIGKILL);
        FrameKelvaneTest::TearDown();
    }
};

TEST_F(FrameKelvaneStartTest, TheKelvaneCommandStartsTheCalibratorWhichGetsTheControllerList) {
    Search();
    const CKelvaneLink& link = *m_frame->GetKelvaneLink();
    // Counts the controller-list replies sent so far, so only a reply sent after the start
    // satisfies the wait.
    const int listsBefore = link.RepliesSent(0);
    QAction* item = MenuItem("控制", ID_START_KELVANE);
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Either no message box appears, or the last one does not name Kelvane.
    EXPECT_TRUE(m_boxes.Records().empty() ||
                m_boxes.Records().back().text.find("Kelvane") == std::string::npos);
    // The calibrator greets the server; the answer is the controller list.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return m_frame->GetKelvaneServer()->IsPeerConnected() == 1 && link.RepliesSent(0) > listsBefore;
        },
        60000))
        << "the calibrator never linked";
    // Exactly one calibrator process runs.
    EXPECT_EQ(ProcessesOf(m_scratch.File("Kelvane")).size(), 1u);
}

// Without ProgrammedStrain nothing serves the calibrator and nothing answers it.
TEST_F(FrameRunTest, WithoutProgrammedStrainTheCalibratorFindsNoServer) {
    EXPECT_EQ(m_frame->GetKelvaneServer(), nullptr);
    EXPECT_EQ(m_frame->GetKelvaneLink(), nullptr);
    // SendKelvaneReply must return without a link, and a connect to port 8001 returns 0 since
    // nothing listens there.
    m_frame->SendKelvaneReply(0);
    CProgrammedClient client;
    EXPECT_EQ(client.StartConnect("127.0.0.1", 8001), 0);
}

} // namespace

// A calibrator started in the middle of a run could stop the user's run: its
// command waits for the run's end.
TEST_F(FrameKelvaneTest, TheKelvaneCommandIsOffWhileARunSamples) {
    Search();
    ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
    // Looks the menu item up on each call, and counts a missing item as disabled.
    const auto enabled = [&] {
        QAction* item = MenuItem("控制", ID_START_KELVANE);
        return item != nullptr && item->isEnabled();
    };
    EXPECT_TRUE(enabled());
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
    // Waiting for one stored set makes sure the run samples before the item is checked.
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 1; }));
    EXPECT_FALSE(enabled());
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    // The item is enabled again once the run has completed.
    EXPECT_TRUE(enabled());
}
