// Field checks of the settings dialogs.
#include "model/FieldTexts.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

// The character check comes first, so signs, blanks and an empty text fail; value is left
// untouched on any failure.
bool ParseWholeNumberText(const std::string& text, long long max, long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long v = 0;
    for (const char ch : text) {
        // Checked after each digit, so v never goes past max * 10 + 9 and a long text can't
        // overflow. With max 255, "300" stops at 300 and "99999999999999999999" stops at its third
        // digit.
        v = v * 10 + (ch - '0');
        if (v > max)
            return false;
    }
    value = v;
    return true;
}

bool IsIPv4Text(const std::string& text) {
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The first three parts end at the next dot and the fourth runs to the end. So "1.2.3.4.5"
        // leaves "4.5" as the last octet, which the digit check refuses, and "1.2.3" fails because
        // its third dot isn't found.
        const std::size_t dot = part < 3 ? text.find('.', start) : text.size();
        if (dot == std::string::npos)
            return false;
        // An empty octet, as in "1..2.3", fails inside ParseWholeNumberText; the size check stops
        // texts of more than three digits before any parsing.
        const std::string octet = text.substr(start, dot - start);
        long long value = 0;
        // A leading zero reads as octal to some parsers: refused rather than guessed.
        if (octet.size() > 3 || (octet.size() > 1 && octet[0] == '0') ||
            !ParseWholeNumberText(octet, 255, value))
            return false;
        start = dot + 1;
    }
    return true;
}

bool ParsePortText(const std::string& text, int& port) {
    long long value = 0;
    // ParseWholeNumberText already caps the value at 65535; 0 is refused here.
    if (!ParseWholeNumberText(text, 65535, value) || value < 1)
        return false;
    port = static_cast<int>(value);
    return true;
}

bool ParsePositiveNumberText(const std::string& text, float& value) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    // Trimmed from the first to the last non-blank character; blanks inside the number remain and
    // fail the next check.
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // Decimal only: strtod would also take "inf", "nan" and hexadecimal.
    if (trimmed.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(trimmed.c_str(), &end);
    // end must reach the text's end, so "1.2.3" or "1e" fail. ERANGE catches overflow in strtod.
    // The float max check refuses values a double holds but the float cast would make infinite.
    // The v > 0 test refuses 0 and negatives.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || !(v > 0.0) ||
        v > std::numeric_limits<float>::max())
        return false;
    const float f = static_cast<float>(v);
    if (!(f > 0.0f)) // below the smallest float
        return false;
    value = f;
    return true;
}

bool ParseMacText(const std::string& text, std::uint8_t out[6]) {
    if (text.size() != 12 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // Digits map to 0-9, and (ch | 0x20) lower-cases A-F so both cases give 10-15. Example: "1A"
    // gives 1 * 16 + 10 = 26.
    const auto nibble = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
    // out is written only after the whole text has passed the checks.
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<std::uint8_t>(nibble(text[2 * i]) * 16 + nibble(text[2 * i + 1]));
    return true;
}

// Each message puts the field's name in front of a fixed text naming the accepted form.
std::string InvalidAddressMessage(const std::string& field) {
    return field + "不正确，请输入以“.”分隔的四个0到255之间的整数！";
}

std::string InvalidPortMessage(const std::string& field) {
    return field + "不正确，请输入1到65535之间的整数！";
}

std::string InvalidPositiveNumberMessage(const std::string& field) {
    return field + "不正确，请输入大于0的数值！";
}

std::string InvalidMacMessage(const std::string& field) {
    return field + "不正确，请输入12位十六进制数字（如001A2B3C4D5E）！";
}
