// Ending on a desktop's end signals.
#include "app/SignalEnd.h"

#include "acquisition/LeadWireSelfTest.h"
#include "acquisition/SamplingControl.h"
#include "app/MainFrame.h"
#include "model/RunFlags.h"
#include "platform/qt/QtEndSignals.h"

#include <QTimer>

namespace {
// How often the end looks whether the run has ended.
constexpr int kRunEndPollMs = 100;
} // namespace

CSignalEnd::CSignalEnd(CMainFrame& frame, std::function<void()> ended, QObject* parent)
    : QObject(parent), m_frame(frame), m_ended(std::move(ended)),
      m_pSignals(new platform::QtEndSignals([this](int) { OnSignal(); }, this)), m_pWait(new QTimer(this)) {
    m_pWait->setInterval(kRunEndPollMs);
    connect(m_pWait, &QTimer::timeout, this, [this] { CloseWhenIdle(); });
}

void CSignalEnd::OnSignal() {
    // A further signal while the run ends changes nothing.
    if (m_bEnding)
        return;
    m_bEnding = true;
    CSamplingControl& sampling = m_frame.GetSampling();
    // Nobody attends the end: the stop asks for no rights code.
    if (IsRunActive() && !sampling.IsBalanceRunning()) {
        m_bStoppedRun = true;
        sampling.StopRun();
    }
    if (!CloseWhenIdle())
        m_pWait->start();
}

bool CSignalEnd::CloseWhenIdle() {
    const CSamplingControl& sampling = m_frame.GetSampling();
    // The run's end counts its project once its thread has ended.
    const bool busy = IsRunActive() || sampling.IsWorkerRunning() ||
                      (m_bStoppedRun && sampling.m_bCanStartSample.load() == 0) ||
                      m_frame.GetLeadWireTest().IsBusy();
    if (busy || !m_frame.close())
        return false;
    m_pWait->stop();
    if (m_ended)
        m_ended();
    return true;
}
