// Bitmap files byte for byte and window capture: what the views save as
// ".bmp" files and put on the clipboard.
#include "views/ViewsTestSupport.h"

#include "views/shared/QVBitmap.h"

#include "DibHeaderBytes.h"
#include "ScratchFolder.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector, which then
// fails any comparison with expected content.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BitmapTest : public ::testing::Test {
protected:
    // Each test needs the views' test application before it makes images or widgets.
    void SetUp() override { EnsureViewsTestApp(); }
    std::string Path(const char* name) const { return m_scratch.File(name); }
    ScratchFolder m_scratch;
};

TEST_F(BitmapTest, AColourCaptureIsSavedAs24BitsBottomUpWithPaddedRows) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(2, 0, qRgb(7, 8, 9));
    image.setPixel(0, 1, qRgb(10, 11, 12));
    image.setPixel(1, 1, qRgb(13, 14, 15));
    image.setPixel(2, 1, qRgb(16, 17, 18));
    CQVBitmap bitmap;
    bitmap.SetImage(image);
    ASSERT_EQ(bitmap.SaveBmpFile(Path("colour.bmp")), 1);

    std::vector<std::uint8_t> expected = {'B', 'M'};
    // After "BM": the file size 14 + 40 + 24 = 78, four zero reserved bytes, and the pixel offset
    // 54 = 14 + 40.
    for (auto part : {U32(14 + 40 + 24), U32(0), U32(54)})
        expected.insert(expected.end(), part.begin(), part.end());
    // The 24 pixel bytes are two rows of 3 × 3 = 9 bytes, each padded up to a multiple of 4, so
    // 12.
    const auto header = InfoHeader(3, 2, 24, 24);
    expected.insert(expected.end(), header.begin(), header.end());
    // The bottom row first, blue-green-red, each row padded to 12 bytes.
    expected.insert(expected.end(), {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0});
    expected.insert(expected.end(), {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0});
    EXPECT_EQ(ReadFile(Path("colour.bmp")), expected);

    // The clipboard form is the same packed bitmap and reads back.
    std::vector<std::uint8_t> archive;
    ASSERT_TRUE(bitmap.Serialize(archive, true));
    // The archive is the file without its 14-byte file header: the info header, then the pixels.
    EXPECT_EQ(archive, std::vector<std::uint8_t>(expected.begin() + 14, expected.end()));
    CQVBitmap copy;
    ASSERT_TRUE(copy.Serialize(archive, false));
    EXPECT_EQ(copy.GetImage().pixel(2, 1), qRgb(16, 17, 18));
    // 50 bytes hold less than the 40-byte header plus the 24 pixel bytes.
    archive.resize(50);
    EXPECT_FALSE(copy.Serialize(archive, false)) << "a cut archive is refused";
}

TEST_F(BitmapTest, ASixteenBitScreenIsStoredWithoutAColourTable) {
    QImage image(1, 1, QImage::Format_RGB16);
    image.fill(QColor(255, 0, 0));
    CQVBitmap bitmap;
    bitmap.SetImage(image);
    int headerSize = 0;
    // A 16-bit image is written as 24 bits with no table: 40 header bytes plus one 3-byte pixel
    // padded to 4 give 44; offset 14 of the header is the bit count, and pure red is stored
    // blue-green-red as 0, 0, 255.
    const auto dib = bitmap.CreateDIB(headerSize);
    EXPECT_EQ(headerSize, 40);
    ASSERT_EQ(dib.size(), 44u);
    EXPECT_EQ(dib[14], 24);
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 40, dib.end()),
              (std::vector<std::uint8_t>{0, 0, 255, 0}));
}

TEST_F(BitmapTest, AnIndexedImageKeepsItsColourTable) {
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorCount(256);
    image.setColor(7, qRgb(10, 20, 30));
    image.setPixel(0, 0, 7);
    image.setPixel(1, 0, 0);
    CQVBitmap bitmap;
    bitmap.SetImage(image);
    ASSERT_EQ(bitmap.SaveBmpFile(Path("indexed.bmp")), 1);
    const auto file = ReadFile(Path("indexed.bmp"));
    // 256 table entries of 4 bytes make 1024, so the pixels start at 14 + 40 + 1024; the bit count
    // at 14 + 14 is 8, entry 7 sits at 54 + 7 × 4 = 82 as blue, green, red and a zero, and the
    // 2-pixel row is padded to 4 bytes.
    ASSERT_EQ(file.size(), 14u + 40u + 1024u + 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 10, file.begin() + 14), U32(14 + 40 + 1024));
    EXPECT_EQ(file[14 + 14], 8);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54 + 28, file.begin() + 54 + 32),
              (std::vector<std::uint8_t>{30, 20, 10, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(file.end() - 4, file.end()), (std::vector<std::uint8_t>{7, 0, 0, 0}));
    // A bitmap with no image and a path that cannot be written both give 0.
    EXPECT_EQ(CQVBitmap().SaveBmpFile(Path("none.bmp")), 0) << "nothing captured";
    EXPECT_EQ(bitmap.SaveBmpFile("/nonexistent-folder/x.bmp"), 0);
}

TEST_F(BitmapTest, CapturesAnAreaOfAWindow) {
    QWidget window;
    window.resize(40, 30);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 255));
    window.setPalette(palette);
    CQVBitmap bitmap;
    // The 4 × 3 area gives rows of 4 × 3 = 12 bytes, already a multiple of 4, so 40 + 36 bytes;
    // the first stored pixel is the fill colour in blue-green-red order.
    ASSERT_TRUE(bitmap.CaptureScreenRect(&window, QRect(5, 5, 4, 3)));
    int headerSize = 0;
    const auto dib = bitmap.CreateDIB(headerSize);
    ASSERT_EQ(dib.size(), 40u + 3u * 12u);
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 40, dib.begin() + 43),
              (std::vector<std::uint8_t>{255, 128, 0}));
    // A null window is refused.
    EXPECT_FALSE(bitmap.CaptureScreenRect(nullptr, QRect(0, 0, 1, 1)));
}

} // namespace
