// Conversion of text between encodings by iconv, with a replacement for
// each character that does not convert: what the GBK helpers and the
// settings-file encodings build on.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <string>
#include <string_view>

namespace platform {

// One conversion descriptor: iconv_t keeps shift state, so it must not be
// shared between threads; callers keep one per thread and direction, since
// opening one per call would dominate the cost of converting short texts.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (IsValid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Bytes of the character at the start of the text that did not convert.
using SkipFunction = std::size_t (*)(std::string_view);

// A malformed or unconvertible UTF-8 character: a whole well-formed sequence
// is one character, a broken one is skipped byte by byte.
std::size_t Utf8SkipLength(std::string_view text);
// An undecodable GBK character: a lead byte with a trail byte of the GBK
// range is one unknown character; anything else is one stray byte (its
// successor may be plain ASCII worth keeping).
std::size_t GbkSkipLength(std::string_view text);
// An undecodable UTF-16 unit (an unpaired surrogate), or the odd last byte.
std::size_t Utf16SkipLength(std::string_view text);

// The input converted; each character that does not convert is skipped and
// written as `replacement`, and clears *whole when given. Without a
// descriptor the input comes back as it is.
std::string ConvertText(const IconvHandle& handle, std::string_view input, SkipFunction skip,
                        std::string_view replacement, bool* whole = nullptr);

} // namespace platform
