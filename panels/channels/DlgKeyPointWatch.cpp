// The key-point observation window.
#include "panels/channels/DlgKeyPointWatch.h"

#include "datafiles/SampleFileFormat.h"
#include "model/ChannelNaming.h"
#include "model/KeyPointDecimals.h"
#include "panels/channels/DlgChannelSelect.h"
#include "widgets/DialogControls.h"
#include "widgets/MSFlexGrid.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// Channel numbers below this are real channels and index the values array directly. Numbers at or
// above it are virtual channels whose virtual index is the number minus this, so 4098 is virtual
// index 2.
constexpr int kRealChannels = 4096;
}

CDlgKeyPointWatch::CDlgKeyPointWatch(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("重要测点观测"));
    m_pGrid = new CMSFlexGrid(this);
    m_pGrid->setObjectName(ControlName(1475));
    m_pGrid->SetFormatString("^序号|^测点|^测量值");
    m_pGrid->SetRows(1);
    auto* menuBar = new QMenuBar(this);
    QAction* select = menuBar->addAction(QString::fromUtf8("通道选择"));
    select->setData(ID_CHANNEL_SELECT);
    connect(select, &QAction::triggered, this, [this] { OnChannelSelect(); });
    // The grid fills the window as it is resized.
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pGrid);
    resize(320, 240);
}

void CDlgKeyPointWatch::SetKeyPointList(KeyPointList* list) {
    // A null list falls back to the window's own list, so m_pPoints is never null and the other
    // methods dereference it without checks.
    m_pPoints = list != nullptr ? list : &m_OwnPoints;
    RefreshNames();
}

void CDlgKeyPointWatch::SetPoints(const std::vector<int>& points) {
    // When a frame list was set, clearing and refilling it here changes the frame's list too. Rows
    // are renumbered from 0 in the given order.
    m_pPoints->clear();
    for (std::size_t row = 0; row < points.size(); ++row)
        (*m_pPoints)[int(row)] = points[row];
    RefreshNames();
}

std::vector<int> CDlgKeyPointWatch::GetPoints() const {
    std::vector<int> points;
    points.reserve(m_pPoints->size());
    // The list is a map keyed by row, so channels come out in ascending row order, which is the
    // order of the grid rows.
    for (const auto& [row, channel] : *m_pPoints)
        points.push_back(channel);
    return points;
}

void CDlgKeyPointWatch::RefreshNames() {
    const std::vector<std::string> virtualNames =
        virtualChannelNames ? virtualChannelNames() : std::vector<std::string>{};
    const std::vector<int> points = GetPoints();
    m_pGrid->SetRedraw(false);
    // Row 0 is the header, so n points need n+1 rows, and point i is written to grid row i+1.
    m_pGrid->SetRows(int(points.size()) + 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int point = points[i];
        std::string name;
        if (point < kRealChannels)
            name = FormatChannelName(point);
        else if (std::size_t(point - kRealChannels) < virtualNames.size())
            name = virtualNames[std::size_t(point - kRealChannels)];
        m_pGrid->SetTextMatrix(int(i) + 1, 0, std::to_string(i + 1));
        m_pGrid->SetTextMatrix(int(i) + 1, 1, name);
    }
    m_pGrid->SetRedraw(true);
    // Without a type callback every point counts as type -1. The decimals are rebuilt on each
    // refresh from the points and the precision table.
    const auto typeOf = measureTypeOf ? measureTypeOf : [](int) { return -1; };
    m_Decimals = KeyPointDecimals(points, typeOf, m_DecimalsByType);
}

void CDlgKeyPointWatch::UpdateValues(const float* values, const std::map<int, float>& virtualValues) {
    int row = 1;
    // Values go to column 2 in the same row order in which RefreshNames wrote the names.
    for (const auto& [index, point] : *m_pPoints) {
        std::string text;
        // Real channels read values[point], so values must hold at least 4096 floats.
        if (point >= 0 && point < kRealChannels) {
            text = ValueText(point, values[point]);
        } else {
            // A virtual channel without a current result shows nothing.
            const auto it = virtualValues.find(point - kRealChannels);
            if (it != virtualValues.end())
                text = ValueText(point, it->second);
        }
        m_pGrid->SetTextMatrix(row++, 2, text);
    }
}

std::string CDlgKeyPointWatch::ValueText(int point, float value) const {
    // A marker shows its name and a missing value nothing: neither is a number.
    std::string text;
    if (IsSpecialValue(value) != 0 && FormatSpecialValue(0, value, text) != 0)
        return text;
    if (IsNotAValue(value))
        return std::string();
    // The decimals for the point come from m_Decimals, which RefreshNames computes.
    return KeyPointValueText(m_Decimals, point, value);
}

void CDlgKeyPointWatch::OnChannelSelect() {
    CDlgChannelSelect dialog(onlineChannels ? onlineChannels() : std::vector<int>{},
                             virtualChannelNames ? virtualChannelNames() : std::vector<std::string>{},
                             GetPoints(), this);
    const int result = runChannelSelect ? runChannelSelect(dialog) : dialog.exec();
    // A cancelled selection leaves the points and the grid as they were.
    if (result != QDialog::Accepted)
        return;
    SetPoints(dialog.GetChosen());
}
