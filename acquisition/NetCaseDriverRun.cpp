// Network case driver: start and stop of runs, the processing thread that
// assembles sample sets from all links, and the link watchdog.
#include "acquisition/NetCaseDriver.h"

#include "acquisition/SamplingMessages.h"

#include "platform/DebugLog.h"
#include "platform/Time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

namespace {

std::string TimeText() {
    return platform::FormatLogTimeStamp();
}

// Waits for a worker that may be sending to the user-interface thread: the
// waiter keeps delivering messages meanwhile, and a send still waiting after
// the time is cancelled by closing the worker's relay.
void JoinDelivering(std::thread& thread, const std::atomic<bool>& finished, COwnerRelaySlot& relay) {
    if (!thread.joinable())
        return;
    for (int waited = 0; waited < 2000 && !finished.load(); waited += 5) {
        platform::PumpMessages();
        platform::Sleep(5);
    }
    relay.Close();
    thread.join();
}

} // namespace

// ---- Runs --------------------------------------------------------------------

int CNetCaseDriver::CreateSampleDataFile() {
    Trace("Sample", "创建采样数据文件");
    const int mode = m_nSampleMode.load();
    const auto links = SnapshotLinks();
    if (mode == 2 || mode == 7) {
        for (auto& link : links)
            link->OpenCaseFiles();
    }
    g_bStartGate = 0;
    g_nStartGateArrivals = 0;
    g_dRunStartDate = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // A stop from here on keeps every start that has not gone out from going.
        for (auto& link : links)
            link->ArmStart();
        m_startThreads = StartCaseThreads(CManageThread::kStartSampling, 10);
    }
    g_bStopProcessing = 1;
    m_pSampleSignal->Notify();
    return 1;
}

int CNetCaseDriver::FlushCaseData(int close) {
    for (auto& link : SnapshotLinks()) {
        if (close)
            link->CloseCaseFiles();
        else
            link->WriteGatheredSamples();
    }
    return 1;
}

std::int32_t CNetCaseDriver::HoldRunMoment(const std::vector<std::shared_ptr<CCaseLink>>& links,
                                           std::vector<std::unique_lock<std::mutex>>& held) {
    // The cases' samples are counted from the run's start, sample n of every
    // case being one moment, so the link that has counted the most sets the
    // run's newest moment, and none counts past it while all are held. Only
    // the thread of a pause or a stop ever holds more than one link.
    held.reserve(links.size());
    std::int32_t at = 0;
    for (auto& link : links) {
        held.push_back(link->HoldDispatch());
        if (link->GetModuleCount() > 0)
            at = std::max(at, link->SamplesSinceStartLocked());
    }
    return at;
}

void CNetCaseDriver::PauseSampling(bool paused) {
    // Every case pauses or goes on at the run's newest moment.
    const auto links = SnapshotLinks();
    std::vector<std::unique_lock<std::mutex>> held;
    const std::int32_t at = HoldRunMoment(links, held);
    for (auto& link : links) {
        link->PauseAtLocked(paused, at);
        link->ClearLatestSamples();
    }
}

void CNetCaseDriver::RequestSampleData() {
    for (auto& link : SnapshotLinks())
        link->ClearLatestSamples();
    m_PolledCases.assign(CCaseLink::kMaxCaseNo + 1, 0);
}

bool CNetCaseDriver::PollSampleData(CaseSampleBlock blocks[kModuleCount]) {
    // The cases' samples come at their own times (an averaged one every few
    // seconds at a low rate): a case's sample, once taken, stays in the set
    // while the others are awaited, rather than wait again for all at once.
    if (m_PolledCases.size() != static_cast<std::size_t>(CCaseLink::kMaxCaseNo + 1))
        m_PolledCases.assign(CCaseLink::kMaxCaseNo + 1, 0);
    bool all = true;
    for (auto& link : SnapshotLinks()) {
        if (link->GetModuleCount() == 0 || link->IsLeftOutOfRun())
            continue;
        const int caseNo = link->GetCaseNo();
        if (caseNo < 0 || caseNo > CCaseLink::kMaxCaseNo || m_PolledCases[static_cast<std::size_t>(caseNo)])
            continue;
        CaseSampleBlock latest[8];
        if (link->GetLatestSample(latest))
            m_PolledCases[static_cast<std::size_t>(caseNo)] = 1;
        else
            all = false;
        std::int32_t list[CCaseLink::kMaxModules];
        const int modules = link->CopyModuleList(list);
        for (int k = 0; k < modules; ++k)
            blocks[caseNo * 8 + list[k]] = latest[list[k]];
    }
    return all;
}

void CNetCaseDriver::DisconnectAll() {
    for (auto& link : SnapshotLinks())
        link->ShutdownSocket();
}

// ---- Processing thread -------------------------------------------------------

void CNetCaseDriver::StartProcessingThread() {
    if (m_processing.joinable())
        return;
    m_bStopProcessingThread = 0;
    m_bProcessingDone = false;
    m_processingRelay.Open(m_hOwner);
    m_processing = std::thread([this] { ProcessingThread(); });
}

void CNetCaseDriver::StopProcessingThread() {
    m_bStopProcessingThread = 1;
    m_pSampleSignal->Notify();
    JoinDelivering(m_processing, m_bProcessingDone, m_processingRelay);
}

void CNetCaseDriver::ProcessingThread() {
    // The thread sleeps until a link tells it that a set may be ready (or
    // the run's processing begins, or the thread is stopped). Cycles are
    // spaced by the time the run takes for a cycle's 50 sets, 10 to 100 ms
    // (a live view repaints ten times a second at most), so that a set is
    // delivered with the others of its time rather than one call each, and
    // the links' batches, which come at their own times, wake the thread
    // once a spacing rather than one by one. A cycle that took the most sets
    // may have left more waiting, and the next one follows at once. A change
    // that reaches the thread by no call is looked at within a second.
    using Clock = std::chrono::steady_clock;
    constexpr auto kLongestSleep = std::chrono::seconds(1);
    Clock::time_point lastSkipLog = Clock::now() - std::chrono::seconds(1);
    std::int64_t loggedSkipped = 0;
    std::uint64_t seen = m_pSampleSignal->Generation();
    bool delivering = false;
    while (!m_bStopProcessingThread.load()) {
        if (g_bStopProcessing.load() != 1) {
            seen = m_pSampleSignal->WaitPast(seen, Clock::now() + kLongestSleep);
            continue;
        }
        const Clock::time_point cycleStart = Clock::now();
        seen = m_pSampleSignal->Generation();
        const int delivered = ProcessCycle();
        // The windows hear of a busy run's cycles spaced out; once the sets
        // stop coming they take at once whatever still waits for them.
        if (delivered > 0)
            delivering = true;
        else if (std::exchange(delivering, false))
            platform::PostMessage(m_hOwner, sampling_msg::kShowLiveSets, 0, 0);
        const Clock::time_point now = Clock::now();
        const std::int64_t skipped = GetSkippedSets();
        if (skipped < loggedSkipped)
            loggedSkipped = 0; // a new run
        if (skipped > loggedSkipped && now - lastSkipLog >= std::chrono::seconds(1)) {
            char line[128];
            std::snprintf(line, sizeof line, "实时处理跳过%lld组采样数据(共%lld组) %s",
                          static_cast<long long>(skipped - loggedSkipped), static_cast<long long>(skipped),
                          TimeText().c_str());
            Trace("Sample", line);
            loggedSkipped = skipped;
            lastSkipLog = now;
        }
        if (delivered >= kMaxSetsPerCycle)
            continue;
        // The spacing first: the calls that come meanwhile (and during the
        // cycle) end the wait at once, so a busy run wakes once a cycle.
        std::this_thread::sleep_until(cycleStart + CycleSpacing());
        seen = m_pSampleSignal->WaitPast(seen, Clock::now() + kLongestSleep);
    }
    m_bProcessingDone = true;
}

std::chrono::milliseconds CNetCaseDriver::CycleSpacing() const {
    const double ms = 1000.0 * kMaxSetsPerCycle / std::max(1.0f, m_fFactor.load());
    return std::chrono::milliseconds(static_cast<int>(std::clamp(ms, 10.0, 100.0)));
}

int CNetCaseDriver::ProcessCycle() {
    const auto links = SnapshotLinks();
    const int sets = CountReadySets(links);
    if (sets <= 0)
        return 0;
    PeekCycle(links, sets);
    DeliverCycle();
    return sets;
}

std::int64_t CNetCaseDriver::GetSkippedSets() {
    std::int64_t most = 0;
    for (auto& link : SnapshotLinks())
        most = std::max(most, link->SkippedSampleCount());
    return most;
}

int CNetCaseDriver::CountReadySets(const std::vector<std::shared_ptr<CCaseLink>>& links) {
    // Sample n of every case is one moment: the links number their queued
    // samples from the run's start. A set is taken where every case that
    // delivers holds its sample; the samples of moments another case no
    // longer holds (it refused them to a full queue, or it came back after
    // a drop) are dropped, so that no set mixes moments. A live case that
    // has not delivered yet is waited for, however far behind it streams.
    std::int64_t first = INT64_MIN, end = INT64_MAX;
    bool any = false;
    for (auto& link : links) {
        const CaseSampleQueue::Span span = link->QueuedSpan();
        if (span.count == 0) {
            if (link->IsReceiving() && link->IsAlive())
                return 0;
            continue;
        }
        any = true;
        first = std::max(first, span.first);
        end = std::min(end, span.first + span.count);
    }
    if (!any)
        return 0;
    // A full queue refuses samples, each from its own moment: once a full
    // queue's head lies behind the newest head, dropping up to the latest
    // head would only meet the next refused stretch, cycle after cycle,
    // while nothing is shown. The queues start again from the samples that
    // come next, which all cases hold. A full queue that holds the newest
    // head is kept: the cases behind it, still queueing, stream up to its
    // moments, however far behind their links read. (Without a full queue
    // the cases only read at their own times: dropping up to the latest
    // head lines them up.)
    const auto fullBehind = [first](const std::shared_ptr<CCaseLink>& link) {
        return link->QueuedSampleCount() >= CCaseLink::kSampleQueueLimit && link->QueuedSpan().first < first;
    };
    if (end <= first && std::any_of(links.begin(), links.end(), fullBehind))
        first = INT64_MAX;
    for (auto& link : links)
        link->DropSamplesBefore(first);
    if (first == INT64_MAX)
        return 0;
    m_nCycleFirst = first;
    return static_cast<int>(std::clamp<std::int64_t>(end - first, 0, kMaxSetsPerCycle));
}

void CNetCaseDriver::PeekCycle(const std::vector<std::shared_ptr<CCaseLink>>& links, int sets) {
    // The cycle's sets are read where the links queued them; the links' runs
    // stay queued (and their storage held) until the sets are delivered.
    if (m_MissingRun.empty())
        m_MissingRun.assign(kMaxSetsPerCycle, CCaseLink::MissingBlock());
    m_nCycleLinks = 0;
    m_Cuts.assign({0, sets});
    for (auto& link : links) {
        const int modules = link->GetModuleCount();
        const int caseNo = link->GetCaseNo();
        if (modules == 0 || caseNo < 0 || caseNo > CCaseLink::kMaxCaseNo)
            continue;
        if (m_CycleLinks.size() <= m_nCycleLinks)
            m_CycleLinks.emplace_back();
        CycleLink& cycle = m_CycleLinks[m_nCycleLinks++];
        cycle.link = link.get();
        cycle.modules = std::min(modules, static_cast<int>(cycle.units.size()));
        std::int32_t list[CCaseLink::kMaxModules];
        link->CopyModuleList(list);
        for (int k = 0; k < cycle.modules; ++k)
            cycle.units[k] = list[k] >= 0 && list[k] < 8 ? caseNo * 8 + list[k] : -1;
        cycle.runs.clear();
        int s = 0;
        const auto take = [&](const CaseSampleQueue::Run& run, const CaseSampleQueue::Storage& storage) {
            cycle.runs.push_back(CycleRun{run, s});
            m_HeldStorage.push_back(storage);
            m_Cuts.push_back(s);
            s += run.samples;
        };
        const CaseSampleQueue::Span span = link->QueuedSpan();
        const int count = span.first == m_nCycleFirst ? std::min(sets, span.count) : 0;
        cycle.peeked = link->PeekSampleRuns(count, take, cycle.generation);
        m_Cuts.push_back(s); // a set the queue lacks has no readings of this case
    }
    std::sort(m_Cuts.begin(), m_Cuts.end());
    m_Cuts.erase(std::unique(m_Cuts.begin(), m_Cuts.end()), m_Cuts.end());
    while (!m_Cuts.empty() && m_Cuts.back() > sets)
        m_Cuts.pop_back();
}

void CNetCaseDriver::DeliverCycle() {
    // A continuous run takes the cycle in stretches that each lie within one
    // queued batch of every case: the modules' blocks are handed where they
    // are. The other modes average or pick from the cycle's sets as a
    // whole, so they get them in one piece, gathered.
    const platform::UINT message = SetsMessage();
    const platform::HWND target = m_processingRelay.Target(m_hOwner);
    const CaseSampleBlock* arrays[kModuleCount];
    m_NextRun.assign(m_nCycleLinks, 0);
    const bool whole = message != kContinuousSetsMessage && m_Cuts.size() > 2;
    if (whole && m_SetStorage.empty())
        m_SetStorage.resize(static_cast<std::size_t>(kModuleCount) * kMaxSetsPerCycle);
    for (std::size_t cut = 0; message != 0 && cut + 1 < m_Cuts.size(); ++cut) {
        const int from = m_Cuts[cut];
        const int count = m_Cuts[cut + 1] - from;
        StretchArrays(from, arrays);
        if (!whole) {
            m_nDeliveredFirst = m_nCycleFirst + from;
            const platform::WPARAM more = cut + 2 < m_Cuts.size() ? kMoreStretches : 0;
            platform::SendMessage(target, message, static_cast<platform::WPARAM>(count) | more,
                                  reinterpret_cast<platform::LPARAM>(arrays));
            continue;
        }
        for (int i = 0; i < kModuleCount; ++i)
            std::copy_n(arrays[i], count,
                        m_SetStorage.data() + static_cast<std::size_t>(i) * kMaxSetsPerCycle + from);
    }
    if (whole && message != 0) {
        m_nDeliveredFirst = m_nCycleFirst;
        for (int i = 0; i < kModuleCount; ++i)
            arrays[i] = m_SetStorage.data() + static_cast<std::size_t>(i) * kMaxSetsPerCycle;
        platform::SendMessage(target, message, static_cast<platform::WPARAM>(m_Cuts.back()),
                              reinterpret_cast<platform::LPARAM>(arrays));
    }
    for (std::size_t i = 0; i < m_nCycleLinks; ++i)
        m_CycleLinks[i].link->DropPeekedSamples(m_CycleLinks[i].peeked, m_CycleLinks[i].generation);
    m_HeldStorage.clear();
}

void CNetCaseDriver::StretchArrays(int from, const CaseSampleBlock** arrays) {
    std::fill(arrays, arrays + kModuleCount, m_MissingRun.data());
    for (std::size_t i = 0; i < m_nCycleLinks; ++i) {
        const CycleLink& cycle = m_CycleLinks[i];
        std::size_t& r = m_NextRun[i];
        while (r < cycle.runs.size() && cycle.runs[r].start + cycle.runs[r].run.samples <= from)
            ++r;
        if (r == cycle.runs.size())
            continue;
        const CycleRun& run = cycle.runs[r];
        for (int k = 0; k < cycle.modules && k < run.run.modules; ++k) {
            if (cycle.units[k] >= 0)
                arrays[cycle.units[k]] = run.run.Module(k) + (from - run.start);
        }
    }
}

platform::UINT CNetCaseDriver::SetsMessage() const {
    switch (m_nSampleMode.load()) {
    case 4:
    case 5:
        return 0x867;
    case 2:
    case 7:
        return kContinuousSetsMessage;
    case 1:
        return 0x869;
    case 0:
        return 0x86A;
    case 3:
        return 0x86B;
    default:
        return 0;
    }
}

// ---- Watchdog ----------------------------------------------------------------

void CNetCaseDriver::StartWatchdog() {
    if (m_watchdog.joinable())
        return;
    m_bWatchRun = 1;
    m_bWatchdogDone = false;
    m_watchRelay.Open(m_hOwner);
    m_watchdog = std::thread([this] { WatchdogThread(); });
}

void CNetCaseDriver::StopWatchdog() {
    m_bWatchRun = 0;
    m_pLinkEvents->Wake();
    JoinDelivering(m_watchdog, m_bWatchdogDone, m_watchRelay);
}

void CNetCaseDriver::SetWatchdogPeriod(int milliseconds) {
    m_nWatchPeriodMs = std::max(1, milliseconds);
    for (auto& link : SnapshotLinks())
        link->SetSilenceLimit(m_nWatchPeriodMs.load());
}

void CNetCaseDriver::WatchdogThread() {
    // Sleeps until its period ends, a link drops or comes back, or the stop.
    // An event is looked at a moment later, when the link that signalled it
    // has done what goes with it. A changed period counts from the last look.
    using Clock = std::chrono::steady_clock;
    constexpr int kEventSettleMs = 100;
    int events = m_pLinkEvents->Count();
    Clock::time_point periodStart = Clock::now();
    const auto due = [&] { return periodStart + std::chrono::milliseconds(m_nWatchPeriodMs.load()); };
    while (m_bWatchRun.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due() - Clock::now()).count();
        m_pLinkEvents->Wait(static_cast<int>(std::min<long long>(left, m_nWatchPeriodMs.load())));
        if (m_bWatchRun.load() && m_pLinkEvents->Count() != events && Clock::now() < due())
            platform::Sleep(kEventSettleMs);
        if (!m_bWatchRun.load())
            break;
        const int now = m_pLinkEvents->Count();
        if (Clock::now() >= due()) {
            periodStart = Clock::now();
            events = now;
            WatchCheck();
        } else if (now != events) {
            events = now;
            WatchCheck();
        }
    }
    m_bWatchdogDone = true;
}

void CNetCaseDriver::WatchCheck() {
    const auto links = SnapshotLinks();
    if (links.empty() || m_nProjectState.load() == 2 || g_bLinkWatchEnabled.load() != 1)
        return;
    bool changed = false;
    std::vector<DeadLinkEntry> dead;
    for (auto& link : links) {
        const int alive = link->IsAlive();
        auto [it, added] = m_LinkStates.try_emplace(link->GetAddress(), 1);
        if (it->second != alive)
            changed = true;
        it->second = alive;
        if (!alive)
            dead.push_back({link->GetAddress(), link->GetCaseNo()});
    }
    if (!changed)
        return;
    const platform::HWND target = m_watchRelay.Target(m_hOwner);
    platform::SendMessage(target, kDeadLinks, reinterpret_cast<platform::WPARAM>(&dead), 0);
    platform::SendMessage(target, kLinkStatesChanged, 0, 0);
}
