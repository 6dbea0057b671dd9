// Sample readers of the data-file accessor, in both storage arrangements.
#include "datafiles/DataFileAccess.h"

#include "datafiles/RawFile.h"
#include "datafiles/UnitBlockReader.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr unsigned kReadFlags = CRawFile::kRead | CRawFile::kShareDenyNone;

// Negative counts are clamped to zero, so the fill never runs backwards and a count of 0 writes
// nothing.
void FillNoValue(float* out, int count) {
    std::fill(out, out + std::max(count, 0), kNoValue);
}

// Records a column reader reads at a time: 256 KB of them, which stay in the
// cache while every channel is taken from them whether a record is one
// unit's block or a frame of 256 units, and never more than the request.
int ColumnChunkLength(int count, std::int64_t recordSize) {
    constexpr std::int64_t kChunkBytes = std::int64_t(1) << 18;
    // A record size of 0 or less divides by 1. For example, a 1024-byte frame gives 262144 / 1024
    // = 256 records. That figure is then capped by count and raised to at least 1, so a zero count
    // still gives a usable buffer length.
    const std::int64_t records = kChunkBytes / std::max<std::int64_t>(recordSize, 1);
    return int(std::max<std::int64_t>(1, std::min<std::int64_t>(records, count)));
}

// Reads up to count records of size bytes from record first; returns the
// number of whole records read.
int ReadRecords(CRawFile& file, std::int64_t first, int count, std::int64_t size, void* buffer) {
    // Dividing by size drops a trailing partial record, so a record cut off by the end of the file
    // counts as not read; size must be positive.
    const std::int64_t got = file.ReadAt(first * size, buffer, std::int64_t(count) * size);
    return int(got / size);
}

} // namespace

// Puts this chunk's n samples of column i, which start at sample done. The first converted records
// are converted from blocks, taking every stride-th block and the value at place, and the rest are
// padded with kNoValue. takeValues is checked first and gets doubles; otherwise out receives
// floats directly, and failing both, take gets floats from scratch.
void CDataFileAccess::PutColumn(const ColumnTarget& target, ColumnScratch& scratch, std::size_t i,
                                int channel, const CaseSampleBlock* blocks, std::size_t stride, int place,
                                int converted, int n, int done) const {
    if (target.takeValues) {
        // Scratch only grows, so each later chunk or column reuses the same storage. A sink must
        // copy the column before the call returns.
        scratch.values.resize(std::max<std::size_t>(scratch.values.size(), std::size_t(n)));
        double* column = scratch.values.data();
        if (converted > 0)
            m_channels.ConvertBlockValues(channel, blocks, stride, place, converted, column);
        std::fill(column + converted, column + n, double(kNoValue));
        (*target.takeValues)(i, done, column, n);
        return;
    }
    if (!target.out)
        scratch.readings.resize(std::max<std::size_t>(scratch.readings.size(), std::size_t(n)));
    // With direct output the chunk lands at offset done of the caller's array for column i, which
    // must hold count floats.
    float* column = target.out ? target.out[i] + done : scratch.readings.data();
    if (converted > 0)
        m_channels.ConvertBlockReadings(channel, blocks, stride, place, converted, column);
    FillNoValue(column + converted, n - converted);
    if (!target.out)
        (*target.take)(i, done, column, n);
}

// Returns 0 only when the file does not open. Otherwise every column gets count samples, with
// kNoValue wherever the frames run out.
int CDataFileAccess::ReadColumnsSingle(const std::string& path, const std::vector<int>& channels,
                                       std::int64_t first, int count, const ColumnTarget& target) const {
    CRawFile file;
    if (!file.Open(path.c_str(), kReadFlags))
        return 0;
    const std::int64_t frameSize = m_layout.FrameSize();
    const int cases = m_layout.nCaseCount;
    const int chunkFrames = ColumnChunkLength(count, frameSize);
    // At least one block per frame is allotted, so chunk.data() is valid even when the layout has
    // no cases.
    std::vector<CaseSampleBlock> chunk(std::size_t(std::max(cases, 1)) * std::size_t(chunkFrames));
    ColumnScratch scratch;
    for (int done = 0; done < count;) {
        const int n = std::min(chunkFrames, count - done);
        // A frame size of 0 reads nothing, so every column of the chunk gets no value.
        const int got = frameSize > 0 ? ReadRecords(file, first + done, n, frameSize, chunk.data()) : 0;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            // The column starts at the channel's slot in the frame, and a stride of cases steps to
            // the same slot in the next frame. With 3 cases and slot 1, blocks 1, 4, 7 are read. A
            // negative slot converts nothing, and max keeps the pointer inside the buffer.
            const int slot = m_layout.SlotOfChannel(channels[i]);
            PutColumn(target, scratch, i, channels[i], chunk.data() + std::max(slot, 0), std::size_t(cases),
                      channels[i] % 16, slot >= 0 ? got : 0, n, done);
        }
        done += n;
    }
    file.Close();
    return 1;
}

// Each unit has its own file. Channels are grouped by unit (channel / 16) so that each file is
// opened once and all of that unit's channels are taken from the same chunk. For example, channel
// 37 belongs to unit 2.
void CDataFileAccess::ReadColumnsPerCase(const std::string& path, const std::vector<int>& channels,
                                         std::int64_t first, int count, const ColumnTarget& target) const {
    const int chunkLength = ColumnChunkLength(count, sizeof(CaseSampleBlock));
    ColumnScratch scratch;
    // A channel of no unit is never read: its column holds no value.
    const auto noValues = [&](std::size_t i) {
        for (int done = 0; done < count; done += chunkLength)
            PutColumn(target, scratch, i, channels[i], nullptr, 1, 0, 0, std::min(chunkLength, count - done),
                      done);
    };
    // Columns of out-of-range channels are delivered while grouping, before any file is read. The
    // map then visits units in ascending order, keeping each unit's channels in request order.
    std::map<int, std::vector<std::size_t>> byUnit;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i] >= 0 && channels[i] < kAnalogChannels)
            byUnit[channels[i] / 16].push_back(i);
        else
            noValues(i);
    }
    std::vector<CaseSampleBlock> chunk(static_cast<std::size_t>(chunkLength));
    for (const auto& [unit, indexes] : byUnit) {
        CRawFile file;
        const std::string name = MakeCaseDataFileName(path, unit, 0);
        // A unit file that fails to open is not an error: its channels get no value over the whole
        // range.
        const bool open = file.Open(name.c_str(), kReadFlags);
        for (int done = 0; done < count;) {
            const int n = std::min(chunkLength, count - done);
            const int got = open ? ReadUnitBlocks(file, name, unit, first + done, n, chunk.data()) : 0;
            for (std::size_t i : indexes) {
                const int channel = channels[i];
                // A non-negative channelPos entry gives the channel's place in its block; without
                // one the place is channel % 16.
                const int pos =
                    m_layout.channelPos.size() > std::size_t(channel) && m_layout.channelPos[channel] >= 0
                        ? m_layout.channelPos[channel] % 16
                        : channel % 16;
                PutColumn(target, scratch, i, channel, chunk.data(), 1, pos, got, n, done);
            }
            done += n;
        }
        file.Close();
    }
}

int CDataFileAccess::ReadColumns(const std::string& path, const std::vector<int>& channels,
                                 std::int64_t first, int count, const ColumnTarget& target) const {
    // A count of 0 passes and reads nothing.
    if (first < 0 || count < 0)
        return 0;
    // The per-case path reports success even if no unit file opens; only the single-file path can
    // fail on open.
    if (m_layout.bPerCaseFiles) {
        ReadColumnsPerCase(path, channels, first, count, target);
        return 1;
    }
    return ReadColumnsSingle(path, channels, first, count, target);
}

int CDataFileAccess::ReadChannelColumns(const std::string& path, const std::vector<int>& channels,
                                        std::int64_t first, int count, float* const* out) const {
    return ReadColumns(path, channels, first, count, ColumnTarget{out, nullptr});
}

// take receives each column chunk by chunk with its offset, from a buffer that the next column
// overwrites.
int CDataFileAccess::ReadChannelChunks(const std::string& path, const std::vector<int>& channels,
                                       std::int64_t first, int count, const ColumnChunkSink& take) const {
    return ReadColumns(path, channels, first, count, ColumnTarget{nullptr, &take});
}

int CDataFileAccess::ReadChannelValueChunks(const std::string& path, const std::vector<int>& channels,
                                            std::int64_t first, int count, const ValueChunkSink& take) const {
    return ReadColumns(path, channels, first, count, ColumnTarget{nullptr, nullptr, &take});
}

int CDataFileAccess::ReadChannelRange(const std::string& path, int channel, int first, int last,
                                      float* out) const {
    // The range is inclusive: first 5 and last 7 give 3 samples, and last below first gives none.
    const int count = last >= first ? last - first + 1 : 0;
    float* columns[1] = {out};
    return ReadChannelColumns(path, {channel}, first, count, columns);
}

// Fills the caller's frame with nCaseCount blocks, so it must hold that many. Single file: a frame
// not wholly read marks every block as no value for its case's unit. Per-case: a missing file or
// negative sample gives a block marked -1, and a short read gives a block marked with the unit.
// Returns 0 only when the single file does not open.
int CDataFileAccess::ReadFrame(const std::string& path, int sample, void* frame) const {
    const int cases = m_layout.nCaseCount;
    std::vector<CaseSampleBlock> blocks(std::size_t(std::max(cases, 0)), MakeEmptyBlock());
    if (!m_layout.bPerCaseFiles) {
        CRawFile file;
        if (!file.Open(path.c_str(), kReadFlags))
            return 0;
        const int got = sample >= 0 ? ReadRecords(file, sample, 1, m_layout.FrameSize(), blocks.data()) : 0;
        file.Close();
        if (got == 0) {
            for (int i = 0; i < cases; ++i)
                blocks[i] = MakeNoValueBlock(m_layout.caseList[i]);
        }
    } else {
        for (int i = 0; i < cases; ++i) {
            CRawFile file;
            const int unit = m_layout.caseList[i];
            const std::string name = MakeCaseDataFileName(path, unit, 0);
            if (sample < 0 || !file.Open(name.c_str(), kReadFlags)) {
                blocks[i] = MakeNoValueBlock(-1);
                continue;
            }
            if (ReadUnitBlocks(file, name, unit, sample, 1, &blocks[i]) == 0)
                blocks[i] = MakeNoValueBlock(unit);
            file.Close();
        }
    }
    // With no cases nothing is copied.
    std::memcpy(frame, blocks.data(), blocks.size() * sizeof(CaseSampleBlock));
    return 1;
}

// Reads channels unit*16 to unit*16+15 as columns, then transposes them so that out[k][j] holds
// channel j of sample k. For example, unit 2 covers channels 32 to 47. out needs count rows of 16
// floats, and the unnamed int is ignored.
int CDataFileAccess::ReadCaseChannels(const std::string& path, int unit, int first, int count, int,
                                      float** out) const {
    // A non-positive count succeeds without touching out; an out-of-range unit fails before any
    // read.
    if (count <= 0)
        return 1;
    std::vector<int> channels(16);
    std::vector<std::vector<float>> columns(16, std::vector<float>(std::size_t(count)));
    std::vector<float*> columnPtrs(16);
    for (int j = 0; j < 16; ++j) {
        channels[j] = unit * 16 + j;
        columnPtrs[j] = columns[j].data();
    }
    if (unit < 0 || unit >= kMaxUnits || !ReadChannelColumns(path, channels, first, count, columnPtrs.data()))
        return 0;
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < 16; ++j)
            out[k][j] = columns[j][k];
    return 1;
}
