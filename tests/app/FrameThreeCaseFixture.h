// The whole frame with three simulated cases (case 0 with two modules,
// cases 1 and 2 with one each) streaming at 10 or 100 Hz, driven from the
// Control menu: what the tests of pauses and stops of such runs share.
#pragma once

#include "FrameRunFixture.h"

#include "acquisition/CaseLink.h"
#include "acquisition/NetCaseDriver.h"
#include "acquisition/NetComm.h"

#include <QAction>

class FrameThreeCaseTest : public FrameRunTest {
protected:
    static constexpr int kCaseUnits[] = {0, 1, 8, 16};

    // The rate of the run, at which the cases stream.
    virtual double Rate() const = 0;

    const char* ExtraSettings() const override {
        return "[SampleFrequency]\nFrequencyLevelCount=2\n"
               "Frequency0=10,10Hz,004\nParaCode0=4\nDataRatio0=10\nPackageRatio0=1\nDataThrow0=2\n"
               "Frequency1=100,100Hz,007\nParaCode1=7\nDataRatio1=1\nPackageRatio1=10\nDataThrow1=4\n";
    }
    double StreamRate() const override { return Rate(); }
    const char* MapText() const override {
        return "[127.0.0.2]\r\nMapID=0\r\n[127.0.0.3]\r\nMapID=1\r\n[127.0.0.4]\r\nMapID=2\r\n";
    }
    void SetUp() override {
        FrameRunTest::SetUp();
        if (HasFatalFailure())
            return;
        StartCase("127.0.0.4", 2, 1);
        ASSERT_TRUE(WaitCasesConnected());
    }

    // The search finds the four units, and a project is prepared for a
    // continuous run at the rate.
    void PrepareContinuousRun() {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 4);
        UseVoltageConversion();
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, static_cast<float>(Rate()));
    }
    std::int64_t Samples(double seconds) const { return static_cast<std::int64_t>(Rate() * seconds); }
    // The command's item in the Control menu, chosen.
    void Control(int id) {
        QAction* item = MenuItem("控制", id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    // The moment case caseNo's start went out on its return from a dropped
    // link, as the program counts it (GetReturnMoment); -1 before.
    double ReturnMoment(int caseNo) {
        CNetCaseDriver& driver = dynamic_cast<CNetComm*>(m_frame->GetCommBase())->GetDriver();
        const auto link = driver.GetLink(driver.FindLinkByAddress(SimulatedCaseAddress(caseNo)));
        return link ? link->GetReturnMoment() : -1.0;
    }
    // Waits until the program has placed case caseNo's return, and gives
    // the moment it placed it by.
    double WaitReturnPlaced(int caseNo) {
        double moment = -1.0;
        ProcessEventsUntil([&] { return (moment = ReturnMoment(caseNo)) >= 0.0; }, 30000);
        return moment;
    }
    void WaitMoreSetsProcessed(std::int64_t more) {
        const std::int64_t from = m_frame->GetSampling().m_nRunStoredCount.load();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return m_frame->GetSampling().m_nRunStoredCount.load() >= from + more; }, 30000));
    }
};
