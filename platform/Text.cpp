// Text helpers: GBK <-> UTF-8 by iconv, GBK lengths, printf-style
// formatting and the CRLF text-file writer.
#include "platform/Text.h"

#include "platform/TextConversion.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk) {
    // Pure ASCII reads the same in GBK and UTF-8, so it is copied without opening a descriptor.
    if (IsAscii(gbk))
        return std::string(gbk);
    // Opened on this thread's first non-ASCII text and kept until the thread ends.
    thread_local IconvHandle handle("UTF-8", "GBK");
    // GbkSkipLength keeps an undecodable lead-and-trail pair together, so it becomes one '?'
    // rather than two.
    return ConvertText(handle, gbk, GbkSkipLength, "?");
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local IconvHandle handle("GBK", "UTF-8");
    return ConvertText(handle, utf8, Utf8SkipLength, "?");
}

std::size_t GbkLength(std::string_view utf8) {
    if (IsAscii(utf8))
        return utf8.size();
    // An unconvertible character counts as one byte, the length of its '?'.
    return Utf8ToGbk(utf8).size();
}

std::string CutToGbkLength(std::string_view utf8, std::size_t bytes) {
    std::size_t used = 0, end = 0;
    // Adds one UTF-8 character's GBK length at a time: "温度A" cut to 3 keeps "温", as used goes 2,
    // then 4 > 3.
    while (end < utf8.size()) {
        std::size_t next = end + 1;
        while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80)
            ++next;
        used += GbkLength(utf8.substr(end, next - end));
        if (used > bytes)
            break;
        end = next;
    }
    return std::string(utf8.substr(0, end));
}

std::string_view CutToUtf8Length(std::string_view utf8, std::size_t bytes) {
    std::size_t length = std::min(utf8.size(), bytes);
    // "°C" (C2 B0 43) cut to 1 backs off the continuation byte to 0 bytes; a cut at or past the
    // end keeps all.
    while (length > 0 && length < utf8.size() && IsContinuation(static_cast<unsigned char>(utf8[length])))
        --length;
    // A view into the caller's text, valid only while it lives.
    return utf8.substr(0, length);
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    return text;
}

std::string FormatV(const char* fmt, va_list args) {
    char small[256];
    va_list copy;
    // vsnprintf consumes a va_list, so the trial pass uses a copy and keeps args for a second
    // pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    // Room for the terminator vsnprintf writes; a 300-byte result allocates 301 and is trimmed
    // back to 300.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

TextFileWriter::~TextFileWriter() {
    Close();
}

bool TextFileWriter::Open(const std::string& path, bool append, Encoding encoding) {
    Close();
    // Binary mode, so the "\r\n" from WriteLine reaches the file unchanged.
    m_file = std::fopen(path.c_str(), append ? "ab" : "wb");
    m_encoding = encoding;
    return m_file != nullptr;
}

bool TextFileWriter::WriteLine(std::string_view line) {
    return Write(line) && Write("\r\n");
}

bool TextFileWriter::Write(std::string_view text) {
    if (m_file == nullptr)
        return false;
    const std::string bytes = m_encoding == Encoding::Gbk ? Utf8ToGbk(text) : std::string(text);
    return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

bool TextFileWriter::Close() {
    if (m_file == nullptr)
        return true;
    // ferror catches earlier failed writes; the handle is cleared even when fclose fails.
    const bool ok = std::ferror(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok && closed;
}

} // namespace platform
