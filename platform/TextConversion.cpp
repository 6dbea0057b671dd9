// Conversion of text between encodings by iconv.
#include "platform/TextConversion.h"

#include <cerrno>

namespace platform {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

std::size_t Utf8SkipLength(std::string_view text) {
    // The lead byte sets the length (F0 and up 4, E0 3, C0 2, else 1); a short text or a missing
    // continuation byte skips just 1: E6 B8 41 gives 1, leaving 41 to convert.
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i])))
            return 1;
    return length;
}

std::size_t GbkSkipLength(std::string_view text) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (text.size() < 2 || lead < 0x81 || lead > 0xFE)
        return 1;
    const unsigned char trail = static_cast<unsigned char>(text[1]);
    const bool trailInRange = trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
    return trailInRange ? 2 : 1;
}

std::size_t Utf16SkipLength(std::string_view text) {
    return text.size() < 2 ? text.size() : 2;
}

std::string ConvertText(const IconvHandle& handle, std::string_view input, SkipFunction skip,
                        std::string_view replacement, bool* whole) {
    if (!handle.IsValid())
        return std::string(input);
    // Twice the input plus 16 bytes to start; it doubles whenever iconv reports E2BIG.
    std::string output(input.size() * 2 + 16, '\0');
    std::size_t used = 0;
    std::size_t pos = 0;
    // Resets the shift state the thread's reused descriptor may carry from an earlier call.
    iconv(handle.Get(), nullptr, nullptr, nullptr, nullptr);
    while (pos < input.size()) {
        // Pointers are rebuilt from the offsets each pass, since a resize may move output's bytes.
        char* in = const_cast<char*>(input.data() + pos);
        std::size_t inLeft = input.size() - pos;
        char* out = output.data() + used;
        std::size_t outLeft = output.size() - used;
        const std::size_t result = iconv(handle.Get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        pos = input.size() - inLeft;
        used = output.size() - outLeft;
        // Any result but -1 means iconv took the whole input.
        if (result != static_cast<std::size_t>(-1))
            break;
        if (error == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: one unconvertible character.
        if (used + replacement.size() > output.size())
            output.resize(output.size() * 2 + replacement.size());
        // Written over the spare zero bytes at used, growing output first if the replacement would
        // not fit.
        output.replace(used, replacement.size(), replacement);
        used += replacement.size();
        pos += skip(input.substr(pos));
        if (whole != nullptr)
            *whole = false;
        // Clears the state the failed character left before converting what follows.
        iconv(handle.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    // Drops the unused tail.
    output.resize(used);
    return output;
}

} // namespace platform
