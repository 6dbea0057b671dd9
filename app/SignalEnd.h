// The program ended by a desktop (a log-out, a terminal closed, a service
// stop, Ctrl-C) ends as 文件 > 退出 ends it: a run going is stopped and its
// end awaited, so that its project is counted; the main frame then closes,
// keeping the settings, the windows and the project.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class CMainFrame;
class QTimer;

namespace platform {
class QtEndSignals;
}

class CSignalEnd : public QObject {
public:
    // ended: called once the frame has closed (the program quits its loop).
    // Signals are taken from construction until destruction.
    CSignalEnd(CMainFrame& frame, std::function<void()> ended, QObject* parent = nullptr);

    // A signal has come: the program is ending, or has ended.
    bool IsEnding() const { return m_bEnding; }

private:
    void OnSignal();
    // Closes the frame once no run or balance goes and no box waits; true
    // when it closed.
    bool CloseWhenIdle();
    // Closes the box that waits for the user, if any; true when one did.
    bool AnswerOpenBox();

    CMainFrame& m_frame;
    std::function<void()> m_ended;
    platform::QtEndSignals* m_pSignals = nullptr;
    QTimer* m_pWait = nullptr;
    bool m_bEnding = false;
    bool m_bStoppedRun = false;
    // The box last answered with its Esc key.
    QPointer<QWidget> m_pAnsweredBox;
    QElapsedTimer m_answeredAt;
};
