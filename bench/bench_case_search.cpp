// Wall time of a case search with 4 and with 32 simulated cases of 8
// modules over loopback: the transport's search, the channel-information
// read of every case into the channel information file, and the channel
// coefficients the search command computes from it. The protocol's waits
// run on every case's own thread, so 32 cases take about as long as 4.
// Also the search of 4 cases while connections are held that never say a
// word, and the process's resident memory over its searches.
#include "SimulatedCases.h"

#include "acquisition/CaseProgramHost.h"
#include "acquisition/CaseSearch.h"
#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/NetComm.h"
#include "model/CaseTables.h"
#include "model/ValueConversion.h"
#include "platform/Message.h"
#include "platform/Profile.h"
#include "platform/Socket.h"
#include "tests/FakeHosts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int kModules = 8;

struct SearchHost : CaseProgramHost {
    std::string folder;
    std::string GetProgramFolder() override { return folder; }
    void WriteLogFile(const std::string&, const std::string&) override {}
};

struct Owner : platform::MessageTarget {
    platform::LRESULT WindowProc(platform::UINT, platform::WPARAM, platform::LPARAM) override { return 0; }
};

// The search command's host: no project open, no window to ask or to
// refresh (the found cases are not shown, as for a remote client's search).
struct CommandHost : FakeCaseSearchHost {
    CCommBase* comm = nullptr;
    CCommBase* GetComm() override { return comm; }
    int GetProjectState() override { return 0; }
    bool IsRemoteRequest() override { return true; }
};

// Resident memory of this process, MB.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// The transport listening on a free port, with the simulated cases linked.
class LinkedCases {
public:
    explicit LinkedCases(int cases) : m_nCases(cases) {
        platform::SetUiThread();
        m_host.folder = std::filesystem::temp_directory_path().string() + "/bench_case_search_" +
                        std::to_string(getpid());
        bench::WriteCaseMap(m_host.folder, cases);
        g_ChanInfo.SetParamFileName(m_host.folder + "/ChanInfo.ini");
        m_comm = std::make_unique<CNetComm>(&m_host, 0);
        m_comm->CreateProtocol(3, &m_host);
    }
    ~LinkedCases() {
        m_simulators.Stop();
        m_comm.reset();
        std::filesystem::remove_all(m_host.folder);
    }
    // False (the benchmark skipped with the reason) when a case did not link.
    bool Link(benchmark::State& state) {
        if (!m_comm->SetOwner(m_owner.GetSafeHwnd()) ||
            !m_simulators.Start(m_nCases, kModules, 100.0, m_comm->GetDriver().GetListenPort())) {
            state.SkipWithError("the simulated cases could not be started");
            return false;
        }
        platform::PumpMessagesFor(10000, [&] { return m_comm->GetDriver().GetLinkCount() == m_nCases; });
        if (m_comm->GetDriver().GetLinkCount() != m_nCases) {
            state.SkipWithError("not every simulated case linked");
            return false;
        }
        return true;
    }
    // One search as the search command runs it, its steps' seconds added to
    // the three; false (the benchmark skipped) when a module was not found.
    bool Search(benchmark::State& state, double& find, double& read, double& coefs) {
        const double begin = bench::WallSeconds();
        if (m_comm->FindCases() != m_nCases * kModules) {
            state.SkipWithError("the search did not find every module");
            return false;
        }
        const double found = bench::WallSeconds();
        m_comm->ReadChannelInfo();
        const double informed = bench::WallSeconds();
        for (int slot = 0; slot < g_nCaseCount; ++slot)
            for (int channel = 0; channel < CHANNELS_PER_MODULE; ++channel)
                m_comm->GetProtocol()->ComputeChannelCoefs(g_CaseList[slot] * CHANNELS_PER_MODULE + channel);
        find += found - begin;
        read += informed - found;
        coefs += bench::WallSeconds() - informed;
        return true;
    }
    // The search command as the user gives it (the stop of the cases, the
    // search, the channel information, the channel tables and the download
    // of the channel parameters); false (the benchmark skipped) when a
    // module was not found.
    bool SearchCommand(benchmark::State& state) {
        CommandHost host;
        host.comm = m_comm.get();
        CCaseSearch search(&host);
        search.OnDetectCase();
        if (g_nCaseCount != m_nCases * kModules) {
            state.SkipWithError("the search command did not find every module");
            return false;
        }
        return true;
    }
    // Connects a peer from the address that never says a word; true once
    // the transport has taken it.
    bool HoldSilentPeer(const std::string& address) {
        m_peers.emplace_back();
        if (!m_peers.back().Connect("127.0.0.1", m_comm->GetDriver().GetListenPort(), 3000, address))
            return false;
        platform::PumpMessagesFor(3000, [&] { return m_comm->GetDriver().FindLinkByAddress(address) >= 0; });
        return m_comm->GetDriver().FindLinkByAddress(address) >= 0;
    }

private:
    int m_nCases;
    SearchHost m_host;
    Owner m_owner;
    std::unique_ptr<CNetComm> m_comm;
    bench::SimulatedCases m_simulators;
    std::vector<platform::TcpStream> m_peers;
};

void SetStepCounters(benchmark::State& state, double find, double read, double coefs) {
    // Seconds of each step of one search: the search for the modules, the
    // channel-information read and the coefficients.
    const double n = std::max<double>(1, double(state.iterations()));
    state.counters["find_s"] = find / n;
    state.counters["read_s"] = read / n;
    state.counters["coefs_s"] = coefs / n;
}

void BM_CaseSearch(benchmark::State& state) {
    const int cases = static_cast<int>(state.range(0));
    LinkedCases linked(cases);
    if (!linked.Link(state))
        return;
    double find = 0, read = 0, coefs = 0;
    for (auto _ : state) {
        if (!linked.Search(state, find, read, coefs))
            break;
    }
    SetStepCounters(state, find, read, coefs);
    state.counters["cases"] = cases;
}
BENCHMARK(BM_CaseSearch)
    ->Arg(4)
    ->Arg(32)
    ->Arg(12)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The search command with 4 cases, five times, while (arg) connections are
// held that never say a word, each from its own address (127.0.1.x,
// 127.0.2.x), connected after a first search of the cases, as peers that
// come while the program runs. Resident memory before the first timed
// search, after it and after the last (rss_*_MB), and its growth a search
// after the first.
void BM_SearchWithSilentPeers(benchmark::State& state) {
    constexpr int kCases = 4;
    const int peers = static_cast<int>(state.range(0));
    LinkedCases linked(kCases);
    if (!linked.Link(state) || !linked.SearchCommand(state))
        return;
    for (int i = 0; i < peers; ++i) {
        const std::string address =
            "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        if (!linked.HoldSilentPeer(address)) {
            state.SkipWithError("a silent peer could not connect");
            return;
        }
    }
    const double before = ResidentMegabytes();
    double first = before, firstSeconds = 0, lastSeconds = 0;
    int searches = 0;
    for (auto _ : state) {
        const double begin = bench::WallSeconds();
        if (!linked.SearchCommand(state))
            break;
        lastSeconds = bench::WallSeconds() - begin;
        if (++searches == 1) {
            firstSeconds = lastSeconds;
            first = ResidentMegabytes();
        }
    }
    const double last = ResidentMegabytes();
    // The connections that leave a search unanswered are closed 10 s after
    // it: the first search is the one with every peer held.
    state.counters["first_s"] = firstSeconds;
    state.counters["last_s"] = lastSeconds;
    state.counters["peers"] = peers;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_first_MB"] = first;
    state.counters["rss_last_MB"] = last;
    state.counters["MB_per_later_search"] = searches > 1 ? (last - first) / (searches - 1) : 0.0;
}
BENCHMARK(BM_SearchWithSilentPeers)
    ->Arg(0)
    ->Arg(200)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
