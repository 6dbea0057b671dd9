// Simulated cases over loopback against the network transport: search,
// channel information, a continuous run, a relink in the middle of a run, a
// silent case, a case-number conflict and connections that never answer.
#include "acquisition/NetComm.h"

#include "CaseSimulator.h"
#include "CaseSimulatorCommandLine.h"
#include "DriverTestOwner.h"
#include "FakeChannelSource.h"
#include "LinkTestHost.h"

#include "datafiles/SampleFileFormat.h"
#include "model/CaseTables.h"
#include "model/ProjectState.h"
#include "model/RunFlags.h"
#include "model/SampleSettings.h"
#include "platform/Text.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

// The sample label of the runs these tests start.
constexpr char kRunLabel[] = "RUN";

struct SimulatedCase {
    const char* address;
    int mapId;
    int modules;
};

class NetCaseLoopbackTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    FakeChannelSource source;
    LinkTestHost host;
    DriverTestOwner owner;
    std::unique_ptr<CNetComm> comm;
    std::vector<std::unique_ptr<CCaseSimulator>> simulators;

    void SetUp() override {
        platform::SetUiThread();
        host.programFolder = scratch.Path();
        comm = std::make_unique<CNetComm>(&host, 0);
        comm->CreateProtocol(3, &source);
        ASSERT_EQ(comm->SetOwner(owner.GetSafeHwnd()), 1);
    }
    void TearDown() override {
        if (comm) {
            comm->StopSampling();
            comm->GetDriver().StopProcessingThread();
            comm->GetDriver().StopWatchdog();
        }
        simulators.clear();
        comm.reset();
    }

    void Connect(const std::vector<SimulatedCase>& cases, double rate = 100.0) {
        StartSimulators(cases, rate);
        ASSERT_TRUE(
            PumpUntil([&] { return comm->GetDriver().GetLinkCount() == static_cast<int>(cases.size()); }));
    }
    void WriteMap(const std::vector<SimulatedCase>& cases) {
        std::ofstream map(host.programFolder + "/MapCfg.ini");
        for (const auto& c : cases)
            map << "[" << c.address << "]\r\nMapID=" << c.mapId << "\r\n";
    }
    void StartSimulators(const std::vector<SimulatedCase>& cases, double rate = 100.0) {
        WriteMap(cases);
        for (const auto& c : cases) {
            CaseSimulatorOptions options;
            options.port = comm->GetDriver().GetListenPort();
            options.localIp = c.address;
            options.caseNo = c.mapId;
            options.modules = c.modules;
            options.rate = rate;
            simulators.push_back(std::make_unique<CCaseSimulator>(options));
            simulators.back()->Start();
        }
    }

    // Without processing, only the case files take the samples.
    void StartRun(float rate = 100.0f, bool process = true) {
        std::int32_t params[20] = {};
        std::memcpy(&params[12], &rate, sizeof rate);
        std::memcpy(reinterpret_cast<char*>(params) + offsetof(SampleSettings, szSampleStatus), kRunLabel,
                    sizeof kRunLabel);
        comm->SetSampleMode(2);
        comm->SetSampleParams(params);
        if (process)
            comm->GetDriver().StartProcessingThread();
        comm->StartSampling();
    }

    void StartStoringRun(float rate) {
        comm->SetCaseDataFile(scratch.Path(), "run");
        comm->SetCaseOption(1, 0);
        StartRun(rate, false);
    }
    std::uintmax_t FileSize(int module, const char* extension) {
        std::error_code error;
        const auto size =
            std::filesystem::file_size(scratch.Path() + "/run_" + std::to_string(module) + extension, error);
        return error ? 0 : size;
    }

    // A run until `sets` sets have been delivered, then its stop; returns
    // the deliveries made while every case streamed.
    std::size_t RunForSets(int sets) {
        StartRun();
        EXPECT_TRUE(PumpUntil([&] { return owner.SetsDelivered() >= sets; }));
        std::size_t whileLive = 0;
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            whileLive = owner.deliveries.size();
        }
        comm->StopSampling();
        comm->GetDriver().StopProcessingThread();
        return whileLive;
    }
    // The deliveries before `upTo` hold a sample of every case in each set.
    void ExpectEverySetComplete(const std::vector<SimulatedCase>& cases, std::size_t upTo) {
        std::lock_guard<std::mutex> lock(owner.mutex);
        for (std::size_t d = 0; d < upTo; ++d) {
            for (const auto& c : cases) {
                for (const auto& block : owner.deliveries[d].arrays[c.mapId * 8 + c.modules - 1])
                    ASSERT_GE(block.nHeader, 0) << c.address << " in delivery " << d;
            }
        }
    }

    // Every delivered set: the modules of each case carry one sample, the
    // values the simulator sent for it.
    void ExpectSetsMatchTheSimulators(const std::vector<SimulatedCase>& cases, int fromDelivery = 0) {
        std::lock_guard<std::mutex> lock(owner.mutex);
        int checked = 0;
        for (std::size_t d = fromDelivery; d < owner.deliveries.size(); ++d) {
            const auto& arrays = owner.deliveries[d].arrays;
            for (std::size_t s = 0; s < arrays[0].size(); ++s) {
                for (const auto& c : cases) {
                    const CaseSampleBlock& first = arrays[c.mapId * 8][s];
                    if (first.nHeader < 0)
                        continue; // that case had no sample for this set
                    const std::int64_t n = first.nHeader & 0xFFFFFF;
                    for (int slot = 0; slot < c.modules; ++slot) {
                        const CaseSampleBlock& block = arrays[c.mapId * 8 + slot][s];
                        ASSERT_EQ(block.nHeader, slot * 16777216 + n);
                        for (int ch = 0; ch < 16; ++ch)
                            ASSERT_EQ(block.fValues[ch],
                                      static_cast<float>(CCaseSimulator::Value(c.mapId, slot, ch, n)));
                    }
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
};

const std::vector<SimulatedCase> kThreeCases = {
    {"127.0.0.2", 0, 8}, {"127.0.0.3", 1, 4}, {"127.0.0.4", 2, 2}};

TEST_F(NetCaseLoopbackTest, SearchChannelInformationAndAContinuousRun) {
    Connect(kThreeCases);
    EXPECT_EQ(comm->FindCases(), 14);
    EXPECT_EQ(comm->GetCaseNumberConflict(), 0);
    EXPECT_EQ(g_nCaseCount, 14);
    EXPECT_EQ(g_CaseList[8], 8) << "case 1's first module follows case 0's eight";
    EXPECT_EQ(g_CaseList[13], 17);
    EXPECT_EQ(g_nChannelCount, 14 * 16);
    ASSERT_EQ(comm->GetControllerTable().size(), 3u);
    EXPECT_EQ(comm->GetControllerTable()[2].nController, 2);
    EXPECT_STREQ(comm->GetControllerTable()[2].szAddress, "127.0.0.4");
    // Each case lists its modules by slot.
    EXPECT_EQ(comm->GetControllerTable()[2].nCases, 2);
    EXPECT_EQ(comm->GetControllerTable()[2].nCaseNo[1], 1);
    EXPECT_EQ(g_nControllerCount, 3);
    EXPECT_EQ(g_nCaseStatusMin.load(), 2) << "all modules of version 2";

    EXPECT_EQ(comm->ReadChannelInfo(), 1);
    EXPECT_EQ(host.packets.size(), 14u * 16u);
    EXPECT_EQ(host.packets.count(2 * 128 + 31), 1u);

    const std::size_t whileLive = RunForSets(100);
    for (auto& simulator : simulators) {
        EXPECT_EQ(simulator->CountCommands(8, 3), 1);
        EXPECT_EQ(simulator->CountCommands(11, 1), 1);
        EXPECT_EQ(simulator->CountCommands(16, 1), 1);
        EXPECT_FALSE(simulator->IsStreaming());
    }
    ExpectSetsMatchTheSimulators(kThreeCases);
    // While all three were live, every set was complete.
    ExpectEverySetComplete(kThreeCases, whileLive);
}

// A case whose start takes long to prepare (a loaded machine, a sanitizer):
// the start waits for it, so that the cases start together and every set
// holds all of them from the first on.
TEST_F(NetCaseLoopbackTest, ACaseSlowToPrepareItsStartStartsWithTheOthers) {
    Connect(kThreeCases);
    ASSERT_EQ(comm->FindCases(), 14);
    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> held{false};
    host.beforeMeasureType = [&](int channel) {
        if (channel / 128 == 1 && std::this_thread::get_id() != testThread && !held.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    const std::size_t whileLive = RunForSets(100);
    EXPECT_TRUE(held.load()) << "the second case's start was held";
    ExpectSetsMatchTheSimulators(kThreeCases);
    ExpectEverySetComplete(kThreeCases, whileLive);
}

// The relinked case's file: what it stored before the drop, one run of
// blocks that never came (no unit, every reading the no-value marker, each
// status record with the run's label and the time of its own moment, one
// sample period after the one before), then what it stored after its
// return, each set with the run's label.
struct StoredAroundAGap {
    int before = 0, gap = 0, after = 0;
    std::vector<std::string> faults;
};

StoredAroundAGap ReadStoredRun(const std::string& dat, const std::string& stu, int caseNo, int slot) {
    StoredAroundAGap run;
    std::ifstream blocksFile(dat, std::ios::binary), statusFile(stu, std::ios::binary);
    CaseSampleBlock block;
    SampleStatusRecord status;
    double last = 0.0; // the time of the set before
    while (blocksFile.read(reinterpret_cast<char*>(&block), sizeof block)) {
        if (!statusFile.read(reinterpret_cast<char*>(&status), sizeof status)) {
            run.faults.push_back("a block without its status record");
            break;
        }
        const int index = run.before + run.gap + run.after;
        if (block.nHeader < 0) {
            if (run.after > 0)
                run.faults.push_back("a second gap at " + std::to_string(index));
            ++run.gap;
            for (float value : block.fValues)
                if (value != kNoValue)
                    run.faults.push_back("a number in the gap at " + std::to_string(index));
            if (status.nStatus != 0 || StatusLabel(status) != kRunLabel)
                run.faults.push_back("not the run's label in the gap at " + std::to_string(index));
            if (!(status.dtTime > last))
                run.faults.push_back("no time of its own in the gap at " + std::to_string(index));
            last = status.dtTime;
            continue;
        }
        (run.gap > 0 ? run.after : run.before) += 1;
        const std::int64_t n = block.nHeader & 0xFFFFFF;
        for (int ch = 0; ch < 16; ++ch)
            if (block.fValues[ch] != static_cast<float>(CCaseSimulator::Value(caseNo, slot, ch, n)))
                run.faults.push_back("a wrong reading at " + std::to_string(index));
        if (status.nStatus != 0 || StatusLabel(status) != kRunLabel)
            run.faults.push_back("a marked status at sample " + std::to_string(index));
        if (!(status.dtTime >= last && status.dtTime > 0.0))
            run.faults.push_back("a time out of line at sample " + std::to_string(index));
        last = status.dtTime;
    }
    return run;
}

// A case whose connection drops in the middle of a run comes back: the
// fault alert shows it while it is away and clears when it is back, the
// live sets show it as "no value" meanwhile, and its samples after the
// return are stored behind a marked gap as long as the time it was away.
TEST_F(NetCaseLoopbackTest, ACaseThatDropsMidRunIsStoredAfterItsReturnBehindAMarkedGap) {
    const ScratchFolder data;
    Connect(kThreeCases);
    ASSERT_EQ(comm->FindCases(), 14);
    comm->SetCaseDataFile(data.Path(), "run");
    comm->SetCaseOption(1, 0);
    StartRun();
    ASSERT_TRUE(PumpUntil([&] { return owner.SetsDelivered() >= 50; }));
    std::size_t before = 0;
    {
        std::lock_guard<std::mutex> lock(owner.mutex);
        before = owner.deliveries.size();
    }
    // The case's sets delivered since the drop: those it streamed before it,
    // then those without it while it was away, then those after its return.
    struct AwayAndBack {
        int away = 0, back = 0;
    };
    const auto awayAndBack = [&] {
        std::lock_guard<std::mutex> lock(owner.mutex);
        AwayAndBack seen;
        for (std::size_t d = before; d < owner.deliveries.size(); ++d) {
            for (const CaseSampleBlock& block : owner.deliveries[d].arrays[8]) {
                if (block.nHeader < 0 && seen.back == 0 && block.fValues[0] == kNoValue)
                    ++seen.away;
                else if (block.nHeader >= 0 && seen.away > 0)
                    ++seen.back;
            }
        }
        return seen;
    };

    simulators[1]->InjectFault(CCaseSimulator::Fault::Drop);
    ASSERT_TRUE(PumpUntil(
        [&] { return simulators[1]->GetConnectCount() == 2 && owner.linkedAddresses.size() >= 4; }, 30000));
    EXPECT_EQ(comm->GetDriver().GetLinkCount(), 3);
    EXPECT_EQ(owner.linkedAddresses.back(), "127.0.0.3");
    // Started again after its pause, it delivers a second's sets.
    ASSERT_TRUE(PumpUntil([&] { return awayAndBack().back >= 100; }, 30000))
        << "away " << awayAndBack().away << ", back " << awayAndBack().back;
    EXPECT_EQ(simulators[1]->CountCommands(8, 3), 2) << "the new connection got its own start command";
    comm->StopSampling();
    comm->GetDriver().StopProcessingThread();
    ExpectSetsMatchTheSimulators(kThreeCases, static_cast<int>(before));

    {
        const AwayAndBack seen = awayAndBack();
        EXPECT_GT(seen.away, 0) << "sets while the case was away show it without a value";
        EXPECT_GT(seen.back, 0) << "sets after its return carry it again";
        std::lock_guard<std::mutex> lock(owner.mutex);
        // The alert: first the case, then a list without it.
        auto lists = [&](const std::vector<DeadLinkEntry>& dead) {
            return std::any_of(dead.begin(), dead.end(),
                               [](const DeadLinkEntry& e) { return e.strAddress == "127.0.0.3"; });
        };
        const auto down = std::find_if(owner.deadReports.begin(), owner.deadReports.end(), lists);
        ASSERT_NE(down, owner.deadReports.end()) << "the drop was reported";
        EXPECT_EQ(down->front().nCaseNo, 1);
        EXPECT_NE(std::find_if_not(down + 1, owner.deadReports.end(), lists), owner.deadReports.end())
            << "the return was reported";
    }

    const auto stored = [&](int module) {
        return std::filesystem::file_size(data.File("run_" + std::to_string(module) + ".dat")) /
               sizeof(CaseSampleBlock);
    };
    for (int slot = 0; slot < 4; ++slot) {
        const int module = 8 + slot;
        const StoredAroundAGap run =
            ReadStoredRun(data.File("run_" + std::to_string(module) + ".dat"),
                          data.File("run_" + std::to_string(module) + ".stu"), 1, slot);
        EXPECT_TRUE(run.faults.empty()) << run.faults.front();
        EXPECT_GE(run.before, 40) << module;
        EXPECT_GE(run.after, 80) << module << ": the samples after the return are stored";
        // Away for its pause of 3 s and more at 100 Hz.
        EXPECT_GE(run.gap, 300) << module;
        EXPECT_LE(run.gap, 600) << module;
        // The gap keeps the case in step with the cases that stayed.
        const auto steady = static_cast<std::int64_t>(stored(0));
        EXPECT_NEAR(run.before + run.gap + run.after, steady, 40) << module;
    }
}

TEST_F(NetCaseLoopbackTest, ASilentCaseIsReportedByTheWatchdog) {
    Connect(kThreeCases);
    ASSERT_EQ(comm->FindCases(), 14);
    // Long enough that a healthy case's late batch on a loaded machine is
    // never taken for silence.
    comm->GetDriver().SetWatchdogPeriod(1000);
    comm->GetDriver().StartWatchdog();
    StartRun();
    ASSERT_TRUE(PumpUntil([&] { return owner.SetsDelivered() >= 10; }));
    simulators[2]->SetSilent(true);
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::lock_guard<std::mutex> lock(owner.mutex);
            return !owner.deadReports.empty() && owner.stateChanges >= 1;
        },
        15000));
    std::lock_guard<std::mutex> lock(owner.mutex);
    ASSERT_EQ(owner.deadReports[0].size(), 1u);
    EXPECT_EQ(owner.deadReports[0][0].strAddress, "127.0.0.4");
    EXPECT_EQ(owner.deadReports[0][0].nCaseNo, 2);
}

TEST_F(NetCaseLoopbackTest, TwoCasesReportingOneNumberGiveTheConflict) {
    Connect({{"127.0.0.2", 0, 1}, {"127.0.0.3", 1, 1}, {"127.0.0.5", 1, 1}});
    g_nCaseCount = 77; // the tables are left as they were
    EXPECT_EQ(comm->FindCases(), 0);
    EXPECT_EQ(comm->GetCaseNumberConflict(), 1);
    EXPECT_EQ(g_nCaseCount, 77);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0],
              "检测到多个2号机（127.0.0.3、127.0.0.5），请在“设置 > 控制器映射”中为各控制器设置不同的机号。");
}

// A connection from an address without a MapID (case number 0) that never
// says a word: the search finds the real case 0 all the same, and the
// connection, left unanswered past the time-out, is closed.
TEST_F(NetCaseLoopbackTest, ASilentUnmappedConnectionChangesNoSearch) {
    Connect({{"127.0.0.2", 0, 2}});
    platform::TcpStream silent;
    ASSERT_TRUE(silent.Connect("127.0.0.1", comm->GetDriver().GetListenPort(), 3000, "127.0.0.9"));
    ASSERT_TRUE(PumpUntil([&] { return comm->GetDriver().GetLinkCount() == 2; }));
    EXPECT_EQ(comm->FindCases(), 2);
    EXPECT_EQ(comm->GetCaseNumberConflict(), 0);
    EXPECT_TRUE(host.messages.empty());

    comm->GetDriver().SetSilentLinkTimeout(100);
    ASSERT_TRUE(PumpUntil([&] { return comm->GetDriver().GetLinkCount() == 1; }, 5000));
    // After the search's requests, the end.
    std::uint8_t bytes[256];
    int received = 0;
    while ((received = silent.Receive(bytes, sizeof bytes, 3000)) > 0) {
    }
    EXPECT_EQ(received, 0) << "closed by the program";
    EXPECT_EQ(comm->FindCases(), 2) << "the case that answered stays";
}

int CountEntries(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Connections held open without a word, each from its own address: the
// program keeps a bounded number of them, costing neither threads nor
// buffers, and a case that connects afterwards is linked and found.
TEST_F(NetCaseLoopbackTest, HeldSilentConnectionsStayBounded) {
    constexpr int kPeers = 200;
    const int threadsBefore = CountEntries("/proc/self/task");
    const int descriptorsBefore = CountEntries("/proc/self/fd");
    const long residentBefore = ResidentKilobytes();
    std::vector<platform::TcpStream> peers(kPeers);
    for (int i = 0; i < kPeers; ++i) {
        const std::string address = "127.0.1." + std::to_string(i + 1);
        ASSERT_TRUE(peers[static_cast<std::size_t>(i)].Connect("127.0.0.1", comm->GetDriver().GetListenPort(),
                                                               3000, address))
            << address;
        // Accepted (the listener's backlog is short) and, the newest, kept.
        ASSERT_TRUE(PumpUntil([&] { return comm->GetDriver().FindLinkByAddress(address) >= 0; })) << address;
    }
    EXPECT_EQ(comm->GetDriver().GetLinkCount(), CNetCaseDriver::kMaxSilentLinks);
    EXPECT_LE(CountEntries("/proc/self/task") - threadsBefore, 4);
    // The test's own ends of the connections count too.
    EXPECT_LE(CountEntries("/proc/self/fd") - descriptorsBefore,
              kPeers + CNetCaseDriver::kMaxSilentLinks + 4);
    // A link's buffers alone are over half a megabyte: 200 of them would
    // pass 100 MB. The bound leaves room for the allocator's own slack.
    EXPECT_LT(ResidentKilobytes() - residentBefore, 64 * 1024);

    StartSimulators({{"127.0.0.2", 0, 2}});
    ASSERT_TRUE(PumpUntil([&] { return comm->GetDriver().FindLinkByAddress("127.0.0.2") >= 0; }));
    EXPECT_EQ(comm->FindCases(), 2);
    EXPECT_EQ(comm->GetCaseNumberConflict(), 0);
}

// Searches while connections are held that never say a word: each search
// stops them and asks them for their case information, and nothing else (no
// channel information, whose read would wait the whole delay for each of
// them, nor the channel parameters of case 0), and none of them keeps a
// buffer or a thread from it, however many searches ask.
TEST_F(NetCaseLoopbackTest, SilentPeersGetNothingButTheSearchAndKeepNothingFromIt) {
    Connect({{"127.0.0.2", 0, 2}});
    constexpr int kPeers = 6;
    constexpr int kSearches = 3;
    std::vector<platform::TcpStream> peers(kPeers);
    std::vector<std::string> addresses;
    for (int i = 0; i < kPeers; ++i) {
        addresses.push_back("127.0.1." + std::to_string(i + 1));
        ASSERT_TRUE(peers[static_cast<std::size_t>(i)].Connect("127.0.0.1", comm->GetDriver().GetListenPort(),
                                                               3000, addresses.back()));
        ASSERT_TRUE(PumpUntil([&] { return comm->GetDriver().FindLinkByAddress(addresses.back()) >= 0; }));
    }
    const int threadsBefore = CountEntries("/proc/self/task");
    for (int search = 0; search < kSearches; ++search) {
        // The search command stops the cases first.
        EXPECT_EQ(comm->StopSampling(), 1);
        ASSERT_EQ(comm->FindCases(), 2);
        comm->ReadChannelInfo();
        EXPECT_EQ(comm->SetChannelParams({0, 1, 17}), 1);
    }
    EXPECT_EQ(CountEntries("/proc/self/task"), threadsBefore) << "no search leaves a thread behind";
    EXPECT_EQ(host.packets.size(), 32u) << "the case's channels were read";

    CCaseProtocol3& encoder = *comm->GetProtocol();
    const auto built = [&](int length) {
        return std::vector<std::uint8_t>(encoder.GetCommandBuffer(), encoder.GetCommandBuffer() + length);
    };
    const std::vector<std::uint8_t> stop = built(encoder.BuildSampleStopCmd());
    const std::vector<std::uint8_t> request = built(encoder.BuildCaseInfoRequest());
    for (int i = 0; i < kPeers; ++i) {
        auto link = comm->GetDriver().GetLink(comm->GetDriver().FindLinkByAddress(addresses[i]));
        ASSERT_NE(link, nullptr) << addresses[i];
        EXPECT_EQ(link->GetBufferBytes(), 0u) << addresses[i];
        std::vector<std::uint8_t> received;
        std::uint8_t bytes[4096];
        for (int n; (n = peers[static_cast<std::size_t>(i)].Receive(bytes, sizeof bytes, 0)) > 0;)
            received.insert(received.end(), bytes, bytes + n);
        // A search: the stop, then three tries of the case-information request.
        const std::size_t search = stop.size() + 3 * request.size();
        ASSERT_EQ(received.size(), search * kSearches) << addresses[i];
        for (std::size_t at = 0; at < received.size(); at += search) {
            EXPECT_TRUE(std::equal(stop.begin(), stop.end(), received.begin() + at)) << addresses[i];
            for (int ask = 0; ask < 3; ++ask)
                EXPECT_TRUE(std::equal(request.begin(), request.end(),
                                       received.begin() + at + stop.size() + ask * request.size()))
                    << addresses[i];
        }
    }
}

TEST_F(NetCaseLoopbackTest, NoLinkedCaseFindsNothing) {
    EXPECT_EQ(comm->FindCases(), 0);
}

TEST_F(NetCaseLoopbackTest, StoringStopsAndResumesWithTheSavingSwitch) {
    Connect({{"127.0.0.2", 0, 2}}, 1000.0);
    ASSERT_EQ(comm->FindCases(), 2);
    StartStoringRun(1000.0f);
    ASSERT_TRUE(PumpUntil([&] { return FileSize(1, ".dat") >= 100 * 68; }));

    comm->SetCaseDataSaving(0);
    // A batch on its way as the switch went, and the samples gathered
    // before it, which reach the files once they have waited a piece's time.
    platform::PumpMessagesFor(static_cast<std::uint32_t>(CCaseLink::kFileBatchSeconds * 1000) + 700);
    const auto whenOff = FileSize(1, ".dat");
    const std::int64_t sentWhenOff = simulators[0]->GetSamplesSent();
    ASSERT_TRUE(PumpUntil([&] { return simulators[0]->GetSamplesSent() >= sentWhenOff + 500; }));
    EXPECT_EQ(FileSize(1, ".dat"), whenOff);
    EXPECT_EQ(FileSize(1, ".stu"), whenOff / 68 * 32);

    comm->SetCaseDataSaving(1);
    EXPECT_TRUE(PumpUntil([&] { return FileSize(1, ".dat") >= whenOff + 100 * 68; }));
    comm->StopSampling();
}

// The stop ends every case's files at one sample of the run, past every
// sample a case sent before it: the cases, which take the stop one after
// the other, never end a sample or two apart.
TEST_F(NetCaseLoopbackTest, EverySampleSentBeforeTheStopIsStoredAndEveryCaseEndsAtOneSample) {
    const std::vector<SimulatedCase> cases = {{"127.0.0.2", 0, 8}, {"127.0.0.3", 1, 2}};
    Connect(cases, 2000.0);
    ASSERT_EQ(comm->FindCases(), 10);
    StartStoringRun(2000.0f);
    ASSERT_TRUE(PumpUntil([&] { return simulators[1]->GetSamplesSent() >= 1000; }));
    std::int64_t sentAtStop = 0;
    for (const auto& simulator : simulators)
        sentAtStop = std::max(sentAtStop, simulator->GetSamplesSent());
    comm->StopSampling();

    std::int64_t end = -1;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(simulators[i]->CountCommands(11, 1), 1);
        ASSERT_FALSE(simulators[i]->IsStreaming());
        for (int slot = 0; slot < cases[i].modules; ++slot) {
            const int module = cases[i].mapId * 8 + slot;
            const auto held = static_cast<std::int64_t>(FileSize(module, ".dat") / 68);
            if (end < 0)
                end = held;
            ASSERT_EQ(held, end) << module << ": every case ends at one sample";
            EXPECT_EQ(FileSize(module, ".stu"), static_cast<std::uintmax_t>(end) * 32) << module;
            std::ifstream dat(scratch.Path() + "/run_" + std::to_string(module) + ".dat", std::ios::binary);
            CaseSampleBlock first{}, last{};
            dat.read(reinterpret_cast<char*>(&first), sizeof first);
            dat.seekg(-static_cast<std::streamoff>(sizeof last), std::ios::end);
            dat.read(reinterpret_cast<char*>(&last), sizeof last);
            EXPECT_EQ(first.nHeader, slot * 16777216);
            EXPECT_EQ(last.nHeader, slot * 16777216 + end - 1);
        }
        EXPECT_LE(end, simulators[i]->GetSamplesSent()) << "case " << i;
    }
    EXPECT_GE(end, sentAtStop) << "a sample sent before the stop";
}

// A stop that comes while one case's start is still being prepared: that
// start never goes out, so the case is not left streaming past the run, and
// the stop waits for no stream begun after it.
TEST_F(NetCaseLoopbackTest, AStartNotSentWhenTheStopComesNeverGoesOut) {
    const std::vector<SimulatedCase> cases = {{"127.0.0.2", 0, 2}, {"127.0.0.3", 1, 2}};
    const auto stopsOf = [&](std::size_t i) { return simulators[i]->CountCommands(11, 1); };
    // The second case's link is held in its start's preparation until the
    // first case has had the stop.
    std::atomic<int> heldCase{-1};
    const std::thread::id testThread = std::this_thread::get_id();
    host.beforeMeasureType = [&](int channel) {
        int caseNo = channel / 128;
        if (std::this_thread::get_id() == testThread || !heldCase.compare_exchange_strong(caseNo, -1))
            return;
        for (int waited = 0; waited < 10000 && stopsOf(0) == 0; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    Connect(cases);
    ASSERT_EQ(comm->FindCases(), 4);
    const int stopsBefore = stopsOf(1);
    heldCase = 1;
    StartRun();
    ASSERT_TRUE(PumpUntil([&] { return simulators[0]->IsStreaming(); }));
    comm->StopSampling();

    EXPECT_EQ(heldCase.load(), -1) << "the second case's start was held";
    EXPECT_EQ(simulators[1]->CountCommands(8, 3), 0) << "a start sent after the stop";
    EXPECT_GT(stopsOf(1), stopsBefore) << "the plain stop still goes to the held case";
    for (const auto& simulator : simulators)
        EXPECT_FALSE(simulator->IsStreaming());
}

// The cases' samples come at their own times: a set asked for is complete
// once every case has sent one since the request, though never all at once.
TEST_F(NetCaseLoopbackTest, ARequestedSetKeepsEachCasesSampleWhileTheOthersAreAwaited) {
    const std::vector<SimulatedCase> cases = {{"127.0.0.2", 0, 2}, {"127.0.0.3", 1, 1}};
    Connect(cases);
    ASSERT_EQ(comm->FindCases(), 3);
    StartRun(100.0f, false);
    ASSERT_TRUE(PumpUntil([&] { return simulators[1]->GetSamplesSent() >= 20; }));
    CaseSampleBlock unset{};
    unset.nHeader = -1;
    std::vector<CaseSampleBlock> set(CNetCaseDriver::kModuleCount, unset);
    simulators[1]->SetSilent(true);
    platform::PumpMessagesFor(1500); // what it sent before has arrived
    comm->RequestSampleData();
    ASSERT_TRUE(PumpUntil([&] {
        comm->PollSampleData(set.data());
        return set[0].nHeader >= 0 && set[1].nHeader >= 0;
    }));
    EXPECT_EQ(set[8].fValues[0], kNoValue) << "the silent case has sent nothing since the request";
    simulators[0]->SetSilent(true);
    platform::PumpMessagesFor(300);
    simulators[1]->SetSilent(false);
    EXPECT_TRUE(PumpUntil([&] { return comm->PollSampleData(set.data()); }));
    const auto expectSent = [&](int caseNo, int slot) {
        const CaseSampleBlock& block = set[static_cast<std::size_t>(caseNo * 8 + slot)];
        const std::int64_t n = block.nHeader & 0xFFFFFF;
        EXPECT_EQ(block.nHeader, slot * 16777216 + n);
        EXPECT_EQ(block.fValues[3], static_cast<float>(CCaseSimulator::Value(caseNo, slot, 3, n)));
    };
    expectSent(0, 0);
    expectSent(0, 1); // kept from the poll that took it
    expectSent(1, 0);
    comm->StopSampling();
}

// A case that falls silent mid-run: what it sent before reaches its files
// once the stream has paused for a piece's time (half a second), while the
// run goes on, not only when the files close.
TEST_F(NetCaseLoopbackTest, ASilentCaseHasWhatItSentWrittenAfterAPieceTime) {
    Connect({{"127.0.0.2", 0, 2}});
    ASSERT_EQ(comm->FindCases(), 2);
    StartStoringRun(100.0f);
    // Past a whole piece, so that less than a piece is left gathered.
    ASSERT_TRUE(PumpUntil([&] { return simulators[0]->GetSamplesSent() >= 250; }));
    simulators[0]->SetSilent(true);
    platform::PumpMessagesFor(200); // a batch on its way as it fell silent
    const std::int64_t sent = simulators[0]->GetSamplesSent();
    for (int module : {0, 1}) {
        EXPECT_TRUE(PumpUntil([&] { return FileSize(module, ".dat") == std::uintmax_t(sent) * 68; }, 8000))
            << module << ": " << FileSize(module, ".dat") / 68 << " of " << sent;
        EXPECT_EQ(FileSize(module, ".stu"), std::uintmax_t(sent) * 32) << module;
    }
    EXPECT_EQ(simulators[0]->GetSamplesSent(), sent);
    comm->StopSampling();
}

// The shipped simulator program streams at the rate each start command asks
// for, as a case does, unless its command line fixes one.
TEST_F(NetCaseLoopbackTest, TheSimulatorProgramFollowsTheCommandedRateUnlessGivenOne) {
    WriteMap({{"127.0.0.2", 0, 1}, {"127.0.0.3", 1, 1}});
    const std::string port = std::to_string(comm->GetDriver().GetListenPort());
    struct Case {
        std::vector<const char*> args;
        double rate; // of the stream
    };
    // The test source asks for a data ratio of 3: a third of the base rate.
    const Case cases[] = {
        {{"qv_case_sim", "--port", port.c_str(), "--local", "127.0.0.2", "--case", "0", "--modules", "1"},
         CCaseSimulator::kBaseRate / 3},
        {{"qv_case_sim", "--port", port.c_str(), "--local", "127.0.0.3", "--case", "1", "--modules", "1",
          "--rate", "250"},
         250.0},
    };
    for (const Case& c : cases) {
        CaseSimulatorCommandLine line;
        ASSERT_TRUE(ParseCaseSimulatorCommandLine(static_cast<int>(c.args.size()), c.args.data(), line));
        simulators.push_back(std::make_unique<CCaseSimulator>(line.options));
        simulators.back()->Start();
    }
    ASSERT_TRUE(PumpUntil([&] { return comm->GetDriver().GetLinkCount() == 2; }));
    ASSERT_EQ(comm->FindCases(), 2);
    StartRun(100.0f, false);
    for (std::size_t i = 0; i < simulators.size(); ++i) {
        ASSERT_TRUE(PumpUntil([&] { return simulators[i]->IsStreaming(); })) << i;
        EXPECT_DOUBLE_EQ(simulators[i]->GetStreamRate(), cases[i].rate) << i;
    }
    comm->StopSampling();

    CaseSimulatorCommandLine line;
    const char* lone[] = {"qv_case_sim", "--rate"};
    EXPECT_FALSE(ParseCaseSimulatorCommandLine(2, lone, line));
    const char* unknown[] = {"qv_case_sim", "--speed", "5"};
    EXPECT_FALSE(ParseCaseSimulatorCommandLine(3, unknown, line));
}

} // namespace
