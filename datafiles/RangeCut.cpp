// All-or-nothing range deletion over a set of files.
#include "datafiles/RangeCut.h"

#include "datafiles/RawFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Plain copies go through a buffer of one mebibyte, and patched copies read as many whole records
// as fit in it.
constexpr std::int64_t kCopyBytes = 1 << 20;

std::string StagedName(const std::string& path) {
    return path + ".bak";
}
std::string KeptOriginalName(const std::string& path) {
    return path + ".old";
}

// Appends bytes begin..end of from at to's current position; a short read, for instance when the
// file shrank after its length was taken, fails the copy.
bool CopyBytes(CRawFile& from, std::int64_t begin, std::int64_t end, CRawFile& to,
               std::vector<char>& buffer) {
    for (std::int64_t pos = begin; pos < end;) {
        const std::int64_t n = std::min<std::int64_t>(kCopyBytes, end - pos);
        if (from.ReadAt(pos, buffer.data(), n) != n || !to.WriteAll(buffer.data(), n))
            return false;
        pos += n;
    }
    return true;
}

// Copies records first..last with the job's fields overwritten.
bool CopyPatched(const RangeCut::Job& job, CRawFile& from, CRawFile& to, std::vector<char>& buffer) {
    // A record larger than the buffer is still copied, one record per chunk, with the buffer grown
    // to fit it. Patches are applied to every record in their stored order, so two patches at the
    // same offset leave the later value.
    const std::int64_t perChunk = std::max<std::int64_t>(1, kCopyBytes / job.recordSize);
    for (std::int64_t k = job.first; k <= job.last;) {
        const std::int64_t records = std::min(perChunk, job.last - k + 1);
        const std::int64_t n = records * job.recordSize;
        if (n > std::int64_t(buffer.size()))
            buffer.resize(std::size_t(n));
        if (from.ReadAt(job.header + k * job.recordSize, buffer.data(), n) != n)
            return false;
        for (std::int64_t r = 0; r < records; ++r)
            for (const auto& [offset, value] : job.patches)
                std::memcpy(buffer.data() + r * job.recordSize + offset, &value, sizeof value);
        if (!to.WriteAll(buffer.data(), n))
            return false;
        k += records;
    }
    return true;
}

// Writes the file's kept (or patched) records to its staged copy.
bool WriteStaged(const RangeCut::Job& job, std::vector<char>& buffer) {
    CRawFile from;
    if (!from.Open(job.path.c_str(), CRawFile::kRead | CRawFile::kShareDenyNone))
        return false;
    const std::int64_t length = from.Length();
    CRawFile to;
    bool ok = length >= 0 && to.Open(StagedName(job.path).c_str(), CRawFile::kCreate | CRawFile::kWrite);
    // The header and the records before first are copied unchanged; records first..last then
    // follow in patched form, or are left out when the job has no patches.
    ok = ok && CopyBytes(from, 0, job.header + job.first * job.recordSize, to, buffer);
    if (!job.patches.empty())
        ok = ok && CopyPatched(job, from, to, buffer);
    // For length 1000, header 0, record size 100, first 2 and last 4, bytes 0..200 and 500..1000
    // are copied, giving a staged file of 700 bytes; min keeps the tail's start inside the file.
    ok = ok &&
         CopyBytes(from, std::min(length, job.header + (job.last + 1) * job.recordSize), length, to, buffer);
    // The copy starts on its way to the disk now; Apply waits for all of
    // them together, so that the files' flushes overlap.
    if (ok)
        ::sync_file_range(to.Handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    to.Close();
    from.Close();
    return ok;
}

// Every staged copy is on the disk before any original is replaced.
bool FlushStaged(const std::vector<RangeCut::Job>& jobs) {
    // Each staged copy is reopened and fsynced; any failure stops here, before an original is
    // touched, so Apply can still discard every copy.
    for (const RangeCut::Job& job : jobs) {
        CRawFile staged;
        if (!staged.Open(StagedName(job.path).c_str(), CRawFile::kRead))
            return false;
        const bool flushed = ::fsync(staged.Handle()) == 0;
        staged.Close();
        if (!flushed)
            return false;
    }
    return true;
}

void RemoveStaged(const std::vector<RangeCut::Job>& jobs) {
    for (const RangeCut::Job& job : jobs)
        ::unlink(StagedName(job.path).c_str());
}

} // namespace

// Bytes past the last whole record are not counted: a length of 1050 with header 50 and record
// size 100 gives 10, and a file shorter than its header gives 0.
std::int64_t RangeCut::RecordCount(const std::string& path, std::int64_t recordSize, std::int64_t header) {
    CRawFile file;
    if (recordSize <= 0 || header < 0 || !file.Open(path.c_str(), CRawFile::kRead | CRawFile::kShareDenyNone))
        return -1;
    const std::int64_t length = file.Length();
    file.Close();
    return length < 0 ? -1 : std::max<std::int64_t>(length - header, 0) / recordSize;
}

bool RangeCut::Add(const std::string& path, std::int64_t recordSize, std::int64_t first, std::int64_t last,
                   std::int64_t header) {
    const std::int64_t count = RecordCount(path, recordSize, header);
    // first must fall inside the file, while last is clamped: a last of 99 on a 10-record file
    // covers records first..9.
    if (count < 0 || first < 0 || last < first || first >= count)
        return false;
    jobs.push_back(Job{path, recordSize, first, std::min(last, count - 1), header});
    return true;
}

bool RangeCut::AddPatch(const std::string& path, std::int64_t recordSize, std::int64_t first,
                        std::int64_t last, std::vector<std::pair<std::int64_t, float>> patches) {
    // Every patch's four bytes must fit inside one record, so its offset must lie in
    // 0..recordSize-4.
    for (const auto& patch : patches)
        if (patch.first < 0 || patch.first + std::int64_t(sizeof(float)) > recordSize)
            return false;
    // A patch job is added without a header, so its records are counted from byte 0.
    if (patches.empty() || !Add(path, recordSize, first, last))
        return false;
    jobs.back().patches = std::move(patches);
    return true;
}

// Runs in stages: write every staged copy, flush every one, give every original a second name,
// then rename every copy; a failure before the renames leaves all originals as they were and
// removes the copies.
bool RangeCut::Apply() const {
    std::vector<char> buffer(kCopyBytes);
    for (const Job& job : jobs) {
        if (!WriteStaged(job, buffer)) {
            RemoveStaged(jobs);
            return false;
        }
    }
    if (!FlushStaged(jobs)) {
        RemoveStaged(jobs);
        return false;
    }
    // Keep a second name of every original until all renames are done.
    std::size_t linked = 0;
    // An existing ".old" name is removed first, because link fails when its target exists; if any
    // link fails, no rename is attempted.
    for (; linked < jobs.size(); ++linked) {
        const std::string old = KeptOriginalName(jobs[linked].path);
        ::unlink(old.c_str());
        if (::link(jobs[linked].path.c_str(), old.c_str()) != 0)
            break;
    }
    std::size_t renamed = 0;
    if (linked == jobs.size()) {
        // Each rename replaces the original's name in one step, while the original's data stays
        // reachable under its ".old" link.
        for (; renamed < jobs.size(); ++renamed)
            if (std::rename(StagedName(jobs[renamed].path).c_str(), jobs[renamed].path.c_str()) != 0)
                break;
    }
    const bool ok = renamed == jobs.size();
    if (!ok) {
        // Renames already done are undone by moving each ".old" name back over its path.
        for (std::size_t i = 0; i < renamed; ++i)
            std::rename(KeptOriginalName(jobs[i].path).c_str(), jobs[i].path.c_str());
        RemoveStaged(jobs);
    }
    // The ".old" names made are removed on either outcome; after success they are the last names
    // of the replaced data.
    for (std::size_t i = 0; i < linked; ++i)
        ::unlink(KeptOriginalName(jobs[i].path).c_str());
    return ok;
}
