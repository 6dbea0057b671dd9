// Export of stored samples: the output path, the per-channel and all-in-one
// layouts, with and without decimation.
#include "datafiles/ExportSampleData.h"

#include "datafiles/ExportFormat.h"
#include "datafiles/ExportPaths.h"
#include "datafiles/ExportRelativeTime.h"
#include "datafiles/ExportRunReader.h"
#include "datafiles/ExportTableWriter.h"
#include "datafiles/SampleFileFormat.h"
#include "model/ChannelNaming.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace {

// Width of the value cells, matching the channel width of the heading lines.
constexpr int kValueWidth = 15;

// One export run. It holds references to the context and options, so it must not outlive them;
// ExportSampleData keeps it alive only for its own call. first and count are clamped to zero or
// more. The row and the writer are reused from file to file.
class CSampleDataExport {
public:
    CSampleDataExport(const ExportContext& context, const SaveDataOptions& options, int first, int count,
                      int decimals)
        : m_context(context), m_options(options), m_first(std::max(first, 0)), m_count(std::max(count, 0)),
          m_decimals(decimals) {}

    int Run(int fileType);

private:
    int PerChannel(std::string title);
    int OneFile(const std::string& title);
    int WriteFile(const std::string& path, const std::string& heading, const std::string& description,
                  const std::vector<int>& channels, bool allInOne);
    bool WriteRows(const std::vector<int>& channels, bool digital);
    bool WriteDecimatedRows(const std::vector<int>& channels, bool remainder);
    void AppendRealValue(int channel, int measureType, const CaseSampleBlock& block);

    const ExportContext& m_context;
    const SaveDataOptions& m_options;
    int m_first;
    int m_count;
    int m_decimals;
    std::string m_folder;
    std::string m_extension;
    CExportTableWriter m_writer;
    ExportRow m_row;
};

// A missing callback, or one that returns false, leaves folder, title and extension unused and
// gives 0. An nFileLayout other than 0 or 1 writes nothing and still gives 1.
int CSampleDataExport::Run(int fileType) {
    std::string title;
    if (!m_context.askExportFileName || !m_context.askExportFileName(fileType, m_folder, title, m_extension))
        return 0;
    // A run stored in one file must have it; per-unit runs read what exists.
    if (!m_context.layout.bPerCaseFiles && !platform::FileExists(m_context.dataPath))
        return 0;
    if (!PrepareExportFolder(m_options, m_folder, title))
        return 0;
    if (m_options.nFileLayout == 0)
        return PerChannel(title);
    if (m_options.nFileLayout == 1)
        return OneFile(title);
    return 1;
}

int CSampleDataExport::WriteFile(const std::string& path, const std::string& heading,
                                 const std::string& description, const std::vector<int>& channels,
                                 bool allInOne) {
    PrepareOutputFile(path);
    if (!m_writer.Open(path, m_context.strAppTitle))
        return 0;
    m_writer.WriteLine(heading);
    // The description line is always written, empty when bDescription is off, so every file starts
    // with exactly two heading lines.
    m_writer.WriteLine(m_options.bDescription ? description : "");
    const bool rows =
        m_options.IsDecimating() ? WriteDecimatedRows(channels, allInOne) : WriteRows(channels, allInOne);
    // Close is evaluated before rows, so the file is always completed even when the rows failed;
    // both must succeed for a 1.
    return m_writer.Close() && rows ? 1 : 0;
}

// Every exported channel gets a file of its own: title "Run" and channel 4100 give the name "_虚拟5"
// (4100 − 4095) and the file "folder/Run_虚拟5.<extension>". Channels outside both ranges are
// skipped. The first failed file stops the loop, and files already written stay.
int CSampleDataExport::PerChannel(std::string title) {
    title = CleanPerChannelTitle(title);
    for (int i = 0; i < m_options.ChannelCount(); ++i) {
        const int channel = m_options.nChannels[i];
        std::string name;
        std::string descriptionText;
        if (IsExportedMeasureChannel(channel)) {
            name = std::string(1, '_').append(FormatChannelName(channel));
            descriptionText = m_context.Description(channel);
        } else if (IsExportedVirtualChannel(channel)) {
            name = platform::Format("_虚拟%d", channel - 4095);
            descriptionText = m_context.VirtualTag(channel - 4095);
        } else {
            continue;
        }
        std::string description;
        const std::string heading = FormatSingleExportHeader(m_options, name, descriptionText, description);
        const std::string path = m_folder + "/" + title + name + "." + m_extension;
        // allInOne false means no digital columns, and no remainder group when decimating.
        if (!WriteFile(path, heading, description, {channel}, false))
            return 0;
    }
    m_context.NoteWritten(PerChannelFilesName(m_folder, title, m_extension));
    return 1;
}

int CSampleDataExport::OneFile(const std::string& title) {
    std::vector<int> channels;
    for (int i = 0; i < m_options.ChannelCount(); ++i)
        if (IsExportedMeasureChannel(m_options.nChannels[i]) ||
            IsExportedVirtualChannel(m_options.nChannels[i]))
            channels.push_back(m_options.nChannels[i]);
    std::string description;
    // Mode 1 ignores the name and puts the digital list's names in the description line.
    const std::string heading = FormatExportHeader(m_context, m_options, 1, "", description, true);
    const std::string path = m_folder + "/" + title + "." + m_extension;
    if (!WriteFile(path, heading, description, channels, true))
        return 0;
    m_context.NoteWritten(path);
    return 1;
}

void CSampleDataExport::AppendRealValue(int channel, int measureType, const CaseSampleBlock& block) {
    // A block holds one unit of 16 channels: channel 35 reads unit 2 (35 / 16), slot 3 (35 % 16).
    const float raw = block.fValues[channel % 16];
    // A reading within the overflow limit is a number; the markers and the
    // overflows lie beyond it. Only strain channels (type 0) show an
    // overflow as text.
    std::string marker;
    // When FormatSpecialValue declines a value beyond the limit, that value is converted and
    // printed as a number like any other.
    if (std::fabs(raw) > kOverflowLimit && FormatSpecialValue(measureType, raw, marker))
        m_row.Text(marker, kValueWidth);
    else
        m_row.Number(m_context.channels.ConvertBlockChannelValue(channel, block), m_decimals);
}

bool CSampleDataExport::WriteRows(const std::vector<int>& channels, bool digital) {
    // Each 16-channel unit and each virtual channel is read once, however many of its channels are
    // asked for. Channels {3, 18, 5, 4100} give units {0, 1}, virtuals {4100} and source {0, 1, 0,
    // 0}.
    std::vector<int> units;
    std::vector<int> virtuals;
    std::vector<std::size_t> source; // per channel: its unit's or its virtual channel's position
    for (int channel : channels) {
        std::vector<int>& list = IsExportedMeasureChannel(channel) ? units : virtuals;
        const int key = IsExportedMeasureChannel(channel) ? channel / 16 : channel;
        auto it = std::find(list.begin(), list.end(), key);
        if (it == list.end())
            it = list.insert(list.end(), key);
        source.push_back(std::size_t(it - list.begin()));
    }
    std::vector<int> measureTypes;
    // Virtual channels get type 0; their values never go through AppendRealValue.
    for (int channel : channels)
        measureTypes.push_back(
            IsExportedMeasureChannel(channel) ? m_context.channels.GetChannelParam(channel).nMeasureType : 0);
    std::vector<int> positions;
    // Digital columns come only in the all-in-one layout, and channels without a position are
    // dropped.
    if (digital)
        for (int i = 0; i < m_options.DigitalCount(); ++i)
            if (const int position = m_context.DigitalPosition(m_options.nDigitalChannels[i]); position >= 0)
                positions.push_back(position);

    CExportChunkReader reader(m_context, units, virtuals, !positions.empty());
    if (!reader.Open())
        return false;
    CExportRelativeTime clock(m_context);
    ExportChunk chunk;
    // Samples are read in chunks of at most kChunk. The start is formed in 64 bits from m_first
    // and done, and done advances by what the chunk actually holds.
    for (int done = 0; done < m_count; done += chunk.count) {
        reader.Read(std::int64_t(m_first) + done, std::min(CExportChunkReader::kChunk, m_count - done),
                    chunk);
        // Relative times count from the first record of the first chunk, that is, from the first
        // exported sample.
        if (done == 0)
            clock.SetReference(chunk.records[0]);
        for (int k = 0; k < chunk.count; ++k) {
            const std::int64_t sample = chunk.first + k;
            const SampleStatusRecord& record = chunk.records[std::size_t(k)];
            m_row.Clear();
            // The relative time is worked out only for its column: a
            // record's local time costs a time-zone conversion.
            AppendRowPrefixCells(m_row, m_options,
                                 m_options.bRelativeTime ? clock.Milliseconds(sample, record) : 0.0, record);
            for (std::size_t c = 0; c < channels.size(); ++c) {
                if (IsExportedMeasureChannel(channels[c])) {
                    AppendRealValue(channels[c], measureTypes[c], chunk.blocks[source[c]][std::size_t(k)]);
                } else if (sample < reader.VirtualHeld(source[c])) {
                    m_row.Number(chunk.virtualValues[source[c]][std::size_t(k)], m_decimals);
                } else {
                    m_row.Text("", kValueWidth);
                }
            }
            // Digital values beyond digitalHeld are written as 0.
            for (int position : positions)
                m_row.Number(k < chunk.digitalHeld ? chunk.digital[std::size_t(k)][std::size_t(position)]
                                                   : 0.0,
                             m_decimals);
            m_writer.WriteRow(m_row);
        }
    }
    return true;
}

bool CSampleDataExport::WriteDecimatedRows(const std::vector<int>& channels, bool remainder) {
    // remainder is passed as allInOne. No groups at all gives false, and WriteFile then returns 0.
    const std::vector<DecimationGroup> groups =
        ExportDecimationGroups(m_context, m_first, m_count, m_options.nStep, remainder);
    if (groups.empty())
        return false;
    // The reader is told where the export ends (first + count, in 64 bits) and whether a group is
    // averaged.
    CDecimatedValueReader reader(m_context, channels, m_options.bAverage != 0,
                                 std::int64_t(m_first) + m_count);
    CExportRelativeTime clock(m_context);
    std::vector<double> values;
    SampleStatusRecord record{};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Each group becomes one row. ReadGroup fills one value per channel in the order given and
        // sets the record used for the time columns.
        reader.ReadGroup(groups[g].start, groups[g].length, values, record);
        if (g == 0)
            clock.SetReference(record);
        m_row.Clear();
        AppendDecimatedRowPrefixCells(
            m_row, m_options, m_options.bRelativeTime ? clock.Milliseconds(groups[g].start, record) : 0.0,
            m_options.bAbsoluteTime || m_options.bSampleStatus ? RecordTimeText(record) : std::string());
        for (double value : values)
            m_row.Number(value, m_decimals);
        m_writer.WriteRow(m_row);
    }
    return true;
}

} // namespace

int ExportSampleData(const ExportContext& context, int fileType, const SaveDataOptions& options, int first,
                     int count, int decimals) {
    return CSampleDataExport(context, options, first, count, decimals).Run(fileType);
}

int SaveSampleDataXls(const ExportContext& context, const SaveDataOptions& options, int first, int count,
                      int decimals) {
    // File type 1 asks for the ".xls" extension.
    return ExportSampleData(context, 1, options, first, count, decimals);
}
