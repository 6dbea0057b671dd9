// The shared grid of the lead-wire and self-test result windows.
#include "panels/selftest/ChannelResultWindow.h"

#include "model/ChannelNaming.h"
#include "project/LeadWireResults.h"
#include "widgets/MSFlexGrid.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

namespace {

// The colour is in 0x00BBGGRR form, so this value is pure blue once SetCell splits it into red 0,
// green 0, blue 255.
constexpr unsigned kBlue = 0xFF0000; // 0x00BBGGRR
// Grid sizes are given in twips at 15 to a pixel: columns are 1200 / 15 = 80 pixels wide, and rows
// 500 / 15 = 33 pixels high.
constexpr int kTwipsPerPixel = 15;
constexpr int kColumnWidthTwips = 1200;
constexpr int kRowHeightTwips = 500;

} // namespace

CChannelResultWindow::CChannelResultWindow(const char* caption, int columns, int leastColumns,
                                           QWidget* parent)
    : QDialog(parent), m_nColumns(columns), m_nLeastColumns(leastColumns) {
    setWindowTitle(QString::fromUtf8(caption));
    setModal(false);
    // The background is painted from the first show, never left to the screen.
    setAutoFillBackground(true);
    m_grid = new CMSFlexGrid(this);
    m_grid->setObjectName("resultGrid");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont font = m_grid->font();
    font.setPointSize(12);
    m_grid->setFont(font);
    resize(760, 480);
}

void CChannelResultWindow::RefreshGrid() {
    // The channel list is rebuilt first, because BuildGrid takes its row count from it.
    m_channels = ListStrainChannels();
    BuildGrid();
    FillValues();
}

void CChannelResultWindow::BuildGrid() {
    const int cells = CellsPerChannel();
    // Example: 12 columns of 3-cell groups give 4 channels a row; fewer columns than one group
    // still gives 1.
    const int perRow = std::max(1, m_nColumns / cells);
    const int count = static_cast<int>(m_channels.size());
    m_grid->SetRedraw(false);
    m_grid->clear();
    std::string heading;
    for (int g = 0; g < perRow; ++g)
        heading += (g == 0 ? "" : "|") + GroupHeading();
    m_grid->SetFormatString(heading);
    // Rounding up, plus a heading row: 10 channels at 4 a row give 3 rows, and 4 with the
    // headings.
    m_grid->SetRows((count + perRow - 1) / perRow + 1);
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeightTwips / kTwipsPerPixel);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeightTwips / kTwipsPerPixel);
    for (int c = 0; c < m_grid->GetCols(); ++c)
        m_grid->setColumnWidth(c, kColumnWidthTwips / kTwipsPerPixel);
    for (int i = 0; i < count; ++i)
        SetCell(i / perRow + 1, i % perRow * cells, FormatChannelName(m_channels[i]), kBlue);
    m_grid->SetRedraw(true);
}

void CChannelResultWindow::FillValues() {
    // No values are written until a subclass sets m_bHasData; the name cells stay alone.
    if (!m_bHasData)
        return;
    const int cells = CellsPerChannel();
    const int perRow = std::max(1, m_nColumns / cells);
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i)
        FillValueCells(i / perRow + 1, i % perRow * cells, m_channels[i]);
}

void CChannelResultWindow::SetCell(int row, int col, const std::string& text, unsigned colour) {
    m_grid->SetTextMatrix(row, col, text);
    // The text-matrix row counts the heading row, so the table item sits one row up; when there is
    // no item, the colour is skipped.
    if (QTableWidgetItem* cell = m_grid->item(row - 1, col))
        cell->setForeground(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}

void CChannelResultWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LayOutGrid();
    m_grid->SetRedraw(true);
}

void CChannelResultWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutGrid();
}

void CChannelResultWindow::LayOutGrid() {
    m_grid->setGeometry(rect());
    // The grid is rebuilt only when the width changes the column count, so an ordinary resize
    // keeps the contents as they are.
    const int columns = ResultGridColumns(m_grid->width(), CellsPerChannel(), m_nLeastColumns);
    if (columns != m_nColumns) {
        m_nColumns = columns;
        BuildGrid();
        FillValues();
    }
}
