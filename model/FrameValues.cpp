// Batch labels, the balance check, sample-set clearing and the timer trace.
#include "model/FrameValues.h"

#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/ChannelRecords.h"
#include "model/GbkTextCut.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The label with its number, cut so that the number always fits the status
// record whole: sets told apart by their number stay apart.
std::string Numbered(const std::string& label, const std::string& suffix) {
    const std::size_t room = BATCH_LABEL_MAX_BYTES - std::min(suffix.size(), BATCH_LABEL_MAX_BYTES);
    return CutToGbkLength(label, room) + suffix;
}

} // namespace

std::string MakeBatchLabel(const std::string& label, int sampleMode, int index, bool autoNumbering,
                           std::int32_t& counter) {
    switch (sampleMode) {
    case 0:
    case 3:
        return Numbered(label, platform::Format("_%d", index + 1));
    case 1:
        if (autoNumbering)
            return Numbered(label, platform::Format("-%d", counter++));
        return label;
    default:
        return label;
    }
}

bool IsChannelBalanced(int channel, bool balanceResultsInUse) {
    if (!balanceResultsInUse || !IsValidChannelId(channel))
        return true;
    return g_ChannelParams[channel].nZero != ZERO_NOT_BALANCED;
}

void ClearZeroSampleSet(CaseSampleBlock* blocks) {
    for (int i = 0; i < MAX_CASE_COUNT; ++i) {
        blocks[i] = CaseSampleBlock{};
        blocks[i].nHeader = -1;
    }
}

void ClearSampleSet(CaseSampleBlock* blocks) {
    ClearZeroSampleSet(blocks);
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot) {
        for (float& value : blocks[slot].fValues)
            value = kNoValue;
    }
}

namespace {
constexpr char kTimerDebugFile[] = "TimerDebug.txt";

// Appends the bytes to the file (created when missing); false when it
// could not be written whole.
bool AppendBytes(const std::string& path, const std::string& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "ab"), &std::fclose);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}
} // namespace

void WriteTimerDebugLog(const std::string& projectFolder, const std::string& text) {
    AppendBytes(platform::JoinPath(projectFolder, kTimerDebugFile), platform::Utf8ToGbk(text) + "\r\n");
}

namespace {
void MoveLogFile(const std::string& fromFolder, const std::string& toFolder, const std::string& name) {
    const std::string from = platform::JoinPath(fromFolder, name);
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return;
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // A trace that could not be kept stays where it is.
    if (AppendBytes(platform::JoinPath(toFolder, name), lines))
        platform::DeleteFile(from);
}
} // namespace

void MoveRunLogs(const std::string& fromFolder, const std::string& toFolder) {
    MoveLogFile(fromFolder, toFolder, kTimerDebugFile);
    for (const platform::FolderEntry& entry : platform::ListFolder(fromFolder))
        if (!entry.isFolder && platform::ExtensionOf(entry.name) == ".log")
            MoveLogFile(fromFolder, toFolder, entry.name);
}
