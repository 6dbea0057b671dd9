// The storage folder of a run that the storage rule splits: the rule the
// program finds in its profile, and the projects the run left there, read
// back as the files say.
#pragma once

#include "app/MainFrame.h"
#include "app/QV7411N_NewFrameApp.h"
#include "model/AppSettings.h"
#include "model/StorageRule.h"
#include "platform/Files.h"
#include "platform/RegistryProfile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Automatic names "Run_NN" from Run_01 in storage, a split by kind and
// value; the storage folder is made.
inline StorageRuleSettings SplitStorageRule(const std::string& storage, int kind, int value) {
    StorageRuleSettings rule;
    rule.nFilePathCount = 1;
    CopyToField(rule.szSavePath[0], STORAGE_PATH_SIZE, storage);
    CopyToField(rule.szProjectName, STORAGE_NAME_SIZE, "Run");
    rule.bNumStoring = 1;
    rule.iStartNum = 1;
    rule.iNumDefaultLength = 2;
    rule.bAutoName = 1;
    rule.bSetSave = 1;
    rule.StoreType = kind;
    rule.StoreValue = value;
    platform::CreateFolder(storage);
    return rule;
}

// The rule above, where the program finds it at its start.
inline void SaveSplitStorageRule(const std::string& storage, int kind, int value) {
    SaveStorageRule(AppRegistryProfile(), SplitStorageRule(storage, kind, value));
}

// The project folders of a store (hidden folders left out), in name order:
// the last is the one the run stored in last, every other one a split closed.
inline std::vector<std::string> ProjectsIn(const std::string& store) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(store))
        if (entry.path().filename().string().front() != '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ProjectFileIn(const std::string& store, const std::string& project,
                                 const std::string& suffix) {
    return platform::JoinPath(platform::JoinPath(store, project), project + suffix);
}

inline std::string UnitFileIn(const std::string& store, const std::string& project, int unit,
                              const char* extension) {
    return ProjectFileIn(store, project, "_" + std::to_string(unit) + extension);
}

// TotalDataCount of a project file as the file says it (-1 without one).
inline std::int64_t RecordedSets(const std::string& projectFile) {
    std::ifstream file(projectFile, std::ios::binary);
    bool systemParam = false;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
            systemParam = line == "[SystemParam]";
        else if (systemParam && line.rfind("TotalDataCount=", 0) == 0)
            return std::stoll(line.substr(15));
    }
    return -1;
}

// 打开项目 with the project file chosen in its dialog; whether it opened.
inline bool OpenProjectFromMenu(CQV7411N_NewFrameApp& app, CMainFrame& frame,
                                const std::string& projectFile) {
    auto next = std::make_shared<std::string>(projectFile);
    app.GetProjectFileDialog().SetChooser(
        [next](bool, const std::string&, const std::string&) { return std::exchange(*next, std::string()); });
    app.OnFileOpenProject();
    return frame.GetProjectState().m_nProjectState == PROJECT_OPENED;
}
