// The frame's controller commands against two simulated cases: 网络参数
// reads and writes a controller over its case link, 控制器映射 renumbers the
// cases, and a case that falls silent during a run slides the module-fault
// reminder in.
#include "FrameCommandIds.h"
#include "FrameRunFixture.h"
#include "ModalDialogSupport.h"

#include "acquisition/CaseLink.h"
#include "acquisition/NetComm.h"
#include "app/MainFrameLinkDialogs.h"
#include "model/AppSettings.h"
#include "model/FieldTexts.h"
#include "model/HighSpeedChannels.h"
#include "panels/channels/DlgHighSpeedChannel.h"
#include "panels/channels/DlgSinglePointMonitor.h"
#include "panels/channels/MsExternGrid.h"
#include "panels/links/DlgControllerMap.h"
#include "panels/links/DlgControllerNetParam.h"
#include "panels/links/DlgModuleFaultAlert.h"
#include "panels/links/DlgModuleGroup.h"
#include "panels/links/DlgOnlineSetting.h"
#include "panels/links/DlgParamDownload.h"
#include "panels/links/DlgPortSetting.h"
#include "panels/links/DlgRelayControl.h"
#include "platform/Profile.h"
#include "widgets/MSFlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>

namespace {

class FrameLinkDialogsTest : public FrameRunTest {
protected:
    CMainFrameLinkDialogs& Links() { return *m_frame->findChild<CMainFrameLinkDialogs*>("LinkDialogs"); }
    void Search() {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 3);
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& record : m_boxes.Records())
            texts.push_back(record.text);
        return texts;
    }
    // A continuous run after the frame's search, in which the second case
    // falls silent: the fault reminder it brings, shown (nullptr when none shows).
    CDlgModuleFaultAlert* SilenceTheSecondCaseInARun() {
        m_boxes.QueueAnswer(platform::IDYES);
        EXPECT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        UseVoltageConversion();
        EXPECT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0);
        EXPECT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        EXPECT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 3; }));
        m_simulators[1]->SetSilent(true);
        auto* alert = dynamic_cast<CDlgModuleFaultAlert*>(m_shell->GetFaultAlertWindow());
        if (alert == nullptr || !ProcessEventsUntil([&] { return alert->isVisible(); }, 30000))
            return nullptr;
        return alert;
    }
    // The program's link to the case carries its stream again.
    bool SeenAlive(const std::string& address) {
        auto& driver = dynamic_cast<CNetComm*>(m_frame->GetCommBase())->GetDriver();
        const int index = driver.FindLinkByAddress(address);
        const auto link = index >= 0 ? driver.GetLink(index) : nullptr;
        return link != nullptr && link->IsAlive() != 0;
    }
    // The window's controls that it does not show whole (cut by its edges
    // or squeezed below their least height), named; empty when it shows all.
    static std::string ControlsNotShownWhole(const QWidget& window) {
        std::string cut;
        for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isWindow())
                continue;
            const QRect place = control->geometry();
            if (!control->isVisible() || !window.rect().contains(place) ||
                place.height() < control->minimumSizeHint().height()) {
                const QString text = control->property("text").toString();
                cut += " " + std::string(control->metaObject()->className()) +
                       (text.isEmpty() ? "" : " \"" + text.toStdString() + "\"") + " at " +
                       std::to_string(place.x()) + "," + std::to_string(place.y()) + " " +
                       std::to_string(place.width()) + "x" + std::to_string(place.height());
            }
        }
        return cut;
    }
    CCaseSimulator& Simulator(const std::string& address) {
        return *m_simulators[address == "127.0.0.2" ? 0 : 1];
    }
    // Payloads of the simulator's commands that begin 2, op.
    static std::vector<std::vector<std::uint8_t>> Commands(CCaseSimulator& simulator, std::uint8_t op) {
        std::vector<std::vector<std::uint8_t>> found;
        for (const auto& payload : simulator.GetCommands())
            if (payload.size() >= 2 && payload[0] == 2 && payload[1] == op)
                found.push_back(payload);
        return found;
    }
};

TEST_F(FrameLinkDialogsTest, NetworkParametersReadAndWriteAController) {
    const std::vector<std::string> controllers = m_shell->GetConnections().GetConnectedAddresses();
    const std::string first = controllers[0];
    std::string shownAddress;
    bool macEnabled = true;
    WhenModal<CDlgControllerNetParam>([&](CDlgControllerNetParam& dialog) {
        shownAddress = Control<QLineEdit>(dialog, 1423)->text().toStdString();
        Control<QLineEdit>(dialog, 1420)->setText("10.1.1.1");
        macEnabled = Control<QLineEdit>(dialog, 1045)->isEnabled();
        Click(dialog, 1);
        Click(dialog, 2);
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_NETWORK_SETTING));
    EXPECT_EQ(shownAddress, first) << "the first controller is read on opening";

    CCaseSimulator& simulator = Simulator(first);
    const auto writes1 = Commands(simulator, 0xF1);
    const auto writes2 = Commands(simulator, 0xF2);
    ASSERT_EQ(writes1.size(), 1u);
    ASSERT_EQ(writes2.size(), 1u);
    EXPECT_FALSE(macEnabled) << "SoftwareMAC is off";
    std::vector<std::uint8_t> expect1 = {2,   0xF1, 0, 10,   1,    1,    1,    255, 255,
                                         255, 0,    0, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    for (const char* octet = first.c_str(); expect1.size() < 21; octet = std::strchr(octet, '.') + 1)
        expect1.push_back(static_cast<std::uint8_t>(std::atoi(octet)));
    EXPECT_EQ(writes1[0], expect1);
    EXPECT_EQ(writes2[0],
              (std::vector<std::uint8_t>{2, 0xF2, 0, 0, 0x17, 0x70, 192, 168, 0, 100, 0x13, 0x89, 1}))
        << "the ports and the work mode go back as read";
    EXPECT_EQ(simulator.GetNetParams()[0], 10) << "the controller keeps the new gateway";
    const auto texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "设置网络参数成功！");
    EXPECT_EQ(texts.back(), "网络参数已修改，请重启仪器及软件应用新参数！");
}

// An address that is not four octets of 0-255 is refused, naming its field,
// before anything goes to the controller.
TEST_F(FrameLinkDialogsTest, NetworkParametersRefuseAMistypedAddressAndSendNothing) {
    const struct {
        int id;
        const char* text;
        const char* field;
    } cases[] = {
        {1420, "999.1.1.1", "网关IP地址"}, {1421, "255.255.255", "子网掩码"}, {1423, "abc", "IP地址"},
        {1424, "1.2.3.4.5", "目的IP地址"}, {1420, "", "网关IP地址"},
    };
    std::vector<std::string> refusals;
    bool stayedOpen = true;
    WhenModal<CDlgControllerNetParam>([&](CDlgControllerNetParam& dialog) {
        for (const auto& c : cases) {
            auto* edit = Control<QLineEdit>(dialog, c.id);
            const QString read = edit->text();
            edit->setText(c.text);
            Click(dialog, 1);
            refusals.push_back(m_boxes.Records().empty() ? "" : m_boxes.Records().back().text);
            stayedOpen = stayedOpen && dialog.isVisible();
            edit->setText(read);
        }
        Click(dialog, 2);
    });
    QAction* item = MenuItem("设置", ID_NETWORK_SETTING);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(refusals.size(), std::size(cases));
    for (std::size_t i = 0; i < refusals.size(); ++i)
        EXPECT_EQ(refusals[i], InvalidAddressMessage(cases[i].field)) << cases[i].text;
    EXPECT_TRUE(stayedOpen);
    for (auto& simulator : m_simulators) {
        EXPECT_TRUE(Commands(*simulator, 0xF1).empty());
        EXPECT_TRUE(Commands(*simulator, 0xF2).empty());
    }
    const auto texts = BoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "网络参数已修改，请重启仪器及软件应用新参数！"), 0);
}

// With SoftwareMAC on the MAC is the user's to type: twelve hex digits
// go out as six bytes; anything else is refused by name and nothing is sent.
TEST_F(FrameLinkDialogsTest, NetworkParametersTakeATypedMacOnlyWhenWhole) {
    g_bSoftwareMAC = true;
    const std::unique_ptr<bool, void (*)(bool*)> restore(&g_bSoftwareMAC, [](bool* on) { *on = false; });
    const struct {
        const char* text;
        std::vector<std::uint8_t> bytes; // empty: refused
    } cases[] = {
        {"AA:BB:CC:DD:EE:FF", {}},
        {"zzzzzzzzzzzz", {}},
        {"00112233445", {}},
        {"0011223344556", {}},
        {"", {}},
        {"AA-BB-CC-DD-EE-FF", {}},
        {" 0011223344556", {}},
        {"00112233445 ", {}},
        {"0x1122334455", {}},
        {"00112233445g", {}},
        {"00112233445５", {}},
        {"0a1B2c3D4e5F", {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
        {"FFEEDDCCBBAA", {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA}},
    };
    const std::string first = m_shell->GetConnections().GetConnectedAddresses()[0];
    CCaseSimulator& simulator = Simulator(first);
    std::vector<std::string> outcomes;
    bool macEnabled = false;
    WhenModal<CDlgControllerNetParam>([&](CDlgControllerNetParam& dialog) {
        auto* mac = Control<QLineEdit>(dialog, 1045);
        macEnabled = mac->isEnabled();
        for (const auto& c : cases) {
            const std::size_t sent = Commands(simulator, 0xF1).size();
            mac->setText(QString::fromUtf8(c.text));
            Click(dialog, 1);
            const auto writes = Commands(simulator, 0xF1);
            std::string outcome = m_boxes.Records().empty() ? "" : m_boxes.Records().back().text;
            if (writes.size() != sent)
                outcome += " sent " + std::to_string(writes.size() - sent);
            if (!c.bytes.empty() && writes.size() == sent + 1) {
                EXPECT_EQ(std::vector<std::uint8_t>(writes.back().begin() + 11, writes.back().begin() + 17),
                          c.bytes)
                    << c.text;
                EXPECT_EQ(mac->text().toStdString(), QString::fromUtf8(c.text).toUpper().toStdString())
                    << "the block the controller answered is shown";
            }
            outcomes.push_back(outcome);
        }
        Click(dialog, 2);
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_NETWORK_SETTING));
    EXPECT_TRUE(macEnabled);
    ASSERT_EQ(outcomes.size(), std::size(cases));
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i],
                  cases[i].bytes.empty() ? InvalidMacMessage("MAC地址") : "设置网络参数成功！ sent 1")
            << cases[i].text;
    EXPECT_EQ(Commands(simulator, 0xF2).size(), 2u) << "only the good MACs reach the second block";
}

TEST_F(FrameLinkDialogsTest, ASilentControllerShowsNoStaleValues) {
    const std::vector<std::string> controllers = m_shell->GetConnections().GetConnectedAddresses();
    Simulator(controllers[0]).SetNetParamReplyLength(0);
    Simulator(controllers[1]).SetNetParamReplyLength(40); // short: a failed read too, after one good one
    std::vector<std::string> shown;
    WhenModal<CDlgControllerNetParam>([&](CDlgControllerNetParam& dialog) {
        auto* address = Control<QLineEdit>(dialog, 1423);
        shown.push_back(address->text().toStdString());
        Simulator(controllers[1]).SetNetParamReplyLength(90);
        Control<QListWidget>(dialog, 1422)->setCurrentRow(1);
        shown.push_back(address->text().toStdString());
        Simulator(controllers[1]).SetNetParamReplyLength(40);
        Control<QListWidget>(dialog, 1422)->setCurrentRow(0);
        Control<QListWidget>(dialog, 1422)->setCurrentRow(1);
        shown.push_back(address->text().toStdString());
        Click(dialog, 1); // nothing to write after a failed read
        Click(dialog, 2);
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_NETWORK_SETTING));
    EXPECT_EQ(shown, (std::vector<std::string>{"", controllers[1], ""}));
    const auto texts = BoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "获取控制器参数失败！请检查网络设置问题。"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "网络参数已修改，请重启仪器及软件应用新参数！"), 0);
    for (auto& simulator : m_simulators)
        EXPECT_TRUE(Commands(*simulator, 0xF1).empty());
}

TEST_F(FrameLinkDialogsTest, AutomaticMappingRenumbersTheCasesAtTheNextConnection) {
    // Start from numbers 7 and 9, taken at a fresh connection.
    std::ofstream(m_mapFile, std::ios::trunc) << "[127.0.0.2]\r\nMapID=7\r\n[127.0.0.3]\r\nMapID=9\r\n";
    platform::FlushProfileCache();
    m_shell->GetConnections().OnReconnectCases();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_shell->GetConnections().GetConnectedAddresses().size() == 2; }));
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    ASSERT_EQ(g_nCaseCount, 3);
    EXPECT_EQ(std::set<int>(g_CaseList, g_CaseList + 3), (std::set<int>{56, 57, 72}));

    const std::vector<std::string> controllers = m_shell->GetConnections().GetConnectedAddresses();
    std::vector<std::string> listed;
    WhenModal<CDlgControllerMap>([&](CDlgControllerMap& dialog) {
        auto* list = Control<QListWidget>(dialog, 1436);
        for (int i = 0; i < list->count(); ++i)
            listed.push_back(list->item(i)->text().toStdString());
        Click(dialog, 1437);
        Click(dialog, 2);
    });
    ASSERT_TRUE(m_frame->RunCommand(ID_CONTROLLER_MAPPING));
    std::vector<std::string> expectListed;
    for (const std::string& address : controllers)
        expectListed.push_back(address + (address == "127.0.0.2" ? "  -- 8" : "  -- 10"));
    EXPECT_EQ(listed, expectListed) << "the numbers the links read are the ones listed";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(platform::GetPrivateProfileString(controllers[i], "MapID", "", m_mapFile),
                  std::to_string(i));
    EXPECT_EQ(BoxTexts().back(), "控制器映射设置已被修改，请重新执行查找机箱操作！");

    // The frame dropped the links; the cases connect again under their new numbers.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return m_shell->GetConnections().GetConnectedAddresses().size() == 2; }));
    m_boxes.QueueAnswer(platform::IDYES);
    ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
    std::set<int> expected;
    for (int i = 0; i < 2; ++i) {
        const int modules = controllers[i] == "127.0.0.2" ? 2 : 1;
        for (int slot = 0; slot < modules; ++slot)
            expected.insert(i * 8 + slot);
    }
    ASSERT_EQ(g_nCaseCount, 3);
    EXPECT_EQ(std::set<int>(g_CaseList, g_CaseList + 3), expected);
}

// The single-point display is built with the frame; with no single-point
// monitoring in this program it stays hidden.
TEST_F(FrameLinkDialogsTest, TheSinglePointDisplayIsBuiltWithTheFrameAndHidden) {
    CDlgSinglePointMonitor* monitor = m_shell->GetSinglePointMonitorWindow();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->parent(), m_frame);
    EXPECT_FALSE(monitor->isVisible());
}

TEST_F(FrameLinkDialogsTest, ASilentCaseSlidesTheFaultReminderInWithTheQuietTimeKeptAcrossARestart) {
    CDlgModuleFaultAlert* alert = SilenceTheSecondCaseInARun();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->GetGrid()->GetTextMatrix(1, 0), "!");
    EXPECT_EQ(alert->GetGrid()->GetTextMatrix(1, 1), "2");
    EXPECT_EQ(alert->GetGrid()->GetTextMatrix(1, 2), "127.0.0.3");
    EXPECT_EQ(alert->GetGrid()->GetTextMatrix(2, 2), "");
    // It slides in within the work area: a window reaching past it is cut
    // by a window manager, and stays cut.
    const int workBottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
    int lowest = alert->geometry().bottom();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        lowest = std::max(lowest, alert->geometry().bottom());
        return !alert->IsSliding();
    }));
    EXPECT_LE(lowest, workBottom) << "the reminder reached past the work area's bottom";
    EXPECT_EQ(alert->GetSlideHeight(), 208) << "slid all the way in";
    // Opened as the program opens it, it shows the grid and the row of its
    // quiet time whole, without the user resizing it.
    EXPECT_EQ(ControlsNotShownWhole(*alert), "")
        << "in a window of " << alert->width() << "x" << alert->height();
    // The quiet time is the frame's (10 s unless the user chose another);
    // what the user confirms is kept for the next start.
    EXPECT_EQ(Control<QLineEdit>(*alert, 1012)->text(), "10");
    Control<QLineEdit>(*alert, 1012)->setText("7");
    Click(*alert, 1);
    m_simulators[1]->SetSilent(false); // so that the run can stop

    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_TRUE(m_frame->close());
    m_app->ExitInstance();
    m_app = std::make_unique<CQV7411N_NewFrameApp>(m_scratch.ProgramFolder());
    m_frame = nullptr;
    ASSERT_TRUE(m_app->InitInstance());
    m_frame = m_app->GetMainFrame();
    const auto reminders = m_frame->findChildren<CDlgModuleFaultAlert*>();
    ASSERT_FALSE(reminders.isEmpty());
    for (CDlgModuleFaultAlert* reminder : reminders)
        EXPECT_EQ(Control<QLineEdit>(*reminder, 1012)->text(), "7");
}

// The reminder keeps its text's word: within the seconds confirmed with
// 确认 it stays away, whatever the cases do; a case still silent, or one
// fallen silent meanwhile, brings it back when they end, with every faulty
// module; a case that came back meanwhile is not named, and with every case
// back no reminder comes. Every confirmation counts, a third as the first,
// and a time longer than the first offer of 10 s is kept whole.
TEST_F(FrameLinkDialogsTest, TheFaultReminderStaysAwayForTheConfirmedSecondsAndThenRemindsAgain) {
    using Clock = std::chrono::steady_clock;
    constexpr int kQuietSeconds = 3;
    constexpr int kLongQuietSeconds = 12;
    // The watchdog looks often, so that a fall is told well within the quiet time.
    auto* net = dynamic_cast<CNetComm*>(m_frame->GetCommBase());
    ASSERT_NE(net, nullptr);
    net->GetDriver().SetWatchdogPeriod(300);
    CDlgModuleFaultAlert* alert = SilenceTheSecondCaseInARun();
    ASSERT_NE(alert, nullptr);

    const auto confirm = [&](int seconds) {
        Control<QLineEdit>(*alert, 1012)->setText(QString::number(seconds));
        Click(*alert, 1);
        return Clock::now();
    };
    const auto shownAddresses = [&] {
        std::set<std::string> shown;
        for (int row = 1; row <= CDlgModuleFaultAlert::kRows; ++row)
            if (!alert->GetGrid()->GetTextMatrix(row, 2).empty())
                shown.insert(alert->GetGrid()->GetTextMatrix(row, 2));
        return shown;
    };
    const auto secondsUntilShown = [&](Clock::time_point from) {
        EXPECT_FALSE(alert->isVisible()) << "确认 hides the reminder";
        EXPECT_TRUE(ProcessEventsUntil([&] { return alert->isVisible(); }, 30000)) << "no reminder again";
        return std::chrono::duration<double>(Clock::now() - from).count();
    };

    // Still faulty when the seconds end.
    Clock::time_point confirmed = confirm(kQuietSeconds);
    EXPECT_GE(secondsUntilShown(confirmed), kQuietSeconds - 0.1);
    EXPECT_EQ(shownAddresses(), std::set<std::string>{"127.0.0.3"});

    // Newly faulty within them.
    confirmed = confirm(kQuietSeconds);
    m_simulators[0]->SetSilent(true);
    EXPECT_GE(secondsUntilShown(confirmed), kQuietSeconds - 0.1);
    EXPECT_EQ(shownAddresses(), (std::set<std::string>{"127.0.0.2", "127.0.0.3"}));

    // A third confirmation, for longer than 10 s, within which the first
    // case comes back: only the one still away is named when they end.
    confirmed = confirm(kLongQuietSeconds);
    m_simulators[0]->SetSilent(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return SeenAlive("127.0.0.2"); }, 30000));
    ASSERT_LT(Clock::now(), confirmed + std::chrono::seconds(kLongQuietSeconds)) << "back too late to tell";
    EXPECT_GE(secondsUntilShown(confirmed), kLongQuietSeconds - 0.1);
    EXPECT_EQ(shownAddresses(), std::set<std::string>{"127.0.0.3"});

    // Every case back within them: nothing to remind of when they end.
    confirmed = confirm(kQuietSeconds);
    m_simulators[1]->SetSilent(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return SeenAlive("127.0.0.3"); }, 30000));
    ASSERT_LT(Clock::now(), confirmed + std::chrono::seconds(kQuietSeconds)) << "back too late to tell";
    EXPECT_FALSE(ProcessEventsUntil([&] { return alert->isVisible(); }, (kQuietSeconds + 2) * 1000))
        << "a reminder for cases that came back";

    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

// The commands this model keeps out of its menus still work through their handlers.
TEST_F(FrameLinkDialogsTest, TheHiddenSettingsCommandsKeepTheirValues) {
    Search();
    // 联机通讯设置: Cancel leaves everything, OK writes the file.
    const std::string udpFile = platform::JoinPath(m_frame->GetProgramFolder(), "UDPControlParam.ini");
    WhenModal<CDlgOnlineSetting>([](CDlgOnlineSetting& dialog) { Click(dialog, 2); });
    Links().OnOnlineSetting();
    EXPECT_FALSE(platform::FileExists(udpFile));
    // A mistyped address or port is refused, naming its field, and the dialog stays.
    const struct {
        const char* address;
        const char* controlPort;
        const char* listenPort;
        std::string refusal;
    } refused[] = {
        {"192.168.1.300", "7000", "7001", InvalidAddressMessage("控制端IP")},
        {"", "7000", "7001", InvalidAddressMessage("控制端IP")},
        {"192.168.3.4", "abc", "7001", InvalidPortMessage("控制端通讯端口")},
        {"192.168.3.4", "7000", "70000", InvalidPortMessage("采集端侦听端口")},
        {"192.168.3.4", "7000", "0", InvalidPortMessage("采集端侦听端口")},
    };
    std::vector<std::string> refusals;
    bool stayedOpen = true;
    WhenModal<CDlgOnlineSetting>([&](CDlgOnlineSetting& dialog) {
        for (const auto& c : refused) {
            Control<QLineEdit>(dialog, 1463)->setText(c.address);
            Control<QLineEdit>(dialog, 1464)->setText(c.controlPort);
            Control<QLineEdit>(dialog, 1465)->setText(c.listenPort);
            Click(dialog, 1);
            refusals.push_back(m_boxes.Records().empty() ? "" : m_boxes.Records().back().text);
            stayedOpen = stayedOpen && dialog.isVisible();
        }
        Click(dialog, 2);
    });
    Links().OnOnlineSetting();
    ASSERT_EQ(refusals.size(), std::size(refused));
    for (std::size_t i = 0; i < refusals.size(); ++i)
        EXPECT_EQ(refusals[i], refused[i].refusal) << refused[i].address << " " << refused[i].listenPort;
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(platform::FileExists(udpFile));

    WhenModal<CDlgOnlineSetting>([](CDlgOnlineSetting& dialog) {
        Control<QLineEdit>(dialog, 1463)->setText("192.168.3.4");
        Control<QLineEdit>(dialog, 1464)->setText("7000");
        Control<QLineEdit>(dialog, 1465)->setText("65535");
        Click(dialog, 1);
    });
    Links().OnOnlineSetting();
    EXPECT_EQ(platform::GetPrivateProfileString("UDPControlParam", "ControlIP", "", udpFile), "192.168.3.4");
    EXPECT_EQ(platform::GetPrivateProfileString("UDPControlParam", "ControlPort", "", udpFile), "7000");
    EXPECT_EQ(platform::GetPrivateProfileString("UDPControlParam", "ListonPort", "", udpFile), "65535");

    // 继电器控制: the frame keeps the table each 设置 hands it.
    WhenModal<CDlgRelayControl>([](CDlgRelayControl& dialog) {
        dialog.GetGrid()->SelectRange(2, 2, 2, 2);
        dialog.OnGridClick();
        Click(dialog, 1);
        Click(dialog, 2);
    });
    Links().OnRelayControl();
    const auto controllers = m_shell->GetConnections().GetConnectedAddresses();
    EXPECT_EQ(Links().m_RelayTable[1].nState, 1);
    EXPECT_EQ(Links().m_RelayTable[0].nState, 0);
    EXPECT_STRNE(Links().m_RelayTable[1].szAddress, "");

    // 高速采样通道: channel 3 of every module of the first listed controller,
    // into the frame's list and its file.
    WhenModal<CDlgHighSpeedChannel>([](CDlgHighSpeedChannel& dialog) {
        dialog.OnChoose(0, 3, true);
        Click(dialog, 1);
    });
    Links().OnHighSpeedChannel();
    const std::vector<int>& channels = m_frame->GetHighSpeedChannels();
    ASSERT_FALSE(channels.empty());
    EXPECT_EQ(channels[0] % 16, 2);
    EXPECT_EQ(LoadHighSpeedChannels(HighSpeedChannelFilePath(m_frame->GetProgramFolder(),
                                                             m_frame->GetProjectState().m_strModelName)),
              channels);

    // 参数下传: the online channels, the ticked triples kept by the frame.
    g_ChannelParams[g_ChannelList[0]].nZero = 1234;
    WhenModal<CDlgParamDownload>([](CDlgParamDownload& dialog) {
        EXPECT_EQ(dialog.GetGrid()->GetRows(), g_nChannelCount + 1);
        Click(dialog, 1474);
        dialog.GetGrid()->SelectRange(2, 1, g_nChannelCount, 1);
        dialog.OnGridClick();
        Click(dialog, 1);
    });
    Links().OnParamDownload();
    ASSERT_EQ(Links().m_DownloadEntries.size(), 1u);
    EXPECT_EQ(Links().m_DownloadEntries[0].nChannel, g_ChannelList[0]);
    EXPECT_EQ(Links().m_DownloadEntries[0].fZero, 1234.0f);

    // 模块分组配置 and 端口设置.
    WhenModal<CDlgModuleGroup>([](CDlgModuleGroup& dialog) {
        Control<QLineEdit>(dialog, 1045)->setText("12AB");
        Control<QListWidget>(dialog, 1410)->item(2)->setCheckState(Qt::Checked);
        Click(dialog, 1);
        Click(dialog, 2);
    });
    Links().OnModuleGroup();
    ASSERT_EQ(Links().m_ModuleGroups.size(), 1u);
    EXPECT_EQ(Links().m_ModuleGroups[0].nCaseNo, g_CaseList[2]);
    EXPECT_EQ(Links().m_ModuleGroups[0].strPanId, "12AB");
    WhenModal<CDlgPortSetting>([](CDlgPortSetting& dialog) {
        EXPECT_TRUE(Control<QRadioButton>(dialog, 1202)->isChecked());
        Click(dialog, 1);
    });
    const std::size_t boxes = m_boxes.Records().size();
    Links().OnPortSetting();
    EXPECT_EQ(m_frame->GetInterfaceMode(), 2);
    EXPECT_EQ(m_boxes.Records().size(), boxes) << "the network needs no opening";
    EXPECT_FALSE(m_frame->QueryCommandState(ID_PORT_SETTING).m_bEnabled);
    EXPECT_FALSE(m_frame->QueryCommandState(ID_MODULE_GROUP).m_bEnabled);
}

} // namespace

namespace {

// 新建项目 needs a connected controller: the connections set the frame's
// device flag, and a re-connect clears it until a controller is back.
TEST_F(FrameLinkDialogsTest, NewProjectIsOfferedWhileAControllerIsConnected) {
    std::vector<std::string> titles;
    m_app->GetProjectFileDialog().SetChooser([&](bool, const std::string& title, const std::string&) {
        titles.push_back(title);
        return std::string(); // cancelled
    });
    EXPECT_EQ(m_frame->GetDeviceConnected(), 1);
    const std::size_t boxesBefore = m_boxes.Records().size(); // the start-up's, before any connection
    ASSERT_TRUE(m_frame->RunCommand(ID_FILE_NEW_PROJECT));
    EXPECT_EQ(titles, std::vector<std::string>{"新建项目"});
    EXPECT_EQ(m_boxes.Records().size(), boxesBefore) << "no box: the project-file dialog came";

    m_shell->GetConnections().OnReconnectCases();
    EXPECT_EQ(m_frame->GetDeviceConnected(), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetDeviceConnected() == 1; }, 20000))
        << "the cases connect again";
}

} // namespace
