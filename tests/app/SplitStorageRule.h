// The storage rule a run that splits finds in the program's profile:
// automatic names "Run_NN" from 01 in one storage folder, a new project
// each time the rule's kind and value say.
#pragma once

#include "model/AppSettings.h"
#include "platform/Files.h"
#include "platform/RegistryProfile.h"

#include <string>

inline void SaveSplitStorageRule(const std::string& folder, int kind, int value) {
    StorageRuleSettings rule;
    rule.nFilePathCount = 1;
    CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, folder);
    CopyToField(rule.szProjectName, STORAGE_NAME_SIZE, "Run");
    rule.bNumStoring = 1;
    rule.iStartNum = 1;
    rule.iNumDefaultLength = 2;
    rule.bAutoName = 1;
    rule.bSetSave = 1;
    rule.StoreType = kind;
    rule.StoreValue = value;
    SaveStorageRule(AppRegistryProfile(), rule);
    platform::CreateFolder(folder);
}
