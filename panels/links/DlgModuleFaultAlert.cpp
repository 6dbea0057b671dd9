// The module-fault reminder: its grid, its quiet time and its slide in and out.
#include "panels/links/DlgModuleFaultAlert.h"

#include "model/CaseTables.h"
#include "model/RunFlags.h"
#include "widgets/DialogControls.h"
#include "widgets/MSFlexGrid.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

int CDlgModuleFaultAlert::s_nSlideHeight = 0;

namespace {

constexpr int kSlideInTimer = 1;
constexpr int kSlideOutTimer = 2;
constexpr int kTickMs = 20;

// The longest title the reminder takes.
constexpr const char* kFaultTitle = "异常! ＊请检查网络或同步线连接";
// Room in a title bar beside its text: the icon and the window's buttons.
constexpr int kTitleBarRoom = 140;

QRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

CDlgModuleFaultAlert::CDlgModuleFaultAlert(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QString::fromUtf8("模块异常提醒"));
    m_pGrid = new CMSFlexGrid(this);
    m_pGrid->setObjectName(ControlName(1542));
    m_pQuiet = NewDialogEdit(1012, this);
    m_pQuiet->setText(QString::number(m_nQuietSeconds));
    auto* confirm = NewDialogButton("确认", 1, this);
    ResetGrid();

    // What lasts: the quiet time after a confirmation, without a reminder.
    auto* quiet = new QHBoxLayout;
    quiet->addWidget(NewDialogLabel("确认后", this));
    quiet->addWidget(m_pQuiet);
    quiet->addWidget(NewDialogLabel("秒内不再提醒", this));
    quiet->addWidget(confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pGrid);
    layout->addLayout(quiet);
    // Sliding, it is lower than its controls: they show whole once it is in.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    m_pSlideIn = new QTimer(this);
    m_pSlideIn->setInterval(kTickMs);
    connect(m_pSlideIn, &QTimer::timeout, this, [this] { OnTimer(kSlideInTimer); });
    m_pSlideOut = new QTimer(this);
    m_pSlideOut->setInterval(kTickMs);
    connect(m_pSlideOut, &QTimer::timeout, this, [this] { OnTimer(kSlideOutTimer); });
    connect(confirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
    connect(m_pQuiet, &QLineEdit::editingFinished, this, [this] { ReadQuietTime(); });
}

CDlgModuleFaultAlert::~CDlgModuleFaultAlert() {
    disconnect(m_pQuiet, nullptr, this, nullptr);
}

void CDlgModuleFaultAlert::ResetGrid() {
    m_pGrid->SetCols(3);
    m_pGrid->SetRows(kRows + 1);
    m_pGrid->SetFormatString("^ |^模块编号|^           模块IP");
    for (int row = 1; row <= kRows; ++row)
        for (int col = 0; col < 3; ++col)
            m_pGrid->SetTextMatrix(row, col, "");
}

void CDlgModuleFaultAlert::SetModuleList(const std::vector<FaultModuleEntry>& modules) {
    if (modules.empty()) {
        SlideOut();
        return;
    }
    ResetGrid();
    int row = 1;
    for (const FaultModuleEntry& entry : modules) {
        if (row > kRows)
            break;
        m_pGrid->SetTextMatrix(row, 0, "!");
        m_pGrid->SetTextMatrix(row, 1, std::to_string(entry.nModule + 1));
        m_pGrid->SetTextMatrix(row, 2, entry.strAddress);
        ++row;
    }
}

void CDlgModuleFaultAlert::SlideIn() {
    m_bClosedDuringSampling = false;
    s_nSlideHeight = 0;
    m_pSlideOut->stop();
    MoveToHeight(0);
    show();
    m_pSlideIn->start();
    if (g_nCaseStatusMax.load() >= 2)
        setWindowTitle(QString::fromUtf8(kFaultTitle));
}

void CDlgModuleFaultAlert::SlideOut() {
    m_pSlideIn->stop();
    m_pSlideOut->start();
    if (g_bSampling.load())
        m_bClosedDuringSampling = true;
}

bool CDlgModuleFaultAlert::IsSliding() const {
    return m_pSlideIn->isActive() || m_pSlideOut->isActive();
}

QRect CDlgModuleFaultAlert::SlideArea() const {
    QRect area = WorkArea();
    // Above the owner's status bar, whose counts stay in sight.
    if (const auto* owner = qobject_cast<const QMainWindow*>(parentWidget()))
        if (const QStatusBar* bar = owner->findChild<QStatusBar*>(); bar != nullptr && bar->isVisible()) {
            const int top = bar->mapToGlobal(QPoint(0, 0)).y();
            if (top > area.top() + kHeight && top <= area.bottom())
                area.setBottom(top - 1);
        }
    return area;
}

int CDlgModuleFaultAlert::SlideWidth() const {
    // Wide enough for the whole title in a bold title-bar font.
    QFont font = this->font();
    font.setBold(true);
    return std::max(kWidth,
                    QFontMetrics(font).horizontalAdvance(QString::fromUtf8(kFaultTitle)) + kTitleBarRoom);
}

int CDlgModuleFaultAlert::SlideHeight() const {
    // Tall enough for the grid's header and the row of the quiet time whole.
    return std::max(kHeight, minimumSizeHint().height());
}

void CDlgModuleFaultAlert::MoveToHeight(int height) {
    const QRect area = SlideArea();
    const int width = SlideWidth();
    setGeometry(area.x() + area.width() - width, area.y() + area.height() - height, width,
                std::max(height, 0));
}

void CDlgModuleFaultAlert::OnTimer(int id) {
    if (id == kSlideInTimer) {
        if (s_nSlideHeight <= SlideHeight()) {
            s_nSlideHeight += kStep;
            // It grows from the work area's bottom, never reaching past it:
            // a window manager keeps a window within the work area by
            // cutting it, and a window cut so would stay without its row of
            // the quiet time.
            const QRect area = SlideArea();
            const int width = SlideWidth();
            setGeometry(area.x() + area.width() - width, area.y() + area.height() - s_nSlideHeight, width,
                        std::min(s_nSlideHeight, SlideHeight()));
        } else {
            m_pSlideIn->stop();
        }
    } else if (id == kSlideOutTimer) {
        if (s_nSlideHeight >= 0) {
            s_nSlideHeight -= kStep;
            MoveToHeight(s_nSlideHeight);
        } else {
            m_pSlideOut->stop();
            ResetGrid();
            QDialog::reject();
        }
    }
}

void CDlgModuleFaultAlert::SetQuietSeconds(int seconds) {
    m_nQuietSeconds = seconds;
    m_pQuiet->setText(QString::number(m_nQuietSeconds));
}

void CDlgModuleFaultAlert::ReadQuietTime() {
    const int seconds = std::atoi(m_pQuiet->text().toStdString().c_str());
    m_nQuietSeconds = seconds < 0 ? 1 : seconds;
    m_pQuiet->setText(QString::number(m_nQuietSeconds));
}

void CDlgModuleFaultAlert::OnConfirm() {
    ReadQuietTime();
    m_pSlideIn->stop();
    m_pSlideOut->stop();
    accept();
}

void CDlgModuleFaultAlert::reject() {
    SlideOut();
}

void CDlgModuleFaultAlert::closeEvent(QCloseEvent* event) {
    // The title bar's close slides the reminder out; a close the program
    // asks for (its end) is taken at once, or it would keep the program.
    if (event->spontaneous()) {
        event->ignore();
        SlideOut();
        return;
    }
    m_pSlideIn->stop();
    m_pSlideOut->stop();
    event->accept();
}
