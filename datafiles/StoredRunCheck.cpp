// The per-case files of a stored run checked before their sets are counted.
// A file of noise, a sparse file far longer than the run, or the longer
// cases of a run cut short by a crash must not set the project's count; nor
// must one case's missing, damaged or shortened file hide the others' sets.
#include "datafiles/StoredRunCheck.h"

#include "datafiles/SampleFileFormat.h"
#include "datafiles/UnitBlockReader.h"
#include "model/ProjectState.h"
#include "platform/Files.h"
#include "platform/RecordFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

template <class Record> bool ReadFirstRecord(const std::string& path, Record& record) {
    std::ifstream file(path, std::ios::binary);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(&record), sizeof record));
}

// A time as a date of the years 1900 to 9999, a known status word and a
// terminated label.
bool IsStatusRecord(const SampleStatusRecord& record) {
    return std::isfinite(record.dtTime) && record.dtTime > 0.0 && record.dtTime < 2958466.0 &&
           record.nStatus >= 0 && record.nStatus <= 2 &&
           std::memchr(record.szLabel, '\0', sizeof record.szLabel) != nullptr;
}

enum class FileState { Missing, Damaged, Sound };

struct UnitFile {
    std::string path;
    bool data = false; // a sample file (else a status file)
    FileState state = FileState::Missing;
    std::int64_t records = 0; // whole records of a sound file
};

template <class Record, class Check>
UnitFile Inspect(const std::string& path, bool data, Check isSound, const StoredRunRepair& repair,
                 std::vector<std::string>& notes) {
    UnitFile file{path, data};
    const std::int64_t size = platform::FileSize(path);
    if (size < 0)
        return file;
    constexpr auto kSize = std::int64_t(sizeof(Record));
    Record first{};
    if (size >= kSize && (!ReadFirstRecord(path, first) || !isSound(first))) {
        file.state = FileState::Damaged;
        const std::string aside = repair.keepAside ? repair.keepAside(path) : std::string();
        notes.push_back(aside.empty() ? platform::Format("文件%s已损坏，其中的数据未使用。", path.c_str())
                                      : platform::Format("文件%s已损坏，原文件已另存为%s，其中的数据未使用。",
                                                         path.c_str(), aside.c_str()));
        return file;
    }
    file.state = FileState::Sound;
    file.records = size / kSize;
    const std::int64_t cut = size % kSize;
    if (cut != 0 && repair.trimCutRecords) {
        notes.push_back(platform::TrimToWholeRecords(path, kSize, -1)
                            ? platform::Format("文件%s末尾有不完整的记录（%lld字节），已截去。", path.c_str(),
                                               static_cast<long long>(cut))
                            : platform::Format("文件%s末尾有不完整的记录（%lld字节），无法截去。",
                                               path.c_str(), static_cast<long long>(cut)));
    }
    return file;
}

// A kill between a piece's write to a unit's data file and its write to
// the unit's status file (or within one of them) leaves one longer than the
// other. Beyond the sets the project recorded, the longer one is cut back to
// the sets both hold, so that the unit's files end at the same set. One
// write never takes this many records: a file longer by more (a sparse
// file, noise) is no cut write and stays as it is.
constexpr std::int64_t kMaxWriteRecords = 65536;

void BringUnitInStep(UnitFile& data, UnitFile& status, const StoredRunRepair& repair,
                     std::vector<std::string>& notes) {
    const std::int64_t both = std::min(data.records, status.records);
    const std::int64_t apart = std::max(data.records, status.records) - both;
    if (!repair.trimCutRecords || data.state != FileState::Sound || status.state != FileState::Sound ||
        apart == 0 || apart > kMaxWriteRecords || both < repair.nRecordedSets)
        return;
    const bool dataLonger = data.records > both;
    UnitFile& longer = dataLonger ? data : status;
    const UnitFile& shorter = dataLonger ? status : data;
    const auto size =
        static_cast<std::int64_t>(dataLonger ? sizeof(CaseSampleBlock) : sizeof(SampleStatusRecord));
    if (!platform::TrimToWholeRecords(longer.path, size, both))
        return;
    notes.push_back(platform::Format("文件%s中有%lld组记录，多于%s的%lld组，多出的记录已截去。",
                                     longer.path.c_str(), static_cast<long long>(longer.records),
                                     shorter.path.c_str(), static_cast<long long>(both)));
    longer.records = both;
}

} // namespace

StoredRunCheck CheckCaseRunFiles(const CProjectState& project, const int* units, int count,
                                 const StoredRunRepair& repair) {
    StoredRunCheck check;
    std::vector<UnitFile> files;
    for (int i = 0; i < count; ++i) {
        const int unit = units[i];
        files.push_back(Inspect<CaseSampleBlock>(
            project.GetCaseFilePath(unit, ".dat"), true,
            [unit](const CaseSampleBlock& block) { return IsBlockOfUnit(block, unit); }, repair,
            check.notes));
        files.push_back(Inspect<SampleStatusRecord>(project.GetCaseFilePath(unit, ".stu"), false,
                                                    IsStatusRecord, repair, check.notes));
        BringUnitInStep(files[files.size() - 2], files.back(), repair, check.notes);
    }
    const auto missing = [](const UnitFile& f) { return f.state == FileState::Missing; };
    // A project that never stored a set has none of its files: nothing is amiss.
    if (repair.nRecordedSets <= 0 && std::all_of(files.begin(), files.end(), missing))
        return check;
    std::int64_t longest = -1;
    for (const UnitFile& file : files) {
        if (file.state == FileState::Missing)
            check.notes.push_back(
                file.data ? platform::Format("文件%s不存在，其中的数据显示为无值。", file.path.c_str())
                          : platform::Format("文件%s不存在。", file.path.c_str()));
        else if (file.state == FileState::Sound)
            longest = std::max(longest, file.records);
    }
    if (longest < 0)
        return check;
    // The sets every case holds, among the files that hold what the project
    // recorded; a file that holds less lost its end.
    const std::int64_t recorded = std::min(repair.nRecordedSets, longest);
    check.nWholeSets = longest;
    for (const UnitFile& file : files) {
        if (file.state == FileState::Sound && file.records >= recorded)
            check.nWholeSets = std::min(check.nWholeSets, file.records);
    }
    for (const UnitFile& file : files) {
        if (file.state != FileState::Sound)
            continue;
        if (file.records < check.nWholeSets)
            check.notes.push_back(platform::Format(
                "文件%s中只有%lld组数据，少于项目的%lld组，缺少的数据显示为无值。", file.path.c_str(),
                static_cast<long long>(file.records), static_cast<long long>(check.nWholeSets)));
        else if (file.records > check.nWholeSets)
            check.notes.push_back(platform::Format(
                "文件%s中有%lld组数据，多于各机箱都完整保存的%lld组，多出的数据未使用。", file.path.c_str(),
                static_cast<long long>(file.records), static_cast<long long>(check.nWholeSets)));
    }
    return check;
}
