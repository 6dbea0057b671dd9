// The second conversion stage of a whole sample set, planned once for a
// batch of sets: each listed channel's place in the value buffer and, for
// the channels whose value is the scaled and corrected reading (the common
// case), their divisor and correction. Those channels then convert with
// three operations and no look-up in the channel records, a unit's run of
// them at a time; every other channel goes through ConvertBlockChannelValue
// as before. The results are the same, bit for bit.
#pragma once

#include "model/CaseSampleBlock.h"

#include <vector>

class CSetConversionPlan {
public:
    // Reads the channel list, the case slots and the channel records. The
    // plan holds until any of them changes.
    void Build();
    // Converts set (indexed by unit) into buffer at each channel's place
    // and then copies each place to values[channel id]; a reading that is
    // not a finite number gives 0.
    void Convert(const CaseSampleBlock* set, float* buffer, float* values) const;
    // The same for sample `index` of a batch as the case driver delivers it
    // (perUnit[unit] points at the unit's blocks), read where it lies; a
    // unit the batch lacks is read from `missing` (indexed by unit). Without
    // values (null) only buffer is written.
    void Convert(const CaseSampleBlock* const* perUnit, int index, const CaseSampleBlock* missing,
                 float* buffer, float* values) const;
    // The places (sorted, each once) a set that nothing else reads must
    // still have converted: the watched channels', the drawn ones'. They
    // hold through later builds until chosen again.
    void SelectPlaces(const std::vector<int>& places);
    const std::vector<int>& GetSelectedPlaces() const { return m_SelectedPlaces; }
    // Converts only the selected places of sample `index` into buffer, as
    // Convert does; every other place keeps what it held.
    void ConvertSelected(const CaseSampleBlock* const* perUnit, int index, const CaseSampleBlock* missing,
                         float* buffer) const;

private:
    struct Entry {
        int id;
        int unit;
        int position;
        bool linear;
        double divisor;
        float slope;
        float offset;
        // Equal to the bit: a plan of equal entries converts the same.
        bool operator==(const Entry& other) const;
    };
    // Listed channels of one unit in a row: either one channel of its own
    // conversion or consecutive scaled-and-corrected channels, whose
    // coefficients start at m_Factor[first] and so on. m_Factor holds the
    // divisors, or in a run of divisors that are powers of two their
    // reciprocals times 0.001, by which the readings are multiplied: the very
    // same results. A run of channels without correction skips it.
    struct Run {
        int unit;
        int channel;
        int count;
        int position;
        int id;
        int first;
        bool linear;
        bool reciprocal;
        bool corrected;
    };
    // The runs of a list of entries and their coefficients.
    struct RunTable {
        std::vector<Run> runs;
        std::vector<double> factor;
        std::vector<float> slope;
        std::vector<float> offset;
    };
    // keep(entry) tells whether the entry belongs to the table.
    template <typename Keep>
    static void BuildRuns(const std::vector<Entry>& entries, Keep keep, RunTable& table);
    void BuildSelectedRuns();
    // blockOf(unit) gives the unit's block of the set.
    template <typename BlockOf> void ConvertEntries(BlockOf blockOf, float* buffer, float* values) const;
    template <typename BlockOf>
    static void ConvertRuns(const RunTable& table, BlockOf blockOf, float* buffer, float* values);

    std::vector<Entry> m_Entries;
    std::vector<Entry> m_NextEntries; // the entries a build reads, before they are taken
    RunTable m_All;
    RunTable m_Selected;
    std::vector<int> m_SelectedPlaces;
    // Two listed channels share a place (a damaged slot table): both then
    // show what the place holds after the whole set, entry by entry.
    bool m_bSharedPlaces = false;
};
