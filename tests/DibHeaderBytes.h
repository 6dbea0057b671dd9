// The bytes of a device-independent bitmap's header as files and buffers
// carry them, for tests that compare bitmaps byte for byte.
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> U32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// BITMAPINFOHEADER: 40 bytes, one plane, no compression, no resolution.
inline std::vector<std::uint8_t> InfoHeader(int width, int height, int bits, std::uint32_t imageSize) {
    std::vector<std::uint8_t> h;
    for (auto part : {U32(40), U32(std::uint32_t(width)), U32(std::uint32_t(height))})
        h.insert(h.end(), part.begin(), part.end());
    h.insert(h.end(), {1, 0, std::uint8_t(bits), 0});
    for (auto part : {U32(0), U32(imageSize), U32(0), U32(0), U32(0), U32(0)})
        h.insert(h.end(), part.begin(), part.end());
    return h;
}
