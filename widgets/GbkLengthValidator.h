// An edit of a text field that the program keeps in its own encoding (GBK,
// two bytes a Chinese character) accepts only what the field holds, so that
// what the user typed is what is kept and read back.
#pragma once

#include <QString>
#include <QValidator>

#include <cstddef>

class QLineEdit;

class CGbkLengthValidator : public QValidator {
public:
    CGbkLengthValidator(std::size_t bytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::size_t m_nBytes;
};

// What an edit limited to `bytes` GBK bytes says when it refuses a key.
QString GbkLengthLimitText(std::size_t bytes);
// The edit accepts at most `bytes` GBK bytes (a field of bytes + 1 with its
// terminator); its tool tip, and a tip shown at a key it refuses, say so.
void LimitToGbkLength(QLineEdit& edit, std::size_t bytes);
