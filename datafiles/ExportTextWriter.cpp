// Buffered GBK/CRLF writer and the padded cells of the text exports.
#include "datafiles/ExportTextWriter.h"

#include "datafiles/ExportFileCommit.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>

namespace {

// Output is written once the buffer reaches 1 MiB. Open reserves 4096 bytes more, so appending a
// line rarely reallocates.
constexpr std::size_t kFlushSize = 1 << 20;

} // namespace

bool IsAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

CExportTextWriter::~CExportTextWriter() {
    Close();
}

bool CExportTextWriter::Open(const std::string& path, const std::string& caption) {
    // Closing first completes any earlier file (committed or removed) before its state is reset.
    Close();
    m_bFailed = false;
    m_buffer.clear();
    m_buffer.reserve(kFlushSize + 4096);
    m_strPath = path;
    m_strCaption = caption;
    m_strTempPath = ClaimExportTempPath(path);
    // The claimed file is empty; "wb" opens it again by name. If the open fails, the claimed name
    // is removed and the failure reported.
    m_file = m_strTempPath.empty() ? nullptr : std::fopen(m_strTempPath.c_str(), "wb");
    if (m_file == nullptr) {
        if (!m_strTempPath.empty())
            platform::DeleteFile(m_strTempPath);
        ReportExportWriteFailure(path, caption);
        return false;
    }
    return true;
}

void CExportTextWriter::WriteLine(std::string_view line) {
    if (IsAsciiText(line))
        WriteGbkLine(line);
    else
        WriteGbkLine(platform::Utf8ToGbk(line));
}

void CExportTextWriter::WriteGbkLine(std::string_view line) {
    m_buffer.append(line);
    m_buffer += "\r\n";
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

// A short write sets m_bFailed, which stays set until the next Open. The buffer is cleared in
// either case, so memory stays bounded, and Close later discards the file.
void CExportTextWriter::Flush() {
    if (m_file && !m_buffer.empty() &&
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        m_bFailed = true;
    m_buffer.clear();
}

bool CExportTextWriter::Close() {
    // Without an open file the last outcome is returned unreported, so the destructor's Close
    // after an explicit Close reports nothing a second time.
    if (!m_file)
        return !m_bFailed;
    Flush();
    // fclose can fail too (a full disk may show only here), so it counts as a write failure.
    if (std::fclose(m_file) != 0)
        m_bFailed = true;
    m_file = nullptr;
    if (m_bFailed)
        platform::DeleteFile(m_strTempPath);
    else if (!CommitExportFile(m_strTempPath, m_strPath))
        m_bFailed = true;
    if (m_bFailed)
        ReportExportWriteFailure(m_strPath, m_strCaption);
    return !m_bFailed;
}

void AppendPadded(std::string& out, std::string_view text, int width) {
    out.append(text);
    // Width is counted in GBK bytes: "相对时间" is 8 GBK bytes (12 in UTF-8) and gets 12 blanks to
    // reach 20.
    const std::size_t length = IsAsciiText(text) ? text.size() : platform::GbkLength(text);
    if (length < std::size_t(width))
        out.append(std::size_t(width) - length, ' ');
}

void AppendCell(std::string& out, std::string_view text, int width) {
    AppendPadded(out, text, width);
    out += '\t';
}

// A value that reads zero at the decimals shown (-0.0, -0.001 with two) is
// written without its sign: a reader takes "-0.00" for a measured negative.
void AppendFixed(std::string& out, double value, int decimals) {
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 15));
    // A failed conversion leaves the text empty. -0.001 with 2 decimals gives "-0.00", and the
    // sign is then skipped to "0.00".
    const char* end = result.ec == std::errc() ? result.ptr : text;
    const char* start = text;
    if (start != end && *start == '-' &&
        std::all_of(start + 1, end, [](char c) { return c == '0' || c == '.'; }))
        ++start;
    out.append(start, end);
}

std::string FixedText(double value, int decimals) {
    std::string text;
    AppendFixed(text, value, decimals);
    return text;
}

void AppendValueCell(std::string& out, double value, int decimals, int width) {
    const std::size_t start = out.size();
    AppendFixed(out, value, decimals);
    // Fixed text is ASCII, so its byte count is its width.
    const std::size_t length = out.size() - start;
    if (length < std::size_t(width))
        out.append(std::size_t(width) - length, ' ');
    out += '\t';
}
