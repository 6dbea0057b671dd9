// The main program QV74xx.
#include "app/ProgramMain.h"
#include "platform/Files.h"
#include "platform/qt/QtFileDialogLayout.h"
#include "platform/qt/QtFontCoverage.h"
#include "platform/qt/QtTranslations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    platform::PrepareChineseDates();
    QApplication application(argc, argv);
    QApplication::setApplicationName("QV74xx");
    QApplication::setApplicationVersion("1.0.0(0)");
    // Translations, the file dialog layout and the fonts are set once the QApplication exists and
    // before the main program runs.
    platform::InstallQtTranslations();
    platform::InstallFileDialogLayout();
    platform::UseFontsThatDrawProgramTexts();
    // The main program's result is the process exit code.
    return RunMainProgram(platform::ProgramFolder());
}
