// The run's count of one case's samples: the start's discard, the moments a
// case missed while its link was down or its packets were lost on the way,
// and the clock that gives every stored set the time of its moment. Sample
// n of every case is one moment of the run, whatever happened to its link.
#include "acquisition/CaseLink.h"

#include "datafiles/SampleFileFormat.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

// The sample that makes the stream's count pass the discard is the first one
// kept, in block and in frame mode alike.
int CCaseLink::CountDiscarded(int samples) {
    const int before = m_nStreamSamples;
    m_nStreamSamples += samples;
    if (m_bDiscardDone)
        return 0;
    const int thrown = std::clamp(m_nDiscard / m_nModules - before, 0, samples);
    if (thrown < samples) {
        m_bDiscardDone = 1;
        if (!m_bReturned && m_bAlive.load() && m_fRequestedRate > 0.0f)
            g_fFirstDataTime = g_fFirstDataTime.load() + (before + thrown + 1) / m_fRequestedRate;
    }
    return thrown;
}

void CCaseLink::CountBatch(int samples, const std::vector<std::int32_t>& counters,
                           const DecodeStretch& decode) {
    const int thrown = CountDiscarded(samples);
    // The start's discard is counted from the run's start as every case's
    // is; a case back from a dropped link threw its own away before the
    // moment it rejoins the run at.
    if (!m_bReturned && thrown > 0)
        KeptStretches(thrown);
    int from = thrown;
    if (from < samples && m_nReturnFirstCount >= 0) {
        const std::int64_t first = m_nReturnFirstCount + (m_nStreamSamples - samples + from);
        m_nReturnFirstCount = -1;
        const std::int64_t away = first - m_nSamplesSinceStart;
        char line[128];
        std::snprintf(line, sizeof line, "Relink gap: %lld samples\n", static_cast<long long>(away));
        WriteLog(m_strAddress, line);
        PadMissingSamples(away, nullptr);
    }
    if (!counters.empty()) {
        for (int s = from; s < samples; ++s) {
            const std::int64_t lost = LostBefore(counters[static_cast<std::size_t>(s)]);
            if (lost <= 0)
                continue;
            DecodeKept(from, s, decode);
            PadMissingSamples(lost, kPacketsLostLabel);
            from = s;
        }
        m_dLastCounterTime = SteadySeconds();
    }
    DecodeKept(from, samples, decode);
    WriteGatheredAtPauseLocked();
}

void CCaseLink::DecodeKept(int from, int to, const DecodeStretch& decode) {
    if (to <= from)
        return;
    for (const KeptStretch& kept : KeptStretches(to - from))
        decode(from + kept.from, from + kept.to, kept.count);
}

int CCaseLink::MaxLostSamples(double elapsedSeconds) const {
    // The time since the last packet and a second more at the stream's
    // rate, and a few samples for the grouping of the stream.
    const double rate = std::max(1.0, static_cast<double>(m_fHardwareRate));
    const double samples = (elapsedSeconds + 1.0) * rate + kLostFillSlack;
    return static_cast<int>(std::min(samples, static_cast<double>(kMaxLostFill)));
}

std::int64_t CCaseLink::LostBefore(std::int32_t counter) {
    if (counter < 0)
        return 0;
    const std::int32_t last = std::exchange(m_nLastCounter, counter);
    if (last < 0)
        return 0;
    // Every missed sample is a moment of the run, a single one too.
    const std::int64_t lost = static_cast<std::int64_t>(counter) - last - 1;
    if (lost <= 0)
        return 0;
    char line[160];
    std::snprintf(line, sizeof line, "ModuleID:%d Current:%d - Last:%d - Lost:%lld\n", m_nCaseNo, counter,
                  last, static_cast<long long>(lost));
    WriteLog(m_strAddress, line);
    // No more samples can have been lost than the case could have sent since
    // its last packet: a larger jump is a corrupt (or crafted) counter. The
    // stream goes on from the new counter without filling.
    const double elapsed =
        m_dLastCounterTime > 0.0 ? std::max(0.0, SteadySeconds() - m_dLastCounterTime) : 0.0;
    const int bound = MaxLostSamples(elapsed);
    if (lost > bound) {
        std::snprintf(line, sizeof line, "ModuleID:%d Lost:%lld > %d possible in %.3f s: not filled\n",
                      m_nCaseNo, static_cast<long long>(lost), bound, elapsed);
        WriteLog(m_strAddress, line);
        return 0;
    }
    return lost;
}

int CCaseLink::DecimateCount(int samples, int* offset) {
    *offset = 0;
    if (m_nDecimation < 2)
        return samples;
    const int phase = m_nDecimationPhase % m_nDecimation;
    *offset = phase == 0 ? 0 : m_nDecimation - phase;
    m_nDecimationPhase =
        static_cast<std::int32_t>((phase + static_cast<std::int64_t>(samples)) % m_nDecimation);
    return *offset < samples ? (samples - *offset - 1) / m_nDecimation + 1 : 0;
}

bool CCaseLink::StoresSamples() const {
    const int mode = m_nSampleMode;
    return (mode == 2 || mode == 7) && m_bOptionFlag && m_bDataSaving.load();
}

double CCaseLink::MomentDate(std::int64_t count) const {
    const double rate = std::max(1.0f, m_fHardwareRate);
    return m_dRunStartDate + static_cast<double>(count) / rate / 86400.0;
}

void CCaseLink::PadMissingSamples(std::int64_t count, const char* label) {
    const auto most = static_cast<std::int64_t>(kMaxGapSeconds * std::max(1.0f, m_fHardwareRate));
    count = std::min(count, most);
    if (count <= 0)
        return;
    SampleStatusRecord status{};
    if (label != nullptr)
        SetStatusLabel(status, label);
    else
        std::memcpy(status.szLabel, m_szRunLabel, sizeof status.szLabel);
    const bool store = StoresSamples();
    if (store && (!m_padBlocks || m_padBlocks->size() < static_cast<std::size_t>(m_nModules) * kPadChunk))
        m_padBlocks = std::make_shared<std::vector<CaseSampleBlock>>(
            static_cast<std::size_t>(m_nModules) * kPadChunk, MissingBlock());
    const SlotRuns runs = store ? LayOutRuns(*m_padBlocks, kPadChunk) : SlotRuns{};
    const int stride = std::max(1, m_nDecimation);
    for (std::int64_t left = count; left > 0;) {
        const int n = static_cast<int>(std::min<std::int64_t>(left, kPadChunk));
        left -= n;
        for (const KeptStretch& kept : KeptStretches(n)) {
            int offset = 0;
            const int samples = DecimateCount(kept.to - kept.from, &offset);
            // No set of the live views holds them: their numbers are passed.
            m_nQueueNumber += samples;
            if (!store || samples == 0)
                continue;
            status.dtTime = MomentDate(kept.count + offset);
            WriteSamplesToFile(runs, 0, samples, m_padBlocks, &status, true,
                               MomentDate(kept.count + offset + stride) - status.dtTime);
        }
    }
}
