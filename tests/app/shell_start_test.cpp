// Start-up and closing of the main program: the single-instance check, a
// missing instrument description file, the default channel-parameter file,
// the window layout across a restart, and the refused close during a run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMdiArea>
#include <QRegularExpression>
#include <QToolBar>

#include <algorithm>
#include <fstream>
#include <functional>

#include <cstring>

#include <QComboBox>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "EditorEncodings.h"
#include "FrameCommandIds.h"
#include "PaintedTexts.h"
#include "ShellTestSupport.h"
#include "acquisition/DataForwardServer.h"
#include "acquisition/NetComm.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ProgramMain.h"
#include "app/QV7411N_NewFrameApp.h"
#include "model/AppSettings.h"
#include "model/RunFlags.h"
#include "model/StorageRule.h"
#include "panels/bars/SampleParamBar.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProfileDocument.h"
#include "platform/RegistryProfile.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/qt/QtTranslations.h"
#include "project/ChannelParamFile.h"
#include "project/OpenViewCounters.h"
#include "project/ShippedSettings.h"
#include "views/curve/CurveViewWidget.h"
#include "views/shared/GraphDisplayOptions.h"

namespace {

class ShellStartTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    void TearDown() override {
        g_bSampling = 0;
        g_bSamplePaused = 0;
    }

    bool HasMessage(const std::string& text, const std::string& caption) const {
        for (const auto& record : m_boxes.Records()) {
            if (record.text == text && record.caption == caption) {
                return true;
            }
        }
        return false;
    }

    std::vector<int> FrontFirstViewTypes(CMainFrame& frame) const {
        std::vector<int> types;
        for (CChildFrame* child : frame.GetChildFramesFrontFirst()) {
            types.push_back(child->GetViewType());
        }
        return types;
    }

    ShellScratch m_scratch;
    platform::MessageBoxRecorder m_boxes;
};

TEST_F(ShellStartTest, SecondInstanceIsRefusedWithTheRunningMessage) {
    platform::InstanceLock first;
    ASSERT_TRUE(CQV7411N_NewFrameApp::CheckSingleInstance(first));
    EXPECT_TRUE(m_boxes.Records().empty());

    CQV7411N_NewFrameApp second(m_scratch.ProgramFolder());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(second.GetMainFrame(), nullptr);
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    // The text, then the instance that runs.
    const std::string text = m_boxes.Records()[0].text;
    const std::string running = std::string(g_strAppTitle) + "正在运行！";
    EXPECT_EQ(text.substr(0, running.size()), running);
    EXPECT_NE(text.find("进程 " + std::to_string(getpid())), std::string::npos) << text;
    EXPECT_EQ(m_boxes.Records()[0].caption, "运行提示");
    EXPECT_EQ(m_boxes.Records()[0].flags & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
    first.Release();

    // A lock that cannot be made names its cause instead of a running instance.
    setenv("XDG_RUNTIME_DIR", m_scratch.File("missing").c_str(), 1);
    platform::InstanceLock third;
    EXPECT_FALSE(CQV7411N_NewFrameApp::CheckSingleInstance(third));
    ASSERT_EQ(m_boxes.Records().size(), 2u);
    EXPECT_EQ(m_boxes.Records()[1].text.find(running), std::string::npos);
    EXPECT_NE(m_boxes.Records()[1].text.find(m_scratch.File("missing")), std::string::npos);
}

TEST_F(ShellStartTest, MissingInstrumentFileStopsStartUpWithItsMessage) {
    platform::DeleteFile(m_scratch.File("QV7416.INI"));
    EXPECT_NE(RunMainProgram(m_scratch.ProgramFolder()), 0);
    EXPECT_TRUE(
        HasMessage("未获取到配置文件" + m_scratch.File("QV7416.INI") + "\n\n请检查软件安装包！", "提示"));
    EXPECT_FALSE(platform::FileExists(m_scratch.File("QV7416.chn")));
}

// Records the boxes that open while a splash window is still showing: under
// a window manager such a box sits beneath the splash, out of the user's reach.
class SplashWatchingBoxes : public platform::MessageBoxRecorder {
public:
    int Show(const std::string& text, const std::string& caption, platform::UINT flags) override {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowType() == Qt::SplashScreen && window->isVisible()) {
                m_underSplash.push_back(text);
            }
        }
        return MessageBoxRecorder::Show(text, caption, flags);
    }
    std::vector<std::string> m_underSplash;
};

TEST_F(ShellStartTest, NoStartUpBoxOpensUnderTheSplash) {
    // A start-up that ends on a box shows it in the splash's place.
    platform::DeleteFile(m_scratch.File("QV7416.INI"));
    SplashWatchingBoxes boxes;
    EXPECT_NE(RunMainProgram(m_scratch.ProgramFolder()), 0);
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_TRUE(boxes.m_underSplash.empty());
}

// Records the size of every splash window that shows.
class SplashSpy : public QObject {
public:
    SplashSpy() { qApp->installEventFilter(this); }
    ~SplashSpy() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->windowType() == Qt::SplashScreen) {
            m_shown.push_back(widget->size());
        }
        return false;
    }
    std::vector<QSize> m_shown;
};

// The program's own picture shows while it starts, or "Land.jpg" of the
// program folder in its place; both are gone once start-up is done.
TEST_F(ShellStartTest, StartUpShowsTheSplashPicture) {
    for (const bool withLand : {false, true}) {
        if (withLand) {
            QImage land(200, 100, QImage::Format_RGB32);
            land.fill(Qt::darkRed);
            ASSERT_TRUE(land.save(QString::fromStdString(m_scratch.File("Land.jpg")), "JPG"));
        }
        SplashSpy spy;
        platform::MessageBoxRecorder boxes;
        CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(spy.m_shown.size(), 1u);
        EXPECT_EQ(spy.m_shown[0], withLand ? QSize(200, 100) : QSize(480, 300));
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->windowType() == Qt::SplashScreen && window->isVisible());
        }
        app.GetMainFrame()->close();
        app.ExitInstance();
    }
}

TEST_F(ShellStartTest, QtsOwnButtonsSpeakChinese) {
    ASSERT_TRUE(platform::InstallQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QString("打开"));
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QString("文件夹"));
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
}

TEST_F(ShellStartTest, CleanStartWritesTheDefaultChannelParameterFile) {
    m_scratch.WriteSettingsFile("[System]\nAutoDetectCaseOutTime=10\nSlaveCase7=abc\nSlaveCase8=5\n");
    CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(platform::FileSize(m_scratch.File("QV7416.chn")), static_cast<std::int64_t>(CHN_FILE_SIZE));
    EXPECT_EQ(g_nAutoDetectCaseOutTime, 60);
    EXPECT_EQ(g_SlaveCaseTable[7], 0);
    EXPECT_EQ(g_SlaveCaseTable[8], 5);
    // Start-up asks nothing; the number that is text is named with its
    // value, its default used.
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_NE(m_boxes.Records()[0].text.find("[System]SlaveCase7=abc"), std::string::npos)
        << m_boxes.Records()[0].text;
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_EQ(frame->windowTitle().toStdString(), g_strAppTitle);
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
    // The frame's settings and operator rights go back to the registry profile.
    EXPECT_EQ(AppRegistryProfile().GetProfileInt("System", "Theme", -1), 2);
    EXPECT_EQ(AppRegistryProfile().GetProfileInt("System", "RightCancel", -1), 1);
}

TEST_F(ShellStartTest, ChannelParameterFileThatCannotBeReadIsReportedAndKept) {
    // A socket in the file's place exists but cannot be opened, even by the superuser.
    const std::string chn = m_scratch.File("QV7416.chn");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(chn.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, chn.c_str(), chn.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    close(fd);
    ASSERT_FALSE(m_boxes.Records().empty());
    EXPECT_NE(m_boxes.Records().back().text.find(chn), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(chn.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode)); // not replaced by a default file
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "设置 > 控制器映射": the menu bar's title and the item, as the user reads them.
std::string MenuPathOf(CMainFrame& frame, int id) {
    const QAction* item = frame.GetAction(id);
    for (const QAction* top : frame.menuBar()->actions()) {
        if (top->menu() != nullptr && top->menu()->actions().contains(const_cast<QAction*>(item))) {
            QString title = top->text();
            title.remove(QRegularExpression("\\(&.\\)"));
            return (title + " > " + item->text()).toStdString();
        }
    }
    return "(not in a menu)";
}

bool SomeBoxSays(const platform::MessageBoxRecorder& boxes, const std::string& a, const std::string& b) {
    for (const auto& record : boxes.Records()) {
        if (record.text.find(a) != std::string::npos && record.text.find(b) != std::string::npos)
            return true;
    }
    return false;
}

// Absurd, garbage, empty or cut settings: a message names the file, start-up
// goes on with bounded values or the shipped defaults for what is missing (a
// hang would meet the test's time-out), and the user's bytes are kept: in
// place when they are only out of range, aside as ".bad" when damaged.
TEST_F(ShellStartTest, AbsurdOrDamagedSettingsFilesAreReportedByNameAndKept) {
    const std::string noise("\x13\x37\0\xff garbage\0\x01\x02", 16);
    const std::string shipped = ShippedInstrumentSettings();
    const std::size_t half = shipped.size() / 2;
    const std::string map = "[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n";
    struct Case {
        const char* name;
        const char* file;              // the file the case spoils
        std::string contents;          // written to it
        bool starts;                   // start-up goes on with bounded values or defaults
        const char* named;             // text the message must hold besides the path
        const char* keptAs;            // where the spoiled bytes must be afterwards (none: replaced)
        const char* mapLeft = nullptr; // the numbers of 127.0.0.2 and .3 left in MapCfg.ini
    };
    const Case cases[] = {
        {"absurd counts", "QV7416.INI",
         WithEveryShippedSection("[System]\r\nADBASE=20000\r\nDigitalUsed=0\r\nDelayChanInfo=2147483647\r\n"
                                 "[SampleFrequency]\r\nFrequencyLevelCount=2147483647\r\n"),
         true, "FrequencyLevelCount=2147483647", nullptr},
        {"a number too long to fit", "QV7416.INI",
         WithEveryShippedSection("[System]\r\nADBASE=20000\r\nDigitalUsed=0\r\nAverageCount=4294967297\r\n"),
         true, "AverageCount=4294967297", nullptr},
        {"garbage settings", "QV7416.INI", noise, true, "QV7416.INI.bad", "QV7416.INI.bad"},
        {"empty settings", "QV7416.INI", "", true, "QV7416.INI.bad", "QV7416.INI.bad"},
        {"settings cut in a line", "QV7416.INI", shipped.substr(0, half), true, "QV7416.INI.bad",
         "QV7416.INI.bad"},
        {"settings cut at a line end", "QV7416.INI", shipped.substr(0, shipped.find('\n', half) + 1), true,
         "[SampleFrequency]", "QV7416.INI.bad"},
        {"settings cut in the last section", "QV7416.INI", shipped.substr(0, shipped.size() - 6), true,
         "QV7416.INI.bad", "QV7416.INI.bad"},
        {"settings cut right after a key's =", "QV7416.INI", shipped.substr(0, shipped.rfind('=') + 1), true,
         "QV7416.INI.bad", "QV7416.INI.bad"},
        {"garbage channel file", "QV7416.chn", noise, true, "QV7416.chn.bad", "QV7416.chn.bad"},
        {"garbage controller numbers", "MapCfg.ini", noise, true, "MapCfg.ini.bad", "MapCfg.ini.bad", ","},
        {"empty controller numbers", "MapCfg.ini", "", true, "MapCfg.ini.bad", "MapCfg.ini.bad", ","},
        {"cut controller numbers", "MapCfg.ini", map.substr(0, map.size() - 8), true, "MapCfg.ini.bad",
         "MapCfg.ini.bad", "0,"},
        {"controller number left empty", "MapCfg.ini", "[127.0.0.2]\r\nMapID=\r\n[127.0.0.3]\r\nMapID=1\r\n",
         true, "[127.0.0.2]没有机号", "MapCfg.ini.bad", ",1"},
        // The section's name reads whole: it keeps its key.
        {"noise after a controller's address", "MapCfg.ini",
         std::string(map).insert(11, std::string("\0\x01", 2)), true, "第1行含有非文本字节", "MapCfg.ini.bad",
         "0,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellScratch scratch;
        platform::MessageBoxRecorder boxes;
        const std::string path = scratch.File(c.file);
        std::ofstream(path, std::ios::binary) << c.contents;
        platform::FlushProfileCache();
        g_bNetworkMonitor = false;
        std::string mappingMenu = "(no frame)";
        const auto start = [&] {
            CQV7411N_NewFrameApp app(scratch.ProgramFolder());
            EXPECT_EQ(app.InitInstance(), c.starts);
            if (app.GetMainFrame() != nullptr) {
                mappingMenu = MenuPathOf(*app.GetMainFrame(), ID_CONTROLLER_MAPPING);
                EXPECT_TRUE(app.GetMainFrame()->close());
            }
            app.ExitInstance();
        };
        start();
        {
            // What the first start put in place is whole, a value out of
            // range put back to its shipped one: a second start tells
            // nothing of the file and sets nothing more aside.
            platform::MessageBoxRecorder second;
            start();
            EXPECT_FALSE(SomeBoxSays(second, path, "")) << second.Records().front().text;
            EXPECT_FALSE(platform::FileExists(path + ".bad1"));
        }
        bool named = false;
        for (const auto& record : boxes.Records()) {
            named = named || (record.text.find(path) != std::string::npos &&
                              record.text.find(c.named) != std::string::npos);
        }
        EXPECT_TRUE(named);
        if (c.keptAs != nullptr)
            EXPECT_EQ(FileBytes(scratch.File(c.keptAs)), c.contents);
        else
            EXPECT_EQ(FileBytes(path).find(c.named), std::string::npos) << "the value stays in the file";
        if (c.keptAs != nullptr && std::string(c.keptAs) == "QV7416.INI.bad") {
            // What the file lacked comes from the shipped defaults: the
            // sampling rates and the remote-control port.
            const std::string settings = scratch.File("QV7416.INI");
            EXPECT_EQ(platform::GetPrivateProfileInt("SampleFrequency", "FrequencyLevelCount", 0, settings),
                      7);
            EXPECT_EQ(platform::GetPrivateProfileInt("Calibration", "CalibrateType", 0, settings), 1);
            EXPECT_TRUE(g_bNetworkMonitor);
        }
        if (c.mapLeft != nullptr) {
            // The entries that read whole keep their numbers; the box sends
            // the user to the menu item that numbers the others.
            platform::FlushProfileCache();
            EXPECT_EQ(platform::GetPrivateProfileString("127.0.0.2", "MapID", "", path) + "," +
                          platform::GetPrivateProfileString("127.0.0.3", "MapID", "", path),
                      c.mapLeft);
            EXPECT_EQ(platform::FileExists(path), std::string(c.mapLeft) != ",");
            EXPECT_EQ(mappingMenu, "设置 > 控制器映射");
            EXPECT_TRUE(SomeBoxSays(boxes, path, "“" + mappingMenu + "”"));
        }
    }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The text with LF line ends and without the last one, as many editors save.
std::string AsEditorSaves(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The application profile is checked as the settings files are: damaged, it
// is named and kept aside, what still reads whole stays and the defaults
// stand for the rest (a storage rule keeps every key that reads, the keys
// it lost are named and take their defaults); a value
// that does not read as a number that fits, or that the storage-rule dialog
// refuses, is named as the file holds it and its default used and stored.
// A second start tells nothing more. A hand editor's file is whole.
TEST_F(ShellStartTest, DamagedApplicationProfileOrRefusedRuleValuesAreReportedByName) {
    const std::string store = m_scratch.File("Store");
    StorageRuleSettings rule;
    SetDefaultStoragePath(rule, store);
    rule.bAutoName = 1;
    rule.StoreType = STORE_BY_MINUTES;
    rule.StoreValue = 30;
    SaveStorageRule(AppRegistryProfile(), rule);
    AppRegistryProfile().WriteProfileInt("System", "Theme", 3);
    platform::FlushProfileCache();
    const std::string profile = AppRegistryProfile().GetPath();
    const std::string written = FileBytes(profile);
    ASSERT_NE(written.find("[System]"), std::string::npos);
    const std::string refused =
        Replaced(Replaced(written, "StoreType=2", "StoreType=77"), "StoreValue=30", "StoreValue=-5");
    const std::string noise("\x13\x37\0\xff garbage\0\x01\x02", 16);
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> named; // besides the path; none: no box names the file
        bool keptAside;                 // else left in place
        bool ruleKept;                  // the rule's path and naming stay
        int storeType;
        int storeValue;
        std::string holds = {}; // a line the file holds after the first start
        std::function<void(const StorageRuleSettings&)> uses = nullptr;
    };
    const int minutes = STORE_BY_MINUTES;
    const auto triggerOn = [&](const std::string& channel, const std::string& threshold) {
        return Replaced(
            Replaced(Replaced(written, "bTrigSave=0", "bTrigSave=1"), "nTrigChan=-1", "nTrigChan=" + channel),
            "fTrigValue=0.000", "fTrigValue=" + threshold);
    };
    const int size = STORE_BY_SIZE_MB;
    const Case cases[] = {
        {"garbage", noise, {".bad"}, true, false, size, 100},
        {"empty", "", {".bad"}, true, false, size, 100},
        // The rule keeps every key that reads; the defaults stand for the
        // ones it lost, which the box names, and the file takes them.
        {"cut in the rule",
         written.substr(0, written.find("bSetSave")),
         {"[StorageRule]缺少bSetSave", ".bad",
          "数据存储规则中的bSetSave、StoreValue、StoreType、bTrigSave、nTrigChan、"
          "fTrigValue已按默认值使用"},
         true,
         true,
         size,
         100,
         "StoreValue=100"},
        {"a NUL after a key of the rule",
         Replaced(written, "bSetSave=0", std::string("bSetSave=0\0", 11)),
         {".bad", "含有非文本字节", "数据存储规则中的bSetSave已按默认值使用"},
         true,
         true,
         minutes,
         30,
         "bSetSave=0"},
        {"a key of the rule without its =",
         Replaced(written, "bSetSave=0", "bSetSave 0"),
         {".bad", "无法识别", "数据存储规则中的bSetSave已按默认值使用"},
         true,
         true,
         minutes,
         30,
         "bSetSave=0"},
        {"a rule that lacks keys",
         Replaced(Replaced(written, "bSetSave=0\r\n", ""), "StoreValue=30\r\n", ""),
         {"[StorageRule]缺少bSetSave、StoreValue", "数据存储规则中的bSetSave、StoreValue已按默认值使用"},
         true,
         true,
         minutes,
         100,
         "StoreValue=100"},
        // The last line cut inside its key: a line without "=" is told.
        {"cut after the rule", written.substr(0, written.size() - 5), {".bad"}, true, true, minutes, 30},
        {"refused rule values", refused, {"StoreType=77", "StoreValue=-5"}, false, true, size, 100},
        {"as an editor saves it, LF", AsEditorSaves(written), {}, false, true, minutes, 30},
        {"CRLF without the last line end",
         written.substr(0, written.size() - 2),
         {},
         false,
         true,
         minutes,
         30},
        {"one NUL beside a whole rule",
         Replaced(written, "Theme=3", std::string("The\0me=3", 8)),
         {".bad", "含有非文本字节"},
         true,
         true,
         minutes,
         30},
        {"noise after the rule's section name",
         Replaced(written, "[StorageRule]", std::string("[StorageRule]\0\x7f", 15)),
         {".bad", "含有非文本字节"},
         true,
         true,
         minutes,
         30},
        {"a split value that does not fit",
         Replaced(written, "StoreValue=30", "StoreValue=99999999999"),
         {"StoreValue=99999999999"},
         false,
         true,
         minutes,
         100},
        {"a unit that does not fit",
         Replaced(written, "StoreType=2", "StoreType=4294967299"),
         {"StoreType=4294967299"},
         false,
         true,
         size,
         30},
        {"a split value that is text",
         Replaced(written, "StoreValue=30", "StoreValue=abc"),
         {"StoreValue=abc"},
         false,
         true,
         minutes,
         100},
        {"a start number that does not fit",
         Replaced(written, "iStartNum=0", "iStartNum=99999999999"),
         {"iStartNum=99999999999"},
         false,
         true,
         minutes,
         30,
         "iStartNum=0",
         [](const StorageRuleSettings& rule) { EXPECT_EQ(rule.iStartNum, 0); }},
        {"a negative start number",
         Replaced(written, "iStartNum=0", "iStartNum=-5"),
         {"iStartNum=-5"},
         false,
         true,
         minutes,
         30,
         "iStartNum=0",
         [](const StorageRuleSettings& rule) { EXPECT_EQ(rule.iStartNum, 0); }},
        {"a number width beyond the digits of a number",
         Replaced(written, "iNumDefaultLength=0", "iNumDefaultLength=99"),
         {"iNumDefaultLength=99"},
         false,
         true,
         minutes,
         30,
         "iNumDefaultLength=4",
         [](const StorageRuleSettings& rule) { EXPECT_EQ(rule.iNumDefaultLength, 4); }},
        {"a threshold that is no number, the trigger on",
         triggerOn("0", "nan"),
         {"fTrigValue=nan"},
         false,
         true,
         minutes,
         30,
         "fTrigValue=0.000",
         [](const StorageRuleSettings& rule) {
             EXPECT_EQ(rule.fTrigValue, 0.0f);
             EXPECT_EQ(rule.bTrigSave, 1);
         }},
        {"a path count beyond the paths held",
         Replaced(written, "FilePathCount=1", "FilePathCount=99"),
         {"FilePathCount=99"},
         false,
         true,
         minutes,
         30,
         "FilePathCount=1",
         [](const StorageRuleSettings& rule) { EXPECT_EQ(rule.nFilePathCount, 1); }},
        // Triggered storage cannot go on without its channel: the box says it is off.
        {"a trigger channel that does not exist",
         triggerOn("99999", "1.500"),
         {"nTrigChan=99999", "触发存储已关闭"},
         false,
         true,
         minutes,
         30,
         "bTrigSave=0",
         [](const StorageRuleSettings& rule) {
             EXPECT_EQ(rule.bTrigSave, 0);
             EXPECT_EQ(rule.nTrigChan, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeleteFile(profile + ".bad");
        std::ofstream(profile, std::ios::binary | std::ios::trunc) << c.contents;
        ASSERT_EQ(chmod(profile.c_str(), 0600), 0);
        platform::FlushProfileCache();
        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "first start" : "second start");
            platform::MessageBoxRecorder boxes;
            StorageRuleSettings used;
            {
                CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
                ASSERT_TRUE(app.InitInstance());
                used = app.GetMainFrame()->GetStorageRule();
                EXPECT_TRUE(app.GetMainFrame()->close());
                app.ExitInstance();
            }
            if (first) {
                for (const std::string& text : c.named)
                    EXPECT_TRUE(SomeBoxSays(boxes, profile, text)) << text;
            }
            if (!first || c.named.empty())
                EXPECT_FALSE(SomeBoxSays(boxes, profile, "")) << boxes.Records().front().text;
            if (c.keptAside)
                EXPECT_EQ(FileBytes(profile + ".bad"), c.contents);
            else
                EXPECT_FALSE(platform::FileExists(profile + ".bad"));
            EXPECT_FALSE(platform::FileExists(profile + ".bad1"));
            struct stat info {};
            ASSERT_EQ(stat(profile.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << "the operator rights stay the owner's";
            // Where a run goes and when it splits.
            EXPECT_EQ(StoragePath(used, 0) == store, c.ruleKept);
            EXPECT_EQ(used.bAutoName, c.ruleKept ? 1 : 0);
            EXPECT_EQ(used.StoreType, c.storeType);
            EXPECT_EQ(used.StoreValue, c.storeValue);
            if (!c.holds.empty()) {
                EXPECT_NE(FileBytes(profile).find("\r\n" + c.holds + "\r\n"), std::string::npos)
                    << FileBytes(profile);
            }
            if (c.uses)
                c.uses(used);
        }
    }
}

bool Listens(std::uint16_t port) {
    platform::TcpStream stream;
    return stream.Connect("127.0.0.1", port, 2000);
}

// Records, with each box, whether the case port and the remote-control port
// listened when it opened: on a PC started for remote use nobody answers it.
class ListeningBoxes : public platform::MessageBoxRecorder {
public:
    int Show(const std::string& text, const std::string& caption, platform::UINT flags) override {
        m_bListening.push_back(Listens(CNetComm::kCasePort) && Listens(CDataForwardServer::kDefaultPort));
        return MessageBoxRecorder::Show(text, caption, flags);
    }
    std::vector<bool> m_bListening;
};

// The application profile in a case of the table below.
constexpr const char* kProfile = "(the application profile)";

// Each settings file as a hand editor leaves it (LF or CRLF, the last line
// without its end) is whole; damaged or hostile, it is named with what the
// file holds in the start's one box, which opens once the program listens,
// and repaired so that a second start tells nothing and sets nothing more aside.
TEST_F(ShellStartTest, HandEditedDamagedOrHostileSettingsAreToldOnceAfterTheProgramListens) {
    // The instrument's own title, as long as its field holds in GBK (127
    // bytes: seven ASCII characters and 60 Chinese ones).
    std::string title = "QV7416-";
    for (int i = 0; i < 7; ++i)
        title += "桥梁健康监测系统";
    title += "一号二号";
    const std::string shipped =
        Replaced(Replaced(ShippedInstrumentSettings(), "OutControlEnable=0", "OutControlEnable=1"),
                 platform::Utf8ToGbk("WinTitle=QV7416准静态应变测试采集系统"),
                 platform::Utf8ToGbk("WinTitle=" + title));
    struct Case {
        const char* name;
        const char* file;
        std::string contents;
        std::vector<std::string> named; // besides the path; none: no box
        const char* keptAs;             // where the user's bytes are afterwards
        std::function<void(const ShellScratch&)> check = nullptr;
        std::function<void(CMainFrame&)> sees = nullptr; // what the user sees at each start
        // The text the user wrote (UTF-8) and the editor's encoding it was
        // saved in: the file keeps the encoding and every line of the text.
        std::string written = {};
        std::function<std::string(const std::string&)> encoding = nullptr;
        bool namedAtEveryStart = false; // what the file still holds is named again
    };
    using editor_encodings::AsUtf16;
    using editor_encodings::Utf16Order;
    const auto utf8 = [](const std::string& text) { return text; };
    const auto gbk = [](const std::string& text) { return platform::Utf8ToGbk(text); };
    // The text with LF line ends, as Linux editors save it.
    const auto lf = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    const auto utf16 = [](const std::string& text) { return AsUtf16(text, Utf16Order::Little); };
    const auto utf16BigEndian = [](const std::string& text) { return AsUtf16(text, Utf16Order::Big); };
    const auto frequency6 = [](const ShellScratch& scratch) {
        EXPECT_EQ(platform::GetPrivateProfileString("SampleFrequency", "Frequency6", "",
                                                    scratch.File("QV7416.INI")),
                  "100,100Hz,007");
    };
    const auto mapLeft = [](const char* numbers) {
        return [numbers](const ShellScratch& scratch) {
            const std::string map = scratch.File("MapCfg.ini");
            EXPECT_EQ(platform::GetPrivateProfileString("127.0.0.2", "MapID", "", map) + "," +
                          platform::GetPrivateProfileString("127.0.0.3", "MapID", "", map),
                      numbers);
        };
    };
    // The bar's mode button (1179 timed ... 1182 event) and sampling rate,
    // and the mode and rate the program's own file holds while it runs
    // (closing writes the bar's settings over them; a single run's rate is
    // the bar's last, not checked).
    const auto sampleSettingsShown = [](const char* modeButton, const char* rateShown, const char* mode,
                                        const char* rate) {
        return [=](CMainFrame& frame) {
            const QWidget* bar = frame.GetSampleParamBar();
            EXPECT_TRUE(bar->findChild<QRadioButton*>(modeButton)->isChecked()) << modeButton;
            const QString shown = bar->findChild<QComboBox*>("1022")->currentText();
            EXPECT_TRUE(shown.startsWith(rateShown)) << shown.toStdString();
            platform::FlushProfileCache();
            const std::string own = frame.GetProjectState().GetProgramFilePath(".dap");
            EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", "SampleMode", "", own), mode);
            if (rate != nullptr) {
                EXPECT_EQ(platform::GetPrivateProfileString("SystemParam", "SampleFreq", "", own), rate);
            }
        };
    };
    // A new curve window's Y scale: the default range, drawn in numbers.
    const auto curveScaleIsDrawn = [](CMainFrame& frame) {
        ASSERT_TRUE(frame.RunCommand(ID_NEW_REALTIME_WINDOW));
        CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().back();
        EXPECT_EQ(curve.Model().m_Options.m_fYmax, 1.0f);
        EXPECT_EQ(curve.Model().m_Options.m_fYmin, 0.0f);
        for (const std::string& label : PaintedTexts(curve, kFontYScale)) {
            EXPECT_EQ(label.find("nan"), std::string::npos) << label;
            EXPECT_EQ(label.find("inf"), std::string::npos) << label;
        }
    };
    // The defaults file as the program writes it for both kinds of window,
    // with ranges that are no number.
    const std::string defaultsWritten = m_scratch.File("written.def");
    CGraphDisplayOptions().Save(defaultsWritten, "RealView", 0);
    CGraphDisplayOptions().Save(defaultsWritten, "HistoryView", CGraphDisplayOptions::kNoIndex);
    platform::FlushProfileCache();
    const std::string hostileRanges =
        Replaced(Replaced(Replaced(FileBytes(defaultsWritten), "m_fYmax=1.000000", "m_fYmax=nan"),
                          "m_fYmin=0.000000", "m_fYmin=-inf"),
                 "m_fYmax=1.000000", "m_fYmax=abc");
    // Windows editors save UTF-8 with a byte-order mark in front, Linux
    // editors and Notepad without, Notepad's "Unicode" is UTF-16 with its
    // mark: the Chinese values read whole, and a rewrite keeps the encoding.
    const std::string mark = "\xEF\xBB\xBF";
    const std::string storeFolder = m_scratch.File("试验数据");
    platform::CreateFolder(storeFolder);
    const std::string rule =
        "[StorageRule]\r\nFilePathCount=1\r\nSavePath0=" + storeFolder +
        "\r\nProjectName=桥梁静载试验\r\n"
        "bDataStoring=0\r\niDataIndex=0\r\nbTimeStoring=0\r\niTimeIndex=0\r\nbNumStoring=1\r\n"
        "iStartNum=7\r\niNumDefaultLength=3\r\nbAutoName=1\r\nbSetSave=0\r\nStoreValue=30\r\n"
        "StoreType=2\r\nbTrigSave=0\r\nnTrigChan=-1\r\nfTrigValue=0.000\r\n";
    const auto ruleKept = [storeFolder](CMainFrame& frame) {
        const StorageRuleSettings& rule = frame.GetStorageRule();
        EXPECT_EQ(StorageProjectName(rule), "桥梁静载试验");
        EXPECT_EQ(StoragePath(rule, 0), storeFolder);
        EXPECT_EQ(rule.iStartNum, 7);
        EXPECT_EQ(rule.StoreValue, 30);
    };
    // The instrument's title and its bridge modes read whole.
    const auto titleWhole = [title](CMainFrame& frame) {
        EXPECT_EQ(frame.windowTitle().toStdString(), title);
    };
    const auto inputModeWhole = [](const ShellScratch& scratch) {
        EXPECT_EQ(platform::GetPrivateProfileString("BridgeInputMode", "InputMode0", "",
                                                    scratch.File("QV7416.INI")),
                  "方式1(120R),1/4桥120Ω,000");
    };
    const std::string map = "; 一号试验台\r\n[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n";
    // The program's own sampling settings, continuous at 100 Hz.
    const std::string sampling =
        "; 桥梁试验的采样设置\r\n[SystemParam]\r\nSampleFreq=100\r\nSampleMode=2\r\n";
    const std::string instrument = platform::GbkToUtf8(shipped);
    const auto marked = [mark](const std::string& text) { return mark + text; };
    const auto continuous100Hz = sampleSettingsShown("1181", "100Hz", "2", "100");
    const Case cases[] = {
        {"a profile saved as UTF-8 with its mark",
         kProfile,
         marked(rule),
         {},
         nullptr,
         nullptr,
         ruleKept,
         rule,
         marked},
        {"a profile saved as UTF-8 without a mark",
         kProfile,
         rule,
         {},
         nullptr,
         nullptr,
         ruleKept,
         rule,
         utf8},
        {"a profile saved as UTF-16", kProfile, utf16(rule), {}, nullptr, nullptr, ruleKept, rule, utf16},
        {"a profile saved as big-endian UTF-16",
         kProfile,
         utf16BigEndian(rule),
         {},
         nullptr,
         nullptr,
         ruleKept,
         rule,
         utf16BigEndian},
        {"a profile saved as GBK", kProfile, gbk(rule), {}, nullptr, nullptr, ruleKept, rule, gbk},
        {"a profile saved as UTF-8 with its mark, LF",
         kProfile,
         marked(lf(rule)),
         {},
         nullptr,
         nullptr,
         ruleKept,
         lf(rule),
         marked},
        {"a profile saved as UTF-8 without a mark, LF",
         kProfile,
         lf(rule),
         {},
         nullptr,
         nullptr,
         ruleKept,
         lf(rule),
         utf8},
        {"a profile saved as UTF-16, LF",
         kProfile,
         utf16(lf(rule)),
         {},
         nullptr,
         nullptr,
         ruleKept,
         lf(rule),
         utf16},
        {"a profile saved as big-endian UTF-16, LF",
         kProfile,
         utf16BigEndian(lf(rule)),
         {},
         nullptr,
         nullptr,
         ruleKept,
         lf(rule),
         utf16BigEndian},
        {"a profile saved as GBK, LF",
         kProfile,
         gbk(lf(rule)),
         {},
         nullptr,
         nullptr,
         ruleKept,
         lf(rule),
         gbk},
        // A name longer than its field (eight Chinese characters, 16 GBK
        // bytes for 15) is named at every start; the file keeps it whole.
        {"a project name longer than its field",
         kProfile,
         Replaced(rule, "桥梁静载试验", "桥梁静载试验一号"),
         {"[StorageRule]ProjectName=桥梁静载试验一号", "最多15字节", "读作“桥梁静载试验一”"},
         nullptr,
         [](const ShellScratch&) {
             EXPECT_EQ(AppRegistryProfile().GetProfileString("StorageRule", "ProjectName", ""),
                       "桥梁静载试验一号");
         },
         [](CMainFrame& frame) { EXPECT_EQ(StorageProjectName(frame.GetStorageRule()), "桥梁静载试验一"); },
         {},
         nullptr,
         true},
        {"instrument settings saved as UTF-8 with the mark",
         "QV7416.INI",
         marked(instrument),
         {},
         "QV7416.INI",
         inputModeWhole,
         titleWhole},
        {"instrument settings saved as UTF-8 without a mark",
         "QV7416.INI",
         instrument,
         {},
         "QV7416.INI",
         inputModeWhole,
         titleWhole},
        {"instrument settings saved as UTF-16",
         "QV7416.INI",
         utf16(instrument),
         {},
         "QV7416.INI",
         inputModeWhole,
         titleWhole},
        {"instrument settings saved as big-endian UTF-16",
         "QV7416.INI",
         utf16BigEndian(instrument),
         {},
         "QV7416.INI",
         inputModeWhole,
         titleWhole},
        {"controller numbers saved as UTF-8 with the mark",
         "MapCfg.ini",
         marked(map),
         {},
         "MapCfg.ini",
         mapLeft("0,1")},
        {"controller numbers saved as UTF-8 without a mark",
         "MapCfg.ini",
         map,
         {},
         "MapCfg.ini",
         mapLeft("0,1")},
        {"controller numbers saved as UTF-16", "MapCfg.ini", utf16(map), {}, "MapCfg.ini", mapLeft("0,1")},
        {"sampling settings saved as UTF-8 without a mark",
         "QV7416.dap",
         sampling,
         {},
         nullptr,
         nullptr,
         continuous100Hz,
         sampling,
         utf8},
        {"sampling settings saved as UTF-16",
         "QV7416.dap",
         utf16(sampling),
         {},
         nullptr,
         nullptr,
         continuous100Hz,
         sampling,
         utf16},
        {"sampling settings saved as GBK, LF",
         "QV7416.dap",
         gbk(lf(sampling)),
         {},
         nullptr,
         nullptr,
         continuous100Hz,
         lf(sampling),
         gbk},
        {"sampling settings saved as UTF-8 with its mark, LF",
         "QV7416.dap",
         marked(lf(sampling)),
         {},
         nullptr,
         nullptr,
         continuous100Hz,
         lf(sampling),
         marked},
        {"sampling settings saved as UTF-16, LF",
         "QV7416.dap",
         utf16(lf(sampling)),
         {},
         nullptr,
         nullptr,
         continuous100Hz,
         lf(sampling),
         utf16},
        {"instrument settings as an editor saves them, LF",
         "QV7416.INI",
         AsEditorSaves(shipped),
         {},
         "QV7416.INI",
         nullptr,
         titleWhole},
        {"instrument settings as GBK", "QV7416.INI", shipped, {}, "QV7416.INI", inputModeWhole, titleWhole},
        {"instrument settings, CRLF without the last line end",
         "QV7416.INI",
         shipped.substr(0, shipped.size() - 2),
         {},
         "QV7416.INI"},
        {"a negative sampling rate",
         "QV7416.INI",
         Replaced(shipped, "Frequency6=100,100Hz,007", "Frequency6=-100"),
         {"Frequency6=-100"},
         nullptr,
         frequency6},
        {"controller numbers as an editor saves them",
         "MapCfg.ini",
         "[127.0.0.2]\nMapID=0\n[127.0.0.3]\nMapID=1",
         {},
         "MapCfg.ini",
         mapLeft("0,1")},
        {"a controller number that is text",
         "MapCfg.ini",
         "[127.0.0.2]\nMapID=abc\n[127.0.0.3]\nMapID=1",
         {"[127.0.0.2]MapID=abc", "MapCfg.ini.bad"},
         "MapCfg.ini.bad",
         mapLeft(",1")},
        {"a negative controller number",
         "MapCfg.ini",
         "[127.0.0.2]\r\nMapID=-1\r\n[127.0.0.3]\r\nMapID=1\r\n",
         {"[127.0.0.2]MapID=-1", "MapCfg.ini.bad"},
         "MapCfg.ini.bad",
         mapLeft(",1")},
        {"a sampling mode out of its range",
         "QV7416.dap",
         "[SystemParam]\r\nSampleFreq=10\r\nSampleMode=77\r\n",
         {"[SystemParam] SampleMode=77"},
         nullptr,
         nullptr,
         sampleSettingsShown("1180", "", "1", nullptr)},
        {"a negative sampling rate of the last run",
         "QV7416.dap",
         "[SystemParam]\nSampleFreq=-100\nSampleMode=2",
         {"[SystemParam] SampleFreq=-100"},
         nullptr,
         nullptr,
         sampleSettingsShown("1181", "10Hz", "2", "10")},
        {"graph defaults with ranges that are no number",
         "defaultGraph.def",
         hostileRanges,
         {"[RealView0] m_fYmax=nan", "[RealView0] m_fYmin=-inf", "[HistoryView] m_fYmax=abc"},
         nullptr,
         nullptr,
         curveScaleIsDrawn},
        {"channel parameters cut after their header",
         "QV7416.chn",
         std::string(),
         {"QV7416.chn.bad"},
         "QV7416.chn.bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellScratch scratch;
        std::ofstream(scratch.File("QV7416.INI"), std::ios::binary | std::ios::trunc) << shipped;
        const bool profile = std::string(c.file) == kProfile;
        const std::string path = profile ? AppRegistryProfile().GetPath() : scratch.File(c.file);
        platform::CreateFolder(platform::FolderOf(path));
        std::string contents = c.contents;
        if (std::string(c.file) == "QV7416.chn") {
            // A whole file of the program's, cut right after its header.
            CQV7411N_NewFrameApp app(scratch.ProgramFolder());
            ASSERT_TRUE(app.InitInstance());
            EXPECT_TRUE(app.GetMainFrame()->close());
            app.ExitInstance();
            contents = FileBytes(path).substr(0, CHN_STATE_OFFSET);
            ASSERT_EQ(contents.size(), CHN_STATE_OFFSET);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
        platform::FlushProfileCache();
        for (const bool first : {true, false}) {
            SCOPED_TRACE(first ? "first start" : "second start");
            ListeningBoxes boxes;
            {
                CQV7411N_NewFrameApp app(scratch.ProgramFolder());
                ASSERT_TRUE(app.InitInstance());
                EXPECT_NE(app.GetMainFrame()->GetRemoteServer(), nullptr);
                if (c.sees)
                    c.sees(*app.GetMainFrame());
                EXPECT_TRUE(app.GetMainFrame()->close());
                app.ExitInstance();
            }
            if ((first || c.namedAtEveryStart) && !c.named.empty()) {
                EXPECT_EQ(boxes.Records().size(), 1u) << "the start's one box";
                for (const std::string& text : c.named)
                    EXPECT_TRUE(SomeBoxSays(boxes, path, text)) << text;
                for (const bool listening : boxes.m_bListening)
                    EXPECT_TRUE(listening) << "a box held the program's ports shut";
            } else {
                EXPECT_TRUE(boxes.Records().empty()) << boxes.Records().front().text;
            }
            if (c.keptAs != nullptr)
                EXPECT_EQ(FileBytes(scratch.File(c.keptAs)), contents);
            EXPECT_FALSE(platform::FileExists(path + ".bad1"));
            if (c.encoding) {
                const std::string bytes = FileBytes(path);
                const std::string encodingMark = c.encoding("");
                EXPECT_EQ(bytes.substr(0, encodingMark.size()), encodingMark)
                    << "the file keeps its encoding";
                const bool lfEnds = platform::LineEndOf(c.written) == platform::LineEnd::Lf;
                for (const std::string& line : platform::ProfileLines(c.written)) {
                    EXPECT_NE(
                        bytes.find(c.encoding(line + (lfEnds ? "\n" : "\r\n")).substr(encodingMark.size())),
                        std::string::npos)
                        << "the file lost " << line;
                }
                if (lfEnds)
                    EXPECT_EQ(bytes.find(c.encoding("\r").substr(encodingMark.size())), std::string::npos)
                        << "the file keeps its LF line ends";
            }
            if (c.check)
                c.check(scratch);
            platform::FlushProfileCache();
        }
    }
}

TEST_F(ShellStartTest, ClosingWritesTheLayoutAndARestartRestoresTheWindowsInOrder) {
    {
        CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_TRUE(frame->RunCommand(ID_NEW_HISTORY_WINDOW));
        ASSERT_TRUE(frame->RunCommand(ID_NEW_TABLE_WINDOW));
        ASSERT_TRUE(frame->RunCommand(ID_NEW_REALTIME_WINDOW));
        frame->GetChildFramesFrontFirst()[1]->ShowInfoView(true, 80);
        frame->GetPane(IDR_PANE_CHANNEL_PARAM)->close();
        frame->resize(700, 540); // inside the screen, which a restored window never exceeds
        EXPECT_EQ(FrontFirstViewTypes(*frame), (std::vector<int>{2, 3, 1}));
        ASSERT_TRUE(frame->close());
        app.ExitInstance();
    }
    const std::string layout = m_scratch.File("QV7416.LYT");
    platform::FlushProfileCache();
    EXPECT_EQ(platform::GetPrivateProfileString("WindowLayout", "WndOrd", "", layout), "231");
    EXPECT_EQ(platform::GetPrivateProfileInt("WindowLayout", "WndCount", 0, layout), 3);
    EXPECT_EQ(OpenViewCounters().GetTotal(), 0);

    CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_EQ(FrontFirstViewTypes(*frame), (std::vector<int>{2, 3, 1}));
    const std::vector<CChildFrame*> children = frame->GetChildFramesFrontFirst();
    EXPECT_FALSE(children[0]->IsInfoViewShown());
    EXPECT_TRUE(children[1]->IsInfoViewShown());
    EXPECT_FALSE(frame->GetPane(IDR_PANE_CHANNEL_PARAM)->isVisible());
    EXPECT_EQ(frame->size(), QSize(700, 540)); // the main window placement
    EXPECT_TRUE(frame->GetPane(IDR_PANE_SAMPLE_PARAM)->isVisible());
    ASSERT_TRUE(frame->close());
    app.ExitInstance();
}

TEST_F(ShellStartTest, StartUpReopensTheWindowsAndBarsOfTheLayoutFile) {
    std::ofstream(m_scratch.File("QV7416.LYT"), std::ios::binary)
        << "[WindowLayout]\r\nWndOrd=2131\r\nWndCount=4\r\nm_bShowSampleParamBar=0\r\n"
           "m_bShowGraphAtribBar=0\r\nm_bShowMoveDataBar=1\r\n";
    CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_EQ(FrontFirstViewTypes(*frame), (std::vector<int>{2, 1, 3, 1}));
    EXPECT_FALSE(frame->GetPane(IDR_PANE_SAMPLE_PARAM)->isVisible());
    EXPECT_TRUE(frame->GetPane(IDR_PANE_CHANNEL_PARAM)->isVisible());
    EXPECT_FALSE(frame->GetToolBar(1)->isVisible());
    EXPECT_TRUE(frame->GetToolBar(2)->isVisible());
    EXPECT_TRUE(frame->GetDataLocateBar()->isVisible());
    ASSERT_TRUE(frame->close());
    app.ExitInstance();
}

TEST_F(ShellStartTest, RemoteServerAndSpectrumButtonFollowTheirSwitches) {
    for (int enabled : {0, 1}) {
        m_scratch.WriteSettingsFile("[System]\nOutControlEnable=" + std::to_string(enabled) +
                                    "\nSoftwareSpectrum=" + std::to_string(enabled) + "\n");
        CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.GetMainFrame();
        EXPECT_EQ(frame->GetRemoteServer() != nullptr, enabled == 1);
        EXPECT_EQ(frame->GetAction(ID_NEW_SPECTRUM_WINDOW)->isVisible(), enabled == 1);
        ASSERT_TRUE(frame->close());
        EXPECT_EQ(frame->GetRemoteServer(), nullptr);
        app.ExitInstance();
    }
}

TEST_F(ShellStartTest, ClosingDuringARunIsRefusedAndLeavesTheFrameWhole) {
    CQV7411N_NewFrameApp app(m_scratch.ProgramFolder());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->RunCommand(ID_NEW_TABLE_WINDOW));
    for (auto* flag : {&g_bSampling, &g_bSamplePaused}) {
        *flag = 1;
        EXPECT_FALSE(frame->close());
        EXPECT_TRUE(HasMessage("当前处于采样中,请停止采样后再关闭应用程序!", g_strAppTitle));
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->GetChildFramesFrontFirst().size(), 1u);
        *flag = 0;
    }
    EXPECT_FALSE(platform::FileExists(m_scratch.File("QV7416.LYT")));
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
}

} // namespace
