// Network case driver: the stop of a run, placed at one sample of every
// case, so that every live case's sets end at the same moment and hold every
// sample the case sent before the stop.
#include "acquisition/NetCaseDriver.h"

#include "platform/DebugLog.h"
#include "platform/Time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

int CNetCaseDriver::StopSampling() {
    // Each case is told to stop once it has sent up to the run's end, and
    // the links keep receiving until their case has gone quiet: every sample
    // a case measured before the stop reached it is still on its way; those
    // up to the run's end are stored.
    std::lock_guard<std::mutex> stopping(m_stopMutex);
    auto links = SnapshotLinks();
    // No case starts streaming while the stop is placed.
    for (auto& link : links)
        link->CancelStart();
    const std::vector<std::int32_t> marks = PlaceRunStop(links);
    Trace("Sample", "发送停止命令 " + platform::FormatLogTimeStamp());
    const std::vector<CCaseLink*> stopped = SendStopsAtMarks(links, marks);
    auto lastStop = Clock::now();
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStreamEndMs);
    for (auto& link : links)
        link->WaitStreamEnd(deadline);
    Trace("Sample", "设置停止接收标志 " + platform::FormatLogTimeStamp());
    for (auto& link : links)
        link->SetReceiving(0);
    WaitCaseThreads(m_startThreads, 0, 20);
    // The receive loops have ended: what they queued during their raw
    // worker's last pause is parsed and stored before the files close.
    for (auto& link : links)
        link->ProcessRawQueue();
    Trace("Sample", "设置停止处理标志 " + platform::FormatLogTimeStamp());
    g_bStopProcessing = 0;
    Trace("Sample", "关闭采样数据文件");
    const int mode = m_nSampleMode.load();
    if (mode == 2 || mode == 7) {
        for (auto& link : links)
            link->CloseCaseFiles();
    }
    {
        std::lock_guard<platform::CriticalSection> lock(m_csLinks);
        for (auto& link : m_links) {
            if (std::find(stopped.begin(), stopped.end(), link.get()) == stopped.end()) {
                link->SendSampleStopCmd();
                lastStop = Clock::now();
            }
        }
    }
    // The cases rest half a second after their stop before anything else
    // is asked of them; the wait for their streams' ends counts towards it.
    std::this_thread::sleep_until(lastStop + std::chrono::milliseconds(kStopRestMs));
    return 1;
}

std::vector<std::int32_t> CNetCaseDriver::PlaceRunStop(const std::vector<std::shared_ptr<CCaseLink>>& links) {
    // What a live case sent before the stop may still be on its way (a
    // case's stack holds small segments back until the last are
    // acknowledged), or wait in its socket below the mark its receive loop
    // reads at: it is given time to come, then read and counted, so that
    // the run's end lies past it. Without a stream (the stop before a start
    // or a search) there is nothing to place.
    if (std::none_of(links.begin(), links.end(), [](const auto& link) { return link->IsStreaming(); }))
        return std::vector<std::int32_t>(links.size(), -1);
    platform::Sleep(kStopSettleMs);
    for (auto& link : links)
        link->AskStreamLook();
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStreamLookMs);
    for (auto& link : links) {
        while (link->IsAlive() && !link->HasLookedAtStream() && Clock::now() < deadline)
            platform::Sleep(2);
        link->ProcessRawQueue(); // bytes received and queued before the stop count too
    }
    std::vector<std::unique_lock<std::mutex>> held;
    const std::int32_t at = HoldRunMoment(links, held);
    std::vector<std::int32_t> marks;
    marks.reserve(links.size());
    for (auto& link : links)
        marks.push_back(link->StopAtLocked(at));
    Trace("Sample", "采样结束于第" + std::to_string(at) + "个采样 " + platform::FormatLogTimeStamp());
    return marks;
}

std::vector<CCaseLink*> CNetCaseDriver::SendStopsAtMarks(const std::vector<std::shared_ptr<CCaseLink>>& links,
                                                         const std::vector<std::int32_t>& marks) {
    // A case behind the others still sends its samples up to the run's end
    // before it is told to stop. One that brings nothing more (silent, its
    // connection gone) is stopped as it is, and so is one still short of the
    // end when the wait is over: the run's end pads what it lacks.
    std::vector<CCaseLink*> stopped;
    std::vector<bool> told(links.size(), false);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStreamLookMs);
    for (std::size_t left = links.size(); left > 0;) {
        const bool late = Clock::now() >= deadline;
        for (std::size_t i = 0; i < links.size(); ++i) {
            CCaseLink& link = *links[i];
            if (told[i] || (!late && marks[i] >= 0 && link.IsAlive() &&
                            !link.IsStreamQuietFor(kStopQuietMs) && !link.HasCountedTo(marks[i])))
                continue;
            told[i] = true;
            --left;
            if (link.SendStopWhileReceiving())
                stopped.push_back(&link);
        }
        if (left > 0)
            platform::Sleep(2);
    }
    return stopped;
}
