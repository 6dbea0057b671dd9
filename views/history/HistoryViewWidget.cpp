// The history view window: painting, scrolling, input and commands over
// the history model.
#include "views/history/HistoryViewWidget.h"

#include "model/AppSettings.h"
#include "model/CaseSampleBlock.h"
#include "model/RunFlags.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "views/curve/ChannelPanelPainter.h"
#include "views/curve/CurveViewWidget.h"
#include "views/curve/CurveWorldFromApp.h"
#include "views/curve/MarkerDrawer.h"
#include "views/curve/StoredCursorEdit.h"
#include "views/history/PropHistoryViewSheet.h"
#include "views/history/ShowInfoView.h"
#include "views/shared/EnvelopePainter.h"
#include "views/shared/GraphPaintTools.h"
#include "views/shared/PrintedWindows.h"
#include "views/shared/QVBitmap.h"
#include "views/shared/StoredDataSave.h"
#include "views/shared/ViewMenu.h"
#include "views/shared/ViewRegistry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

using Registry = ViewRegistry<CHistoryViewWidget>;

// Builds the rectangle from its two corner points, so the right and bottom edges count as pixels
// inside it. Callers that clip to a band or plot widen it by one with adjusted(0, 0, 1, 1), so the
// edge line itself is drawn too.
QRect ToQRect(const PlotRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// The context menu's entries in display order. The entries with id 0 and no text sit between the
// cursor, scale, edit, save and print groups.
const ViewMenuItem kContextItems[] = {
    {ID_SINGLE_CURSOR, "单光标(&O)"},
    {ID_DOUBLE_CURSOR, "双光标(&T)"},
    {ID_PEAK_CURSOR, "峰值光标(&P)"},
    {ID_CURSOR_SYNC, "光标同步(&S)"},
    {ID_DATA_SYNC, "数据同步(&Y)"},
    {0, nullptr},
    {ID_ZOOM_IN_Y, "纵向放大(&V)"},
    {ID_ZOOM_OUT_Y, "纵向缩小(&W)"},
    {ID_AUTO_SCALE, "自动刻度(&A)"},
    {ID_SHOW_SPLIT, "显示拆分(&L)"},
    {ID_CURVE_PROPERTIES, "图形属性(&G)"},
    {0, nullptr},
    {ID_EDIT_DATA, "数据编辑(&D)"},
    {0, nullptr},
    {ID_SAVE_AS_TEXT, "另存为文本(&T)"},
    {ID_SAVE_AS_EXCEL, "另存为Excel文件"},
    {ID_SAVE_AS_MATLAB, "另存为Matlab文件"},
    {ID_SAVE_AS_BITMAP, "另存为位图(&B)"},
    {0, nullptr},
    {ID_CURVE_PRINT, "打印(&P)..."},
    {ID_CURVE_PRINT_PREVIEW, "打印预览(&V)"},
};

// The cursor menu reuses the first four context entries, with the same ids and texts, so both
// menus run the same commands.
const ViewMenuItem kCursorItems[] = {
    {ID_SINGLE_CURSOR, "单光标(&O)"},
    {ID_DOUBLE_CURSOR, "双光标(&T)"},
    {ID_PEAK_CURSOR, "峰值光标(&P)"},
    {ID_CURSOR_SYNC, "光标同步(&S)"},
};

// Wires a menu to the view. Each entry's enabled and checked state is asked of IsCommandEnabled
// and IsCommandChecked, and choosing an entry runs OnCommand with its id.
QMenu* BuildMenu(CHistoryViewWidget* view, QWidget* parent, const ViewMenuItem* items, std::size_t count) {
    ViewMenuCommands commands;
    commands.isEnabled = [view](int id) { return view->IsCommandEnabled(id); };
    // Seven ids are marked as switches: the three cursor types, the two synchronisations, auto
    // scale and the split column. Every other entry is a plain action.
    commands.isSwitch = [](int id) {
        return id == ID_SINGLE_CURSOR || id == ID_DOUBLE_CURSOR || id == ID_PEAK_CURSOR ||
               id == ID_CURSOR_SYNC || id == ID_DATA_SYNC || id == ID_AUTO_SCALE || id == ID_SHOW_SPLIT;
    };
    commands.isChecked = [view](int id) { return view->IsCommandChecked(id); };
    commands.run = [view](int id) { view->OnCommand(id); };
    return BuildViewMenu(parent, view, items, count, commands);
}

} // namespace

// Returns null once the registry already holds kMaxHistoryViews views, so every caller has to
// check the result before using it.
CHistoryViewWidget* CHistoryViewWidget::Create(QWidget* parent) {
    if (Registry::IsFull(kMaxHistoryViews))
        return nullptr;
    return new CHistoryViewWidget(parent);
}

const std::vector<CHistoryViewWidget*>& CHistoryViewWidget::HistoryViews() {
    return Registry::List();
}

// Registers the view at once, so HistoryViews lists it from here on. The painter takes the model's
// options before any layout measures text in their fonts.
CHistoryViewWidget::CHistoryViewWidget(QWidget* parent)
    : QWidget(parent), m_pPainter(std::make_unique<CChannelPanelPainter>()),
      m_pScroll(new QScrollBar(Qt::Vertical, this)) {
    setObjectName("HistoryView");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    Registry::Add(this);
    // The default world source reads the application's tables; an owner may replace it before
    // InitialUpdate.
    fillWorld = [](CurveWorld& world) { FillCurveWorldFromAppTables(world); };
    m_pPainter->TakeOptions(m_model.m_Options);
    m_exportOptions.nDataRange = 0;
    // A scroll bar move reaches the model through ScrollTo. AfterChange(true) runs only when the
    // page really moved, and it reloads stored data for the bands' new channels.
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_model.ScrollTo(value))
            return;
        AfterChange(true);
    });
    // The buffers start at the model's default window, so the view can lay out and paint before
    // InitialUpdate sizes them for a run.
    m_model.AllocBuffers();
}

// Leaves the registry first, so no later loop over HistoryViews reaches a view whose buffers are
// already freed.
CHistoryViewWidget::~CHistoryViewWidget() {
    Unregister();
    m_model.FreeBuffers();
}

void CHistoryViewWidget::Unregister() {
    Registry::Remove(this);
}

// ------------------------------------------------------- frame and document

void CHistoryViewWidget::RefreshRunFlags() {
    // Reads the run flags from the global atomics. The stored total comes from m_world, so it is
    // only as current as the last RefreshWorld.
    m_model.m_bSampling = g_bSampling.load() != 0;
    m_model.m_bPaused = g_bSamplePaused.load() != 0;
    m_model.m_nStoredTotal = m_world.nStoredCount;
}

// The world is filled before the run flags are refreshed, because m_nStoredTotal is copied out of
// it.
void CHistoryViewWidget::RefreshWorld() {
    if (fillWorld)
        fillWorld(m_world);
    RefreshRunFlags();
}

void CHistoryViewWidget::InitialUpdate() {
    RefreshWorld();
    // Only a window a window command opens takes the defaults; one the
    // layout brings back keeps its own options.
    if (defaultsFile && openedByCommand && openedByCommand()) {
        const std::string file = defaultsFile();
        // Every band shows the range the defaults were saved with.
        if (!file.empty() && platform::FileExists(file) &&
            m_model.m_Options.Load(file, "HistoryView", CGraphDisplayOptions::kNoIndex) != 0) {
            m_model.m_fltOldCoordYMax = m_model.m_Options.m_fYmax;
            m_model.m_fltOldCoordYMin = m_model.m_Options.m_fYmin;
        }
    }
    CHistoryViewModel& m = m_model;
    // A stored run that is not being sampled: the cursors are clamped against the new window and
    // the stored total before the data is loaded into the buffers.
    if (!m.m_bSampling && m_world.HoldsData()) {
        m.UseMeasChannelList(m_world);
        m.m_bStoredData = true;
        m.AllocBuffers();
        m.ClampCursors();
        m.LoadCurveData(m_world);
    } else {
        // A live run or no data: only the channel list and empty buffers are set, and the samples
        // come later through ReceiveData.
        m.UseMeasChannelList(m_world);
        m.AllocBuffers();
    }
    // false: the stored data was already loaded above, so the change only lays out and repaints.
    AfterChange(false);
}

// While a live run is shown this returns without touching the window. m_bLive drops as soon as
// sampling has stopped, so the first call after a run takes the document's window.
void CHistoryViewWidget::SyncWithDocument(int first, int windowCount, int validCount, bool storedData) {
    CHistoryViewModel& m = m_model;
    RefreshRunFlags();
    m.m_bStoredData = storedData;
    if (m_bLive && !m.m_bSampling)
        m_bLive = false;
    if (m_bLive)
        return;
    m.m_nFirstSample = std::max(first, 0);
    // The window holds 1 .. 16,777,216 samples. For example, windowCount 0 with validCount 5 gives
    // a window of 1 with 1 valid point. The buffers are made anew only when the size changed or
    // none exist.
    const int window = std::clamp(windowCount, 1, 1 << 24);
    if (window != m.m_nWindowCount || !m.HasBuffers()) {
        m.m_nWindowCount = window;
        m.AllocBuffers();
    }
    m.m_nValidCount = std::clamp(validCount, 0, window);
    m.ClampCursors();
    // The envelopes are rebuilt from the new window at the next paint.
    m_bEnvelopesDirty = true;
}

// Repaints and refreshes the column even when loading fails; the model's result is returned to the
// caller unchanged.
bool CHistoryViewWidget::LoadCurveData() {
    RefreshWorld();
    const bool ok = m_model.LoadCurveData(m_world);
    m_bEnvelopesDirty = true;
    SendInfoRows();
    Invalidate();
    return ok;
}

void CHistoryViewWidget::UseMeasChannelList() {
    RefreshWorld();
    m_model.UseMeasChannelList(m_world);
    // Relayout reassigns the new list's channels to the bands of the current page.
    Relayout();
    // The column names the bands' new channels at once, not at the next set.
    SendInfoRows();
}

void CHistoryViewWidget::ReloadChannels() {
    // The channel list is laid out twice here, once in UseMeasChannelList and again in
    // AfterChange, which also reloads a stored run.
    UseMeasChannelList();
    AfterChange(true);
}

// A band off the page changes nothing. A live view skips the reload, and a stored view reads the
// band's new channel at once.
void CHistoryViewWidget::SetBandChannel(int band, int channel) {
    if (!m_model.SetBandChannel(band, channel))
        return;
    // A live band takes its whole window with the next sample.
    AfterChange(!m_bLive);
}

// Resets the view for a new live run. The window takes `points` samples (at least 1), none of them
// valid yet, and the live span covers the whole window.
void CHistoryViewWidget::PrepareForSampling(int points) {
    RefreshWorld();
    CHistoryViewModel& m = m_model;
    // Data synchronisation is switched off, since there is no stored run to position the other
    // views at.
    m.m_bDataSync = false;
    m.m_bSampling = true;
    m.m_bStoredData = false;
    m.m_nFirstSample = 0;
    m.m_nWindowCount = std::max(points, 1);
    m.m_nValidCount = 0;
    m.m_nLiveSpan = m.m_nWindowCount;
    m.UseMeasChannelList(m_world);
    m.AllocBuffers();
    // A point no sample has reached holds no value, whatever an earlier run left.
    for (HistoryBand& band : m.m_Bands)
        std::fill(band.series.m_Values.begin(), band.series.m_Values.end(), kNoValue);
    m.ResetCursors();
    m_bLive = true;
    // The envelopes hold none of the new run's points, so the first step cannot extend them and
    // builds them all.
    m_nEnvelopePoints = 0;
    // The next step copies every point into the new buffers.
    m_bBandsChanged = true;
    Relayout();
    Invalidate();
}

// Returns the valid count the model reports. After a change of bands, a kind 2 step with arrays
// copies from point 0 instead of `from`, and the flag is cleared only by such a step.
int CHistoryViewWidget::ReceiveData(int kind, int count, const float* set, const float* const* arrays,
                                    int from, const std::int64_t* pointSets) {
    RefreshRunFlags();
    // Bands that took other channels since the last sample copy their whole window.
    if (m_bBandsChanged && kind == 2 && arrays != nullptr) {
        from = 0;
        m_bBandsChanged = false;
    }
    const int valid = m_model.ReceiveData(kind, count, set, arrays, m_world.setPosition, from);
    // Only kind 2 carries point moments. The points from `from` up to the valid count are placed
    // anew, and the earlier points keep their place.
    if (kind == 2 && pointSets != nullptr)
        m_model.PlacePoints(pointSets, valid, from);
    SendInfoRows();
    return valid;
}

// A span below 1 is stored as 1. A call with the stored span does nothing, so repeated steps
// repaint only when the axis end moved.
void CHistoryViewWidget::SetLiveSpan(int span) {
    if (span != m_model.m_nLiveSpan) {
        m_model.m_nLiveSpan = std::max(span, 1);
        // The points stand at their moments on the longer axis.
        RedrawAllPoints();
    }
}

// The order matters. Data and point moments come first, then the axis end, and then the stretch is
// drawn. A repaint flag marks the envelopes dirty, so DrawNewPoints then falls back to a full
// repaint.
void CHistoryViewWidget::ShowLiveStep(const CLiveHistoryFeed::Step& step, const float* const* buffers) {
    ReceiveData(2, step.nPoints, nullptr, buffers, step.nCopyFrom, step.pPointSets);
    SetLiveSpan(step.nAxisEnd);
    // A merge may leave as many points as before: not a stretch of new points.
    if (step.bRepaintErase || step.bRepaintNoErase)
        RedrawAllPoints();
    DrawNewPoints(step.nDrawFrom, step.nDrawTo);
}

void CHistoryViewWidget::RedrawAllPoints() {
    // Dirty envelopes make the next paint rebuild the cache in full rather than extend it.
    m_bEnvelopesDirty = true;
    Invalidate();
}

// Every path marks the cache dirty. A live view passes only the band area to m_repaint, while any
// other view repaints the whole widget.
void CHistoryViewWidget::Invalidate() {
    m_bCacheDirty = true;
    // A live step repaints the bands only: the whole window would repaint
    // the scroll bar over them too, ten times a second, though it has not
    // changed (its own changes repaint it). Its width as laid out: its size
    // hint asks the style at every sample.
    if (m_bLive)
        m_repaint.Request(QRect(0, 0, std::max(width() - m_pScroll->width(), 1), height()));
    else
        update();
}

// Extends the envelopes by the new points when that can be done. With 100 points in the envelopes
// (0..99), a step of 99..105 adds points 100..105, but a first index of 50 marks everything dirty
// and repaints it all.
void CHistoryViewWidget::DrawNewPoints(int first, int last) {
    CHistoryViewModel& m = m_model;
    // Points already in the envelopes changed (a new page, a merge, the
    // slot still filling): all anew at the next paint.
    if (m_bEnvelopesDirty || last < m_nEnvelopePoints - 1 || first < 0 || first < m_nEnvelopePoints - 1) {
        m_bEnvelopesDirty = true;
        Invalidate();
        return;
    }
    const int drawnUpTo = m_nEnvelopePoints - 1;
    // Points past the last valid one are not drawn: a last index of 300 with 256 valid points
    // stops at 255.
    const int to = std::min(last, m.m_nValidCount - 1);
    const int bands = std::clamp(m.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands);
    // The envelopes take the new points even while the picture waits for
    // its repaint, so a sample never costs more than its own points.
    for (int b = 0; b < bands; ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel >= 0)
            for (int i = m_nEnvelopePoints; i <= to; ++i)
                m_envelopes[std::size_t(b)].Add(band.series, i);
    }
    // The max keeps the count from shrinking when the clipped end lies before the points already
    // held.
    m_nEnvelopePoints = std::max(m_nEnvelopePoints, to + 1);
    // Auto scale (type 1) may move every band's range with a new point, and a dirty or resized
    // cache has to be painted whole, so these cases repaint everything.
    if (m.m_Options.m_nScareType == 1 || m_bCacheDirty || m_cache.size() != size()) {
        Invalidate();
        return;
    }
    // The new stretch goes onto the cached picture at the next paint, from
    // the last point drawn, whose line leads to the first new one: a step
    // of a live run paints its sets' points at once.
    if (m_nUndrawnFrom < 0)
        m_nUndrawnFrom = std::max(drawnUpTo, 0);
    m_nUndrawnTo = std::max(to, 0);
    QRect changed;
    for (int b = 0; b < bands; ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel < 0)
            continue;
        // The region runs one pixel beyond each end point and four more on each side. From x 200
        // to x 210 that gives a rectangle starting at 195 and 20 pixels wide, the band's full
        // height.
        const int fromX = band.series.IndexToX(std::max(drawnUpTo, 0)) - 1;
        const int toX = band.series.IndexToX(std::max(to, 0)) + 1;
        changed |=
            QRect(fromX - 4, band.rcBand.top, toX - fromX + 8, band.rcBand.bottom - band.rcBand.top + 1);
    }
    m_repaint.Request(changed);
}

// Paints only the stretch DrawNewPoints recorded onto the cached picture, clipped to each plot. It
// then clears the stretch, so the next paint does not draw it twice.
void CHistoryViewWidget::DrawUndrawnPoints() {
    if (m_nUndrawnFrom < 0)
        return;
    const CHistoryViewModel& m = m_model;
    QPainter painter(&m_cache);
    const CGraphDisplayOptions& o = m.m_Options;
    // All bands draw with the first line pen, matching PaintCurves, so the extended stretch looks
    // the same as the rebuilt curve.
    painter.setPen(PenFromStyle(o.m_PenStyle_Line[0], o.m_PenWidth_Line[0], o.m_Line[0]));
    for (int b = 0; b < std::clamp(m.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands); ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel < 0)
            continue;
        painter.save();
        painter.setClipRect(ToQRect(band.series.m_rcPlot));
        PaintEnvelope(painter, m_envelopes[std::size_t(b)], band.series,
                      band.series.IndexToX(m_nUndrawnFrom) - 1, band.series.IndexToX(m_nUndrawnTo) + 1);
        painter.restore();
    }
    m_nUndrawnFrom = m_nUndrawnTo = -1;
}

// ---------------------------------------------------------------- commands

bool CHistoryViewWidget::IsCommandEnabled(int id) const {
    const CHistoryViewModel& m = m_model;
    const bool sampling = g_bSampling.load() != 0;
    switch (id) {
    case ID_DATA_SYNC:
        return !sampling && m_world.HoldsData() && m_world.nStoredCount > 0;
    case ID_ZOOM_IN_Y:
    case ID_ZOOM_OUT_Y:
        return m.CanZoom();
    case ID_EDIT_DATA:
        // Editing needs no active run, data in the world, and a window that shows the stored run
        // rather than live samples.
        return !::IsRunActive() && m_world.HoldsData() && m.m_bStoredData;
    case ID_SAVE_AS_TEXT:
    case ID_SAVE_AS_EXCEL:
    case ID_SAVE_AS_MATLAB:
        return !sampling && m_world.HoldsData() && m_world.nStoredCount > 0;
    case ID_CURVE_PRINT:
    case ID_CURVE_PRINT_PREVIEW:
        return !sampling;
    case ID_SINGLE_CURSOR:
    case ID_DOUBLE_CURSOR:
    case ID_PEAK_CURSOR:
    case ID_CURSOR_SWITCH:
    case ID_CURSOR_SYNC:
    case ID_AUTO_SCALE:
    case ID_SHOW_SPLIT:
    case ID_CURVE_PROPERTIES:
    case ID_SAVE_AS_BITMAP:
        return true;
    default:
        return false;
    }
}

// The cursor types are 1 single, 2 double and 3 peak, with 0 for no cursor. Auto scale is checked
// when the scale type is 1.
bool CHistoryViewWidget::IsCommandChecked(int id) const {
    const CHistoryViewModel& m = m_model;
    switch (id) {
    case ID_SINGLE_CURSOR:
        return m.m_nCursorType == 1;
    case ID_DOUBLE_CURSOR:
        return m.m_nCursorType == 2;
    case ID_PEAK_CURSOR:
        return m.m_nCursorType == 3;
    case ID_CURSOR_SWITCH:
        return m.m_nCursorType != 0;
    case ID_CURSOR_SYNC:
        return m.m_bCursorSync;
    case ID_DATA_SYNC:
        return m.m_bDataSync;
    case ID_AUTO_SCALE:
        return m.m_Options.m_nScareType == 1;
    case ID_SHOW_SPLIT:
        return m.m_bShowCol;
    default:
        return false;
    }
}

// The world is refreshed first, so the enabled test sees current data; disabled and unknown ids
// return false. The cases that break fall through to the column and repaint at the end, while the
// cases that return do their own updating.
bool CHistoryViewWidget::OnCommand(int id) {
    RefreshWorld();
    if (!IsCommandEnabled(id))
        return false;
    CHistoryViewModel& m = m_model;
    switch (id) {
    case ID_SINGLE_CURSOR:
        m.ToggleCursorType(1);
        break;
    case ID_DOUBLE_CURSOR:
        m.ToggleCursorType(2);
        break;
    case ID_PEAK_CURSOR:
        m.ToggleCursorType(3);
        break;
    case ID_CURSOR_SWITCH:
        // The cursor switch turns no cursor into a single cursor. Any cursor type, double and peak
        // included, turns into none.
        m.m_nCursorType = m.m_nCursorType == 0 ? 1 : 0;
        break;
    case ID_CURSOR_SYNC:
        m.m_bCursorSync = !m.m_bCursorSync;
        break;
    case ID_DATA_SYNC:
        // Switching synchronisation on sends the current sample once; switching it off sends
        // nothing.
        m.m_bDataSync = !m.m_bDataSync;
        if (m.m_bDataSync && onSyncSample)
            onSyncSample(m.SyncSample());
        break;
    case ID_ZOOM_IN_Y:
    case ID_ZOOM_OUT_Y:
        // false: a zoom changes only the axis, so the layout and picture are remade without
        // reading stored data.
        m.ZoomY(id == ID_ZOOM_IN_Y);
        AfterChange(false);
        return true;
    case ID_AUTO_SCALE:
        m.ToggleAutoScale();
        AfterChange(false);
        return true;
    case ID_SHOW_SPLIT:
        ShowColumn(!m.m_bShowCol);
        return true;
    case ID_CURVE_PROPERTIES:
        ShowPropertySheet();
        return true;
    case ID_EDIT_DATA:
        OnEditData();
        return true;
    case ID_SAVE_AS_TEXT:
        OnExport(TableSaveKind::Text);
        return true;
    case ID_SAVE_AS_EXCEL:
        OnExport(TableSaveKind::Spreadsheet);
        return true;
    case ID_SAVE_AS_MATLAB:
        OnExport(TableSaveKind::Matlab);
        return true;
    case ID_SAVE_AS_BITMAP:
        OnSaveAsBitmap();
        return true;
    case ID_CURVE_PRINT:
    case ID_CURVE_PRINT_PREVIEW:
        OnPrint(id == ID_CURVE_PRINT_PREVIEW);
        return true;
    default:
        return false;
    }
    // Reached only by the cursor and synchronisation cases, whose changes show in the column and
    // in the cursors drawn over the cache.
    SendInfoRows();
    update();
    return true;
}

// A new menu is built on each call; contextMenuEvent makes it delete itself on close.
QMenu* CHistoryViewWidget::BuildContextMenu(QWidget* parent) {
    return BuildMenu(this, parent, kContextItems, std::size(kContextItems));
}

QMenu* CHistoryViewWidget::BuildCursorMenu(QWidget* parent) {
    return BuildMenu(this, parent, kCursorItems, std::size(kCursorItems));
}

// The owner shows or hides the column through onShowColumn. Rows are sent only when it is shown,
// because SendInfoRows checks m_bShowCol.
void CHistoryViewWidget::ShowColumn(bool show) {
    m_model.m_bShowCol = show;
    if (onShowColumn)
        onShowColumn(show);
    SendInfoRows();
}

// When the number of bands changed, a live view copies whole windows at its next step and a stored
// view reloads. The options are saved as defaults each time, so the next window opened by a
// command starts with them.
void CHistoryViewWidget::ApplySheet(const CGraphDisplayOptions& options, int isGrid, int bandsPerPage) {
    RefreshWorld();
    CHistoryViewModel& m = m_model;
    if (m.ApplySheet(options, isGrid, bandsPerPage, m_world)) {
        if (m_bLive)
            m_bEnvelopesDirty = m_bBandsChanged = true;
        else if (m.m_bStoredData && !m.m_bSampling)
            m.LoadCurveData(m_world);
    }
    if (defaultsFile) {
        const std::string file = defaultsFile();
        if (!file.empty())
            m.m_Options.Save(file, "HistoryView", CGraphDisplayOptions::kNoIndex);
    }
    AfterChange(false);
}

// Checked again here because OnEditData can be called directly. The edit works on the selected
// band's cursors, converted to absolute samples by adding the window's first sample.
void CHistoryViewWidget::OnEditData() {
    RefreshWorld();
    CHistoryViewModel& m = m_model;
    if (!m_world.HoldsData() || m.m_bSampling || !m.m_bStoredData)
        return;
    m.ClampCursors();
    const int band = std::clamp(m.m_nSelectedBand, 0, CHistoryViewModel::kMaxBands - 1);
    const HistoryBand& b = m.m_Bands[std::size_t(band)];
    if (b.nChannel < 0)
        return;
    StoredCursorEditRequest request;
    request.nCursorType = m.m_nCursorType;
    request.nChannel = b.nChannel;
    request.nFirst = m.m_nFirstSample + b.nCursor[0];
    // Only the double cursor gives a range; the other types edit the single sample under the first
    // cursor.
    request.nLast = m.m_nCursorType == 2 ? m.m_nFirstSample + b.nCursor[1] : request.nFirst;
    request.strX = FormatEditNumber(m.m_Options.m_nXPrecision, double(request.nFirst));
    request.strOldY = FormatEditNumber(m.m_Options.m_nYPrecision, double(b.series.GetValue(b.nCursor[0])));
    request.strDeleteQuestion = "此操作将删除指定范围内的数据! 是否进行此操作?";
    // The dialog sets the new stored count. If it stays negative, the stored count is left as it
    // was, and only the curves are reloaded.
    int count = -1;
    if (!RunStoredCursorEdit(this, m_world, request, runCursorEditDialog, count))
        return;
    // An owner that handles the changed run takes it over; without one, the view updates its own
    // stored count and reloads.
    if (onStoredRunChanged) {
        onStoredRunChanged(count);
    } else {
        if (count >= 0)
            m_world.nStoredCount = count;
        LoadCurveData();
    }
}

// Saves the cached picture with cursors, at the window's size. It is true only when SaveBmpFile
// returns 1.
bool CHistoryViewWidget::SaveBitmap(const std::string& path) {
    CQVBitmap bitmap;
    bitmap.SetImage(RenderImage());
    return bitmap.SaveBmpFile(path) == 1;
}

// `named` becomes true only when a path reached the save callback, so the message appears when no
// file name was obtained. A failed write after naming does not show it.
void CHistoryViewWidget::OnSaveAsBitmap() {
    if (prepareExport)
        prepareExport();
    bool named = false;
    RunSaveAsBitmap(
        this, askExportFileName,
        [this, &named](const std::string& path) {
            named = true;
            return SaveBitmap(path);
        },
        m_pExportContext);
    if (!named)
        platform::MessageBox("获取文件名失败!", g_strAppTitle,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CHistoryViewWidget::SaveLayout(const std::string& file, int index) const {
    m_model.SaveLayout(file, index);
}

void CHistoryViewWidget::LoadLayout(const std::string& file, int index) {
    // The channel list is refreshed before the layout section is read, so the section's band and
    // page settings meet the current list.
    RefreshWorld();
    m_model.UseMeasChannelList(m_world);
    m_model.LoadLayout(file, index);
    // The painter takes the loaded options before Relayout measures text in their fonts.
    m_pPainter->TakeOptions(m_model.m_Options);
    Relayout();
}

// ------------------------------------------------------------------ layout

QRect CHistoryViewWidget::BandArea() const {
    // The strip left of the scroll bar, at least 1 pixel wide. UpdateScrollBar gives the bar its
    // size hint's width, so this matches the width Invalidate uses after layout.
    return QRect(0, 0, std::max(width() - m_pScroll->sizeHint().width(), 1), height());
}

void CHistoryViewWidget::UpdateScrollBar() {
    // Signals are blocked while the bar is set. Otherwise setValue would call ScrollTo and
    // AfterChange again from inside a layout.
    const QSignalBlocker block(m_pScroll);
    // A page step of one page of bands, and single steps of one channel.
    m_pScroll->setRange(0, m_model.MaxPageOff());
    m_pScroll->setPageStep(std::max(m_model.m_nBandsPerPage, 1));
    m_pScroll->setSingleStep(1);
    m_pScroll->setValue(m_model.m_nPageOff);
    const int w = m_pScroll->sizeHint().width();
    m_pScroll->setGeometry(width() - w, 0, w, height());
}

// The page is clamped before channels are assigned, so a shorter list never leaves the page past
// its end. The text heights are then taken in the field order of BandTextHeights, before the bands
// are laid out.
void CHistoryViewWidget::Relayout() {
    const QRect area = BandArea();
    m_model.ClampPageOff();
    m_model.AssignChannels();
    const CChannelPanelPainter& p = *m_pPainter;
    m_model.m_TextHeights = {p.TextHeight(kFontChannelId),
                             p.TextHeight(kFontChannelId, true),
                             p.TextHeight(kFontXScale),
                             p.TextHeight(kFontXScale, true),
                             p.ReadableTextHeight(kFontChannelId),
                             p.ReadableTextHeight(kFontXScale),
                             p.ReadableTextHeight(kFontYScale)};
    LayOutBands(area);
    UpdateScrollBar();
    // Every layout change invalidates the envelopes, the cache and the live bands' copies, because
    // plot rectangles and channels may have moved.
    m_bEnvelopesDirty = m_bBandsChanged = true;
    m_bCacheDirty = true;
}

// The first pass sizes the bands with a margin wide enough for whole labels. The second pass uses
// the widest margin any band's plot actually draws, so low bands with shrunken labels take the
// narrower margin.
void CHistoryViewWidget::LayOutBands(const QRect& area) {
    // The bands' heights first, at the margin of labels drawn whole; then
    // the margin of the labels as the bands' plots draw them, a low band's
    // smaller than the font's size.
    m_model.m_nScaleMargin = m_pPainter->YScaleMargin(true);
    m_model.LayoutBands(area.left(), area.top(), area.width(), area.height());
    int margin = 0;
    for (int b = 0; b < std::clamp(m_model.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands); ++b) {
        TakeBandFields(b);
        margin = std::max(margin, m_pPainter->DrawnYScaleMargin(m_model.m_Options));
    }
    m_model.m_nScaleMargin = margin;
    m_model.LayoutBands(area.left(), area.top(), area.width(), area.height());
}

// Run flags are refreshed first, since whether stored data is reloaded depends on them.
void CHistoryViewWidget::AfterChange(bool reload) {
    RefreshRunFlags();
    // The fonts first: the layout measures its margins in them.
    m_pPainter->TakeOptions(m_model.m_Options);
    Relayout();
    if (reload && m_model.m_bStoredData && !m_model.m_bSampling)
        m_model.LoadCurveData(m_world);
    // A live view fills newly assigned bands from the run's buffers instead of waiting for the
    // next set.
    if (m_bLive)
        TakeLiveBuffers();
    SendInfoRows();
    Invalidate();
}

// liveBuffers reports the point count through its argument. Without buffers nothing changes. With
// them, every band copies the whole run from point 0 and keeps the placement the points were last
// given.
void CHistoryViewWidget::TakeLiveBuffers() {
    // Bands that took other channels show their run so far at once, also
    // while the run is paused and no set comes.
    int points = 0;
    const float* const* buffers = liveBuffers ? liveBuffers(points) : nullptr;
    if (buffers == nullptr)
        return;
    m_model.ReceiveData(2, points, nullptr, buffers, m_world.setPosition, 0);
    m_model.PlacePoints(nullptr, points, 0);
    m_bBandsChanged = false;
    m_bEnvelopesDirty = true;
}

// Rows go to the owner only while the column is shown, with the Y precision to format them.
void CHistoryViewWidget::SendInfoRows() {
    if (m_model.m_bShowCol && onInfoRows)
        onInfoRows(m_model.InfoRows(), m_model.m_Options.m_nYPrecision);
}

// ---------------------------------------------------------------- painting

void CHistoryViewWidget::PaintBands(QPainter& painter) {
    // Works on a copy of the options, so each band's Y range and the time axis never overwrite
    // m_Options. A time step above zero shows seconds; zero counts samples.
    CHistoryViewModel& m = m_model;
    CGraphDisplayOptions o = m.m_Options;
    m.TimeAxis(o.m_fXmin, o.m_fXmax);
    o.m_nXShowType = m.m_fTimeStep > 0.0 ? 1 : 0;
    m_pPainter->BeginPicture();
    for (int b = 0; b < std::clamp(m.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands); ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        m.AxisRange(b, o.m_fYmax, o.m_fYmin);
        TakeBandFields(b);
        painter.save();
        painter.setClipRect(ToQRect(band.rcBand).adjusted(0, 0, 1, 1));
        m_pPainter->Draw(painter, o, m_world);
        painter.restore();
    }
}

// Loads the painter's fields for band b. Both channel fields name the band's channel, and the unit
// labels are hidden when the plot fills the whole band with no margins.
void CHistoryViewWidget::TakeBandFields(int b) {
    const CHistoryViewModel& m = m_model;
    const HistoryBand& band = m.m_Bands[std::size_t(b)];
    ChannelPanelFields& f = m_pPainter->m_Fields;
    f.rcClient = band.rcBand;
    f.rcPlot = band.series.m_rcPlot;
    f.nLabelChannel = band.nChannel;
    f.nSecondChannel = band.nChannel;
    f.nGraphKind = 1;
    f.nSignalKind = 1;
    f.fXStep = float(m.m_fTimeStep);
    f.bGridShown = m.m_nIsGrid != 0;
    f.bLabelShown = true;
    f.bUnitXShown = f.bUnitYShown = !band.bPlotIsBand;
    f.strUnitX = m.m_fTimeStep > 0.0 ? "s" : "次";
    f.strUnitY = band.nChannel >= 0 ? CurveChannelUnit(band.nChannel, m_world) : std::string();
}

// Limits are applied before building, so the envelopes sit on each band's current axis range. All
// kMaxBands bands are visited, and empty bands lose their old envelopes.
void CHistoryViewWidget::RebuildEnvelopes() {
    CHistoryViewModel& m = m_model;
    m.ApplyCurveLimits();
    for (int b = 0; b < CHistoryViewModel::kMaxBands; ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel >= 0)
            m_envelopes[std::size_t(b)].Build(band.series, m.m_nValidCount);
        else
            m_envelopes[std::size_t(b)].Clear();
    }
    // From here on DrawNewPoints extends the envelopes after the last valid point.
    m_nEnvelopePoints = std::max(m.m_nValidCount, 0);
    m_bEnvelopesDirty = false;
}

// Each band's envelope is drawn across its whole plot width, clipped to the plot plus its edge
// pixel.
void CHistoryViewWidget::PaintCurves(QPainter& painter) {
    const CHistoryViewModel& m = m_model;
    const CGraphDisplayOptions& o = m.m_Options;
    painter.save();
    painter.setPen(PenFromStyle(o.m_PenStyle_Line[0], o.m_PenWidth_Line[0], o.m_Line[0]));
    for (int b = 0; b < std::clamp(m.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands); ++b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel < 0)
            continue;
        painter.setClipRect(ToQRect(band.series.m_rcPlot).adjusted(0, 0, 1, 1));
        PaintEnvelope(painter, m_envelopes[std::size_t(b)], band.series, band.series.m_rcPlot.left,
                      band.series.m_rcPlot.right);
    }
    painter.restore();
}

// Cursors are drawn over the cached picture at each paint, so moving one never rebuilds the cache.
// The peak type moves each band's first cursor to the peak of its valid points on every paint.
void CHistoryViewWidget::PaintCursors(QPainter& painter) {
    CHistoryViewModel& m = m_model;
    if (m.m_nCursorType == 0)
        return;
    const CGraphDisplayOptions& o = m.m_Options;
    m.ClampCursors();
    for (int b = 0; b < std::clamp(m.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands); ++b) {
        HistoryBand& band = m.m_Bands[std::size_t(b)];
        if (band.nChannel < 0)
            continue;
        if (m.m_nCursorType == 3)
            band.nCursor[0] = band.series.FindPeakIndex(0, m.m_nValidCount);
        CMarkerDrawer marker;
        marker.SetPlotRect(ToQRect(band.series.m_rcPlot));
        const int cursors = m.m_nCursorType == 2 ? 2 : 1;
        for (int c = 0; c < cursors; ++c) {
            const int index = band.nCursor[std::size_t(c)];
            marker.SetPoint(0, QPoint(band.series.IndexToX(index),
                                      band.series.YValueToPixel(band.series.GetValue(index))));
            marker.DrawCursorMarkers(
                painter, PenFromStyle(o.m_PenStyle_Cursor[c], o.m_PenWidth_Cursor[c], o.m_Cursor[c]), 1);
        }
    }
}

// The pixmap is made anew only when the widget size changed. Without dirty envelopes only the
// limits are applied, and curves are drawn only when the model shows them.
void CHistoryViewWidget::RebuildCache() {
    RefreshRunFlags();
    if (m_cache.size() != size())
        m_cache = QPixmap(size());
    m_cache.fill(ToQColor(m_model.m_Options.m_clrViewBack));
    if (m_bEnvelopesDirty)
        RebuildEnvelopes();
    else
        m_model.ApplyCurveLimits();
    QPainter painter(&m_cache);
    PaintBands(painter);
    if (m_model.CurvesShown())
        PaintCurves(painter);
    m_bCacheDirty = false;
    // The full picture already contains any pending stretch, so it is cleared.
    m_nUndrawnFrom = m_nUndrawnTo = -1;
}

void CHistoryViewWidget::paintEvent(QPaintEvent*) {
    // A window without area has nothing to show.
    if (width() <= 0 || height() <= 0)
        return;
    // Either the whole picture is remade, or the pending live stretch is added to it, and the
    // cursors always go on top.
    if (m_bCacheDirty || m_cache.size() != size())
        RebuildCache();
    else
        DrawUndrawnPoints();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
    PaintCursors(painter);
}

const std::vector<PanelText>& CHistoryViewWidget::PaintedTexts() const {
    return m_pPainter->PaintedTexts();
}

// Paints straight onto the given painter, without the cache, at the window's layout.
void CHistoryViewWidget::PaintPicture(QPainter& painter) {
    RefreshRunFlags();
    Relayout();
    RebuildEnvelopes();
    painter.fillRect(BandArea(), ToQColor(m_model.m_Options.m_clrViewBack));
    PaintBands(painter);
    if (m_model.CurvesShown())
        PaintCurves(painter);
    PaintCursors(painter);
}

// Lays the bands out over the whole printed size, since paper has no scroll bar. The white
// background and the layout are restored afterwards for the screen.
void CHistoryViewWidget::PaintPicture(QPainter& painter, const QSize& size, bool paper) {
    RefreshRunFlags();
    Relayout();
    // The bands fill the printed place (no scroll bar on paper).
    LayOutBands(QRect(QPoint(0, 0), size));
    RebuildEnvelopes();
    const COLORREF screenBack = m_model.m_Options.m_clrViewBack;
    // Paper is white: the window's background colour stays on the screen.
    if (paper)
        m_model.m_Options.m_clrViewBack = 0xFFFFFF;
    painter.fillRect(QRect(QPoint(0, 0), size), ToQColor(m_model.m_Options.m_clrViewBack));
    PaintBands(painter);
    if (m_model.CurvesShown())
        PaintCurves(painter);
    PaintCursors(painter);
    m_model.m_Options.m_clrViewBack = screenBack;
    Relayout();
}

// Rebuilds the cache to the current state first, so the image holds the newest data at the
// window's size.
QImage CHistoryViewWidget::RenderImage() {
    RebuildCache();
    QImage image = m_cache.toImage();
    QPainter painter(&image);
    PaintCursors(painter);
    return image;
}

void CHistoryViewWidget::OnPrint(bool preview) {
    // Without a page setup callback, default page values are used.
    RunPrintCommand(this, preview, pageSetup ? pageSetup() : PageSetupValues(), PicturesToPrint());
}

// Without a visible column inside a parent, only the bands are printed. Otherwise the parent's
// picture scales each part by the same factors: a parent of 800×600 printed at 1600×1200 puts a
// view at x 200, 600 wide, at x 400, 1200 wide.
PrintedPicture CHistoryViewWidget::Picture() {
    CShowInfoView* column = infoColumn ? infoColumn() : nullptr;
    if (column == nullptr || column->isHidden() || column->parentWidget() == nullptr)
        return {this, [this](QPainter& painter, const QSize& size) { PaintPicture(painter, size, true); }};
    // The column and the bands as they stand side by side in the window.
    QWidget* both = column->parentWidget();
    return {both, [this, column, both](QPainter& painter, const QSize& size) {
                const double sx = size.width() / double(std::max(both->width(), 1));
                const double sy = size.height() / double(std::max(both->height(), 1));
                const auto placeOf = [&](QWidget* part) {
                    const QPoint at = part->mapTo(both, QPoint(0, 0));
                    return QRect(int(std::lround(at.x() * sx)), int(std::lround(at.y() * sy)),
                                 std::max(int(std::lround(part->width() * sx)), 1),
                                 std::max(int(std::lround(part->height() * sy)), 1));
                };
                const QRect columnPlace = placeOf(column), bandsPlace = placeOf(this);
                painter.save();
                painter.translate(columnPlace.topLeft());
                column->Paint(painter, columnPlace.size());
                painter.restore();
                painter.save();
                painter.translate(bandsPlace.topLeft());
                PaintPicture(painter, bandsPlace.size(), true);
                painter.restore();
            }};
}

// Side by side, every curve view and history view on screen in the same top-level window prints.
// This view is always included, even when StandsOnScreen would not count it.
std::vector<PrintedPicture> CHistoryViewWidget::PicturesToPrint() {
    // A maximised window (every tab is) prints by itself; windows side by
    // side print together as they stand.
    if (PrintsAlone(this))
        return {Picture()};
    std::vector<PrintedPicture> pictures;
    for (CCurveViewWidget* view : CCurveViewWidget::CurveViews())
        if (StandsOnScreen(view) && view->window() == window())
            pictures.push_back(CurvePicture(view));
    for (CHistoryViewWidget* view : HistoryViews())
        if (view == this || (StandsOnScreen(view) && view->window() == window()))
            pictures.push_back(view->Picture());
    return pictures;
}

void CHistoryViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

// ------------------------------------------------------------------- input

void CHistoryViewWidget::AfterCursorMove() {
    // Other views are repositioned only after sampling, since a live run has no stored sample to
    // move them to.
    CHistoryViewModel& m = m_model;
    if (m.m_bDataSync && onSyncSample && !m.m_bSampling)
        onSyncSample(m.SyncSample());
    SendInfoRows();
    update();
}

void CHistoryViewWidget::mousePressEvent(QMouseEvent* event) {
    // Only the left button moves cursors; the other buttons go to the base class.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus();
    RefreshRunFlags();
    const QPoint p = event->position().toPoint();
    if (m_model.ClickAt(p.x(), p.y()))
        AfterCursorMove();
}

void CHistoryViewWidget::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag with the left button held moves the selected band's active cursor.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    RefreshRunFlags();
    if (m_model.DragTo(event->position().toPoint().x()))
        AfterCursorMove();
}

void CHistoryViewWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        RefreshRunFlags();
        // Left moves one step back and right one step forward; a move that changed nothing
        // repaints nothing.
        if (m_model.MoveCursorByKey(event->key() == Qt::Key_Left ? -1 : 1))
            AfterCursorMove();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CHistoryViewWidget::wheelEvent(QWheelEvent* event) {
    // The wheel is always accepted, so it never scrolls a parent. A page change reloads stored
    // data for the new bands.
    if (m_model.Wheel(event->angleDelta().y()))
        AfterChange(true);
    event->accept();
}

void CHistoryViewWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Outside sampling, the owner learns the valid count of the view that took focus.
    if (g_bSampling.load() == 0 && onFocus)
        onFocus(m_model.m_nValidCount);
}

void CHistoryViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    RefreshWorld();
    // The world is refreshed so the menu's enabled states reflect current data. The menu deletes
    // itself on close.
    QMenu* menu = BuildContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ------------------------------------------------ property sheet and exports

void CHistoryViewWidget::ShowPropertySheet() {
    // The sheet opens on the selected band's drawn range. Apply reaches this view or, for "to
    // all", every history view, through the same ApplySheet each window uses.
    CPropHistoryViewSheet sheet(m_model.SheetRecord(), m_model.m_nIsGrid, m_model.m_nBandsPerPage, this);
    sheet.onApply = [this](CPropRealTimeViewSheet& applied, bool toAll) {
        // The sheet handed back is the history sheet built here, so the downcast matches its type.
        auto& s = static_cast<CPropHistoryViewSheet&>(applied);
        // A copy: applying may close no view, but the list must not move under the loop.
        const std::vector<CHistoryViewWidget*> targets =
            toAll ? HistoryViews() : std::vector<CHistoryViewWidget*>{this};
        for (CHistoryViewWidget* view : targets)
            view->ApplySheet(s.Record(), s.IsGrid(), s.BandsPerPage());
    };
    if (runPropertySheet)
        runPropertySheet(sheet);
    else
        sheet.exec();
}

void CHistoryViewWidget::SetExportContext(const ExportContext* context, int storedCount) {
    m_pExportContext = context;
    m_nExportStoredCount = storedCount;
}

// Returns 0 when no export context is set. The exported channels are the bands' channels in page
// order, up to the first empty band.
int CHistoryViewWidget::OnExport(TableSaveKind kind) {
    RefreshWorld();
    if (prepareExport)
        prepareExport();
    if (m_pExportContext == nullptr)
        return 0;
    const CHistoryViewModel& m = m_model;
    StoredSaveJob job;
    job.preset.nCursorMode = m.m_nCursorType;
    // The channels of the bands in view.
    for (int b = 0; b < std::clamp(m.m_nBandsPerPage, 1, CHistoryViewModel::kMaxBands); ++b) {
        const int channel = m.m_Bands[std::size_t(b)].nChannel;
        if (channel < 0)
            break;
        job.preset.items.push_back(channel);
    }
    job.decimals = m.m_Options.m_nYPrecision;
    job.dataPath = m_pExportContext->dataPath;
    job.statusPath = m_pExportContext->statusPath;
    // Choice 0 is the whole stored run from its start, 1 is the window, and 2 runs between the
    // selected band's cursors, inclusive. With first sample 1000 and cursors at 30 and 10, that is
    // 21 samples from 1010. A stored count of 1020 clamps this to 10.
    job.range = [this](int choice) {
        const CHistoryViewModel& model = m_model;
        StoredSaveRange range;
        if (choice == 0) {
            range.count = m_nExportStoredCount;
        } else if (choice == 1) {
            range.first = model.m_nFirstSample;
            range.count = model.m_nValidCount;
        } else if (choice == 2) {
            const HistoryBand& band = model.m_Bands[std::size_t(
                std::clamp(model.m_nSelectedBand, 0, CHistoryViewModel::kMaxBands - 1))];
            range.first = model.m_nFirstSample + std::min(band.nCursor[0], band.nCursor[1]);
            range.count = std::abs(band.nCursor[1] - band.nCursor[0]) + 1;
        }
        // Never past the stored run.
        range.count = std::clamp(range.count, 0, std::max(m_nExportStoredCount - range.first, 0));
        return range;
    };
    CStoredDataSave save(*m_pExportContext, m_exportOptions);
    save.runOptionsDialog = runSaveOptionsDialog;
    // The wait cursor covers the dialog and the writing, and is restored whatever Run returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = save.Run(kind, job);
    QApplication::restoreOverrideCursor();
    return result;
}
