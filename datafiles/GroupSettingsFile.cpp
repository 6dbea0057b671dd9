// Reading and writing the group parameter files.
#include "datafiles/GroupSettingsFile.h"

#include "datafiles/ResultGroupRules.h"

#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Clamps a stored or requested group count into 0..kMaxResultGroups, so a negative count becomes 0
// and an oversized one stops at the bound that callers size their record buffers to.
int BoundedCount(int count) {
    return std::clamp(count, 0, kMaxResultGroups);
}

// Group i lives in its own section, "GroupCount0", "GroupCount1" and so on, and rosette and
// residual-stress groups use the same section names.
std::string GroupSection(int i) {
    return platform::Format("GroupCount%d", i);
}

// A channel qualifies only when it lies in 0..4095 and the channel table reports measure type 0
// for it; the range test runs first, so GetChannelParam is never asked about an out-of-range
// number.
bool IsStrainChannel(int channel, const IChannelTable& channels) {
    return channel >= 0 && channel < 4096 && channels.GetChannelParam(channel).nMeasureType == 0;
}

// A missing key reads as 0.
int ReadInt(const std::string& section, const char* key, const std::string& path) {
    return platform::GetPrivateProfileInt(section, key, 0, path);
}

// The value is read as text and parsed with atof, so a missing key yields the fallback's number
// and text that is not a number yields 0.0; size bounds the text read.
float ReadFloat(const std::string& section, const char* key, const char* fallback, std::size_t size,
                const std::string& path) {
    return float(std::atof(platform::GetPrivateProfileString(section, key, fallback, size, path).c_str()));
}

void WriteText(const std::string& section, const char* key, const std::string& value,
               const std::string& path) {
    platform::WritePrivateProfileString(section, key, value, path);
}

void WriteInt(const std::string& section, const char* key, int value, const std::string& path) {
    WriteText(section, key, platform::Format("%d", value), path);
}

// format is printf-style, and the float is widened to double as a variadic argument must be.
void WriteFloat(const std::string& section, const char* key, const char* format, float value,
                const std::string& path) {
    WriteText(section, key, platform::Format(format, double(value)), path);
}

// Fills group from section i and reports whether it may be used; the record is reset first, so
// fields not read keep their defaults, and a false return still leaves the partly read record in
// group.
bool ReadRosetteGroup(const std::string& path, int i, const IChannelTable& channels,
                      RosetteGroupRecord& group) {
    const std::string section = GroupSection(i);
    group = RosetteGroupRecord{};
    SetGroupName(group.Name, platform::GetPrivateProfileString(section, "Name", "", path));
    group.type = ReadInt(section, "type", path);
    group.bAlarm = ReadInt(section, "bAlarm", path);
    group.AlarmItem = ReadInt(section, "AlarmItem", path);
    group.AlarmType = ReadInt(section, "AlarmType", path);
    group.AlarmValUp = ReadFloat(section, "AlarmValUp", "0", 64, path);
    group.AlarmValDown = ReadFloat(section, "AlarmValDown", "0", 64, path);
    // The type decides how many channels are read; a type with gauge count 0, or an alarm item
    // outside 0..5, rejects the group before any channel is read.
    const int gauges = RosetteGaugeCount(group.type);
    if (gauges == 0 || group.AlarmItem < 0 || group.AlarmItem > 5)
        return false;
    // Slots past the gauge count are set to -1 and not read: with 3 gauges, Channel0..2 come from
    // the file and Channel[3] is -1. Any channel that is read and fails IsStrainChannel rejects
    // the whole group.
    for (int g = 0; g < 4; ++g) {
        group.Channel[g] = g < gauges ? ReadInt(section, ("Channel" + std::to_string(g)).c_str(), path) : -1;
        if (g < gauges && !IsStrainChannel(group.Channel[g], channels))
            return false;
    }
    return true;
}

// All ten parameters are read even for a group that is then rejected; only type 1 is accepted, and
// all three channels must pass IsStrainChannel.
bool ReadResidualGroup(const std::string& path, int i, const IChannelTable& channels,
                       ResidualStressGroupRecord& group) {
    const std::string section = GroupSection(i);
    group = ResidualStressGroupRecord{};
    SetGroupName(group.Name, platform::GetPrivateProfileString(section, "Name", "", path));
    group.type = ReadInt(section, "type", path);
    for (int g = 0; g < 3; ++g)
        group.Channel[g] = ReadInt(section, ("Channel" + std::to_string(g)).c_str(), path);
    group.ParamE0 = ReadFloat(section, "ParamE0", "0", 32, path);
    // bABCalc is parsed as a float and truncated, so "1.0" and "1" both give 1 and "0.9" gives 0.
    group.bABCalc = int(ReadFloat(section, "bABCalc", "0", 32, path));
    group.ParamA = ReadFloat(section, "ParamA", "1.0", 32, path);
    group.ParamB = ReadFloat(section, "ParamB", "1.0", 32, path);
    group.HoleRadius = ReadFloat(section, "HoleRadius", "0", 32, path);
    group.StrainR1 = ReadFloat(section, "StrainR1", "1.0", 32, path);
    group.StrainR2 = ReadFloat(section, "StrainR2", "1.0", 32, path);
    group.WidthB = ReadFloat(section, "WidthB", "0.5", 32, path);
    group.LengthL = ReadFloat(section, "LengthL", "1.0", 32, path);
    group.HoleS = ReadFloat(section, "HoleS", "1.5", 32, path);
    if (group.type != 1)
        return false;
    return std::all_of(std::begin(group.Channel), std::end(group.Channel),
                       [&](int channel) { return IsStrainChannel(channel, channels); });
}

} // namespace

// Without count nothing is read and 0 is returned. With groups null, *count receives the bounded
// stored count and 0 is returned, which lets a caller learn the size; otherwise groups needs room
// for that many records.
int LoadStrainFlowerParam(const std::string& path, int* count, RosetteGroupRecord* groups,
                          const IChannelTable& channels) {
    if (!count)
        return 0;
    const int stored = BoundedCount(platform::GetPrivateProfileInt("StrainFlower", "GroupCount", 0, path));
    *count = stored;
    if (!groups)
        return 0;
    // Accepted groups are packed to the front, because the next group read reuses a rejected
    // group's slot. With 3 stored and group 1 rejected, file groups 0 and 2 land in groups[0] and
    // groups[1], and *count becomes 2.
    int accepted = 0;
    for (int i = 0; i < stored; ++i)
        if (ReadRosetteGroup(path, i, channels, groups[accepted]))
            ++accepted;
    *count = accepted;
    return 1;
}

// Only sections 0..count-1 are written; sections past the new count stay in the file but are never
// read back, since loading stops at GroupCount.
int SaveStrainFlowerParam(const std::string& path, int count, const RosetteGroupRecord* groups) {
    // Every key would otherwise rewrite the whole file.
    platform::ProfileWriteDeferral deferral;
    count = BoundedCount(count);
    // GroupCount is written even when groups is null; that case ends the deferral and returns 0.
    WriteInt("StrainFlower", "GroupCount", count, path);
    if (!groups) {
        deferral.End();
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const RosetteGroupRecord& group = groups[i];
        const std::string section = GroupSection(i);
        WriteText(section, "Name", GroupNameText(group.Name), path);
        WriteInt(section, "type", group.type, path);
        WriteInt(section, "bAlarm", group.bAlarm, path);
        WriteInt(section, "AlarmItem", group.AlarmItem, path);
        WriteInt(section, "AlarmType", group.AlarmType, path);
        // Alarm limits keep three decimals, so 1.23456 is stored as 1.235 and reads back rounded.
        WriteFloat(section, "AlarmValUp", "%.3f", group.AlarmValUp, path);
        WriteFloat(section, "AlarmValDown", "%.3f", group.AlarmValDown, path);
        // Channel0 and Channel1 are written for every type, Channel2 for every type but 0, and
        // Channel3 only for types 3 and 4.
        WriteInt(section, "Channel0", group.Channel[0], path);
        WriteInt(section, "Channel1", group.Channel[1], path);
        if (group.type != 0)
            WriteInt(section, "Channel2", group.Channel[2], path);
        if (group.type == 3 || group.type == 4)
            WriteInt(section, "Channel3", group.Channel[3], path);
    }
    // Returns 1 only when deferral.End() reports success.
    return deferral.End() ? 1 : 0;
}

// Same contract as LoadStrainFlowerParam, but the count comes from the "RemainStress" section and
// each group passes ReadResidualGroup's checks.
int LoadRemainStressParam(const std::string& path, int* count, ResidualStressGroupRecord* groups,
                          const IChannelTable& channels) {
    if (!count)
        return 0;
    const int stored = BoundedCount(platform::GetPrivateProfileInt("RemainStress", "GroupCount", 0, path));
    *count = stored;
    if (!groups)
        return 0;
    int accepted = 0;
    for (int i = 0; i < stored; ++i)
        if (ReadResidualGroup(path, i, channels, groups[accepted]))
            ++accepted;
    *count = accepted;
    return 1;
}

// Every group's three channels and all of its parameters are written whatever its type; ParamE0
// and the eight remaining parameters keep four decimals.
int SaveRemainStressParam(const std::string& path, int count, const ResidualStressGroupRecord* groups) {
    platform::ProfileWriteDeferral deferral;
    count = BoundedCount(count);
    WriteInt("RemainStress", "GroupCount", count, path);
    if (!groups) {
        deferral.End();
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const ResidualStressGroupRecord& group = groups[i];
        const std::string section = GroupSection(i);
        WriteText(section, "Name", GroupNameText(group.Name), path);
        WriteInt(section, "type", group.type, path);
        WriteInt(section, "Channel0", group.Channel[0], path);
        WriteInt(section, "Channel1", group.Channel[1], path);
        WriteInt(section, "Channel2", group.Channel[2], path);
        WriteFloat(section, "ParamE0", "%.4f", group.ParamE0, path);
        WriteInt(section, "bABCalc", group.bABCalc, path);
        const std::pair<const char*, float> floats[] = {
            {"ParamA", group.ParamA},     {"ParamB", group.ParamB},     {"HoleRadius", group.HoleRadius},
            {"StrainR1", group.StrainR1}, {"StrainR2", group.StrainR2}, {"WidthB", group.WidthB},
            {"LengthL", group.LengthL},   {"HoleS", group.HoleS}};
        for (const auto& [key, value] : floats)
            WriteFloat(section, key, "%.4f", value, path);
    }
    return deferral.End() ? 1 : 0;
}

namespace {

// Gives the loader a full kMaxResultGroups buffer, since it may fill up to that many slots, then
// shrinks the vector to the accepted count; a loader that returns 0 yields an empty vector.
template <class Record, class Loader>
std::vector<Record> ReadGroups(Loader load, const std::string& path, const IChannelTable& channels) {
    std::vector<Record> groups(kMaxResultGroups);
    int count = 0;
    if (load(path, &count, groups.data(), channels) == 0)
        count = 0;
    groups.resize(std::size_t(BoundedCount(count)));
    return groups;
}

} // namespace

std::vector<RosetteGroupRecord> ReadRosetteGroups(const std::string& path, const IChannelTable& channels) {
    return ReadGroups<RosetteGroupRecord>(LoadStrainFlowerParam, path, channels);
}

std::vector<ResidualStressGroupRecord> ReadResidualGroups(const std::string& path,
                                                          const IChannelTable& channels) {
    return ReadGroups<ResidualStressGroupRecord>(LoadRemainStressParam, path, channels);
}
