// Connected controllers, re-connect and the module information text.
#include "acquisition/CaseConnections.h"

#include "acquisition/CommBase.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

void CCaseConnections::OnCaseLinkWaiting() {
    if (m_pHost->IsNetworkInterface() && m_pHost->HasStatusBar())
        m_pHost->SetStatusText("正在等待设备连接......");
}

// Removing the address before appending it keeps each address listed once, and a case that
// connects again moves to the end of the list.
void CCaseConnections::OnCaseLinkConnected(const std::string& address) {
    m_pHost->SetStatusText("IP: " + address + " 已建立连接");
    m_pHost->AddToConnectionWindow(address);
    RemoveConnectedAddress(address);
    m_ConnectedAddresses.push_back(address);
    // A case that connects again after the frame dropped the connections
    // brings no new count from the driver; it is connected all the same.
    m_nConnectionCount = std::max(m_nConnectionCount, static_cast<std::int32_t>(m_ConnectedAddresses.size()));
    UpdateDeviceConnected();
    RefreshModuleInfo();
}

// The driver's count is kept as given. Addresses are pruned only when it falls below the number
// held, and then only those with no record in the case table go: with three addresses, a count of
// 2 and one address unknown to the table, two remain.
void CCaseConnections::OnCaseLinkCount(int count) {
    m_nConnectionCount = count;
    if (count >= static_cast<int>(m_ConnectedAddresses.size()))
        return;
    const std::vector<CaseTableRecord> table = m_pHost->GetCaseTable();
    std::erase_if(m_ConnectedAddresses, [&table](const std::string& address) {
        return std::none_of(table.begin(), table.end(),
                            [&address](const CaseTableRecord& r) { return r.strAddress == address; });
    });
    UpdateDeviceConnected();
    RefreshModuleInfo();
}

void CCaseConnections::UpdateDeviceConnected() {
    // The frame's connected flag is 1 while any address is held, whatever the count says.
    m_pHost->SetDeviceConnected(m_ConnectedAddresses.empty() ? 0 : 1);
}

void CCaseConnections::RemoveConnectedAddress(const std::string& address) {
    const auto it = std::find(m_ConnectedAddresses.begin(), m_ConnectedAddresses.end(), address);
    if (it != m_ConnectedAddresses.end())
        m_ConnectedAddresses.erase(it);
}

// The count and the case-found flag are reset after the driver drops every connection, and the
// module text is emptied only when its window shows.
void CCaseConnections::OnReconnectCases() {
    FreeCaseList();
    if (CCommBase* comm = m_pHost->GetComm())
        comm->DisconnectAll();
    m_pHost->UpdateConnectionWindow();
    m_pHost->SetStatusText("正在更新网络连接......");
    m_nConnectionCount = 0;
    m_pHost->SetCasesFound(0);
    UpdateDeviceConnected();
    if (m_pHost->IsModuleInfoVisible())
        m_pHost->SetModuleInfoText("");
}

void CCaseConnections::RefreshModuleInfo() {
    m_pHost->SetModuleInfoText(BuildModuleInfoText());
}

std::string CCaseConnections::BuildModuleInfoText() {
    const std::vector<CaseTableRecord> table = m_pHost->GetCaseTable();
    // In case order, whatever order the cases connected in; an address the
    // driver has no case for yet goes last.
    struct Line {
        int nCaseNo;
        // The pointers reach into m_ConnectedAddresses and the local table copy, so they are valid
        // only within this call.
        const std::string* pAddress;
        const CaseTableRecord* pRecord;
    };
    std::vector<Line> lines;
    for (const std::string& address : m_ConnectedAddresses) {
        const auto record = std::find_if(table.begin(), table.end(),
                                         [&](const CaseTableRecord& r) { return r.strAddress == address; });
        const bool known = record != table.end();
        // INT32_MAX sorts an unknown address after every known case, and the stable sort keeps
        // connection order among equal numbers.
        lines.push_back({known ? record->nCaseNo : INT32_MAX, &address, known ? &*record : nullptr});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.nCaseNo < b.nCaseNo; });
    std::string text;
    for (const Line& entry : lines) {
        text += "IP: " + *entry.pAddress;
        if (const CaseTableRecord* record = entry.pRecord) {
            char line[64];
            // Case numbers print one-based in two digits: case 0 shows as "机箱: 01".
            std::snprintf(line, sizeof line, "  机箱: %02d", record->nCaseNo + 1);
            text += line;
            // Until the case search has found its modules, a case names none.
            if (record->nModules > 0)
                text += "  模块:";
            // At most eight slots are printed, each one-based, so slot 3 shows as " 04".
            for (int k = 0; k < record->nModules && k < 8; ++k) {
                std::snprintf(line, sizeof line, " %02d", record->nModuleSlot[k] + 1);
                text += line;
            }
        }
        text += "\r\n";
    }
    return text;
}

// A null alert does nothing, and a visible alert asked to keep its list is left alone. A hidden
// alert slides in only for a non-empty list, yet its list is replaced even when empty.
void OnModuleFault(IModuleFaultAlert* alert, const std::vector<DeadLinkEntry>& modules, bool keep) {
    if (!alert)
        return;
    const bool visible = alert->IsVisible();
    if (keep && visible)
        return;
    if (!visible && !modules.empty())
        alert->SlideIn();
    alert->SetModuleList(modules);
}
