// Loading the bar's lists from the description and unit files.
#include "panels/bars/ChannelBarContext.h"

#include "platform/Profile.h"
#include "platform/Text.h"

namespace {
constexpr int MODULES_PER_CHASSIS = 8;
constexpr int MAX_MODULES_PER_CONTROLLER = 8;
} // namespace

// Leaves the list untouched when the description file reports no modes, so a failed read keeps the
// names already loaded. Otherwise the list is replaced with one name for each mode index, which
// lets a stored bridge type index it directly.
void LoadBridgeModeNames(const CInstrumentIni& ini, std::vector<std::string>& names) {
    const int count = ini.GetInputModeCount();
    if (count <= 0) {
        return;
    }
    names.clear();
    for (int i = 0; i < count; ++i) {
        std::string text;
        ini.GetInputModeText(i, text);
        names.push_back(text);
    }
}

std::vector<std::string> LoadEngineeringUnits(const std::string& path) {
    std::vector<std::string> units;
    // Sections UNIT1 to UNITn are read in order, with n taken from UnitsTotal. A missing count
    // gives an empty list, and a missing unit gives an empty string at its place.
    const int total = platform::GetPrivateProfileInt("Engineer Units", "UnitsTotal", 0, path);
    for (int n = 1; n <= total; ++n) {
        units.push_back(
            platform::GetPrivateProfileString(platform::Format("UNIT%d", n), "EU", "", 129, path));
    }
    return units;
}

int FindControllerOfChannel(const std::vector<ControllerRecord>& controllers, int channel,
                            int channelsPerUnit) {
    if (channel < 0 || channelsPerUnit <= 0) {
        return -1;
    }
    // A unit is matched as controller number times eight plus case number. Example: with 16
    // channels a unit, channel 37 is unit 2, which controller 0 listing case 2 matches. The result
    // is the index into controllers, not the controller number.
    const int unit = channel / channelsPerUnit;
    for (std::size_t c = 0; c < controllers.size(); ++c) {
        const ControllerRecord& r = controllers[c];
        for (int m = 0; m < r.nCases && m < MAX_MODULES_PER_CONTROLLER; ++m) {
            if (r.nController * MODULES_PER_CHASSIS + r.nCaseNo[m] == unit) {
                return static_cast<int>(c);
            }
        }
    }
    return -1;
}
