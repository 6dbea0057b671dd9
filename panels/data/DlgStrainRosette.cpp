// The rosette settings dialog: glue between its controls and CRosetteGroupEdit.
// The data-file headers come before any Qt header (see ResultGroupDialog.cpp).
#include "datafiles/GroupSettingsFile.h"
#include "datafiles/RosetteCalc.h"

#include "panels/data/DlgStrainRosette.h"

#include "model/NumberTexts.h"
#include "panels/data/DialogPicture.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "widgets/DialogControls.h"
#include "widgets/MSFlexGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Builds a grid that holds only its heading row. ShowLists later sets Count()+1 rows, so grid row
// r shows group r-1.
CMSFlexGrid* NewList(int id, int cols, const char* headings, QWidget* parent) {
    auto* grid = new CMSFlexGrid(parent);
    grid->setObjectName(ControlName(id));
    grid->SetCols(cols);
    grid->SetFormatString(headings);
    grid->SetRows(1);
    return grid;
}

} // namespace

CDlgStrainRosette::CDlgStrainRosette(QWidget* parent)
    : CResultGroupDialog({"应变花设置", "应变花参数文件(*.sfc)", ".sfc", "YBH.sfc", ROSETTE_GROUPS_FULL,
                          ROSETTE_CHANNEL_REPEATED},
                         parent) {
    // The base class takes the title, the file filter, the extension and the default file name.
    // Here the controls are only built; OnInitDialog fills them.
    BuildControls();
}

void CDlgStrainRosette::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* gauges = new QGridLayout;
    gauges->addWidget(NewDialogLabel("应变花类型", this), 0, 0);
    m_pKind = new QComboBox(this);
    m_pKind->setObjectName(ControlName(1098));
    // There are five kinds, indices 0 to 4. LayOutKind clamps to the same range when it picks the
    // drawing.
    for (int kind = 0; kind < 5; ++kind)
        m_pKind->addItem(QString::fromStdString(GetRosetteTypeName(kind)));
    gauges->addWidget(m_pKind, 0, 1);
    // All four gauge rows are built here. The labels are controls 1107 to 1110 and the combos 1102
    // to 1105, and LayOutKind hides the rows a kind does not use.
    for (int g = 0; g < 4; ++g) {
        auto* label = new QLabel(this);
        label->setObjectName(ControlName(1107 + g));
        m_angleLabels.push_back(label);
        m_gauges.push_back(NewGaugeCombo(1102 + g, this));
        gauges->addWidget(label, 1 + g, 0);
        gauges->addWidget(m_gauges.back(), 1 + g, 1);
    }
    auto* top = new QHBoxLayout;
    top->addLayout(gauges);
    m_pPicture = new CDialogPicture(this);
    top->addWidget(m_pPicture);
    layout->addLayout(top);
    // A new kind only changes the labels, the combos shown and the drawing. The stored groups
    // change only through 添加 or 修改.
    connect(m_pKind, &QComboBox::currentIndexChanged, this, &CDlgStrainRosette::LayOutKind);

    layout->addWidget(NewDialogLabel("应变花列表", this));
    m_pRosetteList =
        NewList(1096, 11, "组号|名称|应变花类型|应变1|通道1|应变2|通道2|应变3|通道3|应变4|通道4", this);
    layout->addWidget(m_pRosetteList);
    layout->addWidget(NewDialogLabel("应变花报警", this));
    m_pAlarmList =
        NewList(1379, 8, "组号|名称|应变花类型|参加警戒|警戒项目|警戒类型|警戒上限|警戒下限", this);
    layout->addWidget(m_pAlarmList);
    layout->addLayout(NewGroupButtons("应变花计算", 1380));

    // The limit editor and the chooser stay hidden until an alarm cell is clicked and PlaceOver
    // puts one of them over it. QComboBox::activated fires only on a choice the user makes, so
    // filling the chooser and setting its index from code commits nothing.
    m_pLimitEditor = NewDialogEdit(1045, this);
    m_pChooser = new QComboBox(this);
    m_pChooser->setObjectName(ControlName(1097));
    m_pLimitEditor->hide();
    m_pChooser->hide();
    connect(m_pLimitEditor, &QLineEdit::editingFinished, this, &CDlgStrainRosette::CommitLimit);
    connect(m_pChooser, &QComboBox::activated, this, &CDlgStrainRosette::CommitChoice);
    connect(m_pRosetteList, &CMSFlexGrid::Click, this, &CDlgStrainRosette::OnRosetteListClick);
    connect(m_pAlarmList, &CMSFlexGrid::Click, this, &CDlgStrainRosette::OnAlarmListClick);
    connect(m_pAlarmList, &CMSFlexGrid::DblClick, this, &CDlgStrainRosette::OnAlarmListDblClick);
}

void CDlgStrainRosette::OnInitDialog() {
    // HideEditors comes first, so any open in-place edit lands in the old groups before they are
    // replaced.
    HideEditors();
    m_pKind->setCurrentIndex(0);
    // LayOutKind is called directly because setCurrentIndex(0) emits no change signal when the
    // index is already 0, as it is after the first item was added.
    LayOutKind(0);
    // The result is kept because CanAdd and the row buttons both depend on the gauge combos having
    // channels to offer.
    m_bCombosFilled = FillGaugeCombos(m_gauges);
    // The groups are read even without a strain channel to offer, so that
    // "确定" writes back what the file held.
    m_edit.SetGroups(ReadRosetteGroups(ParamFilePath(), Channels()));
    ShowLists();
    RestoreControls();
}

bool CDlgStrainRosette::CanAdd() const {
    return m_bCombosFilled && !m_edit.IsFull();
}

void CDlgStrainRosette::LayOutKind(int kind) {
    const std::vector<std::string> labels = RosetteAngleLabels(kind);
    // The kinds' drawings are the resources 219 to 223.
    m_pPicture->Load(219u + unsigned(std::clamp(kind, 0, 4)));
    // Each gauge row is shown only if the kind has a label for it. A kind with three labels shows
    // rows 0 to 2 and hides row 3.
    for (std::size_t g = 0; g < m_gauges.size(); ++g) {
        const bool used = g < labels.size();
        m_angleLabels[g]->setText(used ? QString::fromStdString(labels[g]) : QString());
        m_angleLabels[g]->setVisible(used);
        m_gauges[g]->setVisible(used);
    }
}

std::vector<int> CDlgStrainRosette::ChosenGauges() const {
    std::vector<int> gauges;
    // This reads as many gauges as the kind uses, in order. RosetteGaugeCount must not exceed the
    // four combos built.
    for (int g = 0; g < RosetteGaugeCount(m_pKind->currentIndex()); ++g)
        gauges.push_back(GaugeChannel(m_gauges[std::size_t(g)]));
    return gauges;
}

void CDlgStrainRosette::ShowRow(int index) {
    // Indices outside the groups are ignored. Row index+1 is used because grid row 0 holds the
    // headings.
    if (index < 0 || index >= m_edit.Count())
        return;
    ShowGridRow(m_pRosetteList, index + 1, m_edit.RosetteRow(index));
    ShowGridRow(m_pAlarmList, index + 1, m_edit.AlarmRow(index));
}

void CDlgStrainRosette::ShowLists() {
    // Setting both grids to Count()+1 rows drops the rows of deleted groups before the rest are
    // redrawn.
    m_pRosetteList->SetRows(m_edit.Count() + 1);
    m_pAlarmList->SetRows(m_edit.Count() + 1);
    for (int i = 0; i < m_edit.Count(); ++i)
        ShowRow(i);
}

void CDlgStrainRosette::OnAdd() {
    // Closing the editors first stores a pending name or limit before Add reads the groups.
    HideEditors();
    FinishAdd(m_edit.Add(m_pKind->currentIndex(), ChosenGauges()));
}

void CDlgStrainRosette::OnModify() {
    HideEditors();
    // m_nSelectedRow is a grid row counted from 1, so 1 is subtracted to get the group index.
    FinishModify(m_edit.Modify(m_nSelectedRow - 1, m_pKind->currentIndex(), ChosenGauges()));
}

void CDlgStrainRosette::DeleteSelected() {
    HideEditors();
    m_edit.Delete(m_nSelectedRow - 1);
    // Both lists are redrawn in full because every later group moves up one row.
    ShowLists();
}

void CDlgStrainRosette::OnCompute() {
    HideEditors();
    // The lambda copies the shared calculation source into the base part of RosetteCalcParam and
    // takes a copy of the current groups. SaveGroups runs after StartComputing returns.
    StartComputing([this](CResultWorker& worker) {
        RosetteCalcParam param;
        static_cast<ResultCalcSource&>(param) = CalcSource();
        param.groups = m_edit.Groups();
        return StartRosetteCalc(worker, std::move(param));
    });
    SaveGroups();
}

bool CDlgStrainRosette::WriteGroups(const std::string& path) const {
    // Any nonzero return from SaveStrainFlowerParam counts as success.
    return SaveStrainFlowerParam(path, m_edit.Count(), m_edit.Groups().data()) != 0;
}

bool CDlgStrainRosette::ImportGroups(const std::string& path) {
    // FinishImport runs only when Import accepts the groups read from the file; otherwise false
    // goes back to the base.
    if (!m_edit.Import(ReadRosetteGroups(path, Channels()), LastChannel()))
        return false;
    FinishImport();
    return true;
}

void CDlgStrainRosette::HideEditors() {
    CommitName();
    CommitLimit();
    // The chooser is only hidden: its value reaches the group on activation alone, so a chooser
    // closed without a choice changes nothing.
    m_pChooser->hide();
}

void CDlgStrainRosette::OnRosetteListClick() {
    HideEditors();
    const int row = m_pRosetteList->GetRow();
    // A click on the heading row or below the last group only closes the editors.
    if (row < 1 || row > m_edit.Count())
        return;
    m_nSelectedRow = row;
    const RosetteGroupRecord& group = m_edit.Groups()[std::size_t(row - 1)];
    // Column 1 holds the name, so only a click there opens the name editor.
    if (m_pRosetteList->GetCol() == 1)
        EditName(m_pRosetteList, GroupNameText(group.Name));
    // The group's kind and channels are loaded into the controls so that 修改 starts from this
    // group. A changed index relays out the gauges through the signal.
    m_pKind->setCurrentIndex(group.type);
    for (int g = 0; g < RosetteGaugeCount(group.type); ++g)
        ShowGaugeChannel(m_gauges[std::size_t(g)], group.Channel[g]);
    EnableRowButtons(m_bCombosFilled && !IsComputing());
}

void CDlgStrainRosette::OnAlarmListClick() {
    HideEditors();
    m_nAlarmRow = m_pAlarmList->GetRow();
    m_nAlarmCol = m_pAlarmList->GetCol();
    // The clicked cell is stored before the range check because CommitChoice and CommitLimit read
    // it later.
    if (m_nAlarmRow < 1 || m_nAlarmRow > m_edit.Count())
        return;
    const RosetteGroupRecord& group = m_edit.Groups()[std::size_t(m_nAlarmRow - 1)];
    // Column 4 offers the six alarm items and column 5 the four alarm types. Columns 6 and 7 edit
    // the upper and lower limits, shown to three decimals, so 12.5 appears as "12.500".
    if (m_nAlarmCol == 4 || m_nAlarmCol == 5) {
        m_pChooser->clear();
        const int entries = m_nAlarmCol == 4 ? 6 : 4;
        for (int i = 0; i < entries; ++i)
            m_pChooser->addItem(
                QString::fromStdString(m_nAlarmCol == 4 ? RosetteAlarmItemName(i) : RosetteAlarmTypeName(i)));
        m_pChooser->setCurrentIndex(m_nAlarmCol == 4 ? group.AlarmItem : group.AlarmType);
        PlaceOver(m_pAlarmList, m_nAlarmRow, m_nAlarmCol, m_pChooser);
    } else if (m_nAlarmCol == 6 || m_nAlarmCol == 7) {
        const float value = m_nAlarmCol == 6 ? group.AlarmValUp : group.AlarmValDown;
        m_pLimitEditor->setText(QString::fromStdString(platform::Format("%.3f", double(value))));
        PlaceOver(m_pAlarmList, m_nAlarmRow, m_nAlarmCol, m_pLimitEditor);
    }
}

void CDlgStrainRosette::OnAlarmListDblClick() {
    const int row = m_pAlarmList->GetRow();
    // Only a double click on column 3 toggles whether the group takes part in alarms, and only its
    // row is redrawn.
    if (m_pAlarmList->GetCol() != 3 || row < 1 || row > m_edit.Count())
        return;
    m_edit.ToggleAlarm(row - 1);
    ShowRow(row - 1);
}

void CDlgStrainRosette::CommitChoice(int index) {
    m_pChooser->hide();
    if (m_nAlarmCol == 4)
        m_edit.SetAlarmItem(m_nAlarmRow - 1, index);
    else if (m_nAlarmCol == 5)
        m_edit.SetAlarmType(m_nAlarmRow - 1, index);
    ShowRow(m_nAlarmRow - 1);
}

// The hidden check makes a second call return at once. Both HideEditors and editingFinished call
// this, and hiding the editor first means a nested call caused by the hide finds it already
// hidden.
void CDlgStrainRosette::CommitLimit() {
    if (m_pLimitEditor->isHidden())
        return;
    m_pLimitEditor->hide();
    const std::string text = m_pLimitEditor->text().trimmed().toStdString();
    // Empty text keeps the old limit. atof takes the leading number and gives 0 for none, so
    // "1.5x" stores 1.5 and "abc" stores 0. Column 6 sets the upper limit, any other column the
    // lower.
    if (!text.empty())
        m_edit.SetAlarmLimit(m_nAlarmRow - 1, m_nAlarmCol == 6, float(std::atof(text.c_str())));
    ShowRow(m_nAlarmRow - 1);
}
