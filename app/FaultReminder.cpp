// The module-fault reminder's reports and its quiet time after a confirmation.
#include "app/FaultReminder.h"

#include "panels/links/DlgModuleFaultAlert.h"

#include <QTimer>

#include <algorithm>

CFaultReminder::CFaultReminder(CDlgModuleFaultAlert& window, QObject* parent)
    : QObject(parent), m_window(window), m_pQuiet(new QTimer(this)) {
    m_pQuiet->setSingleShot(true);
    // A coarse timer may end up to a twentieth early: the text promises whole seconds.
    m_pQuiet->setTimerType(Qt::PreciseTimer);
    connect(m_pQuiet, &QTimer::timeout, this, [this] { EndQuiet(); });
}

void CFaultReminder::OnReport(const std::vector<DeadLinkEntry>& modules, bool keep) {
    m_modules = modules;
    if (!IsQuiet())
        OnModuleFault(this, modules, keep);
}

void CFaultReminder::BeginQuiet(int seconds) {
    m_pQuiet->start(std::max(seconds, 0) * 1000);
}

bool CFaultReminder::IsQuiet() const {
    return m_pQuiet->isActive();
}

void CFaultReminder::EndQuiet() {
    // Nothing faulty any more: nothing to remind of.
    if (!m_modules.empty())
        OnModuleFault(this, m_modules, false);
}

bool CFaultReminder::IsVisible() {
    return m_window.isVisible();
}

void CFaultReminder::SlideIn() {
    m_window.SlideIn();
}

void CFaultReminder::SetModuleList(const std::vector<DeadLinkEntry>& modules) {
    std::vector<FaultModuleEntry> entries;
    for (const DeadLinkEntry& entry : modules)
        entries.push_back({entry.nCaseNo, entry.strAddress});
    m_window.SetModuleList(entries);
}
