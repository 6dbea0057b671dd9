// Taking each stored set's status record from a unit that holds the set.
#include "datafiles/HeldStatusRecords.h"

#include "datafiles/RawFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned kReadFlags = CRawFile::kRead | CRawFile::kShareDenyNone;
constexpr std::int64_t kBlock = sizeof(CaseSampleBlock);
constexpr std::int64_t kRecord = sizeof(SampleStatusRecord);

// A block the unit measured: its unit number and at least one value. The
// padding of a dropped link has no unit; that of a run's end has no value.
bool Holds(const CaseSampleBlock& block) {
    if (block.nHeader < 0)
        return false;
    return std::any_of(std::begin(block.fValues), std::end(block.fValues),
                       [](float value) { return value != kNoValue; });
}

// Of the sets first.. marked in `open`, those the unit holds are unmarked
// and, unless `records` already holds the unit's own, given its records.
// Returns whether any mark is left.
bool TakeFromUnit(const std::string& path, int unit, std::int64_t first, SampleStatusRecord* records,
                  std::vector<char>& open, bool ownRecords) {
    const auto from = static_cast<int>(std::find(open.begin(), open.end(), 1) - open.begin());
    const auto to = static_cast<int>(open.rend() - std::find(open.rbegin(), open.rend(), 1));
    const auto n = static_cast<std::size_t>(std::max(0, to - from));
    std::vector<CaseSampleBlock> blocks(n);
    std::vector<SampleStatusRecord> status(ownRecords ? 0 : n);
    std::int64_t held = 0;
    CRawFile file;
    if (file.Open(MakeCaseDataFileName(path, unit, 0).c_str(), kReadFlags))
        held = file.ReadAt((first + from) * kBlock, blocks.data(), std::int64_t(n) * kBlock) / kBlock;
    file.Close();
    if (!ownRecords) {
        std::int64_t stamped = 0;
        if (file.Open(MakeCaseDataFileName(path, unit, 1).c_str(), kReadFlags))
            stamped =
                file.ReadAt((first + from) * kRecord, status.data(), std::int64_t(n) * kRecord) / kRecord;
        file.Close();
        held = std::min(held, stamped);
    }
    bool left = false;
    for (int k = from; k < to; ++k) {
        const auto i = static_cast<std::size_t>(k - from);
        if (!open[std::size_t(k)])
            continue;
        if (std::int64_t(i) >= held || !Holds(blocks[i])) {
            left = true;
            continue;
        }
        if (!ownRecords)
            records[k] = status[i];
        open[std::size_t(k)] = 0;
    }
    return left;
}

} // namespace

void TakeStatusFromHoldingUnits(const OnlineLayout& layout, const std::string& path, std::int64_t first,
                                int count, SampleStatusRecord* records) {
    if (!layout.bPerCaseFiles || layout.caseList.size() < 2 || count <= 0 || first < 0)
        return;
    // The chosen file's unit first: most sets it holds itself.
    const std::string chosen = SelectCaseStatusFile(layout, path);
    std::vector<int> units = layout.caseList;
    const auto own = std::find_if(units.begin(), units.end(),
                                  [&](int unit) { return MakeCaseDataFileName(path, unit, 1) == chosen; });
    if (own == units.end())
        return;
    std::rotate(units.begin(), own, own + 1);
    std::vector<char> open(static_cast<std::size_t>(count), 1);
    bool left = TakeFromUnit(path, units.front(), first, records, open, true);
    for (std::size_t i = 1; left && i < units.size(); ++i)
        left = TakeFromUnit(path, units[i], first, records, open, false);
}
