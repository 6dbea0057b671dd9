// The pauses and the stop of a run on one case link: which of the case's
// samples a pause or the stop drops, counted from the run's start as the
// start's discard is, so that the cases stay in step across a resume and
// end at one moment.
#include "acquisition/CaseLink.h"

#include <algorithm>
#include <utility>

void CCaseLink::PauseAtLocked(bool paused, std::int32_t at) {
    const bool open = !m_pauses.empty() && m_pauses.back().to == kPauseOpen;
    if (paused == open)
        return;
    // A case whose stream runs behind the others pauses at the moment they
    // do, however far ahead of its count that lies: its samples up to there
    // are still on their way (or, for a case away, never come).
    std::int32_t mark = std::max(at, m_nSamplesSinceStart);
    if (!m_pauses.empty())
        mark = std::max(mark, open ? m_pauses.back().from : m_pauses.back().to);
    if (paused)
        m_pauses.push_back(PauseStretch{mark, kPauseOpen});
    else
        m_pauses.back().to = mark;
}

std::int32_t CCaseLink::StopAtLocked(std::int32_t at) {
    // The stop is a pause that is never resumed; a paused run keeps nothing
    // more already.
    if (!m_pauses.empty() && m_pauses.back().to == kPauseOpen)
        return -1;
    PauseAtLocked(true, at);
    return m_pauses.back().from;
}

void CCaseLink::WriteGatheredAtPauseLocked() {
    if (m_nGatheredSamples > 0 && !m_pauses.empty() && m_pauses.back().to == kPauseOpen &&
        m_nSamplesSinceStart >= m_pauses.back().from)
        WriteGatheredLocked();
}

bool CCaseLink::HasCountedTo(std::int32_t count) {
    std::lock_guard<std::mutex> lock(m_csDispatch);
    return m_nSamplesSinceStart >= count;
}

const std::vector<CCaseLink::KeptStretch>& CCaseLink::KeptStretches(int samples) {
    const std::int64_t first = m_nSamplesSinceStart;
    m_nSamplesSinceStart += samples;
    int from = 0;
    m_kept.clear();
    const auto inBatch = [&](std::int64_t sample, int low) {
        return static_cast<int>(std::clamp<std::int64_t>(sample - first, low, samples));
    };
    for (const PauseStretch& pause : m_pauses) {
        const int dropFrom = inBatch(pause.from, from);
        const int dropTo = inBatch(pause.to, dropFrom);
        if (dropFrom > from)
            m_kept.push_back(KeptStretch{from, dropFrom, first + from});
        from = std::max(from, dropTo);
    }
    if (from < samples)
        m_kept.push_back(KeptStretch{from, samples, first + from});
    // A pause that is over and counted past is done with.
    std::erase_if(m_pauses, [this](const PauseStretch& pause) {
        return pause.to != kPauseOpen && pause.to <= m_nSamplesSinceStart;
    });
    return m_kept;
}
