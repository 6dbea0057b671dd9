// The encodings a settings file comes in as editors save it, how its bytes
// tell which one it is, and the conversions at the file boundary: the text
// is UTF-8 in memory and goes back to the file in the encoding it came in.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class FileEncoding {
    Gbk,        // the program's own, and any file of ASCII alone
    Utf8,       // without a mark: Linux editors, Notepad's default
    Utf8Marked, // after the UTF-8 byte-order mark (Notepad's "UTF-8 with BOM")
    Utf16Le,    // after its byte-order mark (Notepad's "Unicode")
    Utf16Be,    // after its byte-order mark (Notepad's "Unicode big endian")
};

// What Windows editors put in front of a file they save as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct FileText {
    std::string text; // UTF-8
    FileEncoding encoding = FileEncoding::Gbk;
    bool bWhole = true; // every byte decoded in that encoding
};

// The file's bytes as text. A byte-order mark names the encoding; without
// one, bytes that are valid UTF-8 and hold more than ASCII are UTF-8, any
// others GBK. What does not decode reads as `unread` (bWhole false): such a
// file is no text the program can write back.
FileText DecodeFileText(std::string_view bytes, std::string_view unread = "\xEF\xBF\xBD");
// The text as the file holds it in the encoding, its mark in front where it
// has one; text GBK cannot hold is written as '?'.
std::string EncodeFileText(std::string_view text, FileEncoding encoding);

// Well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

} // namespace platform
