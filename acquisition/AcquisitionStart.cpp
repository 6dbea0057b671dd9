// Starting an acquisition on the cases, the continuous run, the parameter
// download, and the per-unit data files the frame writes during a run.
#include "acquisition/SamplingControl.h"

#include "acquisition/CaseLink.h"
#include "acquisition/CommBase.h"
#include "acquisition/NetComm.h"
#include "acquisition/RunWriteError.h"
#include "datafiles/SampleFileFormat.h"
#include "model/AppSettings.h"
#include "model/CaseTables.h"
#include "model/ChannelNaming.h"
#include "model/ProjectState.h"
#include "model/RunFlags.h"
#include "model/SampleSettings.h"
#include "platform/Files.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

using namespace sampling_msg;

namespace {
// The units the case table lists (a slot holding -1 names none).
std::vector<int> CaseTableUnits() {
    std::vector<int> units;
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot)
        if (g_CaseList[slot] >= 0)
            units.push_back(g_CaseList[slot]);
    return units;
}
} // namespace

int CSamplingControl::StartAcquisition(int mode) {
    SendText("启动采集......");
    Log("");
    Log("开始采样模式=" + std::to_string(mode));
    CCommBase* comm = m_pHost->GetComm();
    CProjectState& project = m_pHost->GetProject();
    if (!comm) {
        SendText("采集开始");
        return 0;
    }
    if (auto* net = dynamic_cast<CNetComm*>(comm))
        net->GetDriver().StartProcessingThread(); // delivers the sets; idempotent
    m_nLastStartedMode = mode;
    comm->SetSampleMode(mode);
    Log("设置采样参数");
    std::int32_t words[20];
    static_assert(sizeof words == sizeof(SampleSettings));
    std::memcpy(words, &project.m_SampleSettings, sizeof words);
    comm->SetSampleParams(words);
    PointCaseLogsAtProject();
    comm->SetCaseDataSaving(m_bSaveRealtimeData);
    const bool frameStores = project.m_SampleSettings.nSampleMode == SAMPLE_MODE_CONTINUOUS && m_bTriggerMode;
    comm->SetCaseOption(frameStores ? 0 : 1, project.m_bAppendData ? 1 : 0);
    comm->SetStoredUnits(CaseTableUnits());
    if (m_nRunStartPhase.load() == kRunStopDeferred) {
        Log("采样已停止, 不发采样开始命令");
        SendText(kAcquisitionStoppedText);
        return 0;
    }
    Log("发采样开始命令");
    g_bLinkBusy = 1;
    const int result = comm->StartSampling();
    g_bLinkBusy = result;
    SendText("采集开始");
    return result;
}

void CSamplingControl::TellUnitsNotStored() {
    // A case found since the project's units were listed (the project was
    // opened, and a new one made from it) streams into no file: the start
    // says so, and does not start a case that has no unit listed at all.
    CCommBase* comm = m_pHost->GetComm();
    const std::vector<int> left = comm ? comm->FoundUnitsNotIn(CaseTableUnits()) : std::vector<int>();
    if (left.empty())
        return;
    std::string units;
    for (const int unit : left)
        units += (units.empty() ? "" : " ") + FormatModuleName(unit);
    SetRunNotice("以下单元不在项目的单元表中，本次采样不记录：" + units +
                 "（检测机箱后新建项目可记录全部单元）");
}

void CSamplingControl::PointCaseLogsAtProject() {
    CCommBase* comm = m_pHost->GetComm();
    if (!comm)
        return;
    // Without a project (a calibrator's zero run or a client's start after a
    // search closed the last one) the cases get no folder.
    const CProjectState& project = m_pHost->GetProject();
    const bool inProject = project.m_nProjectState != PROJECT_NONE;
    comm->SetCaseDataFile(inProject ? project.m_strProjectFolder : std::string(),
                          inProject ? project.m_strProjectName : std::string());
}

void CSamplingControl::FollowProjectWithCaseLogs() {
    CCommBase* comm = m_pHost->GetComm();
    const CProjectState& project = m_pHost->GetProject();
    if (comm)
        comm->SetCaseLogFolder(project.m_nProjectState != PROJECT_NONE ? project.m_strProjectFolder
                                                                       : std::string());
}

CSamplingControl::RunStart CSamplingControl::StartRunAcquisition(int mode) {
    int result = 0;
    if (g_bSampling.load() && m_nRunStartPhase.load() == kRunStarting)
        result = StartAcquisition(mode);
    int phase = kRunStarting;
    if (m_nRunStartPhase.compare_exchange_strong(phase, kRunStarted) && g_bSampling.load())
        return result ? RunStart::Started : RunStart::Failed;
    // Stopped while starting: a Stop sent before the start went out would
    // leave the cases streaming into a run that has ended.
    Log("采样启动时已停止");
    if (result)
        StopAcquisition();
    return RunStart::Stopped;
}

int CSamplingControl::RunContinuous() {
    CProjectState& project = m_pHost->GetProject();
    const SampleSettings& settings = project.m_SampleSettings;
    if (settings.nSampleMode == SAMPLE_MODE_TIMED ||
        (settings.nSampleMode == SAMPLE_MODE_CONTINUOUS && !project.m_bAppendData)) {
        m_nBatchCounter = 0;
        m_AnnounceCounters[1] = 0;
    }
    m_nContinuousCount = 0;
    m_nEventReference = NowMs() - static_cast<std::int64_t>(settings.nSampleInterval) * 1000;
    m_nLastTimedTick = m_nEventReference;
    m_nLastStatus = std::numeric_limits<std::int64_t>::min() / 2;
    m_nStartMark = platform::QueryPerformanceCounter();
    if (StartRunAcquisition(settings.nSampleMode) == RunStart::Started) {
        // The cases' files (or the frame's, in trigger mode) failed to take
        // a write: the run stops here.
        while (g_bSampling.load() && g_nRunWriteError.load() == 0)
            platform::Sleep(100);
        if (g_nRunWriteError.load() != 0)
            StopAcquisition();
    }
    ResetRunFlags();
    platform::SendMessage(m_hFrame, kSampleComplete, 0, 0);
    SendStatus(settings.nSampleMode);
    return 1;
}

void CSamplingControl::StopAndFinish() {
    StopAcquisition();
    ResetRunFlags();
}

int CSamplingControl::DownloadChannelParams(const std::vector<int>& channels) {
    m_pHost->SetStatusText(0, "正在设置通道参数......");
    CCommBase* comm = m_pHost->GetComm();
    if (!comm)
        return 0;
    const int result = comm->SetChannelParams(channels);
    const int steps = comm->SetShortCircuitMode(static_cast<int>(channels.size()));
    const CCaseProtocol3* encoder = comm->GetProtocol();
    const bool shortCircuit = encoder && encoder->GetCommandMode() == 1;
    const char* title = shortCircuit       ? "正在设置测温短路模式......"
                        : m_bRestoreParams ? "正在恢复通道参数设置......"
                                           : "正在设置通道参数......";
    const char* closing = shortCircuit       ? "测温短路模式设置完成！"
                          : m_bRestoreParams ? "恢复通道参数设置完成！"
                                             : "通道参数设置结束！";
    // The progress window only for more than two steps of 120 ms.
    const bool window = steps > 2;
    for (int i = 0; i < steps; ++i) {
        if (window)
            m_pHost->ShowProgressStep(i + 1, title);
        platform::Sleep(120);
    }
    if (window) {
        m_pHost->ShowProgressStep(steps, closing);
        platform::Sleep(200);
        m_pHost->CloseProgress();
    }
    platform::SendMessage(m_hFrame, kParamsSet, 0, 0);
    m_pHost->SetStatusText(0, "通道参数设置完成");
    return result;
}

bool CSamplingControl::IsOnlineStrainChannel(int channel) {
    if (!IsValidChannelId(channel) || g_ChannelParams[channel].nMeasureType != MEASURE_STRAIN)
        return false;
    for (int i = 0; i < g_nChannelCount && i < MAX_CHANNEL_COUNT; ++i) {
        if (g_ChannelList[i] == channel)
            return true;
    }
    return false;
}

std::string CSamplingControl::UnitFileName(int unit, const char* extension) const {
    const CProjectState& project = m_pHost->GetProject();
    return project.m_strProjectFolder + "/" + project.m_strProjectName + "_" + std::to_string(unit) +
           extension;
}

namespace {
// Opens a run file: created (emptied) unless the run appends to an existing
// one; positioned at its end. A file that cannot be opened is removed again.
bool OpenRunFile(const std::string& path, bool append, std::map<int, platform::RecordFile>& files, int unit) {
    const bool create = !append || !platform::FileExists(path);
    platform::RecordFile file;
    if (!file.Open(path, create)) {
        platform::DeleteFile(path);
        return false;
    }
    files[unit] = std::move(file);
    return true;
}
} // namespace

void CSamplingControl::OnOpenSampleFiles() {
    CloseUnitFiles();
    const bool append = m_pHost->GetProject().m_bAppendData;
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot) {
        const int unit = g_CaseList[slot];
        OpenRunFile(UnitFileName(unit, ".dat"), append, m_UnitDat, unit);
        OpenRunFile(UnitFileName(unit, ".stu"), append, m_UnitStu, unit);
        m_UnitSamples[unit] = 0;
    }
}

void CSamplingControl::CloseUnitFiles() {
    // Only the file objects go; the files stay on disk.
    for (auto* files : {&m_UnitDat, &m_UnitStu}) {
        for (auto& [unit, file] : *files) {
            if (!file.Close())
                ReportRunWriteError(file.Error());
        }
        files->clear();
    }
}

void CSamplingControl::StopForWriteError(int error) {
    if (!ReportRunWriteError(error))
        return;
    Log("数据写入失败 " + RunWriteErrorText(error));
    // The loops notice the cleared flag and stop the cases (Stop does the same).
    g_bSampling = 0;
}

std::int64_t CSamplingControl::HoldRunFiles() {
    // The frame's own files take their sets on this thread: they stand still
    // until the switch as the cases' files do while held.
    CCommBase* comm = m_pHost->GetComm();
    return WithFrameFileRecords(comm ? comm->HoldCaseDataFiles() : -1);
}

std::int64_t CSamplingControl::RunFileRecords() {
    CCommBase* comm = m_pHost->GetComm();
    return WithFrameFileRecords(comm ? comm->CaseDataFileRecords() : -1);
}

std::int64_t CSamplingControl::WithFrameFileRecords(std::int64_t caseRecords) {
    if (m_UnitDat.empty())
        return caseRecords;
    std::int32_t count = 0;
    GetMaxUnitSampleCount(count);
    return std::max<std::int64_t>(caseRecords, count);
}

void CSamplingControl::SwitchRunFiles(CProjectState& project, const std::string& projectFile) {
    // The cases place their switch themselves, at the held record for all
    // (held now when the split has not held them yet).
    CProjectState next;
    next.SetProjectFile(projectFile);
    const std::int64_t kept = HoldRunFiles();
    if (CCommBase* comm = m_pHost->GetComm()) {
        comm->SwitchCaseDataFile(next.m_strProjectFolder, next.m_strProjectName);
        // The window shows the new project from here on, and so do the logs.
        comm->SetCaseLogFolder(next.m_strProjectFolder);
    }
    // The frame's own files change between two sets: no batch is in process.
    std::lock_guard<std::mutex> live(m_liveMutex);
    const bool frameFiles = !m_UnitDat.empty();
    if (frameFiles)
        CloseUnitFiles();
    m_alarms.CloseLog();
    const EndedProject ended{project.GetFilePath(".dat"),
                             static_cast<int>(std::clamp<std::int64_t>(kept, 0, INT32_MAX))};
    // The new project's sets start at the record the switch was placed at,
    // not at the run's count: the cases have records the run has not yet
    // counted, and those are the ending project's.
    m_nStoredBeforeProject = RunSetsBefore(kept, project.m_nTotalDataCount);
    project.SetProjectFile(projectFile);
    project.m_bAppendData = false;
    if (frameFiles)
        OnOpenSampleFiles();
    {
        // The sets in process when the cases placed the switch are still
        // the ending project's: their values follow them there.
        std::lock_guard<platform::CriticalSection> lock(m_pHost->GetDataLock());
        if (m_VirtualFiles.GetOpenCount() > 0) {
            m_VirtualFiles.SwitchAt(kept, project);
            m_EndedProjects.push_back(ended);
        }
    }
    m_alarms.SetLogTarget(project.m_strProjectFolder, project.m_strProjectName, false,
                          &m_pHost->GetDataLock());
    if (g_bDigitalUsed)
        OpenDigitalDataFile();
}

std::int32_t CSamplingControl::RunSetsBefore(std::int64_t switchRecord, std::int32_t heldBeforeRun) const {
    // Without a placed switch the run's count is all there is to go by.
    if (switchRecord < 0)
        return GetRunStoredSets();
    const std::int64_t inEnded = std::max<std::int64_t>(switchRecord - std::max(heldBeforeRun, 0), 0);
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(m_nStoredBeforeProject.load() + inEnded, INT32_MAX));
}

void CSamplingControl::ReleaseRunFiles() {
    if (CCommBase* comm = m_pHost->GetComm())
        comm->ReleaseCaseDataFiles();
}

void CSamplingControl::OnCloseSampleFiles() {
    CloseUnitFiles();
}

void CSamplingControl::EnsureSampleDataFiles() {
    const CProjectState& project = m_pHost->GetProject();
    if (!project.HasProjectPath())
        return;
    for (const char* extension : {".dat", ".stu"}) {
        const std::string path = project.GetFilePath(extension);
        if (!platform::FileExists(path)) {
            platform::RecordFile file;
            file.Open(path, true);
        }
    }
}

void CSamplingControl::GetMaxUnitSampleCount(std::int32_t& count) {
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot) {
        const std::int64_t size = platform::FileSize(UnitFileName(g_CaseList[slot], ".dat"));
        const auto samples =
            static_cast<std::int32_t>(size / static_cast<std::int64_t>(sizeof(CaseSampleBlock)));
        if (size > 0 && samples > count)
            count = samples;
    }
}

namespace {
// Makes count records from record index first on into out.
using RecordFill = std::function<void(std::int64_t first, std::int64_t count, char* out)>;

// Appends the records fill makes until the file holds target records; false
// when a write fails (the file then still ends on a whole record).
bool PadFile(const std::string& path, std::int64_t size, std::int64_t target, const RecordFill& fill) {
    if (!platform::TrimToWholeRecords(path, size, -1))
        return false;
    const std::int64_t held = std::max<std::int64_t>(0, platform::FileSize(path)) / size;
    if (held >= target)
        return true;
    constexpr std::int64_t kChunk = 256;
    std::vector<char> chunk(static_cast<std::size_t>(size * kChunk));
    platform::RecordFile file;
    bool ok = file.Open(path, false);
    for (std::int64_t next = held; ok && next < target; next += kChunk) {
        const std::int64_t count = std::min(target - next, kChunk);
        fill(next, count, chunk.data());
        ok = file.Append(chunk.data(), static_cast<std::size_t>(count * size));
    }
    ok = file.Close() && ok;
    if (!ok)
        ReportRunWriteError(file.Error());
    return ok;
}

// Copies of one record.
RecordFill CopiesOf(const void* record, std::size_t size) {
    return [record, size](std::int64_t, std::int64_t count, char* out) {
        for (std::int64_t i = 0; i < count; ++i)
            std::memcpy(out + i * static_cast<std::int64_t>(size), record, size);
    };
}

// The status records of the sets a unit lacks: a set that another unit
// holds keeps that unit's time and label, so the run's time line goes on
// through the padding; a set that no unit holds gets the fallback record.
RecordFill StatusRecordsOf(const std::string& donorPath, const SampleStatusRecord& fallback) {
    auto donor = std::make_shared<std::ifstream>(donorPath, std::ios::binary);
    return [donor, fallback](std::int64_t first, std::int64_t count, char* out) {
        auto* records = reinterpret_cast<SampleStatusRecord*>(out);
        std::int64_t read = 0;
        if (donor->is_open()) {
            donor->clear();
            donor->seekg(static_cast<std::streamoff>(first) * std::streamoff(sizeof(SampleStatusRecord)));
            donor->read(out, static_cast<std::streamsize>(count * std::int64_t(sizeof(SampleStatusRecord))));
            read = static_cast<std::int64_t>(donor->gcount()) / std::int64_t(sizeof(SampleStatusRecord));
        }
        std::fill(records + read, records + count, fallback);
    };
}
} // namespace

std::string CSamplingControl::LongestUnitStatusFile() const {
    std::string longest;
    std::int64_t size = -1;
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot) {
        const std::string path = UnitFileName(g_CaseList[slot], ".stu");
        const std::int64_t length = platform::FileSize(path);
        if (length > size) {
            size = length;
            longest = path;
        }
    }
    return longest;
}

std::int64_t CSamplingControl::TrimUnitFilesToCommonCount() {
    std::int64_t common = -1;
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot) {
        const int unit = g_CaseList[slot];
        const std::int64_t blocks =
            std::max<std::int64_t>(0, platform::FileSize(UnitFileName(unit, ".dat"))) / 68;
        const std::int64_t records =
            std::max<std::int64_t>(0, platform::FileSize(UnitFileName(unit, ".stu"))) / 32;
        const std::int64_t held = std::min(blocks, records);
        common = common < 0 ? held : std::min(common, held);
    }
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT; ++slot) {
        const int unit = g_CaseList[slot];
        if (!platform::TrimToWholeRecords(UnitFileName(unit, ".dat"), 68, common) ||
            !platform::TrimToWholeRecords(UnitFileName(unit, ".stu"), 32, common))
            return -1;
    }
    return std::max<std::int64_t>(common, 0);
}

bool CSamplingControl::PadUnitFilesTo(std::int64_t target) {
    // A set that no unit holds was measured by none: it is stored now.
    SampleStatusRecord now{};
    now.dtTime = platform::NowOleDate();
    SetStatusLabel(now, SampleStatusText(m_pHost->GetProject().m_SampleSettings));
    const RecordFill statusRecords = StatusRecordsOf(LongestUnitStatusFile(), now);
    bool padded = true;
    for (int slot = 0; slot < g_nCaseCount && slot < MAX_CASE_COUNT && padded; ++slot) {
        const int unit = g_CaseList[slot];
        // Samples a unit lacks were never measured by it: no value.
        const CaseSampleBlock block = MakeNoValueBlock(unit);
        padded = PadFile(UnitFileName(unit, ".dat"), sizeof block, target, CopiesOf(&block, sizeof block)) &&
                 PadFile(UnitFileName(unit, ".stu"), sizeof(SampleStatusRecord), target, statusRecords);
    }
    return padded;
}

int CSamplingControl::PadPerUnitFiles() {
    CProjectState& project = m_pHost->GetProject();
    if (!project.HasProjectPath())
        return 0;
    const bool padded = g_nRunWriteError.load() == 0 && PadUnitFilesTo(project.m_nTotalDataCount);
    if (padded)
        return 1;
    // No room to pad: the run keeps the samples that every unit holds whole.
    const std::int64_t common = TrimUnitFilesToCommonCount();
    if (common < 0)
        return 0;
    project.m_nTotalDataCount = static_cast<std::int32_t>(common);
    return 1;
}
