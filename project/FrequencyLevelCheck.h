// The sampling rates the instrument settings file offers, checked at start:
// a rate that is no rate (text, zero, negative, beyond any case) would be
// offered in the bar and sent to the cases as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A rate text that is a number above 0 and at most 100,000 Hz, nothing after it.
bool IsUsableRateText(std::string_view text);

// Each "FrequencyN" of [SampleFrequency] given (N below FrequencyLevelCount,
// at most 32) whose rate, the number before its first comma, is not a number
// above 0 and at most 100,000 Hz: replaced in the file by the shipped text's
// level N (GBK, as on disk), or left out when that has none. Their
// "[SampleFrequency] FrequencyN=value" texts as the file held them.
std::vector<std::string> ReplaceUnusableFrequencies(const std::string& path, const std::string& shipped);
