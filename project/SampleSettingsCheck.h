// The sampling settings the program keeps beside itself (its own project
// file), checked at start: a mode or rate out of its range would turn the
// sampling bar to another mode or rate without a word.
#pragma once

#include <string>
#include <vector>

// "SampleMode" (a whole number 0 to 3) and "SampleFreq" (a rate above 0 and
// at most 100,000 Hz; 0, no rate chosen yet, is kept) of [SystemParam],
// where given and not so: replaced in the file by their defaults (single
// samples; 10 Hz, the rate the bar falls back to). Their
// "[SystemParam] Key=value" texts as the file held them.
std::vector<std::string> ReplaceUnusableSampleSettings(const std::string& path);
