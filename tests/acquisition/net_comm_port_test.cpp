// The network transport on the program's own listener port 5001.
#include "acquisition/NetComm.h"

#include "CaseSimulator.h"
#include "DriverTestOwner.h"
#include "LinkTestHost.h"

#include "platform/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Counts each kListening message the driver posts before handing the message on to the base
// WindowProc, so the test can check that the listener is announced once even when SetOwner is
// called twice.
struct ListeningOwner : DriverTestOwner {
    int listening = 0;
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override {
        if (message == CNetCaseDriver::kListening)
            ++listening;
        return DriverTestOwner::WindowProc(message, wParam, lParam);
    }
};

TEST(NetCommPort, ListensOn5001AndLinksACaseThatConnectsAfterOpen) {
    platform::SetUiThread();
    LinkTestHost host;
    // The case's machine number: a controller without one is no case.
    std::string folder = (std::filesystem::temp_directory_path() / "qv_net_comm_XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX inside folder's own buffer, so folder then names the
    // new directory; nullptr means no directory was made.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    host.programFolder = folder;
    std::ofstream(folder + "/MapCfg.ini") << "[127.0.0.2]\r\nMapID=0\r\n";
    ListeningOwner owner;
    CNetComm comm(&host);
    // Without this call SetOwner returns 0 and the listen port stays 0, as the second test shows.
    comm.CreateProtocol(3);
    // Another program on this machine may hold the port for a moment.
    int listening = 0;
    // At most 100 tries 100 ms apart, about ten seconds, before the assertion below fails.
    for (int attempt = 0; attempt < 100 && !listening; ++attempt) {
        listening = comm.SetOwner(owner.GetSafeHwnd());
        if (!listening)
            platform::Sleep(100);
    }
    ASSERT_EQ(listening, 1);
    EXPECT_EQ(owner.listening, 1);
    EXPECT_EQ(comm.SetOwner(owner.GetSafeHwnd()), 1) << "a second call keeps the listener";
    EXPECT_EQ(comm.GetDriver().GetListenPort(), 5001);
    EXPECT_EQ(comm.Open(1, 9600), 0) << "the network transport opens nothing";
    EXPECT_EQ(comm.Close(), 0);

    // The simulator starts only after Open and Close, so the link it makes shows that the listener
    // alone accepts connections.
    CaseSimulatorOptions options; // port 5001, from 127.0.0.2
    options.modules = 2;
    CCaseSimulator simulator(options);
    simulator.Start();
    // PumpUntil keeps delivering messages to the owner until it has recorded one link, and fails
    // the assertion if that never happens.
    ASSERT_TRUE(PumpUntil([&] { return owner.linkCount == 1; }));
    EXPECT_EQ(owner.linkedAddresses.at(0), "127.0.0.2");
    // The count equals options.modules set above.
    EXPECT_EQ(comm.FindCases(), 2);
    EXPECT_EQ(comm.GetLinkedCaseIps(), std::vector<std::string>{"127.0.0.2"});
    std::filesystem::remove_all(folder);
}

TEST(NetCommPort, WithoutAnEncoderNothingListens) {
    LinkTestHost host;
    CNetComm comm(&host);
    EXPECT_EQ(comm.SetOwner(0), 0);
    EXPECT_EQ(comm.GetDriver().GetListenPort(), 0);
}

} // namespace
