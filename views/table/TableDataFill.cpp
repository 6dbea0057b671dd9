// Cell texts and colours of the table view's display modes.
#include "views/table/TableData.h"

#include "datafiles/DataFileAccess.h"
#include "datafiles/ExportTextWriter.h"
#include "model/ValueConversion.h"
#include "views/shared/TableAlarm.h"

#include <algorithm>

namespace {

// Returns the marker text only when the value is one of the special values and FormatSpecialValue
// succeeds in writing it. Any other value, or a failed format, falls back to the number the caller
// already formatted.
std::string MarkerOrNumber(float value, const std::string& number) {
    std::string text;
    if (IsSpecialValue(value) && FormatSpecialValue(0, value, text))
        return text;
    return number;
}

} // namespace

// Looks up a decimals count by the channel's measure type. A type with no entry in
// m_PrecisionByType uses the view-wide m_nDataPrecision.
int CTableData::DecimalsOf(int channel) const {
    const auto it = m_PrecisionByType.find(m_world.Channel(channel).nMeasureType);
    return it == m_PrecisionByType.end() ? m_nDataPrecision : it->second;
}

std::string CTableData::FormatValue(float value, int channel) const {
    return FixedText(double(value), DecimalsOf(channel));
}

std::string CTableData::FormatDefault(float value) const {
    return FixedText(double(value), m_nDataPrecision);
}

// The buffer holds 16 floats per shown slot, whatever the unit's real channel count, so slot 2,
// channel 3 reads index 35. An index past the end, including any index into an empty buffer, reads
// as 0.
float CTableData::BufferValue(int slot, int ch) const {
    const std::size_t index = std::size_t(slot) * 16 + std::size_t(ch);
    return index < m_pValues.size() ? m_pValues[index] : 0.0f;
}

// Only these three modes colour a value cell's background for alarm and selection; the
// check-results mode leaves the background alone.
bool CTableData::IsMarkMode() const {
    return m_nShowDataType == TABLE_BALANCE_STATE || m_nShowDataType == TABLE_BALANCE_VALUES ||
           m_nShowDataType == TABLE_MEASURED;
}

// While m_bCtrlDown is set the grid is left as it is, so a selection made with Ctrl held is not
// overwritten by incoming data.
void CTableData::UpdateTable() {
    if (m_bCtrlDown)
        return;
    FillOrMarks(false);
}

// With marksOnly set, every cell is still filled but the onAlarm callback does not run, so a
// refill that only redraws the selection marks does not set off the alarm again.
void CTableData::FillOrMarks(bool marksOnly) {
    bool alarm = false;
    switch (m_nShowDataType) {
    case TABLE_BALANCE_STATE:
    case TABLE_BALANCE_VALUES:
    case TABLE_MEASURED:
    case TABLE_CHECK_RESULTS:
        alarm = FillChannels();
        // The digital rows sit below the channel rows and are filled only in the measured mode.
        if (m_nShowDataType == TABLE_MEASURED)
            FillDigitalRows();
        break;
    case TABLE_ROSETTE:
        alarm = FillRosette();
        break;
    case TABLE_RESIDUAL_STRESS:
        FillResidual();
        break;
    case TABLE_HISTORY:
        // While sampling, each call adds one row for the newest values; otherwise the rows are
        // read back from the stored files, starting at m_nPosition.
        alarm = m_world.bSampling ? FillHistoryLive() : FillHistoryStored();
        break;
    case TABLE_DIGITAL_HISTORY:
        if (m_world.bSampling)
            FillDigitalHistoryLive();
        else
            FillDigitalHistoryStored();
        break;
    default:
        break;
    }
    if (alarm && !marksOnly && onAlarm)
        onAlarm();
}

bool CTableData::FillChannels() {
    bool alarm = false;
    // Stops at 16 because the buffer and the channel numbers reserve 16 places per unit, and at
    // m_nChansPerUnit so that an 8-channel model leaves the upper columns alone.
    for (int slot : ShownSlots())
        for (int ch = 0; ch < m_nChansPerUnit && ch < 16; ++ch)
            FillChannelCell(slot, ch, alarm);
    return alarm;
}

void CTableData::FillChannelCell(int slot, int ch, bool& alarm) {
    const int unit = m_world.caseList[std::size_t(slot)];
    // Channel numbers reserve 16 per unit: unit 3, channel 5 is channel 53.
    const int channel = unit * 16 + ch;
    const int valueRow = ValueRowOfGroup(RowGroup(slot, ch));
    // Channels wrap into rows of ColumnsPerRow cells after a leading column. With 8 columns per
    // row, channel 11 lands in column 4.
    const int column = ch % ColumnsPerRow() + 1;
    // The description row sits just above the value row and the unit row just below. Either is -1
    // when hidden, and that value is passed to the grid as it is.
    const int descRow = m_bShowDescrib ? valueRow - 1 : -1;
    const int unitRow = m_bShowUnit ? valueRow + 1 : -1;
    const TableChannelInfo& info = m_world.Channel(channel);
    // A hidden channel blanks and whitens all three of its cells, so nothing from an earlier
    // layout stays behind.
    if (!m_world.IsShown(channel)) {
        for (int row : {valueRow, descRow, unitRow}) {
            m_grid.SetText(row, column, "");
            m_grid.SetBackground(row, column, kTableWhite);
        }
        return;
    }
    m_grid.SetText(descRow, column, info.strDescription);
    m_grid.SetText(unitRow, column, info.strUnit);
    // count is tested first, so at() is only reached for a channel that has an entry.
    const bool marked = m_SelectedChannels.count(channel) && m_SelectedChannels.at(channel);
    const bool notBalanced = info.nZero == kNotBalancedZero;
    std::string text;
    std::uint32_t foreground = kTableBlack;
    bool inAlarm = false;
    switch (m_nShowDataType) {
    case TABLE_BALANCE_STATE:
        if (m_world.bBalanceResults)
            text = notBalanced ? "未平衡" : "平衡";
        break;
    case TABLE_BALANCE_VALUES:
        // A unit without a zero value shows none.
        if (m_world.bBalanceResults && notBalanced)
            text = "未平衡";
        else if (m_world.bBalanceResults && std::size_t(slot) < m_world.zeroSet.size())
            text = FormatDefault(m_world.zeroSet[std::size_t(slot)].fValues[ch]);
        break;
    case TABLE_CHECK_RESULTS: {
        const std::size_t index = std::size_t(slot) * 16 + std::size_t(ch);
        // A check result outside the stored values reads as -1, which leaves the cell empty. The
        // values 1 and 2 show the open and short markers in their own colours; any other value
        // prints as a number.
        const float check = index < m_world.checkValues.size() ? m_world.checkValues[index] : -1.0f;
        if (check == 1.0f) {
            text = "开路";
            foreground = kTableAlarmRed;
        } else if (check == 2.0f) {
            text = "短路";
            foreground = kTableShortColour;
        } else if (check != -1.0f) {
            text = FormatDefault(check);
        }
        break;
    }
    default: {
        const float value = BufferValue(slot, ch);
        // Values are shown only while live or stored data is on display for this view. Otherwise
        // the cell is blanked and never counts as in alarm.
        if (m_world.IsLiveOrStoredShown(m_bStoredData)) {
            text = MeasuredText(slot, ch, value);
            // An empty buffer raises no alarm, because the 0 that BufferValue returns there is not
            // a measured value.
            inAlarm = !m_pValues.empty() && IsChannelInAlarm(info, value);
        }
        break;
    }
    }
    m_grid.SetText(valueRow, column, text);
    m_grid.SetForeground(valueRow, column, foreground);
    // Alarm red wins over selection green, so a marked channel in alarm still shows red.
    if (IsMarkMode())
        m_grid.SetBackground(valueRow, column,
                             inAlarm  ? kTableAlarmRed
                             : marked ? kTableMarkGreen
                                      : kTableWhite);
    // The flag is only ever raised here, so one cell in alarm makes the whole fill report an
    // alarm.
    alarm = alarm || inAlarm;
}

std::string CTableData::MeasuredText(int slot, int ch, float value) const {
    const int channel = m_world.caseList[std::size_t(slot)] * 16 + ch;
    const TableChannelInfo& info = m_world.Channel(channel);
    // A unit without a block in the set shows no value, never a number.
    const bool empty = std::size_t(slot) < m_emptyUnits.size() && m_emptyUnits[std::size_t(slot)];
    // A unit with no block in the received set prints dashes in place of a number, and the
    // branches below pass those dashes on wherever they would show the number.
    const std::string number = empty ? "------" : FormatValue(value, channel);
    // For measure types 2 and 3, the channel at the reference offset within its unit shows the
    // reference-point text in place of a value.
    if (info.nMeasureType == 2 || info.nMeasureType == 3)
        return channel % 16 == m_world.nRefChanOffset ? "基准点" : number;
    // Measure type 20 shows its value only in the pass-through bridge modes and bridge mode 9; in
    // any other bridge mode the cell is empty.
    if (info.nMeasureType == 20)
        return IsPassThroughBridgeMode(info.nBridgeType) || IsBridgeMode9(info.nBridgeType) ? number : "";
    // This test comes after the type cases, so reference and type-20 channels never show the
    // not-balanced text.
    if (info.nZero == kNotBalancedZero)
        return "未平衡";
    return empty ? number : MarkerOrNumber(value, number);
}

void CTableData::FillDigitalRows() {
    // A negative start means the layout has no digital rows.
    if (m_nDigitalRowStart < 0)
        return;
    const bool shown = m_world.IsLiveOrStoredShown(m_bStoredData);
    int row = m_nDigitalRowStart;
    // Rows are taken in order from the start. With both extra rows shown and a start of 10, the
    // description is row 10, the values row 11 and the units row 12. Without descriptions, the
    // values move up to row 10.
    const int descRow = m_bShowDescrib ? row++ : -1;
    const int valueRow = row++;
    const int unitRow = m_bShowUnit ? row : -1;
    const auto& digital = m_world.digitalChannels;
    // At most 8 digital channels are shown, in columns 1 to 8.
    for (std::size_t i = 0; i < digital.size() && i < 8; ++i) {
        const int column = int(i) + 1;
        m_grid.SetText(valueRow, column, shown ? FormatDefault(m_DigitalValues[i]) : "");
        m_grid.SetText(descRow, column,
                       digital[i].strDescription.empty() ? digital[i].strName : digital[i].strDescription);
        m_grid.SetText(unitRow, column, digital[i].strUnit);
    }
}

bool CTableData::FillRosette() {
    // Rosette results come from stored samples. With none stored, the grid keeps what it had and
    // no alarm is raised.
    if (m_world.nStoredCount < 1)
        return false;
    bool alarm = false;
    // Each group takes 6 consecutive floats, and the loop stops at the first group the buffer
    // cannot hold whole. A 14-float buffer therefore fills groups 0 and 1 only.
    for (std::size_t g = 0; g < m_world.rosetteGroups.size() && (g + 1) * 6 <= m_pValues.size(); ++g) {
        for (int k = 0; k < 6; ++k) {
            const float value = m_pValues[g * 6 + std::size_t(k)];
            const std::string text = value == kNoResult ? "--" : FormatDefault(value);
            // The alarm test receives the text as displayed, including "--" for a missing result.
            const bool inAlarm = IsRosetteResultInAlarm(m_world.rosetteGroups[g], k, text);
            // Group g fills row g+1, with its results in columns 2 to 7.
            m_grid.SetText(int(g) + 1, k + 2, text);
            m_grid.SetBackground(int(g) + 1, k + 2, inAlarm ? kTableAlarmRed : kTableWhite);
            alarm = alarm || inAlarm;
        }
    }
    return alarm;
}

void CTableData::FillResidual() {
    if (m_world.nStoredCount < 1)
        return;
    // Residual-stress groups take 9 floats each and fill columns 1 to 9 of row g+1, with no alarm
    // test.
    for (std::size_t g = 0; g < m_world.residualGroups.size() && (g + 1) * 9 <= m_pValues.size(); ++g) {
        for (int k = 0; k < 9; ++k) {
            const float value = m_pValues[g * 9 + std::size_t(k)];
            m_grid.SetText(int(g) + 1, k + 1, value == kNoResult ? "--" : FormatDefault(value));
            m_grid.SetBackground(int(g) + 1, k + 1, kTableWhite);
        }
    }
}

// A channel of display type 1 always shows its plain number, even when it is not balanced. Other
// channels show the not-balanced text or a special-value marker. Returns whether the cell went
// into alarm.
bool CTableData::HistoryValueCell(int row, int column, int channel, float value) {
    const TableChannelInfo& info = m_world.Channel(channel);
    std::string text;
    if (info.nDisplayType == 1)
        text = FormatDefault(value);
    else if (info.nZero == kNotBalancedZero)
        text = "未平衡";
    else
        text = MarkerOrNumber(value, FormatDefault(value));
    const bool inAlarm = IsChannelInAlarm(info, value);
    m_grid.SetText(row, column, text);
    m_grid.SetBackground(row, column, inAlarm ? kTableAlarmRed : kTableWhite);
    return inAlarm;
}

// Blanks the text of every column from this row down, but whitens only columns 2 and up, the value
// columns; columns 0 and 1 hold the time and label.
void CTableData::ClearRowsFrom(int row) {
    for (int r = row; r < m_grid.Rows(); ++r)
        for (int c = 0; c < m_grid.Columns(); ++c) {
            m_grid.SetText(r, c, "");
            if (c >= 2)
                m_grid.SetBackground(r, c, kTableWhite);
        }
}

bool CTableData::FillHistoryStored() {
    const int headingRows = HeadingRows();
    const int stored = m_world.nStoredCount;
    // n is the number of samples read. With a limit of 30 and 100 stored, n is 30.
    const int n = std::min(m_nRowLimit, stored);
    if (n < 1 || m_world.channelTable == nullptr) {
        m_grid.Resize(headingRows, m_grid.Columns());
        return false;
    }
    // The window starts at m_nPosition but is moved back so that it ends on the last stored
    // sample: position 90, limit 30 and 100 stored give a first sample of 70. When the limit
    // covers every sample, the window starts at 0.
    int first = std::max(0, m_nPosition);
    if (first + n > stored)
        first = stored - m_nRowLimit;
    if (m_nRowLimit >= stored)
        first = 0;
    // Reads the 16 channel values of the selected case for each of the n samples into its own row
    // array, then reads their time and label texts. If either read fails, the grid is cut back to
    // its heading rows and no alarm is reported.
    CDataFileAccess access(m_world.layout, *m_world.channelTable);
    std::vector<std::array<float, 16>> values(static_cast<std::size_t>(n));
    std::vector<float*> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows[std::size_t(i)] = values[std::size_t(i)].data();
    std::vector<std::string> times(static_cast<std::size_t>(n)), labels(static_cast<std::size_t>(n));
    if (!access.ReadCaseChannels(m_world.dataPath, m_nSelCaseID, first, n, 0, rows.data()) ||
        !access.ReadSampleTimeTexts(m_world.statusPath, first, first + n, times.data(), labels.data())) {
        m_grid.Resize(headingRows, m_grid.Columns());
        return false;
    }
    // Every sample gets a row, even when the headings take some of the rows.
    if (m_grid.Rows() < headingRows + n)
        m_grid.Resize(headingRows + n, m_grid.Columns());
    const std::vector<int> channels = HistoryChannels();
    bool alarm = false;
    int row = headingRows;
    for (int i = 0; i < n; ++i) {
        // A sample with no time text gets no row, so the rows stay packed and later samples move
        // up.
        if (times[std::size_t(i)].empty())
            continue;
        m_grid.SetText(row, 0, times[std::size_t(i)]);
        // Column c+2 shows HistoryChannels()[c], read at that channel number modulo 16, its place
        // within its unit. The cell call comes before "|| alarm" so that every cell is filled even
        // after an alarm has been found.
        m_grid.SetText(row, 1, labels[std::size_t(i)]);
        for (std::size_t c = 0; c < channels.size(); ++c)
            alarm =
                HistoryValueCell(row, 2 + int(c), channels[c], values[std::size_t(i)][channels[c] % 16]) ||
                alarm;
        ++row;
    }
    // The grid only grows above and never shrinks, so rows left over from a longer earlier fill
    // are blanked here.
    ClearRowsFrom(row);
    return alarm;
}

bool CTableData::FillHistoryLive() {
    const int headingRows = HeadingRows();
    // Newest values go on top. The row at m_nRowLimit is dropped when the grid is longer than
    // that, then a fresh row is inserted just below the headings.
    if (m_grid.Rows() > m_nRowLimit)
        m_grid.RemoveRow(m_nRowLimit);
    m_grid.InsertRow(headingRows);
    m_grid.SetText(headingRows, 0, m_strHistTime);
    m_grid.SetText(headingRows, 1, m_strHistStatus);
    // A case that is not shown gives a negative slot, which leaves the new row's value cells
    // empty.
    const int slot = m_world.SlotOf(m_nSelCaseID);
    bool alarm = false;
    const std::vector<int> channels = HistoryChannels();
    for (std::size_t c = 0; c < channels.size() && slot >= 0; ++c) {
        const int column = 2 + int(c);
        const float value = BufferValue(slot, channels[c] % 16);
        // Unlike the stored history, a display-type-1 channel here still shows the not-balanced
        // text when its zero is unset.
        const TableChannelInfo& info = m_world.Channel(channels[c]);
        const std::string text =
            info.nZero == kNotBalancedZero ? "未平衡" : MarkerOrNumber(value, FormatDefault(value));
        const bool inAlarm = IsChannelInAlarm(info, value);
        m_grid.SetText(headingRows, column, text);
        m_grid.SetBackground(headingRows, column, inAlarm ? kTableAlarmRed : kTableWhite);
        alarm = alarm || inAlarm;
    }
    return alarm;
}

void CTableData::FillDigitalHistoryStored() {
    const int headingRows = HeadingRows();
    // n can be zero or negative once m_nPosition reaches the stored count. With 100 stored,
    // position 90 and limit 30, n is 10.
    const int n = std::min(m_nRowLimit, m_world.nStoredCount - m_nPosition);
    std::map<int, std::vector<float>> digital;
    // The size is clamped at 0 so that a negative n never reaches the vector, and the chain below
    // tests n first, so neither read runs for an empty window.
    std::vector<std::string> times(std::size_t(std::max(n, 0)));
    const bool read =
        n >= 1 && m_world.channelTable != nullptr &&
        ReadDigitalRecords(m_world.layout, m_world.digitalPath, m_nPosition, n, digital) &&
        CDataFileAccess(m_world.layout, *m_world.channelTable)
            .ReadSampleTimeTexts(m_world.statusPath, m_nPosition, m_nPosition + n, times.data(), nullptr);
    if (!read) {
        m_grid.Resize(headingRows, m_grid.Columns());
        return;
    }
    if (m_grid.Rows() < headingRows + n)
        m_grid.Resize(headingRows + n, m_grid.Columns());
    int row = headingRows;
    for (int i = 0; i < n; ++i) {
        if (times[std::size_t(i)].empty())
            continue;
        m_grid.SetText(row, 0, times[std::size_t(i)]);
        for (std::size_t d = 0; d < m_world.digitalChannels.size() && d < 8; ++d) {
            // operator[] gives an empty vector for a channel missing from the records, and the
            // size test then leaves that cell untouched.
            const std::vector<float>& column = digital[int(d)];
            if (std::size_t(i) < column.size())
                m_grid.SetText(row, int(d) + 1, FormatDefault(column[std::size_t(i)]));
        }
        ++row;
    }
    ClearRowsFrom(row);
}

void CTableData::FillDigitalHistoryLive() {
    const int headingRows = HeadingRows();
    // Uses the same newest-on-top row handling as FillHistoryLive, taking only the time and up to
    // 8 digital values from the front of the buffer.
    if (m_grid.Rows() > m_nRowLimit)
        m_grid.RemoveRow(m_nRowLimit);
    m_grid.InsertRow(headingRows);
    m_grid.SetText(headingRows, 0, m_strHistTime);
    for (std::size_t d = 0; d < m_world.digitalChannels.size() && d < 8 && d < m_pValues.size(); ++d)
        m_grid.SetText(headingRows, int(d) + 1, FormatDefault(m_pValues[d]));
}
