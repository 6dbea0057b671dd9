// A settings text as editors save it besides GBK: UTF-8 without a mark
// (every Linux editor, Notepad's default) and Notepad's "Unicode", UTF-16
// with its byte-order mark in either byte order. Encoded here by hand, so
// that the tests do not judge the program's conversions by themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor_encodings {

enum class Utf16Order { Little, Big };

// The code points of well-formed UTF-8 text.
inline std::vector<std::uint32_t> CodePoints(std::string_view utf8) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// The text with the UTF-16 byte-order mark in front, as Notepad saves it.
inline std::string AsUtf16(std::string_view utf8, Utf16Order order) {
    std::string bytes;
    const auto unit = [&](std::uint32_t value) {
        const char high = static_cast<char>(value >> 8);
        const char low = static_cast<char>(value & 0xFF);
        bytes += order == Utf16Order::Little ? std::string{low, high} : std::string{high, low};
    };
    unit(0xFEFF);
    for (const std::uint32_t point : CodePoints(utf8)) {
        if (point < 0x10000) {
            unit(point);
        } else {
            unit(0xD800 + ((point - 0x10000) >> 10));
            unit(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

} // namespace editor_encodings
