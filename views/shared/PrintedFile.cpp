// Printing to a file by way of a temporary file.
#include "views/shared/PrintedFile.h"

#include "datafiles/ExportFileCommit.h"
#include "model/AppSettings.h"
#include "platform/Files.h"

#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace {

// Qt's PDF writer tells nobody of a failed write: a file cut short by a full
// disk lacks its tail, or its cross-reference table is not where the tail
// says (the writer counts the bytes it meant to write).
bool IsWholePdf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::int64_t size = platform::FileSize(path);
    if (!in || size < 32)
        return false;
    const std::int64_t tailSize = std::min<std::int64_t>(size, 1024);
    std::string tail(std::size_t(tailSize), '\0');
    if (!in.seekg(size - tailSize) || !in.read(tail.data(), tailSize))
        return false;
    while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back())))
        tail.pop_back();
    const std::string eof = "%%EOF";
    if (tail.size() < eof.size() || tail.compare(tail.size() - eof.size(), eof.size(), eof) != 0)
        return false;
    const std::size_t start = tail.rfind("startxref");
    if (start == std::string::npos)
        return false;
    char* end = nullptr;
    const long long offset = std::strtoll(tail.c_str() + start + 9, &end, 10);
    if (end == tail.c_str() + start + 9 || offset < 0 || offset + 4 > size)
        return false;
    std::string xref(4, '\0');
    return in.seekg(offset) && in.read(xref.data(), 4) && xref == "xref";
}

} // namespace

CPrintedFile::CPrintedFile(QPrinter& printer)
    : m_printer(printer), m_strTarget(printer.outputFileName()), m_format(printer.outputFormat()) {}

CPrintedFile::~CPrintedFile() {
    if (!m_strTemp.empty()) { // begun, never ended
        platform::DeleteFile(m_strTemp);
        RestoreTarget();
    }
}

void CPrintedFile::RestoreTarget() {
    m_printer.setOutputFileName(m_strTarget);
    // A name ending in .pdf switches the printer to PDF output.
    if (m_printer.outputFormat() != m_format)
        m_printer.setOutputFormat(m_format);
}

bool CPrintedFile::Fail() {
    if (!m_strTemp.empty())
        platform::DeleteFile(std::exchange(m_strTemp, std::string()));
    ReportExportWriteFailure(m_strTarget.toStdString(), g_strAppTitle, "打印未完成");
    return false;
}

bool CPrintedFile::Begin(QPainter& painter) {
    if (m_strTarget.isEmpty())
        return painter.begin(&m_printer);
    m_strTemp = ClaimExportTempPath(m_strTarget.toStdString());
    if (m_strTemp.empty())
        return Fail();
    m_printer.setOutputFileName(QString::fromStdString(m_strTemp));
    if (!painter.begin(&m_printer)) {
        RestoreTarget();
        return Fail();
    }
    return true;
}

bool CPrintedFile::End(QPainter& painter) {
    const bool ended = painter.end();
    if (m_strTarget.isEmpty())
        return ended;
    RestoreTarget();
    const std::string temp = std::exchange(m_strTemp, std::string());
    if (ended && IsWholePdf(temp) && CommitExportFile(temp, m_strTarget.toStdString()))
        return true;
    m_strTemp = temp;
    return Fail();
}
