// Listening again on the ports another program held at the start.
#include "app/PortTakeover.h"

#include "acquisition/DataForwardServer.h"
#include "acquisition/NetComm.h"
#include "app/MainFrame.h"
#include "model/AppSettings.h"
#include "platform/MessageBox.h"

#include <QTimer>

namespace {

// The interval, in milliseconds, between retries; the timer that uses it exists only when a port
// was taken at construction.
constexpr int kRetryMs = 1000;

// Rebuilt from the current list each time that list changes, so the status bar names only the
// ports still taken.
std::string PortsStatusText(const std::vector<std::uint16_t>& ports) {
    return "网络端口" + TakenPortsText(ports) + "被其他程序占用，端口空闲后将自动开始监听……";
}

} // namespace

std::string TakenPortsText(const std::vector<std::uint16_t>& ports) {
    std::string text;
    for (const std::uint16_t port : ports) {
        // Any port other than the case port is labelled as the remote one, which matches the only
        // two ports GetTakenPorts can return.
        const char* use = port == CNetComm::kCasePort ? "机箱连接" : "远程控制";
        // The separator goes only between entries, because the first port finds the text empty; a
        // list with both ports reads "case（…）、remote（…）".
        text += (text.empty() ? "" : "、") + std::to_string(port) + "（" + use + "）";
    }
    return text;
}

// With nothing taken the constructor returns early and m_pRetry stays null; OnRetry runs only from
// that timer, so it never reaches the stop on a null pointer.
CPortTakeover::CPortTakeover(CMainFrame& frame) : QObject(&frame), m_frame(frame) {
    const std::vector<std::uint16_t> taken = GetTakenPorts();
    if (taken.empty())
        return;
    // Told once the program is up (a start-up notice), and kept in the
    // status bar until the ports are the program's.
    platform::MessageBox("网络端口" + TakenPortsText(taken) +
                             "已被其他程序占用（如另一程序目录中正在运行的本程序），暂时无法连接机箱" +
                             "或远程客户端。\n\n端口空闲后本程序将自动开始监听，无需重新启动。",
                         g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    m_frame.SetStatusText(QString::fromStdString(PortsStatusText(taken)));
    m_pRetry = new QTimer(this);
    connect(m_pRetry, &QTimer::timeout, this, [this] { OnRetry(); });
    m_pRetry->start(kRetryMs);
}

// A listen port of 0 marks a server that is not listening. Each such server adds its default port,
// the case port first, so equal states give equal vectors for OnRetry's comparison.
std::vector<std::uint16_t> CPortTakeover::GetTakenPorts() const {
    std::vector<std::uint16_t> taken;
    // When the frame's comm base is not a CNetComm there is no case listener, and no case port is
    // reported.
    if (auto* net = dynamic_cast<CNetComm*>(m_frame.GetCommBase());
        net && net->GetDriver().GetListenPort() == 0)
        taken.push_back(CNetComm::kCasePort);
    if (const CDataForwardServer* remote = m_frame.GetRemoteServer(); remote && remote->GetListenPort() == 0)
        taken.push_back(CDataForwardServer::kDefaultPort);
    return taken;
}

std::vector<std::uint16_t> CPortTakeover::ListenAgain() {
    if (auto* net = dynamic_cast<CNetComm*>(m_frame.GetCommBase());
        net && net->GetDriver().GetListenPort() == 0)
        net->SetOwner(m_frame.GetSafeHwnd());
    if (CDataForwardServer* remote = m_frame.GetRemoteServer(); remote && remote->GetListenPort() == 0)
        remote->StartListenThread();
    return GetTakenPorts();
}

void CPortTakeover::OnRetry() {
    // The list is read before the retry so that the status text is rewritten only when the set of
    // taken ports has changed.
    const std::vector<std::uint16_t> before = GetTakenPorts();
    const std::vector<std::uint16_t> taken = ListenAgain();
    if (taken == before)
        return;
    if (!taken.empty()) {
        m_frame.SetStatusText(QString::fromStdString(PortsStatusText(taken)));
        return;
    }
    // Once every port is listened on, the retries stop and the final status replaces the waiting
    // text.
    m_pRetry->stop();
    m_frame.SetStatusText(QString::fromStdString("网络端口已空闲，本程序已开始监听。"));
}
