// The maxima of every processed set between two takes by the windows.
#include "acquisition/LiveMaxima.h"

#include "datafiles/SampleFileFormat.h"

#include <algorithm>
#include <limits>

namespace {
constexpr float kNone = -std::numeric_limits<float>::infinity();
}

CLiveMaxima::CLiveMaxima(int places) : m_Maxima(static_cast<std::size_t>(std::max(places, 0)), kNone) {}

void CLiveMaxima::Clear() {
    std::fill(m_Maxima.begin(), m_Maxima.end(), kNone);
    m_bAny = false;
}

void CLiveMaxima::Add(const float* values, int count) {
    if (values == nullptr)
        return;
    const std::size_t n = std::min(m_Maxima.size(), static_cast<std::size_t>(std::max(count, 0)));
    float* maxima = m_Maxima.data();
    // Runs for every set of a continuous run: the marker test is made only
    // for a value above the place's maximum, which is seldom once a run is
    // under way. A value that is not a number is never above it.
    for (std::size_t k = 0; k < n; ++k)
        if (values[k] > maxima[k] && !IsNotAValue(values[k]))
            maxima[k] = values[k];
    m_bAny = true;
}

void CLiveMaxima::Add(const float* values, const std::vector<int>& places) {
    if (values == nullptr)
        return;
    float* maxima = m_Maxima.data();
    const auto size = static_cast<int>(m_Maxima.size());
    for (const int k : places)
        if (k >= 0 && k < size && values[k] > maxima[k] && !IsNotAValue(values[k]))
            maxima[k] = values[k];
    m_bAny = true;
}

bool CLiveMaxima::Take(std::vector<float>& out) {
    out = m_Maxima;
    const bool any = m_bAny;
    Clear();
    return any;
}
