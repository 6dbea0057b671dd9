// The print dialog that a print command opens answered with a PDF file.
#pragma once

#include "ShellTestSupport.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QString>

// The next print dialog prints to the PDF file.
inline void AnswerPrintDialogWithPdf(QObject* owner, const QString& pdf) {
    WhenModal<QPrintDialog>(owner, [pdf](QPrintDialog& dialog) {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        dialog.done(QDialog::Accepted);
    });
}
