// The time and number parts exclude each other: ticking one clears the
// other. The example is the name a result saved now would get.
#include "calibrator/dialogs/DlgSetSaveFileName.h"

#include "calibrator/CalibrateFiles.h"
#include "calibrator/NamedWidget.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "widgets/GbkLengthValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

CDlgSetSaveFileName::CDlgSetSaveFileName(DataFileOption& option, QWidget* parent)
    : QDialog(parent), m_option(option) {
    setWindowTitle("文件名设置");
    m_pName = Named(new QLineEdit(QString::fromStdString(option.FileName), this), "1037");
    // The cap is measured by LimitToGbkLength on the name's GBK encoding, one below
    // kResultNameSize.
    LimitToGbkLength(*m_pName, kResultNameSize - 1);
    m_pDate = Named(new QCheckBox("日期存储", this), "1038");
    m_pTime = Named(new QCheckBox("时间存储", this), "1039");
    m_pNumber = Named(new QCheckBox("序号存储", this), "1040");
    m_pDateFormats = Named(new QComboBox(this), "1041");
    m_pDateFormats->addItems({"yyyy_mm_dd", "yyyymmdd", "mm_dd_yyyy", "mmddyyyy", "dd_mm_yyyy", "ddmmyyyy"});
    m_pTimeFormats = Named(new QComboBox(this), "1042");
    m_pTimeFormats->addItems({"hhmmss", "hh_mm_ss", "ssmmhh", "ss_mm_hh"});
    m_pStartNumber = Named(new QLineEdit(this), "1043");
    // The range 0-9999 matches the four digits of the %04d text the field is filled with below.
    m_pStartNumber->setValidator(new QIntValidator(0, 9999, m_pStartNumber));
    m_pExample = Named(new QLabel(this), "1044");

    m_pDate->setChecked(option.DateStoring);
    // Time shows ticked only when number is not, so a stored option with both set opens with
    // number ticked and the two stay exclusive from the start.
    m_pTime->setChecked(option.TimeStoring && !option.NumStoring);
    m_pNumber->setChecked(option.NumStoring);
    // Stored indices are clamped to the six date formats (0-5) and, below, the four time formats
    // (0-3); a stored 9 selects the last item.
    m_pDateFormats->setCurrentIndex(std::clamp(option.DateIndex, 0, 5));
    m_pTimeFormats->setCurrentIndex(std::clamp(option.TimeIndex, 0, 3));
    // A negative start number shows as 0000; 7 shows as 0007.
    m_pStartNumber->setText(QString::fromStdString(platform::Format("%04d", std::max(option.StartNum, 0))));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("文件名称", this), 0, 0);
    layout->addWidget(m_pName, 0, 1);
    layout->addWidget(m_pDate, 1, 0);
    layout->addWidget(m_pDateFormats, 1, 1);
    layout->addWidget(m_pTime, 2, 0);
    layout->addWidget(m_pTimeFormats, 2, 1);
    layout->addWidget(m_pNumber, 3, 0);
    layout->addWidget(m_pStartNumber, 3, 1);
    layout->addWidget(new QLabel("例子：", this), 4, 0);
    layout->addWidget(m_pExample, 4, 1);
    layout->addWidget(buttons, 5, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Unticking the number box here emits its toggled(false), whose handler only acts on true, so
    // the two handlers never bounce each other.
    connect(m_pTime, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_pNumber->setChecked(false);
        UpdateControls();
    });
    connect(m_pNumber, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_pTime->setChecked(false);
        UpdateControls();
    });
    connect(m_pDate, &QCheckBox::toggled, this, &CDlgSetSaveFileName::UpdateControls);
    connect(m_pDateFormats, &QComboBox::currentIndexChanged, this, &CDlgSetSaveFileName::UpdateControls);
    connect(m_pTimeFormats, &QComboBox::currentIndexChanged, this, &CDlgSetSaveFileName::UpdateControls);
    connect(m_pName, &QLineEdit::textChanged, this, &CDlgSetSaveFileName::UpdateControls);
    connect(m_pStartNumber, &QLineEdit::textChanged, this, &CDlgSetSaveFileName::UpdateControls);
    // One call before the dialog is shown sets the enabled formats and the example from the
    // initial values.
    UpdateControls();
}

DataFileOption CDlgSetSaveFileName::Chosen() const {
    // Starting from a copy of the option keeps the fields the dialog has no control for, such as
    // Multifile.
    DataFileOption chosen = m_option;
    chosen.FileName = m_pName->text().toStdString();
    chosen.DateStoring = m_pDate->isChecked();
    chosen.TimeStoring = m_pTime->isChecked();
    chosen.NumStoring = m_pNumber->isChecked();
    chosen.DateIndex = m_pDateFormats->currentIndex();
    chosen.TimeIndex = m_pTimeFormats->currentIndex();
    // An empty or unparsable start number gives 0.
    chosen.StartNum = m_pStartNumber->text().toInt();
    return chosen;
}

void CDlgSetSaveFileName::UpdateControls() {
    m_pDateFormats->setEnabled(m_pDate->isChecked());
    m_pTimeFormats->setEnabled(m_pTime->isChecked());
    m_pStartNumber->setEnabled(m_pNumber->isChecked());
    DataFileOption example = Chosen();
    // Multifile is forced only in this copy for the example's suffix; the option kept on OK keeps
    // its own Multifile.
    example.Multifile = true;
    const platform::LocalDateTime now = platform::NowLocal();
    // With no name typed, the example starts with the date and time text of now instead.
    const std::string base = example.FileName.empty() ? ResultDateTimeText(now) : example.FileName;
    m_pExample->setText(QString::fromStdString(base + ResultFileSuffix(example, now)));
}

void CDlgSetSaveFileName::accept() {
    // The caller's option is written only on OK; Cancel leaves it as it was.
    m_option = Chosen();
    QDialog::accept();
}
