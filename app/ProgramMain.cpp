// The main program's run.
#include "app/ProgramMain.h"

#include "app/ProgramEnd.h"
#include "app/QV7411N_NewFrameApp.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtMessageBoxHandler.h"
#include "platform/qt/QtMessageDispatcher.h"

#include <optional>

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
        CQV7411N_NewFrameApp app(programFolder);
        std::optional<CProgramEnd> end;
        if (app.InitInstance([&end](CMainFrame& frame) { end.emplace(frame); }) && end)
            result = end->Run();
        end.reset();
        app.ExitInstance();
    }
    if (ownBoxes) {
        platform::SetMessageBoxHandler(nullptr);
    }
    platform::SetMessageDispatcher(previousDispatcher);
    return result;
}
