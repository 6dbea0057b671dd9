// The signals a desktop ends a program with (SIGTERM from a log-out or a
// service stop, SIGINT from Ctrl-C, SIGHUP from a terminal closed), taken on
// the Qt user-interface thread: the handler itself only writes the signal's
// number into a pipe, which a socket notifier reads.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

class QtEndSignals : public QObject {
public:
    // onEnd is called on the user-interface thread with each signal's
    // number. One instance at a time; it restores the earlier handlers when
    // it goes.
    explicit QtEndSignals(std::function<void(int)> onEnd, QObject* parent = nullptr);
    ~QtEndSignals() override;
    QtEndSignals(const QtEndSignals&) = delete;
    QtEndSignals& operator=(const QtEndSignals&) = delete;

    // False when the pipe or a handler could not be set up.
    bool IsInstalled() const { return m_bInstalled; }

private:
    void ReadSignals();

    std::function<void(int)> m_onEnd;
    int m_fds[2] = {-1, -1};
    QSocketNotifier* m_pNotifier = nullptr;
    bool m_bInstalled = false;
};

} // namespace platform
