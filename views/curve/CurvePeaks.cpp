// Peak search and ordering.
#include "views/curve/CurvePeaks.h"

#include "datafiles/ExportTextWriter.h"
#include "datafiles/SampleFileFormat.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>

namespace {

// Points that are not finite, or that the sample format marks as special, are skipped by every
// search and listing here.
bool IsMarker(float value) {
    return !std::isfinite(value) || IsSpecialValue(value) != 0;
}

std::string Fixed(int precision, double value) {
    return FixedText(value, std::clamp(precision, 0, 12));
}

// Pads the text on the right to 20 bytes. A longer text is kept whole up to the 255 bytes the cell
// holds.
std::string Column(const std::string& text) {
    char cell[256];
    std::snprintf(cell, sizeof cell, "%-20s", text.c_str());
    return cell;
}

} // namespace

// A peak is the last point before a fall that follows a rise, or the first point when the series
// falls first. On a plateau the last equal point is taken: 1, 3, 3, 2 gives index 2. A final rise
// gives no peak. Marker points are stepped over, so a comparison bridges them. The limit caps only
// the listing of points below.
std::vector<PeakRecord> FindPeaks(int count, const double* times, const float* values, int limit) {
    std::vector<PeakRecord> peaks;
    bool rising = true;
    bool changes = false; // two values differ
    int previous = -1;    // the last point that is a value
    for (int i = 0; i < count; ++i) {
        if (IsMarker(values[i]))
            continue;
        if (previous >= 0) {
            changes = changes || values[i] != values[previous];
            if (values[i] < values[previous] && rising) {
                peaks.push_back({previous, float(times[previous]), values[previous]});
                rising = false;
            } else if (values[previous] < values[i]) {
                rising = true;
            }
        }
        previous = i;
    }
    // A flat series has no peak: none of its points is listed or marked.
    if (peaks.empty() && changes) {
        // A series that never falls after rising, such as 1, 2, 3, lists its first `limit` value
        // points in their order.
        for (int i = 0; i < count && int(peaks.size()) < limit; ++i)
            if (!IsMarker(values[i]))
                peaks.push_back({i, float(times[i]), values[i]});
    }
    return peaks;
}

void SortPeaksByValue(std::vector<PeakRecord>& records, int shown) {
    shown = std::min(shown, int(records.size()));
    if (shown <= 0)
        return;
    // Only entries at or above the shown-th largest value can reach the first
    // `shown` positions, and the passes keep their relative order whatever
    // the smaller entries do: the passes run over those candidates alone.
    std::priority_queue<float, std::vector<float>, std::greater<float>> largest;
    for (const PeakRecord& record : records) {
        if (int(largest.size()) < shown) {
            largest.push(record.fValue);
        } else if (record.fValue > largest.top()) {
            largest.pop();
            largest.push(record.fValue);
        }
    }
    // The threshold is the shown-th largest value: for values 5, 9, 2, 7 with 2 shown, the heap
    // keeps {7, 9}, giving 7 and the front [9, 7]. Ties at the threshold may put more than `shown`
    // entries in front.
    const float threshold = largest.top();
    const auto end = std::stable_partition(
        records.begin(), records.end(), [threshold](const PeakRecord& r) { return r.fValue >= threshold; });
    const int count = int(end - records.begin());
    // Each pass brings the largest of the remaining front entries to position i. Because equal
    // values are swapped too, ties do not keep their first order.
    for (int i = 0; i < shown; ++i)
        for (int j = i + 1; j < count; ++j)
            if (records[std::size_t(i)].fValue <= records[std::size_t(j)].fValue)
                std::swap(records[std::size_t(i)], records[std::size_t(j)]);
}

// The list always holds K entries, default records past `found`, and a negative K counts as 0.
// Every peak is found first, and only then cut to the K largest.
PeakList BuildPeakList(int K, int count, const double* times, const float* values) {
    PeakList list;
    K = std::max(K, 0);
    list.entries.assign(std::size_t(K), PeakRecord{});
    if (count <= 0 || times == nullptr || values == nullptr)
        return list;
    std::vector<PeakRecord> peaks = FindPeaks(count, times, values, K);
    SortPeaksByValue(peaks, K);
    list.found = std::min<int>(K, int(peaks.size()));
    std::copy_n(peaks.begin(), list.found, list.entries.begin());
    return list;
}

// There is one line for each of the K entries, numbered from 01. "No Peak" comes before the bare
// number: it is chosen when the time text reaches 9 characters or the index is at or past
// pointCount. When storedData is false, the time is written as 0 at the given precision.
std::vector<std::string> PeakListBoxLines(const PeakList& list, int pointCount, int xPrecision,
                                          int yPrecision, bool storedData) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", int(i) + 1);
        const PeakRecord& entry = list.entries[i];
        const std::string time = Fixed(xPrecision, storedData ? double(entry.fTime) : 0.0);
        if (time.size() >= 9 || int(i) >= pointCount)
            lines.push_back(std::string(number) + "\tNo Peak");
        else if (int(i) >= list.found)
            lines.push_back(number); // no peak was measured for it
        else
            lines.push_back(std::string(number) + "\t" + time + "\t" +
                            Fixed(yPrecision, double(entry.fValue)));
    }
    return lines;
}

// After one heading row, there is one row per found peak, numbered from 0, whereas the list box
// numbers from 01.
std::string PeakFileText(const PeakList& list, int xPrecision, int yPrecision) {
    // The columns are counted in the file's own (GBK) bytes.
    std::string text = Column(platform::Utf8ToGbk("序号")) + Column(platform::Utf8ToGbk("数据位置")) +
                       Column(platform::Utf8ToGbk("峰值数据")) + "\n";
    // The rows stop at whichever is smaller, the entries held or `found`, and a negative `found`
    // gives no rows.
    for (std::size_t i = 0; i < std::min(list.entries.size(), std::size_t(std::max(list.found, 0))); ++i) {
        const PeakRecord& entry = list.entries[i];
        text += Column(std::to_string(i)) + Column(Fixed(xPrecision, double(entry.fTime))) +
                Column(Fixed(yPrecision, double(entry.fValue))) + "\n";
    }
    return text;
}
