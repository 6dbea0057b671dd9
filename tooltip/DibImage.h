// A small palette-based device-independent bitmap kept as one packed buffer
// (header, palette, bottom-up pixel rows), filled pixel by pixel and drawn on
// a tip canvas: the tips' textured fills are computed into it.
#pragma once

#include <cstdint>
#include <vector>

class ITipCanvas;

class CDibImage {
public:
    static constexpr int kHeaderSize = 40;

    // The packed buffer, or null for a size that is not positive or too big.
    std::uint8_t* Create(int width, int height, int bitCount);
    std::uint8_t* GetBits();
    const std::uint8_t* GetBits() const;
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitCount() const { return m_nBitCount; }
    int GetBytesPerLine() const { return m_nStride; }
    int GetPaletteSize() const { return m_nPaletteSize; }
    int GetImageSize() const { return m_nStride * m_nHeight; }
    const std::vector<std::uint8_t>& GetBuffer() const { return m_Buffer; }
    // Palette entry index as 0x00BBGGRR; 0 outside the palette.
    std::uint32_t GetPaletteColor(int index) const;

    // colour as 0x00BBGGRR; percent above 100 acts as 100.
    void TintPalette(std::uint32_t colour, int percent);
    void FillBits(std::uint8_t value);
    // y counts from the top row; rows are stored bottom-up.
    void SetPixelIndex(int x, int y, std::uint8_t index);
    void SetPaletteColor(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Draws at full size with (x, y) its top-left corner.
    void Draw(ITipCanvas& canvas, int x, int y) const;

private:
    std::uint8_t* Palette() { return m_Buffer.data() + kHeaderSize; }
    const std::uint8_t* Palette() const { return m_Buffer.data() + kHeaderSize; }

    std::vector<std::uint8_t> m_Buffer;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    int m_nStride = 0;
    int m_nPaletteSize = 0;
};
