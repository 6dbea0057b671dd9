// Values of settings files longer than the text field the program reads them
// into. Each is cut to what its field holds, and named to the user: a start
// gathers the ones it meets for the box in which it names its files, and one
// met later is named in a box of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct CutProfileValue {
    std::string path;
    std::string section;
    std::string key;
    std::string value;    // as the file holds it
    std::string kept;     // what the field holds of it
    std::size_t size = 0; // the field's bytes in GBK, its terminator included
};

// Notes a cut value. The first time since the last gathering began that a
// value is noted for a field of its size, it is gathered, or named in a
// posted box when no gathering is on (the reader may hold locks that a box
// would wait for).
void NoteCutProfileValue(const CutProfileValue& cut);

// While an object lives, cut values are gathered for it (the latest object,
// when several live) instead of being named at once.
class CutProfileValueGathering {
public:
    CutProfileValueGathering();
    ~CutProfileValueGathering();
    CutProfileValueGathering(const CutProfileValueGathering&) = delete;
    CutProfileValueGathering& operator=(const CutProfileValueGathering&) = delete;
    // The values gathered so far, in the order they were met; takes them.
    std::vector<CutProfileValue> Take();

private:
    CutProfileValueGathering* m_pOuter;
    std::vector<CutProfileValue> m_values;
    friend void NoteCutProfileValue(const CutProfileValue& cut);
};

// The text naming the values for the user; "" for none.
std::string CutProfileValuesText(const std::vector<CutProfileValue>& cuts);

} // namespace platform
