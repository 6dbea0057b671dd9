// The bar view's bars, values, geometry and layout keys.
#include "views/bar/BarViewModel.h"

#include "datafiles/ExportTextWriter.h"
#include "datafiles/SampleFileFormat.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Each bar starts on the channel of its own index, and every full scale is 1 until RefreshValues
// reads the world's full scales.
CBarViewModel::CBarViewModel() {
    for (int i = 0; i < kMaxBars; ++i)
        m_Ids[std::size_t(i)] = i;
    m_FullScale.fill(1.0f);
}

void CBarViewModel::TakeOnlineChannels(const BarWorld& world) {
    const std::vector<int>& online = world.table.channelList;
    // An empty online list still leaves one bar. Bars past the list keep the id of their own
    // index. For example, online [5, 9, 40] gives three bars on 5, 9 and 40. Maxima are not
    // cleared here.
    m_nBarCount = std::clamp(int(online.size()), 1, kMaxBars);
    m_bUnsettled = false;
    for (int i = 0; i < kMaxBars; ++i)
        m_Ids[std::size_t(i)] = i < int(online.size()) ? online[std::size_t(i)] : i;
}

bool CBarViewModel::SetBars(const std::vector<int>& ids) {
    std::vector<int> kept;
    // Ids outside 0..kAnalogChannels-1 are skipped, not treated as the end of the list. Ids after
    // the 128th kept one are ignored, and duplicates are kept.
    for (int id : ids)
        if (id >= 0 && id < kAnalogChannels && int(kept.size()) < kMaxBars)
            kept.push_back(id);
    if (kept.empty())
        return false;
    m_nBarCount = int(kept.size());
    m_bUnsettled = false;
    std::copy(kept.begin(), kept.end(), m_Ids.begin());
    // A maximum belongs to the channel it was seen on: a new choice starts afresh.
    m_Maximum.fill(0.0f);
    m_HasMaximum.fill(false);
    return true;
}

std::vector<int> CBarViewModel::BarIds() const {
    return std::vector<int>(m_Ids.begin(), m_Ids.begin() + m_nBarCount);
}

// -------------------------------------------------------------------- data

bool CBarViewModel::AllocDataBuffer(int caseCount) {
    // An existing buffer is never resized, so callers free it first. A case count below 1 leaves
    // the buffer empty but still returns true; ReceiveData and RefreshValues then do nothing.
    if (!m_Buffer.empty())
        return false;
    if (caseCount >= 1)
        m_Buffer.assign(std::size_t(caseCount) * 16, 0.0f);
    return true;
}

void CBarViewModel::ReceiveData(int kind, const float* values, int caseCount) {
    if (kind != 1 || values == nullptr || m_Buffer.empty())
        return;
    // Copies the smaller of the buffer and 16 values per case, and a negative count copies
    // nothing. For example, a buffer made for 3 cases (48 floats) that is handed 5 cases takes
    // only 48 values.
    const std::size_t count = std::min(m_Buffer.size(), std::size_t(std::max(caseCount, 0)) * 16);
    std::copy(values, values + count, m_Buffer.begin());
}

int CBarViewModel::PlaceOf(int bar, const BarWorld& world, std::size_t count) const {
    // The unit is id / 16 and the place within the unit is id % 16. The slot is the unit's
    // position in the online list. For example, id 37 is unit 2, channel 5; with unit 2 in slot 1
    // its place is 21.
    const int id = m_Ids[std::size_t(bar)];
    const int slot = world.table.SlotOf(id / 16);
    const std::size_t place = std::size_t(slot) * 16 + std::size_t(id % 16);
    return slot < 0 || place >= count ? -1 : int(place);
}

bool CBarViewModel::Raise(std::size_t bar, float value) {
    // A marker is no maximum.
    if (IsNotAValue(value) || (m_HasMaximum[bar] && !(value > m_Maximum[bar])))
        return false;
    m_Maximum[bar] = value;
    m_HasMaximum[bar] = true;
    return true;
}

bool CBarViewModel::RaiseMaxima(const float* maxima, int caseCount, const BarWorld& world) {
    if (m_Buffer.empty() || maxima == nullptr)
        return false;
    // The count is limited the same way ReceiveData limits its copy, so a place past either the
    // buffer or the given sets is skipped.
    const std::size_t count = std::min(m_Buffer.size(), std::size_t(std::max(caseCount, 0)) * 16);
    bool raised = false;
    for (int i = 0; i < m_nBarCount; ++i) {
        const int place = PlaceOf(i, world, count);
        if (place >= 0 && Raise(std::size_t(i), maxima[place]))
            raised = true;
    }
    return raised;
}

bool CBarViewModel::RefreshValues(int newData, const BarWorld& world) {
    if (m_Buffer.empty())
        return false;
    for (int i = 0; i < kMaxBars; ++i) {
        const std::size_t b = std::size_t(i);
        // Zero clears all 128 bars, not just the shown ones. Bars at or beyond the bar count
        // otherwise keep their values and only have their full scale renewed.
        if (newData == 0) {
            m_Current[b] = m_Maximum[b] = 0.0f;
            m_HasValue[b] = m_HasMaximum[b] = false;
        } else if (i < m_nBarCount) {
            // A channel without a place in the set shows no value.
            const int place = PlaceOf(i, world, m_Buffer.size());
            if (place < 0) {
                // The continue also skips the full-scale update for this bar.
                m_HasValue[b] = false;
                continue;
            }
            const float value = m_Buffer[std::size_t(place)];
            m_Current[b] = value;
            m_HasValue[b] = !IsNotAValue(value);
            if (newData == 1)
                Raise(b, value);
        }
        const int id = m_Ids[b];
        m_FullScale[b] =
            id >= 0 && id < int(world.fullScale.size()) ? std::fabs(world.fullScale[std::size_t(id)]) : 0.0f;
    }
    return true;
}

std::string CBarViewModel::CurrentText(int bar) const {
    const float value = m_Current[std::size_t(bar)];
    std::string text;
    // A special value's text is shown even when the bar has no value. Otherwise a bar without a
    // value gives an empty string.
    if (IsSpecialValue(value) != 0 && FormatSpecialValue(0, value, text) != 0)
        return text;
    if (!m_HasValue[std::size_t(bar)])
        return std::string();
    return FixedText(double(value), 2);
}

// ---------------------------------------------------------------- geometry

BarLayout CBarViewModel::Layout(int clientWidth, int clientHeight) const {
    BarLayout layout;
    layout.width = std::max(clientWidth, 0);
    layout.height = std::max(clientHeight, 0);
    // The layout reserves 25 pixels of width and 20 of height beyond the cells. For example, 545
    // by 480 gives 4 columns and 2 rows.
    int columns = std::max((clientWidth - 25) / kCellWidth, 0);
    int rows = std::max((clientHeight - 20) / kCellHeight, 0);
    // With 20 bars in that window, the columns grow to min(20 / 2, 8) = 8 and the rows to ceil(20
    // / 8) = 3. The scroll area then becomes 1040 by 710.
    if (m_nBarCount > rows * columns && columns < 8) {
        // The bars that do not fit are reached by scrolling.
        columns = std::min(m_nBarCount / std::max(rows, 1), 8);
        columns = std::max(columns, 1);
        rows = (m_nBarCount + columns - 1) / columns;
        if (clientWidth < columns * kCellWidth + 25)
            layout.width = columns * kCellWidth;
        if (clientHeight < rows * kCellHeight + 20)
            layout.height = rows * kCellHeight + 20;
    }
    layout.columns = std::max(columns, 1);
    layout.rows = std::max(rows, 1);
    return layout;
}

BarRect CBarViewModel::BarOf(int bar, int layoutWidth) const {
    // At least one column, even in a window too narrow for a cell.
    const int columns = std::max(1, layoutWidth / kCellWidth);
    const int row = bar / columns, column = bar % columns;
    BarRect r;
    r.left = column * kCellWidth + 40;
    r.right = r.left + 40;
    r.top = row * kCellHeight + 25;
    r.bottom = r.top + 180;
    return r;
}

int CBarViewModel::FillY(float value, float fullScale, const BarRect& bar) {
    // The middle lies 90 pixels above the bottom of the 180-pixel bar, so the full scale reaches
    // the top and its negative reaches the bottom. For example, 50 of a full scale of 100 fills 45
    // pixels upward.
    const int middle = bar.bottom - (bar.bottom - bar.top) / 2;
    if (!(fullScale > 0.0f) || !std::isfinite(value))
        return middle;
    // Clamping before lround keeps the rounded reach inside int range for huge ratios. The result
    // is then kept within the bar.
    const double reach = std::clamp(double(value) / fullScale * 90.0, -1e6, 1e6);
    return std::clamp(middle - int(std::lround(reach)), bar.top, bar.bottom);
}

// ------------------------------------------------------------- layout file

namespace {

// Ties each layout key to its BarColours member. The fallback is what LoadLayout takes when the
// key is absent.
struct ColourKey {
    const char* key;
    COLORREF BarColours::*member;
    COLORREF fallback;
};

const ColourKey kColourKeys[] = {
    {"BarBack", &BarColours::barBack, 0xFFFFFF},
    {"BarFore", &BarColours::fore, 0x00FF00},
    {"BarFrame", &BarColours::frame, 0},
    {"BarScale", &BarColours::scale, 0},
    {"BarChTag", &BarColours::channelTag, 0},
    {"BarInside", &BarColours::inside, 0},
    {"BarMaxFore", &BarColours::maxFore, 0x0000FF},
    {"BarOutside", &BarColours::outside, 0},
    {"BarValMaxclr", &BarColours::maxText, 0x0000FF},
    {"BarValNowclr", &BarColours::nowText, 0xFF0000},
    {"BarViewBack", &BarColours::viewBack, 0xC0C0C0},
};

} // namespace

void CBarViewModel::SaveLayout(const std::string& file, int index) const {
    // Each view writes its own section, "BarView" followed by its index. Only the first BarCount
    // bars are written, and floats use %f.
    const std::string section = platform::Format("BarView%d", index);
    platform::ProfileWriteDeferral deferral;
    const auto writeInt = [&](const std::string& key, long long value) {
        platform::WritePrivateProfileString(section, key, platform::Format("%lld", value), file);
    };
    writeInt("BarCount", m_nBarCount);
    for (int i = 0; i < m_nBarCount; ++i) {
        const std::size_t b = std::size_t(i);
        writeInt(platform::Format("BarID%d", i), m_Ids[b]);
        platform::WritePrivateProfileString(section, platform::Format("BarData%d", i),
                                            platform::Format("%f", double(m_Current[b])), file);
        // A bar that saw no value keeps the no-value marker, so that it is
        // read back without a maximum rather than with one of 0.
        const float maximum = m_HasMaximum[b] ? m_Maximum[b] : kNoValue;
        platform::WritePrivateProfileString(section, platform::Format("BarValMax%d", i),
                                            platform::Format("%f", double(maximum)), file);
    }
    for (const ColourKey& key : kColourKeys)
        writeInt(key.key, (long long)(m_Colours.*key.member));
    writeInt("BarRefresh", m_Colours.refresh);
}

void CBarViewModel::LoadLayout(const std::string& file, int index, const BarWorld& world) {
    const std::string section = platform::Format("BarView%d", index);
    const auto readInt = [&](const std::string& key, int fallback) {
        return platform::GetPrivateProfileInt(section, key, fallback, file);
    };
    const auto readFloat = [&](const std::string& key) {
        const float value =
            float(std::atof(platform::GetPrivateProfileString(section, key, "0.0", file).c_str()));
        return std::isfinite(value) ? value : 0.0f;
    };
    const std::vector<int>& online = world.table.channelList;
    const int count = readInt("BarCount", 1);
    m_bUnsettled = false;
    // A count outside 1..128 falls back to one bar on the first online channel, or on channel 0
    // when no channel is online.
    if (count >= 1 && count <= kMaxBars) {
        // The bars up to the first that names no channel at all.
        int read = 0;
        for (; read < count; ++read) {
            const int id = readInt(platform::Format("BarID%d", read), 0);
            if (id < 0 || id >= kAnalogChannels)
                break;
            const std::size_t b = std::size_t(read);
            m_Ids[b] = id;
            m_Current[b] = readFloat(platform::Format("BarData%d", read));
            m_Maximum[b] = readFloat(platform::Format("BarValMax%d", read));
            m_HasValue[b] = !IsNotAValue(m_Current[b]);
            m_HasMaximum[b] = !IsNotAValue(m_Maximum[b]);
            // A marker maximum becomes 0 so that Maximum never returns the marker itself.
            if (!m_HasMaximum[b])
                m_Maximum[b] = 0.0f;
        }
        // When the first id is already invalid, read is 0. KeepOnlineBars then raises the count to
        // one bar.
        m_nBarCount = read;
        // Before the cases are found no channel is online: the bars wait
        // for the online list rather than being cut against an empty one.
        if (online.empty() && read > 0)
            m_bUnsettled = true;
        else
            KeepOnlineBars(online);
    } else {
        m_nBarCount = 1;
        m_Ids[0] = online.empty() ? 0 : online.front();
    }
    for (const ColourKey& key : kColourKeys)
        m_Colours.*key.member = COLORREF(readInt(key.key, int(key.fallback)));
    m_Colours.refresh = readInt("BarRefresh", 10);
}

bool CBarViewModel::SettleBars(const BarWorld& world) {
    // Bars are settled only once, and only after an online list exists. Until then every call
    // returns false.
    if (!m_bUnsettled || world.table.channelList.empty())
        return false;
    m_bUnsettled = false;
    KeepOnlineBars(world.table.channelList);
    return true;
}

void CBarViewModel::KeepOnlineBars(const std::vector<int>& online) {
    // The check uses only the first and last online ids, so an id between them is kept even if it
    // is not itself in the list. For example, with online 16..47, ids 20, 40, 50 and 30 keep two
    // bars.
    const int first = online.empty() ? 0 : online.front();
    const int last = online.empty() ? 0 : online.back();
    // The bars up to the first that names a channel outside the online range.
    int kept = 0;
    while (kept < m_nBarCount && m_Ids[std::size_t(kept)] >= first && m_Ids[std::size_t(kept)] <= last)
        ++kept;
    m_nBarCount = std::max(kept, 1);
    // When no bar is kept, one bar is left on the first online channel.
    if (kept == 0)
        m_Ids[0] = first;
}
