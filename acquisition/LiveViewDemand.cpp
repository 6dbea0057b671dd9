/*
 * Keeps the views' demand as shared, unchanging place lists. Each update tidies its list outside
 * the lock and replaces the stored pointer only when the contents differ, so comparing pointers
 * shows whether the places changed. The getters copy the pointer under the lock, so a reader keeps
 * its list alive after it is replaced.
 */
#include "acquisition/LiveViewDemand.h"

#include <algorithm>

namespace {

// Sorted, each once, within the value words.
void Tidy(std::vector<int>& places, int valueWords) {
    // With valueWords 32, {5, -1, 3, 5, 40} becomes {3, 5}.
    places.erase(std::remove_if(places.begin(), places.end(),
                                [valueWords](int p) { return p < 0 || p >= valueWords; }),
                 places.end());
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
}

} // namespace

void CLiveViewDemand::UpdateMaximumPlaces(std::vector<int> places, int valueWords) {
    Tidy(places, valueWords);
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty list gives null here, while Update keeps an empty, non-null list.
    if (places.empty())
        m_pMaximumPlaces = nullptr;
    else if (m_pMaximumPlaces == nullptr || *m_pMaximumPlaces != places)
        m_pMaximumPlaces = std::make_shared<const std::vector<int>>(std::move(places));
}

CLiveViewDemand::Places CLiveViewDemand::GetMaximumPlaces() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pMaximumPlaces;
}

void CLiveViewDemand::Update(bool everySet, std::vector<int> places, int valueWords) {
    Tidy(places, valueWords);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEverySet = everySet;
    if (m_pPlaces == nullptr || *m_pPlaces != places)
        m_pPlaces = std::make_shared<const std::vector<int>>(std::move(places));
}

bool CLiveViewDemand::EverySet() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEverySet;
}

CLiveViewDemand::Places CLiveViewDemand::GetPlaces() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pPlaces;
}
