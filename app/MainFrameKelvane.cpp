// The main frame's side of the calibrator link: the server the calibrator
// connects to, the frame's actions for its commands, the link runs' sets
// handed back as readings, and the command that starts the calibrator.
// Ahead of any Qt header, which defines "slots" as a macro that the data-file headers use as a name.
#include "acquisition/SamplingControl.h"

#include "app/MainFrame.h"

#include "acquisition/ChanInfoWrapper.h"
#include "acquisition/CommBase.h"
#include "acquisition/NetComm.h"
#include "app/KelvaneLink.h"
#include "libs/transfer/ProgrammedLink.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/ChannelRecords.h"
#include "model/InstrumentIni.h"
#include "model/ProjectState.h"
#include "model/RunFlags.h"
#include "model/SampleSettings.h"
#include "model/ValueConversion.h"
#include "panels/bars/SampleParamBar.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "project/ProjectHandler.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace sampling_msg;

// The command id under which InstallKelvaneLink registers OnStartKelvane; the same number ends the
// control menu's item list in CreateMenus, so the menu item runs this command.
constexpr int ID_START_KELVANE = 32948;
// The port passed to CreateServer for the server the calibrator connects to.
constexpr int kKelvanePort = 8001;
// Passed to RegisterWindowMessage. The id it returns is both the message the server is attached to
// and the one the frame hands to the link's OnCommand.
constexpr const char* kKelvaneMessageName = "{95C1BBB1-B11A-4E56-AC44-D5305CB41E20}";
// Joined to the program folder. OnStartKelvane checks that this path is a regular file before it
// starts it.
constexpr const char* kKelvaneProgram = "Kelvane";
// Used as both the folder name and the file stem, giving Projects/<name>/<name>.dap under the
// program folder.
constexpr const char* kCalibrationProject = "Calibrate";

// Linear search of the first g_nChannelCount entries of g_ChannelList. The bound is capped at
// MAX_CHANNEL_COUNT, so a larger count never reads past the list. A count of zero or less finds
// nothing.
bool IsOnlineChannel(int channel) {
    for (int i = 0; i < g_nChannelCount && i < MAX_CHANNEL_COUNT; ++i)
        if (g_ChannelList[i] == channel)
            return true;
    return false;
}

} // namespace

// Answers the link's requests through the frame's sampling, instrument file and channel globals,
// and handles the zero-set and sample-set messages. It holds a reference to the frame, which owns
// it through m_pKelvaneHost.
class CKelvaneFrameHost : public KelvaneLinkHost {
public:
    explicit CKelvaneFrameHost(CMainFrame& frame) : m_frame(frame) {}

    // The packet is dropped when the programmed-strain mode is off, no server exists or the packet
    // is empty. Its size is passed as an int.
    void SendLinkPacket(const std::vector<std::uint8_t>& packet) override {
        CProgrammedServer* server = m_frame.GetKelvaneServer();
        if (!g_bProgrammedStrain || server == nullptr || packet.empty())
            return;
        server->SendNetworkCommand(reinterpret_cast<const char*>(packet.data()),
                                   static_cast<int>(packet.size()));
    }
    // Copies the controller table as raw bytes and reports its row count; an empty table gives
    // count 0 and no bytes. The copy is skipped for an empty table, where data() may be null.
    std::vector<std::uint8_t> ControllerRecords(std::int32_t& count) override {
        const std::vector<ControllerRecord> table = m_frame.ControllerTable();
        std::vector<std::uint8_t> bytes(table.size() * sizeof(ControllerRecord));
        if (!table.empty())
            std::memcpy(bytes.data(), table.data(), bytes.size());
        count = static_cast<std::int32_t>(table.size());
        return bytes;
    }
    // Gives one 16-float entry per full-value code in the instrument file, each holding the
    // coefficients of the module's kKelvaneChannelSlots channels from its first channel. A record
    // with no first channel, or a negative code count, gives an empty list.
    std::vector<std::array<float, 16>> ChannelInfoValues(const KelvaneRecord& record) override {
        const int first = KelvaneModuleFirstChannel(record);
        if (first < 0)
            return {};
        CInstrumentIni ini;
        ini.SetFilePath(m_frame.m_strInstrumentFile);
        std::vector<std::array<float, 16>> entries(
            static_cast<std::size_t>(std::max(0, ini.GetFullValueCount())));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int code = ini.GetFullValueCode(static_cast<int>(i));
            for (int ch = 0; ch < kKelvaneChannelSlots; ++ch)
                entries[i][static_cast<std::size_t>(ch)] = g_ChanInfo.GetChannelFullCoief(first + ch, code);
        }
        return entries;
    }
    // Refused while a run is active. The calibration settings are applied first, so the run starts
    // with the highest rate in continuous mode; the project and storage period are set up before
    // the link sampling starts.
    bool StartCalibrationSampling() override {
        if (::IsRunActive())
            return false;
        UseCalibrationSettings();
        // Each online channel gets a zero entry, which is what lets OnZeroSet record that
        // channel's zero later.
        for (int i = 0; i < g_nChannelCount && i < MAX_CHANNEL_COUNT; ++i)
            m_zeros[g_ChannelList[i]] = 0.0f;
        // The calibration's data go to a project of their own.
        const std::string name = kCalibrationProject;
        const std::string folder = m_frame.m_strProgramFolder + "/Projects";
        // The folder is created before PrepareProject is given a path inside it.
        platform::CreateFolder(folder);
        m_frame.GetProjectHandler().PrepareProject(folder + "/" + name + "/" + name + ".dap", false);
        g_bPerCaseFiles = 1;
        // A calibration run stores as a continuous run does, and the
        // storage rule splits it alike, counting from its own start.
        m_frame.StartStoragePeriod();
        return m_frame.GetSampling().StartLinkSampling();
    }
    bool StartZeroRun() override { return m_frame.GetSampling().StartLinkZeroAcquisition(); }
    bool IsLinkSamplingRunning() override { return m_frame.GetSampling().IsLinkSamplingRunning(); }
    // A link run is ended by clearing g_bSampling, so its loop finishes and posts kLinkRunEnded.
    // Any other active run takes the normal stop; with neither, nothing happens.
    void StopSampling() override {
        CSamplingControl& sampling = m_frame.GetSampling();
        if (sampling.IsLinkRunRunning())
            g_bSampling = 0; // the link run ends its loop and reports the end
        else if (::IsRunActive())
            sampling.OnStopSample();
    }
    void SetReadingEvent() override { m_frame.GetSampling().SetLinkSampleEvent(); }
    void ResetReadingEvent() override { m_frame.GetSampling().ResetLinkSampleEvent(); }
    // operator[] adds the channel even when it is not online, so OnZeroSet will accept it.
    void SelectChannel(int channel) override { m_zeros[channel] = 0.0f; }
    // Only the module's online channels take the record, and they are downloaded together in one
    // call. When none are online, nothing is downloaded.
    void ApplyRecord(const KelvaneRecord& record) override {
        const int first = KelvaneModuleFirstChannel(record);
        if (first < 0)
            return;
        std::vector<int> channels;
        for (int id = first; id < first + kKelvaneChannelSlots; ++id) {
            if (!IsOnlineChannel(id))
                continue;
            ApplyRecordToChannel(record, id);
            channels.push_back(id);
        }
        if (!channels.empty())
            m_frame.GetSampling().DownloadChannelParams(channels);
    }
    bool IsKnownChannel(int channel) override { return IsOnlineChannel(channel); }
    void SendChannelOutput(int channel, std::int32_t value) override {
        if (CCommBase* comm = m_frame.GetCommBase())
            comm->SendCorrectionCoef(channel, 0, FrequencyLevel(), value);
    }
    // Qt's single shot with the frame as context runs the action once on the frame's thread, and
    // drops it if the frame is destroyed first.
    void After(int milliseconds, std::function<void()> action) override {
        QTimer::singleShot(milliseconds, &m_frame, std::move(action));
    }

    // A zero set of the link's zero run: the zeros, then the selected
    // channel's reading when it is balanced.
    platform::LRESULT OnZeroSet(CKelvaneLink& link) {
        CSamplingControl& sampling = m_frame.GetSampling();
        // The zeros are computed from the link set before nZero is read below, so the value read
        // is this set's zero.
        sampling.ComputeZeroValues(sampling.GetLinkSet());
        const int channel = link.SelectedChannel();
        // Returns 1 (handled) in every case. A channel outside the range, or one not in m_zeros,
        // gets no reply.
        if (channel < 0 || channel >= MAX_CHANNEL_COUNT || m_zeros.count(channel) == 0)
            return 1;
        const std::int32_t zero = g_ChannelParams[channel].nZero;
        m_zeros[channel] = static_cast<float>(zero);
        // An unbalanced zero is still stored but sends no reply.
        if (zero != ZERO_NOT_BALANCED)
            link.SendReply(KELVANE_SELECT_CHANNEL);
        return 1;
    }
    // A sample set of the link's sampling run: the record's module as one reading.
    platform::LRESULT OnSampleSet(CKelvaneLink& link) {
        const int first = KelvaneModuleFirstChannel(link.Record());
        if (first < 0)
            return 1;
        // Modules are kKelvaneChannelSlots wide; for example, with 8 slots a module starting at
        // channel 16 is unit 2, whose block is the third in the link set.
        const int unit = first / kKelvaneChannelSlots;
        // The set holds each module at its unit; only an online one has a reading.
        if (!IsOnlineChannel(first))
            return 1;
        const CaseSampleBlock* found = m_frame.GetSampling().GetLinkSet() + unit;
        CaseSampleBlock& reply = link.ReplyBlock();
        // The header carries the unit, and the values are the module's channels converted from
        // that unit's block.
        reply.nHeader = unit;
        for (int ch = 0; ch < kKelvaneChannelSlots; ++ch)
            reply.fValues[ch] = static_cast<float>(ConvertBlockChannelValue(first + ch, *found));
        link.SendReply(KELVANE_NEXT_READING);
        return 1;
    }

private:
    // Continuous sampling at the instrument's highest rate.
    void UseCalibrationSettings() {
        CInstrumentIni ini;
        ini.SetFilePath(m_frame.m_strInstrumentFile);
        SampleSettings settings = m_frame.GetProjectState().m_SampleSettings;
        const int levels = ini.GetFrequencyLevelCount();
        std::string rate;
        if (levels > 0 && ini.GetFrequencyText(levels - 1, rate) != 0 && std::atof(rate.c_str()) > 0)
            settings.fSampleFreq = static_cast<float>(std::atof(rate.c_str()));
        settings.nSampleMode = SAMPLE_MODE_CONTINUOUS;
        m_frame.GetProjectState().m_SampleSettings = settings;
        if (CSampleParamBar* bar = m_frame.GetSampleParamBar()) {
            bar->SetSampleSettings(settings);
            bar->InitControls();
        }
    }

    // The calibrator's settings on one channel, at coefficient 1.
    static void ApplyRecordToChannel(const KelvaneRecord& record, int id) {
        ChannelParamRecord& p = g_ChannelParams[id];
        p.nMeasureType = record[KELVANE_WORD_CHAN_TYPE] == 1 ? MEASURE_VOLTAGE : MEASURE_STRAIN;
        p.nBridgeType = record[KELVANE_WORD_BRIDGE_TYPE];
        p.nBridgeVoltage = record[KELVANE_WORD_BRIDGE_VOLTAGE];
        p.fLeadResistance = std::bit_cast<float>(record[KELVANE_WORD_LEAD_R]);
        if (!std::isfinite(p.fLeadResistance) || p.fLeadResistance < 0.0f)
            p.fLeadResistance = 0.0f;
        p.fCoefficient = 1.0f;
        g_ChannelState[id].fFullScale = static_cast<float>(record[KELVANE_WORD_MEASURE_RANGE]);
        g_ChannelState[id].fBridgeVoltage = static_cast<float>(p.nBridgeVoltage);
        UpdateChannelScale(id);
    }

    // The index of the level matching the project's current rate; when none matches, level 0 is
    // used.
    int FrequencyLevel() const {
        CInstrumentIni ini;
        ini.SetFilePath(m_frame.m_strInstrumentFile);
        const int level = ini.FindFrequencyLevel(m_frame.GetProjectState().m_SampleSettings.fSampleFreq);
        return level < 0 ? 0 : level;
    }

    CMainFrame& m_frame;
    std::map<int, float> m_zeros; // the channels the calibrator reads, with their zeros
};

// The start command is always registered. The link, its messages and the server exist only in
// programmed-strain mode.
void CMainFrame::InstallKelvaneLink() {
    // A calibrator started in the middle of a run could stop the user's run.
    OnCommand(
        ID_START_KELVANE, [this] { OnStartKelvane(); },
        [](CCmdUI& ui) { ui.Enable(g_bSampling.load() == 0); });
    if (!g_bProgrammedStrain)
        return;
    auto host = std::make_unique<CKelvaneFrameHost>(*this);
    // The reference is taken before ownership moves to m_pKelvaneHost; the message handlers use
    // it, which stays valid while that member holds the host.
    CKelvaneFrameHost& frameHost = *host;
    m_pKelvaneLink = std::make_unique<CKelvaneLink>(*host);
    m_pKelvaneHost = std::move(host);
    CKelvaneLink& link = *m_pKelvaneLink;
    OnMessage(kLinkZeroSet,
              [&frameHost, &link](platform::WPARAM, platform::LPARAM) { return frameHost.OnZeroSet(link); });
    OnMessage(kLinkSampleSet, [&frameHost, &link](platform::WPARAM, platform::LPARAM) {
        return frameHost.OnSampleSet(link);
    });
    // wParam tells which run ended: the zero run is answered with KELVANE_STOP_SAMPLING and the
    // sampling run with KELVANE_STOP_RUN. Any other value gets no reply.
    OnMessage(kLinkRunEnded, [&link](platform::WPARAM wParam, platform::LPARAM) {
        if (wParam == kLinkZeroSet)
            link.SendReply(KELVANE_STOP_SAMPLING);
        else if (wParam == kLinkSampleSet)
            link.SendReply(KELVANE_STOP_RUN);
        return platform::LRESULT(0);
    });
    const platform::UINT message = platform::RegisterWindowMessage(kKelvaneMessageName);
    OnMessage(message, [&link](platform::WPARAM wParam, platform::LPARAM lParam) {
        // wParam carries the byte count and lParam the bytes of the command.
        link.OnCommand(reinterpret_cast<const std::uint8_t*>(lParam), static_cast<std::size_t>(wParam));
        return platform::LRESULT(0);
    });
    m_pKelvaneServer = std::make_unique<CProgrammedServer>();
    m_pKelvaneServer->InitServer();
    m_pKelvaneServer->AttachWnd(this);
    m_pKelvaneServer->AttachMsg(message);
    // The server is started only when CreateServer returns nonzero.
    if (m_pKelvaneServer->CreateServer(kKelvanePort, 1) != 0)
        m_pKelvaneServer->StartServer();
}

void CMainFrame::SendKelvaneReply(int code) {
    // Does nothing when the link was never installed.
    if (m_pKelvaneLink)
        m_pKelvaneLink->SendReply(code);
}

void CMainFrame::OnStartKelvane() {
    const std::string path = m_strProgramFolder + "/" + kKelvaneProgram;
    std::error_code error;
    // Uses the error_code overload, so a failed check reports a missing program instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        platform::MessageBox("未发现Kelvane控制系统程序！", g_strAppTitle,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // Started detached and with no arguments; a failed start shows its own message.
    if (!QProcess::startDetached(QString::fromStdString(path), {}))
        platform::MessageBox("Kelvane控制系统程序启动失败!", "错误提示",
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
