// The end signals through a pipe to the user-interface thread.
#include "platform/qt/QtEndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

// The pipe's writing end, read by the handler: set before the handlers are
// installed and cleared after they are restored.
volatile std::sig_atomic_t g_nWriteFd = -1;
struct sigaction g_previous[kSignalCount];

// Async-signal-safe: write(2) only, errno kept for the code it interrupted.
// A full pipe drops the byte; the signals before it are still unread then.
void OnEndSignal(int number) {
    const int saved = errno;
    const int fd = g_nWriteFd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

QtEndSignals::QtEndSignals(std::function<void(int)> onEnd, QObject* parent)
    : QObject(parent), m_onEnd(std::move(onEnd)) {
    if (g_nWriteFd >= 0 || ::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_pNotifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { ReadSignals(); });
    g_nWriteFd = m_fds[1];
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_bInstalled = true;
    for (int i = 0; i < kSignalCount; ++i)
        m_bInstalled = ::sigaction(kEndSignals[i], &action, &g_previous[i]) == 0 && m_bInstalled;
}

QtEndSignals::~QtEndSignals() {
    if (m_fds[1] < 0)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
    g_nWriteFd = -1;
    delete m_pNotifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void QtEndSignals::ReadSignals() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = ::read(m_fds[0], numbers, sizeof numbers);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            m_onEnd(numbers[i]);
    }
}

} // namespace platform
