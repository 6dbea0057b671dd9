// The table view window.
// The table logic comes before any Qt header: the online layout it reads has
// a member named like one of Qt's keywords.
#include "views/table/TableData.h"
#include "views/table/TableSaveCommand.h"

#include "views/table/TableViewWidget.h"

#include "views/curve/CurveViewWidget.h"
#include "views/shared/AlarmSoundPlayer.h"
#include "views/shared/DlgPageSetup.h"
#include "views/shared/PrintSetup.h"
#include "views/shared/QVBitmap.h"
#include "views/table/DlgTableProperty.h"
#include "views/table/TableCellPainter.h"
#include "views/table/TableGridModel.h"
#include "views/table/TablePrinter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTableView>

#include <algorithm>

namespace {

// Height in pixels of the status or tab strip at the top and of the tab strip at the bottom.
constexpr int kStripHeight = 22;
// Grid sizes are kept in twips and divided by this to get pixels, so a 300-twip row is 20 pixels.
constexpr int kTwipsPerPixel = 15;
// Room around a cell's text: the item margins and the grid line.
constexpr int kCellPadding = 12;

// Holds every live table view in creation order. The constructor adds each view and the destructor
// removes it; Create and the apply-to-all property change read the list.
std::vector<CTableViewWidget*>& Registry() {
    static std::vector<CTableViewWidget*> views;
    return views;
}

} // namespace

const std::vector<CTableViewWidget*>& CTableViewWidget::TableViews() {
    return Registry();
}

// Returns nullptr once kMaxTableViews views exist, so callers must check the result.
CTableViewWidget* CTableViewWidget::Create(const TableWorld& world, QWidget* parent) {
    if (Registry().size() >= std::size_t(kMaxTableViews))
        return nullptr;
    return new CTableViewWidget(world, parent);
}

CTableViewWidget::CTableViewWidget(const TableWorld& world, QWidget* parent)
    : QWidget(parent), m_pData(std::make_unique<CTableData>(world)), m_data(*m_pData) {
    setObjectName("CTableView");
    Registry().push_back(this);
    // A model of type 1 has 8 channels per unit and every other model 16; the channel fill stops
    // at this count.
    m_data.m_nChansPerUnit = world.nModelType == 1 ? 8 : 16;
    m_pAlarmSound = std::make_unique<CAlarmSoundPlayer>();
    // A fill with a cell in alarm plays the sound again from its start.
    m_data.onAlarm = [this] {
        // An onAlarmSound handler, when set, replaces the built-in player entirely.
        if (onAlarmSound) {
            onAlarmSound();
            return;
        }
        // A running sound is stopped first, so each alarm restarts it from the beginning.
        if (m_pAlarmSound->IsRunning())
            m_pAlarmSound->Stop();
        m_pAlarmSound->Start();
    };
    // The model reads the grid held by m_data, so every change to that grid has to be followed by
    // a model Sync to reach the screen.
    m_model = new CTableGridModel(m_data.m_grid, this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CTableCellPainter(m_grid));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(kTableRowHeight / kTwipsPerPixel);
    // Both the grid and its viewport are filtered: key and mouse events reach the filter through
    // either, and resizes of the client area through the viewport.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    // Rows scrolled into view may hold wider texts.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitColumns(); });
    m_status = new QPushButton(this);
    m_status->setFlat(true);
    m_topTabs = new QTabBar(this);
    m_bottomTabs = new QTabBar(this);
    m_bottomTabs->setShape(QTabBar::RoundedSouth);
    m_topTabs->hide();
    m_bottomTabs->hide();
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // With Ctrl held at the click, m_bCtrlDown is set before the click is handled. It stays
        // set until a key release, another key or a right click clears it.
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            m_data.m_bCtrlDown = true;
        OnCellClicked(index.row(), index.column());
    });
    connect(m_topTabs, &QTabBar::currentChanged, this, [this](int index) {
        // m_bSyncingTabs is set while SyncTabs rebuilds the bars, so tab changes made by the code
        // are not taken as the user's choice.
        if (!m_bSyncingTabs)
            OnTabChosen(true, index);
    });
    connect(m_bottomTabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_bSyncingTabs)
            OnTabChosen(false, index);
    });
    resize(640, 400);
}

CTableViewWidget::~CTableViewWidget() {
    // Removing the view from the registry keeps apply-to-all passes and the view-count limit from
    // counting it.
    Unregister();
    m_data.FreeDataBuffer();
}

void CTableViewWidget::Unregister() {
    auto& views = Registry();
    // Erase-remove takes out every entry for this view.
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

bool CTableViewWidget::IsCommandEnabled(int id) const {
    return m_data.IsCommandEnabled(id);
}

bool CTableViewWidget::IsCommandChecked(int id) const {
    return m_data.IsCommandChecked(id);
}

void CTableViewWidget::InitialUpdate() {
    m_data.InitialUpdate();
    SyncView();
}

// Receiving data only stores it; the grid changes on screen at the next UpdateTable or Refresh.
void CTableViewWidget::ReceiveData(int kind, const CaseSampleBlock* sampleSet, const float* values) {
    m_data.ReceiveData(kind, sampleSet, values);
}

// A new status text syncs only the tabs and the status strip, not the grid.
void CTableViewWidget::UpdateStatusText(const std::string& timeText, const std::string& statusText) {
    m_data.UpdateStatusText(timeText, statusText);
    SyncTabs();
}

void CTableViewWidget::UpdateTable() {
    m_data.UpdateTable();
    SyncView();
}

void CTableViewWidget::Refresh() {
    m_data.Refresh();
    SyncView();
}

void CTableViewWidget::LoadBatchData() {
    m_data.LoadBatchData();
}

void CTableViewWidget::Relayout() {
    m_data.RebuildGrid();
    m_data.AllocDataBuffer();
    SyncView();
}

// The position and the stored flag are always kept, but the stored sample is read and shown only
// when sampling is off.
void CTableViewWidget::ShowStoredSample(int position) {
    m_data.m_nPosition = position;
    m_data.m_bStoredData = true;
    if (m_data.World().bSampling)
        return;
    m_data.LoadBatchData();
    m_data.UpdateTable();
    m_data.UpdateStatusText("", "");
    SyncView();
}

void CTableViewWidget::SetShowDataType(int mode) {
    // A mode the data refuses leaves the view unsynced and onModeChanged uncalled.
    if (!m_data.SetShowDataType(mode))
        return;
    SyncView();
    if (onModeChanged)
        onModeChanged();
}

void CTableViewWidget::SyncTabs() {
    m_bSyncingTabs = true;
    auto fill = [](QTabBar* bar, const std::vector<std::string>& texts, int selected, bool shown) {
        // The tabs are rebuilt only when the units change: a tab bar lays
        // itself out again on every tab added or removed.
        const int count = static_cast<int>(texts.size());
        bool same = bar->count() == count;
        for (int i = 0; same && i < count; ++i)
            same = bar->tabText(i) == QString::fromStdString(texts[std::size_t(i)]);
        if (!same) {
            while (bar->count() > 0)
                bar->removeTab(0);
            for (const std::string& text : texts)
                bar->addTab(QString::fromStdString(text));
        }
        // An index outside the bar's range leaves its current tab as it is.
        if (selected >= 0 && selected < bar->count())
            bar->setCurrentIndex(selected);
        bar->setVisible(shown);
    };
    fill(m_topTabs, m_data.m_topTabs, m_data.m_nTopTabSelected, m_data.m_bShowTopTabs);
    fill(m_bottomTabs, m_data.m_bottomTabs, m_data.m_nBottomTabSelected, m_data.m_bShowBottomTabs);
    m_status->setVisible(m_data.m_bShowStatusStrip);
    m_status->setText(QString::fromStdString(m_data.m_strStatus));
    // The flag is cleared only after both bars are filled, and the layout then runs on their new
    // visibility.
    m_bSyncingTabs = false;
    LayoutChildren();
}

void CTableViewWidget::SyncView() {
    // The model is synced first so that the column fit measures the new texts; the tabs and status
    // come last.
    m_model->Sync();
    FitColumns();
    SyncTabs();
}

void CTableViewWidget::FitColumns() {
    // A column is as wide as the layout gives it, and never narrower than
    // the texts it shows (the heading rows and the rows in view), so that no
    // heading or value is cut short.
    const TableGrid& grid = m_data.m_grid;
    // rowAt returns -1 for an empty grid, hence the clamp to 0. A last row of -1 means the
    // viewport reaches past the final row, so every row to the end is measured.
    const int first = std::max(m_grid->rowAt(0), 0);
    const int last = m_grid->rowAt(std::max(m_grid->viewport()->height() - 1, 0));
    const int end = last < 0 ? grid.Rows() : last + 1;
    const QFontMetrics metrics(m_grid->font());
    // A live refresh must not shape every text anew: values (ASCII) add up
    // their characters' advances, other texts are measured once.
    if (m_asciiWidths.empty())
        for (int c = 0; c < 128; ++c)
            m_asciiWidths.push_back(metrics.horizontalAdvance(QChar(c)));
    // The cache of non-ASCII texts is emptied once it passes 4096 entries, so changing texts
    // cannot grow it without end.
    if (m_textWidths.size() > 4096)
        m_textWidths.clear();
    // The first byte at or above 128 switches to measuring the whole string once and caching the
    // result by its text. A pure ASCII text sums the cached advances of its bytes.
    const auto textWidth = [&](int row, int column) {
        const std::string& text = grid.At(row, column).text;
        int ascii = 0;
        for (const char c : text) {
            if (static_cast<unsigned char>(c) >= 128) {
                const auto [it, added] = m_textWidths.try_emplace(text, 0);
                if (added)
                    it->second = metrics.horizontalAdvance(QString::fromStdString(text));
                return it->second;
            }
            ascii += m_asciiWidths[std::size_t(c)];
        }
        return ascii;
    };
    // Heading rows are always measured; other rows are measured only while they are in view.
    for (int c = 0; c < grid.Columns(); ++c) {
        int widest = 0;
        for (int r = 0; r < grid.FixedRows() && r < grid.Rows(); ++r)
            widest = std::max(widest, textWidth(r, c));
        for (int r = std::max(first, grid.FixedRows()); r < end && r < grid.Rows(); ++r)
            widest = std::max(widest, textWidth(r, c));
        const int twips = c < int(grid.columnWidths.size()) ? grid.columnWidths[std::size_t(c)] : 0;
        // For example, a 1500-twip column is 100 pixels, but a widest text of 95 pixels makes it
        // 107.
        const int width = std::max(twips / kTwipsPerPixel, widest + kCellPadding);
        // A width is set only when it changed, since this runs on every scroll and every sync.
        if (m_grid->columnWidth(c) != width)
            m_grid->setColumnWidth(c, width);
    }
}

void CTableViewWidget::LayoutChildren() {
    const int w = width();
    const int h = height();
    // The status button and the top tab bar share the top strip; whichever is visible shows there.
    m_status->setGeometry(0, 0, w, kStripHeight);
    m_topTabs->setGeometry(0, 0, w, kStripHeight);
    m_bottomTabs->setGeometry(0, h - kStripHeight, w, kStripHeight);
    // The bottom strip is kept free only when the view pages by unit or by controller. At 400
    // pixels high the grid then gets 356 pixels, otherwise 378.
    const bool paging = m_data.m_bPageByUnit || m_data.m_bPageByController;
    m_grid->setGeometry(0, kStripHeight, w, std::max(0, h - kStripHeight - (paging ? kStripHeight : 0)));
}

void CTableViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
}

bool CTableViewWidget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        // The grid's client area has its size only once the grid itself was
        // laid out (a window not yet shown lays it out when it shows).
        if (watched == m_grid->viewport()) {
            // The client width from this resize feeds SetColumnWidths, which lays the columns out
            // to the width the grid really has.
            m_data.m_nClientWidth = static_cast<QResizeEvent*>(event)->size().width();
            m_data.SetColumnWidths();
            SyncView();
        }
        break;
    case QEvent::KeyPress:
        // Any key other than Control clears the flag, so Ctrl counts as held only while it is the
        // last key pressed.
        m_data.m_bCtrlDown = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control;
        break;
    case QEvent::KeyRelease:
        m_data.m_bCtrlDown = false;
        break;
    case QEvent::MouseButtonPress:
        // A right click clears the flag, so a Ctrl state left from earlier does not stop the
        // context menu from opening.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            m_data.m_bCtrlDown = false;
        break;
    default:
        break;
    }
    // The base filter's result is returned, so no event is consumed here.
    return QWidget::eventFilter(watched, event);
}

void CTableViewWidget::OnCellClicked(int row, int column) {
    m_data.OnGridClick(row, column);
    // Only the model is synced after a click; column widths and tabs stay as they are.
    m_model->Sync();
}

void CTableViewWidget::OnTabChosen(bool top, int index) {
    m_data.OnTabSelected(top, index);
    SyncView();
}

std::vector<QString> CTableViewWidget::ContextMenuTexts() const {
    // The order matters: BuildContextMenu pairs the first six texts with its six ids by index, and
    // the seventh with the digital history command.
    std::vector<QString> texts{"显示平衡状态(&S)", "显示平衡结果(&V)", "显示测量数据(&R)",
                               "显示应变花值(&Y)", "显示历史数据(&H)", "表格属性(&G)"};
    if (m_data.World().bDigitalUsed)
        texts.push_back("数字量历史数据(&D)");
    return texts;
}

QMenu* CTableViewWidget::BuildContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // A menu of its own tells no window of its items' prompts: the window
    // passes them on to the main window's status bar, and clears it after.
    connect(menu, &QMenu::hovered, this, [this](QAction* action) { action->showStatusText(this); });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QStatusTipEvent cleared{QString()};
        QApplication::sendEvent(this, &cleared);
    });
    static const int ids[] = {ID_TABLE_SHOW_BALANCE_STATE, ID_TABLE_SHOW_BALANCE_VALUES,
                              ID_TABLE_SHOW_MEASURED,      ID_TABLE_SHOW_ROSETTE,
                              ID_TABLE_SHOW_HISTORY,       ID_TABLE_PROPERTIES};
    const std::vector<QString> texts = ContextMenuTexts();
    auto add = [&](const QString& text, int id) {
        QAction* action = menu->addAction(text, this, [this, id] { OnCommand(id); });
        action->setData(id);
        action->setStatusTip(QString::fromUtf8(TableModePrompt(id)));
        // Without an isCommandAllowed hook, every item is enabled.
        action->setEnabled(!isCommandAllowed || isCommandAllowed(id));
        const int mode = TableModeOfCommand(id);
        // Only items that select a display mode are checkable, and the one for the current mode is
        // checked.
        action->setCheckable(mode >= 0);
        action->setChecked(mode >= 0 && mode == m_data.m_nShowDataType);
    };
    for (int i = 0; i < 6; ++i) {
        // The separator before index 5 sets the properties item apart from the mode items.
        if (i == 5)
            menu->addSeparator();
        add(texts[std::size_t(i)], ids[i]);
    }
    if (texts.size() > 6) {
        menu->addSeparator();
        add(texts[6], ID_TABLE_SHOW_DIGITAL_HISTORY);
    }
    return menu;
}

void CTableViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    // With Ctrl held, no menu is shown.
    if (m_data.m_bCtrlDown)
        return;
    // The menu is deleted when exec returns.
    std::unique_ptr<QMenu> menu(BuildContextMenu(this));
    menu->exec(event->globalPos());
}

bool CTableViewWidget::OnCommand(int id) {
    const int mode = TableModeOfCommand(id);
    // Mode commands go straight to SetShowDataType, without the IsCommandEnabled test that the
    // other commands must pass.
    if (mode >= 0) {
        SetShowDataType(mode);
        return true;
    }
    if (!IsCommandEnabled(id))
        return false;
    switch (id) {
    case ID_TABLE_PROPERTIES:
        ShowPropertyDialog();
        return true;
    case ID_TABLE_PAGE_SETUP:
        ShowPageSetup();
        return true;
    case ID_TABLE_PRINT: {
        QPrinter printer;
        ApplyPrintSetup(printer);
        // A runPrintDialog hook replaces the print dialog, and the command counts as handled
        // whether or not anything prints.
        if (runPrintDialog) {
            if (runPrintDialog(printer))
                PrintTo(printer);
            return true;
        }
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            PrintTo(printer);
        return true;
    }
    case ID_TABLE_PRINT_PREVIEW: {
        QPrinter printer;
        ApplyPrintSetup(printer);
        QPrintPreviewDialog preview(&printer, this);
        // The preview asks for pages each time it redraws, and each request prints the whole grid
        // anew to its printer.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* printer) { PrintTo(*printer); });
        preview.exec();
        return true;
    }
    case ID_TABLE_SAVE_TEXT:
        SaveData(TableSaveKind::Text);
        return true;
    case ID_TABLE_SAVE_EXCEL:
        SaveData(TableSaveKind::Spreadsheet);
        return true;
    case ID_TABLE_SAVE_MATLAB:
        SaveData(TableSaveKind::Matlab);
        return true;
    case ID_TABLE_SAVE_BITMAP:
        // As the graph windows' pictures: the file asked, a failure said, and
        // what was written named in the status bar.
        if (m_pExportContext && m_pExportContext->askExportFileName)
            RunSaveAsBitmap(
                this, m_pExportContext->askExportFileName,
                [this](const std::string& path) { return SaveBitmap(QString::fromStdString(path)); },
                m_pExportContext);
        // The bitmap command reports itself handled even when there is no export context or
        // file-name hook and nothing is saved.
        return true;
    default:
        return false;
    }
}

int CTableViewWidget::PrintTo(QPrinter& printer) const {
    // Returns the number of pages printed, or 0 when printing did not complete.
    return PrintTableGrid(m_data.m_grid, m_PageSetup, printer);
}

bool CTableViewWidget::ShowPageSetup() {
    CDlgPageSetup dialog(this);
    dialog.SetValues(m_PageSetup);
    const int result = runPageSetupDialog ? runPageSetupDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    // The page setup is taken only when the dialog is accepted.
    m_PageSetup = dialog.GetValues();
    return true;
}

void CTableViewWidget::ShowPropertyDialog() {
    CDlgTableProperty dialog(m_data.World().caseList, m_measureTypes, this);
    dialog.m_bShowDescrib = m_data.m_bShowDescrib;
    dialog.m_nDecimals = m_data.m_nDataPrecision;
    dialog.m_nCaseNumber = m_data.m_nSelCaseID;
    dialog.m_bShowUnit = m_data.m_bShowUnit;
    dialog.m_nRows = m_data.m_nRowLimit;
    dialog.m_bPagedByUnit = m_data.m_bPageByUnit;
    dialog.m_DecimalsByType = m_data.m_PrecisionByType;
    const int result = runPropertyDialog ? runPropertyDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    m_data.m_nSelCaseID = dialog.m_nCaseNumber;
    // The first channel of the chosen case follows the 16-per-unit numbering, so case 3 starts at
    // channel 48.
    m_data.m_nSelFirstChannel = dialog.m_nCaseNumber * 16;
    // The case choice stays with this view; only the display settings copied here can spread to
    // the other views.
    auto take = [&dialog](CTableData& data) {
        data.m_nDataPrecision = dialog.m_nDecimals;
        data.m_bShowDescrib = dialog.m_bShowDescrib;
        data.m_bShowUnit = dialog.m_bShowUnit;
        data.m_nRowLimit = dialog.m_nRows;
        data.m_PrecisionByType = dialog.m_DecimalsByType;
    };
    take(m_data);
    if (onPrecisionChanged)
        onPrecisionChanged(dialog.m_DecimalsByType);
    // Without apply-to-all, only this view is refreshed. With it, every registered view, this one
    // included, takes the settings and refreshes.
    if (!dialog.m_bApplyToAll) {
        Refresh();
        return;
    }
    for (CTableViewWidget* view : TableViews()) {
        take(view->m_data);
        view->Refresh();
    }
}

int CTableViewWidget::SaveData(TableSaveKind kind) {
    // Returns 0 when there is no export context or the matching save command is disabled.
    if (m_pExportContext == nullptr ||
        !IsCommandEnabled(kind == TableSaveKind::Text          ? ID_TABLE_SAVE_TEXT
                          : kind == TableSaveKind::Spreadsheet ? ID_TABLE_SAVE_EXCEL
                                                               : ID_TABLE_SAVE_MATLAB))
        return 0;
    CTableSaveCommand command(m_data, *m_pExportContext, m_SaveOptions);
    command.runOptionsDialog = runSaveOptionsDialog;
    // The wait cursor covers the whole Run call and is restored after it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = command.Run(kind);
    QApplication::restoreOverrideCursor();
    return result;
}

bool CTableViewWidget::SaveBitmap(const QString& path) {
    // The window is repainted first so that the screen capture shows the current table. Success
    // needs both the capture and a SaveBmpFile result of 1.
    repaint();
    CQVBitmap bitmap;
    return bitmap.CaptureScreenRect(this, rect()) && bitmap.SaveBmpFile(path.toStdString()) == 1;
}
