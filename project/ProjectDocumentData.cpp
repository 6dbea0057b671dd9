// The document's readers of stored data: the sample frame and result
// record of the window's first sample, and sample time texts.
#include "project/ProjectDocument.h"

#include "datafiles/AppTables.h"
#include "datafiles/DataFileAccess.h"
#include "datafiles/ResultFiles.h"
#include "datafiles/VirtualChannels.h"
#include "model/CaseSampleBlock.h"
#include "model/CaseTables.h"
#include "model/ValueConversion.h"
#include "platform/Files.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

constexpr std::size_t kResultRecordSize = 32;
constexpr int kFirstVirtualChannelId = 4096;

// Builds its own layout from the current case tables and reads one frame, one block per case slot.
// A zero case count gives an empty frame and false before the output is touched. The output must
// hold MAX_CASE_COUNT blocks, indexed by case number rather than by slot.
bool ReadFrameAsValues(const std::string& dataPath, int sample, CaseSampleBlock* out) {
    const OnlineLayout layout = OnlineLayoutFromCaseTables();
    const CAppChannelTable channels;
    const CDataFileAccess access(layout, channels);
    // Negative counts become zero here, so a broken layout takes the empty-frame path instead of a
    // huge allocation.
    std::vector<CaseSampleBlock> frame(static_cast<std::size_t>(std::max(layout.nCaseCount, 0)));
    if (frame.empty() || access.ReadFrame(dataPath, sample, frame.data()) == 0) {
        return false;
    }
    // Every block is cleared first, so case numbers with no slot in the layout read back as zeroed
    // blocks.
    std::fill(out, out + MAX_CASE_COUNT, CaseSampleBlock{});
    for (int slot = 0; slot < layout.nCaseCount; ++slot) {
        const int unit = layout.caseList[static_cast<std::size_t>(slot)];
        // A case number outside the output array is skipped, not written, leaving that block
        // cleared.
        if (unit < 0 || unit >= MAX_CASE_COUNT) {
            continue;
        }
        CaseSampleBlock& block = out[unit];
        block.nHeader = unit;
        for (int i = 0; i < CHANNELS_PER_MODULE; ++i) {
            // Values are converted by global channel index, case number times CHANNELS_PER_MODULE
            // plus the channel. With 8 channels a module, case 3's channel 2 converts as channel
            // 26.
            block.fValues[i] = static_cast<float>(ConvertBlockChannelValue(
                unit * CHANNELS_PER_MODULE + i, frame[static_cast<std::size_t>(slot)]));
        }
    }
    return true;
}

// A record's place is index times 32 bytes. For index 3 the read starts at byte 96, and the file
// must hold at least 128 bytes, so a short file fails before it is opened.
bool ReadResultRecord(const std::string& path, int index, void* buffer) {
    const std::int64_t size = platform::FileSize(path);
    const std::int64_t offset = static_cast<std::int64_t>(index) * kResultRecordSize;
    if (index < 0 || size < offset + static_cast<std::int64_t>(kResultRecordSize)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    return static_cast<bool>(in.read(static_cast<char*>(buffer), kResultRecordSize));
}

bool ReadResultRecord(const ResultKind& kind, const std::string& dataPath, int group, int index,
                      float* record) {
    // Reads the half-open range index..index+1, one record, from the group's result file named
    // after the data file. A zero result from ReadResultRange means failure.
    return record != nullptr &&
           ReadResultRange(kind, ResultFileName(kind, dataPath, group), index, index + 1, record) != 0;
}

} // namespace

bool CQV7411N_NewFrameDoc::ReadCurrentRecord(int kind, void* buffer) const {
    // Only stored windows whose first sample lies in 0..total-1 read; a live window or one past
    // the end gives false without touching the buffer.
    if (!m_bStoredData || buffer == nullptr || m_nScreenDataLeft < 0 || m_nScreenDataLeft >= m_nTotal) {
        return false;
    }
    if (kind == 1) {
        // Kind 1 reads the run's data file and needs a buffer of CaseSampleBlock entries; kind 2
        // reads the project's ".dst" file. Any other kind falls through to false.
        return ReadFrameAsValues(m_pHost->GetDataFileName(), m_nScreenDataLeft,
                                 static_cast<CaseSampleBlock*>(buffer));
    }
    if (kind == 2) {
        return ReadResultRecord(m_pHost->GetProjectFilePath(".dst"), m_nScreenDataLeft, buffer);
    }
    return false;
}

std::string CQV7411N_NewFrameDoc::GetSampleTimeText(const std::string& statusPath, int index) {
    if (statusPath.empty()) {
        return "";
    }
    const OnlineLayout layout = OnlineLayoutFromCaseTables();
    const CAppChannelTable channels;
    const CDataFileAccess access(layout, channels);
    std::string text;
    // A zero from ReadSampleTimeText means the record could not be read, and the caller gets an
    // empty string.
    if (access.ReadSampleTimeText(statusPath, index, text) == 0) {
        return "";
    }
    // The label follows the time after two blanks.
    return text.substr(0, text.find("  "));
}

std::string CQV7411N_NewFrameDoc::GetCurrentSampleTime() const {
    return m_bStoredData ? GetSampleTimeText(m_pHost->GetStatusFileName(), m_nScreenDataLeft) : "";
}

std::string CQV7411N_NewFrameDoc::GetClampedSampleTime() const {
    if (!m_bStoredData) {
        return "";
    }
    // Clamps the first sample into the stored range: left 120 with total 100 reads sample 99. A
    // total of 0 makes min give -1, which max lifts to 0.
    const int index = std::max(0, std::min(m_nScreenDataLeft, m_nTotal - 1));
    return GetSampleTimeText(m_pHost->GetStatusFileName(), index);
}

int DeleteStoredSampleSet(const std::string& dataPath, int index, int& count) {
    const OnlineLayout layout = OnlineLayoutFromCaseTables();
    const CAppChannelTable channels;
    const CDataFileAccess access(layout, channels);
    // The range index..index deletes exactly one sample set; count receives the new total from
    // DeleteRunRange.
    return access.DeleteRunRange(dataPath, index, index, count);
}

bool CQV7411N_NewFrameDoc::ReadRosetteRecord(int group, float* record) const {
    return ReadResultRecord(RosetteResults(), m_pHost->GetDataFileName(), group, m_nScreenDataLeft, record);
}

bool CQV7411N_NewFrameDoc::ReadResidualStressRecord(int group, float* record) const {
    return ReadResultRecord(ResidualStressResults(), m_pHost->GetDataFileName(), group, m_nScreenDataLeft,
                            record);
}

bool CQV7411N_NewFrameDoc::ReadRosetteColumn(int group, int first, int count, int column, float* out) const {
    return ReadResultColumn(RosetteResults(), m_pHost->GetDataFileName(), group, first, count, column, out);
}

bool CQV7411N_NewFrameDoc::ReadResidualStressColumn(int group, int first, int count, int column,
                                                    float* out) const {
    return ReadResultColumn(ResidualStressResults(), m_pHost->GetDataFileName(), group, first, count, column,
                            out);
}

bool CQV7411N_NewFrameDoc::ReadVirtualChannelData(int channel, int first, int last, float* out) const {
    if (channel < kFirstVirtualChannelId || first < 0 || last < first || out == nullptr) {
        return false;
    }
    // Virtual channel files are numbered from 1: channel 4096 reads file 1, channel 4100 file 5.
    const std::string path =
        VirtualChannelFileName(m_pHost->GetDataFileName(), channel - (kFirstVirtualChannelId - 1));
    const std::int64_t count = static_cast<std::int64_t>(last) - first + 1;
    // For first 10 and last 19, count is 10 and the file must hold at least 80 bytes. A shorter
    // file fails before any read, so out is left untouched.
    if (platform::FileSize(path) < (first + count) * static_cast<std::int64_t>(sizeof(float))) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(first) * static_cast<std::streamoff>(sizeof(float)));
    return static_cast<bool>(
        in.read(reinterpret_cast<char*>(out), count * static_cast<std::streamsize>(sizeof(float))));
}
