// A continuous run at 1 kHz whose window thread is held for 5 s, so that the
// live processing passes sets over (stored all the same): after the hold a
// real-time curve window's points stand at their sets' places in the run,
// the value its point for sample n holds is what the run stored as set n,
// and the status bar's counts ("当前采集到数据个数", "当前项目数据总数") count the
// sets passed over as the files hold them.
#include "FrameRunFixture.h"
#include "ProjectTotalPane.h"

#include "acquisition/SamplingMessages.h"
#include "datafiles/SampleFileFormat.h"
#include "model/GlobalDataLock.h"
#include "project/OpenViewCounters.h"
#include "views/curve/CurveViewWidget.h"

#include <QLabel>
#include <QStatusBar>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

class FrameLivePlacesTest : public FrameRunTest {
protected:
    double StreamRate() const override { return 1000.0; }

    // A page of the curve window as it stood once it had taken a set.
    struct Page {
        int first = 0;                          // the sample number of its first point
        std::vector<int> channels;              // its curves' channels
        std::vector<std::vector<float>> points; // by curve
    };
    // The status panes as they stood after a refresh, beside the sets the
    // files held then (written a piece at a time: the newest may still be
    // on their way), the samples the cases had sent and the sets passed
    // over so far.
    struct Panes {
        int count = -1;
        int total = -1;
        std::int64_t held = 0;
        std::int64_t sent = 0;
        std::int64_t passedOver = 0;
    };

    std::int64_t HeldSets() const {
        return platform::FileSize(m_scratch.File("Projects/Run/Run_0.dat")) /
               std::int64_t(sizeof(CaseSampleBlock));
    }
    std::int64_t PassedOver() const { return m_frame->GetCommBase()->GetSkippedSets(); }

    // The engineering value the run stored for a channel as set n.
    float StoredValue(int channel, int n) {
        const int unit = channel / 16;
        std::vector<CaseSampleBlock>& blocks = m_stored[unit];
        if (blocks.empty())
            blocks = ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"));
        EXPECT_LT(n, int(blocks.size())) << "unit " << unit;
        return n < int(blocks.size()) ? blocks[std::size_t(n)].fValues[channel % 16] * 0.001f : kNoValue;
    }
    std::map<int, std::vector<CaseSampleBlock>> m_stored;
};

TEST_F(FrameLivePlacesTest, AfterSetsPassedOverTheCurveAndTheCountsNumberSetsByTheirPlaces) {
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, float(StreamRate()));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_REALTIME_WINDOW));
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
    CCurveViewWidget& view = *CCurveViewWidget::CurveViews().front();
    ASSERT_FALSE(view.Model().GetChannelIDs().empty());

    // After the frame's own handlers: what the window and the panes show.
    struct Seen {
        bool watching = false;
        std::vector<Page> pages;
        std::vector<Panes> panes;
    };
    auto seen = std::make_shared<Seen>();
    m_frame->OnMessage(sampling_msg::kContinuousSample,
                       [this, seen, &view](platform::WPARAM, platform::LPARAM) {
                           const CCurveViewModel& m = view.Model();
                           if (!seen->watching || m.PointCount() < 8 || seen->pages.size() >= 3)
                               return platform::LRESULT(0);
                           if (!seen->pages.empty() && seen->pages.back().first == m.m_nFirstSample)
                               return platform::LRESULT(0);
                           Page page;
                           page.first = m.m_nFirstSample;
                           page.channels = m.GetChannelIDs();
                           page.points.resize(page.channels.size());
                           for (std::size_t c = 0; c < page.channels.size(); ++c)
                               for (int i = 0; i < m.PointCount(); ++i)
                                   page.points[c].push_back(m.PointValue(int(c), i));
                           seen->pages.push_back(std::move(page));
                           return platform::LRESULT(0);
                       });
    m_frame->OnMessage(sampling_msg::kViewRefresh, [this, seen](platform::WPARAM, platform::LPARAM) {
        if (seen->watching && seen->panes.size() < 3)
            seen->panes.push_back({PaneRunCount(*m_frame), PaneProjectTotal(*m_frame), HeldSets(),
                                   MostSamplesSent(), PassedOver()});
        return platform::LRESULT(0);
    });

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_frame->GetSampling().m_nRunStoredCount >= 2000; }, 180000));
    {
        std::lock_guard<platform::CriticalSection> lock(g_csData);
        std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    }
    const QLabel* pane = m_frame->statusBar()->findChildren<QLabel*>().value(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return pane->text().contains(QString::fromUtf8("实时处理跳过")); }, 60000))
        << "no set passed over: " << pane->text().toStdString();
    seen->watching = true;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return seen->pages.size() >= 3 && seen->panes.size() >= 3; }, 60000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    // Every point stands at the set stored under its sample number.
    int read = 0;
    for (const Page& page : seen->pages) {
        for (std::size_t c = 0; c < page.channels.size(); ++c) {
            for (std::size_t i = 0; i < page.points[c].size(); ++i) {
                const float shown = page.points[c][i];
                if (!std::isfinite(shown) || IsSpecialValue(shown) != 0)
                    continue; // a set passed over
                const int n = page.first + int(i);
                ++read;
                ASSERT_NEAR(shown, StoredValue(page.channels[c], n), 1e-4)
                    << "the point for sample " << n << " of channel " << page.channels[c]
                    << " is not the set stored as " << n;
            }
        }
    }
    ASSERT_GT(read, 0) << "the window showed no value";
    // The counts follow the files, the sets passed over counted: a count
    // trails what the files hold by the sets on their way to the views at
    // most, and the files the cases by a piece, both far fewer than were
    // passed over; no count runs ahead of the samples sent.
    for (const Panes& panes : seen->panes) {
        ASSERT_GT(panes.passedOver, 1500) << "too few sets passed over to tell";
        const std::int64_t least = panes.held - panes.passedOver / 2;
        EXPECT_LE(panes.count, panes.sent);
        EXPECT_GE(panes.count, least) << "当前采集到数据个数 leaves out the " << panes.passedOver
                                      << " sets passed over of " << panes.held;
        EXPECT_LE(panes.total, panes.count);
        EXPECT_GE(panes.total, least) << "当前项目数据总数 leaves out the " << panes.passedOver
                                      << " sets passed over of " << panes.held;
    }
}

} // namespace
