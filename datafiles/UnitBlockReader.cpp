// Unit blocks checked as they are read, and the one message a damaged file gives.
#include "datafiles/UnitBlockReader.h"

#include "datafiles/RawFile.h"
#include "datafiles/SampleFileFormat.h"
#include "model/AppSettings.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <algorithm>
#include <mutex>
#include <set>

// A block is accepted when its header is -1 (a set the case missed), the unit number, the unit's
// slot (unit % 8), or a non-negative header whose top byte is that slot. For example, unit 10
// accepts 10, 2 and 0x02000005.
bool IsBlockOfUnit(const CaseSampleBlock& block, int unit) {
    const std::int32_t header = block.nHeader;
    return header == -1 || header == unit || header == unit % 8 ||
           (header >= 0 && (header >> 24) == unit % 8);
}

int ReadUnitBlocks(CRawFile& file, const std::string& path, int unit, std::int64_t first, int count,
                   CaseSampleBlock* out) {
    constexpr auto kSize = std::int64_t(sizeof(CaseSampleBlock));
    const std::int64_t got = file.ReadAt(first * kSize, out, std::int64_t(count) * kSize);
    // A negative read result counts as nothing read. A trailing partial block is neither checked
    // nor returned, so callers see only whole blocks.
    const int whole = int(std::max<std::int64_t>(got, 0) / kSize);
    bool damaged = false;
    for (int k = 0; k < whole; ++k) {
        if (!IsBlockOfUnit(out[k], unit)) {
            out[k] = MakeNoValueBlock(unit);
            damaged = true;
        }
    }
    if (damaged)
        ReportDamagedSampleFile(path);
    return whole;
}

void ReportDamagedSampleFile(const std::string& path) {
    static std::mutex reportedMutex; // guards reported
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        // insert reports false for a path already in the set, so each file prompts at most once
        // per process. The message is posted after the lock is released.
        if (!reported.insert(path).second)
            return;
    }
    platform::PostMessageBox(platform::Format("数据文件%s中有损坏的记录，这些记录显示为无值。", path.c_str()),
                             g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
