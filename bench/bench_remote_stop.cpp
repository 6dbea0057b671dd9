// How soon a remote client's stop is obeyed when the client has read none of
// the forwarded data for a while: the program runs a continuous run of
// simulated cases at a high rate, started by the client's QVDAS_STARTSAMPLE;
// the client then stops reading until the data waiting for it have reached
// the server's bound (the server leaves data out for it), and sends
// QVDAS_STOPSAMPLE. Measured from the command's send: until the run's
// sampling ends (the stop reached the frame) and until the client, reading
// again from the send on, has its reply behind the data that waited.
//
// The baseline is the plainest pair doing the same: a server thread on plain
// sockets that fills a client's socket and holds the same amount of data
// unsent in its own outbox, reads the client's command as soon as it comes
// and answers it behind what waits; the client reads again from the send on.
//
// The frame listens on its fixed ports: run it inside its own network
// namespace (unshare -rn) when other programs may hold them.
#include "FrameWithCases.h"
#include "PlainCommandServer.h"
#include "RemoteStopClient.h"

#include "acquisition/DataForwardServer.h"
#include "acquisition/SamplingControl.h"
#include "app/MainFrame.h"
#include "app/QV7411N_NewFrameApp.h"
#include "model/CaseTables.h"
#include "model/RunFlags.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCases = 8;
constexpr int kModules = 8;
constexpr double kRate = 5000.0; // samples a second a case
// Data left out for the client beyond the bound before it stops: an outbox
// that took data like replies would have removed the client by then.
constexpr std::uint64_t kPastTheBound =
    CDataForwardServer::kMaxOutboxBytes - CDataForwardServer::kMaxDataBacklogBytes;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The figures of the stops measured: the milliseconds to the stop's arrival
// (at the frame, or at the plain server) and to the client's reply.
struct StopFigures {
    std::vector<double> arrived, replied;
    std::vector<double> waitingBytes; // read by the client before its reply

    void Report(benchmark::State& state) const {
        const auto put = [&](const char* name, std::vector<double> values) {
            if (values.empty())
                return;
            std::sort(values.begin(), values.end());
            state.counters[std::string(name) + "_median_ms"] = values[values.size() / 2];
            state.counters[std::string(name) + "_max_ms"] = values.back();
            state.counters[std::string(name) + "_min_ms"] = values.front();
        };
        put("arrived", arrived);
        put("replied", replied);
        if (!waitingBytes.empty())
            state.counters["waiting_mb"] = *std::max_element(waitingBytes.begin(), waitingBytes.end()) / 1e6;
    }
};

// The program with its simulated cases and a remote client that has found them.
class RemoteRun {
public:
    bool Start(std::string& error) {
        if (!bench::StartFrameWithCases(m_scratch, m_app, m_frame, m_simulators, kCases, kModules, kRate,
                                        error))
            return false;
        m_server = m_frame->GetRemoteServer();
        if (m_server == nullptr || !m_client.Connect(CDataForwardServer::kDefaultPort) ||
            !m_client.Command("QVDAS_FINDCASE", kRemoteFindCase).received ||
            g_nCaseCount != kCases * kModules)
            return bench::Fail(error, "the client's search did not find every module");
        bench::SetContinuousRun(*m_frame, kRate);
        return true;
    }

    // One run: started by the client, its data left unread up to the bound,
    // then stopped by the client.
    bool StopOnce(StopFigures& figures, std::string& error) {
        if (!m_client.Command("QVDAS_STARTSAMPLE", kRemoteStartSample).received)
            return bench::Fail(error, "the client's start was not answered");
        m_client.StopReading();
        const std::uint64_t leftOut = m_server->GetDataBytesLeftOut();
        if (!ProcessEventsUntil([&] { return m_server->GetDataBytesLeftOut() - leftOut > kPastTheBound; },
                                120000))
            return bench::Fail(error, "the client's outbox never reached its bound");
        const Clock::time_point sent = Clock::now();
        m_client.SendAndReadFor("QVDAS_STOPSAMPLE", kRemoteStopSample);
        if (!ProcessEventsUntil([] { return g_bSampling.load() == 0; }, 60000))
            return bench::Fail(error, "the stop was not obeyed");
        figures.arrived.push_back(MsSince(sent));
        const bench::RemoteReply reply = m_client.WaitReply(60000);
        if (!reply.received)
            return bench::Fail(error, "the stop was not answered");
        figures.replied.push_back(std::chrono::duration<double, std::milli>(reply.at - sent).count());
        figures.waitingBytes.push_back(static_cast<double>(reply.bytesBefore));
        if (!bench::WaitRunEnded(*m_frame, 60000))
            return bench::Fail(error, "the run did not end");
        return true;
    }

    void Stop() {
        m_client.Close();
        m_simulators.Stop();
        bench::CloseFrame(m_app, m_frame);
    }

private:
    ShellScratch m_scratch;
    platform::MessageBoxRecorder m_boxes;
    std::unique_ptr<CQV7411N_NewFrameApp> m_app;
    CMainFrame* m_frame = nullptr;
    CDataForwardServer* m_server = nullptr;
    bench::SimulatedCases m_simulators;
    bench::RemoteStopClient m_client{[] { ProcessEventsUntil([] { return false; }, 5); }};
};

void BM_ProgramStop(benchmark::State& state) {
    EnsureQtApplication();
    RemoteRun run;
    std::string error;
    StopFigures figures;
    bool ok = run.Start(error);
    for (auto _ : state) {
        if (!ok || !run.StopOnce(figures, error))
            break;
    }
    run.Stop();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    figures.Report(state);
}
BENCHMARK(BM_ProgramStop)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain pair: the same amount of data waiting, the command answered at once.
void BM_PlainStop(benchmark::State& state) {
    StopFigures figures;
    for (auto _ : state) {
        bench::PlainCommandServer server(CDataForwardServer::kMaxDataBacklogBytes);
        bench::RemoteStopClient client{[] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }};
        client.StopReading(); // until the command is sent
        if (!server.Listen() || !client.Connect(server.Port()) || !server.AcceptAndFill(20000)) {
            state.SkipWithError("the plain pair did not connect or fill");
            return;
        }
        const Clock::time_point sent = Clock::now();
        client.SendAndReadFor("QVDAS_STOPSAMPLE", kRemoteStopSample);
        const bench::RemoteReply reply = client.WaitReply(60000);
        if (!reply.received || !server.CommandArrived()) {
            state.SkipWithError("the plain pair did not answer");
            return;
        }
        figures.arrived.push_back(
            std::chrono::duration<double, std::milli>(server.ArrivedAt() - sent).count());
        figures.replied.push_back(std::chrono::duration<double, std::milli>(reply.at - sent).count());
        figures.waitingBytes.push_back(static_cast<double>(reply.bytesBefore));
    }
    figures.Report(state);
}
BENCHMARK(BM_PlainStop)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
