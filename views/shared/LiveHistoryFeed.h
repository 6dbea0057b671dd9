// The live buffer behind the history views during a run: the first B samples
// one by one, then at every W-th sample the run so far is squeezed into the
// first K slots and the axis grows by W, so a view always shows the whole run
// in B points. The channels a view draws are kept at every sample; every
// channel is also kept at the whole sets handed over (one a notice), in B
// rows squeezed the same way, so that a channel a view takes up during a run
// (a window opened mid-run too) shows its run so far at once, at the
// resolution of those rows: a slot whose set never came takes the nearest.
// Where it costs little (every rate the program offers) every channel is
// kept at every sample instead, so that a channel taken up mid-run shows
// every set of its run so far.
#pragma once

#include <cstdint>
#include <vector>

class CLiveHistoryFeed {
public:
    // What the open history views are told for one sample.
    struct Step {
        int nPoints = 0;   // points the views receive
        int nDrawFrom = 0; // first and last point drawn
        int nDrawTo = 0;
        int nAxisEnd = 0;  // the time axis' end (its length while s <= B)
        int nCopyFrom = 0; // first point the views copy: the ones this sample wrote
        bool bRepaintErase = false;
        bool bRepaintNoErase = false; // after a compression
        bool bCompressed = false;
        // The set (counted from 1) each of the nPoints points stands for,
        // 0 for one not known: where the views place it on the time axis.
        const std::int64_t* pPointSets = nullptr;
    };

    // Whether every channel can be kept at every sample: the values handed
    // to the window thread a second and the buffers' size stay small.
    static bool CanKeepEveryChannel(double setsPerSecond, int channelCount, int blockSize);

    // B points per channel for this many channels, none holding a value yet.
    void Reset(int blockSize, int channelCount);
    // The same, with buffers only for the kept channels (those the open
    // views show): the others cost neither memory nor a squeeze.
    void Reset(int blockSize, int channelCount, const std::vector<int>& kept);
    // Keeps one more channel at every sample from now on; its earlier
    // points take the value of the whole set recorded nearest to them (none
    // until the first one is recorded).
    void Keep(int channel);
    // One sample: a is the first announce counter, s the counter of the
    // sampling mode (the third in continuous mode), latest the newest value
    // of every channel (channelCount values). The points of sets passed
    // over take the nearest whole set recorded (none until one is).
    Step Feed(int a, int s, const float* latest);
    // The set of the last Feed holds every channel's value: kept as a row
    // of every channel for the channels taken up later. True when it gave
    // earlier points their values (a channel taken up before any set was
    // recorded, sets passed over since the last row): the views then copy
    // every point again.
    bool Record(const float* latest);

    // Null for a channel not kept.
    const float* GetBuffer(int channel) const {
        return m_Buffers[channel].empty() ? nullptr : m_Buffers[channel].data();
    }
    // Every channel's buffer as GetBuffer gives it, for the views to copy from.
    const float* const* GetBuffers() const { return m_Pointers.data(); }
    // The channels kept, in the order they were taken up.
    const std::vector<int>& GetKept() const { return m_Kept; }
    int GetBlock() const { return m_nBlock; }
    int GetChannelCount() const { return int(m_Buffers.size()); }
    int GetKeep() const { return m_nKeep; }
    int GetWindow() const { return m_nWindow; }

private:
    void Store(int slot, const float* latest);
    // Slots from .. to - 1 hold no sample: no value in any kept channel
    // until a recorded set fills them.
    void ClearSlots(int from, int to);
    // Gives the slots of sets passed over the nearest recorded set's values;
    // true when one took a value.
    bool FillPassedSlots();
    void Compress();
    // The slots' sets after set s, those of the sets passed over included.
    void FollowSlotSets(std::int64_t s);
    // The recorded row whose sample is nearest to this one, -1 for none.
    int NearestRow(std::int64_t sample) const;
    // Rows full: those no point takes go, then, if all are taken, every
    // fourth as the slots lose theirs.
    void SqueezeRows();
    void MoveRow(int from, int to);

    int m_nBlock = 0;
    int m_nKeep = 0;                           // K = trunc(B × 0.75) − 1
    int m_nWindow = 0;                         // W = B − K
    std::vector<std::vector<float>> m_Buffers; // empty for a channel not kept
    std::vector<const float*> m_Pointers;      // their data, null for a channel not kept
    std::vector<int> m_Kept;
    std::int64_t m_nFed = 0;     // samples fed since the reset
    std::int64_t m_nLastSet = 0; // the set (the sampling mode's counter) fed last
    int m_nPoints = 0;           // slots holding the run now
    int m_nSqueezes = 0;         // squeezes made since the reset
    // Keeping every channel at every sample: at most this many values a
    // second (4,096 channels at 100 Hz), buffers of at most this many values.
    static constexpr double kEveryChannelValuesPerSecond = 1.0e6;
    static constexpr double kEveryChannelValues = 16.0 * 1024 * 1024;
    // Squeezes made up at most for the sets passed over in one go: beyond
    // them every slot would be a gap anyway.
    static constexpr int kMaxMadeUpSqueezes = 64;
    // The set each slot stands for, 0 for none: also one passed over, whose
    // slot a channel taken up later fills from the nearest recorded row.
    std::vector<std::int64_t> m_SlotSample;
    // Slots of sets passed over that may still take a nearer recorded set:
    // none recorded yet at or after their sample.
    std::vector<char> m_SlotPassed;
    int m_nPassed = 0;                     // slots marked so
    std::vector<float> m_Rows;             // recorded whole sets, a row of every channel
    std::vector<std::int64_t> m_RowSample; // the set of each row, rising
    int m_nRows = 0;
    // Channels taken up before any set was recorded, with the first sample
    // kept at once: the points before it take the first row recorded.
    struct Waiting {
        int channel = 0;
        std::int64_t keptFrom = 0;
    };
    std::vector<Waiting> m_Waiting;
    void FillWaiting();
};
