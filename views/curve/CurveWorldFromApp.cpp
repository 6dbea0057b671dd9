// The curve view's inputs from the program's tables.
#include "views/curve/CurveWorldFromApp.h"

#include "datafiles/AppTables.h"
#include "model/CaseTables.h"
#include "model/RunFlags.h"
#include "model/SensorMatch.h"
#include "model/ValueConversion.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Reads the field only up to its first NUL or its full length, whichever comes first, so a field
// that fills its array without a terminator is still read within bounds.
template <std::size_t N> std::string FieldText(const char (&field)[N]) {
    return platform::GbkToUtf8(std::string_view(field, strnlen(field, N)));
}

} // namespace

void FillCurveWorldFromAppTables(CurveWorld& world) {
    static const CAppChannelTable appChannels;
    const int measured = std::clamp<int>(g_nMeasChanCount, 0, MAX_CHANNEL_COUNT);
    world.measChanList.assign(g_MeasChanList, g_MeasChanList + measured);
    // Every position is reset to -1 first, so a channel measured on an earlier fill but not now is
    // left without a value.
    std::fill(world.setPosition.begin(), world.setPosition.end(), -1);
    // The frame keeps each measured value at its unit's slot times 16 plus
    // the channel's place in the unit.
    for (int id : world.measChanList) {
        if (id < 0 || id >= MAX_CHANNEL_COUNT)
            continue;
        const int slot = g_CaseSlot[id / 16];
        // For example, id 37 lies in unit 37 / 16 = 2 at place 5; if g_CaseSlot[2] is 1, its value
        // sits at 1 * 16 + 5 = 21.
        const int position = slot * 16 + id % 16;
        // A negative slot, or one at or beyond the case count, leaves the channel at -1.
        if (slot >= 0 && slot < g_nCaseCount && position < MAX_CHANNEL_COUNT)
            world.setPosition[std::size_t(id)] = position;
    }
    for (int id = 0; id < MAX_CHANNEL_COUNT; ++id) {
        CurveChannelText& text = world.channels[std::size_t(id)];
        text.strDescription = FieldText(g_ChannelParams[id].szDescription);
        text.strUnit = FieldText(g_ChannelParams[id].szUnit);
        text.fRange = g_ChannelState[id].fFullScale;
        text.bEnabled = g_ChannelParams[id].bShown != 0;
        text.bPresent = g_ChannelState[id].bPresent != 0;
        text.nMeasureType = g_ChannelParams[id].nMeasureType;
        text.nZero = g_ChannelParams[id].nZero;
        // Cleared here for every channel; only the online channels in the next loop get a range
        // value.
        text.fFullScaleValue = 0.0f;
    }
    world.channelList.assign(g_ChannelList,
                             g_ChannelList + std::clamp<int>(g_nChannelCount, 0, MAX_CHANNEL_COUNT));
    // The online channels' ranges as their values read; the conversion
    // follows each channel's current type and parameters.
    for (int id : world.channelList) {
        if (id < 0 || id >= MAX_CHANNEL_COUNT)
            continue;
        const float value = ConvertFullScaleToValue(id, g_ChannelState[id].fFullScale);
        world.channels[std::size_t(id)].fFullScaleValue =
            value == kNoValue || !std::isfinite(value) ? 0.0f : std::fabs(value);
    }
    world.nCaseCount = g_nCaseCount;
    world.bSampling = g_bSampling.load() != 0;
    // The digital channels are not filled here, so the layout takes the count the world already
    // holds, capped at 8.
    world.layout = OnlineLayoutFromCaseTables(int(std::min<std::size_t>(world.digitalChannels.size(), 8)));
    // The table is a function-local static, so this pointer stays valid after the call returns.
    world.channelTable = &appChannels;
    std::copy(g_SensorMapId.begin(), g_SensorMapId.end(), world.matchedSensorChannels.begin());
}
