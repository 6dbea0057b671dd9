// Settings files that are not what they claim to be: noise, empty, cut.
#include "project/SettingsFileCheck.h"

#include "platform/Files.h"
#include "platform/ProfileDocument.h"
#include "platform/ProfileFileCache.h"
#include "platform/Text.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {
// A settings file is a few kilobytes; beyond this it is not one.
constexpr std::size_t kMaxSettingsBytes = 16u << 20;

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool IsSectionLine(std::string_view line) {
    const std::string_view text = platform::ProfileTrim(line);
    return text.size() >= 3 && text.front() == '[' && text.back() == ']';
}

// Neither blank, a comment, a whole "[section]" nor "key=value": what a cut
// leaves of its last line.
bool IsBrokenLine(std::string_view line) {
    const std::string_view text = platform::ProfileTrim(line);
    if (text.empty() || text.front() == ';')
        return false;
    if (text.front() == '[')
        return text.find(']') == std::string_view::npos;
    return text.find('=') == std::string_view::npos;
}

// A cut right after a key's "=" leaves a line that looks whole with its
// value gone: the last line, without its line end, holding no value.
bool EndsInACutValue(const std::string& text) {
    if (text.empty() || text.back() == '\n')
        return false;
    const std::size_t end = text.rfind('\n');
    const std::string_view last =
        platform::ProfileTrim(std::string_view(text).substr(end == std::string::npos ? 0 : end + 1));
    return !last.empty() && last.back() == '=';
}

bool IsProfileText(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return false;
    const std::vector<std::string> lines = platform::ProfileLines(text);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return IsSectionLine(line); });
}

// The file's lines as text, without the ones a cut broke.
platform::ProfileDocument SoundLines(const std::string& bytes) {
    std::vector<std::string> lines = platform::ProfileLines(platform::GbkToUtf8(bytes));
    if (EndsInACutValue(bytes) && !lines.empty())
        lines.pop_back();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return IsBrokenLine(line); }),
                lines.end());
    return platform::ProfileDocument(std::move(lines));
}

bool HasSection(const platform::ProfileDocument& document, const std::string& name) {
    const std::string lower = platform::ProfileLower(name);
    const std::vector<std::string> names = document.SectionNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& present) { return platform::ProfileLower(present) == lower; });
}

// The reason common to every settings file, "" when its text is whole.
std::string FindTextDamage(const std::string& bytes) {
    if (IsBlank(bytes))
        return "文件为空";
    if (bytes.size() > kMaxSettingsBytes || !IsProfileText(bytes))
        return "内容无法识别";
    const std::vector<std::string> lines = platform::ProfileLines(bytes);
    if (EndsInACutValue(bytes) ||
        std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return IsBrokenLine(line); }))
        return "内容不完整，有残缺的行";
    return {};
}

// A settings file read for its check: whole text to look into, or the
// reason it is not (none for a missing file, which is no damage).
struct CheckedFile {
    bool bWhole = false;
    std::string bytes;
    std::string strReason;
};

CheckedFile CheckFile(const std::string& path) {
    CheckedFile file;
    if (!platform::FileExists(path))
        return file;
    file.bytes = ReadBytes(path);
    file.strReason = FindTextDamage(file.bytes);
    file.bWhole = file.strReason.empty();
    return file;
}

// The first controller entry without its number, or with the number left
// empty: an address section without "MapID", or a key of the older
// section "MapID" without a value. False when every entry has one.
bool FindUnnumberedEntry(const platform::ProfileDocument& document, std::string& section, std::string& key) {
    for (const std::string& name : document.SectionNames()) {
        const bool older = platform::ProfileLower(name) == "mapid";
        for (const std::string& entry : older ? document.KeyNames(name) : std::vector<std::string>{"MapID"}) {
            const std::string* value = document.FindValue(name, entry);
            if (value == nullptr || value->empty()) {
                section = name;
                key = entry;
                return true;
            }
        }
    }
    return false;
}

// The storage rule is always written whole, its threshold last: a rule
// section without it was cut.
constexpr const char* kStorageRuleSection = "StorageRule";
bool HasCutStorageRule(const platform::ProfileDocument& document) {
    return HasSection(document, kStorageRuleSection) &&
           document.FindValue(kStorageRuleSection, "fTrigValue") == nullptr;
}

// What a damaged file held that still reads whole, to put in its place.
platform::ProfileDocument WholeSettings(const std::string& bytes, const std::string& shipped) {
    const platform::ProfileDocument defaults = SoundLines(shipped);
    platform::ProfileDocument repaired = IsProfileText(bytes) ? SoundLines(bytes) : defaults;
    for (const std::string& section : defaults.SectionNames()) {
        for (const std::string& key : defaults.KeyNames(section)) {
            if (repaired.FindValue(section, key) == nullptr)
                repaired.SetValue(section, key, *defaults.FindValue(section, key));
        }
    }
    return repaired;
}

// Puts the document in place of the file, kept aside first; the name it was
// kept under, or "" (the file left as it was) when it could not be moved or
// replaced. An empty document leaves no file in its place. The new file
// starts as a copy of the old one so that it keeps its mode: an owner-only
// profile stays owner-only.
std::string ReplaceKeepingAside(const std::string& path, platform::ProfileDocument replacement) {
    const std::string aside = KeepFileAside(path);
    if (aside.empty() || replacement.SectionNames().empty())
        return aside;
    if (!platform::CopyFile(aside, path, true) ||
        !platform::ProfileFileCache::Instance().Store(path, std::move(replacement))) {
        platform::DeleteFile(path);
        platform::MoveFile(aside, path);
        return {};
    }
    return aside;
}

} // namespace

bool IsProfileTextFile(const std::string& path) {
    const std::int64_t size = platform::FileSize(path);
    if (size <= 0)
        return true;
    if (static_cast<std::uint64_t>(size) > kMaxSettingsBytes)
        return false;
    return IsProfileText(ReadBytes(path));
}

std::string KeepFileAside(const std::string& path) {
    for (int n = 0; n < 100; ++n) {
        const std::string aside = path + ".bad" + (n == 0 ? std::string() : std::to_string(n));
        if (platform::FileExists(aside))
            continue;
        return platform::MoveFile(path, aside) ? aside : std::string();
    }
    return {};
}

std::string FindSettingsFileDamage(const std::string& path, const std::string& shipped) {
    const CheckedFile file = CheckFile(path);
    if (!file.bWhole)
        return file.strReason;
    const platform::ProfileDocument document = SoundLines(file.bytes);
    std::string missing;
    for (const std::string& section : SoundLines(shipped).SectionNames()) {
        if (!HasSection(document, section))
            missing += (missing.empty() ? "" : "、") + ("[" + section + "]");
    }
    return missing.empty() ? std::string() : "内容不完整，缺少" + missing;
}

std::string FindControllerMapDamage(const std::string& path) {
    const CheckedFile file = CheckFile(path);
    if (!file.bWhole)
        return file.strReason;
    const platform::ProfileDocument document = SoundLines(file.bytes);
    std::string section;
    std::string key;
    if (FindUnnumberedEntry(document, section, key))
        return "内容不完整，[" + section + "]" + (key == "MapID" ? std::string() : key) + "没有机号";
    return {};
}

std::string FindApplicationProfileDamage(const std::string& path) {
    const CheckedFile file = CheckFile(path);
    if (!file.bWhole)
        return file.strReason;
    // The program ends every line it writes: a last line without its end was cut.
    if (file.bytes.back() != '\n')
        return "内容不完整，最后一行残缺";
    if (HasCutStorageRule(SoundLines(file.bytes)))
        return "内容不完整，[StorageRule]缺少fTrigValue";
    return {};
}

std::string RepairSettingsFile(const std::string& path, const std::string& shipped) {
    return ReplaceKeepingAside(path, WholeSettings(ReadBytes(path), shipped));
}

std::string RepairApplicationProfile(const std::string& path) {
    platform::ProfileDocument settings = WholeSettings(ReadBytes(path), std::string());
    if (HasCutStorageRule(settings))
        settings.DeleteSection(kStorageRuleSection);
    return ReplaceKeepingAside(path, std::move(settings));
}

std::string RepairControllerMapFile(const std::string& path) {
    platform::ProfileDocument entries = WholeSettings(ReadBytes(path), std::string());
    std::string section;
    std::string key;
    while (FindUnnumberedEntry(entries, section, key)) {
        const bool removed = platform::ProfileLower(section) == "mapid" ? entries.DeleteKey(section, key)
                                                                        : entries.DeleteSection(section);
        if (!removed)
            return ReplaceKeepingAside(path, platform::ProfileDocument());
    }
    return ReplaceKeepingAside(path, std::move(entries));
}
