// Output file of the sampled-data exports: the GBK tab-separated text file,
// or a workbook (".xlsx") holding the same cells, texts as texts and numbers
// as numbers shown with their decimals. Either is written under a temporary
// name and takes its own name only when whole; a failure is reported by the
// file's name.
#pragma once

#include "datafiles/ExportRow.h"
#include "datafiles/ExportTextWriter.h"

#include <memory>
#include <string>
#include <string_view>

class CExportWorkbookSheet;

class CExportTableWriter {
public:
    CExportTableWriter();
    ~CExportTableWriter();
    CExportTableWriter(const CExportTableWriter&) = delete;
    CExportTableWriter& operator=(const CExportTableWriter&) = delete;

    // Starts the file; false (reported under caption) when it cannot be made.
    bool Open(const std::string& path, const std::string& caption, bool workbook);
    // A line of text cells separated by tabs (the heading lines); in a
    // workbook each cell's padding is dropped.
    void WriteLine(std::string_view line);
    void WriteRow(const ExportRow& row);
    // Completes the file and puts it in place; false (reported, nothing left
    // behind, an older file of the name kept) when any write failed.
    bool Close();

private:
    CExportTextWriter m_text;
    std::unique_ptr<CExportWorkbookSheet> m_book;
    std::string m_line;
};

// The name a workbook export is written under: a chosen ".xls" name takes
// ".xlsx", the format the file is in.
std::string WorkbookExtension(const std::string& extension);
