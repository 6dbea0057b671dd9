// The calibrator program Kelvane.
#include "calibrator/KelvaneFrame.h"
#include "calibrator/RunClock.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtFileDialogLayout.h"
#include "platform/qt/QtFontCoverage.h"
#include "platform/qt/QtMessageBoxHandler.h"
#include "platform/qt/QtMessageDispatcher.h"
#include "platform/qt/QtTranslations.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    platform::PrepareChineseDates();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Kelvane");
    platform::InstallQtTranslations();
    platform::InstallFileDialogLayout();
    platform::UseFontsThatDrawProgramTexts();
    run_clock::ScaleFromEnvironment();
    // The dispatcher and the message box handler live on main's stack and are registered by
    // pointer.
    platform::QtMessageDispatcher dispatcher;
    platform::SetMessageDispatcher(&dispatcher);
    platform::QtMessageBoxHandler boxes;
    platform::SetMessageBoxHandler(&boxes);
    int result = 0;
    {
        CKelvaneFrame frame(platform::ProgramFolder());
        frame.show();
        frame.Create();
        result = QApplication::exec();
    }
    // Unregistered before the stack objects are destroyed, so no pointer to them outlives main.
    platform::SetMessageBoxHandler(nullptr);
    platform::SetMessageDispatcher(nullptr);
    return result;
}
