// Ending the event loop with the main frame.
#include "app/ProgramEnd.h"

#include "app/MainFrame.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

CProgramEnd::CProgramEnd(CMainFrame& frame) : m_frame(frame), m_signalEnd(frame, [this] { End(); }) {
    m_frame.installEventFilter(this);
}

int CProgramEnd::Run() {
    // A signal during the start's box may have closed the frame before the
    // loop runs: the loop would then wait for an end that has come.
    if (m_bEnded)
        return 0;
    return QApplication::exec();
}

bool CProgramEnd::eventFilter(QObject* watched, QEvent* event) {
    // The close event is decided after the filters: a close the frame
    // refuses (a run still going) leaves it shown.
    if (watched == &m_frame && event->type() == QEvent::Close)
        QTimer::singleShot(0, this, [this] {
            if (m_frame.isHidden())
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
