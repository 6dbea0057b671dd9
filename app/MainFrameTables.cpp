// The frame's table commands: the display modes, the table properties, print,
// print preview and the save-as commands go to the active table view; the
// save-as commands go to the active curve view too and export the open
// project's stored run.
// The table view's plain headers come before any Qt header: the online layout
// they include has a member named like one of Qt's keywords.
#include "acquisition/SamplingControl.h"
#include "views/table/TableData.h"

#include "app/MainFrame.h"

#include "acquisition/NetComm.h"
#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "app/MainFrameCaseSearch.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/RunFlags.h"
#include "platform/qt/QtFileFilter.h"
#include "views/bar/BarViewWidget.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/TableWorld.h"
#include "views/table/TableViewWidget.h"

#include <QFileDialog>

#include <algorithm>
#include <cstring>

namespace {

// The display-mode and properties commands. Each one goes unchanged to the active table view's
// table. The table supplies the enabled and checked states, and enabling also needs the frame's
// command rule.
const int kTableViewCommands[] = {
    ID_TABLE_SHOW_BALANCE_STATE, ID_TABLE_SHOW_BALANCE_VALUES,  ID_TABLE_SHOW_MEASURED, ID_TABLE_SHOW_ROSETTE,
    ID_TABLE_SHOW_HISTORY,       ID_TABLE_SHOW_RESIDUAL_STRESS, ID_TABLE_PROPERTIES};
// The save-as commands. They reach the active table, curve, history or bar view, tried in that
// order. They are enabled only while nothing is sampling and the viewed project is opened or
// confirmed.
const int kTableSaveCommands[] = {ID_TABLE_SAVE_TEXT, ID_TABLE_SAVE_EXCEL, ID_TABLE_SAVE_MATLAB,
                                  ID_TABLE_SAVE_BITMAP};

// The export file dialog's filter and extension by export type (0 text,
// 1 spreadsheet, 2 bitmap, 3 MATLAB).
struct ExportFileType {
    // The dialog's filter, a name with its pattern in parentheses. ChooseFile passes it through
    // platform::ToQtFileFilter when the Qt dialog is used.
    const char* filter;
    // Given without the dot. AskExportFileName hands it back in place of whatever extension was
    // typed.
    const char* extension;
};
// Any value other than 1 to 3, such as 0, -1 or 7, gets the text filter and txt.
ExportFileType FileTypeOf(int type) {
    switch (type) {
    case 1:
        return {"Excel文件(*.xls)", "xls"};
    case 2:
        return {"位图文件(*.bmp)", "bmp"};
    case 3:
        return {"Matlab文件(*.mat)", "mat"};
    default:
        return {"文本文件(*.txt)", "txt"};
    }
}

} // namespace

// Returns the view only when the front child's view is a table view that holds its table widget,
// so callers may call GetTable() without a check. Returns null when no child frame is in front.
CTableView* CMainFrame::GetActiveTableView() const {
    CChildFrame* child = GetActiveChildFrame();
    auto* view = child == nullptr ? nullptr : qobject_cast<CTableView*>(child->GetActiveView());
    return view != nullptr && view->GetTable() != nullptr ? view : nullptr;
}

// Returns the view only when the front child's view is a bar view whose bars widget exists.
CBarIndicatorView* CMainFrame::GetActiveBarView() const {
    CChildFrame* child = GetActiveChildFrame();
    auto* view = child == nullptr ? nullptr : qobject_cast<CBarIndicatorView*>(child->GetActiveView());
    return view != nullptr && view->GetBars() != nullptr ? view : nullptr;
}

// Unlike the table and bar getters, this returns the inner history widget rather than the view. It
// is null when the front child is not a history view.
CHistoryViewWidget* CMainFrame::GetActiveHistoryView() const {
    CChildFrame* child = GetActiveChildFrame();
    auto* view = child == nullptr ? nullptr : qobject_cast<CHistoryView*>(child->GetActiveView());
    return view != nullptr ? view->GetHistory() : nullptr;
}

// Returns true and writes path only when a file was chosen. On cancel it returns false and leaves
// path untouched.
bool CMainFrame::ChooseFile(bool save, const std::string& filter, const std::string& title,
                            const std::string& folder, std::string& path) {
    // A chooser installed in m_fileChooser replaces the Qt dialog completely, and its answer is
    // returned as it is.
    if (m_fileChooser)
        return m_fileChooser(save, filter, title, folder, path);
    const QString caption = QString::fromStdString(title);
    const QString start = QString::fromStdString(folder);
    const QString types = platform::ToQtFileFilter(filter);
    const QString chosen = save ? QFileDialog::getSaveFileName(this, caption, start, types)
                                : QFileDialog::getOpenFileName(this, caption, start, types);
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

// Copies the frame state a table view needs into its world. This covers the paging choices from
// the case-search window, the controllers from ControllerTable(), the rosette and residual groups,
// and the balance results with one zero block per entry of world.caseList.
void CMainFrame::FillTableWorld(TableWorld& world) const {
    // Without the case-search window, the two paging flags keep whatever values the world already
    // held.
    if (m_pCaseSearch != nullptr) {
        world.bPageByUnit = m_pCaseSearch->m_TablePaging.bByCase != 0;
        world.bPageByController = m_pCaseSearch->m_TablePaging.bByIp != 0;
    }
    // The list is rebuilt from empty on each call, so repeated fills do not duplicate controllers.
    world.controllers.clear();
    for (const ControllerRecord& record : ControllerTable()) {
        TableController controller;
        // The address field need not end in a null: strnlen stops at the array's size.
        controller.strAddress =
            std::string(record.szAddress, strnlen(record.szAddress, sizeof record.szAddress));
        // The index is the controller's place in this list, counted from 0.
        controller.nIndex = int(world.controllers.size());
        // At most 8 cases are taken, and a negative count gives none. Each unit is the controller
        // number times 8 plus the case number; for example, controller 2 with case 3 gives unit
        // 19.
        for (int k = 0; k < std::clamp<int>(record.nCases, 0, 8); ++k)
            controller.units.push_back(record.nController * 8 + record.nCaseNo[k]);
        world.controllers.push_back(std::move(controller));
    }
    world.rosetteGroups = m_project.m_RosetteGroups;
    world.residualGroups = m_project.m_ResidualGroups;
    // The balance results: their time and, by slot, the zero sample set the
    // balance converted (the frame keeps it by unit number).
    world.bBalanceResults = m_project.m_bBalanceStatus != 0;
    world.strBalanceTime = m_project.m_strBalanceTime;
    // Cleared in every case. It stays empty when there is no sampling control.
    world.zeroSet.clear();
    if (m_pSampling != nullptr) {
        const CaseSampleBlock* zeroSet = m_pSampling->GetZeroSet();
        // One entry per unit in world.caseList, in that order. A unit outside 0 to
        // MAX_CHANNEL_CASE_COUNT-1 gets an empty block, so slots stay aligned with the list.
        for (int unit : world.caseList)
            world.zeroSet.push_back(unit >= 0 && unit < MAX_CHANNEL_CASE_COUNT ? zeroSet[unit]
                                                                               : CaseSampleBlock{});
    }
}

// Wires a new child's table view to the frame. The view refills its world through FillTableWorld,
// and its table asks the frame's command rule and reports mode changes. The function returns at
// once for other view types, and the world hook is set even when the table widget is missing.
void CMainFrame::SetupTableView(CChildFrame* child) {
    auto* view = qobject_cast<CTableView*>(child->GetActiveView());
    if (view == nullptr)
        return;
    view->fillFromFrame = [this](TableWorld& world) { FillTableWorld(world); };
    CTableViewWidget* table = view->GetTable();
    if (table == nullptr)
        return;
    table->isCommandAllowed = [this](int id) { return CommandRuleAllows(id); };
    // Another display mode: the document keeps it for its title, and the
    // table takes the frame's tables again (a balance may have come since).
    CQV7411N_NewFrameDoc* doc = child->GetDocument();
    // The mode is stored in the document before the reload and title update. This way UpdateTitle,
    // called last, sees the new mode.
    table->onModeChanged = [view, table, doc] {
        doc->m_nShowGraphType = table->Data().m_nShowDataType;
        view->ReloadDataWindow();
        doc->UpdateTitle();
    };
}

// Reloads every table view, front window first, and renames its document's title. Windows of other
// types are skipped.
void CMainFrame::RefreshTableViews() {
    for (CChildFrame* child : GetChildFramesFrontFirst()) {
        if (auto* view = qobject_cast<CTableView*>(child->GetActiveView())) {
            view->ReloadDataWindow();
            child->GetDocument()->UpdateTitle();
        }
    }
}

// Returns 0 on cancel with the outputs untouched. Otherwise it returns 1 with folder, title
// without extension, and the type's extension. For example, choosing /data/run/result.old.txt as
// type 0 gives folder /data/run, title result.old and extension txt.
int CMainFrame::AskExportFileName(int type, std::string& folder, std::string& title, std::string& extension) {
    const ExportFileType fileType = FileTypeOf(type);
    std::string path;
    // The dialog starts in the last export folder, or in the project folder until an export has
    // been made.
    const std::string& start = m_strExportFolder.empty() ? m_project.m_strProjectFolder : m_strExportFolder;
    if (!ChooseFile(true, fileType.filter, "另存为", start, path))
        return 0;
    // Only forward slashes are searched for. A name without any gives folder "." and the whole
    // name as title.
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash);
    // Remembered as the start folder for the next export dialog.
    m_strExportFolder = folder;
    title = slash == std::string::npos ? path : path.substr(slash + 1);
    // The file takes the type's extension, whatever one was typed.
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos)
        title.resize(dot);
    extension = fileType.extension;
    return 1;
}

void CMainFrame::ReportFileWritten(const std::string& what, const std::string& path) {
    SetStatusText(QString::fromStdString("已保存" + what + ": " + path));
}

// Built anew for each export, so the data and status paths, sampling mode and frequency, stored
// count and groups are those of the project when the command runs. The callbacks send file naming
// and status messages back through this frame.
ViewExportSettings CMainFrame::MakeViewExportSettings() {
    ViewExportSettings settings;
    settings.strDataPath = GetDataFileName();
    settings.strStatusPath = GetStatusFileName();
    settings.nSamplingMode = m_project.m_SampleSettings.nSampleMode;
    settings.fSamplingFrequency = m_project.m_SampleSettings.fSampleFreq;
    settings.nStoredCount = m_project.m_nTotalDataCount;
    settings.askFileName = [this](int type, std::string& folder, std::string& title, std::string& extension) {
        return AskExportFileName(type, folder, title, extension);
    };
    settings.reportWritten = [this](const std::string& what, const std::string& path) {
        ReportFileWritten(what, path);
    };
    // A failed export clears the status text.
    settings.reportFailed = [this] { SetStatusText(QString()); };
    settings.rosetteGroups = m_project.m_RosetteGroups;
    settings.residualGroups = m_project.m_ResidualGroups;
    return settings;
}

void CMainFrame::UpdateTableExport(CTableView& view) {
    view.SetExportSettings(MakeViewExportSettings());
}

// Null unless the front child's view is a curve view that holds its curve widget.
CQV7411N_NewFrameView* CMainFrame::GetActiveCurveView() const {
    CChildFrame* child = GetActiveChildFrame();
    auto* view = child == nullptr ? nullptr : qobject_cast<CQV7411N_NewFrameView*>(child->GetActiveView());
    return view != nullptr && view->GetCurve() != nullptr ? view : nullptr;
}

// Registers a run handler and an update handler for each table command. Both look up the active
// view on every call, so they follow whichever window is in front.
void CMainFrame::RegisterTableCommands() {
    // Makes one handler per id. Running it does nothing when no table view is active.
    const auto routeToTable = [this](int id) {
        return [this, id] {
            if (CTableView* view = GetActiveTableView())
                view->GetTable()->OnCommand(id);
        };
    };
    for (const int id : kTableViewCommands) {
        OnCommand(id, routeToTable(id), [this, id](CCmdUI& ui) {
            const CTableView* view = GetActiveTableView();
            // Enabled needs all three: a table view, the table's own state for id, and the frame's
            // command rule. Checked needs only the table.
            ui.Enable(view != nullptr && view->GetTable()->IsCommandEnabled(id) && CommandRuleAllows(id));
            ui.SetCheck(view != nullptr && view->GetTable()->IsCommandChecked(id));
        });
    }
    // The save-as commands, for the active table or graph view: not while
    // sampling, and only with stored data.
    for (const int id : kTableSaveCommands) {
        OnCommand(
            id,
            [this, id] {
                // The table and curve views get freshly built export settings just before the
                // command runs. The history and bar views get no settings here.
                if (CTableView* view = GetActiveTableView()) {
                    UpdateTableExport(*view);
                    view->GetTable()->OnCommand(id);
                } else if (CQV7411N_NewFrameView* curve = GetActiveCurveView()) {
                    curve->SetExportSettings(MakeViewExportSettings());
                    curve->GetCurve()->OnCommand(id);
                } else if (CHistoryViewWidget* history = GetActiveHistoryView()) {
                    history->OnCommand(id);
                } else if (CBarIndicatorView* bar = GetActiveBarView()) {
                    bar->GetBars()->OnCommand(id);
                }
            },
            [this, id](CCmdUI& ui) {
                // stored is true when nothing is sampling and the viewed project is opened or
                // confirmed.
                const int state = ViewedProjectState();
                const bool stored =
                    g_bSampling.load() == 0 && (state == PROJECT_OPENED || state == PROJECT_CONFIRMED);
                const CTableView* view = GetActiveTableView();
                const CQV7411N_NewFrameView* curve = GetActiveCurveView();
                bool enabled = false;
                if (view != nullptr)
                    enabled = id == ID_TABLE_SAVE_BITMAP || view->GetTable()->IsCommandEnabled(id);
                else if (curve != nullptr)
                    enabled = curve->GetCurve()->IsCommandEnabled(id);
                else if (const CHistoryViewWidget* history = GetActiveHistoryView())
                    enabled = history->IsCommandEnabled(id);
                else if (const CBarIndicatorView* bar = GetActiveBarView())
                    enabled = bar->GetBars()->IsCommandEnabled(id);
                // The view's answer counts only while stored holds. With no matching view in
                // front, enabled stays false.
                ui.Enable(stored && enabled);
            });
    }
    // Print and print preview, for the active table, curve or history view:
    // not while sampling.
    for (const int id : {ID_TABLE_PRINT, ID_TABLE_PRINT_PREVIEW}) {
        OnCommand(
            id,
            [this, id] {
                // Tried in the order table, curve, history. A bar view gets no print or preview.
                if (CTableView* view = GetActiveTableView())
                    view->GetTable()->OnCommand(id);
                else if (CQV7411N_NewFrameView* curve = GetActiveCurveView())
                    curve->GetCurve()->OnCommand(id);
                else if (CHistoryViewWidget* history = GetActiveHistoryView())
                    history->OnCommand(id);
            },
            [this](CCmdUI& ui) {
                // Checks only that one of the three view types is in front and nothing is
                // sampling. No per-view state is asked.
                const bool printable = GetActiveTableView() != nullptr || GetActiveCurveView() != nullptr ||
                                       GetActiveHistoryView() != nullptr;
                ui.Enable(printable && g_bSampling.load() == 0);
            });
    }
}
