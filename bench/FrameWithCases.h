// The whole program started in a scratch folder with its simulated cases
// linked, and the continuous run its benchmarks measure, for the benchmarks
// that drive the main frame against simulated cases.
#pragma once

#include "BenchFrame.h"
#include "SimulatedCases.h"

#include "ShellTestSupport.h"

#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/NetComm.h"
#include "acquisition/SamplingControl.h"
#include "app/MainFrame.h"
#include "model/SampleSettings.h"
#include "panels/bars/SampleParamBar.h"

#include <memory>
#include <string>

namespace bench {

// Names what failed; false.
inline bool Fail(std::string& error, const char* text) {
    error = text;
    return false;
}

// Waits (delivering messages) until the frame's run and its sampling thread have ended.
inline bool WaitRunEnded(CMainFrame& frame, int milliseconds) {
    CSamplingControl& sampling = frame.GetSampling();
    return ProcessEventsUntil([&] { return !IsRunActive() && !sampling.IsThreadRunning(); }, milliseconds);
}

// Starts the frame with forwarding on and the cases (of modules each, at
// rate) linked to it; the error names what failed.
inline bool StartFrameWithCases(ShellScratch& scratch, std::unique_ptr<CQV7411N_NewFrameApp>& app,
                                CMainFrame*& frame, SimulatedCases& simulators, int cases, int modules,
                                double rate, std::string& error) {
    ResetProgramTables();
    scratch.WriteSettingsFile("[System]\nADBASE=20000\nDigitalUsed=0\nOutControlEnable=1\n");
    WriteCaseMap(scratch.ProgramFolder(), cases); // where the frame's links read it
    g_ChanInfo.SetParamFileName(scratch.File("chaninfo.ini"));
    app = std::make_unique<CQV7411N_NewFrameApp>(scratch.ProgramFolder());
    if (!app->InitInstance())
        return Fail(error, "the frame did not start");
    frame = app->GetMainFrame();
    auto* net = dynamic_cast<CNetComm*>(frame->GetCommBase());
    if (net == nullptr || !simulators.Start(cases, modules, rate, net->GetDriver().GetListenPort()))
        return Fail(error, "the simulated cases could not be started");
    if (!ProcessEventsUntil([&] { return net->GetDriver().GetLinkCount() == cases; }, 20000))
        return Fail(error, "not every simulated case linked");
    return true;
}

// The frame's next run is continuous at rate, with no set count, as the
// sampling bar shows it.
inline void SetContinuousRun(CMainFrame& frame, double rate) {
    SampleSettings settings = frame.GetProjectState().m_SampleSettings;
    settings.nSampleMode = SAMPLE_MODE_CONTINUOUS;
    settings.nSampleInterval = 1;
    settings.bSetTimerCount = 0;
    settings.fSampleFreq = static_cast<float>(rate);
    frame.GetProjectState().m_SampleSettings = settings;
    frame.GetSampleParamBar()->SetSampleSettings(settings);
    frame.GetSampleParamBar()->InitControls();
}

} // namespace bench
