// Judging the stored storage rule's numbers as written.
#include "datafiles/StoredRuleCheck.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "datafiles/StorageRuleEdit.h"
#include "model/ChannelRecords.h"
#include "platform/ProfileDocument.h"
#include "platform/Text.h"

namespace {

// Indices into the dialog's date and time formats.
constexpr int kLastDateFormat = 5;
constexpr int kLastTimeFormat = 3;
// What a profile without the key reads.
constexpr int kDefaultNumberWidth = 4;
constexpr const char* kTriggerTurnedOff = "（触发存储已关闭）";

// The whole text (spaces aside) is a whole number that fits an int.
bool ReadsAsWholeNumber(const std::string& text, int& value) {
    const std::string digits(platform::ProfileTrim(text));
    if (digits.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(digits.c_str(), &end, 10);
    if (errno != 0 || end != digits.c_str() + digits.size() || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

// The whole text is a number a float holds (no nan, no infinity).
bool ReadsAsThreshold(const std::string& text) {
    const std::string number(platform::ProfileTrim(text));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    return !number.empty() && end == number.c_str() + number.size() &&
           std::isfinite(static_cast<float>(value));
}

std::function<bool(int)> Within(int low, int high) {
    return [low, high](int value) { return value >= low && value <= high; };
}

// The paths the profile holds, up to the last one that holds text; one
// path, the default folder, when there is none.
void TakeHeldPaths(StorageRuleSettings& rule, const std::function<std::string(const char* key)>& storedText,
                   const std::string& defaultFolder) {
    rule.nFilePathCount = 0;
    for (int i = 0; i < MAX_STORAGE_PATH_COUNT; ++i) {
        const std::string path = storedText(platform::Format("SavePath%d", i).c_str());
        CopyToField(rule.szSavePath[i], STORAGE_PATH_SIZE, path);
        if (!path.empty())
            rule.nFilePathCount = i + 1;
    }
    if (rule.nFilePathCount == 0 && !defaultFolder.empty())
        SetDefaultStoragePath(rule, defaultFolder);
}

} // namespace

std::vector<std::string>
ReplaceRefusedStorageRuleValues(StorageRuleSettings& rule,
                                const std::function<std::string(const char* key)>& storedText,
                                const std::string& defaultFolder) {
    const StorageRuleSettings defaults;
    std::vector<std::string> refused;
    // A value is judged by its text: read as a number, one that does not
    // fit would wrap round to another, and text would read as 0.
    const auto refuses = [&](const char* key, const std::function<bool(int)>& accepts, bool missingRefused) {
        const std::string text = storedText(key);
        int value = 0;
        if ((text.empty() && !missingRefused) || (ReadsAsWholeNumber(text, value) && accepts(value)))
            return false;
        refused.push_back(std::string(key) + "=" + text);
        return true;
    };
    const auto judge = [&](const char* key, const std::function<bool(int)>& accepts, auto& field,
                           auto fallback) {
        if (refuses(key, accepts, false))
            field = fallback;
    };
    const auto onOff = Within(0, 1);
    if (refuses("FilePathCount", Within(0, MAX_STORAGE_PATH_COUNT), false))
        TakeHeldPaths(rule, storedText, defaultFolder);
    judge("bDataStoring", onOff, rule.bDataStoring, defaults.bDataStoring);
    judge("iDataIndex", Within(0, kLastDateFormat), rule.iDataIndex, defaults.iDataIndex);
    judge("bTimeStoring", onOff, rule.bTimeStoring, defaults.bTimeStoring);
    judge("iTimeIndex", Within(0, kLastTimeFormat), rule.iTimeIndex, defaults.iTimeIndex);
    judge("bNumStoring", onOff, rule.bNumStoring, defaults.bNumStoring);
    judge("iStartNum", Within(0, STORAGE_RULE_LAST_START_NUMBER), rule.iStartNum, defaults.iStartNum);
    judge("iNumDefaultLength", Within(0, STORAGE_RULE_MAX_NUMBER_WIDTH), rule.iNumDefaultLength,
          kDefaultNumberWidth);
    judge("bAutoName", onOff, rule.bAutoName, defaults.bAutoName);
    judge("bSetSave", onOff, rule.bSetSave, defaults.bSetSave);
    judge("StoreType", Within(STORE_BY_SIZE_MB, STORE_BY_SECONDS), rule.StoreType, defaults.StoreType);
    judge(
        "StoreValue",
        [&](int value) { return CStorageRuleEdit(rule).SetSplitSizeText(std::to_string(value)).empty(); },
        rule.StoreValue, defaults.StoreValue);
    judge("bTrigSave", onOff, rule.bTrigSave, defaults.bTrigSave);
    // Triggered storage needs its channel; without one it stays off.
    const bool triggerOn = rule.bTrigSave != 0;
    if (refuses(
            "nTrigChan",
            [triggerOn](int channel) { return IsValidChannelId(channel) || (!triggerOn && channel == -1); },
            triggerOn)) {
        rule.nTrigChan = defaults.nTrigChan;
        if (triggerOn) {
            rule.bTrigSave = 0;
            refused.back() += kTriggerTurnedOff;
        }
    }
    const std::string threshold = storedText("fTrigValue");
    if (!threshold.empty() && !ReadsAsThreshold(threshold)) {
        refused.push_back("fTrigValue=" + threshold);
        rule.fTrigValue = defaults.fTrigValue;
    }
    return refused;
}
