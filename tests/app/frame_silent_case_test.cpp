// A continuous run of three simulated cases in which one case falls silent
// for good, stopped from the Control menu or the tool bar: every live case
// keeps every sample it sent up to the stop, all of them end at one set, the
// silent case's later sets hold no value, the project counts what the files
// hold, and the table window's last set shows the live cases' values.
#include "FrameCommandIds.h"
#include "FrameThreeCaseFixture.h"

#include "panels/links/DlgModuleFaultAlert.h"
#include "platform/Profile.h"
#include "project/OpenViewCounters.h"
#include "project/ProjectDocument.h"
#include "views/table/TableData.h"
#include "views/table/TableViewWidget.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

struct SilentRun {
    double rate;
    int silentCase;  // the case that falls silent
    bool afterAlert; // the stop waits for the fault reminder and a few seconds more
    bool toolBar;    // the stop from the tool bar (else the Control menu)
};
void PrintTo(const SilentRun& run, std::ostream* out) {
    *out << run.rate << " Hz, case " << run.silentCase + 1 << " silent, stop "
         << (run.afterAlert ? "seconds after the reminder" : "right after the fall") << " from the "
         << (run.toolBar ? "tool bar" : "menu");
}

class FrameSilentCaseTest : public FrameThreeCaseTest, public ::testing::WithParamInterface<SilentRun> {
protected:
    double Rate() const override { return GetParam().rate; }
    // The shipped rates from 10 Hz up, at which the cases stream as the
    // run asks, and 1 kHz as a user adds it.
    const char* ExtraSettings() const override {
        return "[SampleFrequency]\nFrequencyLevelCount=5\n"
               "Frequency0=10,10Hz,004\nParaCode0=4\nDataRatio0=10\nPackageRatio0=1\nDataThrow0=2\n"
               "Frequency1=20,20Hz,005\nParaCode1=5\nDataRatio1=5\nPackageRatio1=2\nDataThrow1=2\n"
               "Frequency2=50,50Hz,006\nParaCode2=6\nDataRatio2=2\nPackageRatio2=5\nDataThrow2=4\n"
               "Frequency3=100,100Hz,007\nParaCode3=7\nDataRatio3=1\nPackageRatio3=10\nDataThrow3=4\n"
               "Frequency4=1000,1000Hz,008\nParaCode4=8\nDataRatio4=1\nPackageRatio4=100\nDataThrow4=4\n";
    }
    // A live case's stream comes a quarter of a second behind the others',
    // as a slow link brings it: at the stop it has samples still to send.
    int StreamLagMs(int caseNo) const override { return caseNo == (GetParam().silentCase + 1) % 3 ? 250 : 0; }

    std::string UnitFile(int unit, const char* extension) const {
        return m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + extension);
    }
    // The command's menu item or tool-bar button, as the user chooses it.
    void Choose(int id, bool toolBar) {
        if (!toolBar) {
            Control(id);
            return;
        }
        QAction* action = m_frame->GetAction(id);
        ASSERT_NE(action, nullptr);
        QToolButton* button = nullptr;
        for (QToolBar* bar : m_frame->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button = b;
        ASSERT_NE(button, nullptr) << id;
        // The tool bar's states follow the run as the frame updates them.
        ASSERT_TRUE(ProcessEventsUntil([&] { return button->isEnabled(); })) << id;
        button->click();
    }
    // Status records as stored, read here: their count.
    static std::size_t StatusRecords(const std::string& path) {
        return static_cast<std::size_t>(std::max<std::int64_t>(0, platform::FileSize(path)) / 32);
    }
};

TEST_P(FrameSilentCaseTest, LiveCasesKeepEverySampleToTheStopAndTheSilentCaseHoldsNoValueAfterItsFall) {
    const SilentRun run = GetParam();
    ASSERT_NO_FATAL_FAILURE(PrepareContinuousRun());
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_TABLE_WINDOW));
    CTableViewWidget& table = *CTableViewWidget::TableViews().back();

    ASSERT_NO_FATAL_FAILURE(Choose(ID_START_SAMPLE, run.toolBar));
    ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(Samples(1.5)));
    CCaseSimulator& silent = *m_simulators[std::size_t(run.silentCase)];
    silent.SetSilent(true);
    auto* alert = dynamic_cast<CDlgModuleFaultAlert*>(m_shell->GetFaultAlertWindow());
    ASSERT_NE(alert, nullptr);
    if (run.afterAlert) {
        // The watchdog names the case, and the others go on storing.
        ASSERT_TRUE(ProcessEventsUntil([&] { return alert->isVisible(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(WaitMoreSetsProcessed(Samples(2.0)));
    } else {
        ProcessEventsUntil([] { return false; }, 100);
    }
    std::map<int, std::int64_t> sentBeforeStop;
    for (int c = 0; c < 3; ++c)
        sentBeforeStop[c] = m_simulators[std::size_t(c)]->GetSamplesSent();
    ASSERT_NO_FATAL_FAILURE(Choose(ID_STOP_SAMPLE, run.toolBar));
    ASSERT_TRUE(WaitRunCompleted(60000));
    const std::int64_t silentSent = silent.GetSamplesSent();

    // What the project and the files hold, read here.
    const int total = platform::GetPrivateProfileInt("SystemParam", "TotalDataCount", -1,
                                                     m_scratch.File("Projects/Run/Run.dap"));
    EXPECT_EQ(total, m_frame->GetProjectState().m_nTotalDataCount);
    std::int64_t liveEnd = -1;
    for (const int unit : kCaseUnits) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        const int caseNo = unit / 8;
        const std::vector<CaseSampleBlock> blocks = ReadBlocks(UnitFile(unit, ".dat"));
        ASSERT_EQ(static_cast<int>(blocks.size()), total) << "the project counts what the files hold";
        ASSERT_EQ(StatusRecords(UnitFile(unit, ".stu")), blocks.size()) << "a status record a set";
        ASSERT_FALSE(blocks.empty());
        const std::int64_t first = SimulatedSampleIndex(blocks.front(), unit, kZero, kScale);
        if (caseNo != run.silentCase) {
            // Sample by sample from the start's discard to the stop, every
            // one the case sent before the stop among them.
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                ASSERT_NO_FATAL_FAILURE(ExpectSimulatorValues(blocks[k], unit)) << "set " << k;
                ASSERT_EQ(SimulatedSampleIndex(blocks[k], unit, kZero, kScale), first + std::int64_t(k))
                    << "set " << k;
            }
            const std::int64_t end = first + std::int64_t(blocks.size());
            EXPECT_GE(end, sentBeforeStop[caseNo]) << "samples sent before the stop are missing";
            EXPECT_LE(end, m_simulators[std::size_t(caseNo)]->GetSamplesSent());
            if (liveEnd < 0)
                liveEnd = end;
            EXPECT_EQ(end, liveEnd) << "the live cases end at one set";
            continue;
        }
        // The silent case: its samples up to the fall, then sets without a value.
        std::size_t k = 0;
        for (; k < blocks.size() && !IsSpecialValue(blocks[k].fValues[0]); ++k) {
            ASSERT_NO_FATAL_FAILURE(ExpectSimulatorValues(blocks[k], unit)) << "set " << k;
            ASSERT_EQ(SimulatedSampleIndex(blocks[k], unit, kZero, kScale), first + std::int64_t(k))
                << "set " << k;
        }
        EXPECT_EQ(first + std::int64_t(k), silentSent) << "every sample sent before the fall is stored";
        for (; k < blocks.size(); ++k) {
            for (int ch = 0; ch < 16; ++ch)
                ASSERT_EQ(blocks[k].fValues[ch], kNoValue) << "set " << k << " channel " << ch;
        }
    }

    // The table window's last set, stepped to as the user does.
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_FIRST));
    ASSERT_TRUE(m_frame->RunCommand(ID_DATA_LAST));
    const CTableData& data = table.Data();
    ASSERT_EQ(data.m_nPosition, total - 1);
    for (int slot = 0; slot < 4; ++slot) {
        const bool silentUnit = kCaseUnits[slot] / 8 == run.silentCase;
        for (int ch = 0; ch < 16; ++ch) {
            const int group = data.RowGroup(slot, ch);
            const std::string text =
                data.m_grid.At(data.ValueRowOfGroup(group), ch % data.ColumnsPerRow() + 1).text;
            if (silentUnit)
                EXPECT_EQ(text, "------") << "unit " << kCaseUnits[slot] << " channel " << ch;
            else
                EXPECT_TRUE(text != "------" && !text.empty())
                    << "unit " << kCaseUnits[slot] << " channel " << ch << ": " << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameSilentCaseTest,
                         ::testing::Values(SilentRun{100.0, 2, true, false}, SilentRun{100.0, 0, true, true},
                                           SilentRun{100.0, 1, false, false}, SilentRun{10.0, 0, false, true},
                                           SilentRun{10.0, 2, true, false}, SilentRun{20.0, 1, true, false},
                                           SilentRun{50.0, 2, true, true}, SilentRun{1000.0, 0, true, false}),
                         [](const ::testing::TestParamInfo<SilentRun>& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) + "HzCase" +
                                    std::to_string(info.param.silentCase + 1) +
                                    (info.param.afterAlert ? "SilentStopAfterReminder" : "SilentStopAtOnce") +
                                    (info.param.toolBar ? "FromToolBar" : "");
                         });

} // namespace
