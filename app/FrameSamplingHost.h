// The main frame as the sampling side and the remote-command dispatcher see
// it: one adapter that turns their host calls into the frame's bars, views,
// project handling, status bar and forwarding server.
#pragma once

#include "acquisition/RemoteCommandHost.h"
#include "acquisition/SamplingHost.h"

class CMainFrame;
class CSamplingControl;

// Forwards most calls straight to the frame. Calls that need the sampling control do nothing or
// return false, empty or a fixed refusal text until SetSampling has been called.
class CFrameSamplingHost : public SamplingHost, public IRemoteCommandHost {
public:
    explicit CFrameSamplingHost(CMainFrame& frame) : m_frame(frame) {}

    // The sampling side holds the one remote-request flag; set once it exists.
    void SetSampling(CSamplingControl* sampling) { m_pSampling = sampling; }

    // SamplingHost.
    CCommBase* GetComm() override;
    CProjectState& GetProject() override;
    // Starts from the project's stored settings and lets the sample bar overwrite them. With no
    // bar, it succeeds with those settings. A remote request passes 0 to the bar, so refused
    // inputs show no message.
    bool GetSampleSettings(SampleSettings& settings) override;
    void ShowSampleSettings(const SampleSettings& settings) override;
    void EnableSampleInputs(bool enable) override;
    void EnableChannelBar(bool enable) override;
    void SendChannelParams() override;
    bool ConfirmProjectForSampling() override;
    bool PrepareProject(const std::string& projectFilePath) override;
    // PROJECT_PREPARED also starts the sample marks. The graph interface gets every state.
    void SetProjectState(int state) override;
    void WriteProjectFile() override;
    void WriteDeviceType() override;
    void SaveChannelParamFile() override;
    void ResetDataCounters() override;
    void StartStoragePeriod() override;
    void TakeBackEmptySplit() override;
    void TakeBackEmptiedSplit() override;
    void ResetAllViews() override;
    // Ignores append: the views reload up to the project's total data count.
    void ReloadViewData(bool append) override;
    void RefreshTableViews() override;
    bool ViewsDrawEverySet() override;
    std::vector<int> EverySetPlaces() override;
    void MarkCurveRows(int from, int to) override;
    // Only pane 0 is shown. Other panes are dropped.
    void SetStatusText(int pane, const std::string& text) override;
    void ShowDataCount(int count, int stored, bool sampling) override;
    bool ChooseFile(bool save, const std::string& filter, const std::string& title, const std::string& folder,
                    std::string& path) override;
    void QueueForwardValues(const float* values, int caseCount) override;
    void BroadcastPacket(int type, std::int32_t value) override;
    void StartForwardSender(int caseCount) override;
    void StopForwardSender() override;
    bool HasSpectrumGraph() override;
    void FeedSpectrum(int blockSize, const std::vector<std::vector<float>>& buffers, bool save) override;
    void PassSpectrumRunParams() override;
    void RefreshSpectrumViews() override;
    // A step of 1 or less restarts the progress window with range 0..4, so step 3 shows three of
    // four.
    void ShowProgressStep(int step, const std::string& text) override;
    void CloseProgress() override;
    platform::CriticalSection& GetDataLock() override;
    std::vector<int> GetSelectedChannels() override;
    // Returns true without a dialog when stop is not guarded or the request is remote. Accepting
    // with "no repeat" sets the right-cancel flag.
    bool VerifyStopRights() override;
    void PrepareViewsForSampling() override;
    void ResetViewData(int kind) override;
    // Does nothing if any window is not a table view. It prefers a measured table, then turns the
    // front-most table out of a balance or check mode into measured, and otherwise opens a new
    // table if the counters allow.
    void EnsureRealtimeTableView() override;
    void ShowBalanceTableView() override;
    void StartResultWorkers(int storedCount) override;
    std::vector<std::string> GetVirtualChannelFormulas() override;
    float GetTestLevel(int level) override;

    // IRemoteCommandHost and SamplingHost alike.
    bool IsForwardingOn() override;
    bool WantsForwardValues() override;
    // Place is slot*16 + id%16. For example, id 35 with g_CaseSlot[2] = 1 gives 19. Units with a
    // negative slot are skipped.
    std::vector<int> MaximumPlaces() override;

    // IRemoteCommandHost.
    bool IsRemoteRequest() override;
    void SetRemoteRequest(bool remote) override;
    bool IsRunActive() override;
    std::string RemoteStartRefusal() override;
    std::string RemoteBalanceRefusal() override;
    void DetectCase() override;
    bool Balance() override;
    void StartSample() override;
    void StopSample() override;
    bool IsWorkerRunning() override;
    // Copies at most kValueWords values under the data lock. The result is empty before the first
    // measured set.
    void GetCurrentValues(std::vector<float>& values) override;

private:
    CMainFrame& m_frame;
    CSamplingControl* m_pSampling = nullptr;
};
