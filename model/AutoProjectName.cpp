// Building automatic project names.
#include "model/AutoProjectName.h"

#include <algorithm>

#include "model/AppSettings.h"
#include "model/ProjectClock.h"
#include "model/TimeTexts.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace {

constexpr const char* AUTO_NAME_FAILED = "获取自动命名路径失败!";
constexpr int MAX_NUMBER_WIDTH = 16;
// Names tried before giving up; numbering always finds one far sooner.
constexpr int MAX_NAME_ATTEMPTS = 100000;
constexpr const char* NUMBERS_USED_UP = "\n项目%s已存在，序号已到最大值%d，请在“数据存储规则”中重新设置序号";

std::int64_t SplitSeconds(const StorageRuleSettings& rule) {
    switch (rule.StoreType) {
    case STORE_BY_HOURS:
        return std::int64_t(rule.StoreValue) * 3600;
    case STORE_BY_MINUTES:
        return std::int64_t(rule.StoreValue) * 60;
    default:
        return rule.StoreValue;
    }
}

// Whole megabytes: what a path has rounded down, what a run needs rounded up.
std::string Megabytes(std::int64_t bytes, bool roundUp) {
    const std::int64_t mb = (bytes + (roundUp ? (1 << 20) - 1 : 0)) >> 20;
    return platform::Format("%lld MB", static_cast<long long>(mb));
}

// The first storage path with room that takes new files, or "" with what
// each path lacks in lacks.
std::string FindStorageFolder(const StorageRuleSettings& rule, const AutoNameContext& context,
                              const IProjectClock& clock, std::string& lacks) {
    const std::int64_t required = RequiredFreeSpace(rule, context);
    for (int i = 0; i < std::clamp<int>(rule.nFilePathCount, 0, MAX_STORAGE_PATH_COUNT); ++i) {
        const std::string path = StoragePath(rule, i);
        if (path.empty())
            continue;
        const std::int64_t free = clock.FreeDiskSpace(path);
        // A folder that is there but takes no new files has no room either,
        // whatever space its disk has.
        if (platform::FolderExists(path) && !platform::CanWriteInFolder(path)) {
            lacks += "\n存储路径" + path + "无法写入（只读或没有写入权限）";
            continue;
        }
        if (free >= required)
            return path;
        lacks += "\n存储路径" + path +
                 (free < 0 ? std::string("无法访问（不存在或没有权限）")
                           : "可用空间" + Megabytes(free, false) + "，需要" + Megabytes(required, true));
    }
    if (lacks.empty())
        lacks = "\n存储规则中没有存储路径";
    return std::string();
}

int Fail(const std::string& cause, std::string* failure) {
    const std::string text = AUTO_NAME_FAILED + cause;
    if (failure != nullptr)
        *failure = text;
    else
        platform::MessageBox(text, g_strAppTitle, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return 0;
}

std::string BuildName(const StorageRuleSettings& rule, const IProjectClock& clock) {
    return StorageProjectName(rule) + BuildAutoNameSuffix(rule, clock.NowLocal());
}

} // namespace

std::string BuildAutoNameSuffix(const StorageRuleSettings& rule, const platform::LocalDateTime& t) {
    AutoNameSettings settings;
    settings.bDate = rule.bDataStoring;
    settings.nDateMode = rule.iDataIndex;
    settings.bNumber = rule.bNumStoring;
    settings.nNumber = rule.iStartNum;
    settings.nNumberWidth = std::clamp<int>(rule.iNumDefaultLength, 0, MAX_NUMBER_WIDTH);
    settings.bTime = rule.bTimeStoring;
    settings.nTimeMode = rule.iTimeIndex;
    return BuildAutoFileName(settings, t);
}

std::int64_t RequiredFreeSpace(const StorageRuleSettings& rule, const AutoNameContext& context) {
    if (!context.bContinuousRun || !rule.bSetSave) {
        return AUTO_NAME_MIN_FREE_BYTES;
    }
    std::int64_t estimate = 0;
    if (rule.StoreType == STORE_BY_SIZE_MB) {
        estimate = (std::int64_t(rule.StoreValue) + 20) << 20;
    } else {
        estimate = std::int64_t(context.nCaseCount) * (SplitSeconds(rule) + 3) * 32;
    }
    return std::max<std::int64_t>(estimate, 0) + AUTO_NAME_MIN_FREE_BYTES;
}

int MakeAutoProjectName(StorageRuleSettings& rule, const AutoNameContext& context, std::string& folder,
                        std::string& name, std::string* failure) {
    const IProjectClock& clock = context.pClock ? *context.pClock : SystemProjectClock();
    std::string lacks;
    const std::string storage = FindStorageFolder(rule, context, clock, lacks);
    if (storage.empty())
        return Fail(lacks, failure);
    std::string candidate = BuildName(rule, clock);
    std::string taken;
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        const std::string candidateFolder = platform::JoinPath(storage, candidate);
        taken = platform::JoinPath(candidateFolder, candidate + ".dap");
        if (!platform::FileExists(taken)) {
            folder = candidateFolder;
            name = candidate;
            // The last number stays: the next name made with it exists and
            // is refused below, never a number the rule cannot hold.
            if (rule.bNumStoring && rule.iStartNum < STORAGE_RULE_LAST_START_NUMBER) {
                ++rule.iStartNum;
            }
            if (context.pProfile) {
                SaveStorageRule(*context.pProfile, rule);
            }
            return 1;
        }
        if (rule.bNumStoring) {
            if (rule.iStartNum >= STORAGE_RULE_LAST_START_NUMBER) {
                return Fail(platform::Format(NUMBERS_USED_UP, taken.c_str(), STORAGE_RULE_LAST_START_NUMBER),
                            failure);
            }
            ++rule.iStartNum;
        }
        const std::string next = BuildName(rule, clock);
        // Only the date part, or a clock that has not moved: the name cannot
        // change, and reusing it would overwrite an existing project.
        if (next == candidate) {
            break;
        }
        candidate = next;
    }
    return Fail("\n项目" + taken + "已存在，存储规则无法生成新的项目名称", failure);
}
