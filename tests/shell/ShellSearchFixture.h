// Simulated cases over loopback against the network transport, with the
// frame's side of the case search recorded: message boxes, status texts,
// parameter downloads and packets to remote clients.
#pragma once

#include "acquisition/CaseConnections.h"
#include "acquisition/CaseProgramHost.h"
#include "acquisition/CaseSearch.h"
#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/DriverTestOwner.h"
#include "acquisition/FakeChannelSource.h"
#include "acquisition/LinkTestHost.h"
#include "acquisition/NetComm.h"
#include "model/CaseTables.h"
#include "model/ChannelDefaults.h"
#include "model/RunFlags.h"
#include "platform/MessageBox.h"

#include "CaseSimulator.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

struct SimulatedCase {
    const char* address;
    int mapId;
    int modules;
};

// Hands the channel information to the program's library, and records it.
struct SearchLinkHost : LinkTestHost {
    CaseProgramHost program{""};
    // Feeds the channel information into a real program host, so the library's channel types are
    // filled in during a search.
    void SetCurrentInfoCase(int caseNo) override { program.SetCurrentInfoCase(caseNo); }
    // Each packet goes to the program host first and then to LinkTestHost, which keeps it, so a
    // test can check both the parsed channel types and linkHost.packets.
    void ParseChannelInfo(int channel, const std::uint8_t* packet) override {
        program.ParseChannelInfo(channel, packet);
        LinkTestHost::ParseChannelInfo(channel, packet);
    }
};

// Stands in for the frame during a search. Each override either returns a field the test set
// beforehand or records what the search did, so assertions can run after the search returns.
struct RecordingSearchHost : FakeCaseSearchHost {
    CCommBase* comm = nullptr;
    int projectState = 0;
    // Stays -1 until the search calls SetCasesFound, so a test can tell a reported 0 from no
    // report at all.
    int casesFound = -1;
    bool remote = false;
    bool forwarding = false;
    int closedProjects = 0;
    int closedKeepingWindows = 0; // of closedProjects
    int mutexReleases = 0;
    std::vector<std::string> statusTexts;
    std::vector<std::vector<int>> downloads;
    std::vector<std::pair<int, std::vector<std::uint8_t>>> packets;

    CCommBase* GetComm() override { return comm; }
    int GetProjectState() override { return projectState; }
    // A close resets projectState to 0, so a later GetProjectState in the same search sees no open
    // project.
    void CloseProject(bool keepWindows) override {
        ++closedProjects;
        closedKeepingWindows += keepWindows ? 1 : 0;
        projectState = 0;
    }
    void SetProjectState(int state) override { projectState = state; }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void SetCasesFound(int found) override { casesFound = found; }
    // Records the requested channel list, then returns whatever the base fake returns for it.
    int DownloadChannelParams(const std::vector<int>& channels) override {
        downloads.push_back(channels);
        return FakeCaseSearchHost::DownloadChannelParams(channels);
    }
    bool IsRemoteRequest() override { return remote; }
    void SetRemoteRequest(bool value) override { remote = value; }
    bool IsForwardingOn() override { return forwarding; }
    void BroadcastPacket(int type, const std::vector<std::uint8_t>& payload) override {
        packets.emplace_back(type, payload);
    }
    void ReleaseCaseOpMutex() override { ++mutexReleases; }
    // Does nothing, so any waiting the search does between steps costs the tests no time.
    void Sleep(std::uint32_t) override {}
};

// The frame's window as the driver sees it: link events reach the connections.
struct ShellTestOwner : DriverTestOwner {
    CCaseConnections* connections = nullptr;
    // When a CCaseConnections is attached, two driver notifications are forwarded to it.
    // kCaseLinked carries a pointer to the address string in lParam, and kLinkCount carries the
    // count in wParam. Every message still reaches the base owner afterwards.
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override {
        if (connections && message == CNetCaseDriver::kCaseLinked)
            connections->OnCaseLinkConnected(*reinterpret_cast<const std::string*>(lParam));
        if (connections && message == CNetCaseDriver::kLinkCount)
            connections->OnCaseLinkCount(static_cast<int>(wParam));
        return DriverTestOwner::WindowProc(message, wParam, lParam);
    }
};

class ShellSearchTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    FakeChannelSource source;
    SearchLinkHost linkHost;
    ShellTestOwner owner;
    RecordingSearchHost host;
    // host is declared above search, so it is constructed first and outlives the pointer search
    // holds.
    CCaseSearch search{&host};
    std::unique_ptr<CNetComm> comm;
    std::vector<std::unique_ptr<CCaseSimulator>> simulators;
    platform::MessageBoxRecorder boxes;

    // Globals shared by every test (case tables, channel records, conflict flag) are reset first.
    // The program folder and the channel info file point into this test's scratch folder before
    // the transport is created. SetOwner must report 1 or the test stops.
    void SetUp() override {
        platform::SetUiThread();
        ResetCaseTables();
        ResetChannelRecords();
        g_bCaseNumberConflict = 0;
        linkHost.programFolder = scratch.Path();
        g_ChanInfo.SetParamFileName(linkHost.programFolder + "/chaninfo.ini");
        comm = std::make_unique<CNetComm>(&linkHost, 0);
        comm->CreateProtocol(3, &source);
        ASSERT_EQ(comm->SetOwner(owner.GetSafeHwnd()), 1);
        host.comm = comm.get();
    }
    void TearDown() override {
        // The simulators are destroyed before the transport. The case tables are then reset again,
        // so globals filled by a search don't reach the next test.
        simulators.clear();
        comm.reset();
        ResetCaseTables();
    }

    void WriteMap(const std::vector<SimulatedCase>& cases) {
        std::ofstream map(linkHost.programFolder + "/MapCfg.ini");
        for (const auto& c : cases)
            map << "[" << c.address << "]\r\nMapID=" << c.mapId << "\r\n";
    }
    // Each simulator connects to the port the driver really listens on, from its own loopback
    // address, so the driver can tell the cases apart by address.
    void StartCase(const SimulatedCase& c) {
        CaseSimulatorOptions options;
        options.port = comm->GetDriver().GetListenPort();
        options.localIp = c.address;
        options.caseNo = c.mapId;
        options.modules = c.modules;
        simulators.push_back(std::make_unique<CCaseSimulator>(options));
        simulators.back()->Start();
    }
    // The map is written before any simulator starts. The test then waits until the driver counts
    // one link per entry, even when two entries share a MapID.
    void Connect(const std::vector<SimulatedCase>& cases) {
        WriteMap(cases);
        for (const auto& c : cases)
            StartCase(c);
        ASSERT_TRUE(
            PumpUntil([&] { return comm->GetDriver().GetLinkCount() == static_cast<int>(cases.size()); }));
    }
    // Texts of the recorded message boxes, in the order they were shown.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& record : boxes.Records())
            texts.push_back(record.text);
        return texts;
    }
};

// Two cases: case 1 with two modules, case 2 with three.
inline const std::vector<SimulatedCase> kTwoCases = {{"127.0.0.2", 0, 2}, {"127.0.0.3", 1, 3}};
