// The case search command: the stop check, the search through the
// communication object, the report of the found units, the channel
// information read and the set-up of the channel tables that follows.
#include "acquisition/CaseSearch.h"

#include "acquisition/CaseLink.h"
#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/CommBase.h"
#include "acquisition/NetCaseDriver.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/DebugLogFiles.h"
#include "model/RunFlags.h"
#include "model/ValueConversion.h"
#include "platform/DebugLog.h"
#include "platform/MessageBox.h"
#include "platform/Time.h"

#include <cstdio>

// Runs the search for acquisition cases, whether the user or a client asks for it. OnDetectCase
// refuses while a run is active, closes an open project, stops acquisition through
// CheckNetworkModule and calls RunSearch. RunSearch has the communication object find the cases
// and then reads their channel information. When cases were found, ApplyFoundCases sets each
// channel's measure kind, corrects and counts the channels, rebuilds bars and views, and sends
// channel parameters when m_bSendParamsAfterSearch allows; ReportCaseList then forwards the unit
// list to a remote requester. State is shared through the global case and channel tables,
// g_bLinkBusy, the link watch flag and the host; StopCaseAcquisition clears the busy flag even
// without a communication object and returns 0 then.
int StopCaseAcquisition(CCommBase* comm) {
    const int result = comm ? comm->StopSampling() : 0;
    g_bLinkBusy = 0;
    return result;
}

// ---- Texts ---------------------------------------------------------------------

std::string NotFoundCasesText() {
    return std::string(
               "\n未找到机箱 ! \n\n请确定:\n     1. 当前接口类型是否正确，若不对请进行\"端口设置\"; \n     "
               "2. 连线是否正确可靠?") +
           "\n     3. 以太网参数是否正确，若不对请进行\"网络设置\";" +
           "\n     4. 设备IP在网络中是否有冲突，若有请重新设置。";
}

// Each unit value is case number times 8 plus module, both counted from 0, so unit 10 prints as
// "02-03  ". A line break starts each new case, including the first because previousCase begins at
// -1. Units of one case must be adjacent to share a line.
std::string FoundCasesText(const std::int32_t* units, int count) {
    std::string text;
    int previousCase = -1;
    for (int i = 0; i < count; ++i) {
        const int caseNo = units[i] / 8 + 1;
        if (caseNo != previousCase)
            text += "\n";
        previousCase = caseNo;
        char unit[32];
        std::snprintf(unit, sizeof unit, "%02d-%02d  ", caseNo, units[i] % 8 + 1);
        text += unit;
    }
    return text;
}

// True only for a valid, present strain channel that is also listed in g_ChannelList.
bool IsOnlineStrainChannel(int channel) {
    if (!IsValidChannelId(channel) || !g_ChannelState[channel].bPresent ||
        g_ChannelParams[channel].nMeasureType != MEASURE_STRAIN)
        return false;
    for (int i = 0; i < g_nChannelCount; ++i) {
        if (g_ChannelList[i] == channel)
            return true;
    }
    return false;
}

// Writes the count, then each unit, as 32-bit little-endian words whatever the host byte order: a
// count of 1 with unit 10 gives 01 00 00 00 0A 00 00 00.
std::vector<std::uint8_t> CaseListPayload(const std::int32_t* units, int count) {
    std::vector<std::uint8_t> payload;
    const auto put = [&payload](std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            payload.push_back(static_cast<std::uint8_t>(bits >> shift));
    };
    put(count);
    for (int i = 0; i < count; ++i)
        put(units[i]);
    return payload;
}

// ---- The command -----------------------------------------------------------------

void CCaseSearch::OnDetectCase() {
    // A search rebuilds the case and channel tables that a run is using.
    if (IsRunActive())
        return;
    // The project is closed only in states 2 and 3. A local user who cancels the question keeps
    // the project, and the search does not run.
    const int state = m_pHost->GetProjectState();
    if (state == 2 || state == 3) {
        // A client's search asks nothing, and leaves the windows the user has open.
        const bool remote = m_pHost->IsRemoteRequest();
        if (!remote &&
            m_pHost->ShowMessage(kCloseProjectQuestion, platform::MB_OKCANCEL | platform::MB_ICONQUESTION) ==
                platform::IDCANCEL)
            return;
        m_pHost->CloseProject(remote);
    }
    const std::string now = platform::FormatLogTimeStamp();
    m_pHost->Log("Sample", "");
    m_pHost->Log("Sample", "<检测机箱> " + now);
    m_pHost->Log("Detect", "启动检测机箱 " + now);
    // A failed stop has already shown its warning, so the search is abandoned without one.
    if (!CheckNetworkModule())
        return;
    // The flag argument does not change the search; FindCase runs it with its messages allowed.
    FindCase(1);
    m_pHost->NotifyCalibratorCasesChanged();
    // With no case found, the frame is marked as having none and the whole channel set-up is
    // skipped.
    if (g_nCaseCount < 1) {
        m_pHost->SetCasesFound(0);
        return;
    }
    ApplyFoundCases(false);
    m_pHost->Log("Detect", "查找机箱完成 " + platform::FormatLogTimeStamp());
}

int CCaseSearch::CheckNetworkModule() {
    if (!m_pHost->StopAcquisition()) {
        m_pHost->ShowMessage(kNetworkModuleError, platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    m_pHost->Sleep(200);
    return 1;
}

void CCaseSearch::FindCase(int flag) {
    RunSearch(false);
}

void CCaseSearch::FindCaseQuiet(int flag) {
    RunSearch(true);
}

void CCaseSearch::RunSearch(bool quiet) {
    const bool remote = m_pHost->IsRemoteRequest();
    m_pHost->BeginWaitCursor();
    m_pHost->SetStatusText("正在查找机箱...");
    m_pHost->ClearAppendingFlag();
    CCommBase* comm = m_pHost->GetComm();
    int found = 0;
    if (comm) {
        comm->ResetDevice();
        found = comm->FindCases();
    }
    // The transport rebuilt the tables when it found units; otherwise no
    // unit is online, whatever an earlier search left in them.
    if (found <= 0) {
        g_nCaseCount = 0;
        g_nChannelCount = 0;
    }
    // The per-module channel setting is taken from the case version before the channel information
    // is read.
    SetChannelsPerModule(m_pHost->GetCaseVersion());
    if (g_nCaseCount < 1) {
        const std::string text = NotFoundCasesText();
        // The not-found warning is left out for quiet searches, for remote requests and while
        // g_bCaseNumberConflict is set.
        if (!quiet && !g_bCaseNumberConflict.load() && !remote)
            m_pHost->ShowMessage(text, platform::MB_OK | platform::MB_ICONWARNING);
        m_pHost->SetStatusText("查找机箱结束!");
        m_pHost->EndWaitCursor();
        return;
    }
    const std::string now = platform::FormatLogTimeStamp();
    m_pHost->Log("Detect", "读取通道信息 " + now);
    m_pHost->Log("Sample", "<读取通道信息> " + now);
    ReadChannelInfo();
    const std::string list = FoundCasesText(g_CaseList, g_nCaseCount);
    // A quiet search never sends parameters afterwards. A remote search leaves
    // m_bSendParamsAfterSearch as it was. For a local user, No clears it and any other answer sets
    // it.
    if (quiet) {
        m_bSendParamsAfterSearch = 0;
    } else if (!remote) {
        const int answer =
            m_pHost->ShowMessage(kFoundCasesTitle + list, platform::MB_YESNO | platform::MB_ICONINFORMATION);
        m_bSendParamsAfterSearch = answer == platform::IDNO ? 0 : 1;
        if (m_bSendParamsAfterSearch)
            m_pHost->RepaintFrame();
    }
    m_pHost->SetStatusText("查找机箱结束!");
    m_pHost->EndWaitCursor();
    m_pHost->CheckStrainReference();
    m_pHost->RefreshTestGrids();
    if (comm)
        m_pHost->RefreshLinkedCaseIps(comm->GetLinkedCaseIps());
    m_pHost->Log("Detect", "检测机箱结束 " + platform::FormatLogTimeStamp());
}

void CCaseSearch::ReadChannelInfo() {
    // The link stays marked busy and its watch off for the whole read. Both flags are restored at
    // the end, whether or not a communication object exists.
    g_bLinkBusy = 1;
    g_bLinkWatchEnabled = 0;
    m_pHost->SetReadingChannelInfo(true);
    m_pHost->SetStatusText("正在读取通道信息...");
    m_pHost->BeginWaitCursor();
    CCommBase* comm = m_pHost->GetComm();
    if (comm) {
        comm->ReadChannelInfo();
        if (CCaseProtocol3* encoder = comm->GetProtocol()) {
            for (int slot = 0; slot < g_nCaseCount; ++slot) {
                // Coefficients are computed for every channel of every found unit. With 8 channels
                // per module, for example, unit 3 covers channels 24 to 31.
                for (int channel = 0; channel < CHANNELS_PER_MODULE; ++channel)
                    encoder->ComputeChannelCoefs(g_CaseList[slot] * CHANNELS_PER_MODULE + channel);
            }
        }
    }
    m_pHost->EndWaitCursor();
    m_pHost->SetStatusText("读取通道信息完成！");
    m_pHost->SetReadingChannelInfo(false);
    g_bLinkBusy = 0;
    g_bLinkWatchEnabled = 1;
}

int CCaseSearch::ApplyChannelKinds() {
    int count = 0;
    for (int i = 0; i < g_nChannelCount; ++i) {
        const int channel = g_ChannelList[i];
        if (!IsValidChannelId(channel))
            continue;
        ChannelParamRecord& param = g_ChannelParams[channel];
        ChannelStateRecord& state = g_ChannelState[channel];
        // Acquisition type 5 makes the channel pass-through and drops its compensation channel. A
        // channel left pass-through by an earlier search but no longer of that type goes back to
        // strain. The return value counts only the pass-through channels.
        if (m_pHost->GetAcqChannelTypeID(channel) == 5) {
            param.nMeasureType = MEASURE_PASS_THROUGH;
            state.nCompChannel = -1;
            ++count;
        } else if (param.nMeasureType == MEASURE_PASS_THROUGH) {
            param.nMeasureType = MEASURE_STRAIN;
            state.nCompChannel = -1;
        }
    }
    return count;
}

void CCaseSearch::SendChannelParams() {
    if (m_bSendParamsAfterSearch)
        SendChannelParamsOfType(-1);
}

// Type -1 takes every measure type, while pass-through and absent channels are never sent. Returns
// 0 without a download when no channel qualifies, otherwise the host's download result.
int CCaseSearch::SendChannelParamsOfType(int type) {
    std::vector<int> channels;
    for (int i = 0; i < g_nChannelCount; ++i) {
        const int channel = g_ChannelList[i];
        if (!IsValidChannelId(channel) || !g_ChannelState[channel].bPresent)
            continue;
        const int measureType = g_ChannelParams[channel].nMeasureType;
        if (measureType != MEASURE_PASS_THROUGH && (type == -1 || measureType == type))
            channels.push_back(channel);
    }
    if (channels.empty())
        return 0;
    return m_pHost->DownloadChannelParams(channels);
}

void CCaseSearch::ApplyFoundCases(bool detection) {
    m_pHost->BeginWaitCursor();
    // A detection only records that cases were searched. A search also marks the cases found,
    // invalidates the balance and reapplies the channel kinds before the channels are corrected.
    if (detection) {
        m_bCaseSearched = 1;
    } else {
        m_pHost->SetCasesFound(1);
        m_pHost->SetBalanceValid(0);
        ApplyChannelKinds();
    }
    m_pHost->CorrectAllChannels();
    // The strain count is taken after the kind changes and the correction, so it counts the final
    // types.
    g_nStrainChanCount = CountChannelsOfType(MEASURE_STRAIN);
    m_pHost->RefreshChannelParamBar();
    m_pHost->ResetAllViews();
    m_pHost->RecreateSampleParamBar();
    if (!detection) {
        if (g_bDigitalUsed)
            m_pHost->ShowEventSamplingOption();
        const std::string now = platform::FormatLogTimeStamp();
        m_pHost->Log("Detect", "查找完成设置 " + now);
        m_pHost->Log("Sample", "<设置通道信息> " + now);
    }
    CCommBase* comm = m_pHost->GetComm();
    if (comm && comm->GetProtocol())
        comm->GetProtocol()->SetCommandMode(0);
    SendChannelParams();
    // Resetting the flag to 1 after the send means the next ApplyFoundCases sends again, unless a
    // later search's answer clears it.
    m_bSendParamsAfterSearch = 1;
    for (int channel = 0; channel < MAX_CHANNEL_COUNT; ++channel)
        UpdateChannelScale(channel);
    m_pHost->PassParamsToGraphInterface(detection);
    if (!detection)
        m_pHost->UpdateLeadTestOffer();
    m_pHost->EndWaitCursor();
    ReportCaseList();
}

void CCaseSearch::ReportCaseList() {
    // Only a remote request with forwarding on gets the list. Clearing the remote flag afterwards
    // makes later searches behave as local ones and show their messages.
    if (!m_pHost->IsForwardingOn() || !m_pHost->IsRemoteRequest())
        return;
    m_pHost->BroadcastPacket(kCaseListPacketType, CaseListPayload(g_CaseList, g_nCaseCount));
    m_pHost->SetRemoteRequest(false);
}
