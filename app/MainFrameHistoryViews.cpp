// The main frame's side of the history views: what each one reads of the
// frame, and the run's live history, kept through the run and handed to
// every open one after each new sample set.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"

#include "app/MainFrame.h"

#include "app/ChildFrame.h"
#include "app/DataViews.h"
#include "model/CaseTables.h"
#include "model/GlobalDataLock.h"
#include "model/RunFlags.h"
#include "model/SampleSettings.h"
#include "views/history/HistoryViewWidget.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The places the open history views' bands show (a place may come twice):
// the live history keeps them at every sample, the others at the whole sets
// it records.
std::vector<int> KeptPlaces(const std::vector<CHistoryViewWidget*>& views) {
    std::vector<int> shown;
    for (CHistoryViewWidget* view : views) {
        const std::vector<int>& position = view->World().setPosition;
        for (const HistoryBand& band : view->Model().m_Bands)
            if (band.nChannel >= 0 && band.nChannel < int(position.size()))
                shown.push_back(position[std::size_t(band.nChannel)]);
    }
    return shown;
}

// Seconds per sample on the time axis in a continuous run; 0 counts samples.
double HistoryTimeStep(const SampleSettings& settings) {
    return settings.nSampleMode == 2 ? GetSampleTimeStep(settings) : 0.0;
}

} // namespace

int CMainFrame::LiveHistoryPlaces() {
    return std::clamp(g_nCaseCount * 16, 0, MAX_CHANNEL_COUNT);
}

bool CMainFrame::LiveHistoryKeepsEveryPlace() const {
    return CLiveHistoryFeed::CanKeepEveryChannel(m_project.m_SampleSettings.fSampleFreq, LiveHistoryPlaces());
}

void CMainFrame::SetupHistoryView(CChildFrame* child) {
    auto* view = qobject_cast<CHistoryView*>(child->GetActiveView());
    CHistoryViewWidget* history = view != nullptr ? view->GetHistory() : nullptr;
    if (history == nullptr)
        return;
    CQV7411N_NewFrameDoc* doc = child->GetDocument();
    history->fillWorld = [this](CurveWorld& world) { FillCurveWorld(world); };
    history->defaultsFile = [this] { return GraphDefaultsFile(); };
    history->openedByCommand = [this] { return IsOpeningViewWindow(); };
    history->onSyncSample = [doc](int sample) { doc->SyncViewsToSample(sample); };
    history->onStoredRunChanged = [this](int count) { OnStoredRunEdited(count); };
    history->liveBuffers = [this](int& points) -> const float* const* {
        points = m_nLiveHistoryPoints;
        if (!m_pLiveHistory || points <= 0)
            return nullptr;
        // A band that took another channel: its run so far from the rows recorded.
        for (const int p : KeptPlaces(CHistoryViewWidget::HistoryViews()))
            m_pLiveHistory->Keep(p);
        return m_pLiveHistory->GetBuffers();
    };
    history->prepareExport = [this, view] { view->SetExportSettings(MakeViewExportSettings()); };
    history->askExportFileName = [this](int type, std::string& folder, std::string& title,
                                        std::string& extension) {
        return AskExportFileName(type, folder, title, extension);
    };
    history->onFocus = [this](int count) {
        ShowDataCountInStatusBar(VIEW_TYPE_HISTORY, count, m_project.m_nTotalDataCount, false);
    };
    history->pageSetup = [this] { return CurrentPageSetup(); };
    history->Model().m_fTimeStep = HistoryTimeStep(m_project.m_SampleSettings);
}

void CMainFrame::StartLiveHistory() {
    m_bLiveHistoryRunStart = true;
    m_nLiveHistoryPoints = 0;
}

int CMainFrame::SetPlaceInRun(const std::int32_t* counters) const {
    // A continuous run's set stands at its own place in the run, after the
    // sets the live processing passed over too: they are gaps at theirs.
    return m_project.m_SampleSettings.nSampleMode == SAMPLE_MODE_CONTINUOUS ? counters[2] : counters[0];
}

void CMainFrame::FeedHistoryViews(const std::int32_t* counters) {
    // A copy: a view that closes while it is fed must not move the others.
    // The history is kept while no view is open too: a window opened during
    // the run shows the run so far from the whole sets recorded meanwhile.
    const std::vector<CHistoryViewWidget*> views = CHistoryViewWidget::HistoryViews();
    if (counters == nullptr)
        return;
    const SampleSettings& settings = m_project.m_SampleSettings;
    const int a = counters[0];
    const int s = SetPlaceInRun(counters);
    const int blockSize = std::max(GetAnalysisBlockSize(), 2);
    const int places = LiveHistoryPlaces();
    CSamplingControl& sampling = *m_pSampling;
    // The acquisition writes the current converted set under this lock.
    std::lock_guard<platform::CriticalSection> lock(g_csData);
    if (!m_pLiveHistory)
        m_pLiveHistory = std::make_unique<CLiveHistoryFeed>();
    CLiveHistoryFeed& feed = *m_pLiveHistory;
    const float* latest = sampling.GetValueBuffer();
    if (latest == nullptr || a < 1 || s < 1)
        return;
    // A run's first set starts the history afresh, also when the sets
    // before the first one shown were passed over.
    const bool runStart = s <= 1 || m_bLiveHistoryRunStart;
    m_bLiveHistoryRunStart = false;
    // Prepared first: that gives each view its channels, which the history
    // keeps. A view whose buffers were made anew mid-run takes them again.
    const int points = feed.GetPointCapacity();
    for (CHistoryViewWidget* view : views) {
        if (!view->IsLive() || runStart || view->Model().m_nWindowCount != points) {
            view->Model().m_fTimeStep = HistoryTimeStep(settings);
            view->PrepareForSampling(points);
            // Once the run ends the view shows the stored run.
            if (auto* history = qobject_cast<CHistoryView*>(view->parentWidget()))
                if (CQV7411N_NewFrameDoc* doc = history->GetDocument())
                    doc->SetStoredData(true);
        }
    }
    // A new run, or one with another batch length or other units, starts
    // the history anew: with every channel when it can be kept at every set
    // (each set comes with them all then), so that a band taken up later
    // shows every set of its run so far; otherwise with the bands' channels.
    const std::vector<int> shown = KeptPlaces(views);
    if (runStart || feed.GetBlock() != blockSize || feed.GetChannelCount() != places) {
        if (LiveHistoryKeepsEveryPlace())
            feed.Reset(blockSize, places);
        else
            feed.Reset(blockSize, places, shown);
        m_nLiveHistoryPoints = 0;
    }
    for (int p : shown)
        feed.Keep(p); // a channel a view took up during the run
    const CLiveHistoryFeed::Step step = feed.Feed(s, latest);
    if (step.nPoints <= 0)
        return;
    // A whole set also goes to the channels no view shows, for a band that
    // takes one up later.
    if (sampling.IsValueBufferWhole())
        feed.Record(latest);
    m_nLiveHistoryPoints = step.nPoints;
    for (CHistoryViewWidget* view : views)
        view->ShowLiveStep(step, feed.GetBuffers());
}
