// The hand-over of processed sample sets to the windows.
#include "acquisition/LiveProcessingQueue.h"

#include <utility>

// Hands back the buffer returned last to the spares, so the processing thread refills storage that
// already has capacity; an empty vector when no spare is kept.
std::vector<float> CLiveSetQueue::TakeSpareValues() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spare.empty())
        return {};
    std::vector<float> values = std::move(m_spare.back());
    m_spare.pop_back();
    return values;
}

namespace {

// The room a set takes, in values: its own, and its virtual results, each
// a tree node of about twelve values' size.
std::size_t ValuesHeld(const LiveShownSet& set) {
    // A set of 400 values with 3 virtual results counts 400 + 3 × 12 = 436.
    return set.values.size() + 12 * set.virtualResults.size();
}

} // namespace

void CLiveSetQueue::DropOldestSet() {
    // Caller holds m_mutex and m_sets is not empty; the dropped set's buffer joins the spares
    // while fewer than kSpareLimit are kept.
    LiveShownSet& oldest = m_sets.front();
    m_nValues -= ValuesHeld(oldest);
    if (m_spare.size() < kSpareLimit)
        m_spare.push_back(std::move(oldest.values));
    m_sets.pop_front();
}

void CLiveSetQueue::PushSets(std::vector<LiveShownSet>& sets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (LiveShownSet& set : sets) {
        m_nValues += ValuesHeld(set);
        m_sets.push_back(std::move(set));
        // Checked after each set, so the limits hold throughout; the size above one keeps the
        // newest set even when it alone passes kShownValueLimit.
        while (m_sets.size() > 1 && (m_sets.size() > kShownLimit || m_nValues > kShownValueLimit))
            DropOldestSet();
    }
    // The moved-from entries are cleared so the caller can refill the vector.
    sets.clear();
}

void CLiveSetQueue::PushSpectrum(LiveSpectrumBlock block) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spectrum.push_back(std::move(block));
}

bool CLiveSetQueue::PopSet(LiveShownSet& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sets.empty())
        return false;
    // The assignment below would otherwise free the buffer out still holds.
    if (!out.values.empty() && m_spare.size() < kSpareLimit)
        m_spare.push_back(std::move(out.values));
    out = std::move(m_sets.front());
    m_sets.pop_front();
    m_nValues -= ValuesHeld(out);
    return true;
}

bool CLiveSetQueue::PopSpectrum(LiveSpectrumBlock& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spectrum.empty())
        return false;
    out = std::move(m_spectrum.front());
    m_spectrum.pop_front();
    return true;
}

bool CLiveSetQueue::RequestShow() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first call after BeginShow or Clear gets true, later ones false.
    return !std::exchange(m_bShowPending, true);
}

void CLiveSetQueue::BeginShow() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bShowPending = false;
}

void CLiveSetQueue::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sets.clear();
    m_nValues = 0;
    m_spectrum.clear();
    m_bShowPending = false;
}
