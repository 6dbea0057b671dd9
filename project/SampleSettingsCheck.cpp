// The program's own sampling mode and rate that are out of their range, replaced by their defaults.
#include "project/SampleSettingsCheck.h"

#include "model/SampleSettings.h"
#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "project/FrequencyLevelCheck.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr const char* kSection = "SystemParam";
constexpr const char* kDefaultRate = "10";

bool IsSampleMode(std::string_view value) {
    const std::string text(platform::ProfileTrim(value));
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long mode = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size() && mode >= SAMPLE_MODE_TIMED &&
           mode <= SAMPLE_MODE_EVENT;
}

// 0 is the rate of a file written before any rate was chosen: the bar
// takes its fallback rate for it, as for a file without the key.
bool IsSampleRate(std::string_view value) {
    return platform::ProfileTrim(value) == "0" || IsUsableRateText(value);
}

} // namespace

std::vector<std::string> ReplaceUnusableSampleSettings(const std::string& path) {
    struct Key {
        const char* name;
        bool (*usable)(std::string_view);
        std::string replacement;
    };
    const Key keys[] = {{"SampleMode", IsSampleMode, std::to_string(SampleSettings{}.nSampleMode)},
                        {"SampleFreq", IsSampleRate, kDefaultRate}};
    std::vector<std::string> replaced;
    for (const Key& key : keys) {
        const std::string value = platform::GetPrivateProfileString(kSection, key.name, "", path);
        if (value.empty() || key.usable(value))
            continue; // a key not given reads as its default
        replaced.push_back(std::string("[") + kSection + "] " + key.name + "=" + value);
        platform::WritePrivateProfileString(kSection, key.name, key.replacement, path);
    }
    return replaced;
}
