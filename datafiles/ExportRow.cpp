// Cells of an export row appended to the row's text.
#include "datafiles/ExportRow.h"

#include "datafiles/ExportTextWriter.h"

void ExportRow::Text(std::string_view text, int width) {
    m_ascii = m_ascii && IsAsciiText(text);
    AppendCell(m_line, text, width);
}

void ExportRow::Number(double value, int decimals, int width) {
    AppendValueCell(m_line, value, decimals, width);
}
