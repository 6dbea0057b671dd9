// Reading the high-speed channel list.
#include "model/HighSpeedChannels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

std::string HighSpeedChannelFilePath(const std::string& programFolder, const std::string& modelName) {
    // The first two characters of the model name are dropped: "AB123" gives "123.HSC", and a name
    // of two characters or fewer gives just ".HSC".
    const std::string base = modelName.size() > 2 ? modelName.substr(2) : std::string();
    return platform::JoinPath(programFolder, base + ".HSC");
}

std::vector<int> LoadHighSpeedChannels(const std::string& path) {
    std::vector<int> channels;
    // An edited count is held to 0..MAX_HIGH_SPEED_CHANNEL_COUNT, so a negative value reads
    // nothing.
    const int count = std::clamp(platform::GetPrivateProfileInt("HighSpeed", "ChannelCount", 0, path), 0,
                                 MAX_HIGH_SPEED_CHANNEL_COUNT);
    for (int i = 0; i < count; ++i) {
        const std::string text =
            platform::GetPrivateProfileString("HighSpeed", platform::Format("Channel%d", i), "", 129, path);
        // Empty entries are skipped, so the list can be shorter than the count; atoi turns text
        // that isn't a number into channel 0.
        if (!text.empty()) {
            channels.push_back(std::atoi(text.c_str()));
        }
    }
    return channels;
}

bool SaveHighSpeedChannels(const std::string& path, const std::vector<int>& channels) {
    std::vector<int> kept;
    // Out-of-range channels are dropped before counting, so ChannelCount equals the number of
    // Channel entries written.
    for (int channel : channels)
        if (channel >= 0 && channel < MAX_HIGH_SPEED_CHANNEL_COUNT)
            kept.push_back(channel);
    // Entries of a longer earlier list must not linger past the new count.
    platform::DeletePrivateProfileSection("HighSpeed", path);
    bool ok =
        platform::WritePrivateProfileString("HighSpeed", "ChannelCount", std::to_string(kept.size()), path);
    for (std::size_t i = 0; i < kept.size(); ++i)
        ok = platform::WritePrivateProfileString("HighSpeed",
                                                 platform::Format("Channel%d", static_cast<int>(i)),
                                                 std::to_string(kept[i]), path) &&
             ok;
    return ok;
}

std::vector<HighSpeedRow> BuildHighSpeedRows(const std::vector<HighSpeedController>& controllers,
                                             const std::vector<int>& channels) {
    std::vector<HighSpeedRow> rows;
    for (const HighSpeedController& controller : controllers) {
        for (int module : controller.modules) {
            HighSpeedRow row{controller.strAddress, controller.nChassis, module, -1};
            // Each module owns 16 channel numbers and each chassis 8 modules: chassis 1, module 2
            // starts at (1 * 8 + 2) * 16 = 160.
            const int first = (controller.nChassis * 8 + module) * 16;
            // The loop stops at the first channel of the module found in the list, so a row
            // carries one choice; -1 means none.
            for (int ch = 0; ch < 16 && row.nChoice < 0; ++ch)
                if (std::find(channels.begin(), channels.end(), first + ch) != channels.end())
                    row.nChoice = ch;
            rows.push_back(row);
        }
    }
    return rows;
}

void ChooseHighSpeedChannel(std::vector<HighSpeedRow>& rows, std::size_t row, int choice, bool following) {
    // choice -1 clears a row. Any other value outside 0..15, or a row past the end, leaves all
    // rows unchanged.
    if (row >= rows.size() || choice < -1 || choice > 15)
        return;
    rows[row].nChoice = choice;
    // With following, the same choice goes to the rows after it that share its address, up to the
    // first row with another address.
    for (std::size_t r = row + 1; following && r < rows.size() && rows[r].strAddress == rows[row].strAddress;
         ++r)
        rows[r].nChoice = choice;
}

std::vector<int> CollectHighSpeedChannels(const std::vector<HighSpeedRow>& rows) {
    std::vector<int> channels;
    for (const HighSpeedRow& row : rows) {
        // Inverse of the numbering in BuildHighSpeedRows; rows with no choice or a number past the
        // limit are left out.
        const int channel = (row.nChassis * 8 + row.nModule) * 16 + row.nChoice;
        if (row.nChoice >= 0 && channel < MAX_HIGH_SPEED_CHANNEL_COUNT)
            channels.push_back(channel);
    }
    return channels;
}

int IsHighSpeedSampling(int deviceType, float sampleFreq) {
    // 1 only for device type 4 with a frequency other than 256; the tolerance is so small the
    // comparison is in effect exact.
    return (deviceType == 4 && std::fabs(static_cast<double>(sampleFreq) - 256.0) > 1e-15) ? 1 : 0;
}

int SpeedModeForCases(int deviceType, float sampleFreq) {
    // 2 for high-speed sampling, else 1.
    return IsHighSpeedSampling(deviceType, sampleFreq) ? 2 : 1;
}
