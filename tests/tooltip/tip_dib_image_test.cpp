// The tooltip's palette bitmap: its packed buffer, pixels and palette.
#include "TipRecordingCanvas.h"
#include "tooltip/DibImage.h"

#include "DibHeaderBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(DibImage, ThePaletteBitmapLaysOutItsBufferAndPixels) {
    CDibImage dib;
    // A 10-wide 8-bit row pads to 12 bytes, a multiple of 4; 5 rows take 60; the buffer is the
    // 40-byte header, 256 four-byte palette entries and the bits.
    ASSERT_NE(dib.Create(10, 5, 8), nullptr);
    EXPECT_EQ(dib.GetBytesPerLine(), 12);
    EXPECT_EQ(dib.GetPaletteSize(), 256);
    EXPECT_EQ(dib.GetImageSize(), 60);
    EXPECT_EQ(dib.GetBuffer().size(), 40u + 1024u + 60u);
    const auto header = InfoHeader(10, 5, 8, 60);
    EXPECT_EQ(std::vector<std::uint8_t>(dib.GetBuffer().begin(), dib.GetBuffer().begin() + 40), header);

    dib.FillBits(3);
    dib.SetPixelIndex(1, 0, 9); // the top row is stored last
    // Coordinates one step outside each edge must be ignored.
    for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, 5}, {0, -1}})
        dib.SetPixelIndex(x, y, 200);
    const std::uint8_t* bits = dib.GetBits();
    // Row 0 is the last of the 5 stored rows, so it starts at byte 4 * 12.
    EXPECT_EQ(bits[4 * 12 + 1], 9);
    int changed = 0;
    for (int i = 0; i < 60; ++i)
        changed += bits[i] != 3;
    EXPECT_EQ(changed, 1) << "pixels outside the image change nothing";

    dib.SetPaletteColor(9, 200, 100, 50);
    // Index 256 is past the 256 entries and must not write.
    dib.SetPaletteColor(256, 1, 1, 1);
    dib.TintPalette(0x00102030, 150); // acts as 100 %: every entry becomes the colour
    for (int i : {0, 9, 255}) {
        // Entries follow the 40-byte header; colour 0x00102030 appears as the bytes 0x10, 0x20,
        // 0x30, 0.
        const std::uint8_t* entry = dib.GetBuffer().data() + 40 + i * 4;
        EXPECT_EQ(std::vector<std::uint8_t>(entry, entry + 4),
                  (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0}));
    }

    CTipRecordingCanvas canvas;
    dib.Draw(canvas, 1, 2);
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].kind, "texture");
    // Position (1, 2) plus the 10 by 5 size gives right 11 and bottom 7.
    EXPECT_EQ(canvas.ops[0].rect, (TipRect{1, 2, 11, 7}));
}

TEST(DibImage, ThePaletteBitmapRefusesImpossibleSizes) {
    CDibImage dib;
    // Zero width and an oversized image both fail, and a failed Create leaves no bits.
    EXPECT_EQ(dib.Create(0, 5, 8), nullptr);
    EXPECT_EQ(dib.Create(100000, 100000, 24), nullptr);
    EXPECT_EQ(dib.GetBits(), nullptr);
    ASSERT_NE(dib.Create(3, 3, 24), nullptr);
    // A 24-bit image has no palette, so setting a palette index is ignored.
    EXPECT_EQ(dib.GetPaletteSize(), 0);
    dib.SetPixelIndex(0, 0, 1); // not a palette image: nothing
    EXPECT_EQ(dib.GetBits()[0], 0);
}

} // namespace
