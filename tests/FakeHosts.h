// Fake bases of the host interfaces for tests and benchmarks: every
// operation answers as a frame without bars, views, links or windows would,
// so a test overrides only what it records or steers. The program's hosts
// implement each operation themselves.
#pragma once

#include "acquisition/CaseConnections.h"
#include "acquisition/CaseLinkHost.h"
#include "acquisition/CaseSearch.h"
#include "acquisition/CaseSearchHost.h"
#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/CommBase.h"
#include "acquisition/FrameTimers.h"
#include "acquisition/SamplingHost.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/DebugLogFiles.h"
#include "model/GlobalDataLock.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"

// Answers with fixed values. The single frequency level, 10 Hz, matches FindFrequencyLevel, which
// picks level 0 for any frequency, and GetFrequency, which gives 10 for any level index.
struct FakeCaseLinkHost : CaseLinkHost {
    std::string GetProgramFolder() override { return {}; }
    void WriteLogFile(const std::string&, const std::string&) override {}
    int GetDelayChanInfo() override { return 10000; }
    int GetAverageCount() override { return 20; }
    bool IsClkSyncMode() override { return false; }
    int GetFrequencyLevelCount() override { return 1; }
    float GetFrequency(int) override { return 10.0f; }
    int FindFrequencyLevel(float) override { return 0; }
    int GetDataThrow(int) override { return 0; }
    float GetChannelGainFactor(int) override { return 1.0f; }
    int GetMeasureType(int) override { return 5; }
    // Blocks pass through unconverted, so a test sees the samples exactly as it fed them.
    void ConvertSampleBlockInPlace(CaseSampleBlock*, int, int) override {}
    // Reports no linear stage for any channel and leaves the passed stage untouched, so callers
    // keep whatever it held before.
    bool GetLinearStage(int, ModuleLinearStage&) override { return false; }
    void SetCurrentInfoCase(int) override {}
    void ParseChannelInfo(int, const std::uint8_t*) override {}
    void ShowMessage(const std::string&) override {}
};

// GetComm and GetProject stay for the test to give.
struct FakeSamplingHost : SamplingHost {
    // Returns the program's global data lock rather than one of its own, so code under test and
    // the fake contend on the same lock.
    platform::CriticalSection& GetDataLock() override { return g_csData; }
    // Copies the settings from the project the test supplies, so GetProject must be given before
    // sampling asks for them. It never fails.
    bool GetSampleSettings(SampleSettings& settings) override {
        settings = GetProject().m_SampleSettings;
        return true;
    }
    void ShowSampleSettings(const SampleSettings&) override {}
    void EnableSampleInputs(bool) override {}
    void EnableChannelBar(bool) override {}
    std::vector<int> GetSelectedChannels() override { return {}; }
    void SendChannelParams() override {}
    bool ConfirmProjectForSampling() override { return true; }
    bool PrepareProject(const std::string&) override { return true; }
    // Writes into the test's project, so a test can read back the state a sampling step set.
    void SetProjectState(int state) override { GetProject().m_nProjectState = state; }
    void WriteProjectFile() override {}
    void WriteDeviceType() override {}
    void SaveChannelParamFile() override {}
    void ResetDataCounters() override {}
    void StartStoragePeriod() override {}
    // Both take-backs do nothing, so a run stopped in a test keeps every split project it made.
    void TakeBackEmptySplit() override {}
    void TakeBackEmptiedSplit() override {}
    // A stop is always allowed.
    bool VerifyStopRights() override { return true; }
    void PrepareViewsForSampling() override {}
    void ResetAllViews() override {}
    void ResetViewData(int) override {}
    void ReloadViewData(bool) override {}
    void EnsureRealtimeTableView() override {}
    void RefreshTableViews() override {}
    void ShowBalanceTableView() override {}
    void StartResultWorkers(int) override {}
    bool ViewsDrawEverySet() override { return true; }
    // Every place, as a view of all channels and digital words reads.
    std::vector<int> EverySetPlaces() override {
        // The place list is the identity: place p holds p, from 0 through 4103.
        std::vector<int> places(4096 + 8);
        for (std::size_t p = 0; p < places.size(); ++p)
            places[p] = static_cast<int>(p);
        return places;
    }
    void MarkCurveRows(int, int) override {}
    void SetStatusText(int, const std::string&) override {}
    void ShowDataCount(int, int, bool) override {}
    // No file is ever chosen and the out string stays as it was, so file-picking paths take their
    // cancel branch.
    bool ChooseFile(bool, const std::string&, const std::string&, const std::string&, std::string&) override {
        return false;
    }
    bool IsForwardingOn() override { return false; }
    // Follows IsForwardingOn, so a test that turns forwarding on by overriding that one method
    // also gets values requested.
    bool WantsForwardValues() override { return IsForwardingOn(); }
    std::vector<int> MaximumPlaces() override { return {}; }
    void QueueForwardValues(const float*, int) override {}
    void BroadcastPacket(int, std::int32_t) override {}
    void StartForwardSender(int) override {}
    void StopForwardSender() override {}
    bool HasSpectrumGraph() override { return false; }
    void FeedSpectrum(int, const std::vector<std::vector<float>>&, bool) override {}
    void PassSpectrumRunParams() override {}
    void RefreshSpectrumViews() override {}
    std::vector<std::string> GetVirtualChannelFormulas() override { return {}; }
    float GetTestLevel(int) override { return 0.0f; }
    void ShowProgressStep(int, const std::string&) override {}
    void CloseProgress() override {}
};

// GetComm and GetProjectState stay for the test to give.
struct FakeCaseSearchHost : CaseSearchHost {
    // Unlike the other fakes, this one is not silent. It calls platform::MessageBox under the
    // application title and returns its answer.
    int ShowMessage(const std::string& text, platform::UINT flags) override {
        return platform::MessageBox(text, g_strAppTitle, flags);
    }
    void SetStatusText(const std::string&) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // Writes to the log file only while the global debug flag is set. Otherwise the text is
    // dropped.
    void Log(const std::string& logName, const std::string& text) override {
        if (g_bOutDebugInfo)
            ::WriteLogFile(logName, text);
    }
    void CloseProject(bool) override {}
    void SetProjectState(int) override {}
    void ClearAppendingFlag() override {}
    int GetFrameMode() override { return 0; }
    // The interface counts as networked and ready, so search paths that need the network go ahead.
    bool IsNetworkInterface() override { return true; }
    bool IsNetworkReady() override { return true; }
    // Stops through the connection the test gives via GetComm.
    int StopAcquisition() override { return StopCaseAcquisition(GetComm()); }
    void SetCasesFound(int) override {}
    void SetBalanceValid(int) override {}
    void SetReadingChannelInfo(bool) override {}
    // Without a connection nothing is sent and 0 is returned. Otherwise the connection's own
    // result is passed on.
    int DownloadChannelParams(const std::vector<int>& channels) override {
        CCommBase* comm = GetComm();
        return comm ? comm->SetChannelParams(channels) : 0;
    }
    void CorrectAllChannels() override {}
    // Reads the global channel table, so a test steers channel types by filling that table.
    int GetAcqChannelTypeID(int channel) override { return g_ChanInfo.GetAcqChannelTypeID(channel); }
    void UpdateLeadTestOffer() override {}
    void CheckStrainReference() override {}
    void RefreshTestGrids() override {}
    void RefreshLinkedCaseIps(const std::vector<std::string>&) override {}
    // Reads the global version, so tests set the global rather than overriding this method.
    int GetCaseVersion() override { return g_nPriCaseVersion; }
    void RefreshChannelParamBar() override {}
    void ResetAllViews() override {}
    // Reports the bar as recreated with 1.
    int RecreateSampleParamBar() override { return 1; }
    void ShowEventSamplingOption() override {}
    void PassParamsToGraphInterface(bool) override {}
    void RepaintFrame() override {}
    bool IsRemoteRequest() override { return false; }
    void SetRemoteRequest(bool) override {}
    bool IsForwardingOn() override { return false; }
    void BroadcastPacket(int, const std::vector<std::uint8_t>&) override {}
    void NotifyCalibratorCasesChanged() override {}
    void SendKelvaneReply(int) override {}
    void ReleaseCaseOpMutex() override {}
    // Really sleeps for the full time, so a test that reaches this waits.
    void Sleep(std::uint32_t milliseconds) override { platform::Sleep(milliseconds); }
};

// GetComm stays for the test to give.
struct FakeCaseConnectionsHost : CaseConnectionsHost {
    bool IsNetworkInterface() override { return true; }
    bool HasStatusBar() override { return true; }
    void SetStatusText(const std::string&) override {}
    void AddToConnectionWindow(const std::string&) override {}
    void UpdateConnectionWindow() override {}
    bool IsModuleInfoVisible() override { return false; }
    void SetModuleInfoText(const std::string&) override {}
    // An empty case table, so nothing is listed as connected through this host.
    std::vector<CaseTableRecord> GetCaseTable() override { return {}; }
    void SetCasesFound(int) override {}
    void SetDeviceConnected(int) override {}
};

// GetConnectedCount, GetProjectState, DetectCases and Now stay for the test to give.
struct FakeFrameTimersHost : FrameTimersHost {
    bool HasStatusBar() override { return true; }
    void SetStatusText(const std::string&) override {}
    void KillTimer(int) override {}
    void ShowMessage(const std::string&, platform::UINT) override {}
    // Reads the global timeout on each call, so a test can change it between calls.
    int GetAutoDetectTimeout() override { return g_nAutoDetectCaseOutTime; }
};
