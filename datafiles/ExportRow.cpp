// Cells of an export row and the row's text.
#include "datafiles/ExportRow.h"

#include "datafiles/ExportTextWriter.h"

#include <algorithm>

ExportCell& ExportRow::Next() {
    if (m_used == m_cells.size())
        m_cells.emplace_back();
    return m_cells[m_used++];
}

void ExportRow::Text(std::string_view text, int width) {
    ExportCell& cell = Next();
    cell.text.assign(text);
    cell.width = width;
    cell.decimals = -1;
}

void ExportRow::Number(double value, int decimals, int width) {
    ExportCell& cell = Next();
    cell.text.clear();
    AppendFixed(cell.text, value, decimals);
    cell.width = width;
    cell.decimals = std::clamp(decimals, 0, 15);
}

void AppendRowText(std::string& out, const ExportRow& row) {
    for (std::size_t i = 0; i < row.Size(); ++i)
        AppendCell(out, row[i].text, row[i].width);
}
