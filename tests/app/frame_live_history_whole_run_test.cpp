// History windows through continuous runs of thousands of sets at 1 kHz
// against the simulated cases, whose values carry their moment (a ramp over
// 1,024 sets, falling back at its end) with a one-sample spike, up or down,
// every 512 sets: pictures taken as a spike comes, after each of several
// doublings of the stretch the history's slots cover, show pixel column by
// pixel column from the run's first set to the spike just handed to the
// window what the cases sent over that column's stretch of the run (read
// back from the stored run), every spike at full height at its moment: the
// run's whole shape, not a line across its older part, with nothing left
// out where slots merged, at the newest sets, or before a window opened
// mid-run.
#include "FrameHistoryWindow.h"
#include "FrameRunFixture.h"
#include "PaintedHistoryBands.h"
#include "ProgressWait.h"

#include "acquisition/SamplingMessages.h"
#include "model/GlobalDataLock.h"
#include "model/ValueConversion.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/GraphPaintTools.h"

#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

class FrameLiveHistoryWholeRunTest : public FrameRunTest {
protected:
    double StreamRate() const override { return 1000.0; }
    SineWave Waveform() const override {
        SineWave wave;
        wave.spikeEvery = 512;
        return wave;
    }

    // A window's picture taken as a spike came.
    struct Picture {
        std::int32_t set = 0;  // the newest set handed to the window: the spike's
        int spikeChannel = -1; // a band's channel that spiked there, and its value handed
        float spikeValue = 0.0f;
        QImage image;
        std::array<HistoryBand, CHistoryViewModel::kMaxBands> bands;
        int bandsPerPage = 0;
    };
    struct Pictures {
        CHistoryViewWidget* history = nullptr;
        std::vector<std::int32_t> wanted; // a picture at the first spike from each of these sets on
        std::vector<Picture> taken;
        std::map<int, float> last; // each band channel's value at the set before
    };

    // Pictures of the window pictures->history at the first spike of a
    // band's channel from each wanted set on, taken as soon as the window
    // has taken the spike's set.
    void TakePicturesAtSpikes(const std::shared_ptr<Pictures>& pictures) {
        CSamplingControl& sampling = m_frame->GetSampling();
        m_frame->OnMessage(sampling_msg::kContinuousSample, [pictures, &sampling](platform::WPARAM wParam,
                                                                                  platform::LPARAM) {
            Pictures& p = *pictures;
            if (p.history == nullptr || p.taken.size() >= p.wanted.size())
                return platform::LRESULT(0);
            const std::int32_t set = reinterpret_cast<const std::int32_t*>(wParam)[2];
            const CHistoryViewModel& m = p.history->Model();
            const std::vector<int>& position = p.history->World().setPosition;
            Picture picture;
            for (int b = 0; b < m.m_nBandsPerPage && b < CHistoryViewModel::kMaxBands; ++b) {
                const int channel = m.m_Bands[std::size_t(b)].nChannel;
                if (channel < 0 || channel >= int(position.size()))
                    continue;
                const float value = sampling.GetValueBuffer()[position[std::size_t(channel)]];
                const auto before = p.last.find(channel);
                // A ramp's step is half a unit, its fall about 524: a spike moves 1,000.
                if (before != p.last.end() && std::fabs(value - before->second) > 700.0f) {
                    picture.spikeChannel = channel;
                    picture.spikeValue = value;
                }
                p.last[channel] = value;
            }
            if (picture.spikeChannel < 0 || set < p.wanted[p.taken.size()])
                return platform::LRESULT(0);
            picture.set = set;
            picture.image = p.history->grab().toImage();
            picture.bands = m.m_Bands;
            picture.bandsPerPage = m.m_nBandsPerPage;
            p.taken.push_back(std::move(picture));
            return platform::LRESULT(0);
        });
    }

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
            const std::int32_t raw =
                CCaseSimulator::WaveValue(Waveform(), unit / 8, unit % 8, channel % 16, n);
            values.push_back((float(raw) - float(kZero)) * kScale * 0.001f);
        }
        return values;
    }

    // Every band of every picture paints, column by column from the run's
    // first set to the picture's, what the cases sent over the column's
    // stretch, and the newest set at its own moment: the set the window
    // took as the picture's holds what the cases sent at that moment. With
    // the sets handed to the window given (by set from 1), a set passed
    // over is a gap at its place.
    void ExpectPicturesShowTheSentValues(const CHistoryViewWidget& history,
                                         const std::vector<Picture>& pictures,
                                         const std::vector<char>* handed = nullptr) {
        const QRgb colour = ToQColor(history.Model().m_Options.m_Line[0]).rgb();
        const auto passedOver = [handed](std::int64_t s) {
            return handed != nullptr && (s >= std::int64_t(handed->size()) || (*handed)[std::size_t(s)] == 0);
        };
        for (const Picture& picture : pictures) {
            ASSERT_GE(picture.spikeChannel, 0);
            ASSERT_GE(std::int64_t(Sent(picture.spikeChannel).size()), std::int64_t(picture.set));
            EXPECT_NEAR(Sent(picture.spikeChannel)[std::size_t(picture.set - 1)], picture.spikeValue, 0.01f)
                << "the set handed to the window as set " << picture.set << " (channel "
                << picture.spikeChannel << ") is not the one the cases sent at that moment";
            for (int b = 0; b < picture.bandsPerPage && b < CHistoryViewModel::kMaxBands; ++b) {
                const HistoryBand& band = picture.bands[std::size_t(b)];
                ASSERT_GE(band.nChannel, 0);
                const std::vector<float>& sent = Sent(band.nChannel);
                ASSERT_GE(std::int64_t(sent.size()), std::int64_t(picture.set)) << "the stored run";
                // The time axis counts the run's samples from 0.
                ASSERT_EQ(band.series.m_fXMin, 0.0f);
                ASSERT_GE(band.series.m_fXMax, float(picture.set - 1));
                const auto over = [&sent, &passedOver](std::int64_t from, std::int64_t to) {
                    SentRange range;
                    for (std::int64_t s = from; s <= to; ++s) {
                        const float v = sent[std::size_t(s - 1)];
                        if (!std::isnan(v) && !passedOver(s))
                            range.Add({v, v, true});
                    }
                    return range;
                };
                const std::string where = "channel " + std::to_string(band.nChannel) + " at set " +
                                          std::to_string(picture.set) + ", plot " +
                                          std::to_string(band.series.m_rcPlot.left) + " .. " +
                                          std::to_string(band.series.m_rcPlot.right);
                EXPECT_EQ(
                    FirstColumnUnlikeTheSentValues(picture.image, band.series, colour, picture.set, over), "")
                    << where;
                const float newest = sent[std::size_t(picture.set - 1)];
                if (!std::isnan(newest)) {
                    EXPECT_TRUE(CurvePixelNear(picture.image,
                                               band.series.XValueToPixel(float(picture.set - 1)),
                                               band.series.YValueToPixel(newest), colour))
                        << where << ": the newest set's " << newest << " not painted at its moment";
                }
            }
        }
    }

    // Holds the window thread's data lock 3 s into a 1 kHz run until sets
    // are passed over, then reads the pictures at spikes after the hold.
    void ExpectEveryLaterPointAtItsMomentAfterAHold() {
        SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, float(StreamRate()));
        CHistoryViewWidget* opened = OpenAutoScaledHistory(MenuItem("窗口", ID_NEW_HISTORY_WINDOW));
        ASSERT_NE(opened, nullptr);
        // The sets handed to the window, by their place in the run.
        struct Handed {
            std::vector<char> sets;
            std::int32_t newest = 0;
            std::int64_t count = 0; // the sets handed, passed-over ones left out
        };
        auto handed = std::make_shared<Handed>();
        m_frame->OnMessage(
            sampling_msg::kContinuousSample, [handed](platform::WPARAM wParam, platform::LPARAM) {
                const std::int32_t set = reinterpret_cast<const std::int32_t*>(wParam)[2];
                handed->newest = set;
                ++handed->count;
                handed->sets.resize(std::max(handed->sets.size(), std::size_t(std::max(set, 0)) + 1), 0);
                handed->sets[std::size_t(std::max(set, 0))] = 1;
                return platform::LRESULT(0);
            });
        auto pictures = std::make_shared<Pictures>();
        pictures->history = opened;
        pictures->wanted = {INT32_MAX};
        TakePicturesAtSpikes(pictures);

        // The waits follow the run: a loaded machine takes and hands the
        // sets slower, and only a run that stops taking them fails them.
        // The sets live processing passed over count too: they are stored.
        const CSamplingControl& sampling = m_frame->GetSampling();
        const auto newest = [handed, &sampling] {
            return std::int64_t(handed->newest) + sampling.GetRunStoredSets();
        };
        ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
        ASSERT_TRUE(ProcessEventsWhileProgressing([&] { return handed->newest >= 3000; }, newest))
            << "the run stopped: " << sampling.GetRunStoredSets() << " sets stored, set " << handed->newest
            << " handed";
        {
            std::lock_guard<platform::CriticalSection> lock(g_csData);
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        }
        const std::int32_t held = handed->newest;
        const QLabel* pane = m_frame->statusBar()->findChildren<QLabel*>().value(0);
        ASSERT_NE(pane, nullptr);
        // Told within the run's next ten seconds of sets, however long they take.
        const auto passedOverTold = [&] { return pane->text().contains(QString::fromUtf8("实时处理跳过")); };
        ProcessEventsWhileProgressing([&] { return passedOverTold() || handed->newest > held + 10000; },
                                      newest);
        ASSERT_TRUE(passedOverTold())
            << "no set passed over by set " << handed->newest << ": " << pane->text().toStdString();
        // Pictures at spikes from a second after the hold on, and after the
        // slots' next doubling (or later, where a loaded machine's run has
        // passed it by then): each at the first spike from its set on, a
        // spike every 512 sets.
        pictures->wanted = {handed->newest + 1000, std::max(17000, handed->newest + 3000)};
        // Four spikes' sets handed past the last wanted set, whatever was
        // passed over between them.
        std::int64_t handedPastTheLast = 0;
        const auto pastTheLast = [&] {
            if (handed->newest < pictures->wanted.back())
                handedPastTheLast = handed->count;
            return handed->count - handedPastTheLast > 4 * 512;
        };
        ProcessEventsWhileProgressing(
            [&] { return pictures->taken.size() >= pictures->wanted.size() || pastTheLast(); }, newest);
        ASSERT_EQ(pictures->taken.size(), pictures->wanted.size())
            << "pictures at spikes from sets " << pictures->wanted.front() << " and "
            << pictures->wanted.back() << "; the run is at set " << handed->newest;
        ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
        ASSERT_TRUE(WaitRunCompleted());

        ExpectPicturesShowTheSentValues(*opened, pictures->taken, &handed->sets);
    }

    std::map<int, std::vector<float>> m_sent;
};

// A window open from the run's start, scrolled mid-run to channels never
// shown before: pictures with the slots covering 2, 4, 8 and 16 sets.
TEST_F(FrameLiveHistoryWholeRunTest, EveryBandShowsTheWholeRunAsTheCasesSentIt) {
    FindCasesAndPrepareProject();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, float(StreamRate()));
    CHistoryViewWidget* opened = OpenAutoScaledHistory(MenuItem("窗口", ID_NEW_HISTORY_WINDOW));
    ASSERT_NE(opened, nullptr);
    CHistoryViewWidget& history = *opened;
    auto pictures = std::make_shared<Pictures>();
    pictures->history = &history;
    pictures->wanted = {3000, 6000, 12000, 20000};
    TakePicturesAtSpikes(pictures);

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pictures->taken.size() >= 2; }, 180000));
    // Mid-run to the last page: unit 8's channels, never shown before.
    auto* scroll = history.findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    scroll->setValue(scroll->maximum());
    ASSERT_GE(history.Model().m_Bands[0].nChannel, 128);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return pictures->taken.size() >= pictures->wanted.size(); }, 180000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    ExpectPicturesShowTheSentValues(history, pictures->taken);
    EXPECT_GE(pictures->taken.back().bands[0].nChannel, 128) << "the bands scrolled into view mid-run";
}

// A window opened by its menu item well into the run: its first picture
// and one after the next doublings show the run from its first set, the
// sets just before the opening too.
// With the window thread held for a while as the window opens (its first
// paint of a large font, say), the sets that came meanwhile are shown too.
class FrameLiveHistoryOpenedMidRunTest : public FrameLiveHistoryWholeRunTest,
                                         public ::testing::WithParamInterface<int> {};

TEST_P(FrameLiveHistoryOpenedMidRunTest, AWindowOpenedMidRunShowsTheWholeRunSoFar) {
    const int heldMs = GetParam();
    FindCasesAndPrepareProject();
    SetRunSettings(SAMPLE_MODE_CONTINUOUS, 1, 0, float(StreamRate()));
    std::int32_t handed = 0;
    m_frame->OnMessage(sampling_msg::kContinuousSample, [&handed](platform::WPARAM wParam, platform::LPARAM) {
        handed = reinterpret_cast<const std::int32_t*>(wParam)[2];
        return platform::LRESULT(0);
    });
    auto pictures = std::make_shared<Pictures>();
    TakePicturesAtSpikes(pictures);

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(ProcessEventsUntil([&] { return handed >= 6000; }, 180000));
    CHistoryViewWidget* opened = OpenAutoScaledHistory(MenuItem("窗口", ID_NEW_HISTORY_WINDOW));
    ASSERT_NE(opened, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
    pictures->wanted = {handed + heldMs + 1, 9000};
    pictures->history = opened;
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return pictures->taken.size() >= pictures->wanted.size(); }, 180000));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    ExpectPicturesShowTheSentValues(*opened, pictures->taken);
}

// Held for 0 and for 2.5 s, more sets than a second's.
INSTANTIATE_TEST_SUITE_P(HeldWindowThread, FrameLiveHistoryOpenedMidRunTest, ::testing::Values(0, 2500));

// The window thread holds the data lock for 3 s mid-run (a paint that long,
// or the program stopped for a while): the live processing waits, the
// links' queues fill, and the sets of part of the hold are passed over
// (stored all the same, "实时处理跳过" in the status bar). Every point after
// them stands at its own moment, the passed-over stretch a gap at its place.
TEST_F(FrameLiveHistoryWholeRunTest, SetsPassedOverLeaveAGapAtTheirPlace) {
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    ExpectEveryLaterPointAtItsMomentAfterAHold();
}

// The same with case 1's link reading its stream 3 s behind the other's,
// further behind than a case's queue for live processing holds at 1 kHz:
// the window keeps taking the sets both cases hold, the moments the queue
// ahead had to refuse passed over, and shows every later point at its own
// moment.
class FrameLiveHistoryLaggingCaseTest : public FrameLiveHistoryWholeRunTest {
protected:
    int StreamLagMs(int caseNo) const override { return caseNo == 1 ? 3000 : 0; }
};

TEST_F(FrameLiveHistoryLaggingCaseTest, ACaseFurtherBehindThanItsQueueHoldsKeepsTheWindowGoing) {
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject());
    ExpectEveryLaterPointAtItsMomentAfterAHold();
}

// The same with a station of many channels: thirty more cases of 8 modules
// (3,888 channels at 1 kHz).
class FrameLiveHistoryManyChannelsTest : public FrameLiveHistoryWholeRunTest {
protected:
    static constexpr int kCases = 32;
    const char* MapText() const override {
        static const std::string text = CaseMapText(kCases);
        return text.c_str();
    }
};

TEST_F(FrameLiveHistoryManyChannelsTest, SetsPassedOverLeaveAGapAtTheirPlace) {
    for (int c = 2; c < kCases; ++c)
        StartCase(SimulatedCaseAddress(c).c_str(), c, 8);
    ASSERT_TRUE(WaitCasesConnected());
    ASSERT_NO_FATAL_FAILURE(FindCasesAndPrepareProject(3 + (kCases - 2) * 8));
    ExpectEveryLaterPointAtItsMomentAfterAHold();
}

} // namespace
