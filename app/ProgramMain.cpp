// The main program's run.
#include "app/ProgramMain.h"

#include "app/ProgramEnd.h"
#include "app/QV7411N_NewFrameApp.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBoxHandler.h"
#include "platform/qt/QtMessageDispatcher.h"

// The Qt dispatcher is set only for this run, and the previous one is restored afterwards. A box
// handler is installed, and later cleared, only when none was set, so a caller's handler is kept.
int RunMainProgram(const std::string& programFolder) {
    platform::QtMessageDispatcher dispatcher;
    platform::MessageDispatcher* previousDispatcher = platform::GetMessageDispatcher();
    platform::SetMessageDispatcher(&dispatcher);
    platform::QtMessageBoxHandler boxes;
    const bool ownBoxes = platform::GetMessageBoxHandler() == nullptr;
    if (ownBoxes) {
        platform::SetMessageBoxHandler(&boxes);
    }
    int result = 1;
    {
        // ExitInstance runs even when InitInstance fails. In that case the result stays 1, and
        // CProgramEnd is destroyed before ExitInstance.
        CQV7411N_NewFrameApp app(programFolder);
        {
            // Before the start: its box may be open when a signal comes.
            CProgramEnd end;
            if (app.InitInstance())
                result = end.Run(*app.GetMainFrame());
        }
        app.ExitInstance();
    }
    if (ownBoxes) {
        platform::SetMessageBoxHandler(nullptr);
    }
    platform::SetMessageDispatcher(previousDispatcher);
    return result;
}
