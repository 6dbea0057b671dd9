// Printing that goes to a file (a PDF) writes a temporary file beside the
// chosen one and renames it over that file only once the PDF is whole; a
// failure is told by the file's name and leaves no file behind. Printing to
// a printer or a preview passes through unchanged.
#pragma once

#include <QPrinter>
#include <QString>

#include <string>

class QPainter;

class CPrintedFile {
public:
    explicit CPrintedFile(QPrinter& printer);
    // Gives the printer back its file name; a temporary file not committed
    // is removed.
    ~CPrintedFile();
    CPrintedFile(const CPrintedFile&) = delete;
    CPrintedFile& operator=(const CPrintedFile&) = delete;

    // Starts the painter on the printer; false when it could not (told to
    // the user when printing to a file).
    bool Begin(QPainter& painter);
    // Ends the painter and, printing to a file, commits it; false (told to
    // the user) when the file is not whole.
    bool End(QPainter& painter);

private:
    void RestoreTarget();
    bool Fail(); // removes the temporary file, tells the user; false

    QPrinter& m_printer;
    QString m_strTarget; // the chosen file; empty when printing to a printer
    QPrinter::OutputFormat m_format;
    std::string m_strTemp;
};
