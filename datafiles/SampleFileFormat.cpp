// Markers, per-unit file names and the status-file choice of stored runs.
#include "datafiles/SampleFileFormat.h"

#include "datafiles/OnlineLayout.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

// At the markers' magnitude, past 2^23, neighbouring floats are at least 1 apart, so this
// tolerance amounts to exact equality.
bool Near(float value, float marker) {
    return std::fabs(double(value) - double(marker)) <= 1e-15;
}

// -1 when the file does not exist.
std::int64_t FileLength(const std::string& path) {
    // Any stat failure gives -1, not only a file that does not exist.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

} // namespace

CaseSampleBlock MakeEmptyBlock() {
    CaseSampleBlock block{};
    // nHeader -1 stands for no unit.
    block.nHeader = -1;
    return block;
}

CaseSampleBlock MakeNoValueBlock(int unit) {
    CaseSampleBlock block{};
    block.nHeader = unit;
    for (float& v : block.fValues)
        v = kNoValue;
    return block;
}

int FormatSpecialValue(int noOverflowText, float value, std::string& text) {
    if (Near(value, kNoValue)) {
        text = "------";
        return 1;
    }
    if (Near(value, kNotBalanced)) {
        text = "未平衡";
        return 1;
    }
    // The overflow test comes after the marker tests because the markers also exceed the limit. A
    // non-zero noOverflowText leaves overflowing numbers for the caller to format.
    if (!noOverflowText && std::fabs(value) > kOverflowLimit) {
        text = "溢出";
        return 1;
    }
    return 0;
}

std::string MakeCaseDataFileName(const std::string& path, int unit, int status) {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot that comes before the last slash belongs to a folder name, so the whole file name is
    // kept.
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = path.size();
    const std::string name = path.substr(nameStart, dot - nameStart);
    // For example, "/d/run.dat" with unit 3 and status 1 gives "/d/run_3.stu".
    return dir + "/" + name + "_" + std::to_string(unit) + (status ? ".stu" : ".dat");
}

std::string MakeCaseStatusFileName(const OnlineLayout& layout, const std::string& path, int unit) {
    return layout.bPerCaseFiles ? MakeCaseDataFileName(path, unit, 1) : path;
}

std::string SelectCaseStatusFile(const OnlineLayout& layout, const std::string& path) {
    if (!layout.bPerCaseFiles)
        return path;
    std::string chosen;
    std::int64_t longest = -1;
    // A missing file gives -1, which never beats the starting -1. Among files of equal length, the
    // first one in caseList wins.
    for (int unit : layout.caseList) {
        const std::string name = MakeCaseDataFileName(path, unit, 1);
        const std::int64_t length = FileLength(name);
        if (length > longest) {
            longest = length;
            chosen = name;
        }
    }
    // When the only unit's file does not exist, its name is still returned. With several units all
    // missing, or an empty list, the path itself is returned.
    if (chosen.empty() && layout.caseList.size() == 1)
        chosen = MakeCaseDataFileName(path, layout.caseList[0], 1);
    return chosen.empty() ? path : chosen;
}

std::string StatusLabel(const SampleStatusRecord& record) {
    // strnlen stops at the field's end when the label fills all 20 bytes with no zero byte.
    return std::string(record.szLabel, strnlen(record.szLabel, sizeof record.szLabel));
}

void SetStatusLabel(SampleStatusRecord& record, std::string_view text) {
    // The text is cut to 19 bytes before conversion. The field is zeroed first, so the copy is
    // always followed by a terminator.
    const std::string gbk = platform::Utf8ToGbk(platform::CutToGbkLength(text, sizeof record.szLabel - 1));
    std::memset(record.szLabel, 0, sizeof record.szLabel);
    std::memcpy(record.szLabel, gbk.data(), std::min(gbk.size(), sizeof record.szLabel - 1));
}
