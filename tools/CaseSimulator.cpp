// The simulated case: one thread that connects, serves commands and streams.
#include "CaseSimulator.h"
#include "StampedReceive.h"

#include "acquisition/CaseFrame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Monotonic microseconds from the steady clock. Every deadline here (stream start, stall end,
// return after a drop) is measured on it, so wall-clock changes do not move them.
std::int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Writes the low 24 bits of v, most significant byte first. A negative value keeps its
// two's-complement bits, so -1 becomes FF FF FF and 0x123456 becomes 12 34 56.
void Put24(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out.push_back(static_cast<std::uint8_t>(u >> 16));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
    out.push_back(static_cast<std::uint8_t>(u));
}

// The payload length goes into WriteFramedCommand as one byte, so a payload passed here must stay
// under 256 bytes.
std::vector<std::uint8_t> Framed(std::initializer_list<std::uint8_t> payload) {
    std::vector<std::uint8_t> out(payload.size() + kCaseFrameOverhead);
    WriteFramedCommand(out.data(), out.size(), 0, 0, 0, static_cast<std::uint8_t>(payload.size()),
                       payload.begin());
    return out;
}

constexpr int kChannelRecordSize = 88; // 1,408 bytes a module

} // namespace

CCaseSimulator::CCaseSimulator(CaseSimulatorOptions options)
    : m_options(std::move(options)), m_follower(m_options.follow) {
    // A controller at its own address: gateway 192.168.0.1, mask
    // 255.255.255.0, port 6000, the program at 192.168.0.100:5001, TCP client.
    m_netParams.assign(kNetParamSize, 0);
    // Each row is an offset and the two bytes written there. The row at 82 writes only its first
    // byte, because the work mode is a single byte; ServeNetParams also copies one byte there.
    const std::uint8_t fixed[][3] = {{0, 192, 168},   {2, 0, 1},        {4, 255, 255},    {6, 255, 0},
                                     {8, 0x00, 0x1A}, {10, 0x2B, 0x3C}, {12, 0x4D, 0x5E}, {18, 0x17, 0x70},
                                     {34, 192, 168},  {36, 0, 100},     {66, 0x13, 0x89}, {82, 1, 0}};
    for (const auto& f : fixed) {
        m_netParams[f[0]] = f[1];
        if (f[0] != 82)
            m_netParams[f[0] + 1u] = f[2];
    }
    // Bytes 14-17 of the block come from localIp. If it does not parse as four numbers, those
    // bytes stay 0. An octet above 255 keeps only its low byte.
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(m_options.localIp.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
        const unsigned octets[] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            m_netParams[14 + i] = static_cast<std::uint8_t>(octets[i]);
    }
    // Clamped to 0..8 because m_moduleChannel holds eight entries and every reply loops over slots
    // 0..modules-1.
    if (m_options.modules < 0)
        m_options.modules = 0;
    if (m_options.modules > 8)
        m_options.modules = 8;
}

CCaseSimulator::~CCaseSimulator() {
    Stop();
}

bool CCaseSimulator::Start() {
    // exchange makes a second Start while running return false without a second thread. After Stop
    // the flag is false again, so the simulator can start anew.
    if (m_bRun.exchange(true))
        return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CCaseSimulator::Stop() {
    // Run, Serve and WaitBeforeReconnect each check the flag, so they end soon after it clears and
    // join returns.
    m_bRun = false;
    if (m_thread.joinable())
        m_thread.join();
}

void CCaseSimulator::InjectFault(Fault fault) {
    // Silent stays set until SetSilent(false). Any other fault is one pending value that Serve
    // takes once, so a second injection before then replaces the first.
    if (fault == Fault::Silent)
        m_bSilent = true;
    else
        m_nPendingFault = static_cast<int>(fault);
}

std::int32_t CCaseSimulator::Value(int caseNo, int slot, int channel, std::int64_t n) {
    // Packs the sample index modulo 1024, the case number modulo 8, the slot and the channel into
    // one value. For example, n=5, caseNo=1, slot=2, channel=3 gives (5·8+1)·128+2·16+3 = 5283,
    // and SampleIndexOf(5283) = 5283/128/8 = 5. The largest value, 1,048,575, fits 24 bits.
    const std::int32_t raw =
        static_cast<std::int32_t>(((n % 1024) * 8 + caseNo % 8) * 128 + slot * 16 + channel);
    return channel == 15 ? -raw : raw;
}

float CCaseSimulator::TestReading(int channel, int which) {
    if (which == 0)
        return 0.0f;
    return channel == 3 ? kHighReading : channel == 5 ? kLowReading : kTestReading;
}

std::vector<std::uint8_t> CCaseSimulator::BuildTestDataReply(int modules, std::uint8_t kind) {
    std::vector<std::uint8_t> out;
    for (int slot = 0; slot < modules; ++slot) {
        std::vector<std::uint8_t> frame(138, 0);
        frame[0] = 0x55;
        frame[1] = 0xAA;
        frame[2] = 7;
        frame[3] = kind;
        frame[7] = static_cast<std::uint8_t>(slot);
        for (int which = 0; which < 2; ++which) {
            for (int c = 0; c < 16; ++c) {
                const float value = TestReading(c, which);
                std::uint32_t word = 0;
                // memcpy moves the float's bits into an integer word, written high byte first;
                // 1.0f goes out as 3F 80 00 00. The last reading (which 1, channel 15) ends at
                // byte 137, the frame's final byte.
                std::memcpy(&word, &value, 4);
                for (int b = 0; b < 4; ++b)
                    frame[std::size_t(10 + 64 * which + 4 * c + b)] =
                        static_cast<std::uint8_t>(word >> (24 - 8 * b));
            }
        }
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

std::int32_t CCaseSimulator::SineValue(const SineWave& sine, std::int64_t n) {
    // The phase makes one full turn per period samples. With period 4, n=5 gives n%4=1 and phase
    // π/2, so the result is offset+amplitude. Callers reach this only with period > 0.
    const double phase = 2.0 * M_PI * static_cast<double>(n % sine.period) / sine.period;
    return sine.offset + static_cast<std::int32_t>(std::lround(sine.amplitude * std::sin(phase)));
}

std::int32_t CCaseSimulator::SineChannelValue(const SineWave& sine, int channel, std::int64_t n) {
    return channel == sine.brokenChannel ? kFullScale : SineValue(sine, n);
}

std::int32_t CCaseSimulator::WaveValue(const SineWave& wave, int caseNo, int slot, int channel,
                                       std::int64_t n) {
    const std::int32_t value =
        wave.period > 0 ? SineChannelValue(wave, channel, n) : Value(caseNo, slot, channel, n);
    // Negative n is excluded because % would then yield negative places.
    if (wave.spikeEvery <= 0 || channel < wave.firstSpikeChannel || n < 0)
        return value;
    const std::int64_t stretch = n / wave.spikeEvery;
    // The spike's place moves by 389 each stretch. With spikeEvery=100, stretch 0 spikes upward at
    // n=17, and stretch 1 spikes downward at (389+17)%100 = 6, that is n=106.
    if (n % wave.spikeEvery != (stretch * 389 + 17) % wave.spikeEvery)
        return value;
    return stretch % 2 == 0 ? value + wave.spikeHeight : value - wave.spikeHeight;
}

double CCaseSimulator::CommandedRate(const std::vector<std::uint8_t>& startPayload) {
    // The ratio D is payload byte 7. D=4 gives 100/4 = 25 samples a second.
    if (startPayload.size() < 9 || startPayload[7] == 0)
        return 0.0;
    return kBaseRate / startPayload[7];
}

std::vector<std::vector<std::uint8_t>> CCaseSimulator::GetCommands() {
    std::lock_guard<std::mutex> lock(m_commandMutex);
    // Returns a copy taken under the lock, so the caller can use it while the simulator thread
    // keeps appending.
    return m_commands;
}

int CCaseSimulator::CountCommands(std::uint8_t op0, std::uint8_t op1) {
    std::lock_guard<std::mutex> lock(m_commandMutex);
    int count = 0;
    for (const auto& c : m_commands)
        count += c.size() >= 2 && c[0] == op0 && c[1] == op1;
    return count;
}

std::vector<std::uint8_t> CCaseSimulator::BuildCaseInfoReply(int caseNo, int modules, int version) {
    std::vector<std::uint8_t> out;
    for (int slot = 0; slot < modules; ++slot) {
        // Each module answers with an 8-byte entry: case number at byte 0, version at byte 2, slot
        // at byte 6, all other bytes 0.
        const std::uint8_t entry[8] = {
            static_cast<std::uint8_t>(caseNo), 0, static_cast<std::uint8_t>(version), 0, 0, 0,
            static_cast<std::uint8_t>(slot),   0};
        out.insert(out.end(), entry, entry + 8);
    }
    return out;
}

std::vector<std::uint8_t> CCaseSimulator::BuildChannelInfoReply(int modules) {
    std::vector<std::uint8_t> out;
    for (int slot = 0; slot < modules; ++slot) {
        for (int c = 0; c < 16; ++c) {
            // Every channel of every module gets one record: a 6-byte header naming slot and
            // channel, then the packet filled below.
            std::vector<std::uint8_t> record(kChannelRecordSize, 0);
            const std::uint8_t header[6] = {
                0x55, 0xAA, 2, 1, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(c)};
            std::memcpy(record.data(), header, 6);
            std::uint8_t* packet = record.data() + 6;
            packet[0] = 60; // amplifier block at 60, 4 bytes
            packet[1] = 4;
            packet[2] = 3; // acquisition type
            packet[3] = 1; // sub-version
            packet[12] = 1;
            // Code item: kind 0, one code (4); coefficient item: kind 0, 1.25 high byte first.
            const std::uint8_t items[] = {0, 1, 4, 1, 0, 1, 0x3F, 0xA0, 0x00, 0x00};
            std::memcpy(packet + 13, items, sizeof items);
            packet[61] = 1; // amplifier type
            out.insert(out.end(), record.begin(), record.end());
        }
    }
    return out;
}

void CCaseSimulator::AppendUnit(std::vector<std::uint8_t>& out, int caseNo, int slot, std::int64_t n,
                                int version, const SineWave& sine,
                                const std::array<std::int32_t, 16>* values) {
    // A unit is 56 bytes: 0x55 0xAA and two zero bytes, a 24-bit counter, the slot byte, and 16
    // channels of 3 bytes each.
    out.insert(out.end(), {0x55, 0xAA, 0, 0});
    // From version 2 the counter is the sample index masked to 23 bits, so it wraps to 0 after
    // 8,388,607. Older versions send 0.
    Put24(out, version >= 2 ? static_cast<std::int32_t>(n & 0x7FFFFF) : 0);
    out.push_back(static_cast<std::uint8_t>(slot));
    for (int ch = 0; ch < 16; ++ch)
        Put24(out, values != nullptr ? (*values)[std::size_t(ch)] : WaveValue(sine, caseNo, slot, ch, n));
}

void CCaseSimulator::AppendDataFrame(std::vector<std::uint8_t>& out, int caseNo, int modules,
                                     const int* moduleChannel, std::int64_t n, const SineWave& sine) {
    // Payload 7, 1, then per module its slot and one 24-bit value of the channel a [6,3] command
    // chose for it; 8 modules make 2+8·4 = 34 bytes. With a sine, every module carries the bare
    // SineValue, without broken channel or spikes.
    std::vector<std::uint8_t> payload{7, 1};
    for (int slot = 0; slot < modules; ++slot) {
        payload.push_back(static_cast<std::uint8_t>(slot));
        Put24(payload, sine.period > 0 ? SineValue(sine, n) : Value(caseNo, slot, moduleChannel[slot], n));
    }
    std::vector<std::uint8_t> frame(payload.size() + kCaseFrameOverhead);
    WriteFramedCommand(frame.data(), frame.size(), 0, 0, 0, static_cast<std::uint8_t>(payload.size()),
                       payload.data());
    out.insert(out.end(), frame.begin(), frame.end());
}

void CCaseSimulator::Run() {
    while (m_bRun.load()) {
        if (!Connect()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        Serve();
        // Clearing both flags makes IsConnected and IsStreaming read false while the case waits to
        // connect again.
        m_stream.Close();
        m_bConnected = false;
        m_bStreaming = false;
        WaitBeforeReconnect();
    }
}

void CCaseSimulator::WaitBeforeReconnect() {
    // A dropped link of the run's edges stays away its time; any other
    // connection is tried again after the delay.
    const std::int64_t until = m_bResumeRun ? m_nReturnUs : NowUs() + m_options.reconnectDelayMs * 1000LL;
    // Polls in 10 ms steps so that Stop is not held up by a long wait.
    while (NowUs() < until && m_bRun.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool CCaseSimulator::Connect() {
    platform::TcpStream stream;
    if (!stream.Connect(m_options.serverIp, m_options.port, 500, m_options.localIp))
        return false;
    m_stream = std::move(stream);
    StampArrivals(m_stream);
    // Bytes left over from the previous link are dropped and the data mode returns to units, so
    // each connection starts with no partial frame.
    m_inbox.clear();
    m_nDataMode = 1;
    m_bConnected = true;
    ++m_nConnects;
    return true;
}

void CCaseSimulator::Serve() {
    std::uint8_t buffer[65536];
    while (m_bRun.load()) {
        // exchange takes the pending fault exactly once. CounterJump, Malformed or Truncated taken
        // while not streaming has no effect.
        const int fault = m_nPendingFault.exchange(0);
        if (fault == static_cast<int>(Fault::Drop) || DropDue())
            return;
        if (fault == static_cast<int>(Fault::CounterJump) && m_bStreaming.load()) {
            // The stream goes on from far ahead, at its own rate.
            m_nNextSample += kCounterJump;
            // Moving the stream start back by kCounterJump/rate seconds keeps StreamDueSamples'
            // due count level with the jumped index. At 100 Hz that is 160 s, so no burst of
            // catch-up samples follows.
            m_nStreamStartUs -=
                static_cast<std::int64_t>(static_cast<double>(kCounterJump) / m_dStreamRate.load() * 1e6);
        } else if (fault != 0 && m_bStreaming.load())
            SendFaultSample(static_cast<Fault>(fault));

        std::int64_t arrivedNs = 0;
        const int n = ReceiveStamped(m_stream, buffer, sizeof buffer, 2, &arrivedNs);
        if (n > 0)
            m_nBytesInNs = arrivedNs;
        // 0 means the peer closed the link. That and a socket error end Serve, so Run reconnects.
        // Any other negative result just loops, which keeps the stream driven while no command
        // arrives.
        if (n == 0 || n == platform::kSocketError)
            return;
        // While silent, received bytes are thrown away, so those commands are never handled, not
        // even after silence ends.
        if (n > 0 && !m_bSilent.load())
            m_inbox.insert(m_inbox.end(), buffer, buffer + n);
        // During a stall no commands or samples are handled, while received bytes keep piling up
        // in m_inbox.
        if (Stalled())
            continue;
        // A case sends what it buffered through a stall before it reads the
        // commands that waited meanwhile (a stop among them).
        const bool stallEnded = std::exchange(m_bBacklogDue, false);
        if (stallEnded && m_bStreaming.load() && !m_bSilent.load())
            StreamDueSamples();
        if ((n > 0 || stallEnded) && !m_bSilent.load())
            HandleCommands();
        if (m_bStreaming.load() && !m_bSilent.load())
            StreamDueSamples();
    }
}

double CCaseSimulator::RunSeconds() const {
    return static_cast<double>(NowUs() - m_nEdgeClockUs) / 1e6;
}

bool CCaseSimulator::DropDue() {
    const NetworkEdges& edges = m_options.edges;
    std::int64_t awayUs = 0;
    // A DropFor request waits until the case streams and may recur. The NetworkEdges drop happens
    // once per run, when RunSeconds reaches dropAt.
    if (m_bStreaming.load() && m_nDropRequestUs.load() > 0) {
        awayUs = m_nDropRequestUs.exchange(0);
    } else if (m_bDropDone || !m_bStreaming.load() || edges.dropAt < 0.0 || RunSeconds() < edges.dropAt) {
        return false;
    } else {
        m_bDropDone = true;
        awayUs = std::llround(edges.dropFor * 1e6);
    }
    // The return time and m_bResumeRun make WaitBeforeReconnect wait until then and let the next
    // start pick up the run.
    m_nReturnUs = NowUs() + awayUs;
    m_bResumeRun = true;
    return true;
}

bool CCaseSimulator::Stalled() {
    const NetworkEdges& edges = m_options.edges;
    // A Stall request is taken on any call, streaming or not. The edge stall is taken once per
    // run.
    std::int64_t stallUs = m_nStallRequestUs.exchange(0);
    if (!m_bStallDone && m_bStreaming.load() && edges.stallAt >= 0.0 && RunSeconds() >= edges.stallAt) {
        m_bStallDone = true;
        stallUs = std::llround(edges.stallFor * 1e6);
    }
    if (stallUs > 0) {
        m_nStallEndUs = NowUs() + stallUs;
        // Marks the backlog, so Serve sends the held samples the moment the stall ends, before any
        // waiting command.
        m_bBacklogDue = true;
    }
    return NowUs() < m_nStallEndUs;
}

void CCaseSimulator::HandleCommands() {
    std::size_t p = 0;
    while (m_inbox.size() - p >= kCaseFrameOverhead) {
        if (m_inbox[p] != 0x55 || m_inbox[p + 1] != 0xAA) {
            ++p; // not a frame start: skip a byte
            continue;
        }
        // Short frames carry 0 at offset 5, so one rule reads both lengths.
        const std::size_t n = m_inbox[p + 5] * 256u + m_inbox[p + 7];
        // For example, byte 5 = 1 and byte 7 = 2 give a 258-byte payload. Until it and the
        // overhead have fully arrived, the scan stops and the bytes wait for the next read.
        if (m_inbox.size() - p < n + kCaseFrameOverhead)
            break;
        HandleCommand(std::vector<std::uint8_t>(m_inbox.begin() + p + 8, m_inbox.begin() + p + 8 + n));
        p += n + kCaseFrameOverhead;
    }
    // Consumed and skipped bytes are erased in one step after the scan; an incomplete frame stays
    // at the front.
    m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(p));
}

void CCaseSimulator::HandleCommand(const std::vector<std::uint8_t>& payload) {
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        // Every payload is recorded before dispatch, including ones too short to carry a command.
        m_commands.push_back(payload);
    }
    if (payload.size() < 2)
        return;
    const std::uint8_t op0 = payload[0], op1 = payload[1];
    if (op0 == 2 && op1 == 11) {
        SendReply(BuildCaseInfoReply(m_options.caseNo, m_options.modules, m_options.version));
    } else if (op0 == 2 && op1 == 3) {
        SendReply(BuildChannelInfoReply(m_options.modules));
    } else if (op0 == 8 && (op1 == 0 || op1 == 5)) {
        // Lead-wire or self-test readings, read back after the wait.
        SendReply(BuildTestDataReply(m_options.modules, op1 == 0 ? 3 : 4));
    } else if (op0 == 8 && op1 == 3) {
        // No acknowledgement: the stream itself answers a start.
        StartStream(payload);
    } else if (op0 == 11 && op1 == 1) {
        // Clearing the resume flag and the run's clock makes the next start begin a new run.
        m_bStreaming = false;
        m_bResumeRun = false;
        m_nRunStartUs = 0;
        SendAck(op0, op1);
    } else if (op0 == 6 && op1 == 5 && payload.size() >= 3) {
        m_nDataMode = payload[2];
    } else if (op0 == 6 && op1 == 3 && payload.size() >= 4) {
        // Masking keeps both indices in range: slot 0..7, channel 0..15.
        m_moduleChannel[payload[2] & 7] = payload[3] & 15;
    } else if (op0 == 2 && (op1 == 0xF0 || op1 == 0xF1 || op1 == 0xF2)) {
        ServeNetParams(payload);
    } else if (op0 == 16 || op0 == 3) {
        // Commands beginning 16 or 3 are only acknowledged. Any command not matched above is
        // recorded and left unanswered.
        SendAck(op0, op1);
    }
}

void CCaseSimulator::StartStream(const std::vector<std::uint8_t>& payload) {
    // The data stream is the start command's answer.
    const double commanded = m_options.followCommandedRate ? CommandedRate(payload) : 0.0;
    const double rate = commanded > 0.0 ? commanded : m_options.rate;
    // A start soon after a drop's return picks up the run the case was in:
    // its clock went on while the link was down.
    constexpr std::int64_t kResumeWindowUs = 10'000'000;
    // exchange clears the resume flag whichever way this goes. A resume also needs an unchanged
    // rate and a start within 10 s of the return.
    if (std::exchange(m_bResumeRun, false) && rate == m_dStreamRate.load() &&
        NowUs() - m_nReturnUs < kResumeWindowUs) {
        m_dLastStartWay = StartWay();
        // Counted from the old stream start: 30.5 s at 100 Hz gives moment 3050, so the samples of
        // the time away are never sent. max keeps the index from going back.
        const double elapsed = static_cast<double>(NowUs() - m_nStreamStartUs) / 1e6;
        m_dStartMoment = elapsed * rate;
        m_nNextSample = std::max<std::int64_t>(m_nNextSample, std::llround(m_dStartMoment.load()));
        m_bStreaming = true;
        return;
    }
    m_dStreamRate = rate;
    m_nNextSample = 0;
    m_dLastStartWay = StartWay();
    // With streamLagMs the start lies in the future, and StreamDueSamples sends nothing until it
    // is reached.
    m_nStreamStartUs = NowUs() + std::int64_t{m_options.streamLagMs} * 1000;
    const bool runGoesOn = m_options.runClock && m_nRunStartUs != 0;
    if (m_options.runClock) {
        if (m_nRunStartUs == 0)
            m_nRunStartUs = m_nStreamStartUs;
        // The first sample is the run's moment of the start's arrival.
        m_dStartMoment = static_cast<double>(m_nStreamStartUs - m_nRunStartUs) * m_dStreamRate.load() / 1e6;
        m_nNextSample = std::llround(m_dStartMoment.load());
        // Moving the start back by those samples' time makes StreamDueSamples count from sample
        // 250 rather than from 0.
        m_nStreamStartUs -=
            static_cast<std::int64_t>(static_cast<double>(m_nNextSample) / m_dStreamRate.load() * 1e6);
    }
    // A new run restarts the edges' clock and re-arms the once-a-run drop and stall.
    if (!runGoesOn) {
        m_dFirstStartWay = m_dLastStartWay.load();
        m_nEdgeClockUs = NowUs();
        m_bDropDone = false;
        m_bStallDone = false;
        m_nStallEndUs = 0;
    }
    m_bStreaming = true;
}

double CCaseSimulator::StartWay() const {
    // Wall-clock seconds from the arrival stamp of the last bytes read until now; 0 while no stamp
    // exists.
    return m_nBytesInNs > 0 ? static_cast<double>(WallClockNs() - m_nBytesInNs) / 1e9 : 0.0;
}

std::vector<std::uint8_t> CCaseSimulator::GetNetParams() {
    std::lock_guard<std::mutex> lock(m_commandMutex);
    return m_netParams;
}

void CCaseSimulator::ServeNetParams(const std::vector<std::uint8_t>& p) {
    std::vector<std::uint8_t> reply;
    {
        std::lock_guard<std::mutex> lock(m_commandMutex);
        // Write blocks: bytes 0-1 carry the command, the rest as the program built them.
        const auto copy = [&](std::size_t from, std::size_t count, std::size_t to) {
            // Stops at the payload's end, so a short write changes fewer bytes. Every target lies
            // inside the 90-byte block.
            for (std::size_t i = 0; i < count && from + i < p.size(); ++i)
                m_netParams[to + i] = p[from + i];
        };
        if (p[1] == 0xF1) {
            copy(3, 4, 0);   // gateway
            copy(7, 4, 4);   // subnet mask
            copy(11, 6, 8);  // MAC
            copy(17, 4, 14); // address
        } else if (p[1] == 0xF2) {
            copy(4, 2, 18);  // port
            copy(6, 4, 34);  // destination address
            copy(10, 2, 66); // destination port
            copy(12, 1, 82); // work mode
        }
        // The reply is the raw block, unframed. A length of 0 or below yields an empty reply,
        // which SendReply does not send.
        const int length = std::min(m_nNetReplyLength.load(), kNetParamSize);
        reply.assign(m_netParams.begin(), m_netParams.begin() + std::max(length, 0));
    }
    SendReply(reply);
}

void CCaseSimulator::SendReply(const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty())
        m_stream.SendAll(bytes.data(), bytes.size(), 3000);
}

void CCaseSimulator::SendAck(std::uint8_t op0, std::uint8_t op1) {
    SendReply(Framed({op0, op1}));
}

void CCaseSimulator::StreamDueSamples() {
    const double elapsed = static_cast<double>(NowUs() - m_nStreamStartUs) / 1e6;
    if (elapsed < 0.0)
        return; // a late stream has not started yet
    // Sample 0 is due at elapsed 0. At 100 Hz and 0.034 s, 3.4 truncates to 3, and +1 makes
    // samples 0..3 due.
    const auto due = static_cast<std::int64_t>(elapsed * m_dStreamRate.load()) + 1;
    if (due <= m_nNextSample)
        return;
    const NetworkEdges& edges = m_options.edges;
    std::vector<std::uint8_t> out;
    for (; m_nNextSample < due; ++m_nNextSample) {
        // Skipped samples still advance m_nNextSample, so the next unit's counter shows the gap.
        if (m_nNextSample >= edges.lostFrom && m_nNextSample < edges.lostFrom + edges.lostCount)
            continue; // lost on the way: the counter jumps past it
        if (m_nLoseSamples.load() > 0) {
            --m_nLoseSamples;
            continue;
        }
        // Data-frame mode leaves the generator follower unused.
        if (m_nDataMode == 2) {
            AppendDataFrame(out, m_options.caseNo, m_options.modules, m_moduleChannel, m_nNextSample,
                            m_options.sine);
        } else {
            for (int slot = 0; slot < m_options.modules; ++slot)
                AppendUnit(out, m_options.caseNo, slot, m_nNextSample, m_options.version, m_options.sine,
                           m_follower.Follows(slot) ? &m_follower.Values() : nullptr);
        }
    }
    // m_nSamplesSent takes the next index, so lost samples count among those sent.
    if (m_stream.SendAll(out.data(), out.size(), 3000)) {
        m_nStreamBytesSent += static_cast<std::int64_t>(out.size());
        m_nSamplesSent = m_nNextSample;
    }
}

void CCaseSimulator::SendFaultSample(Fault fault) {
    std::vector<std::uint8_t> out;
    // Fault samples use m_nNextSample without advancing it, so the regular stream later sends that
    // index again.
    if (fault == Fault::Malformed) {
        // A group whose units carry slot 63, stray bytes and a wrong frame.
        for (int slot = 0; slot < m_options.modules; ++slot) {
            AppendUnit(out, m_options.caseNo, slot, m_nNextSample, m_options.version, m_options.sine);
            // In a 56-byte unit the slot byte lies 49 bytes before the end (56 − 7), so this
            // overwrites the slot of the unit just appended.
            out[out.size() - 49] = 63;
        }
        out.insert(out.end(), {0x13, 0x37, 0x55});
        const auto bad = Framed({7, 2, 0, 1, 2, 3});
        out.insert(out.end(), bad.begin(), bad.end());
    } else if (fault == Fault::Truncated) {
        AppendUnit(out, m_options.caseNo, 0, m_nNextSample, m_options.version, m_options.sine);
        // Keeps 30 of 56 bytes: the 8-byte head, seven full channels and one byte of the eighth.
        out.resize(30);
    }
    m_stream.SendAll(out.data(), out.size(), 3000);
}
