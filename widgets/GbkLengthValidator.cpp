// Edits limited to a GBK byte length.
#include "widgets/GbkLengthValidator.h"

#include "platform/Text.h"

#include <QLineEdit>

CGbkLengthValidator::CGbkLengthValidator(std::size_t bytes, QObject* parent)
    : QValidator(parent), m_nBytes(bytes) {}

QValidator::State CGbkLengthValidator::validate(QString& input, int& /*pos*/) const {
    return platform::GbkLength(input.toStdString()) <= m_nBytes ? Acceptable : Invalid;
}

void LimitToGbkLength(QLineEdit& edit, std::size_t bytes) {
    edit.setMaxLength(static_cast<int>(bytes));
    edit.setValidator(new CGbkLengthValidator(bytes, &edit));
}
