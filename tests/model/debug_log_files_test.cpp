// Debug log switch, folder clearing and the default list font.
#include "model/DebugLogFiles.h"

#include "model/LogFont.h"
#include "platform/Files.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the file in binary so that the CRLF line ends are compared exactly as written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The logs go to the folder the program names (its own at start-up), never
// beside the running program file.
TEST(DebugLogFilesTest, LogLinesAreWrittenOnlyWhileSwitchedOn) {
    const ScratchFolder folder;
    // The log is pointed at the scratch folder, so every file it writes lands there.
    SetLogFolder(folder.Path());
    const std::string name = "chaninfo_log";
    const std::string path = folder.File(name + ".txt");
    g_bOutDebugInfo = false;
    // When switched off, nothing is written at all, not even the empty file that starting afresh
    // would create.
    WriteLogFile(name, "hidden", true);
    EXPECT_FALSE(fs::exists(path));
    g_bOutDebugInfo = true;
    // Passing true starts the file over, while the default appends. Each line ends in CRLF.
    WriteLogFile(name, "first", true);
    WriteLogFile(name, "second");
    EXPECT_EQ("first\r\nsecond\r\n", ReadAll(path));
    WriteLogFile(name, "again", true);
    EXPECT_EQ("again\r\n", ReadAll(path));
    g_bOutDebugInfo = false;
    // The empty folder name is set back afterwards, and the check shows that no log landed in the
    // program's folder.
    SetLogFolder("");
    EXPECT_FALSE(fs::exists(platform::JoinPath(platform::ProgramFolder(), name + ".txt")));
}

TEST(DebugLogFilesTest, DeleteFolderFilesKeepsSubfolders) {
    const ScratchFolder scratch;
    const fs::path dir = scratch.Path();
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.dat") << "x";
    std::ofstream(dir / "sub" / "b.dat") << "y";
    std::ofstream(dir / "ro.dat") << "z";
    // The read-only flag is cleared before deleting. Clearing it on a missing file must not throw
    // or stop the test.
    platform::SetReadOnly((dir / "ro.dat").string(), true);
    ClearReadOnlyAttribute((dir / "ro.dat").string());
    ClearReadOnlyAttribute((dir / "missing.dat").string());
    // Only the files at the top level go; the subfolder and its file stay. The call gives 0 once
    // the folder is empty.
    EXPECT_EQ(1, DeleteFolderFiles(dir.string()));
    EXPECT_FALSE(fs::exists(dir / "a.dat"));
    EXPECT_FALSE(fs::exists(dir / "ro.dat"));
    EXPECT_TRUE(fs::exists(dir / "sub" / "b.dat"));
    fs::remove_all(dir / "sub");
    EXPECT_EQ(0, DeleteFolderFiles(dir.string()));
}

TEST(DebugLogFilesTest, DefaultListFontAndFaceNames) {
    LOGFONT font;
    // Set first to show that the initialisation overwrites fields and does not leave them as they
    // were.
    font.lfItalic = 1;
    EXPECT_EQ(1, InitDefaultLogFont(font));
    EXPECT_EQ(13, font.lfHeight);
    EXPECT_EQ(7, font.lfWidth);
    EXPECT_EQ(400, font.lfWeight);
    EXPECT_EQ(0, font.lfItalic);
    EXPECT_EQ(2, font.lfQuality);
    EXPECT_EQ("Arial", font.GetFaceName());

    font.SetFaceName("宋体");
    EXPECT_STREQ("\xCB\xCE\xCC\xE5", font.lfFaceName); // GBK in the record
    EXPECT_EQ("宋体", font.GetFaceName());
    // Twenty characters are 40 GBK bytes, more than the face-name field holds.
    std::string longName;
    for (int i = 0; i < 20; ++i)
        longName += "宋";
    font.SetFaceName(longName);
    EXPECT_EQ(30u, std::string(font.lfFaceName).size()); // 15 whole characters and the zero
}

} // namespace
