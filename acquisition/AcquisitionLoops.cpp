// The loops of the sampling thread for single, timed and event sampling, the
// wait for one sample set, the stop of the acquisition, and the
// balance-acquisition thread.
#include "acquisition/SamplingControl.h"

#include "acquisition/CommBase.h"
#include "acquisition/RunWriteError.h"
#include "model/AppSettings.h"
#include "model/RunFlags.h"
#include "model/ValueConversion.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"

#include <cmath>
#include <cstring>

using namespace sampling_msg;

// Sends one data request, then polls every 100 ms until a set arrives (true), the poll budget runs
// out, or g_bSampling is cleared by a Stop or a failed write (false); with no comm it returns
// false without asking.
bool CSamplingControl::WaitSampleData(CaseSampleBlock* destination, int timeoutMs) {
    CCommBase* comm = m_pHost->GetComm();
    if (!comm)
        return false;
    comm->RequestSampleData();
    // Integer division gives the poll count: 2500 ms gives 25 polls of 100 ms. Below 100 ms the
    // limit is 0, so there is still one poll before the first increment ends the wait.
    const int limit = timeoutMs / 100;
    int polls = 0;
    while (g_bSampling.load()) {
        if (comm->PollSampleData(destination))
            return true;
        platform::Sleep(100);
        if (++polls >= limit)
            return false;
    }
    return false;
}

// Returns the comm's stop result, or 0 when there is no comm.
int CSamplingControl::StopAcquisition() {
    SendText(kAcquisitionStoppingText);
    Log("发采样停止命令");
    CCommBase* comm = m_pHost->GetComm();
    const int result = comm ? comm->StopSampling() : 0;
    // The link is marked free whether or not the stop succeeded or a comm exists.
    g_bLinkBusy = 0;
    SendText(kAcquisitionStoppedText);
    return result;
}

void CSamplingControl::DigitalMerge() {
    ReadDigitalWords();
}

void CSamplingControl::ReportLoopError(const char* text) {
    Log(text);
    SendText(text, 3);
    // The worker goes on at once: a box never holds a run, and a run that
    // nobody attends shows none.
    if (!m_bUnattended.load())
        platform::PostMessageBox(text, g_strAppTitle, platform::MB_OK | platform::MB_ICONERROR);
}

// Shared ending of the single, timed and event loops: it resets the run flags, tells the frame the
// sampling is complete, and refreshes the status for the loop's kind.
void CSamplingControl::EndLoop(int kind, bool timedRecord) {
    if (g_bDigitalUsed && m_digital.IsLoaded())
        ShowDigitalStatus(5);
    m_bDigitalRun = 0;
    ResetRunFlags();
    platform::SendMessage(m_hFrame, kSampleComplete, 0, 0);
    SendStatus(kind);
    if (timedRecord) {
        SampleProgressRecord record;
        // -2 sets this closing record apart from the countdown values (0 and up) and from the -1
        // written before each timed set.
        record.nSeconds = -2;
        SendStatus(kind, &record);
    }
}

// Takes exactly one set: it clears the current set, starts, waits g_nDelayDataGet for the data,
// processes it, and stops the cases on every started path; it always returns 1.
int CSamplingControl::SampleSingle() {
    std::fill(m_CurrentSet.begin(), m_CurrentSet.end(), CaseSampleBlock{});
    SendStatus(SAMPLE_MODE_SINGLE);
    switch (StartRunAcquisition(m_pHost->GetProject().m_SampleSettings.nSampleMode)) {
    case RunStart::Failed:
        ReportLoopError("启动采集失败!");
        break;
    case RunStart::Stopped:
        break;
    case RunStart::Started:
        if (!WaitSampleData(m_CurrentSet.data(), g_nDelayDataGet)) {
            // A Stop (or a failed write) ends the wait too: no failure of the wait.
            if (g_bSampling.load())
                ReportLoopError("采集数据失败!");
            // The cases would go on streaming into a run that has ended.
            StopAcquisition();
        } else {
            DigitalMerge();
            ProcessSampleSet(true);
            StopAcquisition();
        }
        break;
    }
    EndLoop(SAMPLE_MODE_SINGLE, false);
    return 1;
}

int CSamplingControl::SampleTimed() {
    CProjectState& project = m_pHost->GetProject();
    const SampleSettings& settings = project.m_SampleSettings;
    if (!project.m_bAppendData) {
        m_nRunStoredCount = 0;
        m_nShownDataCount = 0;
    }
    m_nRunSampleCount = 0;
    m_nBatchCounter = 0; // the sets of every timed run are numbered from 1
    const std::int64_t interval = settings.nSampleInterval;
    // The reference is put one interval in the past, so the first set is taken after the first 100
    // ms pass. With an interval of 5, elapsed is about 5.1 s at once.
    std::int64_t reference = NowMs() - interval * 1000;
    const RunStart start = StartRunAcquisition(settings.nSampleMode);
    if (start != RunStart::Started) {
        if (start == RunStart::Failed)
            ReportLoopError("启动采集失败!");
        EndLoop(SAMPLE_MODE_TIMED, true);
        return 1;
    }
    bool stopped = false;
    // With a timer count set, only sets that arrived count toward nTimerCount, so failed sets are
    // retried rather than used up.
    while (g_bSampling.load() && (!settings.bSetTimerCount || m_nRunSampleCount < settings.nTimerCount)) {
        // The pause does not move the reference, so after a pause longer than the interval the
        // next set is taken on the first pass.
        while (g_bSampling.load() && g_bSamplePaused.load()) {
            SendStatus(SAMPLE_MODE_TIMED);
            platform::Sleep(200);
        }
        SampleProgressRecord record;
        std::int64_t now = 0;
        double shown = -1.0;
        double elapsed = 0.0;
        do {
            platform::Sleep(100);
            if (!g_bSampling.load()) {
                stopped = true;
                break;
            }
            now = NowMs();
            elapsed = static_cast<double>(now - reference) * 0.001;
            // Elapsed changes on nearly every 100 ms pass, so the countdown goes out about ten
            // times a second. nSeconds is truncated: with an interval of 10 and 3.25 s elapsed, it
            // is 6.
            if (elapsed != shown) {
                shown = elapsed;
                record.nSeconds =
                    static_cast<std::int32_t>(std::max(0.0, static_cast<double>(interval) - elapsed));
                std::strcpy(record.szText, " ");
                SendStatus(SAMPLE_MODE_TIMED, &record);
            }
        } while (elapsed < static_cast<double>(interval));
        if (stopped || !g_bSampling.load())
            break;
        // The next interval is timed from the moment this one elapsed, before the wait. With an
        // interval of 5 and a 1 s wait, the next set comes 4 s after the data arrives.
        reference = now;
        record.nSeconds = -1;
        std::fill(m_CurrentSet.begin(), m_CurrentSet.end(), CaseSampleBlock{});
        // The data may take up to one whole interval to arrive. An interval of 0 gives a 0 ms
        // budget, which allows a single poll.
        if (!WaitSampleData(m_CurrentSet.data(), static_cast<int>(interval * 1000))) {
            std::strcpy(record.szText, "此次采样失败，请确认设备连接正常！");
            SendStatus(SAMPLE_MODE_TIMED, &record);
        } else {
            DigitalMerge();
            ProcessSampleSet(true);
            ++m_nRunSampleCount;
        }
    }
    // A failed write cleared the flag without the Stop command's stop.
    if (!stopped || g_nRunWriteError.load() != 0)
        StopAcquisition();
    EndLoop(SAMPLE_MODE_TIMED, true);
    return 1;
}

// This thread reads no sets itself. It sets the event reference (one interval back, as in the
// timed loop) and the start mark, then only idles until the flag clears. It stops the cases only
// after a failed write, since a Stop command stops them itself.
int CSamplingControl::SampleEventWait() {
    const SampleSettings& settings = m_pHost->GetProject().m_SampleSettings;
    m_nEventReference = NowMs() - static_cast<std::int64_t>(settings.nSampleInterval) * 1000;
    m_nStartMark = platform::QueryPerformanceCounter();
    const RunStart start = StartRunAcquisition(settings.nSampleMode);
    if (start == RunStart::Failed) {
        ReportLoopError("启动采集失败!");
    } else if (start == RunStart::Started) {
        while (g_bSampling.load())
            platform::Sleep(100);
        if (g_nRunWriteError.load() != 0)
            StopAcquisition();
    }
    EndLoop(SAMPLE_MODE_EVENT, false);
    return 1;
}

// Takes one balance set in mode 4 into m_ZeroSet with every listed channel's zero cleared. It
// brackets this with a command-mode switch and restores the mode before reporting success or
// failure to the frame.
void CSamplingControl::BalanceAcquisitionThread() {
    g_bSampling = 1;
    CCommBase* comm = m_pHost->GetComm();
    CCaseProtocol3* encoder = comm ? comm->GetProtocol() : nullptr;
    const int strain = CountChannelsOfType(MEASURE_STRAIN);
    const int temperature = CountChannelsOfType(MEASURE_THERMOCOUPLE) + CountChannelsOfType(MEASURE_RTD) +
                            CountChannelsOfType(MEASURE_RESISTANCE);
    m_bCommandModeChanged = 0;
    // Temperature-type channels win: mode 4 is chosen only when none are listed and a strain
    // channel exists with a ground balance requested.
    if (encoder && temperature >= 1) {
        encoder->SetCommandMode(1);
        m_bCommandModeChanged = 1;
    } else if (encoder && strain >= 1 && m_bGndBalanceRequest.load()) {
        encoder->SetCommandMode(4);
        m_bCommandModeChanged = 1;
    }
    if (m_bCommandModeChanged)
        platform::SendMessage(m_hFrame, kResendChannelParams, 0, 0);

    // The values are backed up before the zeros are cleared below, so the failure path can restore
    // the channels' earlier zeros.
    BackupBalanceValues();
    for (int i = 0; i < g_nChannelCount && i < MAX_CHANNEL_COUNT; ++i) {
        if (IsValidChannelId(g_ChannelList[i]))
            g_ChannelParams[g_ChannelList[i]].nZero = 0;
    }
    std::fill(m_ZeroSet.begin(), m_ZeroSet.end(), CaseSampleBlock{});
    SendStatus(4);

    bool ok = true;
    // A failed start does not return early: after the pause the wait still runs, and ok is already
    // false whatever it yields.
    if (!StartAcquisition(4)) {
        ok = false;
        m_bBalanceValid = 0;
        m_bRequestPending = 0;
        ReportLoopError("启动平衡采集失败!");
    }
    platform::Sleep(1000);
    // The budget is twice the normal delay. g_bSampling was set at the top so that the wait's loop
    // runs at all.
    if (!WaitSampleData(m_ZeroSet.data(), 2 * g_nDelayDataGet)) {
        ok = false;
        StopAcquisition();
        ReportLoopError("获取平衡数据失败!");
    } else {
        StopAcquisition();
    }
    g_bSampling = 0;
    if (m_bCommandModeChanged && encoder) {
        encoder->SetCommandMode(0);
        platform::SendMessage(m_hFrame, kResendChannelParams, 0, 0);
        m_bCommandModeChanged = 0;
    }
    if (ok) {
        m_bBalanceValid = 1;
        platform::SendMessage(m_hFrame, kBalanceDataReady, 0, 0);
    } else {
        // No zeros from an empty set: the channels keep the zeros they had.
        RestoreAllZeros();
        SendStatus(4);
        platform::SendMessage(m_hFrame, kBalanceFailed, 0, 0);
    }
    // The ground balance request is cleared on both outcomes, so each request drives at most one
    // balance run.
    m_bGndBalanceRequest = 0;
}

// Refused while a run is active or any link-zero, link-sampling or balance thread is running, so
// at most one of these threads starts from here.
bool CSamplingControl::StartLinkZeroAcquisition() {
    if (IsRunActive() || m_bLinkZeroRunning.load() || m_bLinkSamplingRunning.load() ||
        m_bBalanceRunning.load())
        return false;
    return StartThread(m_bLinkZeroRunning, &CSamplingControl::LinkZeroAcquisitionThread);
}

bool CSamplingControl::StartLinkSampling() {
    if (IsRunActive() || m_bLinkZeroRunning.load() || m_bLinkSamplingRunning.load() ||
        m_bBalanceRunning.load())
        return false;
    ResetRunCounters();
    return StartThread(m_bLinkSamplingRunning, &CSamplingControl::LinkSamplingThread);
}

// Clears the zero set, then runs the link loop in mode 6, posting kLinkZeroSet for each set.
void CSamplingControl::LinkZeroAcquisitionThread() {
    std::fill(m_ZeroSet.begin(), m_ZeroSet.end(), CaseSampleBlock{});
    g_bSampling = 1;
    LinkAcquisitionLoop(6, kLinkZeroSet);
    m_bBalanceValid = 1;
    g_bSampling = 0;
}

void CSamplingControl::LinkSamplingThread() {
    g_bSampling = 1;
    LinkAcquisitionLoop(7, kLinkSampleSet);
    g_bSampling = 0;
    platform::SendMessage(m_hFrame, kSampleComplete, 0, 0);
}

// Each 200 ms wait on the link event that finds it signalled reads one set into m_LinkSet and
// hands it to the frame. The final stop and kLinkRunEnded (with the message as its parameter) are
// reached only after a successful start.
void CSamplingControl::LinkAcquisitionLoop(int mode, platform::UINT message) {
    SendText("启动采样......");
    if (!StartAcquisition(mode)) {
        SendText("启动采样失败！");
        return;
    }
    while (g_bSampling.load()) {
        SendText("采样进行中......");
        if (m_hLinkSampleEvent.Wait(200) != platform::WAIT_OBJECT_0 || !g_bSampling.load())
            continue;
        SendText("获取采样数据......");
        WaitSampleData(m_LinkSet.data(), g_nDelayDataGet);
        // A handler that did not take the set leaves the event set: the
        // next pass reads again.
        if (platform::SendMessage(m_hFrame, message, 0, 0) == 1)
            m_hLinkSampleEvent.Reset();
    }
    StopAcquisition();
    SendText("采样结束！");
    platform::SendMessage(m_hFrame, kLinkRunEnded, message, 0);
}
