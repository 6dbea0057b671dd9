// The program's end of one TCP connection to one network acquisition case:
// sends the encoder's commands, collects the replies, and during a run turns
// the case's byte stream into case sample blocks for the network case driver.
#pragma once

#include "acquisition/CaseLinkHost.h"
#include "acquisition/CaseLinkQueue.h"
#include "acquisition/CaseProtocol3.h"
#include "acquisition/CaseSampleQueue.h"
#include "acquisition/LinkEvents.h"
#include "acquisition/SampleReadySignal.h"
#include "datafiles/RawFile.h"
#include "datafiles/SampleFileFormat.h"
#include "model/CaseSampleBlock.h"
#include "model/ModuleLinearStage.h"
#include "model/RunFlags.h"
#include "platform/Message.h"
#include "platform/Socket.h"
#include "platform/WakeSignal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Process-wide flags of long case operations and of the start of a run
// (g_bLinkBusy with the run flags).
extern std::atomic<std::int32_t> g_bStartGate;
// The cases of a run's start that have come to the gate (their start
// prepared, or given up before it): the gate opens once all are there.
extern std::atomic<std::int32_t> g_nStartGateArrivals;
extern std::atomic<double> g_fFirstDataTime;
// The date the first start of the run's cases went out (0 before a run):
// the time line every case's sets are stamped on.
extern std::atomic<double> g_dRunStartDate;

class CCaseLink {
public:
    static constexpr int kBufferSize = 131072;
    // The receive loop's assembly buffer: the bytes of a batch (below), read
    // straight from the socket, with a full receive buffer among them.
    static constexpr int kAssemblySize = 4 * kBufferSize;
    // The receive loop reads once about this long of the case's stream waits
    // in the socket (the socket's low-water mark, set from the run's rate),
    // or half as long again after its last read, and parses what it read at
    // once: one wake-up of the link and one batch of samples for the
    // processing thread every 150 ms, at 100 and at 5,000 samples a second
    // alike. With the processing thread's spacing the live views are at most
    // about 0.2 s behind the stream; at the lowest rates each sample is a
    // batch of its own.
    static constexpr int kBatchPauseMs = 150;
    // The low-water mark's bound, well within the receive buffer the kernel
    // grows to for it.
    static constexpr int kMaxLowWaterBytes = 1 << 20;
    // Without a low-water mark the loop reads after it has let about this
    // many bytes gather (kBatchPauseMs at most), well within the socket's
    // buffer.
    static constexpr int kReceiveBatchBytes = 32768;
    // The per-case files take the samples of this long of the run (or the
    // batches that pass kFileBatchBytes of a unit's data file, 0.19 s at
    // 5,000 samples a second) in one write a file, all the case's unit files
    // one after the other, and what is left when they close. A piece is half
    // a second at every rate, so that a killed run loses about half a second
    // of any case, whatever its rate: a file takes five writes a second at
    // 5,000 samples a second and two at 100 (a write of 3 KiB costs little
    // more than one of 16). A stream that pauses for a piece's time has what
    // it gathered written then. The files' writes go straight to the
    // system, which may cut the one a kill lands in at a page's end: a
    // reopened project trims the cut record, and a unit's data and status
    // files to the sets both hold. Larger pieces hold a link's reading up
    // for longer when the disk is slow to take them.
    static constexpr double kFileBatchSeconds = 0.5;
    static constexpr std::size_t kFileBatchBytes = 64 * 1024;
    // Gathered pieces written one by one at most; more go in one write.
    static constexpr int kMaxPiecesApart = 4;
    // One module's sample in the stream: its header and 16 values of 3 bytes.
    static constexpr int kUnitSize = 56;
    static constexpr int kMaxModules = 512; // system module index = case x 8 + slot
    static constexpr int kMaxCaseNo = kMaxModules / 8 - 1;
    // Case numbers a MapID may give: 32 cases of 8 units make the 256 units.
    static constexpr int kMaxMappedCaseNo = 31;
    static constexpr int kModuleReplySize = 90;
    // A case that connected again during a run is started after this pause.
    static constexpr int kRelinkPauseMs = 3000;
    static constexpr int kRawQueueLimit = 1000;
    static constexpr int kFrameQueueLimit = 10000;
    // Samples a link holds for live processing: 0.4 s at 5,000 samples a
    // second, more than two of its batches, so that a case whose batch comes
    // late holds the others back without their dropping whole batches.
    static constexpr int kSampleQueueLimit = 2000;
    // Empty samples written for one gap of lost packets at most; a larger gap
    // comes from a corrupt counter, not from the network.
    static constexpr int kMaxLostFill = 16 * 1024;
    // Samples a lost-packet fill may always add beyond what the rate allows.
    static constexpr int kLostFillSlack = 16;
    // The label of the status records of samples whose packets were lost on
    // the way (those of a dropped link carry the run's own label).
    static constexpr const char* kPacketsLostLabel = "丢包";
    // A case's time away is filled up to this long at most.
    static constexpr double kMaxGapSeconds = 3600.0;

    // A block that no reading reached: no unit, every value the no-value marker.
    static CaseSampleBlock MissingBlock() {
        CaseSampleBlock block;
        std::fill(std::begin(block.fValues), std::end(block.fValues), kNoValue);
        return block;
    }

    // The host must outlive the link.
    CCaseLink(CCaseProtocol3* encoder, CaseLinkHost* host);
    ~CCaseLink();
    CCaseLink(const CCaseLink&) = delete;
    CCaseLink& operator=(const CCaseLink&) = delete;

    // Takes the accepted connection; the peer's dotted address is the link's identity.
    void Attach(platform::TcpStream&& stream, const std::string& address);
    // The events the link signals when its connection drops during a run and
    // when data come again after a relink, so that the watchdog looks at once.
    void SetLinkEvents(std::shared_ptr<CLinkEvents> events) { m_pLinkEvents = std::move(events); }
    // The peer answered a case-information request (on this connection or,
    // for a relinked case, on the one it replaced): it is a case.
    bool HasAnswered() const { return m_bAnswered.load(); }
    // Steady milliseconds of the first case-information request that has
    // not been answered; 0 when none is waiting for an answer.
    std::int64_t GetUnansweredSinceMs() const { return m_nAskedAtMs.load(); }
    // Steady milliseconds of the connection.
    std::int64_t GetConnectedAtMs() const { return m_nConnectedAtMs; }
    // A case back from a dropped link: the moment its start went out, in
    // samples of its stream since the run's first start went out
    // (fractional). Its stream's first sample is placed at the nearest
    // sample of the run. -1 until the case has returned.
    double GetReturnMoment() const { return m_dReturnMoment.load(); }
    const std::string& GetAddress() const { return m_strAddress; }
    platform::TcpStream& GetSocket() { return m_socket; }
    void ShutdownSocket();
    bool IsPeerClosed() const { return m_bPeerClosed.load(); }

    int LoadMapId();
    std::int32_t GetCaseNo() const { return m_nCaseNo; }
    // "MapCfg.ini" gave the case its number (else it counts as the first).
    bool HasMapId() const { return m_bHasMapId != 0; }
    // The number as the mapping gives it.
    void SetCaseNo(std::int32_t caseNo) {
        m_nCaseNo = caseNo;
        m_bHasMapId = 1;
    }

    // Commands and replies. `sent`, when given, gets the moment the bytes
    // left (steady seconds and date), taken as the send begins.
    struct SentAt {
        double steady = 0.0;
        double date = 0.0;
    };
    int SendCommand(int len, const std::uint8_t* bytes, SentAt* sent = nullptr);
    void ResetReceive();
    int ReceiveAll();
    void OnReceive(int err);
    int SendSampleParam(int a);
    int SendModuleChannelCmd(int a);
    int SendModuleSwitchCmd(int a);
    int SendCmd37(int a);
    int SendModuleCmdF0(platform::HWND window);
    int SendModuleCmdF1(platform::HWND window, const std::uint8_t block[21]);
    int SendModuleCmdF2(platform::HWND window, const std::uint8_t block[13]);
    int SendChannelParamCmd(const std::vector<int>& channels);
    int SendSingleChannelParam(int channel);
    int SendCorrectionCoef(int channel, int b1, int b2, std::int32_t value);
    int RequestLeadData();
    int RequestSelfTestData();
    int ReadLeadData(CaseSampleBlock* first, CaseSampleBlock* second);
    int ReadSelfTestData(CaseSampleBlock* first, CaseSampleBlock* second);
    int ReadCaseInfo();
    int ReadChannelInfo();
    // Readies the link for a run's start: until the next stop, its start
    // goes out. Called before the start is handed to the link's thread.
    void ArmStart();
    // A stop has come: a start not yet sent never goes out.
    void CancelStart();
    int SendSampleStartCmd(int firstStart);
    int SendSampleStopCmd();
    // The stop of a run whose receive loop goes on: the samples the case
    // measured before the stop reached it are still on their way. False
    // (nothing sent) when the link is not streaming: a start not yet sent
    // then never goes out, and the link gets the plain stop once its start
    // has ended.
    bool SendStopWhileReceiving();
    // Waits until the stream has gone quiet after SendStopWhileReceiving (or
    // the deadline); the run's receiving is then ended by SetReceiving(0).
    void WaitStreamEnd(std::chrono::steady_clock::time_point deadline);
    // A stop's look at the stream: the receive loop reads and parses at once
    // what waits in the socket, so that every sample the case sent before
    // the stop is counted. HasLookedAtStream: that read is done (or the link
    // streams no more).
    void AskStreamLook();
    bool HasLookedAtStream() const;
    // The receive loop takes a run's stream.
    bool IsStreaming() const { return m_bInStream.load(); }
    // No byte of the stream came for this long since its last (or the link
    // streams no more): a case that fell silent brings nothing that could be
    // waited for. A stream that has brought no byte since its start is not
    // quiet: its case runs behind the others, and its samples are still to
    // come.
    bool IsStreamQuietFor(int milliseconds) const;

    // Reply parsers (also fed directly by tests and fuzz targets). The
    // case-information parser adds to the module tables: a new read empties
    // them first.
    void ClearModuleTables();
    int ParseCaseInfoReply(const std::uint8_t* reply, int length);
    // What a read of the case information leaves: a controller without a
    // number answered, but holds no unit.
    int KeepModulesIfMapped(int parsed);
    int ParseChannelInfoReply(const std::uint8_t* reply, int length);
    int ParseTestDataReply(const std::uint8_t* reply, int length, std::uint8_t kind, CaseSampleBlock* first,
                           CaseSampleBlock* second);
    // Appends received reply bytes (dropping what passes the buffer's size)
    // and, when asked, removes the echo records in front of the reply.
    void AppendReply(const std::uint8_t* bytes, int length, bool trim);
    const std::uint8_t* GetReplyBuffer() const { return m_reply.data(); }
    // Bytes the link holds in its reply and assembly buffers.
    std::size_t GetBufferBytes();
    int GetReplyBytes();
    std::int64_t GetTotalBytes();
    const std::uint8_t* GetModuleReply() const { return m_moduleReply; }

    // Module tables.
    void SetModuleChannel(int id);
    int CopyModuleList(std::int32_t out[kMaxModules]) const;
    int HasModule(int index) const;
    int FirstModuleVersion() const;
    int GetModuleCount() const { return m_nModules; }
    int GetCaseVersion() const { return m_nCaseVersion; }

    // Run state.
    void SetReceiving(int flag);
    int IsReceiving() const { return m_bReceiving.load(); }
    int IsAlive() const { return m_bAlive.load(); }
    void SetAlive(int flag) { m_bAlive = flag; }
    // A receiving link without data for this long is no longer alive (5 s).
    void SetSilenceLimit(int milliseconds) { m_nSilenceLimitMs = std::max(1, milliseconds); }
    // Told whenever this link queued samples or stopped counting as live:
    // the driver's processing thread sleeps on it.
    void SetSampleSignal(std::shared_ptr<SampleReadySignal> signal) { m_pSampleSignal = std::move(signal); }
    void CopyStateFrom(CCaseLink& old);
    // After the receiving flag of the dropped link is cleared: stores what it
    // still held and takes over the run's case files and its count of the
    // run, so that the samples after the return are stored at their moments,
    // behind the sets of the time away.
    void TakeRunFrom(CCaseLink& old);
    void MarkRelink();
    // The oldest queued sample, its modules' blocks one after the other;
    // returns its byte count, 0 when none is queued or it passes size bytes.
    int PopSampleBlock(std::uint8_t* buffer, int size);
    // Hands up to count queued samples, without taking them, to use(const
    // CaseSampleQueue::Run&, const CaseSampleQueue::Storage&) a batch's run
    // at a time; returns how many. DropPeekedSamples takes them once read.
    template <typename Use> int PeekSampleRuns(int count, Use use, std::uint64_t& generation) {
        return m_sampleQueue.Peek(std::max(count, 0), use, generation);
    }
    void DropPeekedSamples(int count, std::uint64_t generation) {
        m_sampleQueue.DropPeeked(static_cast<std::size_t>(std::max(count, 0)), generation);
    }
    // The samples dropped to line the cases up again are stored all the
    // same, but the live processing never sees them: counted as skipped.
    void DropSamplesBefore(std::int64_t number) {
        m_nSkippedSamples += static_cast<std::int64_t>(m_sampleQueue.DropBefore(number));
    }
    int QueuedSampleCount() { return static_cast<int>(m_sampleQueue.GetCount()); }
    // The oldest queued sample's number in the run and the queued samples
    // that follow it number by number: sample n of every case is one moment.
    CaseSampleQueue::Span QueuedSpan() { return m_sampleQueue.HeadSpan(); }
    // Samples of this run left out of live processing because the sample
    // queue was full or the case ran ahead of the others (they are still in
    // the case files).
    std::int64_t SkippedSampleCount() const { return m_nSkippedSamples.load(); }
    // Latest samples for the polled path: one block per slot (8).
    int GetLatestSample(CaseSampleBlock out[8]);
    void ClearLatestSamples();
    // Appends to name + ".log" in the data folder of the case files, when
    // that is set and exists: GBK, each line feed a CRLF.
    void WriteLog(const std::string& name, const std::string& text);

    void SetSampleParams(const std::int32_t params[20]);
    void SetSampleMode(int mode) { m_nSampleMode = mode; }
    void SetCaseDataFile(const std::string& folder, const std::string& name);
    // The log's folder alone: the project the window shows.
    void SetLogFolder(const std::string& folder);
    void SetCaseOption(std::uint8_t flag, std::int32_t value);
    // The units a run stores (those its project lists); a link never told
    // stores every module of its case. A case none of whose units is stored
    // is left out of the run: it is not started.
    void SetStoredUnits(const std::vector<int>& units);
    bool IsLeftOutOfRun() const { return m_bLeftOutOfRun.load(); }
    // The case's units that the list leaves out, in module order.
    std::vector<int> UnitsNotIn(const std::vector<int>& units) const;
    // Off, the run goes on but its samples are not written to the case files.
    void SetCaseDataSaving(int flag) { m_bDataSaving = flag; }
    void SetDataMode(int mode) { m_nDataMode = mode; }
    void OpenCaseFiles();
    // Moves the case files to the project folder/name once the files have
    // taken `at` records (at once when they hold that many already): the
    // records before go to the files open now, the rest to the new ones.
    // Without open files only the names change. Called under HoldDispatch.
    // A case behind the others may not have reached earlier switches yet:
    // each waits its turn, so that every record lands in the project of its
    // moment however many splits pass while the case is away.
    void ScheduleFileSwitchLocked(std::int64_t at, const std::string& folder, const std::string& name);
    // The records the open case files have taken in the newest project a
    // switch named (-1 without open files, or while a switch is still ahead
    // of the case); called under HoldDispatch.
    std::int64_t FileRecordsLocked() const {
        return m_files.empty() || !m_switches.empty() ? -1 : m_nFileRecords;
    }
    // Holds the link's sample dispatch, so that a switch of several links
    // is scheduled at one record for all of them.
    std::unique_lock<std::mutex> HoldDispatch() { return std::unique_lock<std::mutex>(m_csDispatch); }
    // The samples of the run counted so far, those of the start's discard and
    // of pauses too; called under HoldDispatch.
    std::int32_t SamplesSinceStartLocked() const { return m_nSamplesSinceStart; }
    // Pauses the run's samples from sample `at` (counted from the start) on,
    // or resumes them from there: what comes in between is dropped. Every
    // link of a run is given one `at`, so that a set after a resume holds one
    // moment of every case as a set after the start does, however far behind
    // a case's stream runs, and whatever happened to its link. Called under
    // HoldDispatch.
    void PauseAtLocked(bool paused, std::int32_t at);
    // Ends the run's samples at sample `at` (counted from the start; the most
    // any case has counted when the stop came): the samples before it are
    // kept, none from it on, so that every case's sets end at one moment.
    // Returns the sample count the link must reach before its case is told
    // to stop, -1 when it has none to wait for (the run is paused). Called
    // under HoldDispatch.
    std::int32_t StopAtLocked(std::int32_t at);
    // The run's samples counted so far reach `count`.
    bool HasCountedTo(std::int32_t count);
    // Writes the samples gathered for the per-case files so far.
    void WriteGatheredSamples();
    // Whether samples gathered for the per-case files wait for their write.
    // The receive loop writes them once the stream has paused for a piece's
    // time (kFileBatchSeconds): a case that falls silent, and a crash after it,
    // must not keep them from the files.
    bool HoldsGatheredSamples();
    void CloseCaseFiles();

    // The worker that turns the frames of the frame mode into sample blocks
    // (the block mode's bytes are parsed by the receive loop as it reads them).
    bool StartWorkers();
    void StopWorkers();

    // Receive path, public so that the parsers can be fed without a socket:
    // received bytes are queued, and parsed by ProcessRawQueue, which returns
    // the blocks handled. The end of a run calls it too, so that nothing fed
    // is dropped.
    void PushReceivedBytes(int len, const std::uint8_t* bytes);
    int ProcessRawQueue();
    int ProcessFrameQueue();
    void ParseDataFrame(const std::uint8_t* frame, int length);
    void PrepareRun(); // the reset of a start, without the network

private:
    // Seconds since 1970 with the milliseconds, the time stamp of received data.
    static double NowSeconds();
    static double SteadySeconds();
    // Most samples a gap of lost packets can hold after elapsed seconds.
    int MaxLostSamples(double elapsedSeconds) const;

    // A batch's samples by slot: slot s's blocks are at[s][0..samples), null
    // for a slot without a module; module runs lie stride blocks apart.
    struct SlotRuns {
        std::array<CaseSampleBlock*, 8> at{};
        int samples = 0;
        std::size_t stride = 0;
    };
    // Lays out a batch of samples in storage in the module list's order.
    SlotRuns LayOutRuns(std::vector<CaseSampleBlock>& storage, int samples) const;

    struct FileSet {
        CRawFile dat, stu;
        // Their lengths, kept here rather than asked of the files before each batch
        // (a batch is the only writer): where a failed batch is cut back to.
        std::int64_t datLength = -1, stuLength = -1;
        ~FileSet() {
            dat.Close();
            stu.Close();
        }
    };

    void TraceHex(const char* prefix, const std::uint8_t* bytes, int length);
    void Trace(const std::string& text);
    void TrimReplyBuffer();
    void Drain();
    int SendBuilt(int length, SentAt* sent = nullptr);
    int SendModuleCommand(platform::HWND window, int length, int waitMs, int code);
    int SendStopCommand();
    int ReadTestData(std::uint8_t kind, CaseSampleBlock* first, CaseSampleBlock* second);
    void ComputeChannelCoefs();
    void ComputeSamplingRate();
    void ReceiveLoop();
    // Reads what waits in the socket into the assembly buffer and parses it;
    // returns the bytes read (0: none).
    int ReceiveRunBytes();
    // The stream's bytes of kBatchPauseMs at the run's rate.
    int BatchBytes() const;
    // The receive loop's pause after a read without a low-water mark: the
    // time the stream takes to bring kReceiveBatchBytes, at most kBatchPauseMs.
    int ReceivePauseMs() const;
    // Ends the run's receiving and wakes the receive loop's wait.
    void StopReceiving();
    // Sends the start that was built and marks the stream as the run's,
    // unless a stop has come since ArmStart; false when nothing was sent.
    bool SendStartUnlessStopped(int length);
    // Sets the run's clock from the start just sent, or places a returned
    // case's stream on it.
    void PlaceStreamOnRunClock();
    void MarkNotAlive();
    void NotifySampleReady() {
        if (m_pSampleSignal)
            m_pSampleSignal->Notify();
    }
    void AppendAssembly(const std::uint8_t* bytes, int length);
    void ParseAssembly();
    void SplitFrames();
    void ParseSampleBlock();
    // Decodes one unit into its module's block of the sample, converted when
    // its slot is one of linearSlots; returns the slot's bit (0: not a module).
    struct SlotRuns;
    unsigned DecodeUnit(const std::uint8_t* unit, const SlotRuns& runs, int sample, unsigned linearSlots);
    // Reads the linear stages of the batch about to be decoded into
    // m_linearStage; returns the slots that have one (0 when the batch is not
    // converted as it is decoded).
    unsigned PlanLinearSlots();
    void StoreSamples(CaseSampleBlock* blocks, int bytes);
    // Decodes the block mode's sample groups from..to of the parse into one
    // batch and dispatches it.
    void DecodeGroups(int from, int to, std::int64_t count);
    // The first module's packet counter of each of the parse's groups into
    // m_batchCounters (left empty when the case streams none).
    void ReadGroupCounters(int groups);
    // Counts a new batch of the stream against the start's discard; returns
    // how many of its first samples are thrown away.
    int CountDiscarded(int samples);
    // The stretches [from, to) of the next samples of the run that are kept:
    // outside every pause, each with the run's count of its first sample.
    // Counts them as the run's.
    struct KeptStretch {
        int from = 0, to = 0;
        std::int64_t count = 0; // the run's count of sample `from`
    };
    const std::vector<KeptStretch>& KeptStretches(int samples);
    // Takes a new batch of `samples` samples of the stream through the
    // run's count: the start's discard, a returned case's time away and
    // lost packets (samples that never came, stored without a value), and
    // the pauses. decode(from, to, count) dispatches the batch's samples
    // [from, to), the first of them sample `count` of the run. counters: the
    // first module's packet counter of each sample (-1: none), empty when
    // the stream carries none.
    using DecodeStretch = std::function<void(int from, int to, std::int64_t count)>;
    void CountBatch(int samples, const std::vector<std::int32_t>& counters, const DecodeStretch& decode);
    // Once the link has counted to the moment a pause holds the run at,
    // every sample before it has been gathered and none comes after it
    // while the pause lasts: they are written then, so that a paused run
    // keeps on disk every set the window counted, not half a second short
    // of it until the resume.
    void WriteGatheredAtPauseLocked();
    // The batch's samples [from, to) as the run's next: decoded where kept.
    void DecodeKept(int from, int to, const DecodeStretch& decode);
    // The samples a counter jump to `counter` says were lost, 0 when none
    // or the jump is more than the time since the last counter allows.
    std::int64_t LostBefore(std::int32_t counter);
    // Stores `count` samples of the run that never came, every reading the
    // no-value marker, each status record with the label and the time of
    // its moment; no set of the live views holds them.
    void PadMissingSamples(std::int64_t count, const char* label);
    // The date (days since 1899-12-30) of the run's sample `count`.
    double MomentDate(std::int64_t count) const;
    // Whether the run's samples go to the case files.
    bool StoresSamples() const;
    // convertedSlots: the slots whose samples were converted as they were decoded.
    // storage holds the runs (module k's at k × runs.stride) and goes to the
    // sample queue when the samples are queued. count: the run's count of
    // the first sample.
    void DispatchSamples(SlotRuns& runs, unsigned convertedSlots, CaseSampleQueue::Storage& storage,
                         std::int64_t count);
    void QueueSampleBlocks(const SlotRuns& runs, CaseSampleQueue::Storage& storage);
    void UpdateLatestSample(const SlotRuns& runs);
    // Gathers the batch (held by storage) for the files; the write, when
    // due, is the caller's.
    // The kept samples' run counts start at `first` and step by `stride`.
    void StoreBatch(const SlotRuns& runs, const CaseSampleQueue::Storage& storage, std::int64_t first,
                    int stride);
    // Keeps every step-th of `samples` samples (the decimation's phase goes
    // on across calls); returns how many, the first at *offset.
    int DecimateCount(int samples, int* offset);
    // Gathers samples from..to of every module for the files, and writes
    // them when they are due unless told otherwise. The files write them
    // from storage, which they hold until then: the runs lie in it.
    // A given status goes with every sample, its time stepping on by
    // stepDays a sample.
    void WriteSamplesToFile(const SlotRuns& runs, int from, int to, const CaseSampleQueue::Storage& storage,
                            const SampleStatusRecord* status = nullptr, bool writeWhenDue = true,
                            double stepDays = 0.0);
    // Writes the gathered samples that are due (kFileBatchSeconds): whole
    // pieces of the run's rate, all once they pass the byte bound, and less
    // than a piece once it has waited for that long.
    void WriteDueSamples();
    // Gathers samples from..to for the files open now.
    void GatherSamples(const SlotRuns& runs, int from, int to, const CaseSampleQueue::Storage& storage,
                       const SampleStatusRecord* status, double stepDays = 0.0);
    // OpenCaseFiles under m_csDispatch.
    void OpenCaseFilesLocked();
    // Closes the files after their gathered samples and opens those of the scheduled switch.
    void SwitchFilesLocked();
    // WriteGatheredSamples under m_csDispatch: the first `limit` samples
    // gathered, the rest staying for the next write.
    void WriteGatheredLocked(int limit = kMaxGathered);
    // Lists in m_gatheredParts slot's blocks of the first count gathered
    // samples; returns how many samples they hold.
    int GatheredParts(int slot, int count);
    // Drops the first count gathered samples.
    void DropGathered(int count);
    static constexpr int kMaxGathered = 1 << 30;
    bool ValidModuleIndex(int slot) const;
    void FrameWorker();
    void WakeFrameWorker();

    CCaseProtocol3* m_pEncoder;
    CaseLinkHost* m_pHost;

    std::string m_strAddress;
    platform::TcpStream m_socket;
    std::mutex m_sendMutex; // guards writes to m_socket, so that two commands never interleave
    std::mutex
        m_operationMutex; // held by a command-reply operation; OnReceive stays off the socket meanwhile
    std::atomic<bool> m_bPeerClosed{false};
    std::atomic<std::int32_t> m_nDataMode{1};

    std::mutex m_hMutex; // guards m_reply, m_nReplyBytes, m_nTotalBytes and m_nThirdCount
    std::vector<std::uint8_t> m_reply;
    std::int32_t m_nReplyBytes = 0;
    // Received since the last reset: a run's replies can pass 2 GB.
    std::int64_t m_nTotalBytes = 0;
    std::int32_t m_nThirdCount = 0;
    // The reply buffer is made when the first reply bytes come, the assembly
    // buffer at the first run: a connection that never speaks costs nothing
    // however often a search asks it. A read takes what the reply buffer
    // could hold, on the reading thread's stack.
    static constexpr int kReceiveChunk = kBufferSize;
    std::once_flag m_buffersMade, m_assemblyMade;
    void MakeBuffers();
    void MakeAssembly();
    std::uint8_t m_moduleReply[kModuleReplySize] = {};

    std::array<std::int32_t, kMaxModules> m_ModulePresent{};
    std::array<std::int32_t, kMaxModules> m_ModuleVersion{};
    std::array<std::int32_t, kMaxModules> m_ModuleSlot{};
    std::int32_t m_nModules = 0;
    std::int32_t m_nCaseVersion = 1;
    std::int32_t m_nCaseNo = 0;
    std::int32_t m_bHasMapId = 0;
    std::int32_t m_nBits = 24;
    std::int32_t m_nHalfRange = 1 << 23;
    std::array<std::array<float, 16>, 8> m_ChannelCoef{};
    std::array<std::atomic<std::int32_t>, 8> m_ModuleChannel{};

    std::array<std::int32_t, 20> m_SampleParams{};
    float m_fRequestedRate = 10.0f;
    float m_fHardwareRate = 10.0f;
    std::int32_t m_nSampleMode = 2;
    std::int32_t m_nDecimation = 1;
    std::int32_t m_nDecimationPhase = 0;
    std::int32_t m_nDiscard = 0;
    std::int32_t m_nPacketStep = 1;
    std::int32_t m_nSamplesSinceStart = 0;
    std::int32_t m_bDiscardDone = 0;
    // The samples each pause of the run drops, counted from the start:
    // [from, to), to at kPauseOpen while the pause lasts (under m_csDispatch).
    struct PauseStretch {
        std::int32_t from = 0, to = 0;
    };
    static constexpr std::int32_t kPauseOpen = INT32_MAX;
    std::vector<PauseStretch> m_pauses;
    std::vector<KeptStretch> m_kept; // the batch's kept stretches (under m_csDispatch)
    // How far behind a pause's or resume's sample a link may count and still
    // take it: seconds of the case's stream; the bound in samples is set with
    // the run's rate (under m_csDispatch).
    // The number the next queued sample takes: the kept samples counted from
    // the run's start, those that never came included, so that sample n of
    // every case is one moment on the way to the views as in the files
    // (under m_csDispatch).
    std::int64_t m_nQueueNumber = 0;
    // The run's clock: when its first start went out to this case (steady
    // seconds, and the date of the run's count 0). A case back from a
    // dropped link goes on counting on it: its start's send time gives the
    // run's count of its stream's first sample (-1 once it is counted or
    // without a return); the samples before that it never sent. Under
    // m_csDispatch.
    double m_dRunStartSteady = 0.0;
    double m_dRunStartDate = 0.0;
    std::int64_t m_nReturnFirstCount = -1;
    std::atomic<double> m_dReturnMoment{-1.0}; // GetReturnMoment
    bool m_bReturned = false;                  // this connection took over a dropped one's run
    // The first module's packet counters of the batch being counted.
    std::vector<std::int32_t> m_batchCounters;
    // Blocks without a value, shared by every stored sample that never came.
    static constexpr int kPadChunk = 1024;
    CaseSampleQueue::Storage m_padBlocks;
    // Samples of this connection's stream since its start, for the discard
    // (under m_csDispatch).
    std::int32_t m_nStreamSamples = 0;
    // When the start went out on this connection (steady seconds; written
    // and read by the link's start thread).
    double m_dStartSentSteady = 0.0, m_dStartSentDate = 0.0;
    // The last packet counter of the stream's first module and when it came
    // (steady s), -1 before the first (under m_csDispatch).
    std::int32_t m_nLastCounter = -1;
    double m_dLastCounterTime = 0.0;

    std::atomic<std::int32_t> m_bReceiving{0};
    std::atomic<std::int32_t> m_bAlive{1};
    std::atomic<std::int32_t> m_nSilenceLimitMs{5000};
    static constexpr int kIdleNapMs = 50; // the receive loop's look without a wake signal
    // Set when a run's receiving ends (and by a stop sent while receiving),
    // so that the receive loop's wait for bytes ends at once.
    platform::WakeSignal m_receiveWake;
    std::shared_ptr<SampleReadySignal> m_pSampleSignal;
    std::atomic<std::int32_t> m_bRelinkPending{0};
    std::shared_ptr<CLinkEvents> m_pLinkEvents;
    std::atomic<bool> m_bAnswered{false};
    std::atomic<std::int64_t> m_nAskedAtMs{0};
    std::int64_t m_nConnectedAtMs = 0;
    void SignalLinkEvent() {
        if (m_pLinkEvents)
            m_pLinkEvents->Signal();
    }
    std::atomic<bool> m_bInReceiveLoop{false};
    std::atomic<bool> m_bInStream{false}; // the start went out: the stream is the run's
    // Orders a start going out against a stop: either the start is sent and
    // the link counts as streaming before the stop looks, or the stop is
    // seen and the start is never sent, so no case starts after its stop.
    std::mutex m_startMutex;
    bool m_bStartCancelled = false; // guarded by m_startMutex
    // Quiet after which a stopped case has sent all: no byte came for this
    // long since the stop went out or since the last bytes after it.
    static constexpr int kStreamEndQuietMs = 100;
    std::atomic<bool> m_bStopSent{false};    // a stop went out while the stream goes on
    std::atomic<bool> m_bStreamEnded{false}; // the receive loop saw the quiet after it
    // A stop's looks asked for and the last one the receive loop has done.
    std::atomic<std::uint32_t> m_nLooksAsked{0}, m_nLooksDone{0};
    // Steady milliseconds of the stream's last bytes; whether any came since its start.
    std::atomic<std::int64_t> m_nStreamBytesAtMs{0};
    std::atomic<bool> m_bStreamBegun{false};
    bool m_bFirstData = false;

    std::string m_strDataFolder, m_strDataName;
    // The case log's folder: the project the window shows, as the log
    // writers on any thread read it.
    std::mutex m_csLog; // guards m_strLogFolder and the appends to the log
    std::string m_strLogFolder;
    std::uint8_t m_bOptionFlag = 0;
    std::int32_t m_nOptionValue = 0;
    // Read by the workers while the user switches it; on until told otherwise.
    std::atomic<std::int32_t> m_bDataSaving{1};
    std::atomic<std::int64_t> m_nSkippedSamples{0};
    std::map<int, FileSet> m_files; // by system module index
    // The units whose files a run opens; every module when not set.
    std::optional<std::vector<int>> m_storedUnits;
    // Set with the stored units, read by the start and the set assembly.
    std::atomic<bool> m_bLeftOutOfRun{false};
    // Records the open files have taken, the gathered ones included, and the
    // switch to other files waiting for a record count (at -1: none).
    std::int64_t m_nFileRecords = 0;
    struct FileSwitch {
        std::int64_t at = -1;
        std::string folder, name;
    };
    // The switches the case has not reached yet, the oldest first; each
    // `at` counts the records of the project the switch before it opens.
    std::deque<FileSwitch> m_switches;
    // The samples gathered for the next write, in the batches they came in:
    // the files write each module's blocks straight from the batch's
    // storage, one write a file for many batches.
    struct GatheredPiece {
        CaseSampleQueue::Storage storage;
        std::array<const CaseSampleBlock*, 8> at{}; // by slot, null without a module
        int samples = 0;
    };
    std::deque<GatheredPiece> m_gathered;
    std::vector<CRawFile::Part> m_gatheredParts; // one file's parts of a write
    // The status records of the gathered samples: every module's file of the
    // case takes the same ones, so they are gathered once, not once a module.
    std::vector<SampleStatusRecord> m_stuGathered;
    // The label of the run's stored samples (the settings' sample label),
    // under m_csDispatch.
    char m_szRunLabel[20] = {};
    // Samples gathered in every file set for the next write, and since when (steady s).
    int m_nGatheredSamples = 0;
    double m_dGatheredSince = 0.0;

    CaseLinkQueue m_rawQueue;
    CaseLinkQueue m_frameQueue;
    CaseSampleQueue m_sampleQueue;
    std::mutex m_csReceive; // guards the assembly buffer and the take from m_rawQueue
    std::vector<std::uint8_t> m_assembly;
    int m_nAssembly = 0;
    // The block parser's working lists, kept so that a parse allocates nothing
    // once the run's batches have been seen (under m_csReceive).
    std::vector<int> m_parseUnits, m_parseGroups;
    // The batch being decoded, module k's samples at k × the batch's
    // samples; handed to the sample queue with them, and taken back from its
    // spare storage.
    CaseSampleQueue::Storage m_parseBlocks;
    std::array<ModuleLinearStage, 8> m_linearStage{}; // by slot, for the batch being decoded
    std::mutex m_csFrames;                            // guards the take from m_frameQueue
    // The frame worker sleeps on this until a frame is queued during a run
    // or the worker stops.
    std::mutex m_frameWakeMutex; // orders the frame worker's look at its queue with the calls
    std::condition_variable m_frameWake;
    std::mutex m_csDispatch; // guards the sample state shared by the frame and block paths, and m_files

    std::mutex m_csStatus; // guards m_Latest
    // The latest sample of each slot that has one.
    struct LatestSamples {
        std::array<CaseSampleBlock, 8> blocks{};
        unsigned present = 0; // bit s: blocks[s] holds slot s's latest sample
        bool Has(int slot) const { return (present & (1u << slot)) != 0; }
        void Set(int slot, const CaseSampleBlock& block) {
            blocks[static_cast<std::size_t>(slot)] = block;
            present |= 1u << slot;
        }
    };
    LatestSamples m_Latest;
    std::array<std::vector<CaseSampleBlock>, 8> m_Averaging; // per slot, samples of the mean

    std::atomic<bool> m_bWorkersRun{false};
    std::thread m_frameWorker;
};
