// Rosette and residual-stress results as tab-separated ".xls" tables: all
// chosen groups in one table, or one table per group.
#include "datafiles/ExportFormat.h"
#include "datafiles/ExportPaths.h"
#include "datafiles/ExportRunReader.h"
#include "datafiles/ExportTextWriter.h"
#include "datafiles/ResultExport.h"
#include "datafiles/ResultRangeReader.h"
#include "datafiles/TextLineFile.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// Holds one export request. Run asks for the destination, checks the inputs and then calls OneFile
// or PerGroup, and both of those stream their rows through WriteTable using the same m_writer. The
// object keeps references to its constructor arguments, so they must outlive it.
class CResultXlsExport {
public:
    CResultXlsExport(const ExportContext& context, const ResultKind& kind, const SaveDataOptions& options,
                     int first, int count, int decimals)
        : m_context(context), m_kind(kind), m_options(options), m_first(std::max(first, 0)),
          m_count(std::max(count, 0)), m_decimals(decimals) {
        const float frequency = context.fSamplingFrequency;
        // Sample period in milliseconds; for example, 200 Hz gives 1 / 200 * 1000 = 5 ms. A zero
        // or negative frequency leaves 0, so every relative time cell then reads as zero.
        m_periodMs = frequency > 0.0f ? 1.0 / frequency * 1000.0 : 0.0;
    }

    // Returns 0 when the user cancels or a check or write fails. Otherwise it returns 1, which
    // includes a layout value other than 0 or 1: that case writes nothing.
    int Run();

private:
    int OneFile(const std::string& title);
    int PerGroup();
    // The heading of the table of all groups: the group captions, an empty
    // line, then the marks and descriptions (one empty line when neither).
    CTextLineFile OneFileHeading() const;
    // The heading of a table of one group: marks, then descriptions.
    CTextLineFile GroupFileHeading() const;
    // Writes the heading's lines, then one row per sample, streamed through
    // the writer; false on a read or write failure.
    bool WriteTable(const std::string& path, const CTextLineFile& heading,
                    const std::vector<std::string>& paths);
    void AppendLeadingCells(std::string& row, int i, const SampleStatusRecord& record) const;
    void AppendValues(std::string& row, const float* record) const;
    // Captions of the leading columns that are switched on, in their order.
    std::vector<const char*> LeadingCaptions() const {
        std::vector<const char*> captions;
        if (m_options.bRelativeTime)
            captions.push_back("相对时间");
        if (m_options.bAbsoluteTime)
            captions.push_back("绝对时间");
        if (m_options.bSampleStatus)
            captions.push_back("采样状态");
        return captions;
    }
    void Fail() const {
        platform::MessageBox("另存为Excel文件失败", m_context.strAppTitle, platform::MB_ICONEXCLAMATION);
    }
    std::string GroupHeading(int group) const {
        return platform::Format("组%d(%s)", group + 1, m_kind.GroupText(m_context, group).c_str());
    }

    const ExportContext& m_context;
    const ResultKind& m_kind;
    const SaveDataOptions& m_options;
    int m_first;
    int m_count;
    int m_decimals;
    double m_periodMs;
    std::string m_folder;
    CExportTextWriter m_writer;
};

int CResultXlsExport::Run() {
    std::string title;
    std::string extension;
    // A missing callback counts as a cancel. The callback fills m_folder, which both layouts write
    // into, and the title that OneFile uses as its file name.
    if (!m_context.askExportFileName || !m_context.askExportFileName(1, m_folder, title, extension))
        return 0;
    if (!PrepareExportFolder(m_options, m_folder, title))
        return 0;
    // With no group chosen, nothing is written and no message is shown.
    if (m_options.ChannelCount() < 1)
        return 0;
    if (!platform::FileExists(m_context.dataPath)) {
        platform::MessageBox("数据文件 " + m_context.dataPath + " 不存在，无法继续完成该操作",
                             m_context.strAppTitle, platform::MB_OK);
        return 0;
    }
    // Layout 1 puts every chosen group side by side in one table; layout 0 writes one table per
    // group.
    if (m_options.nFileLayout == 1)
        return OneFile(title);
    if (m_options.nFileLayout == 0)
        return PerGroup();
    return 1;
}

void CResultXlsExport::AppendLeadingCells(std::string& row, int i, const SampleStatusRecord& record) const {
    if (m_options.bRelativeTime)
        row += platform::Format("%-20s", FixedText(i * m_periodMs * 0.001, 1).c_str()) + "\t";
    if (m_options.bAbsoluteTime) {
        const std::string time = RecordTimeText(record);
        row += platform::Format("%-20s", time.c_str()) + "\t";
    }
    if (m_options.bSampleStatus)
        row += RecordLabelText(record) + "\t";
}

void CResultXlsExport::AppendValues(std::string& row, const float* record) const {
    // Each value of the result kind becomes one cell with a trailing tab, so the groups follow
    // each other with no separator column.
    for (int j = 0; j < m_kind.valueCount; ++j) {
        AppendFixed(row, record[j], m_decimals);
        row += '\t';
    }
}

bool CResultXlsExport::WriteTable(const std::string& path, const CTextLineFile& heading,
                                  const std::vector<std::string>& paths) {
    PrepareOutputFile(path);
    // If the file cannot be opened, nothing is read or written, and the caller shows the failure
    // message.
    if (!m_writer.Open(path, m_context.strAppTitle))
        return false;
    for (const std::string& line : heading.Lines())
        m_writer.WriteLine(line);
    // One reader serves all the result paths at once. The status file supplies each row's time and
    // label.
    CResultRangeReader reader(m_context, m_kind, paths, m_context.statusPath);
    std::string row;
    bool read = true;
    // Reads in chunks of the reader's size; for example, a count of 2500 with 1000-sample chunks
    // reads 1000, 1000 and then 500. A failed read ends both loops, so the rows after it are not
    // written.
    for (int done = 0; done < m_count && read; done += reader.ChunkSize()) {
        const int n = std::min(reader.ChunkSize(), m_count - done);
        // The absolute sample number is m_first plus the rows done so far, passed as 64-bit.
        read = reader.Read(std::int64_t(m_first) + done, n);
        for (int k = 0; k < n && read; ++k) {
            row.clear();
            AppendLeadingCells(row, done + k, reader.Status(k));
            // Record(g, k) is row k of the current chunk from the g-th path. The paths keep the
            // order of the chosen groups, so the value columns line up with the heading.
            for (std::size_t g = 0; g < paths.size(); ++g)
                AppendValues(row, reader.Record(g, k));
            m_writer.WriteLine(row);
        }
    }
    // Close is called even after a read failure, and the result is false if either the read or the
    // close failed.
    return m_writer.Close() && read;
}

CTextLineFile CResultXlsExport::OneFileHeading() const {
    const bool marks = m_options.bChannelMark != 0;
    const bool descriptions = m_options.bDescription != 0;
    // Two caption lines (the group captions and an empty line) plus one line per switched-on name
    // kind, and never fewer than one name line. For example, marks only gives 3 lines and both
    // gives 4.
    const std::size_t depth = marks && descriptions ? 4 : 3;
    CTextLineFile heading;
    heading.SetLineCount(int(depth));
    for (const char* caption : LeadingCaptions()) {
        // Leading captions sit on the third line, below the group-caption line and the empty line.
        // Each column is padded to depth so all columns are equally deep.
        std::vector<std::string> column{"", "", caption};
        column.resize(depth);
        heading.AppendColumn(column);
    }
    for (int i = 0; i < m_options.ChannelCount(); ++i) {
        for (int j = 0; j < m_kind.valueCount; ++j) {
            // Only the first value column of each group carries the group caption; the group's
            // later columns start with an empty cell.
            std::vector<std::string> column{j == 0 ? GroupHeading(m_options.nChannels[i]) : "", ""};
            if (marks)
                column.push_back(m_kind.shortName(j));
            if (descriptions)
                column.push_back(m_kind.longName(j));
            column.resize(depth); // neither: one empty cell, as deep as the leading columns
            heading.AppendColumn(column);
        }
    }
    return heading;
}

CTextLineFile CResultXlsExport::GroupFileHeading() const {
    CTextLineFile heading;
    heading.SetLineCount(2);
    for (const char* caption : LeadingCaptions()) {
        // The time columns have eight blanks under their captions.
        heading.AppendColumn({caption, std::string(caption) == "采样状态" ? "" : "        "});
    }
    // Each value column puts its mark on the first line and its description on the second. A kind
    // that is switched off leaves its cell empty, so this heading always has exactly two lines.
    for (int j = 0; j < m_kind.valueCount; ++j)
        heading.AppendColumn({m_options.bChannelMark ? m_kind.shortName(j) : "",
                              m_options.bDescription ? m_kind.longName(j) : ""});
    return heading;
}

int CResultXlsExport::OneFile(const std::string& title) {
    // Result file names are built from the data path and the one-based group number.
    std::vector<std::string> paths;
    for (int i = 0; i < m_options.ChannelCount(); ++i)
        paths.push_back(ResultFileName(m_kind, m_context.dataPath, m_options.nChannels[i] + 1));
    // A result file that is missing or short is an error before anything is written.
    for (const std::string& path : paths) {
        // Each file must hold at least m_first + m_count samples; for example, first 100 and count
        // 50 need 150.
        if (!ResultFileCovers(m_kind, path, std::int64_t(m_first) + m_count)) {
            Fail();
            return 0;
        }
    }
    // The single table is named with the chosen title plus ".xls".
    const std::string output = m_folder + "/" + title + ".xls";
    if (!WriteTable(output, OneFileHeading(), paths)) {
        Fail();
        return 0;
    }
    m_context.NoteWritten(output);
    return 1;
}

int CResultXlsExport::PerGroup() {
    const CTextLineFile heading = GroupFileHeading();
    int result = 1;
    for (int i = 0; i < m_options.ChannelCount(); ++i) {
        const int group = m_options.nChannels[i];
        const std::string path = ResultFileName(m_kind, m_context.dataPath, group + 1);
        // A missing file is skipped and turns the result to 0. A file that exists but is too
        // short, or a failed write, stops the whole export with the message. Tables written before
        // that point remain.
        if (!platform::FileExists(path)) {
            result = 0; // no file for this group; the others are still written
            continue;
        }
        if (!ResultFileCovers(m_kind, path, std::int64_t(m_first) + m_count)) {
            Fail();
            return 0;
        }
        // Each table is named from its group caption, which numbers the groups from 1, after
        // passing it through SafeFileNamePart.
        const std::string output = m_folder + "/" + SafeFileNamePart(GroupHeading(group)) + ".xls";
        // Only this group's path is passed, so each row holds only this group's values.
        if (!WriteTable(output, heading, {path})) {
            Fail();
            return 0;
        }
    }
    // The written files are recorded as one wildcard pattern, and only when every chosen group had
    // its file.
    if (result != 0)
        m_context.NoteWritten(m_folder + "/*.xls");
    return result;
}

} // namespace

int SaveResidualStressResults(const ExportContext& context, const SaveDataOptions& options, int first,
                              int count, int decimals) {
    // The export object is a temporary that lives until the end of this statement, which covers
    // the whole Run call.
    return CResultXlsExport(context, ResidualStressResults(), options, first, count, decimals).Run();
}

int SaveRosetteResults(const ExportContext& context, const SaveDataOptions& options, int first, int count,
                       int decimals) {
    return CResultXlsExport(context, RosetteResults(), options, first, count, decimals).Run();
}
