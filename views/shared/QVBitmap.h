// Capture of a window area into a bitmap and its packed device-independent
// form: what every view saves as a ".bmp" file or puts on the clipboard.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

class CQVBitmap {
public:
    static constexpr int kHeaderSize = 40;
    static constexpr int kFileHeaderSize = 14;

    CQVBitmap() = default;

    // Copies the area of the window (its own coordinates); false when nothing was captured.
    bool CaptureScreenRect(QWidget* window, const QRect& rect);
    // Takes an image as it stands (its depth is the colour depth of the capture).
    void SetImage(const QImage& image) { m_Image = image; }
    const QImage& GetImage() const { return m_Image; }

    // The packed DIB (header, colour table, bottom-up rows); headerSize gets
    // the header plus colour-table size. Empty without a capture.
    std::vector<std::uint8_t> CreateDIB(int& headerSize) const;
    // The 14-byte file header and the packed DIB; 1 on success, 0 otherwise.
    // The file is written under a temporary name and renamed over the path
    // only once complete: a full disk never leaves a cut-short picture nor
    // spoils an older one.
    int SaveBmpFile(const std::string& path) const;
    // Stores the packed DIB into the archive, or reads one back from it.
    bool Serialize(std::vector<std::uint8_t>& archive, bool storing);
    // Puts the packed DIB on the clipboard ("image/bmp" with its file header)
    // together with the picture; false without a capture.
    bool CopyToClipboard();

private:
    QImage m_Image;
};
