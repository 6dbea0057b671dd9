// Batch positions of the live views.
#include "views/shared/LiveViewFeed.h"

#include <algorithm>

namespace {

// Gives a zero-based place within the batch: a - 1 modulo the block size, with a block size of 0
// or less treated as 1 and an a of 0 or less as the first place. For example, a = 7 and blockSize
// = 5 give index 6 and place 1.
int PositionInBatch(int a, int blockSize) {
    const int b = blockSize > 0 ? blockSize : 1;
    const int index = a > 0 ? a - 1 : 0;
    return index % b;
}

} // namespace

int BarBatchStart(int a, int blockSize) {
    const int index = a > 0 ? a - 1 : 0;
    // Subtracting the place leaves a multiple of the block size: a = 7 and blockSize = 5 give 6 -
    // 1 = 5.
    return index - PositionInBatch(a, blockSize);
}

CurveFeedStep CurveFeed(int a, int blockSize, int displayMode, bool senderDraws) {
    CurveFeedStep step;
    const int j = PositionInBatch(a, blockSize);
    step.nBatchStart = BarBatchStart(a, blockSize);
    // The distribution view only appends, so its point count and draw range stay 0.
    if (displayMode == 3) {
        step.bAppend = true;
        return step;
    }
    step.nPointCount = j + 1;
    // The first place of a batch repaints with an erase, except in mode 2, and always draws.
    if (j == 0) {
        step.bRepaintErase = displayMode != 2;
        step.bDraw = true;
        return step;
    }
    step.bDraw = !senderDraws;
    step.nDrawFrom = j - 1;
    step.nDrawTo = j;
    return step;
}

CurveFeedStep CurveFeedAt(int a, int blockSize, int displayMode, bool senderDraws, int shownStart,
                          int shownPoints) {
    CurveFeedStep step = CurveFeed(a, blockSize, displayMode, senderDraws);
    if (displayMode != 1)
        return step;
    const int j = step.nPointCount - 1;
    const bool sameBatch = step.nBatchStart == shownStart && shownPoints > 0;
    // The gap runs from the points already shown up to the new point. For example, a = 10,
    // blockSize = 5, shownStart = 5 and shownPoints = 2 give j = 4 and the gap [2, 4). A different
    // batch leaves the whole of it as a gap and repaints it.
    step.nGapFrom = sameBatch ? std::min(shownPoints, j) : 0;
    step.nGapTo = j;
    if (!sameBatch && j > 0) {
        step.bRepaintErase = true;
        step.bDraw = true;
    }
    return step;
}
