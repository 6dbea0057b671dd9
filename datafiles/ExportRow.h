// One row of a sampled-data export as cells: texts and numbers, each with
// the width the text file pads it to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ExportCell {
    std::string text;  // what the text file prints (a number already formatted)
    int width = 15;    // GBK bytes the text file pads it to
    int decimals = -1; // a number printed with that many decimals; -1 a text
};

class ExportRow {
public:
    void Clear() { m_used = 0; }
    void Text(std::string_view text, int width);
    // The value as "%.*f" (decimals clamped to 0..15), padded to width.
    void Number(double value, int decimals, int width = 15);

    std::size_t Size() const { return m_used; }
    const ExportCell& operator[](std::size_t i) const { return m_cells[i]; }

private:
    ExportCell& Next();

    // Cells are kept from row to row so that their texts keep their buffers.
    std::vector<ExportCell> m_cells;
    std::size_t m_used = 0;
};

// The row as the text file prints it: each cell padded, then a tab.
void AppendRowText(std::string& out, const ExportRow& row);
