// The data-correction dialog.
#include "views/curve/DataCorrectDlg.h"

#include "model/AppSettings.h"
#include "model/ChannelNaming.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Shows a dialog for the coefficients a and b of a linear correction Y = aX + b on one channel
// picked from a list, next to that channel's accumulated correction, which a caller-supplied
// callback provides. The two free functions serve the dialog: one gates OK and the other formats
// the accumulated pair for its label. Choosing another channel or typing in either field sets
// m_bChanged. OK parses and checks both fields, and only then stores them in m_fA and m_fB and
// accepts. CheckCorrectionCoefficients returns 1 when |a| is below 0.0001 or at least 10000, 2
// when |b| is 10000000 or more, and 0 otherwise; because the comparisons are negated, a NaN a
// gives 1 and a NaN b gives 2.
int CheckCorrectionCoefficients(float a, float b) {
    if (!(std::fabs(a) >= 0.0001f && std::fabs(a) < 10000.0f))
        return 1;
    if (!(std::fabs(b) < 10000000.0f))
        return 2;
    return 0;
}

// The sign is written as text and b as its absolute value, so a=2, b=-3 reads "Y = 2.000000X -
// 3.000000"; a b between -0.000001 and 0 gets a plus sign.
std::string AccumulatedCorrectionText(float a, float b) {
    char text[128];
    std::snprintf(text, sizeof text, "Y = %fX %s %f", double(a), b < -0.000001f ? "-" : "+",
                  std::fabs(double(b)));
    return text;
}

CDataCorrectDlg::CDataCorrectDlg(const std::vector<int>& channels,
                                 std::function<std::pair<float, float>(int)> accumulated, QWidget* parent)
    : QDialog(parent), m_channels(channels), m_accumulated(std::move(accumulated)) {
    setWindowTitle(QString::fromUtf8("数据修正"));
    auto* layout = new QFormLayout(this);
    m_pChannel = new QComboBox(this);
    for (int id : m_channels)
        m_pChannel->addItem(QString::fromStdString(FormatChannelName(id)));
    m_pAccumulated = new QLabel(this);
    m_pA = new QLineEdit(QStringLiteral("1"), this);
    m_pB = new QLineEdit(QStringLiteral("0"), this);
    layout->addRow(QString::fromUtf8("测点："), m_pChannel);
    layout->addRow(QString::fromUtf8("当前累计修正："), m_pAccumulated);
    layout->addRow(new QLabel(QString::fromUtf8("(X指原始值)"), this));
    layout->addRow(new QLabel(QString::fromUtf8("Y = aX + b (X指当前值)"), this));
    layout->addRow(QStringLiteral("a"), m_pA);
    layout->addRow(QStringLiteral("b"), m_pB);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    // Starts on the first listed channel, which matches combo index 0; with an empty list the
    // channel id is 0.
    m_nChannel = m_channels.empty() ? 0 : m_channels.front();
    ShowAccumulated();
    // This is connected only after the combo is filled, so filling it does not mark a change;
    // later, the shown name is mapped back to an id through ParseChannelName.
    connect(m_pChannel, &QComboBox::currentIndexChanged, this, [this](int) {
        m_nChannel = ParseChannelName(m_pChannel->currentText().toStdString());
        ShowAccumulated();
        m_bChanged = true;
    });
    // textEdited fires only on user typing and not on setText, so only the user's edits count as
    // changes.
    for (QLineEdit* edit : {m_pA, m_pB})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_bChanged = true; });
    // OK goes through TryAccept instead of accept, so invalid coefficients keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDataCorrectDlg::TryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDataCorrectDlg::SetChannelId(int id) {
    // Only a listed channel: OK corrects the channel the list shows.
    const auto it = std::find(m_channels.begin(), m_channels.end(), id);
    if (it == m_channels.end())
        return;
    // When the index actually changes, the connected currentIndexChanged handler also runs and
    // sets m_bChanged.
    m_pChannel->setCurrentIndex(int(it - m_channels.begin()));
    m_nChannel = id;
    ShowAccumulated();
}

void CDataCorrectDlg::ShowAccumulated() {
    // Without a callback the identity pair (1, 0) is shown, as "Y = 1.000000X + 0.000000".
    const std::pair<float, float> ab = m_accumulated ? m_accumulated(m_nChannel) : std::pair{1.0f, 0.0f};
    m_pAccumulated->setText(QString::fromStdString(AccumulatedCorrectionText(ab.first, ab.second)));
}

void CDataCorrectDlg::TryAccept() {
    // A text that is no number is refused as out of range.
    bool aOk = false, bOk = false;
    const float a = m_pA->text().trimmed().toFloat(&aOk);
    const float b = m_pB->text().trimmed().toFloat(&bOk);
    // A parse failure gives the same code as a range failure, and a is judged first: a="abc" with
    // b="5" gives 1, and two bad fields also give 1.
    const int check = !aOk ? 1 : !bOk ? 2 : CheckCorrectionCoefficients(a, b);
    if (check == 1) {
        platform::MessageBox("系数 a 超出系统允许的范围，请重新设置", g_strAppTitle,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    if (check == 2) {
        platform::MessageBox("系数 b 超出系统允许的范围，请重新设置", g_strAppTitle,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // Only checked values reach m_fA and m_fB, so a caller that reads them after acceptance gets
    // numbers within the ranges CheckCorrectionCoefficients allows.
    m_fA = a;
    m_fB = b;
    accept();
}
