// The sampling-parameter bar's widgets and their glue to the sampling rules.
#include "panels/bars/SampleParamBar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/NumberTexts.h"
#include "panels/bars/BarMessages.h"
#include "panels/bars/SampleBarRules.h"
#include "platform/Text.h"

namespace {

// Set again in InitControls, so the title holds after a refill.
constexpr const char* BAR_TITLE = "采样参数设置";
constexpr int PROJECT_HOLDING_DATA = 2;
constexpr int PROJECT_CONFIRMED = 3;
// A confirmed project drops back to this state when a parameter changes, in NotifyParamsChanged.
constexpr int PROJECT_PREPARED = 1;
// The lowest average count the eliminate box raises the count to when it is ticked under
// multi-point averaging.
constexpr int MIN_AVERAGE_WITH_ELIMINATION = 3;

// Constructor arguments come first and the parent last. The object name is the control's id
// string, so the control can be found by name.
template <class W, class... Args> W* Make(const char* name, QWidget* parent, Args&&... args) {
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    return widget;
}

QString Number(int n) {
    return QString::number(n);
}

} // namespace

// Builds the whole widget tree once. Values come later from InitControls, and changes go back to
// the owner as messages.
CSampleParamBar::CSampleParamBar(QWidget* parent) : QWidget(parent) {
    setObjectName("CSampleParamBar");
    setWindowTitle(BAR_TITLE);
    QWidget* body = this;
    auto* layout = new QVBoxLayout(body);

    m_pModes = new QButtonGroup(this);
    const char* modeTexts[] = {"定时采样", "单次采样", "连续采样", "事件采样"};
    const char* modeIds[] = {"1179", "1180", "1181", "1182"};
    auto* modeRow = new QHBoxLayout;
    // Each button's group id equals its array index. The rest of the file uses that index as the
    // sample mode value, both for checkedId and for m_pModeButtons[mode].
    for (int mode = 0; mode < 4; ++mode) {
        m_pModeButtons[mode] = Make<QRadioButton>(modeIds[mode], body, modeTexts[mode]);
        m_pModes->addButton(m_pModeButtons[mode], mode);
        modeRow->addWidget(m_pModeButtons[mode]);
    }
    layout->addLayout(modeRow);

    auto* form = new QFormLayout;
    m_pInterval = Make<QLineEdit>("1187", body);
    form->addRow("采样间隔(S)", m_pInterval);
    m_pSetCount = Make<QCheckBox>("1188", body, "设置定时次数");
    m_pCount = Make<QLineEdit>("1189", body);
    form->addRow(m_pSetCount, m_pCount);
    m_pLabel = Make<QLineEdit>("1191", body);
    form->addRow("采样状态", m_pLabel);
    m_pNumbering = Make<QCheckBox>("1388", body, "单次采样计数");
    form->addRow(m_pNumbering);
    m_pCountStartLabel = Make<QLabel>("1389", body, "计数初始值");
    m_pCountStart = Make<QLineEdit>("1045", body);
    form->addRow(m_pCountStartLabel, m_pCountStart);
    m_pFrequency = Make<QComboBox>("1022", body);
    form->addRow("采样频率", m_pFrequency);
    layout->addLayout(form);

    m_pDeviceIps = Make<QListWidget>("1415", body);
    layout->addWidget(m_pDeviceIps);

    m_pAnalysis = Make<QGroupBox>("1454", body, "分析参数");
    auto* analysis = new QFormLayout(m_pAnalysis);
    m_pTimePoints = Make<QComboBox>("1456", m_pAnalysis);
    m_pFrequencyLines = Make<QComboBox>("1455", m_pAnalysis);
    m_pAnalysisResult = Make<QLabel>("1457", m_pAnalysis);
    analysis->addRow("时域点数", m_pTimePoints);
    analysis->addRow("频域线数", m_pFrequencyLines);
    analysis->addRow(m_pAnalysisResult);
    layout->addWidget(m_pAnalysis);

    m_pAveraging = Make<QGroupBox>("1470", body, "数据平均方式");
    auto* averaging = new QFormLayout(m_pAveraging);
    m_pSingleAcquire = Make<QRadioButton>("1465", m_pAveraging, "单次采集");
    m_pMultiAverage = Make<QRadioButton>("1466", m_pAveraging, "多点平均");
    m_pAverageCount = Make<QLineEdit>("1467", m_pAveraging);
    m_pEliminate = Make<QCheckBox>("1468", m_pAveraging, "极大极小值剔除");
    averaging->addRow(m_pSingleAcquire, m_pMultiAverage);
    averaging->addRow("平均点数", m_pAverageCount);
    averaging->addRow(m_pEliminate);
    layout->addWidget(m_pAveraging);
    layout->addStretch(1);

    connect(m_pModes, &QButtonGroup::idClicked, this, &CSampleParamBar::OnModeClicked);
    // Stores the choice at once. The count edit is enabled only when the box itself is enabled, so
    // a locked bar stays locked.
    connect(m_pSetCount, &QCheckBox::clicked, this, [this](bool on) {
        m_Settings.bSetTimerCount = on ? 1 : 0;
        m_pCount->setEnabled(on && m_pSetCount->isEnabled());
    });
    // activated fires only on user choices, so programmatic index changes here never re-enter the
    // handlers. The signal blockers guard the other signals.
    connect(m_pFrequency, qOverload<int>(&QComboBox::activated), this, &CSampleParamBar::OnFrequencySelected);
    connect(m_pTimePoints, qOverload<int>(&QComboBox::activated), this,
            &CSampleParamBar::OnTimePointsSelected);
    // Both analysis combos share one handler because they hold parallel lists with the same index.
    connect(m_pFrequencyLines, qOverload<int>(&QComboBox::activated), this,
            &CSampleParamBar::OnTimePointsSelected);
    connect(m_pAverageCount, &QLineEdit::editingFinished, this, &CSampleParamBar::OnAverageCountEdited);
    // Mode 0 is single acquisition: the count becomes read-only and elimination is disabled. Mode
    // 1, below, reverses both.
    connect(m_pSingleAcquire, &QRadioButton::clicked, this, [this] {
        m_Settings.nAverageMode = 0;
        m_pAverageCount->setReadOnly(true);
        m_pEliminate->setEnabled(false);
    });
    connect(m_pMultiAverage, &QRadioButton::clicked, this, [this] {
        m_Settings.nAverageMode = 1;
        m_pAverageCount->setReadOnly(false);
        m_pEliminate->setEnabled(true);
    });
    connect(m_pEliminate, &QCheckBox::clicked, this, [this](bool on) {
        // Only raises the count: ticking with a count of 1 or 2 under multi-point averaging sets
        // it to 3 and shows it. Unticking leaves the count alone.
        if (m_Settings.nAverageMode == 1 && on && m_nAverageCount < MIN_AVERAGE_WITH_ELIMINATION) {
            m_nAverageCount = MIN_AVERAGE_WITH_ELIMINATION;
            m_pAverageCount->setText(Number(m_nAverageCount));
        }
    });
}

// Only stores the model and path; the frequency list is read from the file at InitControls.
void CSampleParamBar::SetInstrumentModel(int modelType, const std::string& descriptionFile) {
    m_nModelType = modelType;
    m_ini.SetFilePath(descriptionFile);
}

// Order matters. The frequency list snaps fSampleFreq before the analysis lists and result use it,
// and the rules run last so the enabled states reflect every filled control.
void CSampleParamBar::InitControls() {
    setWindowTitle(BAR_TITLE);
    FillFrequencyList();
    // Clamped so a stored mode outside the range still indexes a real button.
    const int mode = std::clamp(m_Settings.nSampleMode, SAMPLE_MODE_TIMED, SAMPLE_MODE_EVENT);
    m_pModeButtons[mode]->setChecked(true);
    m_pInterval->setText(Number(m_Settings.nSampleInterval));
    m_pCount->setText(Number(m_Settings.nTimerCount));
    m_pSetCount->setChecked(m_Settings.bSetTimerCount != 0);
    m_pLabel->setText(QString::fromStdString(SampleStatusText(m_Settings)));
    m_pNumbering->setChecked(m_Settings.bSingleCount != 0);
    m_pCountStart->setText(Number(m_Settings.nCountStart));
    (m_Settings.nAverageMode == 1 ? m_pMultiAverage : m_pSingleAcquire)->setChecked(true);
    m_pAverageCount->setReadOnly(m_Settings.nAverageMode != 1);
    // The checked count is kept apart from the text, so the eliminate rule can compare it without
    // parsing.
    m_nAverageCount = m_Settings.nAveragePointCount;
    m_pAverageCount->setText(Number(m_nAverageCount));
    m_pEliminate->setChecked(m_Settings.bEliminateMaxMin != 0);
    FillAnalysisLists();
    WriteAnalysisResult();
    // The analysis group is shown only when the stored analysis mode is 1.
    m_pAnalysis->setVisible(m_Settings.nAnalysisMode == 1);
    // The connected-device list keeps being filled but is not shown.
    m_pDeviceIps->hide();
    m_pDeviceIps->setEnabled(false);
    ApplyModeRules();
    // SetRunState runs the mode rules a second time, after the project state is stored.
    SetRunState(m_nProjectState);
}

void CSampleParamBar::FillFrequencyList() {
    m_frequencyItems = BuildFrequencyItems(m_ini);
    // Blocked so that filling and selecting do not count as a user choice.
    const QSignalBlocker block(m_pFrequency);
    m_pFrequency->clear();
    for (const std::string& item : m_frequencyItems) {
        m_pFrequency->addItem(QString::fromStdString(item));
    }
    // With no items, the stored frequency and index stay as they were.
    if (m_frequencyItems.empty()) {
        return;
    }
    // nReserved keeps the selected index. OnFrequencySelected reads it back as the previous choice
    // and to restore the combo.
    const int index = SelectFrequencyItem(m_frequencyItems, m_Settings.fSampleFreq, m_nModelType);
    m_pFrequency->setCurrentIndex(index);
    m_Settings.nReserved = index;
    // The stored frequency becomes the listed level's value, so it always matches a visible item.
    m_Settings.fSampleFreq = static_cast<float>(ParseFrequencyText(m_frequencyItems[index]));
}

// Used for non-continuous modes, which always run at the fixed item. It does nothing on an empty
// list.
void CSampleParamBar::SelectFixedModeFrequency() {
    const int index = FixedModeFrequencyItem(m_frequencyItems, m_nModelType);
    if (index < 0) {
        return;
    }
    const QSignalBlocker block(m_pFrequency);
    m_pFrequency->setCurrentIndex(index);
    m_Settings.nReserved = index;
    m_Settings.fSampleFreq = static_cast<float>(ParseFrequencyText(m_frequencyItems[index]));
    WriteAnalysisResult();
}

void CSampleParamBar::FillAnalysisLists() {
    // Rebuilt from the project state, so a project holding data offers only sizes up to its sample
    // block.
    m_timePoints = BuildTimePoints(m_nProjectState, m_Settings.nSampleBlockSize);
    const QSignalBlocker blockPoints(m_pTimePoints);
    const QSignalBlocker blockLines(m_pFrequencyLines);
    m_pTimePoints->clear();
    m_pFrequencyLines->clear();
    for (int points : m_timePoints) {
        m_pTimePoints->addItem(Number(points));
        m_pFrequencyLines->addItem(Number(FrequencyLinesOf(points)));
    }
    const int index = SelectTimePoints(m_timePoints, m_Settings.nAnalysisBlockSize);
    // An empty list gives -1; then both combos stay empty and the stored analysis size is kept.
    if (index >= 0) {
        m_pTimePoints->setCurrentIndex(index);
        m_pFrequencyLines->setCurrentIndex(index);
        // A size that is not in the list becomes the last listed size.
        m_Settings.nAnalysisBlockSize = m_timePoints[index];
    }
}

void CSampleParamBar::WriteAnalysisResult() {
    m_pAnalysisResult->setText(
        QString::fromStdString(FormatAnalysisResult(m_Settings.nAnalysisBlockSize, m_Settings.fSampleFreq)));
}

// -1 when no button is checked, as after ApplyModeRules clears the continuous choice.
int CSampleParamBar::CheckedMode() const {
    return m_pModes->checkedId();
}

void CSampleParamBar::ApplyModeRules() {
    // Works from the stored mode, not the checked button.
    const SampleControlStates s =
        ComputeSampleControlStates(m_Settings.nSampleMode, m_nInterfaceMode, m_nModelType, m_nProjectState,
                                   m_Settings.bSetTimerCount != 0);
    m_pModeButtons[SAMPLE_MODE_TIMED]->setEnabled(s.timedEnabled);
    m_pModeButtons[SAMPLE_MODE_SINGLE]->setEnabled(s.singleEnabled);
    m_pModeButtons[SAMPLE_MODE_CONTINUOUS]->setEnabled(s.continuousEnabled);
    m_pModeButtons[SAMPLE_MODE_EVENT]->setEnabled(s.eventEnabled);
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // for the change. This leaves no button checked.
    if (s.continuousUnchecked && m_pModeButtons[SAMPLE_MODE_CONTINUOUS]->isChecked()) {
        m_pModes->setExclusive(false);
        m_pModeButtons[SAMPLE_MODE_CONTINUOUS]->setChecked(false);
        m_pModes->setExclusive(true);
    }
    m_pNumbering->setEnabled(s.singleCountEnabled);
    m_pCountStart->setEnabled(s.singleCountEnabled);
    m_pCountStartLabel->setEnabled(s.singleCountEnabled);
    m_pInterval->setEnabled(s.intervalEnabled);
    m_pSetCount->setEnabled(s.intervalEnabled);
    m_pCount->setEnabled(s.timedCountEnabled);
    // A one-item list has no choice to offer, so it stays disabled.
    m_pFrequency->setEnabled(s.frequencyEnabled && m_frequencyItems.size() > 1);
    m_pTimePoints->setEnabled(s.analysisEnabled);
    m_pFrequencyLines->setEnabled(s.analysisEnabled);
    for (QWidget* w : {static_cast<QWidget*>(m_pSingleAcquire), static_cast<QWidget*>(m_pMultiAverage),
                       static_cast<QWidget*>(m_pAverageCount), static_cast<QWidget*>(m_pEliminate)}) {
        w->setEnabled(s.analysisEnabled);
    }
    // The averaging group stays hidden whatever states were just set.
    m_pAveraging->hide();
}

void CSampleParamBar::SetRunState(int projectState) {
    m_nProjectState = projectState;
    // The status label is locked only while the project holds data.
    m_pLabel->setEnabled(projectState != PROJECT_HOLDING_DATA);
    ApplyModeRules();
}

void CSampleParamBar::Send(platform::UINT message, platform::WPARAM wParam) {
    // The bar never changes shared state itself; every change reaches the owner through these
    // messages, with 0 as the last argument.
    platform::SendMessage(m_hOwner, message, wParam, 0);
}

void CSampleParamBar::SendTakeSettings() {
    // The take cuts an over-long label in the edit: the user hears of it,
    // as at a start, rather than finding it shorter.
    std::string label = m_pLabel->text().toStdString();
    // Cuts and warns here as well, so the edit already shows the short label when the owner takes
    // the settings.
    if (CutOverlongLabel(label, true))
        m_pLabel->setText(QString::fromStdString(label));
    Send(WM_BAR_TAKE_SAMPLE_SETTINGS);
}

void CSampleParamBar::NotifyParamsChanged() {
    SendTakeSettings();
    // The take message goes before the change message. A confirmed project drops back to prepared
    // once any parameter moves.
    if (m_nProjectState == PROJECT_CONFIRMED) {
        m_nProjectState = PROJECT_PREPARED;
    }
    Send(WM_BAR_SAMPLE_PARAMS_CHANGED);
}

void CSampleParamBar::OnModeClicked(int mode) {
    // Ids outside the mode range are ignored.
    if (mode < SAMPLE_MODE_TIMED || mode > SAMPLE_MODE_EVENT) {
        return;
    }
    const int previous = m_Settings.nSampleMode;
    m_Settings.nSampleMode = mode;
    m_pModeButtons[mode]->setChecked(true);
    ApplyModeRules();
    if (mode != SAMPLE_MODE_CONTINUOUS) {
        // Timed, single and event runs snap to the fixed frequency item.
        SelectFixedModeFrequency();
    }
    // Sent even when the mode is clicked again. The mode message carries the previous mode and is
    // sent only when the mode actually changes.
    SendTakeSettings();
    if (mode != previous) {
        Send(WM_BAR_SAMPLE_MODE_CHANGED, static_cast<platform::WPARAM>(previous));
    }
}

void CSampleParamBar::OnFrequencySelected(int index) {
    // An invalid index, such as -1, puts back the previous selection without notifying.
    if (index < 0 || index >= static_cast<int>(m_frequencyItems.size())) {
        const QSignalBlocker block(m_pFrequency);
        m_pFrequency->setCurrentIndex(m_Settings.nReserved);
        return;
    }
    const int previous = m_Settings.nReserved;
    m_Settings.nReserved = index;
    m_Settings.fSampleFreq = static_cast<float>(ParseFrequencyText(m_frequencyItems[index]));
    // Reselecting the same item sends nothing but still rewrites the result.
    if (index != previous) {
        NotifyParamsChanged();
    }
    WriteAnalysisResult();
}

void CSampleParamBar::OnTimePointsSelected(int index) {
    if (index < 0 || index >= static_cast<int>(m_timePoints.size())) {
        return;
    }
    {
        const QSignalBlocker blockPoints(m_pTimePoints);
        const QSignalBlocker blockLines(m_pFrequencyLines);
        // Either combo moves the other to the same index, so points and lines always agree.
        m_pTimePoints->setCurrentIndex(index);
        m_pFrequencyLines->setCurrentIndex(index);
    }
    m_Settings.nAnalysisBlockSize = m_timePoints[index];
    // Sent on every valid choice, even the same size again.
    NotifyParamsChanged();
    WriteAnalysisResult();
}

void CSampleParamBar::OnAverageCountEdited() {
    const std::string text = m_pAverageCount->text().toStdString();
    // Checked and warned at once. The text is rewritten only when it differs from the kept count;
    // "300" shows as "1".
    m_nAverageCount = CheckAverageCount(text, true);
    if (Number(m_nAverageCount).toStdString() != text) {
        m_pAverageCount->setText(Number(m_nAverageCount));
    }
}

int CSampleParamBar::GetSampleSettings(SampleSettings& settings, int showMessages) {
    SampleInputs in;
    in.mode = CheckedMode();
    in.intervalText = m_pInterval->text().toStdString();
    in.countText = m_pCount->text().toStdString();
    in.bSetCount = m_pSetCount->isChecked();
    in.label = m_pLabel->text().toStdString();
    in.bNumbering = m_pNumbering->isChecked();
    in.countStartText = m_pCountStart->text().toStdString();
    in.averageText = m_pAverageCount->text().toStdString();
    in.bEliminate = m_pEliminate->isChecked();
    const std::string typedLabel = in.label;
    // Validation writes straight into m_Settings, so a failed check still leaves the mode and the
    // earlier values there.
    const int ok = ValidateSampleInputs(in, m_Settings, showMessages != 0);
    // Rechecks the stored mode's button, which is single sampling when none was checked.
    m_pModeButtons[m_Settings.nSampleMode]->setChecked(true);
    // Shows a cut label in the edit.
    if (in.label != typedLabel) {
        m_pLabel->setText(QString::fromStdString(in.label));
    }
    if (ok == 0) {
        return 0;
    }
    // The caller's record changes only when every check passed.
    settings = m_Settings;
    return 1;
}

void CSampleParamBar::AddDeviceIp(bool clear, const std::string& address) {
    // A clear is asked for or the list is empty, and either way the list starts fresh.
    if (clear || m_pDeviceIps->count() == 0) {
        m_pDeviceIps->clear();
    }
    const QString text = QString::fromStdString(address);
    // Walks backward so that removing an item does not shift items still to be visited. Any
    // earlier copy of the address is dropped, so it moves to the end with no duplicates.
    for (int i = m_pDeviceIps->count() - 1; i >= 0; --i) {
        if (m_pDeviceIps->item(i)->text() == text) {
            delete m_pDeviceIps->takeItem(i);
        }
    }
    m_pDeviceIps->addItem(text);
}

// Replaces the list as given; duplicates in the input stay.
void CSampleParamBar::SetDeviceIpList(const std::vector<std::string>& addresses) {
    m_pDeviceIps->clear();
    for (const std::string& address : addresses) {
        m_pDeviceIps->addItem(QString::fromStdString(address));
    }
}

void CSampleParamBar::ShowEventSampleOption(bool show) {
    // Only visibility changes; the event button's enabled state still comes from the mode rules.
    m_pModeButtons[SAMPLE_MODE_EVENT]->setVisible(show);
}
