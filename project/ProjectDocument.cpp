// The data window of a document: moving it, its command states, its layout
// keys and the window title.
#include "project/ProjectDocument.h"

#include "model/ChannelNaming.h"
#include "model/ChannelRecords.h"
#include "model/ProjectState.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr int PROJECT_HAS_DATA_MIN_STATE = 2;

// Project states from 2 upward are taken to hold stored sets.
bool ProjectHoldsData(int state) {
    return state >= PROJECT_HAS_DATA_MIN_STATE;
}

// The samples a history or curve window shows from its first one on: what
// it showed, or its whole window where a reset cut that to none (a window
// whose project total was cleared, before the sets came back or a run
// filled it live).
int ShownOrWhole(int shown, int window) {
    // Zero or fewer shown samples fall back to the window's wanted size: ShownOrWhole(0, 256) is
    // 256.
    return shown > 0 ? shown : window;
}

// Halving never goes below 2: 256 gives 128, and both 5 and 3 give 2.
int HalveWanted(int wanted) {
    return std::max(wanted / 2, 2);
}

} // namespace

// Kind 7 and any unlisted kind get no suffix.
std::string TableKindSuffix(int kind) {
    switch (kind) {
    case 0:
        return "_平衡状态";
    case 1:
        return "_平衡结果";
    case 2:
        return "_测量数据";
    case 3:
        return "_应变花";
    case 4:
        return "_历史数据";
    case 5:
        return "_数字量";
    case 6:
        return "_诊断结果";
    case 8:
        return "_焊接残余应力";
    default:
        return "";
    }
}

CQV7411N_NewFrameDoc::CQV7411N_NewFrameDoc(IDocumentHost* host, int viewType, IDocumentView* view)
    : m_pHost(host), m_pView(view), m_nViewType(viewType) {}

// A negative layout index, or the host opening a view window itself, means the window does not
// come from a saved layout.
bool CQV7411N_NewFrameDoc::IsOpenedByCommand(int layoutIndex) const {
    return layoutIndex < 0 || m_pHost->IsOpeningViewWindow();
}

// The window is reset before any layout state is loaded over it. A window opened by command during
// a run is marked as holding no stored data; otherwise m_bStoredData keeps its value.
void CQV7411N_NewFrameDoc::OnNewDocument(int layoutIndex) {
    ResetDataWindow();
    if (IsOpenedByCommand(layoutIndex)) {
        if (m_pHost->IsRunActive()) {
            m_bStoredData = false;
        }
    } else {
        LoadViewState(m_pHost->GetDocumentLayoutFile(), layoutIndex);
    }
    m_strPathName.clear();
    UpdateTitle();
}

void CQV7411N_NewFrameDoc::OnOpenDocument(const std::string& path, int layoutIndex) {
    ResetDataWindow();
    // Without stored data the total stays at the block size set by the reset.
    const bool holdsData = ProjectHoldsData(m_pHost->GetProjectState());
    m_bStoredData = holdsData;
    if (holdsData) {
        m_nTotal = m_pHost->GetTotalDataCount();
        // The total is set first, so the clamp inside LoadViewState bounds the window by the real
        // total.
        if (!IsOpenedByCommand(layoutIndex)) {
            LoadViewState(m_pHost->GetDocumentLayoutFile(), layoutIndex);
        }
        // Cuts the shown count to what is left after the first sample: total 100, left 90 and
        // actual 256 give 10.
        m_nNowDataCount = std::max(0, std::min(m_nNowDataCount, m_nTotal - m_nScreenDataLeft));
    }
    m_strPathName = path;
    UpdateTitle();
}

void CQV7411N_NewFrameDoc::ResetDataWindow() {
    const int n = m_pHost->GetAnalysisBlockSize();
    m_nScreenDataLeft = 0;
    m_nTotal = n;
    m_nScreenDataCount = n;
    m_nNowDataCount = n;
    m_nBlockSize = n;
    // The spectral line count is 1 plus 0.390625 of the block, truncated: a block of 1024 gives 1
    // + 400 = 401.
    m_nSpectralLines = 1 + static_cast<int>(n * 0.390625);
}

// The members are set before the view reloads, because the view reads the new window; the status
// bar follows.
void CQV7411N_NewFrameDoc::SetViewDataWindow(int left, int wanted, int actual) {
    m_nScreenDataLeft = left;
    m_nScreenDataCount = wanted;
    m_nNowDataCount = actual;
    if (m_pView != nullptr) {
        m_pView->ReloadDataWindow();
    }
    ShowDataCount();
}

void CQV7411N_NewFrameDoc::ShowDataCount() const {
    const bool batchKind = m_nViewType == VIEW_TYPE_TABLE || m_nViewType == VIEW_TYPE_BAR;
    // A table or bar window shows the 1-based position of its set; other windows show how many
    // samples they show.
    ShowDataCount(batchKind ? m_nScreenDataLeft + 1 : m_nNowDataCount);
}

void CQV7411N_NewFrameDoc::ShowDataCount(int count) const {
    m_pHost->ShowDataCountInStatusBar(m_nViewType, count, m_nTotal, false);
}

bool CQV7411N_NewFrameDoc::IsHistoryOrCurve() const {
    return m_nViewType == VIEW_TYPE_HISTORY || m_nViewType == VIEW_TYPE_CURVE;
}

bool CQV7411N_NewFrameDoc::IsDistribution() const {
    return m_nViewType == VIEW_TYPE_CURVE && m_nShowGraphType == CURVE_DISPLAY_DISTRIBUTION;
}

bool CQV7411N_NewFrameDoc::IsRealTimeCurve() const {
    return m_nViewType == VIEW_TYPE_CURVE && m_nShowGraphType != CURVE_DISPLAY_DISTRIBUTION;
}

// Shown samples run from the first one to the end of the total: total 100, left 95 and wanted 10
// give 5.
int CQV7411N_NewFrameDoc::ClampActual(int wanted) const {
    return std::max(0, std::min(wanted, m_nTotal - m_nScreenDataLeft));
}

bool CQV7411N_NewFrameDoc::IsCommandEnabled(int id) const {
    const bool idle = !m_pHost->IsRunActive();
    const bool stored = m_bStoredData;
    const int left = m_nScreenDataLeft;
    const int wanted = m_nScreenDataCount;
    const int actual = m_nNowDataCount;
    // History, bar and real-time curve windows must show at least two samples before they may step
    // forward.
    const bool needsTwo =
        m_nViewType == VIEW_TYPE_HISTORY || m_nViewType == VIEW_TYPE_BAR || IsRealTimeCurve();
    // Without a project a window holds no samples to step through, whatever
    // its reset window says.
    const bool project = m_pHost->GetProjectState() != PROJECT_NONE;
    // left < total - 1 means a later sample exists to step to.
    const bool forwardOk = project && left < m_nTotal - 1 && idle && (!needsTwo || actual >= 2);
    // A history window needs at least 3 wanted samples to zoom; a distribution curve may always
    // zoom.
    const bool zoomOk = (m_nViewType == VIEW_TYPE_HISTORY && wanted >= 3) || IsDistribution();
    const bool xy = m_nViewType == VIEW_TYPE_CURVE && m_nShowGraphType == CURVE_DISPLAY_XY;
    switch (id) {
    case ID_DATA_NEXT_BLOCK:
        // Paging forward a block needs samples beyond the window's end.
        return IsHistoryOrCurve() && left + wanted < m_nTotal && stored && idle;
    case ID_DATA_PREV_BLOCK:
        return IsHistoryOrCurve() && left > 0 && stored && idle;
    case ID_DATA_PREV_BATCH:
    case ID_DATA_FIRST:
        return left > 0 && stored && idle;
    case ID_DATA_NEXT_BATCH:
        return forwardOk;
    case ID_DATA_LAST:
        // A curve may jump to the end without stored data; other windows need it.
        return forwardOk && (m_nViewType == VIEW_TYPE_CURVE || stored);
    case ID_DATA_LOCATE:
    case ID_DELETE_CURRENT_DATA:
    case ID_DATA_CORRECT:
        return stored && idle;
    case ID_ZOOM_IN_X:
    case ID_ZOOM_OUT_X:
        return zoomOk && idle;
    case ID_XY_MORE_DATA:
        return xy && left + actual < m_nTotal && stored && idle;
    case ID_XY_LESS_DATA:
        return xy && wanted >= 3 && stored && idle;
    case ID_RESTORE_DEFAULT:
        return IsHistoryOrCurve() && stored && idle;
    case ID_GRAPH_PROPERTIES:
        return true;
    default:
        return false;
    }
}

// The enabled state is checked again, so a command that has gone stale since the menu was drawn is
// refused.
bool CQV7411N_NewFrameDoc::OnCommand(int id) {
    if (!IsCommandEnabled(id)) {
        return false;
    }
    ApplyCommand(id);
    return true;
}

void CQV7411N_NewFrameDoc::ApplyCommand(int id) {
    int left = m_nScreenDataLeft;
    int wanted = m_nScreenDataCount;
    int actual = m_nNowDataCount;
    // clamp captures left by reference, so it uses the left each case has just moved to.
    const auto clamp = [&](int w) { return std::max(0, std::min(w, m_nTotal - left)); };
    switch (id) {
    case ID_DATA_NEXT_BLOCK:
        left += wanted;
        // A distribution curve keeps its shown count when paging forward.
        if (!IsDistribution()) {
            actual = clamp(wanted);
        }
        break;
    case ID_DATA_PREV_BLOCK:
        left = std::max(0, left - wanted);
        actual = clamp(wanted);
        break;
    case ID_DATA_PREV_BATCH:
        // At the end, stepping back makes room for one more sample: total 100, left 95, actual 5
        // becomes left 94, actual 6.
        if (IsHistoryOrCurve() && left + actual == m_nTotal) {
            ++actual;
        }
        left = std::max(0, left - 1);
        break;
    case ID_DATA_NEXT_BATCH:
        ++left;
        // Stepping past the end shows one fewer: total 100, left 95, actual 5 becomes left 96,
        // actual 4.
        if (IsHistoryOrCurve() && left + actual > m_nTotal) {
            --actual;
        }
        break;
    case ID_DATA_FIRST:
        left = 0;
        if (IsHistoryOrCurve()) {
            actual = std::min(wanted, m_nTotal);
        }
        break;
    case ID_DATA_LAST:
        left = std::max(0, m_nTotal - 1);
        if (IsHistoryOrCurve()) {
            // A history or curve window jumping to the last sample shows just that one.
            actual = 1;
        }
        break;
    case ID_ZOOM_IN_X:
    case ID_ZOOM_OUT_X:
        if (IsDistribution()) {
            if (m_pView != nullptr) {
                m_pView->ZoomDistribution(id == ID_ZOOM_IN_X);
            }
            return;
        }
        // Zooming in halves the wanted count, with a floor of 2; zooming out doubles it. The shown
        // count is then cut to what remains.
        wanted = id == ID_ZOOM_IN_X ? HalveWanted(wanted) : wanted * 2;
        actual = clamp(wanted);
        break;
    case ID_XY_MORE_DATA:
        // Doubling has no cap, but the shown count is still cut to the samples left.
        wanted *= 2;
        actual = clamp(wanted);
        break;
    case ID_XY_LESS_DATA:
        wanted = HalveWanted(wanted);
        actual = clamp(wanted);
        break;
    case ID_DATA_LOCATE:
        // The commands from here on change no window, so they return before SetViewDataWindow.
        m_pHost->ToggleDataLocateBar();
        return;
    case ID_RESTORE_DEFAULT:
        if (m_pView != nullptr) {
            m_pView->RestoreDefaultWindow();
        }
        return;
    case ID_DELETE_CURRENT_DATA:
        // Deletes the sample at the window's first position.
        m_pHost->DeleteStoredSample(m_nScreenDataLeft);
        return;
    case ID_DATA_CORRECT:
        if (m_pView != nullptr && IsHistoryOrCurve()) {
            m_pView->OpenDataCorrection();
        }
        return;
    case ID_GRAPH_PROPERTIES:
        if (m_pView != nullptr) {
            m_pView->OpenPropertySheet();
        }
        return;
    default:
        return;
    }
    // A table or bar window shows one set at a time: its count only bounds
    // how far it may page, so a move takes the window's size again, cut to
    // the total. A window once cut to one set at the run's end would
    // otherwise never page forward again.
    if (!IsHistoryOrCurve() &&
        (id == ID_DATA_FIRST || id == ID_DATA_PREV_BATCH || id == ID_DATA_NEXT_BATCH || id == ID_DATA_LAST)) {
        actual = clamp(wanted);
    }
    SetViewDataWindow(left, wanted, actual);
}

void CQV7411N_NewFrameDoc::LocateData(int position, bool sync) {
    // This window moves first; other windows follow only when sync asks for it.
    MoveToSample(position);
    if (sync) {
        m_pHost->LocateOtherViews(this, position);
    }
}

void CQV7411N_NewFrameDoc::MoveToSample(int position) {
    // The position is kept within 0 to total - 1: 150 with a total of 100 gives 99.
    const int left = std::max(0, std::min(position, m_nTotal - 1));
    // ClampActual reads the member, so the new left must be stored before the call.
    m_nScreenDataLeft = left;
    SetViewDataWindow(left, m_nScreenDataCount,
                      ClampActual(IsHistoryOrCurve() ? ShownOrWhole(m_nNowDataCount, m_nScreenDataCount)
                                                     : m_nScreenDataCount));
}

void CQV7411N_NewFrameDoc::SyncViewsToSample(int sample) {
    // Only a history window syncs the other windows, and only while no run is active.
    if (m_nViewType == VIEW_TYPE_HISTORY && !m_pHost->IsRunActive()) {
        m_pHost->SyncViewsToSample(sample);
    }
}

// An out-of-range channel is ignored. With slope 2, offset 1, k 3 and b 4, the new offset is 7 and
// the new slope 6.
void CQV7411N_NewFrameDoc::ApplyDataCorrection(int channel, float k, float b) {
    if (channel < 0 || channel >= MAX_CHANNEL_COUNT) {
        return;
    }
    ChannelParamRecord& record = g_ChannelParams[channel];
    // Y = k·(slope·X + offset) + b: the offset is scaled with the values.
    record.fCorrectionOffset = k * record.fCorrectionOffset + b;
    record.fCorrectionSlope *= k;
    record.bCorrected = 1;
    m_pHost->RefreshAllViews();
}

// The section is a per-type prefix and the index: a curve at 0 gives "RealView0"; an unknown type
// gives just the index.
std::string CQV7411N_NewFrameDoc::ViewStateSection(int viewType, int index) {
    const char* prefix = "";
    switch (viewType) {
    case VIEW_TYPE_HISTORY:
        prefix = "HistoryView";
        break;
    case VIEW_TYPE_CURVE:
        prefix = "RealView";
        break;
    case VIEW_TYPE_TABLE:
        prefix = "TableView";
        break;
    case VIEW_TYPE_BAR:
        prefix = "BarIndicatorView";
        break;
    default:
        break;
    }
    return platform::Format("%s%d", prefix, index);
}

// Writes to the same section LoadViewState reads, keyed by view type and layout index.
void CQV7411N_NewFrameDoc::SaveViewState(const std::string& layoutFile, int index) const {
    const std::string s = ViewStateSection(m_nViewType, index);
    const auto write = [&](const char* key, int value) {
        platform::WritePrivateProfileString(s, key, platform::Format("%d", value), layoutFile);
    };
    write("m_nShowGraphType", m_nShowGraphType);
    write("m_nScreenDataLeft", m_nScreenDataLeft);
    write("m_nScreenDataCount", m_nScreenDataCount);
    // A window emptied by a reset is kept as the window it was.
    write("m_nNowDataCount",
          IsHistoryOrCurve() ? ShownOrWhole(m_nNowDataCount, m_nScreenDataCount) : m_nNowDataCount);
}

void CQV7411N_NewFrameDoc::LoadViewState(const std::string& layoutFile, int index) {
    const std::string s = ViewStateSection(m_nViewType, index);
    // Missing keys give graph type 1, left 0 and 256 samples wanted and shown.
    m_nShowGraphType = platform::GetPrivateProfileInt(s, "m_nShowGraphType", 1, layoutFile);
    m_nScreenDataLeft = platform::GetPrivateProfileInt(s, "m_nScreenDataLeft", 0, layoutFile);
    m_nScreenDataCount = platform::GetPrivateProfileInt(s, "m_nScreenDataCount", 256, layoutFile);
    m_nNowDataCount = platform::GetPrivateProfileInt(s, "m_nNowDataCount", 256, layoutFile);
    // The clamp uses the current m_nTotal, so the total must be set before this call.
    ClampWindowToTotal();
}

void CQV7411N_NewFrameDoc::ClampWindowToTotal() {
    // A total of 0 gives min(left, -1), which max raises back to 0.
    m_nScreenDataLeft = std::max(0, std::min(m_nScreenDataLeft, m_nTotal - 1));
    m_nScreenDataCount = std::max(m_nScreenDataCount, 1);
    // A layout written with a window emptied by a reset shows its window.
    m_nNowDataCount =
        ClampActual(IsHistoryOrCurve() ? ShownOrWhole(m_nNowDataCount, m_nScreenDataCount) : m_nNowDataCount);
}

std::string CQV7411N_NewFrameDoc::BuildTitle() const {
    std::string title;
    const int state = m_pHost->GetProjectState();
    // A window without a project (one taken back after its run) reads as
    // every window does before a project is opened: no empty brackets.
    const std::string project = m_pHost->GetProjectName();
    // The project name is bracketed only when it is not empty and the window holds stored data or
    // the project state is 1 to 3.
    if ((m_bStoredData || (state >= 1 && state <= 3)) && !project.empty()) {
        title = "[" + project + "]";
    }
    switch (m_nViewType) {
    case VIEW_TYPE_HISTORY:
        return title + "历史曲线";
    case VIEW_TYPE_TABLE:
        return title + "表格数据" + TableKindSuffix(m_nShowGraphType);
    case VIEW_TYPE_BAR:
        return title + "棒图";
    case VIEW_TYPE_CURVE:
        break;
    default:
        return title + "未知视图类型";
    }
    if (m_nShowGraphType == CURVE_DISPLAY_DISTRIBUTION) {
        return title + "分布曲线";
    }
    title += "实时曲线";
    // Without a view there are no signals, so the title ends at the curve label.
    const std::vector<TitleSignal> signals =
        m_pView != nullptr ? m_pView->GetTitleSignals() : std::vector<TitleSignal>();
    for (const TitleSignal& s : signals) {
        switch (s.kind) {
        case TitleSignal::Channel:
            title += " " + FormatChannelName(s.id);
            break;
        case TitleSignal::Virtual:
            // Virtual channels are numbered from 1: id kFirstVirtualChannel gives "_虚拟Ch1".
            // Digital channels are numbered the same way.
            title += platform::Format("_虚拟Ch%d", s.id - (kFirstVirtualChannel - 1));
            break;
        case TitleSignal::Digital:
            title += platform::Format("_数字Ch%d", s.id - (kFirstDigitalChannel - 1));
            break;
        case TitleSignal::Rosette:
            title += platform::Format("应变花组_%d:%s  ", s.id, s.name.c_str());
            break;
        case TitleSignal::ResidualStress:
            title += platform::Format("残余应力组_%d:%s  ", s.id, s.name.c_str());
            break;
        }
    }
    return title;
}

// The title is built and returned even when no view exists to show it.
std::string CQV7411N_NewFrameDoc::UpdateTitle() {
    const std::string title = BuildTitle();
    if (m_pView != nullptr) {
        m_pView->SetTitle(title);
    }
    return title;
}
