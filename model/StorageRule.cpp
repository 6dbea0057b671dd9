// Loading and saving the storage rule.
#include "model/StorageRule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/GbkTextCut.h"
#include "platform/Profile.h"
#include "platform/ProfileValueCuts.h"
#include "platform/RegistryProfile.h"
#include "platform/Text.h"

namespace {

// All keys of the rule, loaded and saved, live in this one section.
constexpr const char* SECTION = "StorageRule";

// The text ends at the first NUL or at size bytes, whichever comes first, and is then converted
// from GBK to UTF-8.
std::string FieldText(const char* field, std::size_t size) {
    return platform::GbkToUtf8(std::string_view(field, strnlen(field, size)));
}

// The key's text into its field; a text the field cannot hold whole is
// named to the user.
void LoadField(const platform::CRegistryProfile& profile, const std::string& key, const std::string& text,
               char* field, std::size_t size) {
    // The field holds the stored, possibly cut, text either way. The note carries the file, key,
    // the file's whole text, what the field kept and its size.
    if (!CopyToField(field, size, text))
        platform::NoteCutProfileValue({profile.GetPath(), SECTION, key, text, FieldText(field, size), size});
}

// Writes the field's text, unless the key holds a text the field read as it
// (cut, or with characters GBK lacks): the program goes on with the field's
// text, the file keeps the user's whole.
void SaveField(platform::CRegistryProfile& profile, const std::string& key, const std::string& text,
               std::size_t size) {
    if (platform::FieldHoldsStoredText(profile.GetProfileString(SECTION, key, ""), text, size))
        return;
    profile.WriteProfileString(SECTION, key, text);
}

} // namespace

// Storing and then reading back gives the original only when the text fit whole and every
// character survived GBK. A text longer than the field comes back cut, so this returns false.
bool CopyToField(char* field, std::size_t size, const std::string& text) {
    StoreGbkField(field, size, text);
    return FieldText(field, size) == text;
}

std::string StoragePath(const StorageRuleSettings& rule, int index) {
    // An index outside the path table gives an empty text, the same as an unused path.
    if (index < 0 || index >= MAX_STORAGE_PATH_COUNT) {
        return std::string();
    }
    return FieldText(rule.szSavePath[index], STORAGE_PATH_SIZE);
}

std::string StorageProjectName(const StorageRuleSettings& rule) {
    return FieldText(rule.szProjectName, STORAGE_NAME_SIZE);
}

int LoadStorageRule(const platform::CRegistryProfile& profile, StorageRuleSettings& rule) {
    // The rule is replaced whole by a record built from the struct's defaults. Fields not read
    // here do not keep the caller's earlier values.
    StorageRuleSettings loaded;
    auto readInt = [&](const char* key, int nDefault) {
        return profile.GetProfileInt(SECTION, key, nDefault);
    };
    // Any nonzero value in the file reads as 1.
    auto readBool = [&](const char* key) { return static_cast<std::uint8_t>(readInt(key, 0) != 0 ? 1 : 0); };

    const auto path = [&](int i) {
        return profile.GetProfileString(SECTION, platform::Format("SavePath%d", i), "");
    };
    // A rule that lost its count keeps the paths it holds.
    int heldPaths = 0;
    // Paths are counted from SavePath0 up to the first empty one. With SavePath0 and SavePath1 set
    // and SavePath2 empty, the count is 2 even if SavePath3 is set. This count serves only when
    // FilePathCount is missing.
    while (heldPaths < MAX_STORAGE_PATH_COUNT && !path(heldPaths).empty())
        ++heldPaths;
    // The clamp keeps the loop below inside szSavePath. Paths past the count are not read.
    loaded.nFilePathCount = std::clamp(readInt("FilePathCount", heldPaths), 0, MAX_STORAGE_PATH_COUNT);
    for (int i = 0; i < loaded.nFilePathCount; ++i)
        LoadField(profile, platform::Format("SavePath%d", i), path(i), loaded.szSavePath[i],
                  STORAGE_PATH_SIZE);
    const std::string name = profile.GetProfileString(SECTION, "ProjectName", "");
    LoadField(profile, "ProjectName", name, loaded.szProjectName, STORAGE_NAME_SIZE);
    loaded.bDataStoring = readBool("bDataStoring");
    loaded.iDataIndex = readInt("iDataIndex", 0);
    loaded.bTimeStoring = readBool("bTimeStoring");
    loaded.iTimeIndex = readInt("iTimeIndex", 0);
    loaded.bNumStoring = readBool("bNumStoring");
    loaded.iStartNum = readInt("iStartNum", 0);
    loaded.iNumDefaultLength = readInt("iNumDefaultLength", 4);
    loaded.bAutoName = readBool("bAutoName");
    loaded.bSetSave = readBool("bSetSave");
    loaded.StoreValue = readInt("StoreValue", 100);
    loaded.StoreType = readInt("StoreType", STORE_BY_SIZE_MB);
    loaded.bTrigSave = readBool("bTrigSave");
    // The unstored flag is never taken from the file; each loaded rule starts with it cleared.
    loaded.bUnstored = 0;
    loaded.nTrigChan = readInt("nTrigChan", -1);
    const std::string trigValue = profile.GetProfileString(SECTION, "fTrigValue", "");
    // A missing or non-numeric trigger value reads as 0.
    loaded.fTrigValue = static_cast<float>(std::strtod(trigValue.c_str(), nullptr));
    rule = loaded;
    // The result is 1 only when both ProjectName and fTrigValue hold text. The record is filled in
    // either case.
    return (!name.empty() && !trigValue.empty()) ? 1 : 0;
}

void SaveStorageRule(platform::CRegistryProfile& profile, const StorageRuleSettings& rule) {
    auto writeInt = [&](const char* key, int value) { profile.WriteProfileInt(SECTION, key, value); };
    // The count written is clamped the same way the load clamps it, so the loop never indexes past
    // the path table.
    const int pathCount = std::clamp<int>(rule.nFilePathCount, 0, MAX_STORAGE_PATH_COUNT);
    writeInt("FilePathCount", pathCount);
    for (int i = 0; i < pathCount; ++i) {
        // Each path goes through SaveField, so a text the field cut on load does not overwrite the
        // user's whole text in the file.
        SaveField(profile, platform::Format("SavePath%d", i), StoragePath(rule, i), STORAGE_PATH_SIZE);
    }
    SaveField(profile, "ProjectName", StorageProjectName(rule), STORAGE_NAME_SIZE);
    writeInt("bDataStoring", rule.bDataStoring);
    writeInt("iDataIndex", rule.iDataIndex);
    writeInt("bTimeStoring", rule.bTimeStoring);
    writeInt("iTimeIndex", rule.iTimeIndex);
    writeInt("bNumStoring", rule.bNumStoring);
    writeInt("iStartNum", rule.iStartNum);
    writeInt("iNumDefaultLength", rule.iNumDefaultLength);
    writeInt("bAutoName", rule.bAutoName);
    writeInt("bSetSave", rule.bSetSave);
    writeInt("StoreValue", rule.StoreValue);
    writeInt("StoreType", rule.StoreType);
    writeInt("bTrigSave", rule.bTrigSave);
    writeInt("nTrigChan", rule.nTrigChan);
    // The trigger value keeps three decimals; for example, 1.23456 is written as "1.235".
    profile.WriteProfileString(SECTION, "fTrigValue",
                               platform::Format("%.3f", static_cast<double>(rule.fTrigValue)));
}

void SetDefaultStoragePath(StorageRuleSettings& rule, const std::string& folder) {
    // Only the first path is set, and the count makes it the sole path in use. A folder too long
    // for the field is stored cut, and the result of CopyToField is not checked.
    rule.nFilePathCount = 1;
    CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, folder);
}
