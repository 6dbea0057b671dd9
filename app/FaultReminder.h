// The module-fault reminder as the frame drives it: the watchdog's reports
// reach the window, except within the quiet time the user confirmed, at
// whose end the modules still faulty are reminded of again.
#pragma once

#include "acquisition/CaseConnections.h"
#include "acquisition/NetCaseDriver.h"

#include <QObject>

#include <vector>

class CDlgModuleFaultAlert;
class QTimer;

class CFaultReminder : public QObject, public IModuleFaultAlert {
public:
    CFaultReminder(CDlgModuleFaultAlert& window, QObject* parent);

    // A report of the faulty modules; keep: a shown list stays.
    void OnReport(const std::vector<DeadLinkEntry>& modules, bool keep);
    // "确认": no reminder for that many seconds.
    void BeginQuiet(int seconds);
    bool IsQuiet() const;

    bool IsVisible() override;
    void SlideIn() override;
    void SetModuleList(const std::vector<DeadLinkEntry>& modules) override;

private:
    void EndQuiet();

    CDlgModuleFaultAlert& m_window;
    QTimer* m_pQuiet = nullptr;
    // The latest report: the watchdog reports only changes, so these are
    // the modules faulty now.
    std::vector<DeadLinkEntry> m_modules;
};
