// Bitmap files of the views.
#include "views/shared/BitmapFile.h"

#include "datafiles/ExportFileCommit.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string_view>

bool SaveBitmapFile(const QImage& image, const std::string& path) {
    if (path.empty() || image.isNull())
        return false;
    // Qt's image writer reports no failed write at its file's closing: the
    // encoding is kept apart from the writing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
        return false;
    return WriteExportFile(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}
