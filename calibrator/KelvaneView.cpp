/*
 * Shows calibration results: a tab bar picks strain or voltage channels, a flex grid shows the
 * shared CalibrateData's result texts for that tab, and eight detection fields sit below.
 * RefreshGrid rewrites every cell from ResultGridTexts, resets the colours, then marks the current
 * point and channel, or the chosen voltage point, and colours the error cells of over-limit
 * channels. The grid's heading counts as row 0, so table clicks pass row + 1 and heading presses
 * pass 0 to OnGridClick. There a click toggles channels, picks a voltage point, or opens an editor
 * whose result is stored in the data and saved to the settings file.
 */
#include "calibrator/KelvaneView.h"

#include "calibrator/CalibrateFiles.h"
#include "widgets/GbkLengthValidator.h"
#include "widgets/MSFlexGrid.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// One row per channel plus the heading row; columns are the channel column, the points, and the
// error column last.
constexpr int kRows = kCalibrateChannels + 1;
constexpr int kCols = kCalibratePoints + 2;
constexpr int kErrorCol = kCalibratePoints + 1;
// Point numbers are shifted one right by the channel column, so the zero point sits at kZeroPoint
// + 1.
constexpr int kZeroCol = kZeroPoint + 1;
constexpr int kMinRowPixels = 300 / 15;
constexpr int kDateField = 7;
// The widest text a run writes into the date field.
const char* const kDateSample = "8888-88-88 88:88:88";

const char* const kDetectLabels[8] = {"被检设备名称", "被检设备编号", "被检仪器名称", "被检仪器编号",
                                      "检定人员",     "校对",         "审核",         "日期"};

// The field is never narrower than a run's date and time: shown whole, not
// scrolled to their end.
void FitDateField(QLineEdit& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    const QMargins margins = field.textMargins();
    // The line edit keeps two pixels of room on each side of its text, and one for the caret.
    const int text = field.fontMetrics().horizontalAdvance(QString::fromLatin1(kDateSample)) + 2 * 2 + 1 +
                     margins.left() + margins.right();
    // Adds the frame and padding around the measured text, so the minimum width covers the whole
    // box and not just the text.
    const QSize size = field.style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                       QSize(text, field.sizeHint().height()), &field);
    field.setMinimumWidth(size.width());
}

} // namespace

CKelvaneView::CKelvaneView(CalibrateData& data, const std::string& settingsPath, QWidget* parent)
    : QWidget(parent), m_data(data), m_strSettingsPath(settingsPath) {
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabBar(this);
    m_pTabs->addTab("应变通道");
    m_pTabs->addTab("电压通道");
    layout->addWidget(m_pTabs);
    m_pGrid = new CMSFlexGrid(this);
    m_pGrid->setObjectName("ResultGrid");
    m_pGrid->SetCols(kCols);
    m_pGrid->SetRows(kRows);
    m_pGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The columns share the width, but never below the widest heading
    // ("-20000"): a narrower grid scrolls sideways instead of cutting them.
    m_pGrid->horizontalHeader()->setMinimumSectionSize(
        m_pGrid->horizontalHeader()->fontMetrics().horizontalAdvance("-20000") + 8);
    layout->addWidget(m_pGrid, 1);
    auto* fields = new QGridLayout;
    // Two rows of four label/field pairs: for i = 5 the label goes to row 1, column 2 and the
    // field to column 3.
    for (int i = 0; i < 8; ++i) {
        fields->addWidget(new QLabel(kDetectLabels[i], this), i / 4, (i % 4) * 2);
        m_detectFields[static_cast<std::size_t>(i)] = new QLineEdit(this);
        LimitToGbkLength(*m_detectFields[static_cast<std::size_t>(i)], kDetectTextSize - 1);
        fields->addWidget(m_detectFields[static_cast<std::size_t>(i)], i / 4, (i % 4) * 2 + 1);
    }
    FitDateField(*m_detectFields[kDateField]);
    layout->addLayout(fields);
    // A child of the viewport, so GetCellRect's coordinates place it directly; it stays hidden
    // until a heading click opens it.
    m_pPointEditor = new QLineEdit(m_pGrid->viewport());
    m_pPointEditor->hide();
    // editingFinished can fire again after EndPointEdit hides the editor; the reset column and the
    // visibility check make that second signal do nothing.
    connect(m_pPointEditor, &QLineEdit::editingFinished, this, [this] {
        if (m_nEditCol >= 0 && m_pPointEditor->isVisible())
            EndPointEdit(m_nEditCol, m_pPointEditor->text().toStdString());
    });
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int) { RefreshGrid(false); });
    connect(m_pGrid, &QTableWidget::cellClicked, this,
            [this](int row, int col) { OnGridClick(row + 1, col); });
    connect(m_pGrid->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int col) { OnGridClick(0, col); });
    RefreshGrid(false);
}

int CKelvaneView::Tab() const {
    // Index 1 is the voltage tab; any other index counts as strain.
    return m_pTabs->currentIndex() == 1 ? CHAN_TYPE_VOLTAGE : CHAN_TYPE_STRAIN;
}

void CKelvaneView::SetTab(int runType) {
    m_pTabs->setCurrentIndex(runType == CHAN_TYPE_VOLTAGE ? 1 : 0);
    RefreshGrid(false);
}

// With markCurrent on the run's own tab and current point 3, column 4 is marked in every channel
// row, as is column 0 of the current channel's row.
void CKelvaneView::RefreshGrid(bool markCurrent) {
    const TextGrid texts = ResultGridTexts(m_data, Tab());
    m_pGrid->SetRedraw(false);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            m_pGrid->SetTextMatrix(r, c, texts[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    // Resets only the colours; the texts just written stay.
    ClearGrid(true);
    const bool runTab = Tab() == m_data.RunType();
    if (markCurrent && runTab) {
        const int col = m_data.CurrentPoint() + 1;
        for (int r = 1; r < kRows; ++r)
            m_pGrid->SetCellBackColor(r, col, kColorCurrent);
        m_pGrid->SetCellBackColor(m_data.CurrentChannel() + 1, 0, kColorCurrent);
    } else if (Tab() == CHAN_TYPE_VOLTAGE) {
        for (int r = 1; r < kRows; ++r)
            m_pGrid->SetCellBackColor(r, m_data.VoltagePoint() + 1, kColorCurrent);
    }
    // Over-limit marks belong to the running type, so they are drawn only on its tab.
    if (runTab)
        for (int c : m_data.OverLimit())
            m_pGrid->SetCellBackColor(c + 1, kErrorCol, kColorOverLimit);
    m_pGrid->SetRedraw(true);
}

void CKelvaneView::ClearGrid(bool marksOnly) {
    // Row 0, the heading, is never cleared; column 0 keeps its text, so only the marks and values
    // go.
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            m_pGrid->SetCellBackColor(r, c, kColorCleared);
            if (!marksOnly && c > 0)
                m_pGrid->SetTextMatrix(r, c, "");
        }
}

DetectParam CKelvaneView::GetDetectParam() const {
    DetectParam d;
    std::string* fields[8] = {&d.DetectedName, &d.DetectedNumber, &d.DetectName, &d.DetectNumber,
                              &d.DetectPerson, &d.Corrector,      &d.Assessor,   &d.Date};
    for (int i = 0; i < 8; ++i)
        *fields[i] = m_detectFields[static_cast<std::size_t>(i)]->text().toStdString();
    return d;
}

void CKelvaneView::SetDetectParam(const DetectParam& d) {
    const std::string* fields[8] = {&d.DetectedName, &d.DetectedNumber, &d.DetectName, &d.DetectNumber,
                                    &d.DetectPerson, &d.Corrector,      &d.Assessor,   &d.Date};
    for (int i = 0; i < 8; ++i)
        m_detectFields[static_cast<std::size_t>(i)]->setText(QString::fromStdString(*fields[i]));
}

void CKelvaneView::SetDateText(const std::string& text) {
    m_detectFields[kDateField]->setText(QString::fromStdString(text));
}

// Nothing responds while m_bEditable is false; the zero and error columns are never edited.
void CKelvaneView::OnGridClick(int row, int col) {
    if (!m_bEditable)
        return;
    if (row == 0 && col == 0) {
        m_data.ToggleAllChannels();
    } else if (row >= 1 && row < kRows && col == 0) {
        m_data.ToggleChannel(row - 1);
    } else if (row == 0 && col >= 1 && col <= kCalibratePoints && col != kZeroCol) {
        // Opening the editor returns without a refresh, so the grid is untouched until the edit
        // ends.
        m_nEditCol = col;
        const QRect cell = m_pGrid->GetCellRect(0, col);
        m_pPointEditor->setGeometry(cell.x(), 0, cell.width(), m_pGrid->rowHeight(0));
        m_pPointEditor->setText(QString::fromStdString(m_pGrid->GetTextMatrix(0, col)));
        m_pPointEditor->show();
        m_pPointEditor->setFocus();
        return;
    } else if (row >= 1 && col >= 1 && col <= kCalibratePoints && Tab() == CHAN_TYPE_VOLTAGE) {
        m_data.SetVoltagePoint(col - 1);
    } else {
        return;
    }
    RefreshGrid(false);
}

void CKelvaneView::EndPointEdit(int col, const std::string& text) {
    m_pPointEditor->hide();
    m_nEditCol = -1;
    const int point = col - 1;
    if (point < 0 || point >= kCalibratePoints || point == kZeroPoint)
        return;
    const int runType = Tab();
    CalibratePointTable table = m_data.PointTable(runType);
    // Empty text removes the point; text that is not numeric leaves the table unchanged and saves
    // nothing.
    if (text.empty()) {
        table.erase(point);
    } else if (IsNumericText(text)) {
        // The sign is set by position, not by the text: "-50" before the zero point stores 50,
        // after it -50.
        const float magnitude = std::abs(static_cast<float>(std::atof(text.c_str())));
        // Points 0-9 are positive, points 11-20 negative.
        table[point] = point < kZeroPoint ? magnitude : -magnitude;
    } else {
        return;
    }
    m_data.SetPointTable(runType, table);
    // Saves the table as read back from the data, so the file holds what the data kept.
    SavePointTable(m_strSettingsPath, runType, m_data.PointTable(runType));
    RefreshGrid(false);
}

void CKelvaneView::LayoutGrid() {
    // The columns share the width and the rows the height, the heading row twice as high.
    const int height = std::max(kMinRowPixels, m_pGrid->height() / (kRows + 2));
    m_pGrid->verticalHeader()->setMinimumSectionSize(kMinRowPixels);
    m_pGrid->verticalHeader()->setDefaultSectionSize(height);
    // These are the channel rows; the heading is the horizontal header, sized separately below.
    for (int r = 0; r < kRows - 1; ++r)
        m_pGrid->setRowHeight(r, height);
    m_pGrid->horizontalHeader()->setFixedHeight(height * 2);
}

void CKelvaneView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Re-lays out on every resize so row heights follow the view's height.
    LayoutGrid();
}
