// The main frame's side of the curve views: what each one reads of the
// frame (its tables, the project's files, its flags), its live feed after
// every new sample set, the rows a continuous batch marks, and the cursor
// popup of the graph-attribute bar.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"
#include "views/curve/CurveWorldFromApp.h"

#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "app/MainFrameSettingsDialogs.h"
#include "app/PrintParameters.h"
#include "datafiles/ResultGroupRules.h"
#include "datafiles/SampleFileFormat.h"
#include "model/GlobalDataLock.h"
#include "model/RunFlags.h"
#include "model/SampleSettings.h"
#include "panels/run/DlgDistributionBatch.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/LiveViewFeed.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// A zero-terminated text field of a virtual-channel record.
std::string RecordText(const VirtualChannelRecord& record, std::size_t offset, std::size_t width) {
    // The field starts at the given offset in the record's bytes, and strnlen caps its length at
    // width, so a field with no terminator ends after width bytes instead of running on into the
    // next field. The text is then converted from GBK to UTF-8.
    const char* field = reinterpret_cast<const char*>(record.bytes + offset);
    return platform::GbkToUtf8(std::string_view(field, strnlen(field, width)));
}

// The groups' names, in their order: the curve views number the groups from 1.
template <class Group> std::vector<std::string> GroupNames(const std::vector<Group>& groups) {
    // Names keep the groups' order, so group number n in a curve view is groups[n-1]; an empty
    // group list gives an empty vector.
    std::vector<std::string> names;
    for (const Group& group : groups)
        names.push_back(GroupNameText(group.Name));
    return names;
}

} // namespace

// Builds the snapshot of the frame that a curve view reads through the fillWorld callback set in
// SetupCurveView. The app tables are filled first, then the project's state, counts, file paths
// and flags are added.
void CMainFrame::FillCurveWorld(CurveWorld& world) const {
    FillCurveWorldFromAppTables(world);
    world.nProjectState = ViewedProjectState();
    world.nStoredCount = m_project.m_nTotalDataCount;
    world.dataPath = GetDataFileName();
    world.statusPath = GetStatusFileName();
    world.digitalPath = m_project.GetFilePath(".dst");
    world.virtualBase = m_project.GetFilePath("");
    world.markPath = m_project.GetFilePath(".mrk");
    // With no settings dialogs, theoryValues keeps whatever the world already held.
    if (m_pSettingsDialogs != nullptr)
        world.theoryValues = m_pSettingsDialogs->GetTheoryValues();
    // The zero-time record goes beside the project, else beside the program.
    world.zeroTimePath =
        (m_project.HasProjectPath() ? m_project.m_strProjectFolder : m_strProgramFolder) + "/rezu.ini";
    world.bBalanceResultsInUse = m_project.m_bBalanceStatus != 0;
    world.nSampleMode = m_project.m_SampleSettings.nSampleMode;
    // Cleared first so that a reused world does not keep channels from an earlier fill; each
    // record gives two texts read from fixed offsets and widths.
    world.virtualChannels.clear();
    for (const VirtualChannelRecord& record : m_project.m_VirtualChannels)
        world.virtualChannels.push_back({RecordText(record, 1032, 64), RecordText(record, 1096, 16)});
    world.rosetteGroupNames = GroupNames(m_project.m_RosetteGroups);
    world.residualGroupNames = GroupNames(m_project.m_ResidualGroups);
}

// Only views whose curve model has this line type reload. Views with no curve, or with another
// line type, are skipped, and each reloaded view's document retitles itself.
void CMainFrame::ReloadResultCurveViews(int lineType) {
    for (CChildFrame* child : GetChildFramesFrontFirst()) {
        auto* view = qobject_cast<CQV7411N_NewFrameView*>(child->GetActiveView());
        if (view == nullptr || view->GetCurve() == nullptr ||
            view->GetCurve()->Model().m_nLineType != lineType)
            continue;
        view->ReloadDataWindow();
        child->GetDocument()->UpdateTitle();
    }
}

// Uses the same folder rule as the zero-time record: the project folder when the project has a
// path, else the program folder.
std::string CMainFrame::GraphDefaultsFile() const {
    const std::string folder = m_project.HasProjectPath() ? m_project.m_strProjectFolder : m_strProgramFolder;
    return folder + "/defaultGraph.def";
}

// A negative count leaves the stored count and the views' counts as they are; all views are
// refreshed either way.
void CMainFrame::OnStoredRunEdited(int count) {
    if (count >= 0) {
        m_project.m_nTotalDataCount = count;
        SetAllViewsDataCount(count);
    }
    RefreshAllViews();
}

// The print parameters are read from the layout file on every call, so the result follows the file
// as it is now.
PageSetupValues CMainFrame::CurrentPageSetup() const {
    PrintParameters print;
    LoadPrintParam(GetDocumentLayoutFile(), print);
    return ToPageSetupValues(print);
}

// Wires a curve view's callbacks to this frame and to its document, and returns at once if the
// active view is not a curve view or has no curve. The lambdas keep raw pointers to this frame,
// the document, the child and the curve, so they hold only while those objects live.
void CMainFrame::SetupCurveView(CChildFrame* child) {
    auto* view = qobject_cast<CQV7411N_NewFrameView*>(child->GetActiveView());
    CCurveViewWidget* curve = view != nullptr ? view->GetCurve() : nullptr;
    if (curve == nullptr)
        return;
    CQV7411N_NewFrameDoc* doc = child->GetDocument();
    curve->fillWorld = [this](CurveWorld& world) { FillCurveWorld(world); };
    curve->defaultsFile = [this] { return GraphDefaultsFile(); };
    curve->openedByCommand = [this] { return IsOpeningViewWindow(); };
    // Keeps the document's graph type in step with the view, so the title shows the current mode.
    curve->onModeChanged = [doc](int mode) {
        doc->m_nShowGraphType = mode;
        doc->UpdateTitle();
    };
    curve->onDistributionWindow = [doc](int count) {
        doc->m_nScreenDataCount = doc->m_nNowDataCount = count;
    };
    // A changed selection clears the project's keep-view-data flag before retitling.
    curve->onSelectionChanged = [this, doc] {
        m_project.SetKeepViewData(false);
        doc->UpdateTitle();
    };
    curve->onBuffersChanged = [this] { m_project.SetViewBuffersChanged(true); };
    // 选择分布批次: up to four stored samples of the run, one curve each.
    curve->runBatchDialog = [this, child, curve](std::vector<int>& batches, int) {
        // The status file is chosen by the curve's layout, and the dialog offers the run's stored
        // samples. Cancel returns 0 and leaves batches untouched. Accept copies the first
        // GetBatchCount indices and returns 1. The int argument is ignored.
        const std::string status = SelectCaseStatusFile(curve->World().layout, GetStatusFileName());
        CDlgDistributionBatch dialog(status, m_project.m_nTotalDataCount, child);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        const auto& chosen = dialog.GetBatchIndices();
        batches.assign(chosen.begin(), chosen.begin() + dialog.GetBatchCount());
        return 1;
    };
    curve->pageSetup = [this] { return CurrentPageSetup(); };
    curve->onStoredRunChanged = [this](int count) { OnStoredRunEdited(count); };
    // Gathers the picture of every history view so the curve view can print them beside its own.
    curve->picturesBeside = [] {
        std::vector<PrintedPicture> pictures;
        for (CHistoryViewWidget* history : CHistoryViewWidget::HistoryViews())
            pictures.push_back(history->Picture());
        return pictures;
    };
    curve->askExportFileName = [this](int type, std::string& folder, std::string& title,
                                      std::string& extension) {
        return AskExportFileName(type, folder, title, extension);
    };
    // Moving the window stores its first sample and applies the window again with the document's
    // unchanged screen and now counts.
    curve->onMoveWindow = [doc](int first) {
        doc->m_nScreenDataLeft = first;
        doc->SetViewDataWindow(first, doc->m_nScreenDataCount, doc->m_nNowDataCount);
    };
    curve->onCursorSync = [this, curve](int absolute) { SyncViewsToSample(curve, absolute); };
    curve->onFocus = [this](int count) {
        ShowDataCountInStatusBar(VIEW_TYPE_CURVE, count, m_project.m_nTotalDataCount, false);
    };
    // Set from the current settings at setup; FeedCurveViews sets it again whenever a view starts
    // a run.
    curve->Model().m_fSampleInterval = float(GetSampleTimeStep(m_project.m_SampleSettings));
}

// Walks the child frames front first and skips the sender. A curve view whose graph type is not 3
// moves its cursor, and repaints only when SetCursorPosition reports true. A type-3 view moves its
// window to the sample only when auto distribution is on. Table views always move their window,
// and other kinds of view are left alone.
void CMainFrame::SyncViewsToSample(CCurveViewWidget* sender, int absolute) {
    for (CChildFrame* child : GetChildFramesFrontFirst()) {
        CQV7411N_NewFrameDoc* doc = child->GetDocument();
        if (auto* view = qobject_cast<CQV7411N_NewFrameView*>(child->GetActiveView())) {
            CCurveViewWidget* curve = view->GetCurve();
            if (curve == nullptr || curve == sender)
                continue;
            const CCurveViewModel& model = curve->Model();
            if (model.m_nShowGraphType != 3) {
                if (curve->Model().SetCursorPosition(absolute))
                    curve->Invalidate();
            } else if (model.m_STRealViewOption.nAutoDistribution != 0) {
                doc->m_nScreenDataLeft = absolute;
                view->ReloadDataWindow();
            }
        } else if (auto* table = qobject_cast<CTableView*>(child->GetActiveView())) {
            doc->m_nScreenDataLeft = absolute;
            table->ReloadDataWindow();
        }
    }
}

// Runs for each new sample set; a null counter array does nothing. For each curve view,
// CurveFeedAt turns the run position, block size and graph type into a step that says how the view
// takes the new values.
void CMainFrame::FeedCurveViews(const std::int32_t* counters, bool senderDraws) {
    if (counters == nullptr)
        return;
    CSamplingControl& sampling = *m_pSampling;
    const int blockSize = GetAnalysisBlockSize();
    const std::map<int, float>& virtualValues = sampling.GetVirtualResults();
    // The acquisition writes the current converted set under this lock.
    std::lock_guard<platform::CriticalSection> lock(g_csData);
    const int place = SetPlaceInRun(counters);
    const std::vector<CCurveViewWidget*> views = CCurveViewWidget::CurveViews();
    for (CCurveViewWidget* view : views) {
        CCurveViewModel& model = view->Model();
        // A view that is not live, or the first set of a run (counters[0] of 0 or 1), starts
        // afresh. For example, counters[0] == 1 gives runStart true, and the step is computed with
        // a point count of 0.
        const bool runStart = !view->IsLive() || counters[0] <= 1;
        // A view prepared afresh shows nothing yet.
        const CurveFeedStep step = CurveFeedAt(place, blockSize, model.m_nShowGraphType, senderDraws,
                                               model.m_nFirstSample, runStart ? 0 : model.PointCount());
        // A fresh start resets the view's sample interval and buffers for this block size.
        if (runStart) {
            model.m_fSampleInterval = float(GetSampleTimeStep(m_project.m_SampleSettings));
            view->PrepareForSampling(blockSize);
            // Once the run ends the view shows the stored run.
            if (auto* curve = qobject_cast<CQV7411N_NewFrameView*>(view->parentWidget()))
                if (CQV7411N_NewFrameDoc* doc = curve->GetDocument())
                    doc->SetStoredData(true);
        }
        // Stored so that the next call passes this batch start back to CurveFeedAt.
        model.m_nFirstSample = step.nBatchStart;
        view->SetVirtualChannelValues(virtualValues);
        // On the append path, only the new values are added and the whole view repaints; point
        // count, gap and partial drawing are skipped.
        if (step.bAppend) {
            view->AppendRealTimeData(1, 0, sampling.GetValueBuffer(), nullptr);
            view->Invalidate();
            continue;
        }
        // The point count is set before the gap is cleared, and the gap is cleared only when it is
        // non-empty. Then the new values are appended, the view is fully repainted if the step
        // asks for an erase, and the step's range is drawn.
        model.SetPointCount(step.nPointCount);
        if (step.nGapTo > step.nGapFrom)
            model.ClearPoints(step.nGapFrom, step.nGapTo);
        view->AppendRealTimeData(1, 0, sampling.GetValueBuffer(), nullptr);
        if (step.bRepaintErase)
            view->Invalidate();
        if (step.bDraw)
            view->DrawNewPoints(step.nDrawFrom, step.nDrawTo);
    }
}

// Every curve view draws the same rows; no model is changed and no lock is taken.
void CMainFrame::MarkCurveRows(int from, int to) {
    for (CCurveViewWidget* view : CCurveViewWidget::CurveViews())
        view->DrawNewPoints(from, to);
}

// Gives each button on toolbar 1 whose default action is graph properties a drop-down menu owned
// by that button. Nothing happens if that toolbar is missing.
void CMainFrame::InstallGraphBarPopup() {
    QToolBar* bar = GetToolBar(1);
    if (bar == nullptr)
        return;
    for (auto* button : bar->findChildren<QToolButton*>()) {
        if (button->defaultAction() != GetAction(ID_GRAPH_PROPERTIES))
            continue;
        auto* menu = new QMenu(button);
        button->setMenu(menu);
        // The active curve or history view's cursor popup, built afresh each time it opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // Cleared on each opening so no actions from the last view remain. An active curve
            // view is asked before an active history view.
            menu->clear();
            QMenu* popup = nullptr;
            if (CQV7411N_NewFrameView* view = GetActiveCurveView())
                popup = view->GetCurve()->BuildCursorMenu(menu);
            else if (CHistoryViewWidget* history = GetActiveHistoryView())
                popup = history->BuildCursorMenu(menu);
            if (popup == nullptr)
                return;
            // The popup's actions are copied into the button's menu; with no popup the menu stays
            // empty.
            for (QAction* action : popup->actions())
                menu->addAction(action);
        });
    }
}
