// The highest value each place of the value buffer reached over the sample
// sets processed since the windows last took them. The bar views show the
// newest set only now and then, and skip sets when they fall behind; their
// maxima come from here, so that they are those of every set.
#pragma once

#include <vector>

class CLiveMaxima {
public:
    explicit CLiveMaxima(int places);

    // Forgets every value gathered.
    void Clear();
    // One set's values at places 0 .. count - 1. A marker or a value that is
    // not a finite number is no maximum.
    void Add(const float* values, int count);
    // The same at the given places only (those past the places held are passed over).
    void Add(const float* values, const std::vector<int>& places);
    // The maxima gathered since the last take into out (one a place, -inf
    // where none came), and a fresh start; false when no set came since.
    bool Take(std::vector<float>& out);

private:
    std::vector<float> m_Maxima;
    bool m_bAny = false;
};
