// The case search command, the automatic detection and the continue test
// against two simulated cases.
#include "ShellSearchFixture.h"

#include "model/ValueConversion.h"

#include <algorithm>

namespace {

// Expected box for kTwoCases. Each case opens a new line, and each module prints as case-module,
// both one-based and two digits, followed by two spaces.
const char* const kTwoCasesText = "找到如下机箱:\n\n01-01  01-02  \n02-01  02-02  02-03  ";

// Units count eight per case, so 9 is case 2, module 2, printed "02-02". The payload is the unit
// count followed by each unit, every value as four little-endian bytes: 3, then 0, 1, 9.
TEST(CaseSearchTexts, FoundListBreaksTheLineAtEachNewCase) {
    const std::int32_t units[] = {0, 1, 9};
    EXPECT_EQ(FoundCasesText(units, 3), "\n01-01  01-02  \n02-02  ");
    EXPECT_EQ(CaseListPayload(units, 3),
              (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}));
}

TEST_F(ShellSearchTest, TheSearchCommandFindsTwoCasesWithTheirChannels) {
    Connect(kTwoCases);
    // Yes answers the found-cases box, whose answer decides whether the parameters are downloaded.
    boxes.QueueAnswer(platform::IDYES);
    search.OnDetectCase();

    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kTwoCasesText});
    EXPECT_EQ(boxes.Records().at(0).flags, platform::MB_YESNO | platform::MB_ICONINFORMATION);
    // g_nCaseCount counts units, not controllers: 2 + 3 modules = 5. Case 1 gives units 0 and 1,
    // and case 2 gives 8, 9 and 10.
    ASSERT_EQ(g_nCaseCount, 5);
    EXPECT_EQ(std::vector<int>(g_CaseList, g_CaseList + 5), (std::vector<int>{0, 1, 8, 9, 10}));
    // Each unit has 16 channels: 5 × 16 = 80. Case 1 holds channels 0–31. Case 2's units 8–10 give
    // 128–175, so the last index, 79, holds 128 + 47.
    ASSERT_EQ(g_nChannelCount, 80);
    EXPECT_EQ(g_ChannelList[31], 31);
    EXPECT_EQ(g_ChannelList[32], 128) << "case 2 starts at channel 128";
    EXPECT_EQ(g_ChannelList[79], 128 + 47);
    EXPECT_EQ(host.casesFound, 1);

    // Every online channel's information reached the library and got its coefficients.
    EXPECT_EQ(linkHost.packets.size(), 80u);
    // Each of the 80 channels had its coefficients stored through the fake channel source.
    EXPECT_EQ(source.stored.size(), 80u);
    for (int channel : {0, 31, 128, 128 + 47})
        EXPECT_EQ(g_ChanInfo.GetAcqChannelTypeID(channel), 3) << channel;
    EXPECT_EQ(g_nStrainChanCount, 80);
    EXPECT_TRUE(IsOnlineStrainChannel(128 + 47));
    // Channel 32 would belong to case 1's third module, which that case does not have. An index of
    // -1 is out of range and also reports false.
    EXPECT_FALSE(IsOnlineStrainChannel(16 * 2)) << "module 3 of case 1 is not online";
    EXPECT_FALSE(IsOnlineStrainChannel(-1));

    // The user said yes: the parameters went to both cases, once.
    ASSERT_EQ(host.downloads.size(), 1u);
    EXPECT_EQ(host.downloads[0].size(), 80u);
    // The test treats command (3, 14) on the simulator side as the parameter download. Each case
    // must see it exactly once within 3000 ms of loopback delivery.
    for (auto& simulator : simulators)
        EXPECT_TRUE(PumpUntil([&] { return simulator->CountCommands(3, 14) == 1; }, 3000));
    // This flag is 1 whether the user answered yes or no; the next test checks the no case.
    EXPECT_EQ(search.m_bSendParamsAfterSearch, 1);
    // After the search the link is no longer busy and link watching is on again.
    EXPECT_EQ(g_bLinkBusy.load(), 0);
    EXPECT_EQ(g_bLinkWatchEnabled.load(), 1);
    // Four status texts in this exact order. The last one also ends a search that finds nothing.
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"正在查找机箱...", "正在读取通道信息...",
                                                          "读取通道信息完成！", "查找机箱结束!"}));

    // The module information follows the connected controllers and their modules.
    struct TableHost : FakeCaseConnectionsHost {
        CNetComm* net = nullptr;
        std::string text;
        CCommBase* GetComm() override { return net; }
        // Reads the driver's own case table, so the module text reflects what the search just
        // filled in.
        std::vector<CaseTableRecord> GetCaseTable() override { return net->GetDriver().GetCaseTable(); }
        void SetModuleInfoText(const std::string& t) override { text = t; }
    } tableHost;
    tableHost.net = comm.get();
    CCaseConnections connections(&tableHost);
    // The fixture's owner has no connections attached, so link events never reached this object.
    // The test replays one connection per linked address.
    EXPECT_EQ(comm->GetLinkedCaseIps().size(), 2u);
    for (const char* address : {"127.0.0.2", "127.0.0.3"})
        connections.OnCaseLinkConnected(address);
    // Modules print one-based, so case 2's three modules show as 01 02 03.
    EXPECT_EQ(tableHost.text, "IP: 127.0.0.2  机箱: 01  模块: 01 02\r\n"
                              "IP: 127.0.0.3  机箱: 02  模块: 01 02 03\r\n");
}

// After No, nothing is downloaded and no simulator receives command (3, 14), yet
// m_bSendParamsAfterSearch is still 1.
TEST_F(ShellSearchTest, AfterNoTheParametersWaitForTheNextSearch) {
    Connect(kTwoCases);
    boxes.QueueAnswer(platform::IDNO);
    search.OnDetectCase();
    EXPECT_TRUE(host.downloads.empty());
    for (auto& simulator : simulators)
        EXPECT_EQ(simulator->CountCommands(3, 14), 0);
    EXPECT_EQ(search.m_bSendParamsAfterSearch, 1);
}

// projectState 2 is a project with data, which a local detection asks about first (see the later
// detection test). A remote request with forwarding on shows no box, closes the project keeping
// its windows, and broadcasts one packet of type 2 carrying units 0, 1, 8, 9, 10.
TEST_F(ShellSearchTest, ARemoteSearchAsksNothingAndReportsTheUnits) {
    Connect(kTwoCases);
    host.projectState = 2;
    host.remote = true;
    host.forwarding = true;
    search.OnDetectCase();
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_EQ(host.closedProjects, 1);
    EXPECT_EQ(host.closedKeepingWindows, 1) << "the user's windows stay open";
    ASSERT_EQ(host.packets.size(), 1u);
    EXPECT_EQ(host.packets[0].first, 2);
    const std::int32_t units[] = {0, 1, 8, 9, 10};
    EXPECT_EQ(host.packets[0].second, CaseListPayload(units, 5));
    // Before returning, the search clears the remote flag through SetRemoteRequest.
    EXPECT_FALSE(host.remote);
}

// In state 3, Cancel on the close question stops everything: the project stays open, no unit is
// found, and no parameters reach the simulators.
TEST_F(ShellSearchTest, RefusingToCloseTheProjectSearchesNothing) {
    Connect(kTwoCases);
    host.projectState = 3;
    boxes.QueueAnswer(platform::IDCANCEL);
    search.OnDetectCase();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCloseProjectQuestion});
    EXPECT_EQ(host.closedProjects, 0);
    EXPECT_EQ(g_nCaseCount, 0);
    EXPECT_EQ(simulators[0]->CountCommands(3, 14), 0);
}

// No simulator is started, so the driver has no links. Only the not-found box appears, with its
// numbered hints, and casesFound becomes 0.
TEST_F(ShellSearchTest, NoCaseShowsTheHintsAndClearsTheFoundFlag) {
    search.OnDetectCase();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{NotFoundCasesText()});
    EXPECT_NE(BoxTexts()[0].find("4. 设备IP在网络中是否有冲突"), std::string::npos);
    EXPECT_EQ(host.casesFound, 0);
    EXPECT_EQ(host.statusTexts.back(), "查找机箱结束!");
}

// Both controllers claim MapID 1. The search sets g_bCaseNumberConflict and skips the not-found
// box, while the unit table stays empty and casesFound is 0.
TEST_F(ShellSearchTest, TwoCasesWithOneNumberSuppressTheNotFoundBox) {
    Connect({{"127.0.0.2", 1, 2}, {"127.0.0.3", 1, 2}});
    search.OnDetectCase();
    EXPECT_EQ(g_bCaseNumberConflict.load(), 1);
    for (const std::string& text : BoxTexts())
        EXPECT_NE(text, NotFoundCasesText());
    EXPECT_EQ(g_nCaseCount, 0);
    EXPECT_EQ(host.casesFound, 0);
}

TEST_F(ShellSearchTest, ChannelKindFivePassesThroughAndIsNotDownloaded) {
    Connect(kTwoCases);
    struct KindHost : RecordingSearchHost {
        // Channel 130 is case 2's first module, channel index 2. It reports type 5, and every
        // other channel reports type 3.
        int GetAcqChannelTypeID(int channel) override { return channel == 130 ? 5 : 3; }
    } kindHost;
    kindHost.comm = comm.get();
    // Starting channel 5 as pass-through lets the test show that a fresh search sets it back to
    // strain.
    g_ChannelParams[5].nMeasureType = MEASURE_PASS_THROUGH; // from an earlier search
    CCaseSearch kinds(&kindHost);
    boxes.QueueAnswer(platform::IDYES);
    kinds.OnDetectCase();
    EXPECT_EQ(g_ChannelParams[130].nMeasureType, MEASURE_PASS_THROUGH);
    EXPECT_EQ(g_ChannelState[130].nCompChannel, -1);
    EXPECT_EQ(g_ChannelParams[5].nMeasureType, MEASURE_STRAIN);
    ASSERT_EQ(kindHost.downloads.size(), 1u);
    const auto& sent = kindHost.downloads[0];
    // Only channel 130 is left out of the download: 80 - 1 = 79. It becomes pass-through with no
    // compensation channel (-1).
    EXPECT_EQ(sent.size(), 79u);
    EXPECT_EQ(std::find(sent.begin(), sent.end(), 130), sent.end());
}

TEST_F(ShellSearchTest, TheContinueTestAcceptsOnlyTheProjectsCasesInTheirOrder) {
    Connect(kTwoCases);
    boxes.QueueAnswer(platform::IDYES);
    search.OnDetectCase();
    ASSERT_EQ(g_nCaseCount, 5);

    // Same cases in the same order: the project goes on.
    host.projectState = 2;
    boxes.QueueAnswer(platform::IDYES);
    search.OnContinueTest();
    // The same units in the same order are accepted: the state goes from 2 to 3 and casesFound to
    // 1.
    EXPECT_EQ(host.projectState, 3);
    EXPECT_EQ(host.casesFound, 1);

    // The project's cases in another order: refused, the project's tables stay.
    std::swap(g_CaseList[0], g_CaseList[2]);
    // The project now lists {8, 1, 0, 9, 10}: the linked units in another order. A refusal must
    // leave this list and the channel state untouched.
    const std::vector<int> projectOrder(g_CaseList, g_CaseList + 5);
    g_ChannelState[200].bPresent = 0;
    boxes.QueueAnswer(platform::IDYES);
    search.OnContinueTest();
    EXPECT_EQ(BoxTexts().back(), kContinueMismatch);
    EXPECT_EQ(host.casesFound, 0);
    EXPECT_EQ(std::vector<int>(g_CaseList, g_CaseList + 5), projectOrder);
    EXPECT_EQ(g_ChannelState[200].bPresent, 0);
}

// The project's tables claim units 3 and 4 with 32 channels while nothing is linked. The continue
// test shows the no-case box and changes none of these values.
TEST_F(ShellSearchTest, TheContinueTestWithoutCasesKeepsTheProjectTables) {
    g_nCaseCount = 2;
    g_CaseList[0] = 3;
    g_CaseList[1] = 4;
    g_nChannelCount = 32;
    search.OnContinueTest();
    EXPECT_EQ(BoxTexts().back(), kContinueNoCase);
    EXPECT_EQ(g_nCaseCount, 2);
    EXPECT_EQ(g_CaseList[1], 4);
    EXPECT_EQ(g_nChannelCount, 32);
}

TEST_F(ShellSearchTest, ADetectionThatFindsNothingReleasesTheCaseLockAndIsNotBusy) {
    // With nothing linked, detection returns 0, releases the case-operation mutex exactly once and
    // clears m_bDetecting, all without a message box.
    EXPECT_EQ(search.DetectCasesAndReport(), 0);
    EXPECT_EQ(host.mutexReleases, 1);
    EXPECT_EQ(search.m_bDetecting, 0);
    EXPECT_TRUE(boxes.Records().empty()) << "the detection is quiet";
}

TEST_F(ShellSearchTest, ADetectionRunsNeitherTwiceNorBeforeTheNetworkIsReady) {
    Connect(kTwoCases);
    // A set m_bDetecting counts as a detection in progress: the call returns 0 at once and fills
    // no table.
    search.m_bDetecting = 1;
    EXPECT_EQ(search.DetectCasesAndReport(), 0);
    EXPECT_EQ(g_nCaseCount, 0) << "a detection already running is not entered again";
    search.m_bDetecting = 0;
    // A host whose network is not ready also makes detection return 0, and m_bDetecting is not
    // left set.
    struct NotReadyHost : RecordingSearchHost {
        bool IsNetworkReady() override { return false; }
    } notReady;
    notReady.comm = comm.get();
    CCaseSearch early(&notReady);
    EXPECT_EQ(early.DetectCasesAndReport(), 0);
    EXPECT_EQ(g_nCaseCount, 0);
    EXPECT_EQ(early.m_bDetecting, 0);
}

TEST_F(ShellSearchTest, ADetectionWithDataAsksFirstUnlessRemote) {
    Connect(kTwoCases);
    host.projectState = 2;
    // Locally, Cancel on the close question makes detection return 0 and leaves the project open.
    // The same call as a forwarded remote request returns 1, closes the project keeping its
    // windows, and broadcasts the unit list.
    boxes.QueueAnswer(platform::IDCANCEL);
    EXPECT_EQ(search.DetectCasesAndReport(), 0);
    EXPECT_EQ(host.closedProjects, 0);
    EXPECT_EQ(search.m_bDetecting, 0);

    host.remote = true;
    host.forwarding = true;
    EXPECT_EQ(search.DetectCasesAndReport(), 1);
    EXPECT_EQ(host.closedProjects, 1);
    EXPECT_EQ(host.closedKeepingWindows, 1) << "the user's windows stay open";
    EXPECT_EQ(search.m_bCaseSearched, 1);
    EXPECT_EQ(search.m_bSendParamsAfterSearch, 1);
    ASSERT_EQ(host.packets.size(), 1u);
    // A 4-byte count plus 4 bytes per unit: 4 + 4 × 5 = 24.
    EXPECT_EQ(host.packets[0].second.size(), 4u + 4u * 5u);
    EXPECT_EQ(BoxTexts().size(), 1u) << "only the refused question";
}

TEST(ModuleInfoText, InCaseOrderAndACaseWhoseModulesAreNotFoundYetNamesNone) {
    struct Host : FakeCaseConnectionsHost {
        std::vector<CaseTableRecord> table;
        std::string text;
        CCommBase* GetComm() override { return nullptr; }
        std::vector<CaseTableRecord> GetCaseTable() override { return table; }
        void SetModuleInfoText(const std::string& t) override { text = t; }
    } host;
    // The first row lists no modules, so its line ends after the case number. The second row's
    // module indices 0 and 3 print one-based as 01 04, and rows print in table order.
    host.table = {{0, 0, {}, "127.0.0.2"}, {1, 2, {0, 3}, "127.0.0.3"}};
    CCaseConnections connections(&host);
    // The cases connect out of order; an address without a case goes last.
    for (const char* address : {"127.0.0.3", "127.0.0.9", "127.0.0.2"})
        connections.OnCaseLinkConnected(address);
    EXPECT_EQ(host.text,
              "IP: 127.0.0.2  机箱: 01\r\nIP: 127.0.0.3  机箱: 02  模块: 01 04\r\nIP: 127.0.0.9\r\n");
}

} // namespace
