// One test of this test program run in a child process, for tests that kill
// or end the program: started with a gtest filter and extra environment
// variables, killed with SIGKILL when asked or when the parent goes.
#pragma once

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

class ChildTestProcess {
public:
    ChildTestProcess(const std::string& testName,
                     const std::vector<std::pair<std::string, std::string>>& env) {
        // Everything the child needs is made before the fork: between fork
        // and exec only system calls are safe.
        std::vector<std::string> args{"app_ui_tests", "--gtest_filter=" + testName};
        std::vector<std::string> vars;
        for (const auto& [name, value] : env)
            vars.push_back(name + "=" + value);
        for (char** e = environ; *e != nullptr; ++e)
            vars.emplace_back(*e); // the first of a name counts: ours come first
        std::vector<char*> argv = Pointers(args);
        std::vector<char*> envp = Pointers(vars);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::execve("/proc/self/exe", argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~ChildTestProcess() { Kill(); }
    ChildTestProcess(const ChildTestProcess&) = delete;
    ChildTestProcess& operator=(const ChildTestProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // Sends the child a signal (as a desktop ends a program).
    void Signal(int number) {
        if (m_pid > 0)
            ::kill(m_pid, number);
    }
    // Waits up to the milliseconds for the child to end; its wait status.
    bool WaitExited(int milliseconds, int& status) {
        for (int waited = 0; m_pid > 0 && waited <= milliseconds; waited += 50) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            ::usleep(50000);
        }
        return false;
    }
    // Stops the child (SIGSTOP) and waits until it stands still: it reads
    // and writes nothing more. False when it had ended instead.
    bool Freeze() {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGSTOP);
        int status = 0;
        if (::waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status))
            return true;
        m_pid = -1;
        return false;
    }
    // Kills the child at once and waits for it to be gone.
    void Kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    pid_t m_pid = -1;
};
