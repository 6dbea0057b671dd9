// Puts the shipped value back in place of a setting the program cannot use,
// in the file itself, so that the start names it once and the next start
// finds it whole.
#pragma once

#include <string>

// Writes the shipped text's (GBK, as on disk) value of section/key into the
// settings file, or removes the key when the shipped text has none.
void RestoreShippedValue(const std::string& path, const std::string& shipped, const std::string& section,
                         const std::string& key);
