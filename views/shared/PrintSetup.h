// The print set-up the user chose for this session (printer, paper and
// orientation): every printout and print preview of the views starts from it.
#pragma once

class QPrinter;
class QWidget;

// The printer the set-up dialog edits; its settings live until the program ends.
QPrinter& PrintSetupPrinter();
// Gives a new printer the chosen printer, paper and orientation.
void ApplyPrintSetup(QPrinter& printer);
// The set-up dialog; true when the user confirmed it.
bool RunPrintSetupDialog(QWidget* parent);
