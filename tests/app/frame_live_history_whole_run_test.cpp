// A history window open through a continuous run of more than 20,000 sets
// at 1 kHz against the simulated cases, whose values carry their moment (a
// ramp over 1,024 sets, falling back at its end), scrolled mid-run to
// channels never shown before: in the middle of the run and at its end,
// every band paints, pixel column by pixel column from the run's first set
// to the newest one handed to the window, what the cases sent over that
// column's stretch of the run (read back from the stored run): the run's
// whole shape, not a line across its older part.
#include "FrameHistoryWindow.h"
#include "FrameRunFixture.h"
#include "PaintedHistoryBands.h"

#include "acquisition/SamplingMessages.h"
#include "model/ValueConversion.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/GraphPaintTools.h"

#include <QScrollBar>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

class FrameLiveHistoryWholeRunTest : public FrameRunTest {
protected:
    double StreamRate() const override { return 1000.0; }

    // The values the cases sent for a channel, by set from 1 (index set -
    // 1): not a number for a set that holds nothing of its unit.
    const std::vector<float>& Sent(int channel) {
        std::vector<float>& values = m_sent[channel];
        if (!values.empty())
            return values;
        const int unit = channel / 16;
        for (const CaseSampleBlock& block :
             ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"))) {
            if (IsMarkerValue(block.fValues[0])) {
                values.push_back(std::nanf(""));
                continue;
            }
            const std::int64_t n = SimulatedSampleIndex(block, unit, kZero, kScale);
            const std::int32_t raw = CCaseSimulator::Value(unit / 8, unit % 8, channel % 16, n);
            values.push_back((float(raw) - float(kZero)) * kScale * 0.001f);
        }
        return values;
    }
    std::map<int, std::vector<float>> m_sent;
};

TEST_F(FrameLiveHistoryWholeRunTest, EveryBandShowsTheWholeRunAsTheCasesSentIt) {
    constexpr std::int32_t kMiddle = 10000, kEnd = 20000;
    FindCasesAndPrepareProject();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, float(StreamRate()));
    CHistoryViewWidget* opened = OpenAutoScaledHistory(MenuItem("窗口", ID_NEW_HISTORY_WINDOW));
    ASSERT_NE(opened, nullptr);
    CHistoryViewWidget& history = *opened;

    // The pictures taken once the window had taken the sets up to the middle and the end.
    struct Picture {
        std::int32_t set = 0; // the newest set handed to the window
        QImage image;
        std::array<HistoryBand, CHistoryViewModel::kMaxBands> bands;
        int bandsPerPage = 0;
    };
    struct Seen {
        std::int32_t set = 0;
        std::vector<std::int32_t> wanted;
        std::vector<Picture> pictures;
    };
    auto seen = std::make_shared<Seen>();
    seen->wanted = {kMiddle, kEnd};
    m_frame->OnMessage(sampling_msg::kContinuousSample, [seen](platform::WPARAM wParam, platform::LPARAM) {
        seen->set = reinterpret_cast<const std::int32_t*>(wParam)[2];
        return platform::LRESULT(0);
    });
    m_frame->OnMessage(sampling_msg::kBatchDone, [seen, &history](platform::WPARAM, platform::LPARAM) {
        Seen& s = *seen;
        if (s.pictures.size() >= s.wanted.size() || s.set < s.wanted[s.pictures.size()])
            return platform::LRESULT(0);
        Picture picture;
        picture.set = s.set;
        picture.image = history.grab().toImage();
        picture.bands = history.Model().m_Bands;
        picture.bandsPerPage = history.Model().m_nBandsPerPage;
        s.pictures.push_back(std::move(picture));
        return platform::LRESULT(0);
    });

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen->pictures.size() >= 1; }, 180000));
    // Mid-run to the last page: unit 8's channels, never shown before.
    auto* scroll = history.findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    scroll->setValue(scroll->maximum());
    ASSERT_GE(history.Model().m_Bands[0].nChannel, 128);
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen->pictures.size() >= 2; }, 180000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    const QRgb colour = ToQColor(history.Model().m_Options.m_Line[0]).rgb();
    for (const Picture& picture : seen->pictures) {
        for (int b = 0; b < picture.bandsPerPage && b < CHistoryViewModel::kMaxBands; ++b) {
            const HistoryBand& band = picture.bands[std::size_t(b)];
            ASSERT_GE(band.nChannel, 0);
            const std::vector<float>& sent = Sent(band.nChannel);
            ASSERT_GE(std::int64_t(sent.size()), std::int64_t(picture.set)) << "the stored run";
            // The time axis counts the run's samples from 0.
            ASSERT_EQ(band.series.m_fXMin, 0.0f);
            ASSERT_GE(band.series.m_fXMax, float(picture.set - 1));
            const auto over = [&sent](std::int64_t from, std::int64_t to) {
                SentRange range;
                for (std::int64_t s = from; s <= to; ++s) {
                    const float v = sent[std::size_t(s - 1)];
                    if (!std::isnan(v))
                        range.Add({v, v, true});
                }
                return range;
            };
            EXPECT_EQ(FirstColumnUnlikeTheSentValues(picture.image, band.series, colour, picture.set, over),
                      "")
                << "channel " << band.nChannel << " at set " << picture.set << ", plot "
                << band.series.m_rcPlot.left << " .. " << band.series.m_rcPlot.right;
        }
    }
    EXPECT_GE(seen->pictures.back().bands[0].nChannel, 128) << "the bands scrolled into view mid-run";
}

} // namespace
