// The program's event loop and its one way out. However the main frame is
// ended (文件 > 退出, its close button, a desktop's end signal), once it has
// closed the process ends: every other window is offered its close, and
// one that refuses (the module-fault reminder sliding, a box on its way)
// does not keep the process, its ports and its instance lock alive.
#pragma once

#include "app/SignalEnd.h"

#include <QObject>

class CMainFrame;

class CProgramEnd : public QObject {
public:
    // The end signals are taken from construction on, made before the
    // start: a signal while the start's box is open answers that box and
    // ends the program once it is up, instead of killing it.
    CProgramEnd();

    // Runs the event loop until the frame has closed; the exit code.
    int Run(CMainFrame& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame has closed: the loop ends, whatever else is open.
    void End();

    CMainFrame* m_pFrame = nullptr;
    CSignalEnd m_signalEnd;
    bool m_bEnded = false;
};
