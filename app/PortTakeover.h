// The program's listening ports (the cases', the remote clients') that
// another program holds at the start, such as one running on another
// program folder: the start says so in a box and in the status bar, and
// the ports are tried again every second and taken up once they are free,
// so that the cases connect and a run can start without a restart.
#pragma once

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class CMainFrame;
class QTimer;

class CPortTakeover : public QObject {
public:
    // Looks at the frame's servers once they are made; a child of the frame.
    explicit CPortTakeover(CMainFrame& frame);

    // The ports the program cannot listen on yet.
    std::vector<std::uint16_t> GetTakenPorts() const;

private:
    // Tries every port not yet listened on again; the ones still taken.
    std::vector<std::uint16_t> ListenAgain();
    void OnRetry();

    CMainFrame& m_frame;
    QTimer* m_pRetry = nullptr;
};

// "5001（机箱连接）、2501（远程控制）": the ports with what each serves.
std::string TakenPortsText(const std::vector<std::uint16_t>& ports);
