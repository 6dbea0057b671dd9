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
    // An address section without its number, or a number left empty.
    const platform::ProfileDocument document = SoundLines(file.bytes);
    for (const std::string& section : document.SectionNames()) {
        const bool older = platform::ProfileLower(section) == "mapid";
        const std::vector<std::string> keys =
            older ? document.KeyNames(section) : std::vector<std::string>{"MapID"};
        for (const std::string& key : keys) {
            const std::string* value = document.FindValue(section, key);
            if (value == nullptr || value->empty())
                return "内容不完整，[" + section + "]没有机号";
        }
    }
    return {};
}

std::string RepairSettingsFile(const std::string& path, const std::string& shipped) {
    const std::string bytes = ReadBytes(path);
    const std::string aside = KeepFileAside(path);
    if (aside.empty() || shipped.empty())
        return aside;
    const platform::ProfileDocument defaults = SoundLines(shipped);
    platform::ProfileDocument repaired = IsProfileText(bytes) ? SoundLines(bytes) : defaults;
    for (const std::string& section : defaults.SectionNames()) {
        for (const std::string& key : defaults.KeyNames(section)) {
            if (repaired.FindValue(section, key) == nullptr)
                repaired.SetValue(section, key, *defaults.FindValue(section, key));
        }
    }
    if (!platform::ProfileFileCache::Instance().Store(path, std::move(repaired))) {
        platform::MoveFile(aside, path);
        return {};
    }
    return aside;
}
