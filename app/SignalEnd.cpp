// Ending on a desktop's end signals.
#include "app/SignalEnd.h"

#include "acquisition/LeadWireSelfTest.h"
#include "acquisition/SamplingControl.h"
#include "app/MainFrame.h"
#include "model/RunFlags.h"
#include "platform/qt/QtEndSignals.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace {
// How often the end looks whether the run has ended.
constexpr int kRunEndPollMs = 100;
// How long a box has to go after its Esc key before it is closed.
constexpr qint64 kBoxAnswerMs = 1000;
} // namespace

CSignalEnd::CSignalEnd(std::function<CMainFrame*()> frame, std::function<void()> ended, QObject* parent)
    : QObject(parent), m_frame(std::move(frame)), m_ended(std::move(ended)),
      m_pSignals(new platform::QtEndSignals([this](int) { OnSignal(); }, this)), m_pWait(new QTimer(this)) {
    m_pWait->setInterval(kRunEndPollMs);
    connect(m_pWait, &QTimer::timeout, this, [this] { CloseWhenIdle(); });
}

void CSignalEnd::OnSignal() {
    // A further signal while the run ends changes nothing.
    if (m_bEnding)
        return;
    m_bEnding = true;
    if (!CloseWhenIdle())
        m_pWait->start();
}

void CSignalEnd::StopRun(CMainFrame& frame) {
    CSamplingControl& sampling = frame.GetSampling();
    if (m_bStoppedRun || !IsRunActive() || sampling.IsBalanceRunning())
        return;
    m_bStoppedRun = true;
    sampling.StopRun();
}

bool CSignalEnd::CloseWhenIdle() {
    CMainFrame* frame = m_frame();
    if (frame != nullptr)
        StopRun(*frame);
    if (AnswerOpenBox() || frame == nullptr)
        return false;
    const CSamplingControl& sampling = frame->GetSampling();
    // The run's end counts its project once its thread has ended.
    const bool busy = IsRunActive() || sampling.IsWorkerRunning() ||
                      (m_bStoppedRun && sampling.m_bCanStartSample.load() == 0) ||
                      frame->GetLeadWireTest().IsBusy();
    if (busy || !frame->close())
        return false;
    m_pWait->stop();
    if (m_ended)
        m_ended();
    return true;
}

bool CSignalEnd::AnswerOpenBox() {
    // A box waiting for the user is answered as its Esc key answers it (a
    // question's No or Cancel), so that what asked goes on its careful way
    // before the frame closes; a box the key does not close is closed.
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr)
        return false;
    if (box != m_pAnsweredBox) {
        m_pAnsweredBox = box;
        m_answeredAt.start();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    } else if (m_answeredAt.elapsed() < kBoxAnswerMs) {
        // The key's button may still be on its way.
    } else if (auto* dialog = qobject_cast<QDialog*>(box)) {
        dialog->reject();
    } else {
        box->close();
    }
    return true;
}
