// The shared data exports of the views.
#include "views/shared/StoredDataSave.h"

#include "datafiles/ExportSampleData.h"
#include "datafiles/MatExport.h"
#include "datafiles/ResultExport.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxCount.h"

// Shows the text in an OK-only box titled with the application title. Run compares the shown-box
// count before and after the export, so a box shown here can count as the report of a failure.
void CStoredDataSave::Report(const char* text) const {
    platform::MessageBox(text, m_context.strAppTitle, platform::MB_OK);
}

// Works on a copy of the kept options, so a cancelled dialog or a refused spreadsheet choice
// leaves m_options as it was. Only after both checks pass is the copy stored.
int CStoredDataSave::Run(TableSaveKind kind, const StoredSaveJob& job) {
    SaveDataOptions chosen = m_options;
    // A missing dialog callback is treated like a cancel: nothing is stored, reported or exported.
    if (!runOptionsDialog || !runOptionsDialog(job.preset, kind, chosen))
        return 0;
    // With all channels in one spreadsheet file (layout 1), 255 chosen channels pass and 256 are
    // refused. After the message, the user must choose again.
    if (kind == TableSaveKind::Spreadsheet && chosen.nFileLayout == 1 && chosen.ChannelCount() >= 256) {
        Report("另存为Excel,所有测点存于同一文件时,选择要保存的测点数不能大于256个,请重新选择要保存的测点!");
        return 0;
    }
    m_options = chosen;
    // Without a range function, the range is the default one: first 0, count 0.
    const StoredSaveRange range = job.range ? job.range(m_options.nDataRange) : StoredSaveRange{};
    // The exporters ask for the file themselves; a cancel there is no failure.
    ExportContext context = m_context;
    // Reset on every run; a cancel left from an earlier run would otherwise silence this run's
    // failure message.
    m_bCancelled = false;
    std::string written;
    // Replaces the context's file-name callback with a wrapper around the original, which is
    // captured by value. A zero answer, or no asker at all, marks a cancel. Each question
    // overwrites the flag, so the last answer decides.
    context.askExportFileName = [this, ask = m_context.askExportFileName](int type, std::string& folder,
                                                                          std::string& title,
                                                                          std::string& extension) {
        const int answer = ask ? ask(type, folder, title, extension) : 0;
        m_bCancelled = answer == 0;
        return answer;
    };
    // Keeps only the last name an exporter notes. The reference to the local string is valid
    // because the context copy dies with Run.
    context.noteWritten = [&written](const std::string& name) { written = name; };
    // Lets Run tell afterwards whether the exporter already showed a message of its own.
    const std::size_t boxesBefore = platform::MessageBoxesShown();
    int result = 0;
    const char* what = "";
    const char* failure = "";
    switch (kind) {
    case TableSaveKind::Text:
        result = RunText(context, job, range, failure);
        what = "文本文件";
        break;
    case TableSaveKind::Spreadsheet:
        result = RunSpreadsheet(context, job, range);
        what = "Excel文件";
        failure = "另存为Excel文件失败!";
        break;
    case TableSaveKind::Matlab:
        result = SaveMatFile(context, m_options, range.first, range.count);
        what = "Matlab文件";
        failure = "另存为Matlab文件失败!";
        break;
    }
    // On success, the kind and name of the file are reported only when an exporter noted a name.
    if (result != 0) {
        if (m_context.reportWritten && !written.empty())
            m_context.reportWritten(what, written);
        return result;
    }
    // A cancel is silent: no message and no reportFailed.
    if (m_bCancelled)
        return 0;
    // A failure the exporter did not report itself still reaches the user,
    // once.
    if (*failure != '\0' && platform::MessageBoxesShown() == boxesBefore)
        Report(failure);
    // Runs on every failure that is not a cancel, whether or not a message was shown.
    if (m_context.reportFailed)
        m_context.reportFailed();
    return 0;
}

// Asks with type 0. A zero answer has already set m_bCancelled through Run's wrapper. For example,
// folder "out", title "run1" and extension "txt" give "out/run1.txt".
bool CStoredDataSave::AskTextFile(const ExportContext& context, std::string& path) {
    std::string folder, title, extension;
    if (!context.askExportFileName(0, folder, title, extension))
        return false;
    // A file without a name writes nothing and, as a cancel, reports nothing.
    if (title.empty()) {
        m_bCancelled = true;
        return false;
    }
    path = folder + "/" + title + "." + extension;
    return true;
}

// Sets the general text-failure message first and refines it per value kind before the exporter
// runs, so Run shows the message of the export that failed. Digital and Samples keep the general
// one.
int CStoredDataSave::RunText(const ExportContext& context, const StoredSaveJob& job,
                             const StoredSaveRange& range, const char*& failure) {
    int result = 0;
    failure = "另存为文本文件失败!";
    std::string path;
    switch (job.values) {
    case SavedValues::Rosette:
        // A false answer means cancel, and the flag is already set, so Run stays silent.
        if (!AskTextFile(context, path))
            return 0;
        failure = "另存应变花为文本失败!";
        result = ExportRosetteText(context, m_options, job.dataPath, job.statusPath, 0, job.decimals,
                                   range.count, range.first, path);
        break;
    case SavedValues::ResidualStress:
        if (!AskTextFile(context, path))
            return 0;
        failure = "另存焊接残余应力为文本失败!";
        result = ExportResidualStressText(context, m_options, job.dataPath, job.statusPath, 0, job.decimals,
                                          range.count, range.first, path);
        break;
    case SavedValues::Digital:
        // No digital file: the message is shown here, and Run's box count then decides whether the
        // general message follows.
        if (job.digitalPath.empty()) {
            Report("当前数字量数据文件不存在!");
            return 0;
        }
        if (!AskTextFile(context, path))
            return 0;
        result = ExportDigitalData(context, m_options, job.digitalPath, job.statusPath, job.decimals,
                                   range.count, range.first, path);
        break;
    case SavedValues::Samples:
        // The sample exporter asks for its own file through the wrapped context callback.
        result = ExportSampleData(context, 0, m_options, range.first, range.count, job.decimals);
        break;
    }
    return result;
}

int CStoredDataSave::RunSpreadsheet(const ExportContext& context, const StoredSaveJob& job,
                                    const StoredSaveRange& range) {
    // Digital values have no spreadsheet exporter of their own; like Samples, they go to the
    // sample-data one.
    switch (job.values) {
    case SavedValues::Rosette:
        return SaveRosetteResults(context, m_options, range.first, range.count, job.decimals);
    case SavedValues::ResidualStress:
        return SaveResidualStressResults(context, m_options, range.first, range.count, job.decimals);
    default:
        return SaveSampleDataXls(context, m_options, range.first, range.count, job.decimals);
    }
}
