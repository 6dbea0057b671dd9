// The text file of a sampled-data export.
#include "datafiles/ExportTableWriter.h"

void CExportTableWriter::WriteRow(const ExportRow& row) {
    // A row of ASCII only reads the same in GBK: it needs no conversion.
    if (row.IsAscii())
        m_text.WriteGbkLine(row.Line());
    else
        m_text.WriteLine(row.Line());
}
