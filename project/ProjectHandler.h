// The main frame's project handling without its windows: preparing a
// project for a run, saving, opening and closing it, the questions before a
// run, the stored-sample counts and their status-bar texts, import and
// export. What belongs to windows or to other parts of the frame is reached
// through the hooks, each of which may be left empty.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/ProjectState.h"

struct ProjectHooks {
    // The state went to the sampling-parameter bar and the communication object.
    std::function<void(int state)> onStateChanged;
    // The bar's validated settings; false when its inputs are not valid (the
    // bar then shows its own message). Empty: the state's settings are used.
    std::function<bool(SampleSettings& settings)> takeSampleBarSettings;
    std::function<void(const SampleSettings& settings)> showSampleSettings;
    std::function<void()> resetViews;
    // Open history and curve windows show live data with this total.
    std::function<void(int total)> switchViewsToLive;
    // The new-project dialog or automatic naming; false when cancelled.
    std::function<bool(std::string& folder, std::string& name)> selectNewProject;
    // Companion files kept by other parts of the frame (rosette and
    // residual-stress groups, digital channels, controller table).
    std::function<void(const CProjectState& state)> saveCompanionFiles;
    std::function<void(CProjectState& state)> loadCompanionFiles;
    // An opened project with stored samples: its data and status files exist afterwards.
    std::function<void(const CProjectState& state)> ensureSampleDataFiles;
    // Saves the window layout to the project.
    std::function<void(const CProjectState& state)> saveWindowLayout;
    // Closes every child window.
    std::function<void()> closeAllWindows;
    // The project closed under windows left open: they show no project's data.
    std::function<void()> releaseWindows;
    std::function<void()> rebuildChannelBar;
    std::function<void()> sendChannelParams;
    // The binary zeros were loaded: rebuild the zero sample set.
    std::function<void()> zerosLoaded;
    // Last step of opening: the project's window layout, whose windows show
    // the opened project with its zeros.
    std::function<void(const CProjectState& state)> loadWindowLayout;
    // A project was made anew or closed: the counts beside its stored total
    // (the run's, the shown one, the status panes) start at 0.
    std::function<void()> countsCleared;
    // The project was closed: no balance result of it is in use any more.
    std::function<void()> balanceCleared;
};

// Files a project names after itself: name + one of its suffixes, the
// per-case data files and channel spectra, the virtual-channel and group
// result files, and "Module.ifo". Only these are ever deleted by preparing a
// project; any other file of its folder (an export, the folder's settings
// files) is kept and does not stop it.
bool IsProjectOwnFile(const std::string& projectName, const std::string& fileName);
// Deletes the project's own files in its folder; every other file stays.
void DeleteProjectOwnFiles(const std::string& folder, const std::string& name);
// The project's own data files in its folder.
std::vector<std::string> ProjectDataFiles(const std::string& folder, const std::string& name);
// Whether any data file of the project holds a whole set.
bool ProjectHoldsSets(const std::string& folder, const std::string& name);

// A chosen path ending in ".dap" (any case) gives its folder and title; any
// other path is a new project folder named after its last part. 0 for a
// file name of 61 characters or more, for which the dialog shows
// FILE_NAME_TOO_LONG_TEXT and opens again.
constexpr const char* FILE_NAME_TOO_LONG_TEXT = "文件名太长";
int SplitChosenProjectPath(const std::string& chosen, std::string& folder, std::string& name);

// The folder the project dialogs start in: the project root, or program
// folder + "/Projects" when there is none yet; the folder is created.
std::string ProjectDialogInitialFolder(const CProjectState& state);

// The texts of the two count panes (ids 900 and 901).
std::pair<std::string, std::string> DataCountPaneTexts(int kind, int count, int total, bool acquiring,
                                                       int projectState);

class CProjectHandler {
public:
    CProjectHandler(CProjectState& state, ProjectHooks hooks) : m_state(state), m_hooks(std::move(hooks)) {}

    void SetProjectState(int state);
    // 1 when prepared; 0 when the project's channel parameters could not be
    // written (the message names the file unless showMessages is false: a
    // remote start asks nothing and tells its client instead).
    int PrepareProject(const std::string& projectFilePath, bool showMessages = true);
    // Writes the project file and its companion files; nothing without a
    // project. False when the channel-parameter file could not be written
    // (the project could not be opened again); the message names it unless
    // showMessages is false.
    bool SaveProjectState(bool showMessages = true);
    // 0, with a message saying which file is missing or damaged, when the
    // project cannot be opened. An opened project whose companion or data
    // files are damaged says which and what was done, in one message: a
    // damaged settings file is moved aside (".bad") and read as empty, and the
    // stored count is the whole sets that every case's files hold.
    int OpenProjectData(const std::string& projectFilePath);
    // Saves and closes the project. Its windows close with it, unless
    // keepWindows: then they stay open, holding none of its data.
    void CloseProject(bool keepWindows = false);
    // A client's search closes the project, its windows left open: the
    // project a client's run filled is saved; any other is the user's and
    // stays byte for byte.
    void CloseProjectForClient();
    // 0 when the user cancelled (or a new project could not be prepared).
    int ConfirmProjectForSampling();

    // The count from the stored files. Opening, a record cut at a per-case
    // file's end is trimmed and a damaged per-case file moved aside (".bad"),
    // each named in the opening's message.
    int UpdateStoredDataCount(bool opening = false);
    // The sample sets the project's per-case files hold, as the opening
    // counts them (nothing on disk is changed).
    int GetCaseFilesDataCount(int& count) const;

    int ImportProject(const std::string& folder, const std::string& name);
    int ExportProject(const std::string& folder, const std::string& name);

private:
    // The closed project's state goes; its windows, kept, hold none of its data.
    void ForgetClosedProject(bool keepWindows);
    bool TakeSampleBarSettings();
    int PrepareNewProject();
    int AskAppendOrNewProject();
    // The project's per-case data files hold at least one sample.
    bool ProjectFilesHoldSamples() const;
    void Call(const std::function<void()>& hook) const;

    CProjectState& m_state;
    ProjectHooks m_hooks;
    // What the project being opened had amiss, one line a file.
    std::vector<std::string> m_notes;
};
