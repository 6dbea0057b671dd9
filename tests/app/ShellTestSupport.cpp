// The window tests' QApplication and scratch folders.
#include "ShellTestSupport.h"

#include "platform/Message.h"
#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "platform/Text.h"
#include "platform/qt/QtMessageDispatcher.h"
#include "project/ShippedSettings.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// Creates the QApplication once and never deletes it. argc and argv are static because
// QApplication keeps references to them for its whole life. The dispatcher is static so that it
// outlives every test that sends messages through it.
void EnsureQtApplication() {
    static int argc = 1;
    static char name[] = "app_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = nullptr;
    if (application == nullptr) {
        application = new QApplication(argc, argv);
        static platform::QtMessageDispatcher dispatcher;
        platform::SetMessageDispatcher(&dispatcher);
    }
}

// Handles events in passes of up to 20 ms until done() holds or the time runs out. done() is asked
// once more at the end, so a condition met during the last pass still counts.
bool ProcessEventsUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Scans only the numeric entries of /proc and compares each process's exe link with path as given.
// The error_code overload means a process that exits, or whose link cannot be read, gives an empty
// path instead of throwing.
std::vector<pid_t> ProcessesOf(const std::filesystem::path& path) {
    std::vector<pid_t> pids;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) == path)
            pids.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return pids;
}

// Takes the named programs and every .so beside the test program. It tries a hard link first and
// copies when linking fails, for example across file systems.
bool StageBuiltPrograms(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        if (std::find(names.begin(), names.end(), name) == names.end() && entry.path().extension() != ".so")
            continue;
        std::error_code error;
        fs::create_hard_link(entry.path(), folder / name, error);
        if (error)
            fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing, error);
    }
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& name) { return fs::exists(folder / name); });
}

// The scratch folders are shared only when the variable is set and not empty. Otherwise mkdtemp
// fills in the XXXXXX of pattern in place, and the root stays empty if that fails.
ShellScratch::ShellScratch() {
    const char* shared = std::getenv(kSharedScratchVariable);
    m_bShared = shared != nullptr && *shared != '\0';
    std::string pattern = (std::filesystem::temp_directory_path() / "qv_shell_XXXXXX").string();
    if (m_bShared)
        m_root = shared;
    else
        m_root = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    m_program = m_root + "/bin";
    std::filesystem::create_directories(m_program);
    std::filesystem::create_directories(m_root + "/config");
    std::filesystem::create_directories(m_root + "/run");
    // The runtime folder gets owner-only permissions, since Qt checks that the XDG runtime folder
    // is 0700.
    std::filesystem::permissions(m_root + "/run", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
    // The program under test never meets the desktop's own session bus; a
    // test that wants a bus starts one of its own.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // A minimal settings file, so that a test that writes none still finds one.
    WriteSettingsFile("[System]\nADBASE=20000\nDigitalUsed=0\n");
}

ShellScratch::~ShellScratch() {
    std::error_code ec;
    // The parent that shares its folders removes them itself.
    if (!m_bShared)
        std::filesystem::remove_all(m_root, ec);
    // Flushing drops cached profile contents, so the next test does not read a removed file's
    // values.
    platform::FlushProfileCache();
}

std::string WithEveryShippedSection(const std::string& text) {
    std::vector<std::string> given;
    // Section names are compared in lower case, so "[system]" counts as "[System]".
    for (const std::string& name : platform::ProfileDocument::FromText(text).SectionNames())
        given.push_back(platform::ProfileLower(name));
    std::string whole = text;
    // The shipped settings are GBK; converting them puts both texts in UTF-8 before the names are
    // compared.
    const std::string shipped = platform::GbkToUtf8(ShippedInstrumentSettings());
    for (const std::string& section : platform::ProfileDocument::FromText(shipped).SectionNames()) {
        if (std::find(given.begin(), given.end(), platform::ProfileLower(section)) == given.end())
            whole += "[" + section + "]\n";
    }
    return whole;
}

void ShellScratch::WriteSettingsFile(const std::string& text) {
    std::string crlf;
    for (char c : WithEveryShippedSection(text)) {
        // Each LF gains a CR before it, so "a\nb" becomes "a\r\nb".
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    // Binary mode writes the CRLF text without any further newline translation.
    std::ofstream(File("QV7416.INI"), std::ios::binary) << platform::Utf8ToGbk(crlf);
    platform::FlushProfileCache();
}
