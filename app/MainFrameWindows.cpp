// Data windows: the new-window commands with their limits, the document
// commands routed to the active window, closing child windows, and the
// window layout file.
#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "app/DocTemplates.h"
#include "app/MdiTabTitles.h"
#include "libs/spectrum/Lurrow.h"
#include "model/AppSettings.h"
#include "model/RunFlags.h"
#include "platform/Message.h"
#include "project/OpenViewCounters.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/PrintSetup.h"
#include "views/table/TableViewWidget.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>

namespace {

// The document commands the active data window handles.
const int kDocumentCommands[] = {
    ID_DATA_FIRST,      ID_DATA_PREV_BATCH, ID_DATA_NEXT_BATCH,     ID_DATA_LAST,    ID_DATA_PREV_BLOCK,
    ID_DATA_NEXT_BLOCK, ID_DATA_LOCATE,     ID_ZOOM_IN_X,           ID_ZOOM_OUT_X,   ID_XY_MORE_DATA,
    ID_XY_LESS_DATA,    ID_RESTORE_DEFAULT, ID_DELETE_CURRENT_DATA, ID_DATA_CORRECT, ID_GRAPH_PROPERTIES};

// The document commands a table view allows only in some display modes.
bool IsTableModeCommand(int id) {
    // ID_DATA_LOCATE, the block moves and the other document commands are absent here, so for a
    // table the document alone decides them.
    return id == ID_DATA_FIRST || id == ID_DATA_PREV_BATCH || id == ID_DATA_NEXT_BATCH ||
           id == ID_DATA_LAST || id == ID_DELETE_CURRENT_DATA;
}

// The document commands a curve view lets pass only in some of its states:
// the horizontal zoom within its levels, the moves of the window while its
// batches are not chosen by hand.
bool IsCurveStateCommand(int id) {
    // The curve is asked about these only after the document has already enabled them.
    return id == ID_ZOOM_IN_X || id == ID_ZOOM_OUT_X || id == ID_DATA_LOCATE || id == ID_DATA_FIRST ||
           id == ID_DATA_PREV_BATCH || id == ID_DATA_NEXT_BATCH || id == ID_DATA_LAST ||
           id == ID_DATA_PREV_BLOCK || id == ID_DATA_NEXT_BLOCK;
}

// The graph commands of the data menu and the browsing bar, which the active
// spectrum, history or curve window handles.
const int kGraphCommands[] = {32806, 32807, 32818, 32839, 32848};

// The framework's print set-up.
constexpr int ID_FILE_PRINT_SETUP = 57606;

// Close commands of the child-window tab menu.
constexpr int ID_CLOSE_CHILD_WINDOW = 32912;
constexpr int ID_CLOSE_ALL_CHILD_WINDOWS = 32913;
constexpr int ID_CLOSE_OTHER_CHILD_WINDOWS = 32914;
// At most this many child windows are closed by one close-all.
constexpr int kMaxChildWindowsToClose = 17;

// Runs a graph command on a view (ui null), or gives its state.
template <class View> void RouteViewCommand(View& view, int id, CCmdUI* ui) {
    // A null ui runs the command. Otherwise only the enabled and checked states are set, and
    // nothing runs.
    if (ui == nullptr) {
        view.OnCommand(id);
        return;
    }
    ui->Enable(view.IsCommandEnabled(id));
    ui->SetCheck(view.IsCommandChecked(id));
}

} // namespace

// Registers the window commands. Most have an update handler that looks up the front window when
// queried, so the states track the active window.
void CMainFrame::RegisterWindowCommands() {
    // Each new-window command maps to its view type once here. It is enabled while the open-view
    // counters allow another window of that type.
    for (int id : {ID_NEW_HISTORY_WINDOW, ID_NEW_REALTIME_WINDOW, ID_NEW_TABLE_WINDOW, ID_NEW_BAR_WINDOW}) {
        const int viewType = COpenViewCounters::ViewTypeOfCommand(id);
        OnCommand(
            id, [this, viewType] { OnNewDataWindow(viewType); },
            [viewType](CCmdUI& ui) { ui.Enable(OpenViewCounters().CanOpen(viewType)); });
    }
    // A spectrum window takes the command first when RouteSpectrumCommand accepts it. Otherwise
    // the front window's document runs it.
    for (int id : kDocumentCommands) {
        OnCommand(
            id,
            [this, id] {
                if (!RouteSpectrumCommand(id, nullptr))
                    RouteDocumentCommand(id);
            },
            [this, id](CCmdUI& ui) {
                if (RouteSpectrumCommand(id, &ui))
                    return;
                const CChildFrame* child = GetActiveChildFrame();
                // The document decides first. The curve and table checks can then only turn an
                // enabled command off, never on.
                bool enabled = child != nullptr && child->GetDocument()->IsCommandEnabled(id);
                const CQV7411N_NewFrameView* curve = GetActiveCurveView();
                if (enabled && curve != nullptr && IsCurveStateCommand(id))
                    enabled = curve->GetCurve()->IsCommandEnabled(id);
                // A table browses batches only in the modes that show stored
                // samples, and deletes one only while it shows measured data.
                const CTableView* table = GetActiveTableView();
                if (enabled && table != nullptr && IsTableModeCommand(id))
                    enabled = table->GetTable()->IsCommandEnabled(id);
                ui.Enable(enabled);
            });
    }
    // These go to a spectrum window, then a history window, then a curve window, as set out in
    // RouteGraphCommand.
    for (int id : kGraphCommands) {
        OnCommand(
            id, [this, id] { RouteGraphCommand(id, nullptr); },
            [this, id](CCmdUI& ui) { RouteGraphCommand(id, &ui); });
    }
    // 数据编辑 edits the stored data of the active curve or history window.
    OnCommand(
        ID_EDIT_DATA, [this] { RouteEditDataCommand(nullptr); },
        [this](CCmdUI& ui) { RouteEditDataCommand(&ui); });
    // Print set-up is refused while a run is active.
    OnCommand(
        ID_FILE_PRINT_SETUP, [this] { RunPrintSetupDialog(this); },
        [](CCmdUI& ui) { ui.Enable(!::IsRunActive()); });
    // Close and close-all need a child frame in front. Close-others and close-all-windows are
    // registered without an update handler.
    const auto hasActiveChild = [this](CCmdUI& ui) { ui.Enable(GetActiveChildFrame() != nullptr); };
    OnCommand(
        ID_CLOSE_CHILD_WINDOW, [this] { OnCloseChildWindow(); }, hasActiveChild);
    OnCommand(
        ID_CLOSE_ALL_CHILD_WINDOWS, [this] { OnCloseAllChildWindows(); }, hasActiveChild);
    OnCommand(ID_CLOSE_OTHER_CHILD_WINDOWS, [this] { OnCloseOtherChildWindows(); });
    // Unlike ID_CLOSE_ALL_CHILD_WINDOWS, which keeps closing the front window until none is left
    // or one refuses, this closes at most kMaxChildWindowsToClose windows in one pass.
    OnCommand(ID_CLOSE_ALL_WINDOWS, [this] { CloseAllChildWindows(); });
}

// The order is spectrum, then history, then the curve view's widget. With none of these in front,
// the command shows disabled and unchecked, and running it does nothing.
void CMainFrame::RouteGraphCommand(int id, CCmdUI* ui) {
    if (RouteSpectrumCommand(id, ui))
        return;
    if (CHistoryViewWidget* history = GetActiveHistoryView())
        return RouteViewCommand(*history, id, ui);
    const CChildFrame* child = GetActiveChildFrame();
    // Cast directly instead of through GetActiveCurveView. The outcome is the same: null when the
    // view is no curve view or its curve is missing.
    auto* view = child != nullptr ? qobject_cast<CQV7411N_NewFrameView*>(child->GetActiveView()) : nullptr;
    if (CCurveViewWidget* curve = view != nullptr ? view->GetCurve() : nullptr)
        return RouteViewCommand(*curve, id, ui);
    if (ui != nullptr) {
        ui->Enable(false);
        ui->SetCheck(false);
    }
}

// Data editing tries history first, then curve, with no spectrum routing. With neither in front it
// shows disabled.
void CMainFrame::RouteEditDataCommand(CCmdUI* ui) {
    if (CHistoryViewWidget* history = GetActiveHistoryView())
        return RouteViewCommand(*history, ID_EDIT_DATA, ui);
    const CQV7411N_NewFrameView* view = GetActiveCurveView();
    if (CCurveViewWidget* curve = view != nullptr ? view->GetCurve() : nullptr)
        return RouteViewCommand(*curve, ID_EDIT_DATA, ui);
    if (ui != nullptr)
        ui->Enable(false);
}

// Tabbed mode puts closable, movable tabs on top that keep their natural width, and CMdiTabTitles
// watches the area. Turning tabs off only switches the view mode back.
void CMainFrame::EnableMDITabs(bool enable) {
    m_pMdiArea->setViewMode(enable ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    if (enable) {
        m_pMdiArea->setTabPosition(QTabWidget::North);
        m_pMdiArea->setTabsClosable(true);
        m_pMdiArea->setTabsMovable(true);
        // The tab bar exists once tabbed mode is set, so this lookup follows setViewMode.
        if (auto* tabs = m_pMdiArea->findChild<QTabBar*>())
            tabs->setExpanding(false);
        CMdiTabTitles::Watch(*m_pMdiArea);
    }
}

void CMainFrame::OnNewDataWindow(int viewType) {
    // Checks the counters again, so a refused type opens nothing even when the command arrives
    // directly.
    if (!OpenViewCounters().CanOpen(viewType)) {
        return;
    }
    m_bOpeningViewWindow = true;
    // The window is opened with data only when the viewed project is at least opened. The flag is
    // raised only for the duration of the opening.
    OpenDataWindow(viewType, ViewedProjectState() >= PROJECT_OPENED);
    m_bOpeningViewWindow = false;
}

CChildFrame* CMainFrame::OpenDataWindow(int viewType, bool withData, int layoutIndex) {
    // Types outside VIEW_TYPE_HISTORY to VIEW_TYPE_BAR open nothing and return null.
    if (viewType < VIEW_TYPE_HISTORY || viewType > VIEW_TYPE_BAR) {
        return nullptr;
    }
    // The open bar views take the maxima of the sets so far; a new one
    // starts with the sets after its opening.
    if (viewType == VIEW_TYPE_BAR)
        TakeBarMaxima();
    auto* child = new CChildFrame(this, viewType);
    m_pMdiArea->addSubWindow(child);
    // With data, the document reads the project's .dap file; otherwise it starts new. In both
    // cases layoutIndex is passed on, and a negative one also skips the view layout below.
    if (withData) {
        child->GetDocument()->OnOpenDocument(m_project.GetFilePath(".dap"), layoutIndex);
    } else {
        child->GetDocument()->OnNewDocument(layoutIndex);
    }
    if (layoutIndex >= 0) {
        child->GetActiveView()->LoadLayout(GetDocumentLayoutFile(), layoutIndex);
    }
    // SetupTableView returns at once for a view that is not a table view. All four setups are
    // called so that the one matching the new view wires it.
    SetupCurveView(child);
    SetupHistoryView(child);
    SetupTableView(child);
    SetupBarView(child);
    // The initial update comes after the layout and the setup hooks, so the view's first update
    // already has both.
    child->GetActiveView()->OnInitialUpdate();
    child->show();
    m_pMdiArea->setActiveSubWindow(child);
    return child;
}

void CMainFrame::RouteDocumentCommand(int id) {
    if (CChildFrame* child = GetActiveChildFrame()) {
        child->GetDocument()->OnCommand(id);
    }
}

QMdiSubWindow* CMainFrame::GetFrontSubWindow() const {
    if (m_pMdiArea == nullptr) {
        return nullptr;
    }
    // This is the active subwindow, or, when none is active, the last one in activation history
    // order, which is the most recently activated.
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    if (active == nullptr) {
        // Without focus (an inactive program) the front window still counts.
        const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        active = windows.isEmpty() ? nullptr : windows.last();
    }
    return active;
}

CChildFrame* CMainFrame::GetActiveChildFrame() const {
    return qobject_cast<CChildFrame*>(GetFrontSubWindow());
}

// Walks the activation history backwards so the most recently active child comes first. Subwindows
// that are not CChildFrame are left out, and the result is empty without an MDI area.
std::vector<CChildFrame*> CMainFrame::GetChildFramesFrontFirst() const {
    std::vector<CChildFrame*> children;
    if (m_pMdiArea == nullptr) {
        return children;
    }
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto* child = qobject_cast<CChildFrame*>(*it)) {
            children.push_back(child);
        }
    }
    return children;
}

void CMainFrame::CloseAllChildWindows() {
    // QPointer lets a window already deleted by an earlier close be skipped. Inserting at the
    // front reverses the history, so the most recent windows come first and fall within the limit:
    // with 20 windows, the 17 most recently active are closed and the 3 oldest stay.
    std::vector<QPointer<QMdiSubWindow>> toClose;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        toClose.insert(toClose.begin(), window);
    }
    if (toClose.size() > static_cast<std::size_t>(kMaxChildWindowsToClose)) {
        toClose.resize(kMaxChildWindowsToClose);
    }
    for (const QPointer<QMdiSubWindow>& window : toClose) {
        if (!window.isNull()) {
            window->close();
        }
    }
}

void CMainFrame::OnCloseChildWindow() {
    if (QMdiSubWindow* active = GetActiveChildFrame()) {
        active->close();
    }
}

void CMainFrame::OnCloseAllChildWindows() {
    // A window that refuses to close ends the loop instead of spinning.
    for (QMdiSubWindow* active = GetActiveChildFrame(); active != nullptr; active = GetActiveChildFrame()) {
        if (!active->close()) {
            break;
        }
    }
}

// Every other subwindow is asked to close, including ones that are not child frames. A refusal
// leaves that window open, and the kept one is made active again at the end.
void CMainFrame::OnCloseOtherChildWindows() {
    QMdiSubWindow* keep = GetActiveChildFrame();
    if (keep == nullptr) {
        return;
    }
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList()) {
        if (window != keep) {
            window->close();
        }
    }
    m_pMdiArea->setActiveSubWindow(keep);
}

// Writes at most MAX_LAYOUT_WINDOWS windows, front first, to the resolved layout file. Each
// window's placement is saved by its position n, and its view layout and document state by its
// index among windows of the same type. Then the window order, count and bar visibility are
// written. Always returns 1.
int CMainFrame::SaveWindowLayout(const std::string& fileName) {
    const std::string file = ResolveLayoutFileName(fileName, m_strProgramFolder, m_project.m_strProjectName);
    std::vector<CChildFrame*> children = GetChildFramesFrontFirst();
    if (children.size() > static_cast<std::size_t>(MAX_LAYOUT_WINDOWS)) {
        children.resize(MAX_LAYOUT_WINDOWS);
    }
    std::vector<int> types;
    // Counted per type, so the first table saved is table 0 and the second is table 1.
    // LoadWindowLayout numbers the windows it opens the same way.
    int kindIndex[VIEW_TYPE_BAR + 1] = {};
    for (std::size_t n = 0; n < children.size(); ++n) {
        CChildFrame* child = children[n];
        // Recorded by the class of the template's view, the right-hand pane.
        const int type = FindDocTemplateOfView(child->GetActiveView()->GetClassName().toLatin1().constData());
        child->SaveWindowPlacement(file, static_cast<int>(n));
        child->GetActiveView()->SaveLayout(file, kindIndex[type]);
        child->GetDocument()->SaveViewState(file, kindIndex[type]++);
        types.push_back(type);
    }
    WindowLayout layout;
    // The types are in front-first order, so the window order begins with the front window.
    layout.m_strWndOrd = MakeWindowOrder(types);
    layout.m_nWndCount = static_cast<int>(children.size());
    const QDockWidget* samplePane = GetPane(IDR_PANE_SAMPLE_PARAM);
    const QDockWidget* channelPane = GetPane(IDR_PANE_CHANNEL_PARAM);
    // Each flag is 1 or 0, and a missing pane or toolbar counts as hidden.
    layout.m_Bars.m_bShowSampleParamBar = samplePane != nullptr && !samplePane->isHidden() ? 1 : 0;
    layout.m_Bars.m_bShowChannelBar = channelPane != nullptr && !channelPane->isHidden() ? 1 : 0;
    layout.m_Bars.m_bShowGraphAtribBar = GetToolBar(1) != nullptr && !GetToolBar(1)->isHidden() ? 1 : 0;
    layout.m_Bars.m_bShowSampleControlBar = GetToolBar(2) != nullptr && !GetToolBar(2)->isHidden() ? 1 : 0;
    layout.m_Bars.m_bShowMoveDataBar = m_pDataLocateBar != nullptr && m_pDataLocateBar->isVisible() ? 1 : 0;
    WriteWindowLayout(file, layout);
    if (g_bSoftwareSpectrum && m_pGraphInterface) {
        m_pGraphInterface->SaveSpectrumLayout(file);
    }
    return 1;
}

// Opens one window per nonzero template, in saved order, with its placement. It then activates
// them in reverse and applies the bar visibility. Always returns 1.
int CMainFrame::LoadWindowLayout(const std::string& fileName, bool openWithData) {
    const std::string file = ResolveLayoutFileName(fileName, m_strProgramFolder, m_project.m_strProjectName);
    const WindowLayout layout = ReadWindowLayout(file);
    // Data are loaded only when requested and the resolved name equals the given one.
    const bool withData = openWithData && file == fileName;
    std::vector<CChildFrame*> opened;
    int kindIndex[VIEW_TYPE_BAR + 1] = {};
    const std::vector<int> templates = TemplatesToOpen(layout);
    for (std::size_t n = 0; n < templates.size(); ++n) {
        // Template 0 marks no window. Templates are numbered from 1, so entry t maps to
        // g_DocTemplates[t-1].
        if (templates[n] == 0) {
            continue;
        }
        // Placements are saved by the window's place in "WndOrd".
        const int viewType = g_DocTemplates[templates[n] - 1].nViewType;
        CChildFrame* child = OpenDataWindow(viewType, withData, kindIndex[viewType]++);
        if (child != nullptr) {
            // n also counts the skipped zero entries.
            child->LoadWindowPlacement(file, static_cast<int>(n));
            opened.push_back(child);
        }
    }
    // The window that was in front when saved comes to the front again.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
        // Activating from last to first leaves the first opened window, the one that was in front,
        // active.
        m_pMdiArea->setActiveSubWindow(*it);
    }
    ApplyLayoutBars(layout.m_Bars);
    if (g_bSoftwareSpectrum && m_pGraphInterface) {
        RestoreSpectrumWindows(file);
    }
    return 1;
}

// Panes are only closed here when the layout marks them hidden, never reopened. The two toolbars
// and the locate bar are shown or hidden both ways, and their three flags are kept in the frame.
void CMainFrame::ApplyLayoutBars(const WindowLayoutBars& bars) {
    if (QDockWidget* pane = GetPane(IDR_PANE_SAMPLE_PARAM);
        pane != nullptr && bars.m_bShowSampleParamBar == 0) {
        pane->close();
    }
    if (QDockWidget* pane = GetPane(IDR_PANE_CHANNEL_PARAM); pane != nullptr && bars.m_bShowChannelBar == 0) {
        pane->close();
    }
    m_bShowGraphAtribBar = bars.m_bShowGraphAtribBar;
    m_bShowSampleControlBar = bars.m_bShowSampleControlBar;
    m_bShowMoveDataBar = bars.m_bShowMoveDataBar;
    if (QToolBar* bar = GetToolBar(1)) {
        bar->setVisible(bars.m_bShowGraphAtribBar != 0);
    }
    if (QToolBar* bar = GetToolBar(2)) {
        bar->setVisible(bars.m_bShowSampleControlBar != 0);
    }
    if (m_pDataLocateBar != nullptr) {
        m_pDataLocateBar->setVisible(bars.m_bShowMoveDataBar != 0);
    }
}
