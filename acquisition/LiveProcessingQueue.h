// The hand-over of a continuous run's processed sample sets from the thread
// that processes them to the windows. The views may fall behind: of the sets
// they have not drawn yet the newest are kept, up to a limit of some seconds
// at the highest rates, so that a window thread held up for a moment (a
// window opening, a long paint) still shows every set of the run. The
// spectrum blocks, which are saved when the run stores, are all kept.
#pragma once

#include "acquisition/LiveViewDemand.h"
#include "platform/Message.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

// One processed set as the views take it.
struct LiveShownSet {
    platform::UINT nMessage = 0; // the frame's announcement of the set
    std::array<std::int32_t, 3> counters{};
    std::vector<float> values;           // the set's value buffer, or its places below
    CLiveViewDemand::Places places;      // null for a whole set
    std::map<int, float> virtualResults; // its live virtual channels
    bool bMarkRows = false;              // the last set of a batch: the curve rows it touched
    int nRowFrom = 0;
    int nRowTo = 0;
};

// One analysis block of every online channel for the spectrum windows.
struct LiveSpectrumBlock {
    int nBlockSize = 0;
    std::vector<std::vector<float>> buffers;
    bool bSave = false;
};

class CLiveSetQueue {
public:
    // Sets kept for the views: 5 s at 5,000 sets a second.
    static constexpr std::size_t kShownLimit = 25000;
    // Values kept for the views (32 MB), virtual results counted too: 8 s
    // of every channel the live history can keep at each set.
    static constexpr std::size_t kShownValueLimit = std::size_t{8} << 20;

    // Storage of a set the views have taken, to be filled again (empty when none).
    std::vector<float> TakeSpareValues();
    // Appends the sets in their order; the oldest waiting sets give way
    // when the views are more than the limit behind.
    void PushSets(std::vector<LiveShownSet>& sets);
    void PushSpectrum(LiveSpectrumBlock block);
    // The oldest waiting set; the storage out held goes back to the spares.
    bool PopSet(LiveShownSet& out);
    bool PopSpectrum(LiveSpectrumBlock& out);
    // True for the first hand-over since the windows last began to take the
    // sets: only then is the frame told.
    bool RequestShow();
    void BeginShow();
    void Clear();

private:
    // The storage kept for a set taken, for the next ones made.
    static constexpr std::size_t kSpareLimit = 1000;

    // Under the lock.
    void DropOldestSet();

    std::mutex m_mutex; // guards every member below
    std::deque<LiveShownSet> m_sets;
    std::size_t m_nValues = 0; // room the sets waiting take, in values
    std::deque<LiveSpectrumBlock> m_spectrum;
    std::vector<std::vector<float>> m_spare;
    bool m_bShowPending = false;
};
