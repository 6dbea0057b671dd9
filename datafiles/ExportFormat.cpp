// Heading lines and row prefixes of the sampled-data exports.
#include "datafiles/ExportFormat.h"

#include "datafiles/DataFileAccess.h"
#include "datafiles/ExportRunReader.h"
#include "datafiles/ExportTextWriter.h"
#include "model/ChannelNaming.h"
#include "model/TimeTexts.h"
#include "platform/Text.h"

#include <cmath>

namespace {

// Cell widths in GBK bytes: time columns 20, status 25, channel columns 15. The value cells of the
// rows use the same 15.
constexpr int kTimeWidth = 20;
constexpr int kStatusWidth = 25;
constexpr int kChannelWidth = 15;

// Headings come in the order relative, absolute, status, the same order that AppendRowPrefixCells
// fills a row.
std::string TimeHeadings(const SaveDataOptions& options) {
    std::string line;
    if (options.bRelativeTime)
        AppendCell(line, "相对时间", kTimeWidth);
    if (options.bAbsoluteTime)
        AppendCell(line, "绝对时间", kTimeWidth);
    if (options.bSampleStatus)
        AppendCell(line, "采样状态", kStatusWidth);
    return line;
}

// Blank cells under the time headings; each switched-on column goes in
// front of the ones before it, so the status blank comes first.
std::string BlankTimeCells(const SaveDataOptions& options) {
    // With all three switched on, the blanks are 25+20+20 against headings of 20+20+25. The total
    // width and the number of tabs match, so the description cells that follow line up under the
    // channel headings.
    std::string cells;
    if (options.bRelativeTime)
        AppendCell(cells, "", kTimeWidth);
    if (options.bAbsoluteTime)
        cells.insert(0, std::string(kTimeWidth, ' ') + "\t");
    if (options.bSampleStatus)
        cells.insert(0, std::string(kStatusWidth, ' ') + "\t");
    return cells;
}

// Converts milliseconds to seconds: 1500 ms at 2 decimals reads "1.50". NaN or infinity gives an
// empty cell of the same width, not a number.
void AppendRelative(ExportRow& row, double milliseconds, int decimals) {
    if (std::isfinite(milliseconds))
        row.Number(milliseconds * 0.001, decimals, kTimeWidth);
    else
        row.Text("", kTimeWidth);
}

} // namespace

std::string RecordTimeText(const SampleStatusRecord& record) {
    // A record whose dtTime is zero or negative has no date, so its time text is empty.
    return record.dtTime > 0.0 ? FormatStatusTime(record.dtTime, record.nStatus) : "";
}

std::string FormatSingleExportHeader(const SaveDataOptions& options, const std::string& name,
                                     const std::string& descriptionText, std::string& description) {
    std::string line = TimeHeadings(options);
    if (options.bChannelMark)
        AppendCell(line, name, kTimeWidth);
    // The description text goes under the channel-name column at time width, even when
    // bChannelMark leaves that heading out.
    description = BlankTimeCells(options);
    AppendCell(description, descriptionText, kTimeWidth);
    return line;
}

std::string FormatExportHeader(const ExportContext& context, const SaveDataOptions& options, int mode,
                               const std::string& name, std::string& description, bool withDigital) {
    // The name is "_" followed by the channel text, and substr(1) drops the "_". An empty name
    // gives -1, which neither exported range accepts, so the description text is empty.
    if (mode == 0) {
        const int channel = name.empty() ? -1 : ParseChannelName(name.substr(1));
        return FormatSingleExportHeader(options, name,
                                        IsExportedMeasureChannel(channel) ? context.Description(channel) : "",
                                        description);
    }
    std::string line = TimeHeadings(options);
    description = BlankTimeCells(options);
    for (int i = 0; i < options.ChannelCount(); ++i) {
        const int channel = options.nChannels[i];
        if (IsExportedVirtualChannel(channel)) {
            // Virtual numbers start at 1: channel 4096 is "虚拟1" and 4223 is "虚拟128".
            const int n = channel - 4096 + 1;
            // The name cell depends on bChannelMark, but a description cell is always added, so
            // the description line has one cell for each exported channel.
            if (options.bChannelMark)
                AppendCell(line, platform::Format("虚拟%d", n), kChannelWidth);
            AppendCell(description, context.VirtualTag(n), kChannelWidth);
        } else if (IsExportedMeasureChannel(channel)) {
            if (options.bChannelMark)
                AppendCell(line, FormatChannelNameForFile(channel), kChannelWidth);
            AppendCell(description, context.Description(channel), kChannelWidth);
        }
    }
    // Digital channels add cells to the description line only, not to the heading line. An unknown
    // channel (position -1) still adds a blank cell, so later cells stay in their columns.
    if (withDigital) {
        for (int i = 0; i < options.DigitalCount(); ++i) {
            const int position = context.DigitalPosition(options.nDigitalChannels[i]);
            AppendCell(description,
                       position >= 0 ? context.digitalChannels[std::size_t(position)].strName : "",
                       kChannelWidth);
        }
    }
    return line;
}

void AppendRowPrefixCells(ExportRow& row, const SaveDataOptions& options, double milliseconds,
                          const SampleStatusRecord& record) {
    if (options.bRelativeTime)
        AppendRelative(row, milliseconds, 2);
    if (options.bAbsoluteTime)
        row.Text(RecordTimeText(record), kTimeWidth);
    if (options.bSampleStatus)
        row.Text(RecordLabelText(record), kStatusWidth);
}

void AppendRowPrefix(std::string& out, const SaveDataOptions& options, double milliseconds,
                     const SampleStatusRecord& record) {
    ExportRow row;
    AppendRowPrefixCells(row, options, milliseconds, record);
    out += row.Line();
}

// Builds the same cells as AppendRowPrefix, returned as a new string instead of appended to one.
std::string FormatRowPrefix(const SaveDataOptions& options, double milliseconds,
                            const SampleStatusRecord& record) {
    std::string out;
    AppendRowPrefix(out, options, milliseconds, record);
    return out;
}

void AppendDecimatedRowPrefixCells(ExportRow& row, const SaveDataOptions& options, double milliseconds,
                                   const std::string& timeText) {
    std::string head;
    std::string rest;
    // The absolute column takes the part of the time text up to its seconds, and the status column
    // takes what follows.
    SplitTimeStampFraction(timeText, head, rest);
    // Decimated rows show relative time with one decimal; plain rows show two.
    if (options.bRelativeTime)
        AppendRelative(row, milliseconds, 1);
    if (options.bAbsoluteTime)
        row.Text(head, kTimeWidth);
    if (options.bSampleStatus)
        row.Text(rest, kStatusWidth);
}

// Holds a row of its own, so it does not touch any caller's row.
std::string FormatDecimatedRowPrefix(const SaveDataOptions& options, double milliseconds,
                                     const std::string& timeText) {
    ExportRow row;
    AppendDecimatedRowPrefixCells(row, options, milliseconds, timeText);
    return row.Line();
}
