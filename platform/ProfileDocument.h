// The parsed form of one INI profile file: its lines as they are (so that a
// write keeps comments, order and unknown lines), the encoding it came in,
// and an index from lower-cased section and key names to the first
// occurrence of each.
#pragma once

#include "platform/FileEncoding.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// How a file's lines end: the program's own files end them with CRLF, and a
// file an editor saved with LF alone keeps LF.
enum class LineEnd { CrLf, Lf };

class ProfileDocument {
public:
    ProfileDocument() = default;
    // Lines are UTF-8 text without their line ends.
    explicit ProfileDocument(std::vector<std::string> lines);
    // Splits text at LF, dropping the CR of CRLF line ends; the document
    // keeps the line ends the text has (LineEndOf).
    static ProfileDocument FromText(std::string_view text);
    // The file's bytes as read from disk, in the encoding they tell
    // (DecodeFileText).
    static ProfileDocument FromFileBytes(std::string_view bytes);
    // The lines, each ended with the document's line end.
    std::string ToText() const;
    // The text as the file holds it: in the encoding the file came in, so
    // that the editor that saved it still reads it.
    std::string ToFileBytes() const;
    FileEncoding Encoding() const { return m_encoding; }
    void SetEncoding(FileEncoding encoding) { m_encoding = encoding; }
    LineEnd Ends() const { return m_lineEnd; }
    void SetEnds(LineEnd lineEnd) { m_lineEnd = lineEnd; }
    // The file held bytes that decode in no encoding it could be in: what
    // reads of it is used, but its bytes must be kept before it is written.
    bool HoldsUnreadBytes() const { return m_bUnreadBytes; }
    void SetHoldsUnreadBytes(bool unread) { m_bUnreadBytes = unread; }

    // The text after '=' of the first matching key of the first matching
    // section, blanks around it removed (quotes kept); null when missing.
    const std::string* FindValue(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    std::vector<std::string> SectionLines(std::string_view section) const;

    // Edits; each returns false when nothing had to change.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

private:
    struct KeyEntry {
        std::string name;
        std::string value;
        std::size_t line;
    };
    struct Section {
        std::string name;
        std::size_t header = 0;                           // line of "[name]"
        std::size_t end = 0;                              // one past its last line
        std::vector<KeyEntry> keys;                       // first occurrences, in file order
        std::unordered_map<std::string, std::size_t> map; // lower-cased name -> index in keys
    };

    void BuildIndex();
    const Section* FindSection(std::string_view section) const;
    Section* FindSection(std::string_view section);
    std::size_t InsertionLine(const Section& section) const;

    std::vector<std::string> m_lines;
    std::vector<Section> m_sections; // first occurrences, in file order
    std::unordered_map<std::string, std::size_t> m_sectionMap;
    FileEncoding m_encoding = FileEncoding::Gbk; // the one it is written back in
    LineEnd m_lineEnd = LineEnd::CrLf;           // the one its lines are written back with
    bool m_bUnreadBytes = false;
};

// ASCII case folding: Chinese and other non-ASCII text compares as is.
std::string ProfileLower(std::string_view text);
// Blanks (spaces and tabs) removed from both ends.
std::string_view ProfileTrim(std::string_view text);
// The text's lines, split at LF, without the CR of CRLF line ends.
std::vector<std::string> ProfileLines(std::string_view text);
// LF when the text's lines end with LF and none with CRLF; CRLF otherwise
// (also for a text of one line without its end, as the program writes).
LineEnd LineEndOf(std::string_view text);

} // namespace platform
