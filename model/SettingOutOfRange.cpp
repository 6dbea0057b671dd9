// The range check of a profile number on the text the file holds.
#include "model/SettingOutOfRange.h"

#include <cctype>

bool ProfileIntTextWithin(const std::string& text, long long min, long long max) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at == text.size())
        return true;
    const bool negative = text[at] == '-';
    if (negative)
        ++at;
    // Counted in a wide type and stopped once past any bound, so a long run
    // of digits neither overflows nor wraps into range.
    constexpr long long kBeyond = 1LL << 40;
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > kBeyond)
            return false;
    }
    if (negative)
        value = -value;
    return value >= min && value <= max;
}
