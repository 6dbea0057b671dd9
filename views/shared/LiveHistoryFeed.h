// The live history behind the history views during a run: the whole run in
// a fixed number of slots, each covering an equal stretch of sets, so that
// a band shows the run from its first set to its newest at their moments,
// however long it runs. While the stretch is one set every set is a point;
// when the slots are full, neighbours merge pairwise and the stretch
// doubles. A slot of a longer stretch is two points, the lowest and the
// highest value of its sets in the order they came, so the band keeps the
// run's envelope; the slot still filling shows the extreme so far farthest
// from its newest set, then that set. Every channel has its slots; the
// channels the views draw (or every channel, where that costs little) take
// every set, the others the whole sets handed over, so that a channel taken
// up during a run shows its run so far at once.
#pragma once

#include "model/CaseSampleBlock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CLiveHistoryFeed {
public:
    // Slots of a history: at least half of them hold the run once it has
    // filled them all, about one or two pixel columns each of a wide band.
    static constexpr int kSlots = 2048;

    // What the open history views are told for one set.
    struct Step {
        int nPoints = 0;   // points the views receive
        int nDrawFrom = 0; // first and last point drawn: from the one before the first changed
        int nDrawTo = 0;
        int nAxisEnd = 0;             // the time axis' end: the batch, grown a batch at a time
        int nCopyFrom = 0;            // first point the views copy: the ones this set changed
        bool bRepaintErase = false;   // the run's first set
        bool bRepaintNoErase = false; // after a merge
        bool bCompressed = false;     // the slots merged
        // The set (counted from 1) each of the nPoints points stands at on
        // the time axis.
        const std::int64_t* pPointSets = nullptr;
    };

    // Whether every channel can take every set: the values handed to the
    // window thread a second stay few.
    static bool CanKeepEveryChannel(double setsPerSecond, int channelCount);

    // A history of this many slots (an even number, at least 2).
    explicit CLiveHistoryFeed(int slotCount = kSlots) : m_nSlots(std::max(slotCount / 2 * 2, 2)) {}

    // Slots for this many channels, all taking every set, none holding a
    // value yet; the axis grows blockSize sets at a time.
    void Reset(int blockSize, int channelCount);
    // The same with only the kept channels (those the open views show)
    // taking every set.
    void Reset(int blockSize, int channelCount, const std::vector<int>& kept);
    // One more channel takes every set from now on; its slots so far hold
    // the whole sets it was handed.
    void Keep(int channel);
    // Set s of the run (the sampling mode's counter, from 1): latest holds
    // the newest value of every channel (channelCount values), valid for
    // the kept ones. Sets passed over bring no value to their slots.
    Step Feed(std::int64_t s, const float* latest);
    // The set of the last Feed holds every channel's value: the channels
    // not kept take it too. The points the views copy are not changed.
    void Record(const float* latest);

    // Null for a channel not kept.
    const float* GetBuffer(int channel) const { return m_Pointers[std::size_t(channel)]; }
    // Every channel's buffer as GetBuffer gives it, for the views to copy from.
    const float* const* GetBuffers() const { return m_Pointers.data(); }
    // The channels kept, in the order they were taken up.
    const std::vector<int>& GetKept() const { return m_Kept; }
    int GetBlock() const { return m_nBlock; }
    int GetChannelCount() const { return int(m_Points.size()); }
    // The most points a view receives.
    int GetPointCapacity() const { return 2 * m_nSlots; }
    // Sets a slot covers now.
    std::int64_t GetSpan() const { return m_nSpan; }

private:
    // A channel's extremes over the sets of the slot filling or last filled,
    // and its newest value there (a marker too, drawn as none).
    struct Extremes {
        float fMin = 0.0f, fMax = 0.0f, fLatest = kNoValue;
        bool bAny = false;     // a value, not a marker, came
        bool bMinFirst = true; // the lowest came no later than the highest
        void Add(float value);
    };

    int PointsPerSlot() const { return m_nSpan > 1 ? 2 : 1; }
    int OpenPoints() const { return m_nOpen < 0 ? 0 : m_nOpenSets > 1 ? 2 : 1; }
    int PointCount() const { return m_nClosed * PointsPerSlot() + OpenPoints(); }
    // Slots m_nClosed .. to - 1 hold no set.
    void CloseEmpty(int to);
    // The filling slot holds all its sets, or the next set lies beyond it.
    void CloseOpen();
    void BeginSlot(int slot);
    // A channel's points of the slot, closed or still filling.
    void WriteSlot(std::size_t channel, int slot, bool closed);
    void WriteSlotSets(int slot, bool closed);
    // The filling slot's points, closed or still filling, of the channels
    // not kept that a whole set recorded there reached.
    void WriteRecordedSlot(bool closed);
    // Neighbouring slots merge pairwise; the stretch doubles.
    void Merge();

    int m_nBlock = 0;
    int m_nSlots = kSlots;
    std::int64_t m_nSpan = 1;
    int m_nClosed = 0;   // slots 0 .. this - 1 are closed
    int m_nOpen = -1;    // the slot filling (m_nClosed), -1 for none
    int m_nOpenSets = 0; // sets the filling slot has taken
    // A whole set was recorded into the filling slot: only then do the
    // channels not kept hold values there (their extremes are reset otherwise).
    bool m_bRecordedInOpen = false;
    int m_nLastSlot = -1; // the slot of the last set fed
    std::int64_t m_nLastSet = 0;
    std::vector<std::vector<float>> m_Points; // every channel's points
    std::vector<Extremes> m_Extremes;         // every channel's, in the last slot fed
    std::vector<const float*> m_Pointers;     // the kept channels' points, null for the others
    std::vector<char> m_KeptFlags;
    std::vector<int> m_Kept;
    std::vector<std::int64_t> m_PointSets;
    // Every channel at every set: at most this many values a second (4,096
    // channels at 100 Hz).
    static constexpr double kEveryChannelValuesPerSecond = 1.0e6;
};
