// Reading and writing balance results in both forms.
#include "project/BalanceResults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "datafiles/RawFile.h"
#include "model/ChannelRecords.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

// Fills the caller's buffer from each channel record's nZero, so the buffer must hold
// MAX_CHANNEL_COUNT entries; both writers use it when no values are given.
void CopyZerosOut(std::int32_t* zeros) {
    for (int id = 0; id < MAX_CHANNEL_COUNT; ++id) {
        zeros[id] = g_ChannelParams[id].nZero;
    }
}

// Binary mode keeps '\r' bytes and raw GBK bytes as stored. This returns false only when the open
// fails or the stream reports bad, so an empty file gives true with empty content.
bool ReadWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A whole decimal number that fits 32 bits, blanks around it allowed.
bool ParseZeroLine(std::string line, std::int32_t& value) {
    // Drops the '\r' of a CRLF line; strtoll below skips leading blanks by itself.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const char* begin = line.c_str();
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but never clears errno, so a leftover value would reject a
    // good line.
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    // No digits ("abc" or an empty line) leaves end at begin. A number such as 5000000000 fits
    // long long but not 32 bits, so it is rejected here.
    if (end == begin || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    // Only spaces and tabs may follow the number, so "12 x" fails at the next check.
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    value = static_cast<std::int32_t>(parsed);
    return true;
}

// Splits on '\n' only and keeps any '\r'. "a\n\nb" gives "a", "", "b"; a final '\n' adds no empty
// line, and empty content gives no lines.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

// An existing file is made writable first, or the open below could fail on a read-only .zer.
int SaveProjectZeros(const std::string& path, const std::string& balanceTime) {
    if (platform::FileExists(path)) {
        platform::SetReadOnly(path, false);
    }
    CRawFile file;
    // The file is not truncated on open; SetLength below cuts away any longer old tail.
    if (!file.Open(path.c_str(), CRawFile::kCreate | CRawFile::kNoTruncate | CRawFile::kWrite)) {
        return 0;
    }
    std::int32_t zeros[MAX_CHANNEL_COUNT];
    CopyZerosOut(zeros);
    const std::string text = platform::Utf8ToGbk(balanceTime);
    // Steps stop at the first failure, and the file is still closed. An empty time skips its
    // write, and the length becomes block plus text, for example 16384 + 19 bytes.
    const bool ok = file.WriteAt(0, zeros, sizeof(zeros)) &&
                    (text.empty() || file.WriteAt(ZERO_BLOCK_SIZE, text.data(), std::int64_t(text.size()))) &&
                    file.SetLength(std::int64_t(ZERO_BLOCK_SIZE + text.size()));
    file.Close();
    return ok ? 1 : 0;
}

int LoadProjectZeros(const std::string& path, std::string& balanceTime) {
    std::string content;
    if (!platform::FileExists(path) || !ReadWholeFile(path, content) || content.size() < ZERO_BLOCK_SIZE) {
        return 0;
    }
    std::int32_t zeros[MAX_CHANNEL_COUNT];
    // The block holds the zeros in the machine's own byte order, as SaveProjectZeros wrote them;
    // the size check above makes the whole block present.
    std::memcpy(zeros, content.data(), sizeof(zeros));
    for (int id = 0; id < MAX_CHANNEL_COUNT; ++id) {
        g_ChannelParams[id].nZero = zeros[id];
    }
    // Every byte after the block is the time; a file of exactly 16384 bytes gives an empty time.
    balanceTime = platform::GbkToUtf8(std::string_view(content).substr(ZERO_BLOCK_SIZE));
    return 1;
}

bool IsProjectZerosFileSound(const std::string& path) {
    if (!platform::FileExists(path)) {
        return true;
    }
    const std::int64_t size = platform::FileSize(path);
    // Bounds the size to between the block alone and the block plus 256 bytes of time: 16384 to
    // 16640 bytes.
    if (size < std::int64_t(ZERO_BLOCK_SIZE) || size > std::int64_t(ZERO_BLOCK_SIZE + kMaxBalanceTimeBytes)) {
        return false;
    }
    std::string content;
    if (!ReadWholeFile(path, content)) {
        return false;
    }
    // The time is GBK text: no byte of it is a control character.
    return std::none_of(content.begin() + std::ptrdiff_t(ZERO_BLOCK_SIZE), content.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

int WriteZeroTextFile(const std::string& path, const std::int32_t* values, const std::string& balanceTime) {
    std::int32_t zeros[MAX_CHANNEL_COUNT];
    if (values) {
        std::memcpy(zeros, values, sizeof(zeros));
    } else {
        CopyZerosOut(zeros);
    }
    std::string content = platform::Utf8ToGbk(balanceTime) + "\n";
    for (const std::int32_t zero : zeros) {
        content += platform::Format("%d\n", zero);
    }
    // "wb" truncates an existing file, so it is opened only after the whole text is built.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // The file is closed even after a short write; 1 needs both the full write and a good close.
    return (std::fclose(file) == 0 && written) ? 1 : 0;
}

int ReadZeroTextFile(const std::string& path, std::int32_t* values, std::string& balanceTime) {
    std::string content;
    if (!platform::FileExists(path) || !ReadWholeFile(path, content)) {
        return 0;
    }
    const std::vector<std::string> lines = SplitLines(content);
    std::vector<std::int32_t> zeros;
    for (std::size_t i = 1; i < lines.size() && zeros.size() < MAX_CHANNEL_COUNT; ++i) {
        std::int32_t zero = 0;
        if (!ParseZeroLine(lines[i], zero)) {
            return 0;
        }
        zeros.push_back(zero);
    }
    // An empty file has no lines: it yields an empty time and no zeros, and still returns 1.
    std::string time = lines.empty() ? std::string() : lines[0];
    if (!time.empty() && time.back() == '\r') {
        time.pop_back();
    }
    balanceTime = platform::GbkToUtf8(time);
    // Only the channels the file reaches are set: a time line and 10 numbers change entries 0 to
    // 9.
    for (std::size_t id = 0; id < zeros.size(); ++id) {
        if (values) {
            values[id] = zeros[id];
        } else {
            g_ChannelParams[id].nZero = zeros[id];
        }
    }
    return 1;
}
