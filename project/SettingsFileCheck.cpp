// Settings files that are not what they claim to be: noise, empty, cut.
#include "project/SettingsFileCheck.h"

#include "platform/FileEncoding.h"
#include "platform/Files.h"
#include "platform/ProfileDocument.h"
#include "platform/ProfileFileCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {
// A settings file is a few kilobytes; beyond this it is not one.
constexpr std::size_t kMaxSettingsBytes = 16u << 20;
// Machine numbers a controller may be given: 32 cases.
constexpr int kMappedCaseCount = 32;

// A settings file's text in the encoding its bytes tell; what decodes in
// none reads as a byte no text holds, so that its line is told and left out.
using SettingsText = platform::FileText;

SettingsText TextOf(const std::string& bytes) {
    return platform::DecodeFileText(bytes, "\x7f");
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

SettingsText ReadText(const std::string& path) {
    return TextOf(ReadBytes(path));
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Control bytes no editor writes into a line of text (a NUL, noise of a
// broken disk); a tab is text.
bool HoldsNonText(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

bool IsSectionLine(std::string_view line) {
    const std::string_view text = platform::ProfileTrim(line);
    return text.size() >= 3 && text.front() == '[' && text.back() == ']';
}

// Neither blank, a comment, a whole "[section]" nor "key=value". A last
// line without its line end is as whole as any other: editors save so.
bool IsBrokenLine(std::string_view line) {
    const std::string_view text = platform::ProfileTrim(line);
    if (text.empty() || text.front() == ';')
        return false;
    if (text.front() == '[')
        return text.find(']') == std::string_view::npos;
    return text.find('=') == std::string_view::npos;
}

bool IsSoundLine(std::string_view line) {
    return !HoldsNonText(line) && !IsBrokenLine(line);
}

bool IsProfileText(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return false;
    const std::vector<std::string> lines = platform::ProfileLines(text);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return IsSectionLine(line); });
}

// A line that opens a section: the "[name]" it names when the name reads
// whole, whatever follows it on the line; "" when it does not.
std::string ReadableHeader(std::string_view line) {
    const std::string_view text = platform::ProfileTrim(line);
    const std::size_t close = text.find(']');
    if (text.empty() || text.front() != '[' || close == std::string_view::npos ||
        HoldsNonText(text.substr(0, close)) || platform::ProfileTrim(text.substr(1, close - 1)).empty())
        return {};
    return std::string(text.substr(0, close + 1));
}

// At least one section's name reads as text: the file is a profile,
// whatever else it holds.
bool HoldsReadableSection(const std::string& bytes) {
    const std::vector<std::string> lines = platform::ProfileLines(bytes);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return !ReadableHeader(line).empty(); });
}

bool OpensSection(std::string_view line) {
    const std::string_view text = platform::ProfileTrim(line);
    return !text.empty() && text.front() == '[';
}

// The file's lines as text, without the ones that do not read. A section
// whose header does not read is left out with its keys: they belong to no
// section that can be named, and would otherwise be read as keys of the one
// before.
platform::ProfileDocument SoundLines(const SettingsText& file) {
    std::vector<std::string> lines;
    bool inUnreadSection = false;
    const auto keep = [&](const std::string& line) { lines.push_back(line); };
    for (const std::string& line : platform::ProfileLines(file.text)) {
        if (OpensSection(line)) {
            const std::string header = ReadableHeader(line);
            inUnreadSection = header.empty();
            if (!inUnreadSection)
                keep(IsSoundLine(line) ? line : header);
        } else if (!inUnreadSection && IsSoundLine(line)) {
            keep(line);
        }
    }
    platform::ProfileDocument document(std::move(lines));
    document.SetEncoding(file.encoding);
    document.SetEnds(platform::LineEndOf(file.text));
    return document;
}

bool HasSection(const platform::ProfileDocument& document, const std::string& name) {
    const std::string lower = platform::ProfileLower(name);
    const std::vector<std::string> names = document.SectionNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& present) { return platform::ProfileLower(present) == lower; });
}

// The reason common to every settings file, "" when its text is whole.
std::string FindTextDamage(const std::string& text) {
    if (IsBlank(text))
        return "文件为空";
    if (text.size() > kMaxSettingsBytes || !HoldsReadableSection(text))
        return "内容无法识别";
    const std::vector<std::string> lines = platform::ProfileLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (HoldsNonText(lines[i]))
            return "第" + std::to_string(i + 1) + "行含有非文本字节";
        if (IsBrokenLine(lines[i]))
            return "第" + std::to_string(i + 1) + "行无法识别";
    }
    return {};
}

// A settings file read for its check: whole text to look into, or the
// reason it is not (none for a missing file, which is no damage).
struct CheckedFile {
    bool bWhole = false;
    SettingsText text;
    std::string strReason;
};

CheckedFile CheckFile(const std::string& path) {
    CheckedFile file;
    if (!platform::FileExists(path))
        return file;
    file.text = ReadText(path);
    file.strReason = FindTextDamage(file.text.text);
    file.bWhole = file.strReason.empty();
    return file;
}

// The whole text is a number ("12", "-3", "0.05"), as the program reads one.
bool IsNumberText(std::string_view value) {
    const std::string text(platform::ProfileTrim(value));
    if (text.empty())
        return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(number);
}

// The first key whose value the shipped text holds as a number and this
// file as something else (nothing, text), as "[section]key=value"; "" when
// there is none.
std::string FindUnreadNumber(const platform::ProfileDocument& document,
                             const platform::ProfileDocument& defaults) {
    for (const std::string& section : defaults.SectionNames()) {
        for (const std::string& key : defaults.KeyNames(section)) {
            const std::string* value = document.FindValue(section, key);
            if (value != nullptr && IsNumberText(*defaults.FindValue(section, key)) && !IsNumberText(*value))
                return "[" + section + "]" + key + "=" + *value;
        }
    }
    return {};
}

// A machine number the program can hold: 0 to 31, in digits.
bool IsMachineNumber(const std::string& value) {
    const bool digits = !value.empty() && value.size() <= 2 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && std::atoi(value.c_str()) < kMappedCaseCount;
}

// The first controller entry without a usable number: an address section
// without "MapID", or with its number empty, text or out of range (the
// older section "MapID" holds one key an address). The text for the user,
// "" when every entry has one.
std::string FindUnnumberedEntry(const platform::ProfileDocument& document, std::string& section,
                                std::string& key) {
    for (const std::string& name : document.SectionNames()) {
        const bool older = platform::ProfileLower(name) == "mapid";
        for (const std::string& entry : older ? document.KeyNames(name) : std::vector<std::string>{"MapID"}) {
            const std::string* value = document.FindValue(name, entry);
            if (value != nullptr && IsMachineNumber(*value))
                continue;
            section = name;
            key = entry;
            const std::string where = "[" + name + "]" + (older ? entry : std::string());
            if (value == nullptr || value->empty())
                return where + "没有机号";
            return where + (older ? "=" : "MapID=") + *value + "不是有效的机号（0-" +
                   std::to_string(kMappedCaseCount - 1) + "）";
        }
    }
    return {};
}

// The keys a storage rule is always written with: a rule without one of
// them was cut or lost a line, and the key's default stands for it.
constexpr const char* kStorageRuleSection = "StorageRule";
constexpr const char* kStorageRuleKeys[] = {
    "FilePathCount", "ProjectName", "bDataStoring",      "iDataIndex", "bTimeStoring", "iTimeIndex",
    "bNumStoring",   "iStartNum",   "iNumDefaultLength", "bAutoName",  "bSetSave",     "StoreValue",
    "StoreType",     "bTrigSave",   "nTrigChan",         "fTrigValue",
};

// The keys a storage rule present in the document lacks; none when the
// rule is whole or absent.
std::vector<std::string> LackingRuleKeys(const platform::ProfileDocument& document) {
    std::vector<std::string> lacking;
    if (!HasSection(document, kStorageRuleSection))
        return lacking;
    for (const char* key : kStorageRuleKeys) {
        if (document.FindValue(kStorageRuleSection, key) == nullptr)
            lacking.emplace_back(key);
    }
    return lacking;
}

std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : "、") + name;
    return list;
}

// What a damaged file held that still reads whole, to put in its place:
// what it lacks, or holds as text where a number belongs, from the shipped text.
platform::ProfileDocument WholeSettings(const SettingsText& file, const std::string& shipped) {
    const platform::ProfileDocument defaults = SoundLines(TextOf(shipped));
    platform::ProfileDocument repaired = HoldsReadableSection(file.text) ? SoundLines(file) : defaults;
    // Written back as the editor that saved it reads it.
    repaired.SetEncoding(file.encoding);
    repaired.SetEnds(platform::LineEndOf(file.text));
    for (const std::string& section : defaults.SectionNames()) {
        for (const std::string& key : defaults.KeyNames(section)) {
            const std::string& shippedValue = *defaults.FindValue(section, key);
            const std::string* value = repaired.FindValue(section, key);
            if (value == nullptr || (IsNumberText(shippedValue) && !IsNumberText(*value)))
                repaired.SetValue(section, key, shippedValue);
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
    return IsProfileText(ReadText(path).text);
}

std::string KeepFileAside(const std::string& path) {
    const std::string aside = platform::AsideName(path);
    return !aside.empty() && platform::MoveFile(path, aside) ? aside : std::string();
}

std::string FindSettingsFileDamage(const std::string& path, const std::string& shipped) {
    const CheckedFile file = CheckFile(path);
    if (!file.bWhole)
        return file.strReason;
    const platform::ProfileDocument document = SoundLines(file.text);
    const platform::ProfileDocument defaults = SoundLines(TextOf(shipped));
    std::string missing;
    for (const std::string& section : defaults.SectionNames()) {
        if (!HasSection(document, section))
            missing += (missing.empty() ? "" : "、") + ("[" + section + "]");
    }
    if (!missing.empty())
        return "缺少" + missing;
    const std::string unread = FindUnreadNumber(document, defaults);
    return unread.empty() ? std::string() : unread + "不是数值";
}

std::string FindControllerMapDamage(const std::string& path) {
    const CheckedFile file = CheckFile(path);
    if (!file.bWhole)
        return file.strReason;
    std::string section;
    std::string key;
    return FindUnnumberedEntry(SoundLines(file.text), section, key);
}

std::string FindApplicationProfileDamage(const std::string& path) {
    const CheckedFile file = CheckFile(path);
    if (!file.bWhole)
        return file.strReason;
    const std::vector<std::string> lacking = LackingRuleKeys(SoundLines(file.text));
    return lacking.empty() ? std::string() : "[StorageRule]缺少" + Listed(lacking);
}

std::optional<std::vector<std::string>> StorageRuleKeysLacking(const std::string& path) {
    const platform::ProfileDocument settings = SoundLines(ReadText(path));
    if (!HasSection(settings, kStorageRuleSection))
        return std::nullopt;
    return LackingRuleKeys(settings);
}

std::string RepairSettingsFile(const std::string& path, const std::string& shipped) {
    return ReplaceKeepingAside(path, WholeSettings(ReadText(path), shipped));
}

std::string RepairApplicationProfile(const std::string& path) {
    return ReplaceKeepingAside(path, WholeSettings(ReadText(path), std::string()));
}

std::string RepairControllerMapFile(const std::string& path) {
    platform::ProfileDocument entries = WholeSettings(ReadText(path), std::string());
    std::string section;
    std::string key;
    while (!FindUnnumberedEntry(entries, section, key).empty()) {
        const bool removed = platform::ProfileLower(section) == "mapid" ? entries.DeleteKey(section, key)
                                                                        : entries.DeleteSection(section);
        if (!removed)
            return ReplaceKeepingAside(path, platform::ProfileDocument());
    }
    return ReplaceKeepingAside(path, std::move(entries));
}
