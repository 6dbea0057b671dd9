// A continuous run at 1 kHz whose window thread is held for 5 s, so that the
// live processing passes sets over (stored all the same): once the window
// has been handed sets from past the stretch passed over, a real-time curve
// window (on 自动刻度, on which the run's values lie apart) paints at each
// sample number its X axis labels the set the run stored as that number,
// and the status bar's counts ("当前采集到数据个数", "当前项目数据总数")
// count the sets passed over as the files hold them.
#include "CurvePixels.h"
#include "FrameRunFixture.h"
#include "ProjectTotalPane.h"

#include "acquisition/SamplingMessages.h"
#include "datafiles/SampleFileFormat.h"
#include "model/GlobalDataLock.h"
#include "project/OpenViewCounters.h"
#include "views/curve/ChannelPanelLayout.h"
#include "views/curve/CurveViewWidget.h"
#include "views/shared/GraphPaintTools.h"

#include <QImage>
#include <QLabel>
#include <QStatusBar>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class FrameLivePlacesTest : public FrameRunTest {
protected:
    double StreamRate() const override { return 1000.0; }

    // The curve window's picture as it stood once it had taken a set: its
    // X axis labels as painted, and each curve's channel, colour and the
    // value and sample mappings it was painted with.
    struct Picture {
        QImage image;
        std::vector<std::string> xLabels;
        std::vector<int> channels;
        std::vector<QRgb> colours;
        std::vector<CCurveSeries> curves;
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

    static Picture TakePicture(CCurveViewWidget& view) {
        Picture picture;
        picture.image = view.grab().toImage();
        for (const PanelText& text : view.PaintedTexts())
            if (text.font == kFontXScale)
                picture.xLabels.push_back(text.text);
        const CCurveViewModel& m = view.Model();
        picture.channels = m.GetChannelIDs();
        picture.curves = m.m_Curves;
        for (std::size_t c = 0; c < m.m_Curves.size(); ++c)
            picture.colours.push_back(
                ToQColor(m.m_Options.m_Line[c % CGraphDisplayOptions::kCurveCount]).rgb());
        return picture;
    }

    std::int64_t HeldSets() const {
        return platform::FileSize(m_scratch.File("Projects/Run/Run_0.dat")) /
               std::int64_t(sizeof(CaseSampleBlock));
    }
    std::int64_t PassedOver() const { return m_frame->GetCommBase()->GetSkippedSets(); }

    // The engineering value the run stored for a channel as set n (from 0).
    float StoredValue(int channel, int n) {
        const int unit = channel / 16;
        std::vector<CaseSampleBlock>& blocks = m_stored[unit];
        if (blocks.empty())
            blocks = ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"));
        EXPECT_LT(n, int(blocks.size())) << "unit " << unit;
        return n >= 0 && n < int(blocks.size()) ? blocks[std::size_t(n)].fValues[channel % 16] * 0.001f
                                                : kNoValue;
    }

    // The first sample number the picture's X axis labels at which a curve
    // paints something other than the set stored under that number, a
    // curve painting nothing there being a set passed over; empty when
    // there is none. `read` counts the points found where they belong.
    std::string FirstLabelNotStored(const Picture& picture, int& read) {
        if (picture.xLabels.empty())
            return "no X labels painted";
        // The first label stands at the first point's column: a point
        // stands as many samples on as its label names more.
        const int first = std::atoi(picture.xLabels.front().c_str());
        for (const std::string& label : picture.xLabels) {
            const int n = std::atoi(label.c_str());
            for (std::size_t c = 0; c < picture.curves.size(); ++c) {
                const CCurveSeries& curve = picture.curves[c];
                const int x = curve.IndexToX(n - first);
                bool painted = false;
                for (int y = curve.m_rcPlot.top; y <= curve.m_rcPlot.bottom && !painted; ++y)
                    painted = CurvePixelNear(picture.image, x, y, picture.colours[c]);
                if (!painted)
                    continue;
                const float stored = StoredValue(picture.channels[c], n);
                const int y = curve.YValueToPixel(stored);
                if (!CurvePixelNear(picture.image, x, y, picture.colours[c])) {
                    std::ostringstream text;
                    text << "at sample " << n << " the curve of channel " << picture.channels[c]
                         << " is not painted at the set stored as " << n << " (" << stored << ", pixel " << x
                         << ", " << y << "); the labels read";
                    for (const std::string& l : picture.xLabels)
                        text << " " << l;
                    return text.str();
                }
                ++read;
            }
        }
        return {};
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
    ASSERT_TRUE(TriggerContextItem(view, ID_AUTO_SCALE));

    // After the frame's own handlers: what the window and the panes show
    // once the window has been handed sets from `from` on (by their places
    // in the run), a picture a page half full.
    struct Seen {
        std::int32_t from = INT32_MAX;
        std::int32_t handed = 0;
        std::vector<Picture> pictures;
        int pictured = -1; // the page pictured last, by its first sample
        std::vector<Panes> panes;
    };
    auto seen = std::make_shared<Seen>();
    m_frame->OnMessage(sampling_msg::kContinuousSample,
                       [seen, &view](platform::WPARAM wParam, platform::LPARAM) {
                           seen->handed = reinterpret_cast<const std::int32_t*>(wParam)[2];
                           const CCurveViewModel& m = view.Model();
                           if (seen->handed < seen->from || seen->pictures.size() >= 3 ||
                               m.PointCount() < m.m_nWindowCount / 2 || m.m_nFirstSample == seen->pictured)
                               return platform::LRESULT(0);
                           seen->pictured = m.m_nFirstSample;
                           seen->pictures.push_back(TakePicture(view));
                           return platform::LRESULT(0);
                       });
    m_frame->OnMessage(sampling_msg::kViewRefresh, [this, seen](platform::WPARAM, platform::LPARAM) {
        if (seen->handed >= seen->from && seen->panes.size() < 3)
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
    // The stretch passed over ends as the window thread takes sets again,
    // before the files held what they hold now: a second of the run later
    // the window has been handed sets from past it, whatever sets it was
    // still catching up with when the status bar told of it.
    seen->from = std::int32_t(HeldSets() + 1000);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return seen->pictures.size() >= 3 && seen->panes.size() >= 3; }, 60000))
        << seen->pictures.size() << " pictures from set " << seen->from << "; the window was handed set "
        << seen->handed;
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_GT(PassedOver(), 1500) << "too few sets passed over to tell";

    int read = 0;
    for (const Picture& picture : seen->pictures)
        EXPECT_EQ(FirstLabelNotStored(picture, read), "");
    EXPECT_GE(read, 6) << "the window painted too few labelled points to tell";
    // The counts follow the files, the sets passed over counted: a count
    // trails what the files hold by the sets on their way to the views at
    // most, and the files the cases by a piece, both far fewer than were
    // passed over; no count runs ahead of the samples sent.
    for (const Panes& panes : seen->panes) {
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
