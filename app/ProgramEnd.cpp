// Ending the event loop with the main frame.
#include "app/ProgramEnd.h"

#include "app/MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

CProgramEnd::CProgramEnd() : m_signalEnd([this] { return m_pFrame; }, [this] { End(); }) {}

int CProgramEnd::Run(CMainFrame& frame) {
    m_pFrame = &frame;
    m_pFrame->installEventFilter(this);
    return QApplication::exec();
}

bool CProgramEnd::eventFilter(QObject* watched, QEvent* event) {
    // The close event is decided after the filters: a close the frame
    // refuses (a run still going) leaves it shown.
    if (watched == m_pFrame && event->type() == QEvent::Close)
        QTimer::singleShot(0, this, [this] {
            if (m_pFrame->isHidden())
                End();
        });
    return QObject::eventFilter(watched, event);
}

void CProgramEnd::End() {
    if (m_bEnded)
        return;
    m_bEnded = true;
    // Each window is offered its close; a quit that any of them refused
    // would leave the process running without a window, so the loop (and
    // any box's loop inside it) is left regardless.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}
