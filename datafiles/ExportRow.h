// One row of a sampled-data export as the text file prints it: texts and
// numbers, each padded to its width in GBK bytes, then a tab.
#pragma once

#include <string>
#include <string_view>

class ExportRow {
public:
    void Clear() {
        m_line.clear();
        m_ascii = true;
    }
    void Text(std::string_view text, int width);
    // The value as "%.*f" (decimals clamped to 0..15), padded to width.
    void Number(double value, int decimals, int width = 15);

    // The row's cells, each followed by its tab.
    const std::string& Line() const { return m_line; }
    // Whether the row holds ASCII only (numbers always do).
    bool IsAscii() const { return m_ascii; }

private:
    // Kept from row to row so that it keeps its buffer.
    std::string m_line;
    bool m_ascii = true;
};
