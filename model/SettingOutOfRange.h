// A number in a settings file that the program cannot use as it stands (out
// of its range, or too long to fit), kept with the text the file holds so
// that the user is told what they wrote, not what it wrapped to.
#pragma once

#include <string>

struct SettingOutOfRange {
    std::string section;
    std::string key;
    std::string value; // as the file holds it

    // "[section] key=value", as the start's box lists it.
    std::string Text() const { return "[" + section + "] " + key + "=" + value; }
};

// Whether a profile value (read by the integer rule: blanks, an optional
// minus, digits up to the first other character) lies within min..max as
// written; a number too long for any integer never does. An empty value is
// taken as the key's default, which is within.
bool ProfileIntTextWithin(const std::string& text, long long min, long long max);
