/*
 * A docked form that edits the frame's channel block (case, module, channel type, bridge, range,
 * excitation voltage, lead resistance) and its result-file options, and starts, pauses, stops and
 * saves runs. The controls show one-based case and module numbers, while the block keeps
 * zero-based indices. LoadControls copies the block and options into the controls, and ReadForm
 * and StoreFileOptions copy them back. The frame supplies the choice lists: range and voltage
 * values from its instrument lists, cases and modules from the link's controller records.
 * m_bRunning greys the form during a run, and UpdateLeadControls also limits the bridge, voltage
 * and lead controls to strain channels.
 */
#include "calibrator/DlgCalibrationParam.h"

#include "calibrator/CalibrateFiles.h"
#include "calibrator/KelvaneFrame.h"
#include "calibrator/KelvaneView.h"
#include "calibrator/NamedWidget.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "widgets/FolderBrowser.h"
#include "widgets/GbkLengthValidator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#ifdef KELVANE_WITH_DIALOGS
#include "calibrator/KelvaneDialogHooks.h"
#endif

namespace {

// Parses the shown text. QString::toInt gives 0 for text that is not a number, so an empty combo
// yields 0, and callers that subtract 1 then get -1.
int ComboInt(const QComboBox* combo) {
    return combo->currentText().toInt();
}

} // namespace

// Start and Stop begin disabled. Start waits for the frame's generator search to call EnableStart,
// and Stop waits for SetRunButtons during a run.
CDlgCalibrationParam::CDlgCalibrationParam(CKelvaneFrame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pCases = Named(new QComboBox(this), "1001");
    m_pModules = Named(new QComboBox(this), "1002");
    m_pChanType = Named(new QComboBox(this), "1003");
    m_pChanType->addItems({"应变", "电压"});
    m_pBridge = Named(new QComboBox(this), "1004");
    m_pBridge->addItems({"全桥", "半桥", "三线制1/4桥"});
    m_pRange = Named(new QComboBox(this), "1005");
    m_pUnit = Named(new QLabel("με", this), "1045");
    m_pVoltage = Named(new QComboBox(this), "1006");
    m_pStandardLead = Named(new QRadioButton("标配信号线", this), "1007");
    m_pUserLead = Named(new QRadioButton("自定义信号线", this), "1008");
    auto* leads = new QButtonGroup(this);
    leads->addButton(m_pStandardLead);
    leads->addButton(m_pUserLead);
    m_pLeadR = Named(new QLineEdit(this), "1009");
    m_pStandardLeadR = Named(new QLineEdit(this), "1059");
    m_pStandardLeadR->setReadOnly(true);
    m_pFileName = Named(new QLineEdit(this), "1010");
    // The limit counts GBK bytes without the terminator. With 15 bytes, seven Chinese characters
    // (14 bytes) and one ASCII character fit.
    LimitToGbkLength(*m_pFileName, kResultNameSize - 1);
    m_pSaveMode = Named(new QComboBox(this), "1011");
    m_pSaveMode->addItems({"自动", "手动"});
    m_pSaveType = Named(new QComboBox(this), "1012");
    m_pSaveType->addItem("Excel");
    m_pMultifile = Named(new QCheckBox("自动命名", this), "1013");
    m_pSetName = Named(new QPushButton("设定", this), "1014");
    m_pBrowse = Named(new QPushButton("...", this), "1015");
    m_pFilePath = Named(new QLineEdit(this), "1016");
    // The folder edit takes at most 259 GBK bytes, leaving room for the terminator in
    // kResultFolderSize.
    LimitToGbkLength(*m_pFilePath, kResultFolderSize - 1);
    m_pStart = Named(new QPushButton("开始标定", this), "1018");
    m_pStop = Named(new QPushButton("停止标定", this), "1019");
    m_pSave = Named(new QPushButton("保存", this), "1020");

    form->addRow("机        号：", m_pCases);
    form->addRow("模        块：", m_pModules);
    form->addRow("通道类型：", m_pChanType);
    form->addRow("桥路方式：", m_pBridge);
    auto* range = new QHBoxLayout;
    range->addWidget(m_pRange, 1);
    range->addWidget(m_pUnit);
    form->addRow("量程范围：", range);
    form->addRow("激励电压：", m_pVoltage);
    auto* lead = new QHBoxLayout;
    lead->addWidget(m_pStandardLead);
    lead->addWidget(m_pStandardLeadR);
    form->addRow(lead);
    auto* user = new QHBoxLayout;
    user->addWidget(m_pUserLead);
    form->addRow(user);
    form->addRow("导线电阻：", m_pLeadR);
    form->addRow("文件名称：", m_pFileName);
    form->addRow("保存方式：", m_pSaveMode);
    form->addRow("存储格式：", m_pSaveType);
    auto* naming = new QHBoxLayout;
    naming->addWidget(m_pMultifile);
    naming->addWidget(m_pSetName);
    form->addRow(naming);
    auto* path = new QHBoxLayout;
    path->addWidget(m_pFilePath, 1);
    path->addWidget(m_pBrowse);
    form->addRow("保存路径：", path);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pStart);
    buttons->addWidget(m_pStop);
    buttons->addWidget(m_pSave);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // Choosing a case stores its zero-based index (shown "3" stores nCase 2) and refills the
    // modules that belong to that case.
    connect(m_pCases, &QComboBox::activated, this, [this](int) {
        m_frame.Block().nCase = ComboInt(m_pCases) - 1;
        FillModules();
    });
    // The module index is written at once as well, so the frame's block follows the combo without
    // waiting for ReadForm.
    connect(m_pModules, &QComboBox::activated, this,
            [this](int) { m_frame.Block().nModule = ComboInt(m_pModules) - 1; });
    connect(m_pChanType, &QComboBox::activated, this, &CDlgCalibrationParam::OnChanType);
    // The two radio buttons share an exclusive group, so checking either one toggles the standard
    // one; this single connection therefore covers both.
    connect(m_pStandardLead, &QRadioButton::toggled, this, [this](bool) { UpdateLeadControls(); });
    // The set-name button is usable only while multi-file naming is checked.
    connect(m_pMultifile, &QCheckBox::toggled, m_pSetName, &QWidget::setEnabled);
    connect(m_pSetName, &QPushButton::clicked, this, &CDlgCalibrationParam::OnSetFileName);
    connect(m_pBrowse, &QPushButton::clicked, this, &CDlgCalibrationParam::OnBrowse);
    connect(m_pStart, &QPushButton::clicked, this, &CDlgCalibrationParam::OnStart);
    connect(m_pStop, &QPushButton::clicked, this, &CDlgCalibrationParam::OnStop);
    connect(m_pSave, &QPushButton::clicked, this, &CDlgCalibrationParam::OnSave);
    m_pStop->setEnabled(false);
    m_pStart->setEnabled(false);
}

// The channel type is set before FillRanges, because FillRanges reads the combo's index rather
// than the block. Cases are filled last because they come from the link's controller list, which
// may still be empty; OnControllers refills them later.
void CDlgCalibrationParam::LoadControls() {
    const CalibrateChannelParam& block = m_frame.Block();
    const DataFileOption& option = m_frame.FileOption();
    m_pChanType->setCurrentIndex(block.ChanType == CHAN_TYPE_VOLTAGE ? 1 : 0);
    // Clamping keeps an out-of-range stored bridge type on a real item (for example 5 selects item
    // 2).
    m_pBridge->setCurrentIndex(std::clamp(block.BridgeType, 0, 2));
    m_pUserLead->setChecked(block.UserDefined != 0);
    m_pStandardLead->setChecked(block.UserDefined == 0);
    m_pLeadR->setText(QString::fromStdString(platform::Format("%.2f", static_cast<double>(block.LeadR))));
    m_pStandardLeadR->setText(
        QString::fromStdString(platform::Format("%.2f", static_cast<double>(block.StandardLeadR))));
    m_pFileName->setText(QString::fromStdString(option.FileName));
    m_pSaveMode->setCurrentIndex(option.SaveMode == 1 ? 1 : 0);
    m_pMultifile->setChecked(option.Multifile);
    m_pSetName->setEnabled(option.Multifile);
    m_pFilePath->setText(QString::fromStdString(option.FilePath));
    FillRanges();
    FillCases();
}

// Voltage channels list every full value except the last and select the one equal to MeasureRange.
// Strain channels get one entry, the last full value times 1000 in με. With full values {5, 10,
// 20}, voltage offers 5 and 10 and strain offers 20000.
void CDlgCalibrationParam::FillRanges() {
    const CalibrateChannelParam& block = m_frame.Block();
    const std::vector<int> full = m_frame.FullValues();
    m_pRange->clear();
    const bool voltage = m_pChanType->currentIndex() == 1;
    if (voltage) {
        // Writing i + 1 < size instead of i < size - 1 keeps the loop empty on an empty list
        // rather than underflowing the unsigned size.
        for (std::size_t i = 0; i + 1 < full.size(); ++i) {
            m_pRange->addItem(QString::number(full[i]));
            if (full[i] == block.MeasureRange)
                m_pRange->setCurrentIndex(m_pRange->count() - 1);
        }
    } else if (!full.empty()) {
        // The product is computed as long long so a large full value cannot overflow int before
        // the text is made.
        m_pRange->addItem(QString::number(static_cast<long long>(full.back()) * 1000));
    }
    m_pUnit->setText(voltage ? "mV" : "με");
    m_pVoltage->clear();
    // Selects the voltage equal to the block's BridgeVoltage. If none matches, the combo stays on
    // the first item it got after clear.
    for (int value : m_frame.BridgeVoltages()) {
        m_pVoltage->addItem(QString::number(value));
        if (value == block.BridgeVoltage)
            m_pVoltage->setCurrentIndex(m_pVoltage->count() - 1);
    }
    // The lead controls depend on the channel type just shown.
    UpdateLeadControls();
}

// The bridge, voltage and lead choices apply only to strain channels and only while no run is
// going. The resistance edit also needs the user-defined lead to be checked. The standard
// resistance edit stays read-only in every case.
void CDlgCalibrationParam::UpdateLeadControls() {
    const bool strain = m_pChanType->currentIndex() == 0;
    const bool editable = !m_bRunning;
    for (QWidget* w : {static_cast<QWidget*>(m_pBridge), static_cast<QWidget*>(m_pVoltage),
                       static_cast<QWidget*>(m_pStandardLead), static_cast<QWidget*>(m_pUserLead)})
        w->setEnabled(strain && editable);
    m_pLeadR->setEnabled(strain && editable && m_pUserLead->isChecked());
}

// Points the data store at the run for the new channel type, refills ranges and units, then sends
// a refresh. The frame answers it by switching the view's tab to the block's type and redrawing
// the grid.
void CDlgCalibrationParam::OnChanType(int index) {
    CalibrateChannelParam& block = m_frame.Block();
    block.ChanType = index == 1 ? CHAN_TYPE_VOLTAGE : CHAN_TYPE_STRAIN;
    m_frame.Data().SetRun(block.ChanType, block.BridgeType, block.MeasureRange);
    FillRanges();
    m_frame.Notify(NOTIFY_REFRESH);
}

// Rebuilds the case list from the controller records as one-based numbers. Selection prefers the
// block's case, then the text shown before, then the first item, and leaves none (-1) when the
// list is empty.
void CDlgCalibrationParam::FillCases() {
    const QString current = m_pCases->currentText();
    m_pCases->clear();
    for (const CalibrateControllerRecord& record : m_frame.Link().Controllers())
        m_pCases->addItem(QString::number(static_cast<long long>(record.nCase) + 1));
    const int keep = m_pCases->findText(current);
    const int wanted = m_pCases->findText(QString::number(static_cast<long long>(m_frame.Block().nCase) + 1));
    m_pCases->setCurrentIndex(wanted >= 0 ? wanted : (keep >= 0 ? keep : (m_pCases->count() > 0 ? 0 : -1)));
    FillModules();
}

void CDlgCalibrationParam::FillModules() {
    m_pModules->clear();
    if (m_pCases->currentIndex() < 0)
        return;
    // The record of the chosen case by its number, wherever it stands in the reply.
    const auto record = m_frame.Link().FindCase(ComboInt(m_pCases) - 1);
    if (!record)
        return;
    // The count is clamped to 0..kModulesPerCase so a bad reply cannot index past nModuleNo.
    const int modules = std::clamp(record->nModules, 0, kModulesPerCase);
    for (int i = 0; i < modules; ++i)
        m_pModules->addItem(QString::number(static_cast<long long>(record->nModuleNo[i]) + 1));
    // Selects the block's module when this case has it, else the first module.
    const int wanted =
        m_pModules->findText(QString::number(static_cast<long long>(m_frame.Block().nModule) + 1));
    m_pModules->setCurrentIndex(wanted >= 0 ? wanted : (m_pModules->count() > 0 ? 0 : -1));
}

// Shows a case and module given as zero-based numbers without writing the block. An unknown case
// changes nothing, and an unknown module keeps FillModules' choice.
void CDlgCalibrationParam::SelectModule(int nCase, int nModule) {
    const int caseIndex = m_pCases->findText(QString::number(static_cast<long long>(nCase) + 1));
    if (caseIndex < 0)
        return;
    m_pCases->setCurrentIndex(caseIndex);
    FillModules();
    const int moduleIndex = m_pModules->findText(QString::number(static_cast<long long>(nModule) + 1));
    if (moduleIndex >= 0)
        m_pModules->setCurrentIndex(moduleIndex);
}

// Copies the controls into the frame's block. The strain range is shown in με times 1000 and
// divided back, so "20000" stores 20. Empty range or voltage combos keep the block's earlier
// values. StandardLeadR always comes from the instrument settings. Returns false without a case or
// module, after the other fields have already been written.
bool CDlgCalibrationParam::ReadForm() {
    CalibrateChannelParam& block = m_frame.Block();
    block.ChanType = m_pChanType->currentIndex() == 1 ? CHAN_TYPE_VOLTAGE : CHAN_TYPE_STRAIN;
    block.BridgeType = std::max(0, m_pBridge->currentIndex());
    if (m_pRange->currentIndex() >= 0)
        block.MeasureRange =
            block.ChanType == CHAN_TYPE_VOLTAGE ? ComboInt(m_pRange) : ComboInt(m_pRange) / 1000;
    if (m_pVoltage->currentIndex() >= 0)
        block.BridgeVoltage = ComboInt(m_pVoltage);
    block.UserDefined = m_pUserLead->isChecked() ? 1 : 0;
    // QString::toFloat gives 0 for text that is not a number.
    block.LeadR = m_pLeadR->text().toFloat();
    block.StandardLeadR = m_frame.Settings().StandardLeadR;
    if (m_pCases->currentIndex() < 0 || m_pModules->currentIndex() < 0)
        return false;
    block.nCase = ComboInt(m_pCases) - 1;
    block.nModule = ComboInt(m_pModules) - 1;
    return true;
}

void CDlgCalibrationParam::StoreFileOptions() {
    DataFileOption& option = m_frame.FileOption();
    option.FileName = m_pFileName->text().toStdString();
    option.SaveMode = m_pSaveMode->currentIndex() == 1 ? 1 : 0;
    option.Multifile = m_pMultifile->isChecked();
    option.FilePath = m_pFilePath->text().toStdString();
}

// During a run, Start shows pause or resume by the run's state and stays usable only if a
// generator was found. When idle, Start keeps its enabled state. Save is usable only while idle,
// and Stop also needs withStop.
void CDlgCalibrationParam::SetRunButtons(bool running, bool withStop) {
    m_bRunning = running;
    m_pStart->setText(running ? (m_frame.Run().IsPaused() ? "继续标定" : "暂停标定") : "启动标定");
    if (running)
        m_pStart->setEnabled(m_frame.IsGeneratorFound());
    m_pStop->setEnabled(running && withStop);
    m_pSave->setEnabled(!running);
    EnableForm(!running);
}

// Sets m_bRunning before UpdateLeadControls, which reads it to decide the lead controls.
void CDlgCalibrationParam::EnableForm(bool enable) {
    m_bRunning = !enable;
    for (QWidget* w : {static_cast<QWidget*>(m_pCases), static_cast<QWidget*>(m_pModules),
                       static_cast<QWidget*>(m_pChanType), static_cast<QWidget*>(m_pRange),
                       static_cast<QWidget*>(m_pFileName), static_cast<QWidget*>(m_pSaveMode),
                       static_cast<QWidget*>(m_pSaveType), static_cast<QWidget*>(m_pMultifile),
                       static_cast<QWidget*>(m_pBrowse)})
        w->setEnabled(enable);
    m_pSetName->setEnabled(enable && m_pMultifile->isChecked());
    UpdateLeadControls();
}

// Restores the idle label, since a run may have left it on pause or resume.
void CDlgCalibrationParam::EnableStart(bool enable) {
    m_pStart->setText("启动标定");
    m_pStart->setEnabled(enable);
}

// The run counter is reset on every press. While calibrating, the button toggles pause. Otherwise
// a run needs at least one selected channel plus a case and module; then the options are stored
// and the start is sent to the frame, which calls StartRun.
void CDlgCalibrationParam::OnStart() {
    CCalibrateRun& run = m_frame.Run();
    run.ResetRunCounter();
    if (run.IsCalibrating()) {
        run.TogglePause();
        m_pStart->setText(run.IsPaused() ? "继续标定" : "暂停标定");
        return;
    }
    if (m_frame.Data().ChannelList().empty()) {
        platform::MessageBox("未选择需要标定的通道，请重新选择。", "Kelvane", platform::MB_OK);
        return;
    }
    if (!ReadForm())
        return;
    StoreFileOptions();
    m_frame.Notify(NOTIFY_START);
}

void CDlgCalibrationParam::OnStop() {
    if (m_frame.Run().IsCalibrating())
        m_frame.Notify(NOTIFY_STOP);
}

// Ignored during a run. The form is read back first so the result's setup rows and file name use
// what the controls show.
void CDlgCalibrationParam::OnSave() {
    if (m_frame.Run().IsCalibrating())
        return;
    ReadForm();
    StoreFileOptions();
    m_frame.SaveCalibrateResult();
}

void CDlgCalibrationParam::OnBrowse() {
    QString folder = CFolderBrowser::BrowseForFolder(this, QDir::currentPath(), "文件目录选择");
    if (folder.isEmpty())
        return;
    // Trailing slashes are dropped except a lone "/": "C:/data//" becomes "C:/data".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    m_pFilePath->setText(folder);
    m_frame.FileOption().FilePath = folder.toStdString();
}

// The dialog edits a copy that carries the edit's current name. Only an accepted dialog replaces
// the frame's options and the edit. Without dialog support the button does nothing.
void CDlgCalibrationParam::OnSetFileName() {
#ifdef KELVANE_WITH_DIALOGS
    DataFileOption copy = m_frame.FileOption();
    copy.FileName = m_pFileName->text().toStdString();
    if (kelvane_dialogs::RunSetSaveFileNameDialog(this, copy)) {
        m_frame.FileOption() = copy;
        m_pFileName->setText(QString::fromStdString(copy.FileName));
    }
#endif
}
