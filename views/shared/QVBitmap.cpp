// Window capture and the byte layout of the bitmap files the views save.
#include "views/shared/QVBitmap.h"

#include "datafiles/ExportFileCommit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

#include <string_view>

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    // The fields are written least significant byte first, as the bitmap headers store them.
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t v = 0;
    // The bytes are read from the highest down and shifted in, so the byte at `at` ends up least
    // significant.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | in[at + i];
    return v;
}

// 1, 4 or 8 bits keep a colour table; every deeper image is stored at 24 bits.
int DibBitCount(int depth) {
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 8)
        return 8;
    // Depths of 16 or 32 bits, and anything else above 8, are written as 24-bit colour.
    return 24;
}

// The image in the form its rows are read from: 32-bit colour, or indexed
// with a colour table.
QImage SourceImage(const QImage& image, int bits) {
    if (bits == 24)
        return image.convertToFormat(QImage::Format_RGB32);
    const QImage::Format f = image.format();
    if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB)
        return image;
    return image.convertToFormat(QImage::Format_Indexed8);
}

int PixelIndex(const QImage& image, int x, int y) {
    // An 8-bit indexed image is read straight from its scan line; a mono image goes through
    // pixelIndex.
    return image.format() == QImage::Format_Indexed8 ? image.scanLine(y)[x] : image.pixelIndex(x, y);
}

// The file form: the 14-byte file header before the packed DIB, whose
// pixels follow its header and colour table.
std::vector<std::uint8_t> BmpFileBytes(const std::vector<std::uint8_t>& dib) {
    const int bits = dib[14] | (dib[15] << 8);
    // The bit count sits at offset 14 of the info header. Below 24 bits a colour table of 2^bits
    // four-byte entries follows the header, so at 8 bits the pixels start 1,024 bytes after it.
    const int headerSize = CQVBitmap::kHeaderSize + (bits < 24 ? (1 << bits) * 4 : 0);
    std::vector<std::uint8_t> file(CQVBitmap::kFileHeaderSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Offset 2 holds the whole file's size and offset 10 the offset of the pixels from the file's
    // start.
    PutU32(file, 2, static_cast<std::uint32_t>(dib.size() + CQVBitmap::kFileHeaderSize));
    PutU32(file, 10, static_cast<std::uint32_t>(CQVBitmap::kFileHeaderSize + headerSize));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

} // namespace

bool CQVBitmap::CaptureScreenRect(QWidget* window, const QRect& rect) {
    if (window == nullptr || rect.isEmpty())
        return false;
    // The image is null when nothing could be grabbed, and the capture then fails.
    m_Image = window->grab(rect).toImage();
    return !m_Image.isNull();
}

std::vector<std::uint8_t> CQVBitmap::CreateDIB(int& headerSize) const {
    headerSize = 0;
    if (m_Image.isNull())
        return {};
    const int bits = DibBitCount(m_Image.depth());
    const int width = m_Image.width();
    const int height = m_Image.height();
    const int colours = bits < 24 ? 1 << bits : 0;
    // Each row is padded to a multiple of 4 bytes: 24 bits at width 10 give 32 bytes, and 1 bit at
    // width 10 gives 4.
    const std::size_t stride = ((static_cast<std::size_t>(bits) * width + 31) / 32) * 4;
    const std::size_t tableSize = static_cast<std::size_t>(colours) * 4;
    std::vector<std::uint8_t> dib(kHeaderSize + tableSize + stride * height, 0);
    // The header holds its size, the width, a positive height (rows stored bottom-up), 1 plane,
    // the bit count and the pixel bytes at offset 20. The compression field stays 0 from the zero
    // fill.
    PutU32(dib, 0, kHeaderSize);
    PutU32(dib, 4, static_cast<std::uint32_t>(width));
    PutU32(dib, 8, static_cast<std::uint32_t>(height));
    PutU16(dib, 12, 1);
    PutU16(dib, 14, static_cast<std::uint16_t>(bits));
    PutU32(dib, 20, static_cast<std::uint32_t>(stride * height));

    const QImage rgb = SourceImage(m_Image, bits);
    std::uint8_t* table = dib.data() + kHeaderSize;
    const QList<QRgb> palette = rgb.colorTable();
    // The table entries are stored as blue, green, red and a zero byte; entries past the image's
    // palette stay zero.
    for (int i = 0; i < colours && i < palette.size(); ++i) {
        table[i * 4] = static_cast<std::uint8_t>(qBlue(palette[i]));
        table[i * 4 + 1] = static_cast<std::uint8_t>(qGreen(palette[i]));
        table[i * 4 + 2] = static_cast<std::uint8_t>(qRed(palette[i]));
    }
    std::uint8_t* pixels = table + tableSize;
    for (int y = 0; y < height; ++y) {
        // Image row y goes to stored row height - 1 - y.
        std::uint8_t* row = pixels + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                const QRgb c = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
                row[x * 3] = static_cast<std::uint8_t>(qBlue(c));
                row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(c));
                row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(c));
            } else {
                const int bit = x * bits;
                const int index = PixelIndex(rgb, x, y) & ((1 << bits) - 1);
                // Pixels are packed most significant bits first: with 4 bits, x = 1 gives bit 4
                // and a shift of 0, the low nibble of byte 0.
                row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
            }
        }
    }
    // The reported header size is where the pixels begin inside the DIB.
    headerSize = static_cast<int>(kHeaderSize + tableSize);
    return dib;
}

int CQVBitmap::SaveBmpFile(const std::string& path) const {
    int headerSize = 0;
    const std::vector<std::uint8_t> dib = CreateDIB(headerSize);
    // The result is 0 when there is no image or no path, and 1 only when the write succeeded.
    if (dib.empty() || path.empty())
        return 0;
    const std::vector<std::uint8_t> file = BmpFileBytes(dib);
    return WriteExportFile(path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))
               ? 1
               : 0;
}

bool CQVBitmap::CopyToClipboard() {
    std::vector<std::uint8_t> dib;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !Serialize(dib, true))
        return false;
    const std::vector<std::uint8_t> file = BmpFileBytes(dib);
    // The clipboard receives both the BMP file bytes and the image itself; setMimeData takes
    // ownership of the data.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/bmp"),
                  QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    data->setImageData(m_Image);
    clipboard->setMimeData(data);
    return true;
}

bool CQVBitmap::Serialize(std::vector<std::uint8_t>& archive, bool storing) {
    if (storing) {
        int headerSize = 0;
        archive = CreateDIB(headerSize);
        return !archive.empty();
    }
    // Reading back: a packed DIB of 24 bits without compression, as stored.
    if (archive.size() < kHeaderSize || GetU32(archive, 0) != kHeaderSize)
        return false;
    const auto width = static_cast<std::int32_t>(GetU32(archive, 4));
    const auto height = static_cast<std::int32_t>(GetU32(archive, 8));
    const int bits = archive[14] | (archive[15] << 8);
    // Only uncompressed 24-bit data with both sides from 1 to 65535 is accepted, before any sizes
    // are derived from them.
    if (width <= 0 || height <= 0 || bits != 24 || width > 65535 || height > 65535)
        return false;
    const std::size_t stride = ((static_cast<std::size_t>(bits) * width + 31) / 32) * 4;
    // At 24 bits there is no colour table, so every row must fit after the header.
    if (archive.size() < kHeaderSize + stride * height)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Rows are read bottom-up, with the stored blue, green and red bytes turned back into
        // pixels.
        const std::uint8_t* row = archive.data() + kHeaderSize + (height - 1 - y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    // The image is replaced only when the whole read succeeded; each failure leaves it unchanged.
    m_Image = image;
    return true;
}
