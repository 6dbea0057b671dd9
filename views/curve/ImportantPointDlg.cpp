// The important-point watch window.
#include "views/curve/ImportantPointDlg.h"

#include "datafiles/SampleFileFormat.h"
#include "model/CaseTables.h"
#include "model/ChannelNaming.h"
#include "model/ChannelRecords.h"
#include "platform/Text.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Shows a five-row table of user-picked channels with each channel's name, description and latest
// value, drawn from a 4096-float slot buffer that UpdateValues fills in frame order. The rows'
// channel ids live in an array the caller owns and passes in through SetChannels; until then every
// row is blank and clicks open no editor. Clicking a name or description cell lays a combo box of
// all channels over that cell, and activating an entry writes the chosen id into the caller's
// array through ChooseChannel and redraws the row. Each value is found through the channel's frame
// position.
constexpr int kSlots = 4096;

// The frame position of a channel; -1 when it is not in the frame.
int FramePosition(int channel) {
    // A position outside 0..4095 counts as absent, so reading m_slots never goes past the buffer.
    if (!IsValidChannelId(channel))
        return -1;
    const int position = g_ChannelPos[channel];
    return position >= 0 && position < kSlots ? position : -1;
}

} // namespace

// m_slots starts filled with kNoValue, so a channel with no sample yet shows an empty value cell.
CImportantPointDlg::CImportantPointDlg(QWidget* parent) : QDialog(parent), m_slots(kSlots, kNoValue) {
    setWindowTitle(QString::fromUtf8("采样时重要测点观察"));
    auto* layout = new QVBoxLayout(this);
    m_pGrid = new QTableWidget(kPoints, 3, this);
    m_pGrid->setHorizontalHeaderLabels(
        {QString::fromUtf8("测点"), QString::fromUtf8("测点描述"), QString::fromUtf8("当前值")});
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every cell gets an item here because ShowRow and ValueText set and read text on item(row,
    // column) without checking for null.
    for (int row = 0; row < kPoints; ++row)
        for (int column = 0; column < 3; ++column)
            m_pGrid->setItem(row, column, new QTableWidgetItem);
    FitGridToColumns();
    layout->addWidget(m_pGrid);
    // The editor is a child of the viewport, so the cell rectangle from visualItemRect, which is
    // in viewport coordinates, can serve directly as its geometry.
    m_pEditor = new QComboBox(m_pGrid->viewport());
    m_pEditor->hide();
    auto* quit = new QPushButton(QString::fromUtf8("退出(&C)"), this);
    layout->addWidget(quit);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pGrid, &QTableWidget::cellClicked, this, &CImportantPointDlg::OpenEditor);
    // activated fires only on a user's choice, not when OpenEditor refills the list or sets the
    // current index; each entry's data holds the channel id.
    connect(m_pEditor, &QComboBox::activated, this, [this](int index) {
        if (m_nEditRow >= 0)
            ChooseChannel(m_nEditRow, m_pEditor->itemData(index).toInt());
        m_pEditor->hide();
    });
}

void CImportantPointDlg::FitGridToColumns() {
    // Each column fits its heading and its longest usual text: a channel
    // name, a short description, a value of a full scale with decimals.
    const QFontMetrics metrics = m_pGrid->fontMetrics();
    QHeaderView* header = m_pGrid->horizontalHeader();
    const char* samples[3] = {"00-00-00", "测点描述文字", "-1000000.000"};
    int columns = 0;
    for (int column = 0; column < 3; ++column) {
        // A column is as wide as the larger of its header hint and the sample text plus a 16-pixel
        // margin.
        const int width = std::max(header->sectionSizeHint(column),
                                   metrics.horizontalAdvance(QString::fromUtf8(samples[column])) + 16);
        m_pGrid->setColumnWidth(column, width);
        columns += width;
    }
    header->setStretchLastSection(true);
    // The window opens showing every column and all five rows, so neither
    // scroll bar covers a heading or a value.
    QHeaderView* rows = m_pGrid->verticalHeader();
    // The frame width is counted on both sides.
    const int frame = 2 * m_pGrid->frameWidth();
    m_pGrid->setMinimumSize(rows->sizeHint().width() + columns + frame,
                            header->sizeHint().height() + kPoints * rows->defaultSectionSize() + frame);
}

void CImportantPointDlg::SetChannels(std::array<int, kPoints>* channels) {
    m_pChannels = channels;
    for (int row = 0; row < kPoints; ++row)
        ShowRow(row);
}

void CImportantPointDlg::UpdateValues(const float* values, int caseCount) {
    if (values != nullptr) {
        // caseCount is clamped to 0..256 cases, so at most 4096 floats are copied: 300 cases copy
        // 4096, and a negative count copies nothing. Slots past the copied count keep their
        // earlier values.
        const int count = std::clamp(caseCount, 0, kSlots / 16) * 16;
        std::copy(values, values + count, m_slots.begin());
    }
    // The rows are redrawn from the held slots even when values is null.
    for (int row = 0; row < kPoints; ++row)
        ShowRow(row);
}

void CImportantPointDlg::ChooseChannel(int row, int channel) {
    // Calls are ignored when no list is set or the row is outside 0..4.
    if (m_pChannels == nullptr || row < 0 || row >= kPoints)
        return;
    (*m_pChannels)[std::size_t(row)] = channel;
    ShowRow(row);
}

QString CImportantPointDlg::ValueText(int row) const {
    return m_pGrid->item(row, 2)->text();
}

void CImportantPointDlg::ShowRow(int row) {
    const int channel = m_pChannels != nullptr ? (*m_pChannels)[std::size_t(row)] : -1;
    const bool valid = IsValidChannelId(channel);
    m_pGrid->item(row, 0)->setText(valid ? QString::fromStdString(FormatChannelName(channel)) : QString());
    // The description is a fixed char field that may have no terminator, so strnlen bounds its
    // length before GbkToUtf8 converts it.
    const ChannelParamRecord* record = valid ? &g_ChannelParams[channel] : nullptr;
    m_pGrid->item(row, 1)->setText(
        record != nullptr
            ? QString::fromStdString(platform::GbkToUtf8(std::string(
                  record->szDescription, strnlen(record->szDescription, sizeof record->szDescription))))
            : QString());
    const int position = FramePosition(channel);
    const float value = position >= 0 ? m_slots[std::size_t(position)] : kNoValue;
    // Nothing yet leaves the cell empty; a marker shows its meaning, never its number.
    std::string text;
    // Values at or below kNoValue stay blank; otherwise the number is printed with three decimals
    // only when FormatSpecialValue supplies no text, so 12.5 shows as 12.500.
    if (value > kNoValue && !FormatSpecialValue(0, value, text)) {
        char number[64] = {};
        std::snprintf(number, sizeof number, "%.3f", double(value));
        text = number;
    }
    m_pGrid->item(row, 2)->setText(QString::fromStdString(text));
}

void CImportantPointDlg::OpenEditor(int row, int column) {
    // Only columns 0 and 1 open the editor; the value column does not.
    if (column > 1 || m_pChannels == nullptr)
        return;
    m_nEditRow = row;
    m_pEditor->clear();
    // The list is rebuilt on each open from the global channel list, with the count clamped to
    // 0..MAX_CHANNEL_COUNT. The row's current channel is preselected when it is in the list;
    // otherwise the first entry, which addItem made current, stays selected.
    for (int i = 0; i < std::clamp(g_nChannelCount, 0, MAX_CHANNEL_COUNT); ++i) {
        m_pEditor->addItem(QString::fromStdString(FormatChannelName(g_ChannelList[i])), g_ChannelList[i]);
        if (g_ChannelList[i] == (*m_pChannels)[std::size_t(row)])
            m_pEditor->setCurrentIndex(i);
    }
    m_pEditor->setGeometry(m_pGrid->visualItemRect(m_pGrid->item(row, column)));
    m_pEditor->show();
    m_pEditor->setFocus();
}
