// History and bar windows opened from the frame's window menu: a fixed
// sequence of announce counters through the frame's sample handler gives
// every history view the live buffers, point counts and axis end of the
// live history, and every bar view the values at its channels' places; in
// a continuous run against two simulated cases the history shows the whole
// run so far on a time axis in seconds and the bars end on the run's last
// set; the window layout brings the views back with their settings; each
// run's history starts afresh, and a band taken up mid-run shows its run;
// windows opened mid-run show the run so far as painted, or nothing.
#include "FrameCommandIds.h"
#include "FrameHistoryWindow.h"
#include "FrameRunFixture.h"
#include "PaintedCurvePoints.h"
#include "PaintedHistoryBands.h"

#include "acquisition/SamplingMessages.h"
#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "model/ChannelNaming.h"
#include "model/ValueConversion.h"
#include "panels/bars/ChannelBarPages.h"
#include "panels/bars/ChannelParamBar.h"
#include "panels/channels/DlgSignalSelect.h"
#include "project/OpenViewCounters.h"
#include "views/bar/BarViewWidget.h"
#include "views/curve/CurveViewWidget.h"
#include "views/history/HistoryViewWidget.h"
#include "views/shared/LiveHistoryFeed.h"
#include "widgets/MSFlexGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>

namespace {

constexpr int kBlock = 16;

class FrameHistoryViewTest : public FrameRunTest {
protected:
    CChildFrame* ChildOf(const CHistoryViewWidget& view) const {
        for (CChildFrame* child : m_frame->GetChildFramesFrontFirst())
            if (child->GetActiveView() == view.parentWidget())
                return child;
        return nullptr;
    }

    void PrepareRun(int mode) {
        m_boxes.QueueAnswer(platform::IDYES);
        ASSERT_TRUE(m_frame->RunCommand(ID_DETECT_CASE));
        ASSERT_EQ(g_nCaseCount, 3);
        UseVoltageConversion();
        ASSERT_EQ(m_frame->GetProjectHandler().PrepareProject(m_scratch.File("Projects/Run/Run.dap")), 1);
        SetRunSettings(mode, 1, 0);
        UseBlock();
    }
    // Batches of kBlock points, which the bar shows after a run as its nearest choice.
    void UseBlock(int block = kBlock) {
        SampleSettings settings = m_frame->GetProjectState().m_SampleSettings;
        settings.nAnalysisBlockSize = block;
        m_frame->GetProjectState().m_SampleSettings = settings;
        m_frame->GetSampleParamBar()->SetSampleSettings(settings);
    }

    // The value the simulated case sent for a channel in a set of the run
    // (not a number for a set that holds nothing of the channel's unit);
    // the stored blocks tell only which sample the set holds.
    float SentValue(int channel, int set) {
        const int unit = channel / 16;
        if (m_stored.count(unit) == 0)
            m_stored[unit] = ReadBlocks(m_scratch.File("Projects/Run/Run_" + std::to_string(unit) + ".dat"));
        const std::vector<CaseSampleBlock>& blocks = m_stored[unit];
        EXPECT_LE(set, int(blocks.size())) << "unit " << unit;
        if (set < 1 || set > int(blocks.size()) || IsMarkerValue(blocks[std::size_t(set - 1)].fValues[0]))
            return std::nanf("");
        const std::int64_t n = SimulatedSampleIndex(blocks[std::size_t(set - 1)], unit, kZero, kScale);
        const std::int32_t raw = CCaseSimulator::Value(unit / 8, unit % 8, channel % 16, n);
        return (float(raw) - float(kZero)) * kScale * 0.001f;
    }
    std::map<int, std::vector<CaseSampleBlock>> m_stored; // unit -> its stored blocks, once read
};

TEST_F(FrameHistoryViewTest, TheSampleHandlerHandsEveryViewTheLiveHistory) {
    PrepareRun(SAMPLE_MODE_TIMED);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    const std::vector<CHistoryViewWidget*> views = CHistoryViewWidget::HistoryViews();
    ASSERT_EQ(views.size(), 2u);
    // The second window shows later channels: unit 8's among them.
    views[1]->Model().ScrollTo(20);
    // Two bar windows; a bar's place in the set is its unit's place among
    // the online units 0, 1 and 8, times 16, plus its channel.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    const std::vector<CBarViewWidget*> bars = CBarViewWidget::BarViews();
    ASSERT_EQ(bars.size(), 2u);
    ASSERT_TRUE(bars[0]->Model().SetBars({2, 133}));
    ASSERT_TRUE(bars[1]->Model().SetBars({20, 0, 143}));
    const std::vector<std::vector<int>> barPlaces = {{2, 37}, {20, 0, 47}};
    const int places = g_nCaseCount * 16;
    CLiveHistoryFeed reference;
    reference.Reset(kBlock, places);
    auto* values = const_cast<float*>(m_frame->GetSampling().GetValueBuffer());
    // The windows draw their curves as in a run.
    g_bSampling = 1;
    for (std::int32_t a = 1; a <= 3 * kBlock + 7; ++a) {
        for (int p = 0; p < places; ++p)
            values[p] = float(a * 1000 + p);
        const std::int32_t counters[3] = {a, a, a};
        const CLiveHistoryFeed::Step step = reference.Feed(a, values);
        platform::SendMessage(m_frame->GetSafeHwnd(), sampling_msg::kNewSampleSet, 0,
                              reinterpret_cast<platform::LPARAM>(counters));
        for (CHistoryViewWidget* view : views) {
            const CHistoryViewModel& m = view->Model();
            ASSERT_EQ(m.m_nValidCount, step.nPoints) << "sample " << a;
            ASSERT_EQ(m.m_nLiveSpan, step.nAxisEnd) << "sample " << a;
            for (int b = 0; b < m.m_nBandsPerPage; ++b) {
                const HistoryBand& band = m.m_Bands[std::size_t(b)];
                const int place = view->World().setPosition[std::size_t(band.nChannel)];
                ASSERT_GE(place, 0);
                for (int i = 0; i < step.nPoints; ++i)
                    ASSERT_EQ(band.series.m_Values[std::size_t(i)], reference.GetBuffer(place)[i])
                        << "sample " << a << " channel " << band.nChannel << " point " << i;
            }
            // And the window paints them, once there is a line to draw.
            if (step.nPoints >= 2)
                ASSERT_EQ(FirstUnpaintedPoint(*view, step.nPoints,
                                              [&](int b, int i) {
                                                  const int channel = m.m_Bands[std::size_t(b)].nChannel;
                                                  return reference.GetBuffer(
                                                      view->World().setPosition[std::size_t(channel)])[i];
                                              }),
                          "")
                    << "sample " << a;
        }
        for (std::size_t v = 0; v < bars.size(); ++v)
            for (std::size_t b = 0; b < barPlaces[v].size(); ++b)
                ASSERT_EQ(bars[v]->Model().Current(int(b)), float(a * 1000 + barPlaces[v][b]))
                    << "sample " << a << " bar window " << v << " bar " << b;
    }
    g_bSampling = 0;
    EXPECT_GT(views[1]->Model().m_Bands[0].nChannel, 15);
    // Outside a continuous run the time axis counts samples.
    EXPECT_EQ(views[0]->Model().m_fTimeStep, 0.0);
}

TEST_F(FrameHistoryViewTest, ChannelsTakenOutInTheChannelBarLeaveTheHistoryBands) {
    PrepareRun(SAMPLE_MODE_TIMED);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    const CHistoryViewModel& m = CHistoryViewWidget::HistoryViews().front()->Model();
    ASSERT_EQ(m.m_Bands[1].nChannel, 1);
    // The overview page's shown column, ticked off for channels 1 and 2.
    auto* bar = qobject_cast<CChannelParamBar*>(m_frame->GetPane(IDR_PANE_CHANNEL_PARAM)->widget());
    ASSERT_NE(bar, nullptr);
    m_frame->RefreshChannelParamBar();
    QTabBar* tabs = bar->GetTypeTabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == GetPageTabText(PAGE_OVERVIEW))
            tabs->setCurrentIndex(i);
    ASSERT_EQ(bar->GetGrid()->GetTextMatrix(2, 0), FormatChannelName(1));
    bar->GetGrid()->SelectRange(2, 3, 3, 3);
    bar->BeginCellEdit();
    bar->OnTickToggle();
    ASSERT_EQ(g_ChannelParams[2].bShown, 0);
    std::vector<int> shown;
    for (int b = 0; b < 4; ++b)
        shown.push_back(m.m_Bands[std::size_t(b)].nChannel);
    EXPECT_EQ(shown, (std::vector<int>{0, 3, 4, 5}));
}

// The same at a slow stream, so that a run's first page can be looked at.
class FrameHistoryRunsTest : public FrameHistoryViewTest {
protected:
    double StreamRate() const override { return 20.0; }
};

// Two continuous runs in a row: the second run's history starts at its own
// first set, its axis spans this run only; a band scrolled or switched to
// another channel while the run is paused shows that channel's run so far
// at once.
TEST_F(FrameHistoryRunsTest, EachRunStartsAfreshAndABandTakenUpMidRunShowsItsRunSoFar) {
    PrepareRun(SAMPLE_MODE_CONTINUOUS);
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    CHistoryViewWidget& view = *CHistoryViewWidget::HistoryViews().front();
    const CHistoryViewModel& m = view.Model();
    const auto fedUpTo = [&](int points, int span) {
        return ProcessEventsUntil(
            [&] {
                return g_bSampling.load() != 0 && view.IsLive() && m.m_nValidCount >= points &&
                       m.m_nLiveSpan >= span;
            },
            30000);
    };
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(fedUpTo(1, 2 * kBlock + 1)) << "the first run's axis grows past its batch";
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    ASSERT_FALSE(view.IsLive());

    UseBlock();
    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    ASSERT_TRUE(fedUpTo(1, 0));
    EXPECT_EQ(m.m_nLiveSpan, kBlock) << "the axis spans the second run only";
    ASSERT_TRUE(fedUpTo(4, 0));
    ASSERT_EQ(m.m_nLiveSpan, kBlock);
    // At the rates the program offers each set is handed over with every
    // measured channel, which the history keeps for the bands taken up later.
    std::vector<int> places = m_frame->LiveDrawnPlaces();
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    places.erase(places.begin(), std::upper_bound(places.begin(), places.end(), -1));
    std::vector<int> everyPlace(std::size_t(g_nCaseCount * 16));
    std::iota(everyPlace.begin(), everyPlace.end(), 0);
    EXPECT_EQ(places, everyPlace);
    ASSERT_TRUE(m_frame->RunCommand(ID_PAUSE_SAMPLE));
    ProcessEventsUntil([] { return false; }, 200);
    // The sets still on their way at the pause are shown, however late a
    // loaded machine delivers them: no set has been counted for a while,
    // and the last one shown was handed over whole.
    std::int32_t counted = -1;
    QElapsedTimer quiet;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::int32_t now = m_frame->GetSampling().m_nRunStoredCount.load();
            if (now != counted || !m_frame->GetSampling().IsValueBufferWhole()) {
                counted = now;
                quiet.start();
                return false;
            }
            return quiet.elapsed() >= 500;
        },
        30000));
    const int points = m.m_nValidCount;
    // The last point is the newest set.
    const float* latest = m_frame->GetSampling().GetValueBuffer();
    const auto expectRunSoFar = [&](int b) {
        const HistoryBand& band = m.m_Bands[std::size_t(b)];
        const int place = view.World().setPosition[std::size_t(band.nChannel)];
        ASSERT_GE(place, 0);
        EXPECT_EQ(m.m_nValidCount, points);
        EXPECT_EQ(band.series.m_Values[std::size_t(points - 1)], latest[place])
            << "channel " << band.nChannel;
        // Where the first band (shown all along) holds a point, so does this one.
        for (int i = 0; i < points; ++i)
            EXPECT_EQ(band.series.m_Values[std::size_t(i)] == kNoValue,
                      m.m_Bands[0].series.m_Values[std::size_t(i)] == kNoValue)
                << "channel " << band.nChannel << " point " << i;
    };
    for (int b = 1; b < m.m_nBandsPerPage; ++b)
        expectRunSoFar(b);
    // Scrolled to the last page: unit 8's channels, never shown before.
    auto* scroll = view.findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    scroll->setValue(scroll->maximum());
    ASSERT_GE(m.m_Bands[1].nChannel, 128);
    for (int b = 1; b < m.m_nBandsPerPage; ++b)
        expectRunSoFar(b);
    // A channel chosen over the information column's second row.
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(nullptr));
    for (QAction* action : menu->actions())
        if (action->data().toInt() == ID_SHOW_SPLIT)
            action->trigger();
    CShowInfoView* info = ChildOf(view)->GetInfoView();
    const std::vector<int>& measured = view.World().measChanList;
    ASSERT_TRUE(info->ClickAt(10, info->height() / m.m_nBandsPerPage + 2));
    emit info->ChannelList()->activated(20);
    ASSERT_EQ(m.m_Bands[1].nChannel, measured[20]);
    expectRunSoFar(1);
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
}

// The run's set (counted from 1) that each point of a live history holds
// after set s, while the run fits its slots one set a slot: every set.
std::vector<int> LiveHistorySets(int s) {
    EXPECT_LE(s, CLiveHistoryFeed::kSlots);
    std::vector<int> sets(std::size_t(std::max(s, 0)));
    std::iota(sets.begin(), sets.end(), 1);
    return sets;
}

// A set handed to the window thread, and whether it came whole (every
// channel's value) or with the drawn channels only.
struct HandedSet {
    int set = 0;
    bool whole = false;
};

// The set whose values a history point of `set` shows: its own when it was
// handed to the window thread; for a set passed over, the nearest one handed
// whole (the earlier one of two as near), 0 for none.
int ShownSet(int set, const std::vector<HandedSet>& handed) {
    int nearest = 0;
    for (const HandedSet& h : handed) {
        if (h.set == set)
            return set;
        if (h.whole && (nearest == 0 || std::abs(h.set - set) < std::abs(nearest - set)))
            nearest = h.set;
    }
    return nearest;
}

// Curve and history windows opened from the window menu in the middle of a
// continuous run, none open before: the history shows the whole run so far,
// each point on the value the case sent for its set (for a set the window
// thread never got, on the nearest one it got whole) and never a value at a
// moment that holds none; the curve window's page shows nothing before its
// opening and the sent values after.
TEST_F(FrameHistoryRunsTest, WindowsOpenedDuringARunShowTheEarlierSamplesOrNothing) {
    // Long pages: the curve page the windows open in lasts while a loaded machine catches up.
    constexpr int kLong = 64;
    const auto page = [](int set) { return (set - 1) / kLong; };
    PrepareRun(SAMPLE_MODE_CONTINUOUS);
    UseBlock(kLong);
    // What the windows showed once they had taken a batch of sets (the
    // pictures and the mappings they were painted with), while the curve
    // window was on the page it opened in.
    struct Seen {
        int set = 0; // the last set handed to the window thread
        std::vector<HandedSet> handed;
        int opened = 0; // the last one before the windows opened
        int pictured = 0;
        CHistoryViewWidget* history = nullptr;
        CCurveViewWidget* curve = nullptr;
        QImage historyPicture, curvePicture;
        std::array<HistoryBand, CHistoryViewModel::kMaxBands> bands;
        int bandsPerPage = 0, historyPoints = 0;
        QRgb bandColour = 0;
        std::vector<CCurveSeries> curves;
        std::vector<int> curveChannels;
        std::vector<QRgb> curveColours;
        int pageFirst = 0, pagePoints = 0;
    };
    auto seen = std::make_shared<Seen>();
    CSamplingControl& sampling = m_frame->GetSampling();
    m_frame->OnMessage(sampling_msg::kContinuousSample,
                       [seen, &sampling](platform::WPARAM wParam, platform::LPARAM) {
                           seen->set = reinterpret_cast<const std::int32_t*>(wParam)[2];
                           seen->handed.push_back({seen->set, sampling.IsValueBufferWhole()});
                           return platform::LRESULT(0);
                       });
    m_frame->OnMessage(sampling_msg::kBatchDone, [seen, page](platform::WPARAM, platform::LPARAM) {
        Seen& s = *seen;
        if (s.history == nullptr || s.set <= s.opened || page(s.set) != page(s.opened) ||
            s.pictured >= s.opened + 5)
            return platform::LRESULT(0);
        s.pictured = s.set;
        s.historyPicture = s.history->grab().toImage();
        s.curvePicture = s.curve->grab().toImage();
        const CHistoryViewModel& h = s.history->Model();
        s.bands = h.m_Bands;
        s.bandsPerPage = h.m_nBandsPerPage;
        s.historyPoints = h.m_nValidCount;
        s.bandColour = ToQColor(h.m_Options.m_Line[0]).rgb();
        const CCurveViewModel& c = s.curve->Model();
        s.curves = c.m_Curves;
        s.curveChannels.clear();
        s.curveColours.clear();
        for (int i = 0; i < int(c.m_Curves.size()); ++i) {
            s.curveChannels.push_back(c.CurveChannel(i));
            s.curveColours.push_back(ToQColor(c.m_Options.m_Line[i % 8]).rgb());
        }
        s.pageFirst = c.m_nFirstSample;
        s.pagePoints = c.PointCount();
        return platform::LRESULT(0);
    });

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    // Past the history's first batch, early on a curve page.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const int j = (seen->set - 1) % kLong;
            return seen->set > kLong + 15 && j >= 4 && j < kLong / 2;
        },
        60000));
    seen->opened = seen->set;
    for (const int id : {ID_NEW_REALTIME_WINDOW, ID_NEW_HISTORY_WINDOW}) {
        QAction* item = MenuItem("窗口", id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    ASSERT_EQ(CCurveViewWidget::CurveViews().size(), 1u);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    CCurveViewWidget& curve = *CCurveViewWidget::CurveViews().front();
    CHistoryViewWidget& history = *CHistoryViewWidget::HistoryViews().front();
    // Scales on which 0 lies well away from the run's values: on the fixed
    // default one every value would lie on one pixel row. The curve page
    // holds a few sets only, which its automatic scale would spread into a
    // line steep enough to pass within a pixel of points shifted by a few.
    ASSERT_TRUE(TriggerContextItem(history, ID_AUTO_SCALE));
    ASSERT_EQ(history.Model().m_Options.m_nScareType, 1);
    while (curve.Model().m_Options.m_fYmax > 200.0f && TriggerContextItem(curve, ID_ZOOM_IN_Y)) {
    }
    ASSERT_LE(curve.Model().m_Options.m_fYmax, 200.0f);
    seen->curve = &curve;
    seen->history = &history;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return seen->pictured >= seen->opened + 5 || page(seen->set) != page(seen->opened); }, 60000));
    seen->history = nullptr;
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const Seen& shown = *seen;
    ASSERT_GT(shown.pictured, shown.opened) << "the windows took no set on the page they opened in";

    const auto sent = [this](int channel, int set) { return SentValue(channel, set); };
    const auto describe = [](PointShown how) {
        return how == PointShown::Nothing   ? "nothing"
               : how == PointShown::OnValue ? "its value"
                                            : "elsewhere";
    };

    // Before the opening only whole sets came, now and then; the sets
    // handed after the picture were not there to be shown.
    std::vector<HandedSet> handedByPicture;
    for (const HandedSet& h : shown.handed)
        if (h.set <= shown.pictured)
            handedByPicture.push_back(h);
    const auto shownSet = [&](int set) { return ShownSet(set, handedByPicture); };
    // The history: every point of the run so far, on its set's value or nothing.
    const std::vector<int> sets = LiveHistorySets(shown.pictured);
    ASSERT_EQ(shown.historyPoints, int(sets.size()));
    for (int b = 0; b < shown.bandsPerPage && b < CHistoryViewModel::kMaxBands; ++b) {
        const HistoryBand& band = shown.bands[std::size_t(b)];
        ASSERT_GE(band.nChannel, 0);
        // The points of sets before the opening whose shown set holds a
        // value of the channel's unit (one padded for a late case holds none).
        int earlier = 0, earlierShown = 0;
        std::ostringstream missing;
        for (int i = 0; i < int(sets.size()); ++i) {
            const int set = shownSet(sets[std::size_t(i)]);
            const float value = set > 0 ? sent(band.nChannel, set) : std::nanf("");
            const PointShown how =
                HowPointShows(shown.historyPicture, band.series, i, value, shown.bandColour);
            EXPECT_NE(how, PointShown::Elsewhere)
                << "channel " << band.nChannel << " point " << i << " (set " << sets[std::size_t(i)]
                << " showing set " << set << ", value " << value << ") shown away from its value";
            if (sets[std::size_t(i)] <= shown.opened && !std::isnan(value)) {
                ++earlier;
                earlierShown += how == PointShown::OnValue ? 1 : 0;
                if (how != PointShown::OnValue)
                    missing << " " << i << " (set " << sets[std::size_t(i)] << " showing set " << set << ")";
            }
            if (i + 1 == int(sets.size()) && !std::isnan(value))
                EXPECT_EQ(how, PointShown::OnValue) << "channel " << band.nChannel << ": the newest set";
        }
        ASSERT_GT(earlier, kLong / 2);
        EXPECT_EQ(earlierShown, earlier)
            << "channel " << band.nChannel << " shows " << earlierShown << " of the " << earlier
            << " points of sets before the window opened (at set " << shown.opened
            << "); not:" << missing.str();
    }

    // The curve page: nothing before the opening, the sent values after it.
    ASSERT_LT(shown.pageFirst, shown.opened);
    ASSERT_GT(shown.pageFirst + shown.pagePoints, shown.opened);
    for (std::size_t c = 0; c < shown.curves.size(); ++c) {
        int after = 0;
        for (int j = 0; j < shown.pagePoints; ++j) {
            const int set = shown.pageFirst + j + 1;
            const float value = sent(shown.curveChannels[c], set);
            const PointShown how =
                HowPointShows(shown.curvePicture, shown.curves[c], j, value, shown.curveColours[c]);
            if (set <= shown.opened) {
                EXPECT_EQ(how, PointShown::Nothing)
                    << "curve " << c << " point " << j << " (set " << set << ") shows " << describe(how);
            } else {
                EXPECT_NE(how, PointShown::Elsewhere) << "curve " << c << " point " << j << " (set " << set
                                                      << ", value " << value << ") shown away from its value";
            }
            after += set > shown.opened && how == PointShown::OnValue ? 1 : 0;
        }
        EXPECT_GT(after, 0) << "curve " << c << " shows none of the sets after its opening";
    }
}

// The end of a live history's time axis after set s: the batch, grown a
// batch at a time.
int LiveHistorySpan(int block, int s) {
    return ((s - 1) / block + 1) * block;
}

// A history window open from the run's start at the rate the cases stream
// (100 sets a second), scrolled mid-run to bands never shown before, then
// moved on by three steps of the mouse wheel, each bringing in another
// channel: from its first drawings after each, every point of the page's
// bands stands on the value the case sent for its set, at that set's
// moment on the time axis, up to the newest set handed to the window
// thread: neither a plateau where sets of a channel taken up late were
// missing nor a curve ending short of the newest set's moment.
TEST_F(FrameHistoryViewTest, BandsScrolledIntoViewMidRunShowEveryStoredSetFromTheirFirstDrawing) {
    constexpr int kLong = 64;
    constexpr int kTakeUps = 4; // the scroll and three wheel steps
    constexpr int kPicturesEach = 2;
    PrepareRun(SAMPLE_MODE_CONTINUOUS);
    UseBlock(kLong);
    CHistoryViewWidget* opened = OpenAutoScaledHistory(MenuItem("窗口", ID_NEW_HISTORY_WINDOW));
    ASSERT_NE(opened, nullptr);
    CHistoryViewWidget& history = *opened;
    // The last set handed to the window thread; the pictures taken once a
    // batch was shown after each taking up.
    struct Picture {
        int set = 0;
        QImage image;
        std::array<HistoryBand, CHistoryViewModel::kMaxBands> bands;
        int bandsPerPage = 0, points = 0;
    };
    struct Seen {
        int set = 0;
        int takenUp = 0; // the last set handed before the latest taking up
        std::size_t wanted = 0;
        std::vector<Picture> pictures;
    };
    auto seen = std::make_shared<Seen>();
    m_frame->OnMessage(sampling_msg::kContinuousSample, [seen](platform::WPARAM wParam, platform::LPARAM) {
        seen->set = reinterpret_cast<const std::int32_t*>(wParam)[2];
        return platform::LRESULT(0);
    });
    m_frame->OnMessage(sampling_msg::kBatchDone, [seen, &history](platform::WPARAM, platform::LPARAM) {
        Seen& s = *seen;
        if (s.set <= s.takenUp || s.pictures.size() >= s.wanted)
            return platform::LRESULT(0);
        Picture picture;
        picture.set = s.set;
        picture.image = history.grab().toImage();
        const CHistoryViewModel& m = history.Model();
        picture.bands = m.m_Bands;
        picture.bandsPerPage = m.m_nBandsPerPage;
        picture.points = m.m_nValidCount;
        s.pictures.push_back(std::move(picture));
        return platform::LRESULT(0);
    });

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    // Past several batches of the history.
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen->set > 4 * kLong; }, 60000));
    auto* scroll = history.findChild<QScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    std::vector<int> shownBefore;
    for (int t = 0; t < kTakeUps; ++t) {
        const CHistoryViewModel& m = history.Model();
        for (int b = 0; b < m.m_nBandsPerPage; ++b)
            shownBefore.push_back(m.m_Bands[std::size_t(b)].nChannel);
        seen->takenUp = seen->set;
        seen->wanted = std::size_t(kPicturesEach * (t + 1));
        if (t == 0) {
            // The last page: unit 8's channels.
            scroll->setValue(scroll->maximum());
        } else {
            // Away from the user: one channel earlier.
            const QPointF at(history.width() / 2.0, history.height() / 2.0);
            QWheelEvent wheel(at, history.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&history, &wheel);
        }
        const int taken = m.m_Bands[0].nChannel;
        ASSERT_GE(taken, 128);
        ASSERT_EQ(std::count(shownBefore.begin(), shownBefore.end(), taken), 0)
            << "channel " << taken << " was shown before";
        ASSERT_TRUE(ProcessEventsUntil([&] { return seen->pictures.size() >= seen->wanted; }, 60000));
    }
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());

    const QRgb colour = ToQColor(history.Model().m_Options.m_Line[0]).rgb();
    for (const Picture& picture : seen->pictures) {
        const std::vector<int> sets = LiveHistorySets(picture.set);
        ASSERT_EQ(picture.points, int(sets.size())) << "at set " << picture.set;
        for (int b = 0; b < picture.bandsPerPage && b < CHistoryViewModel::kMaxBands; ++b) {
            const HistoryBand& band = picture.bands[std::size_t(b)];
            ASSERT_GE(band.nChannel, 128);
            // The time axis counts the run's samples from 0.
            ASSERT_EQ(band.series.m_fXMin, 0.0f);
            ASSERT_EQ(band.series.m_fXMax, float(LiveHistorySpan(kLong, picture.set) - 1));
            std::ostringstream wrong;
            int shown = 0;
            for (int i = 0; i < int(sets.size()); ++i) {
                const int set = sets[std::size_t(i)];
                const float value = SentValue(band.nChannel, set);
                if (std::isnan(value))
                    continue;
                const int x = band.series.XValueToPixel(set - 1);
                if (HowValueShowsAt(picture.image, band.series, x, value, colour) == PointShown::OnValue)
                    ++shown;
                else
                    wrong << " " << i << " (set " << set << ")";
            }
            EXPECT_EQ(wrong.str(), "") << "channel " << band.nChannel << " at set " << picture.set
                                       << ": these points are not painted on their values at their moments";
            EXPECT_GT(shown, kLong / 2) << "channel " << band.nChannel << " at set " << picture.set;
        }
    }
}

TEST_F(FrameHistoryViewTest, AContinuousRunShowsTheWholeRunAndTheLayoutBringsTheViewsBack) {
    PrepareRun(SAMPLE_MODE_CONTINUOUS);
    // A bar window whose channels come from the signal-selection dialog of its context menu.
    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_BAR_WINDOW));
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    CBarViewWidget& bars = *CBarViewWidget::BarViews().front();
    auto* barView = qobject_cast<CBarIndicatorView*>(bars.parentWidget());
    ASSERT_NE(barView, nullptr);
    const QString chosen[] = {QString::fromStdString(FormatChannelName(2)),
                              QString::fromStdString(FormatChannelName(133))};
    barView->runSignalDialog = [&chosen](CDlgSignalSelect& dialog) {
        dialog.OnInitDialog();
        auto* available = dialog.findChild<QListWidget*>("available");
        auto* picked = dialog.findChild<QListWidget*>("chosen");
        picked->selectAll();
        dialog.findChild<QPushButton*>("remove")->click();
        for (int row = 0; row < available->count(); ++row)
            available->item(row)->setSelected(available->item(row)->text() == chosen[0] ||
                                              available->item(row)->text() == chosen[1]);
        dialog.findChild<QPushButton*>("add")->click();
        dialog.findChild<QPushButton*>("ok")->click();
        return dialog.result();
    };
    std::unique_ptr<QMenu> barMenu(bars.BuildContextMenu(nullptr));
    for (QAction* action : barMenu->actions())
        if (action->data().toInt() == ID_BAR_CHANNELS)
            action->trigger();
    ASSERT_EQ(bars.Model().BarIds(), (std::vector<int>{2, 133}));
    bars.Model().m_Colours.fore = 0x00AA00;

    ASSERT_TRUE(m_frame->RunCommand(ID_NEW_HISTORY_WINDOW));
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    CHistoryViewWidget& view = *CHistoryViewWidget::HistoryViews().front();
    const int channel = view.Model().m_Bands[1].nChannel;
    // The information column from the view's context menu, with a single cursor.
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(nullptr));
    for (QAction* action : menu->actions())
        if (action->data().toInt() == ID_SHOW_SPLIT || action->data().toInt() == ID_SINGLE_CURSOR)
            action->trigger();
    CChildFrame* child = ChildOf(view);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->IsInfoViewShown());
    EXPECT_TRUE(view.Model().m_bShowCol);
    ASSERT_EQ(channel / 16, 0);

    // "实时数据存盘": the run is stored as it is shown.

    ASSERT_TRUE(m_frame->RunCommand(ID_START_SAMPLE));
    // Past three batches the axis has grown and the first point is still the run's first sample.
    float first = 0.0f, last = 0.0f;
    int span = 0, points = 0;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const CHistoryViewModel& m = view.Model();
            if (g_bSampling.load() == 0 || !view.IsLive() || m.m_nLiveSpan < 3 * kBlock)
                return false;
            span = m.m_nLiveSpan;
            points = m.m_nValidCount;
            first = m.m_Bands[1].series.m_Values[0];
            last = m.m_Bands[1].series.m_Values[std::size_t(points - 1)];
            return true;
        },
        20000));
    EXPECT_FALSE(view.RenderImage().isNull());
    // The time axis runs in the run's seconds per sample.
    EXPECT_GT(view.Model().m_fTimeStep, 0.0);
    EXPECT_EQ(view.Model().m_fTimeStep, GetSampleTimeStep(m_frame->GetProjectState().m_SampleSettings));
    ASSERT_TRUE(m_frame->RunCommand(ID_STOP_SAMPLE));
    ASSERT_TRUE(WaitRunCompleted());
    const auto blocks = ReadBlocks(m_scratch.File("Projects/Run/Run_0.dat"));
    ASSERT_GE(int(blocks.size()), span - kBlock);
    EXPECT_NEAR(first, blocks[0].fValues[channel] * 0.001, 1e-4);
    // The newest point is a stored sample of the run's last stretch.
    bool stored = false;
    for (std::size_t i = std::size_t(span - 2 * kBlock); i < blocks.size(); ++i)
        stored = stored || std::fabs(blocks[i].fValues[channel] * 0.001 - last) < 1e-4;
    EXPECT_TRUE(stored) << "last point " << last;
    // The column shows the values at the bands' cursors.
    view.Model().m_Bands[1].nCursor[0] = 3;
    view.ReloadChannels();
    const std::vector<HistoryInfoRow>& rows = child->GetInfoView()->Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].nChannel, channel);
    EXPECT_EQ(rows[1].fValue, view.Model().m_Bands[1].series.m_Values[3]);
    // The bars end on the run's last set, though the continuous run fed them only now and then.
    // A last set padded at the end of the run holds no value, shown as such.
    const float lastStored = blocks.back().fValues[2];
    EXPECT_NEAR(bars.Model().Current(0), IsMarkerValue(lastStored) ? lastStored : lastStored * 0.001, 1e-4);
    EXPECT_GE(bars.Model().Maximum(0), bars.Model().Current(0));

    // The layout keeps the view's settings; reopened, it shows the stored run.
    view.Model().m_nCursorType = 2;
    view.Model().m_nBandsPerPage = 3;
    const std::string layout = m_frame->GetDocumentLayoutFile();
    ASSERT_EQ(m_frame->SaveWindowLayout(layout), 1);
    m_frame->CloseAllChildWindows();
    ASSERT_TRUE(ProcessEventsUntil([] { return CHistoryViewWidget::HistoryViews().empty(); }));
    ASSERT_EQ(m_frame->LoadWindowLayout(layout, true), 1);
    ASSERT_EQ(CHistoryViewWidget::HistoryViews().size(), 1u);
    ASSERT_EQ(CBarViewWidget::BarViews().size(), 1u);
    EXPECT_EQ(CBarViewWidget::BarViews().front()->Model().BarIds(), (std::vector<int>{2, 133}));
    EXPECT_EQ(CBarViewWidget::BarViews().front()->Model().m_Colours.fore, 0x00AA00u);
    const CHistoryViewModel& restored = CHistoryViewWidget::HistoryViews().front()->Model();
    EXPECT_EQ(restored.m_nCursorType, 2);
    EXPECT_TRUE(restored.m_bShowCol);
    EXPECT_TRUE(ChildOf(*CHistoryViewWidget::HistoryViews().front())->IsInfoViewShown());
    EXPECT_EQ(restored.m_nBandsPerPage, 3);
    EXPECT_TRUE(restored.m_bStoredData);
    const int shownFirst = restored.m_nFirstSample;
    ASSERT_GT(restored.m_nValidCount, 2);
    const HistoryBand& band = restored.m_Bands[1];
    ASSERT_EQ(band.nChannel, channel);
    for (int i : {0, restored.m_nValidCount - 1})
        EXPECT_NEAR(band.series.m_Values[std::size_t(i)],
                    blocks[std::size_t(shownFirst + i)].fValues[channel] * 0.001, 1e-4);

    CChildFrame* restoredChild = ChildOf(*CHistoryViewWidget::HistoryViews().front());
    // A channel chosen over the column's first row goes to the first band.
    CShowInfoView* info = restoredChild->GetInfoView();
    const std::vector<int>& measured = CHistoryViewWidget::HistoryViews().front()->World().measChanList;
    ASSERT_TRUE(info->ClickAt(10, 2));
    ASSERT_GT(info->ChannelList()->count(), 5);
    emit info->ChannelList()->activated(5);
    EXPECT_EQ(restored.m_Bands[0].nChannel, measured[5]);
    EXPECT_EQ(info->Rows()[0].nChannel, measured[5]);
    // A drag ending at 300 pixels snaps the column to 202; one below 20
    // hides it, and the view knows.
    CInfoViewSplitter* splitter = restoredChild->GetSplitter();
    const int total = splitter->sizes()[0] + splitter->sizes()[1];
    ASSERT_GT(total, 320);
    splitter->setSizes({300, total - 300});
    splitter->FinishDrag();
    EXPECT_EQ(splitter->sizes()[0], 202);
    splitter->setSizes({10, total - 10});
    splitter->FinishDrag();
    EXPECT_FALSE(restoredChild->IsInfoViewShown());
    EXPECT_FALSE(restored.m_bShowCol);
}

} // namespace
