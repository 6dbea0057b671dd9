// Linked into every test program: the program runs with its home and the
// XDG folders (configuration, data, cache, state, runtime) in a scratch
// folder of its own, removed at its end, so that nothing a test or Qt writes
// there (a file dialog's last folder, Qt's runtime folder) lands in the
// user's home or in the shared temporary folder. A test program's children
// (a killed writer, a second instance) share their parent's.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kHomeVariable = "QV_TEST_HOME";

class TestHome {
public:
    TestHome() {
        namespace fs = std::filesystem;
        if (const char* inherited = std::getenv(kHomeVariable);
            inherited != nullptr && fs::is_directory(inherited))
            return;
        std::string pattern = (fs::temp_directory_path() / "qv_home_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        const struct {
            const char* variable;
            const char* folder;
        } folders[] = {{"HOME", "home"},
                       {"XDG_CONFIG_HOME", "config"},
                       {"XDG_DATA_HOME", "data"},
                       {"XDG_CACHE_HOME", "cache"},
                       {"XDG_STATE_HOME", "state"},
                       {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& [variable, folder] : folders) {
            const fs::path path = fs::path(m_root) / folder;
            std::error_code error;
            fs::create_directory(path, error);
            // The runtime folder is the owner's alone, or Qt makes its own.
            fs::permissions(path, fs::perms::owner_all, error);
            ::setenv(variable, path.c_str(), 1);
        }
        ::setenv(kHomeVariable, m_root.c_str(), 1);
    }
    ~TestHome() {
        std::error_code error;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, error);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

private:
    std::string m_root; // empty when the folders are a parent's
};

const TestHome g_testHome;

} // namespace
