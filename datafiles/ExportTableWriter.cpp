// The text file of a sampled-data export.
#include "datafiles/ExportTableWriter.h"

void CExportTableWriter::WriteRow(const ExportRow& row) {
    m_line.clear();
    AppendRowText(m_line, row);
    m_text.WriteLine(m_line);
}
