// The INI profile functions on top of the parsed-file cache.
#include "platform/Profile.h"

#include "platform/ProfileFileCache.h"
#include "platform/ProfileValueCuts.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Every caller checks the returned pointer and falls back to its default or an empty list when it
// is null, so a file without a document reads like a file without the key.
std::shared_ptr<const ProfileDocument> ReadDocument(const std::string& path) {
    return ProfileFileCache::Instance().Load(path).document;
}

// One pair of matching surrounding quotes is removed, as Windows does.
std::string Unquote(const std::string& value) {
    // The quotes must match and the value must hold both, so "\"abc\"" gives abc and "\"\"" gives
    // an empty string, while "\"abc'" and a lone "\"" come back unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Names and values that would read back as something else (or break the
// file's lines) are refused instead of written.
bool IsWritableSection(const std::string& section) {
    // The name is checked trimmed, as ClassifyLine reads it back: an empty name or one holding ']'
    // would not parse as the same section header.
    const std::string_view name = ProfileTrim(section);
    return !name.empty() && !HasLineBreak(section) && name.find(']') == std::string_view::npos;
}

bool IsWritableKey(const std::string& key) {
    const std::string_view name = ProfileTrim(key);
    // A key starting with ';' would read back as a comment and one starting with '[' as a header,
    // and an '=' inside would move the split between name and value.
    return !name.empty() && !HasLineBreak(key) && name.find('=') == std::string_view::npos &&
           name.front() != ';' && name.front() != '[';
}

// Loads the file, applies one edit and stores the result, all under the
// writers' lock. A missing file starts empty; an unreadable one is never
// replaced.
template <typename Edit> bool EditProfile(const std::string& path, bool createWhenMissing, Edit edit) {
    ProfileFileCache& cache = ProfileFileCache::Instance();
    std::lock_guard<std::mutex> lock(cache.WriteMutex());
    // A true result ends the edit here without Load or Store; a false one falls through to the
    // load, copy and store path below.
    if (cache.EditPendingInPlace(path, edit))
        return true;
    const ProfileFileCache::Result loaded = cache.Load(path);
    if (loaded.status == ProfileFileCache::Status::Error)
        return false;
    // Deletes pass false, so deleting from a file that does not exist succeeds without creating
    // it.
    if (loaded.status == ProfileFileCache::Status::Missing && !createWhenMissing)
        return true;
    // The edit works on a copy, so a document that a reader already holds from ReadDocument never
    // changes under it; the cache only sees the result through Store.
    ProfileDocument document = loaded.document ? *loaded.document : ProfileDocument();
    const bool changed = edit(document);
    // While writes are deferred the copy becomes the pending document even
    // when this edit changed nothing, so that the next edits work on it in
    // place: a writer of thousands of keys that mostly rewrites the values
    // already there would otherwise copy the whole file for every key.
    if (!changed && !cache.IsDeferring())
        return true;
    return cache.Store(path, std::move(document));
}

// For "  -12x" the blanks are skipped, the minus is noted, and 12 is read up to 'x', giving -12; a
// lone "-" or "abc" gives 0.
int ParseProfileInt(const std::string& text) {
    std::size_t pos = text.find_first_not_of(" \t");
    if (pos == std::string::npos)
        return 0;
    const bool negative = text[pos] == '-';
    if (negative)
        ++pos;
    // Unsigned arithmetic wraps like the 32-bit original instead of
    // overflowing.
    std::uint32_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    // Negating as unsigned wraps too, so "4294967296" reads as 0 and "-0" as 0.
    return static_cast<int>(negative ? 0u - value : value);
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Any non-hex character gives -1, which makes GetPrivateProfileStruct fail rather than decode it.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int GetPrivateProfileInt(const std::string& section, const std::string& key, int nDefault,
                         const std::string& path) {
    const auto document = ReadDocument(path);
    const std::string* value = document ? document->FindValue(section, key) : nullptr;
    if (value == nullptr)
        return nDefault;
    const std::string text = Unquote(*value);
    // An empty value such as "key=" or "key=\"\"" gives the default, while a non-numeric one such
    // as "abc" gives 0.
    return text.empty() ? nDefault : ParseProfileInt(text);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& strDefault, const std::string& path) {
    const auto document = ReadDocument(path);
    const std::string* value = document ? document->FindValue(section, key) : nullptr;
    return value ? Unquote(*value) : strDefault;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& strDefault, std::size_t size,
                                    const std::string& path) {
    const auto document = ReadDocument(path);
    const std::string* value = document ? document->FindValue(section, key) : nullptr;
    if (value == nullptr)
        return size == 0 ? std::string() : CutToGbkLength(strDefault, size - 1);
    return FitProfileValue(Unquote(*value), size, section, key, path);
}

// With size 5, stored "abcdefg" and held "abcd", the cut text "abcd" equals held, so this returns
// true and the longer stored text is kept; an exact match returns false and the write goes ahead,
// changing nothing.
bool FieldHoldsStoredText(const std::string& stored, const std::string& held, std::size_t size) {
    if (size == 0 || stored == held)
        return false;
    const std::string kept = CutToGbkLength(stored, size - 1);
    // Converting to GBK and back puts '?' in place of characters GBK lacks, so a field that showed
    // those marks still counts as unchanged.
    return kept == held || GbkToUtf8(Utf8ToGbk(kept)) == held;
}

bool WritePrivateProfileField(const std::string& section, const std::string& key, const std::string& value,
                              std::size_t size, const std::string& path) {
    // The stored value is read outside the writers' lock; only the write that may follow takes it.
    const auto document = ReadDocument(path);
    const std::string* stored = document ? document->FindValue(section, key) : nullptr;
    if (stored != nullptr && FieldHoldsStoredText(Unquote(*stored), value, size))
        return true;
    return WritePrivateProfileString(section, key, value, path);
}

std::string FitProfileValue(const std::string& value, std::size_t size, const std::string& section,
                            const std::string& key, const std::string& path) {
    if (size == 0)
        return {};
    std::string kept = CutToGbkLength(value, size - 1);
    // A value is reported only when the cut shortened it; a size of 0 returns above without any
    // report.
    if (kept.size() != value.size())
        NoteCutProfileValue({path, section, key, value, kept, size});
    return kept;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path) {
    if (key.empty())
        return DeletePrivateProfileSection(section, path);
    // A value holding CR or LF would split into two lines of the file, so the whole write is
    // refused.
    if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreak(value))
        return false;
    return EditProfile(path, true,
                       [&](ProfileDocument& document) { return document.SetValue(section, key, value); });
}

bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& path) {
    return EditProfile(path, false,
                       [&](ProfileDocument& document) { return document.DeleteKey(section, key); });
}

bool DeletePrivateProfileSection(const std::string& section, const std::string& path) {
    return EditProfile(path, false,
                       [&](ProfileDocument& document) { return document.DeleteSection(section); });
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& path) {
    const auto document = ReadDocument(path);
    return document ? document->SectionNames() : std::vector<std::string>();
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& path) {
    const auto document = ReadDocument(path);
    return document ? document->KeyNames(section) : std::vector<std::string>();
}

std::vector<std::string> GetPrivateProfileSection(const std::string& section, const std::string& path) {
    const auto document = ReadDocument(path);
    return document ? document->SectionLines(section) : std::vector<std::string>();
}

bool GetPrivateProfileStruct(const std::string& section, const std::string& key, void* data, std::size_t size,
                             const std::string& path) {
    // A null buffer is allowed only with size 0, whose value must then be the bare checksum "00".
    if (data == nullptr && size > 0)
        return false;
    const auto document = ReadDocument(path);
    const std::string* value = document ? document->FindValue(section, key) : nullptr;
    // For size 2 the value must be 6 characters: the bytes 0x12 and 0xF0 are stored as "12F002",
    // since 0x12 + 0xF0 = 0x102 and the checksum keeps only 0x02.
    if (value == nullptr || value->size() != 2 * size + 2)
        return false;
    // Decoded aside first: a bad checksum leaves the caller's record as it was.
    std::vector<unsigned char> bytes(size + 1);
    for (std::size_t i = 0; i <= size; ++i) {
        const int high = HexValue((*value)[2 * i]);
        const int low = HexValue((*value)[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // The sum is taken modulo 256 through the unsigned char cast, the same way the writer builds
    // it.
    unsigned char sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = static_cast<unsigned char>(sum + bytes[i]);
    if (sum != bytes[size])
        return false;
    if (size > 0)
        std::memcpy(data, bytes.data(), size);
    return true;
}

bool WritePrivateProfileStruct(const std::string& section, const std::string& key, const void* data,
                               std::size_t size, const std::string& path) {
    if (data == nullptr && size > 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string hex;
    hex.reserve(2 * size + 2);
    unsigned char sum = 0;
    // Digits are written upper-case; the reader takes either case through HexValue.
    const auto append = [&hex](unsigned char byte) {
        hex.push_back(kHexDigits[byte >> 4]);
        hex.push_back(kHexDigits[byte & 0x0F]);
    };
    for (std::size_t i = 0; i < size; ++i) {
        append(bytes[i]);
        sum = static_cast<unsigned char>(sum + bytes[i]);
    }
    append(sum);
    return WritePrivateProfileString(section, key, hex, path);
}

ProfileWriteDeferral::ProfileWriteDeferral() {
    ProfileFileCache::Instance().BeginDeferral();
}

ProfileWriteDeferral::~ProfileWriteDeferral() {
    End();
}

bool ProfileWriteDeferral::End() {
    // m_active lets End run only once, so an explicit End followed by the destructor ends the
    // deferral a single time, and the second call returns true.
    if (!m_active)
        return true;
    m_active = false;
    return ProfileFileCache::Instance().EndDeferral();
}

void FlushProfileCache() {
    ProfileFileCache::Instance().Flush();
}

} // namespace platform
