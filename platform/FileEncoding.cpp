// Telling a settings file's encoding from its bytes, and converting it.
#include "platform/FileEncoding.h"

#include "platform/Text.h"
#include "platform/TextConversion.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bytes of the well-formed UTF-8 character at the start of the text; 0 when
// it is not one.
std::size_t Utf8CharacterLength(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

// The text with each byte that does not start a well-formed character
// replaced.
std::string WellFormedUtf8(std::string_view text, std::string_view unread, bool& whole) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharacterLength(text.substr(pos));
        if (length == 0) {
            kept.append(unread);
            whole = false;
            ++pos;
        } else {
            kept.append(text.substr(pos, length));
            pos += length;
        }
    }
    return kept;
}

std::string FromUtf16(std::string_view bytes, FileEncoding encoding, std::string_view unread, bool& whole) {
    if (encoding == FileEncoding::Utf16Le) {
        thread_local IconvHandle handle("UTF-8", "UTF-16LE");
        return ConvertText(handle, bytes, Utf16SkipLength, unread, &whole);
    }
    thread_local IconvHandle handle("UTF-8", "UTF-16BE");
    return ConvertText(handle, bytes, Utf16SkipLength, unread, &whole);
}

std::string ToUtf16(std::string_view text, FileEncoding encoding) {
    if (encoding == FileEncoding::Utf16Le) {
        thread_local IconvHandle handle("UTF-16LE", "UTF-8");
        return std::string(kUtf16LeMark) +
               ConvertText(handle, text, Utf8SkipLength, std::string_view("?\0", 2));
    }
    thread_local IconvHandle handle("UTF-16BE", "UTF-8");
    return std::string(kUtf16BeMark) + ConvertText(handle, text, Utf8SkipLength, std::string_view("\0?", 2));
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharacterLength(text.substr(pos));
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

// Valid UTF-8 that is not GBK read as UTF-8 by chance. Chinese in UTF-8 is
// made of three-byte characters; GBK text that happens to be valid UTF-8
// (页眉 is D2 B3 C3 BC, two "characters" of two bytes) is made of two-byte
// ones, whose lead bytes C2-DF are GBK lead bytes as well.
static bool LooksLikeUtf8Text(std::string_view text) {
    std::size_t narrow = 0, wide = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharacterLength(text.substr(pos));
        if (length == 0)
            return false;
        narrow += length == 2;
        wide += length > 2;
        pos += length;
    }
    return wide >= narrow;
}

FileText DecodeFileText(std::string_view bytes, std::string_view unread) {
    FileText file;
    if (StartsWith(bytes, kUtf8ByteOrderMark)) {
        file.encoding = FileEncoding::Utf8Marked;
        file.text = WellFormedUtf8(bytes.substr(kUtf8ByteOrderMark.size()), unread, file.bWhole);
    } else if (StartsWith(bytes, kUtf16LeMark) || StartsWith(bytes, kUtf16BeMark)) {
        file.encoding = StartsWith(bytes, kUtf16LeMark) ? FileEncoding::Utf16Le : FileEncoding::Utf16Be;
        file.text = FromUtf16(bytes.substr(2), file.encoding, unread, file.bWhole);
    } else if (!IsAscii(bytes) && LooksLikeUtf8Text(bytes)) {
        file.encoding = FileEncoding::Utf8;
        file.text = std::string(bytes);
    } else if (IsAscii(bytes)) {
        file.text = std::string(bytes);
    } else {
        thread_local IconvHandle handle("UTF-8", "GBK");
        file.text = ConvertText(handle, bytes, GbkSkipLength, unread, &file.bWhole);
    }
    return file;
}

std::string EncodeFileText(std::string_view text, FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::Utf8:
        return std::string(text);
    case FileEncoding::Utf8Marked:
        return std::string(kUtf8ByteOrderMark) + std::string(text);
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be:
        return ToUtf16(text, encoding);
    case FileEncoding::Gbk:
        break;
    }
    return Utf8ToGbk(text);
}

} // namespace platform
