// The bar view's full scales taken from the program's channel tables.
#include "model/ChannelDefaults.h"
#include "model/ChannelRecords.h"
#include "model/ValueConversion.h"
#include "views/bar/BarWorldFromApp.h"

#include <gtest/gtest.h>

namespace {

// A strain gauge's range scales its bar in microstrain; a channel whose
// range cannot be converted (no bridge voltage, no divisor) gets no scale,
// never the no-value marker as one.
TEST(BarWorldFromApp, AStrainBarScalesInMicrostrainOrNotAtAll) {
    ResetChannelRecords(); // factory strain gauges: 20 mV on a 2 V bridge is 20000 microstrain
    ChannelParamRecord& p = g_ChannelParams[0];
    for (const auto& [volts, want] : {std::pair{2, 20000.0f}, {0, 0.0f}}) {
        p.nBridgeVoltage = volts;
        UpdateChannelScale(0);
        BarWorld world;
        FillBarWorldFromAppTables(world);
        EXPECT_FLOAT_EQ(world.fullScale[0], want) << volts << " V";
    }
    ClearChannelRecords();
}

} // namespace
