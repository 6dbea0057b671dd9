// The storage rule as the profile holds it, judged at start: every number of
// the rule is read as written, so that one that does not fit, is text or is
// out of the range the rule dialog gives it never reaches a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/StorageRule.h"

// The stored rule's values that do not read as a number that fits, or that
// the dialog refuses, each replaced in the rule: their "key=value" texts as
// the profile holds them (storedText gives the text of a key of the rule, ""
// when it is missing; a missing key is not judged, but for the trigger
// channel of triggered storage). A refused trigger channel turns triggered
// storage off, which its text then says. A refused path count becomes the
// number of paths the profile holds, or one path, defaultFolder, when it
// holds none.
std::vector<std::string>
ReplaceRefusedStorageRuleValues(StorageRuleSettings& rule,
                                const std::function<std::string(const char* key)>& storedText,
                                const std::string& defaultFolder);
