// The text file of a sampled-data export.
#include "datafiles/ExportTableWriter.h"

void CExportTableWriter::WriteRow(const ExportRow& row) {
    if (row.IsAscii())
        m_text.WriteAsciiLine(row.Line());
    else
        m_text.WriteLine(row.Line());
}
