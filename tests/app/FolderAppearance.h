// Waiting for a folder to appear in another one (made there or moved there),
// told by the kernel the moment it happens: for tests that kill a process
// right then.
#pragma once

#include <chrono>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

class FolderAppearance {
public:
    explicit FolderAppearance(const std::string& parent) : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, parent.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FolderAppearance() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderAppearance(const FolderAppearance&) = delete;
    FolderAppearance& operator=(const FolderAppearance&) = delete;

    bool Watching() const { return m_fd >= 0; }

    // True once the folder has appeared; false when it has not by then.
    bool Wait(const std::string& name, std::chrono::steady_clock::time_point giveUp) {
        while (m_fd >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) > 0 && Appeared(name))
                return true;
        }
        return false;
    }

private:
    bool Appeared(const std::string& name) {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_ISDIR) != 0 && event->len > 0 && name == event->name)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

    int m_fd = -1;
};
