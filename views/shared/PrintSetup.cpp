// The session's print set-up.
#include "views/shared/PrintSetup.h"

#include <QPageSetupDialog>
#include <QPrinter>

QPrinter& PrintSetupPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void ApplyPrintSetup(QPrinter& printer) {
    const QPrinter& chosen = PrintSetupPrinter();
    // A PDF target keeps its own output; a printer takes the chosen one.
    if (printer.outputFormat() == QPrinter::NativeFormat && !chosen.printerName().isEmpty())
        printer.setPrinterName(chosen.printerName());
    printer.setPageLayout(chosen.pageLayout());
}

bool RunPrintSetupDialog(QWidget* parent) {
    QPageSetupDialog dialog(&PrintSetupPrinter(), parent);
    dialog.setWindowTitle(QString::fromUtf8("打印设置"));
    return dialog.exec() == QDialog::Accepted;
}
