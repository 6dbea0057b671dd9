// The text file or the workbook of a sampled-data export.
#include "datafiles/ExportTableWriter.h"

#include "datafiles/ExportFileCommit.h"
#include "libs/excelexport/XlsxCommon.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

// One worksheet written row after row in the library's constant-memory
// mode, so that a long run never has to be held whole.
class CExportWorkbookSheet {
public:
    CExportWorkbookSheet(const std::string& path, const std::string& caption)
        : m_file(path, true), m_strPath(path), m_strCaption(caption) {}

    bool Open() {
        m_sheet = m_file.Open() ? m_file.AddSheet() : nullptr;
        if (m_sheet == nullptr) {
            ReportExportWriteFailure(m_strPath, m_strCaption);
            return false;
        }
        return true;
    }

    void WriteLine(std::string_view line) {
        std::int64_t column = 0;
        for (std::size_t start = 0; start < line.size(); ++column) {
            std::size_t end = line.find('\t', start);
            if (end == std::string_view::npos)
                end = line.size();
            std::string_view cell = line.substr(start, end - start);
            while (!cell.empty() && cell.back() == ' ')
                cell.remove_suffix(1);
            Text(column, cell);
            start = end + 1;
        }
        ++m_row;
    }

    void WriteRow(const ExportRow& row) {
        for (std::size_t i = 0; i < row.Size() && !m_bFailed; ++i) {
            const ExportCell& cell = row[i];
            const std::int64_t column = std::int64_t(i);
            if (cell.decimals < 0) {
                Text(column, cell.text);
                continue;
            }
            // The cell holds the number the text file prints.
            const double value = std::strtod(cell.text.c_str(), nullptr);
            if (!std::isfinite(value))
                Text(column, cell.text);
            else if (!m_file.WriteNumber(m_sheet, m_row, column, value,
                                         m_file.FormatByCode(excelexport::FixedNumberFormat(cell.decimals))))
                m_bFailed = true;
        }
        ++m_row;
    }

    bool Close() {
        const bool ok = !m_bFailed && m_file.Commit();
        if (!ok)
            ReportExportWriteFailure(m_strPath, m_strCaption);
        return ok;
    }

private:
    void Text(std::int64_t column, std::string_view text) {
        if (!m_bFailed && !text.empty() &&
            !m_file.WriteText(m_sheet, m_row, column, excelexport::CellText(std::string(text).c_str())))
            m_bFailed = true;
    }

    excelexport::XlsxFile m_file;
    lxw_worksheet* m_sheet = nullptr;
    std::int64_t m_row = 0;
    bool m_bFailed = false;
    std::string m_strPath;
    std::string m_strCaption;
};

CExportTableWriter::CExportTableWriter() = default;

CExportTableWriter::~CExportTableWriter() = default;

bool CExportTableWriter::Open(const std::string& path, const std::string& caption, bool workbook) {
    m_book.reset();
    if (!workbook)
        return m_text.Open(path, caption);
    m_book = std::make_unique<CExportWorkbookSheet>(path, caption);
    if (!m_book->Open()) {
        m_book.reset();
        return false;
    }
    return true;
}

void CExportTableWriter::WriteLine(std::string_view line) {
    if (m_book)
        m_book->WriteLine(line);
    else
        m_text.WriteLine(line);
}

void CExportTableWriter::WriteRow(const ExportRow& row) {
    if (m_book) {
        m_book->WriteRow(row);
        return;
    }
    m_line.clear();
    AppendRowText(m_line, row);
    m_text.WriteLine(m_line);
}

bool CExportTableWriter::Close() {
    if (!m_book)
        return m_text.Close();
    const bool ok = m_book->Close();
    m_book.reset();
    return ok;
}

std::string WorkbookExtension(const std::string& extension) {
    const bool old = extension.size() == 3 && std::tolower(static_cast<unsigned char>(extension[0])) == 'x' &&
                     std::tolower(static_cast<unsigned char>(extension[1])) == 'l' &&
                     std::tolower(static_cast<unsigned char>(extension[2])) == 's';
    return old || extension.empty() ? "xlsx" : extension;
}
