// Edits limited to a GBK byte length.
#include "widgets/GbkLengthValidator.h"

#include "platform/Text.h"

#include <QLineEdit>
#include <QToolTip>

CGbkLengthValidator::CGbkLengthValidator(std::size_t bytes, QObject* parent)
    : QValidator(parent), m_nBytes(bytes) {}

QValidator::State CGbkLengthValidator::validate(QString& input, int& /*pos*/) const {
    return platform::GbkLength(input.toStdString()) <= m_nBytes ? Acceptable : Invalid;
}

QString GbkLengthLimitText(std::size_t bytes) {
    return QString::fromUtf8("最多%1字节（一个汉字占2字节，最多%2个汉字），不能再输入。")
        .arg(bytes)
        .arg(bytes / 2);
}

// A key the edit refuses is answered with the reason beside the edit: a
// field that just stops taking characters looks broken.
void LimitToGbkLength(QLineEdit& edit, std::size_t bytes) {
    edit.setMaxLength(static_cast<int>(bytes));
    edit.setValidator(new CGbkLengthValidator(bytes, &edit));
    const QString reason = GbkLengthLimitText(bytes);
    edit.setToolTip(reason);
    QObject::connect(&edit, &QLineEdit::inputRejected, &edit, [&edit, reason] {
        QToolTip::showText(edit.mapToGlobal(QPoint(0, edit.height())), reason, &edit);
    });
}
