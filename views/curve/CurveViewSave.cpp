// The curve view's pictures and its displayed-data file: the bitmap and the
// clipboard take the view's own rendering, never the screen, which may show
// a covering window. The save-as commands hand the stored run to the
// exporters.
#include "views/curve/CurveViewWidget.h"

#include "datafiles/DataFileAccess.h"
#include "datafiles/ExportFileCommit.h"
#include "model/AppSettings.h"
#include "model/NumberTexts.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "views/shared/BitmapFile.h"
#include "views/shared/StoredDataSave.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Cuts at the last dot anywhere in the path and appends ".stu": "run.dat" gives "run.stu", and a
// path with no dot simply gains ".stu".
std::string StatusPathOf(const std::string& dataPath) {
    const std::size_t dot = dataPath.find_last_of('.');
    return (dot == std::string::npos ? dataPath : dataPath.substr(0, dot)) + ".stu";
}

bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    // The comparison is case-sensitive, so "PIC.BMP" does not count as ending in ".bmp".
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

} // namespace

QImage CCurveViewWidget::GrabImage() {
    // repaint paints at once rather than queueing. grab then renders the widget itself, so a
    // window covering it never shows in the image.
    repaint();
    return grab().toImage();
}

bool CCurveViewWidget::SaveBitmap(const std::string& path) {
    // An empty path fails before any rendering.
    return !path.empty() && SaveBitmapFile(GrabImage(), path);
}

// Takes the path from the ask hook (kind 2) or from a file dialog, then calls save. A failure is
// reported and passed to the context's reportFailed; a success goes to reportWritten with the
// path.
void RunSaveAsBitmap(QWidget* parent, const ExportFileQuestion& ask,
                     const std::function<bool(const std::string&)>& save, const ExportContext* context) {
    std::string path;
    if (ask) {
        std::string folder, title, extension;
        // A refused question or an empty title ends the command with nothing written or reported.
        if (!ask(2, folder, title, extension) || title.empty())
            return;
        // For example, "D:/out", "pic" and "bmp" give "D:/out/pic.bmp"; the extension comes from
        // the hook and is not forced to ".bmp".
        path = folder + "/" + title + "." + extension;
    } else {
        path = QFileDialog::getSaveFileName(parent, QString::fromUtf8("另存为位图"), QString(),
                                            QString::fromUtf8("位图文件(*.bmp)"))
                   .toStdString();
        if (path.empty())
            return;
        // Only the dialog path gains ".bmp", and only when it does not already end in it.
        if (!EndsWith(path, ".bmp"))
            path += ".bmp";
    }
    if (!save(path)) {
        ReportExportWriteFailure(path, g_strAppTitle);
        if (context != nullptr && context->reportFailed)
            context->reportFailed();
    } else if (context != nullptr && context->reportWritten) {
        context->reportWritten("位图文件", path);
    }
}

void CCurveViewWidget::SetExportContext(const ExportContext* context, int storedCount) {
    // The pointer is only stored, so the context must outlive the later save commands that read
    // it.
    m_pExportContext = context;
    // Used as the sample count when the save asks for range choice 0.
    m_nExportStoredCount = storedCount;
}

TableSavePreset CCurveViewWidget::SavePreset(TableSaveKind kind) const {
    const CCurveViewModel& m = m_model;
    TableSavePreset preset;
    // Rosette (2) and residual-stress (4) line types keep their own kind; every other line type
    // saves as plain channels (1).
    preset.nItemKind = m.m_nLineType == 2 || m.m_nLineType == 4 ? m.m_nLineType : 1;
    preset.nCursorMode = m.m_nCursorType;
    // Rosette and residual-stress groups, and channels for MATLAB, are those below 4096.
    const bool below4096 = preset.nItemKind != 1 || kind == TableSaveKind::Matlab;
    for (int id : m.GetChannelIDs())
        if (!below4096 || id < 4096)
            preset.items.push_back(id);
    return preset;
}

StoredSaveRange CCurveViewWidget::SaveRange(int rangeChoice) const {
    const CCurveViewModel& m = m_model;
    StoredSaveRange range;
    switch (rangeChoice) {
    case 0:
        // Choice 0 covers the stored run by its count; `first` keeps the default of
        // StoredSaveRange.
        range.count = m_nExportStoredCount;
        break;
    case 1:
        // Choice 1 covers the samples in the view's window.
        range.first = m.m_nFirstSample;
        range.count = m.PointCount();
        break;
    case 2:
        // Choice 2 covers the span between the two cursors, both ends included. With the first
        // sample at 100 and cursors at 10 and 4, the range starts at 104 and has 7 samples.
        range.first = m.m_nFirstSample + std::min(m.m_Cursor0, m.m_Cursor1);
        range.count = std::abs(m.m_Cursor0 - m.m_Cursor1) + 1;
        break;
    default:
        break;
    }
    return range;
}

int CCurveViewWidget::SaveData(TableSaveKind kind) {
    // Maps the kind to its command, so the enabled rules of IsCommandEnabled also govern direct
    // calls.
    const int id = kind == TableSaveKind::Text          ? ID_SAVE_AS_TEXT
                   : kind == TableSaveKind::Spreadsheet ? ID_SAVE_AS_EXCEL
                                                        : ID_SAVE_AS_MATLAB;
    const int lineType = m_model.m_nLineType;
    // Returns 0 without a context, with the command disabled, or for a line type the exporters do
    // not take.
    if (m_pExportContext == nullptr || !IsCommandEnabled(id) ||
        (lineType != 1 && lineType != 2 && lineType != 4))
        return 0;
    StoredSaveJob job;
    job.values = lineType == 2   ? SavedValues::Rosette
                 : lineType == 4 ? SavedValues::ResidualStress
                                 : SavedValues::Samples;
    job.preset = SavePreset(kind);
    job.decimals = m_model.m_Options.m_nYPrecision;
    job.dataPath = m_pExportContext->dataPath;
    job.statusPath = m_pExportContext->statusPath;
    // The range is read only when the save asks for it, from the view's cursors and window at that
    // moment.
    job.range = [this](int choice) { return SaveRange(choice); };
    CStoredDataSave save(*m_pExportContext, m_SaveOptions);
    save.runOptionsDialog = runSaveOptionsDialog;
    // The wait cursor stays up for the whole run of the exporter, dialogs included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = save.Run(kind, job);
    QApplication::restoreOverrideCursor();
    return result;
}

void CCurveViewWidget::OnSaveAsBitmap() {
    RunSaveAsBitmap(
        this, askExportFileName, [this](const std::string& path) { return SaveBitmap(path); },
        m_pExportContext);
}

void CCurveViewWidget::OnCopyToClipboard() {
    // The clipboard can be absent, in which case nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(GrabImage());
}

std::string CCurveViewWidget::BuildCurveName(int curve) const {
    const CCurveViewModel& m = m_model;
    // Names are built only for plain channel curves (line type 1); any other type or an index out
    // of range gives an empty name.
    if (m.m_nLineType != 1 || curve < 0 || curve >= int(m.m_Curves.size()))
        return {};
    const auto name = [this](int id) -> std::string {
        // IDs below 4096 name real channels by their description, and 4096 to 4223 name virtual
        // channels that exist; anything else is unnamed.
        if (id >= 0 && id < 4096)
            return m_world.channels[std::size_t(id)].strDescription;
        if (id >= 4096 && id < 4224 && std::size_t(id - 4096) < m_world.virtualChannels.size())
            return m_world.virtualChannels[std::size_t(id - 4096)].strName;
        return {};
    };
    switch (m.m_nShowGraphType) {
    case 1:
        return name(m.CurveChannel(curve));
    case 2: {
        // In XY mode with a reference channel, curve 0 always names the first axis; otherwise the
        // curve itself does, paired with the next curve.
        const int first = m.m_bXYRet != 0 ? 0 : curve;
        if (curve + 1 >= int(m.m_Curves.size()))
            return name(m.CurveChannel(first));
        return name(m.CurveChannel(first)) + " & " + name(m.CurveChannel(curve + 1));
    }
    default:
        return {};
    }
}

std::string CCurveViewWidget::DisplayedDataText() {
    // The world is refreshed first, so names, units and the channel table are current.
    RefreshWorld();
    const CCurveViewModel& m = m_model;
    const int n = int(m.m_Curves.size());
    const int points = m.PointCount();
    // Two header rows come first: curve names, then "time, unit" followed by each curve's unit.
    // Every cell ends with a tab.
    std::string text = "\t测点名称\t";
    for (int c = 0; c < n; ++c)
        text += BuildCurveName(c) + "\t";
    text += "\n时间\t单位\t";
    for (int c = 0; c < n; ++c) {
        const int id = m.CurveChannel(c);
        // Only real channels carry a unit; virtual and other IDs leave the cell empty.
        text += (id >= 0 && id < 4096 ? m_world.channels[std::size_t(id)].strUnit : std::string()) + "\t";
    }
    text += "\n";
    // The time texts of the window's samples, 1024 at a time.
    const int first = m.m_nFirstSample;
    // Time texts stay empty when there is no channel table, so rows then begin with an empty time
    // cell.
    std::vector<std::string> times(static_cast<std::size_t>(points));
    if (m_world.channelTable != nullptr) {
        const CDataFileAccess access(m_world.layout, *m_world.channelTable);
        for (int from = 0; from < points; from += 1024) {
            // 2500 points are read as 0–1024, 1024–2048 and 2048–2500, with the last block holding
            // 452.
            const int count = std::min(1024, points - from);
            access.ReadSampleTimeTexts(StatusPathOf(m_world.dataPath), first + from, first + from + count,
                                       times.data() + from, nullptr);
        }
    }
    const int decimals = m.m_Options.m_nYPrecision;
    for (int j = 0; j < points; ++j) {
        // The second column is the absolute sample number, not the index in the window.
        text += times[std::size_t(j)] + "\t" + std::to_string(first + j) + "\t";
        for (int c = 0; c < n; ++c)
            text += FormatValueDecimals(double(m.PointValue(c, j)), decimals) + "\t";
        text += "\n";
    }
    return text;
}

int CCurveViewWidget::SaveDisplayedData(std::string path) {
    // Nothing is written without points, curves or a path; the result is then 0.
    if (m_model.PointCount() < 1 || m_model.m_Curves.empty() || path.empty())
        return 0;
    // Any other extension gets ".xls" appended: "data.csv" becomes "data.csv.xls". The content is
    // the same tab-separated text either way.
    if (!EndsWith(path, ".xls") && !EndsWith(path, ".txt"))
        path += ".xls";
    // The UTF-8 text is converted to GBK before writing.
    return WriteTextFileCrLf(path, platform::Utf8ToGbk(DisplayedDataText())) ? 1 : 0;
}

bool WriteTextFileCrLf(const std::string& path, const std::string& text) {
    // Every "\n" becomes "\r\n". The reserve allows one extra byte per sixteen characters.
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char ch : text) {
        if (ch == '\n')
            lines += '\r';
        lines += ch;
    }
    // Binary mode keeps the C library from translating the line ends a second time.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Success needs the open, a complete write and the close all to succeed.
    bool ok = file != nullptr && std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
    if (file != nullptr)
        ok = std::fclose(file) == 0 && ok;
    // The user is told of any failure here, so callers only look at the result.
    if (!ok)
        platform::MessageBox("无法写入文件: " + path, g_strAppTitle,
                             platform::MB_OK | platform::MB_ICONERROR);
    return ok;
}

void CCurveViewWidget::OnSaveDataFile() {
    if (m_model.PointCount() < 1 || m_model.m_Curves.empty())
        return;
    std::string path;
    if (askDataOutputPath) {
        path = askDataOutputPath();
    } else {
        const QString folder = QApplication::applicationDirPath();
        // The dialog starts in the application's folder and offers both extensions.
        path = QFileDialog::getSaveFileName(this, QString::fromUtf8("保存数据文件"), folder,
                                            QString::fromUtf8("数据文件(*.xls);;数据文件(*.txt)"))
                   .toStdString();
    }
    if (path.empty())
        return;
    // The wait cursor covers building and writing the whole table.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SaveDisplayedData(path);
    QApplication::restoreOverrideCursor();
}
