// Output file of the sampled-data exports: the GBK tab-separated text file,
// written line by line from the export's rows under a temporary name that
// takes its own name only when whole; a failure is reported by the file's
// name.
#pragma once

#include "datafiles/ExportRow.h"
#include "datafiles/ExportTextWriter.h"

#include <string>
#include <string_view>

class CExportTableWriter {
public:
    // Starts the file; false (reported under caption) when it cannot be made.
    bool Open(const std::string& path, const std::string& caption) { return m_text.Open(path, caption); }
    // A line of text cells separated by tabs (the heading lines).
    void WriteLine(std::string_view line) { m_text.WriteLine(line); }
    void WriteRow(const ExportRow& row);
    // Completes the file and puts it in place; false (reported, nothing left
    // behind, an older file of the name kept) when any write failed.
    bool Close() { return m_text.Close(); }

private:
    CExportTextWriter m_text;
};
