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
#include <utility>

class CMainFrame;
class QTimer;

namespace platform {
class QtEndSignals;
}

class CSignalEnd : public QObject {
public:
    // frame: the main frame once the program is up, nullptr before it: a
    // signal during the start answers its boxes and waits for the frame.
    // ended: called once the frame has closed (the program quits its loop).
    // Signals are taken from construction until destruction.
    CSignalEnd(std::function<CMainFrame*()> frame, std::function<void()> ended, QObject* parent = nullptr);
    CSignalEnd(CMainFrame& frame, std::function<void()> ended, QObject* parent = nullptr)
        : CSignalEnd([&frame] { return &frame; }, std::move(ended), parent) {}

    // A signal has come: the program is ending, or has ended.
    bool IsEnding() const { return m_bEnding; }

private:
    void OnSignal();
    // Closes the frame once no run or balance goes and no box waits; true
    // when it closed.
    bool CloseWhenIdle();
    // Stops a run going, once; nobody attends the end, so the stop asks
    // for no rights code. A balance is left to end.
    void StopRun(CMainFrame& frame);
    // Closes the box that waits for the user, if any; true when one did.
    bool AnswerOpenBox();

    std::function<CMainFrame*()> m_frame;
    std::function<void()> m_ended;
    platform::QtEndSignals* m_pSignals = nullptr;
    QTimer* m_pWait = nullptr;
    bool m_bEnding = false;
    bool m_bStoppedRun = false;
    // The box last answered with its Esc key.
    QPointer<QWidget> m_pAnsweredBox;
    QElapsedTimer m_answeredAt;
};
