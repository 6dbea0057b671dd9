// The instrument file's sampling rates that are no rate, replaced by the shipped ones.
#include "project/FrequencyLevelCheck.h"

#include "project/ShippedValueRestore.h"

#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kSection = "SampleFrequency";
constexpr int kMaxLevels = 32;
constexpr double kMaxRateHz = 100000.0;

// Only the text before the first comma is judged: "500,x" is checked as "500"; without a comma,
// the whole value is checked.
bool IsUsableRate(const std::string& value) {
    return IsUsableRateText(value.substr(0, value.find(',')));
}

} // namespace

bool IsUsableRateText(std::string_view text) {
    const std::string rate(platform::ProfileTrim(text));
    if (rate.empty())
        return false;
    char* end = nullptr;
    const double hz = std::strtod(rate.c_str(), &end);
    // The number must run to the end, so "100k" fails. isfinite rejects "inf" and "nan", which
    // strtod accepts. "1e5" passes, exactly at the limit.
    return end == rate.c_str() + rate.size() && std::isfinite(hz) && hz > 0.0 && hz <= kMaxRateHz;
}

std::vector<std::string> ReplaceUnusableFrequencies(const std::string& path, const std::string& shipped) {
    // A wild or negative count is clamped to 0..32, so at most 32 keys are read.
    const int levels =
        std::clamp(platform::GetPrivateProfileInt(kSection, "FrequencyLevelCount", 0, path), 0, kMaxLevels);
    std::vector<std::string> replaced;
    for (int i = 0; i < levels; ++i) {
        const std::string key = "Frequency" + std::to_string(i);
        const std::string value = platform::GetPrivateProfileString(kSection, key, "", path);
        if (value.empty() || IsUsableRate(value))
            continue; // a level not given is not offered
        // The text is built before RestoreShippedValue rewrites the key, so it records the value
        // the file held.
        replaced.push_back(std::string("[") + kSection + "] " + key + "=" + value);
        RestoreShippedValue(path, shipped, kSection, key);
    }
    return replaced;
}
