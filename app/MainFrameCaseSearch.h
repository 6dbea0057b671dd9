// The main frame's acquisition shell: the case search and continue-test
// commands, the automatic detection and its timers, the connected
// controllers with the module information window, the module fault alert,
// the single-point display, the command states of the frame's rules and the pruning of its popups.
// It lives as a child object of the frame and reaches the frame only
// through its public operations.
#pragma once

#include "acquisition/CaseConnections.h"
#include "acquisition/CaseSearch.h"
#include "acquisition/FrameTimers.h"
#include "app/CommandStates.h"
#include "app/PrintParameters.h"

#include <QObject>

#include <functional>
#include <memory>

class CDlgModuleFaultAlert;
class CFaultReminder;
class CDlgModuleInfo;
class CDlgSinglePointMonitor;
class CModuleInfoPane;
class CMainFrame;
class QDialog;
class QDockWidget;
class QEvent;
class QMenu;
class QTimer;

class CMainFrameCaseSearch : public QObject {
    Q_OBJECT
public:
    // The state the frame keeps elsewhere (the sampling side, the spectrum
    // library); each has a harmless default until the frame provides it.
    struct Providers {
        std::function<bool()> canStartSample = [] { return true; };
        std::function<void(int)> setCasesFound;
        std::function<bool()> isRemoteRequest = [] { return false; };
        std::function<void(bool)> setRemoteRequest;
        std::function<void(FrameCommandState&)> completeCommandState;
        std::function<bool()> digitalLibraryLoaded = [] { return false; };
        // The sampling side's copy of the real-time saving flag.
        std::function<void(int)> setSaveRealtimeData;
    };

    explicit CMainFrameCaseSearch(CMainFrame& frame);
    ~CMainFrameCaseSearch() override;

    // Registers the commands, messages, popup pruning and timer 100 on the frame.
    void Install();
    Providers& GetProviders() { return m_providers; }

    CCaseSearch& GetSearch() { return m_search; }
    CCaseConnections& GetConnections() { return m_connections; }
    CFrameTimers& GetTimers() { return m_timers; }
    // Starts the automatic case search (timer 111, one tick a second).
    void StartAutoDetect();
    bool IsTimerActive(int id) const;
    // One tick of a frame timer, as its QTimer would run it.
    void OnTimer(int id);

    FrameCommandState CollectCommandState() const;
    void PruneMenu(QMenu* menu);
    CDlgModuleInfo* GetModuleInfoWindow() const { return m_pModuleInfo; }
    CModuleInfoPane* GetModuleInfoScroll() const { return m_pModuleInfoScroll; }
    // The pane that holds it: shown while the module-window flag is set and
    // there are lines to show.
    QDockWidget* GetModuleInfoPane() const { return m_pModuleInfoPane; }
    void ShowModuleInfoPane();
    // The window's lines, joined by "\n".
    QString GetModuleInfoText() const;
    CDlgModuleFaultAlert* GetFaultAlertWindow() const { return m_pFaultAlert; }
    // Built with the frame and hidden: this program starts no single-point
    // monitoring, so nothing shows it.
    CDlgSinglePointMonitor* GetSinglePointMonitorWindow() const { return m_pSinglePointMonitor; }
    int m_bModuleWindowFlag = 0;
    PagingFlags m_ChannelBarPaging;
    PagingFlags m_TablePaging;
    int m_nStyle = 2;
    int m_nSaveRealtimeData = 1;
    PrintParameters m_PrintParams;

private:
    class SearchHost;
    class ConnectionsHost;
    class TimersHost;

    void RegisterCommands();
    void RegisterMessages();
    void CreateWindows();
    // Sets and saves the user's choice to see the module information.
    void SetModuleWindowFlag(int flag);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ApplyStyle(int style);
    void OnToggleSpectrum();
    void OnPageSetup();

    CMainFrame& m_frame;
    Providers m_providers;
    std::unique_ptr<SearchHost> m_pSearchHost;
    std::unique_ptr<ConnectionsHost> m_pConnectionsHost;
    std::unique_ptr<TimersHost> m_pTimersHost;
    CCaseSearch m_search;
    CCaseConnections m_connections;
    CFrameTimers m_timers;
    QTimer* m_pWaitTimer = nullptr;
    QTimer* m_pDetectTimer = nullptr;
    CDlgModuleInfo* m_pModuleInfo = nullptr;
    CModuleInfoPane* m_pModuleInfoScroll = nullptr;
    QDockWidget* m_pModuleInfoPane = nullptr;
    CDlgModuleFaultAlert* m_pFaultAlert = nullptr;
    CFaultReminder* m_pFaultReminder = nullptr;
    CDlgSinglePointMonitor* m_pSinglePointMonitor = nullptr;
};

// The frame's one-line hookup: creates the shell as the frame's child and installs it.
CMainFrameCaseSearch* InstallCaseSearch(CMainFrame& frame);
