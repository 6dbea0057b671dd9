// A view's picture saved as a .bmp file: the bytes are made in memory and
// written by way of a temporary file, so that a full disk never leaves an
// empty or cut-short picture behind, nor spoils an older one of that name.
#pragma once

#include <string>

class QImage;

// True when the whole file was written.
bool SaveBitmapFile(const QImage& image, const std::string& path);
