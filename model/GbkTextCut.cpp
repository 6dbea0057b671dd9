// Cutting texts to GBK byte lengths.
#include "model/GbkTextCut.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

std::string CutToGbkLength(const std::string& utf8, std::size_t maxBytes) {
    return platform::CutToGbkLength(utf8, maxBytes);
}

void StoreGbkField(char* field, std::size_t size, const std::string& utf8) {
    if (size == 0) {
        return;
    }
    // Cut to size - 1 GBK bytes before converting, so no character is split and a byte stays free
    // for the terminator; size 0 writes nothing.
    const std::string gbk = platform::Utf8ToGbk(CutToGbkLength(utf8, size - 1));
    std::memset(field, 0, size);
    // The min keeps the copy inside the field even if the conversion comes out longer than the
    // cut.
    std::memcpy(field, gbk.data(), std::min(gbk.size(), size - 1));
}
