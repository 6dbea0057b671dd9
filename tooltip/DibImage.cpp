// The packed palette bitmap of the tooltip window.
#include "tooltip/DibImage.h"

#include "tooltip/TipCanvas.h"

#include <cstring>
#include <limits>

namespace {

// Little-endian, low byte first: 0x1234 is stored as 34 12.
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Only 1-, 4- and 8-bit images get a palette. Other depths, such as 24, have none, and their
// pixels hold colours directly.
int PaletteEntries(int bitCount) {
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

} // namespace

// The buffer holds the header (kHeaderSize bytes), then 4 bytes per palette entry, then the rows.
// Each call empties the image first, so a rejected size leaves an empty image and returns null.
std::uint8_t* CDibImage::Create(int width, int height, int bitCount) {
    m_Buffer.clear();
    m_nWidth = m_nHeight = m_nBitCount = m_nStride = m_nPaletteSize = 0;
    if (width <= 0 || height <= 0 || bitCount <= 0 || bitCount > 32)
        return nullptr;
    // Each row is padded to a whole number of 32-bit words. At 8 bits and width 10: (80 + 31) / 32
    // = 3 words, which is 12 bytes. The 64-bit product cannot overflow.
    const std::int64_t stride = ((static_cast<std::int64_t>(bitCount) * width + 31) / 32) * 4;
    const std::int64_t image = stride * height;
    const int palette = PaletteEntries(bitCount);
    // The whole buffer must fit in int32, so the size written to the header and the int members
    // hold it exactly.
    if (image > std::numeric_limits<std::int32_t>::max() - kHeaderSize - palette * 4)
        return nullptr;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitCount;
    m_nStride = static_cast<int>(stride);
    m_nPaletteSize = palette;
    m_Buffer.assign(static_cast<std::size_t>(kHeaderSize + palette * 4 + image), 0);
    std::uint8_t* h = m_Buffer.data();
    PutU32(h, kHeaderSize);
    PutU32(h + 4, static_cast<std::uint32_t>(width));
    // A positive height means the rows are stored bottom-up, which SetPixelIndex accounts for.
    PutU32(h + 8, static_cast<std::uint32_t>(height));
    PutU16(h + 12, 1);
    PutU16(h + 14, static_cast<std::uint16_t>(bitCount));
    PutU32(h + 16, 0); // no compression
    PutU32(h + 20, static_cast<std::uint32_t>(image));
    return m_Buffer.data();
}

std::uint8_t* CDibImage::GetBits() {
    // The pixels follow the palette and are null on an empty image.
    return m_Buffer.empty() ? nullptr : Palette() + m_nPaletteSize * 4;
}

const std::uint8_t* CDibImage::GetBits() const {
    return m_Buffer.empty() ? nullptr : Palette() + m_nPaletteSize * 4;
}

std::uint32_t CDibImage::GetPaletteColor(int index) const {
    if (index < 0 || index >= m_nPaletteSize)
        return 0;
    const std::uint8_t* entry = Palette() + index * 4;
    // Entries are stored blue, green, red and returned as 0xBBGGRR with red in the low byte. For
    // example, the entry {10, 20, 30, 0} gives 0x0A141E.
    return std::uint32_t(entry[2]) | std::uint32_t(entry[1]) << 8 | std::uint32_t(entry[0]) << 16;
}

void CDibImage::TintPalette(std::uint32_t colour, int percent) {
    const int p = percent > 100 ? 100 : (percent < 0 ? 0 : percent);
    // The colour is read in the layout GetPaletteColor returns. For example, a channel of 200
    // tinted 50% toward 0 becomes (200 * 50 + 0) / 100 = 100.
    const int tint[3] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>(colour & 0xFF)}; // blue, green, red: the entry's order
    for (int i = 0; i < m_nPaletteSize; ++i) {
        std::uint8_t* entry = Palette() + i * 4;
        for (int c = 0; c < 3; ++c)
            entry[c] = static_cast<std::uint8_t>((entry[c] * (100 - p) + tint[c] * p) / 100);
    }
}

void CDibImage::FillBits(std::uint8_t value) {
    // Does nothing on an empty image.
    if (std::uint8_t* bits = GetBits())
        std::memset(bits, value, static_cast<std::size_t>(GetImageSize()));
}

void CDibImage::SetPixelIndex(int x, int y, std::uint8_t index) {
    // Applies only to 8-bit palette images, with one byte per pixel. Positions outside the image
    // are ignored.
    if (m_nPaletteSize == 0 || m_nBitCount != 8 || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    // Row y is stored counting from the buffer's end. With height 3 and stride 12, y = 0 writes at
    // offset (3 - 0 - 1) * 12 = 24.
    GetBits()[(m_nHeight - y - 1) * m_nStride + x] = index;
}

void CDibImage::SetPaletteColor(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (index < 0 || index >= m_nPaletteSize)
        return;
    std::uint8_t* entry = Palette() + index * 4;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    // The fourth byte of each entry is kept at 0.
    entry[3] = 0;
}

void CDibImage::Draw(ITipCanvas& canvas, int x, int y) const {
    // An empty image draws nothing.
    if (!m_Buffer.empty())
        canvas.DrawDib(x, y, *this);
}
