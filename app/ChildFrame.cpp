// Child window placement and its information pane.
#include "app/ChildFrame.h"

#include <QCloseEvent>
#include <QStyle>

#include "views/history/HistoryViewWidget.h"

#include <algorithm>

namespace {

// The show commands kept in a placement record's showCmd: SaveWindowPlacement writes one of them
// and LoadWindowPlacement compares the loaded value against them.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

} // namespace

// The splitter holds the info pane on the left and the data view on the right, with the pane
// hidden until asked for. The document is created once the view exists because it is handed the
// view, and it is then given back to the view so later calls find it.
CChildFrame::CChildFrame(IDocumentHost* host, int viewType, QWidget* parent)
    : QMdiSubWindow(parent), m_pSplitter(new CInfoViewSplitter), m_pInfoView(new CShowInfoView),
      m_pView(CreateDataView(viewType)) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_pSplitter->addWidget(m_pInfoView);
    m_pSplitter->addWidget(m_pView);
    // The pane starts at m_nLeftViewWidth and the view at 200, though the hidden pane leaves the
    // whole width to the view.
    m_pSplitter->setSizes({m_nLeftViewWidth, 200});
    m_pInfoView->hide();
    setWidget(m_pSplitter);
    m_pDocument = std::make_unique<CQV7411N_NewFrameDoc>(host, viewType, m_pView);
    // The view's default graph type seeds the document's.
    m_pDocument->m_nShowGraphType = m_pView->GetDefaultShowGraphType();
    m_pView->SetDocument(m_pDocument.get());
    // Title changes from the view become the sub-window's title.
    connect(m_pView, &CDataViewBase::titleChanged, this, &QWidget::setWindowTitle);
    ConnectHistoryView();
    resize(400, 300);
}

// Wires the history widget's info-column hooks to this frame's pane and splitter. Any other view
// type returns at once, so its pane gets none of these hooks.
void CChildFrame::ConnectHistoryView() {
    auto* view = qobject_cast<CHistoryView*>(m_pView);
    CHistoryViewWidget* history = view != nullptr ? view->GetHistory() : nullptr;
    if (history == nullptr)
        return;
    history->onInfoRows = [this](const std::vector<HistoryInfoRow>& rows, int precision) {
        m_pInfoView->SetRows(rows, precision);
    };
    // The widget is given the pane only while it is shown and null otherwise, so it can skip
    // feeding a hidden column.
    history->infoColumn = [this]() -> CShowInfoView* { return IsInfoViewShown() ? m_pInfoView : nullptr; };
    history->onShowColumn = [this](bool show) {
        // A column too narrow to read opens at 200 pixels.
        const int width = m_pSplitter->sizes().value(0, 0);
        // A shown pane 120 wide stays at 120; a pane 50 wide, or a hidden one, opens at 200.
        ShowInfoView(show, IsInfoViewShown() && width >= 80 ? width : 200);
    };
    // When the splitter hides the pane, the flag is cleared and the widget is told, so its column
    // toggle stays in step.
    m_pSplitter->onColumnHidden = [this, history] {
        m_bShowInfoView = 0;
        history->ColumnHidden();
    };
    // The index is checked against the widget's channel table, and an index outside it gives an
    // empty string; the description lookup below does the same.
    m_pInfoView->channelUnit = [history](int channel) {
        return channel >= 0 && channel < int(history->World().channels.size())
                   ? history->World().channels[std::size_t(channel)].strUnit
                   : std::string();
    };
    m_pInfoView->channelDescription = [history](int channel) {
        return channel >= 0 && channel < int(history->World().channels.size())
                   ? history->World().channels[std::size_t(channel)].strDescription
                   : std::string();
    };
    m_pInfoView->measuredChannels = [history] { return history->World().measChanList; };
    // Choosing a channel for a row in the pane sets that band's channel in the history widget.
    m_pInfoView->onChannelChosen = [history](int row, int channel) { history->SetBandChannel(row, channel); };
}

// The unique_ptr member m_pDocument is destroyed before the QMdiSubWindow base deletes its child
// widgets, so the view outlives the document.
CChildFrame::~CChildFrame() {
    // The view goes with the splitter; it must not call back into a freed document.
    m_pView->SetDocument(nullptr);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    // A refused close leaves the view counted.
    if (event->isAccepted()) {
        // The window goes at once for the counters, though Qt deletes it later.
        m_pView->ViewClosing();
    }
}

bool CChildFrame::IsInfoViewShown() const {
    // Reads the pane's own hidden flag, so the answer does not depend on whether the frame itself
    // is on screen.
    return !m_pInfoView->isHidden();
}

// Records the request first. Showing gives the pane at least 2 pixels and the view the rest, with
// the total at least the pane plus 200: a splitter 300 wide and a width of 150 give max(300, 350)
// = 350, so the sizes are {150, 200}.
void CChildFrame::ShowInfoView(bool show, int width) {
    m_bShowInfoView = show ? 1 : 0;
    if (!show) {
        m_pInfoView->hide();
        return;
    }
    m_pInfoView->show();
    m_nLeftViewWidth = std::max(width, 2);
    const int total = std::max(m_pSplitter->width(), m_nLeftViewWidth + 200);
    m_pSplitter->setSizes({m_nLeftViewWidth, total - m_nLeftViewWidth});
}

void CChildFrame::SaveWindowPlacement(const std::string& fileName, int index) const {
    ChildWindowPlacement p;
    p.flags = 0;
    p.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : (isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    // A maximized or minimized window saves its normal rectangle, so reopening restores a usable
    // size; right and bottom are left + width and top + height.
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    p.windowLeft = r.left();
    p.windowRight = r.left() + r.width();
    p.windowTop = r.top();
    p.windowBottom = r.top() + r.height();
    p.m_bShowInfoView = IsInfoViewShown() ? 1 : 0;
    // A shown pane saves its current, possibly dragged, width; a hidden one saves the last width
    // that was set.
    p.m_nLeftViewWidth =
        IsInfoViewShown() ? m_pSplitter->sizes().value(0, m_nLeftViewWidth) : m_nLeftViewWidth;
    SaveChildPlacement(fileName, index, p);
}

void CChildFrame::LoadWindowPlacement(const std::string& fileName, int index) {
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const ChildWindowPlacement p = LoadChildPlacement(fileName, index, border, border);
    // The saved rectangle is the window's normal one. A window the area
    // maximized as it opened (tabs, or a maximized window before it) stays
    // maximized over it; one that was never shown normal saved no rectangle
    // and keeps the one it has.
    const bool maximizedByArea = isMaximized();
    // Returning to normal first makes setGeometry change the normal rectangle.
    if (maximizedByArea || isMinimized())
        showNormal();
    // Only a rectangle with positive width and height is applied.
    if (p.windowRight > p.windowLeft && p.windowBottom > p.windowTop)
        setGeometry(p.windowLeft, p.windowTop, p.windowRight - p.windowLeft, p.windowBottom - p.windowTop);
    if (p.showCmd == SW_SHOWMAXIMIZED || maximizedByArea) {
        showMaximized();
    } else if (p.showCmd == SW_SHOWMINIMIZED) {
        showMinimized();
    }
    m_bShowInfoView = p.m_bShowInfoView;
    // Only a saved value of 1 shows the pane, at the saved width raised to at least 2.
    ShowInfoView(p.m_bShowInfoView == 1, p.m_nLeftViewWidth);
}
