// QMessageBox for the Windows-style message box flags and answers.
#include "platform/qt/QtMessageBoxHandler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>

#include <algorithm>

namespace platform {

namespace {

QMessageBox::Icon IconFor(UINT flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

constexpr ButtonAnswer kButtons[] = {
    {QMessageBox::Ok, IDOK},
    {QMessageBox::Cancel, IDCANCEL},
    {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

QMessageBox::StandardButton ButtonFor(int answer) {
    for (const ButtonAnswer& b : kButtons) {
        if (b.answer == answer) {
            return b.button;
        }
    }
    return QMessageBox::NoButton;
}

int AnswerFor(QMessageBox::StandardButton button) {
    for (const ButtonAnswer& b : kButtons) {
        if (b.button == button) {
            return b.answer;
        }
    }
    return 0;
}

// Room a window manager takes from a title bar for its icon and buttons.
constexpr int kTitleBarRoom = 160;

// A short message would make a box too narrow for its title, which the
// window manager then cuts: a spacer across the box's grid keeps it wide
// enough for the whole title.
void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                  0, 1, grid->columnCount());
}

// A message taller than half its screen (a file named on each line, by the
// dozen) would put the box's buttons below the screen: its first line stays
// the box's text, and the rest scrolls in a field that fits the screen.
void ScrollTallMessage(QMessageBox& box, const QString& text) {
    const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The widest a box's text runs before it wraps.
    const int wrap = std::min(area.width() / 2, 500);
    const QRect needed =
        QFontMetrics(box.font()).boundingRect(QRect(0, 0, wrap, 1 << 24), Qt::TextWordWrap, text);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (needed.height() <= area.height() / 2 || lineEnd < 0) {
        return;
    }
    box.setText(text.left(lineEnd));
    QString rest = text.mid(lineEnd + 1);
    while (rest.startsWith(QLatin1Char('\n'))) {
        rest.remove(0, 1);
    }
    box.setDetailedText(rest);
    if (auto* field = box.findChild<QTextEdit*>()) {
        field->setFixedHeight(area.height() / 2);
    }
    // The list shows at once, not behind a button.
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole) {
            button->click();
        }
    }
}

} // namespace

int QtMessageBoxHandler::Show(const std::string& text, const std::string& caption, UINT flags) {
    QMessageBox box(IconFor(flags), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Plain text: a '<' in a message must not turn it into markup.
    box.setTextFormat(Qt::PlainText);
    ScrollTallMessage(box, QString::fromStdString(text));
    WidenForTitle(box);
    std::vector<int> answers = MessageBoxButtons(flags);
    for (int answer : answers) {
        box.addButton(ButtonFor(answer));
    }
    box.setDefaultButton(ButtonFor(MessageBoxDefaultAnswer(flags)));
    box.exec();
    int answer = AnswerFor(box.standardButton(box.clickedButton()));
    if (answer != 0) {
        return answer;
    }
    // Closed without a button: Cancel where the box has one, as Windows does.
    for (int a : answers) {
        if (a == IDCANCEL) {
            return IDCANCEL;
        }
    }
    return MessageBoxDefaultAnswer(flags);
}

} // namespace platform
