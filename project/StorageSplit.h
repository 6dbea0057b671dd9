// Splitting a long run into a new automatically named project when the
// storage rule says the current one is full (by the size of its data files)
// or old enough (by the time since its storage period started).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/AutoProjectName.h"
#include "model/ProjectState.h"
#include "model/StorageRule.h"
#include "project/SplitProjectMark.h"

class IProjectClock;

// What the split needs of the run that stores: its files move on to
// another project while the run goes on.
class IRunFileSwitch {
public:
    virtual ~IRunFileSwitch() = default;
    // Stops every file the run writes (the cases' data files, the frame's
    // own ones) where it stands: no set is stored until SwitchRunFiles or
    // ReleaseRunFiles. Returns the sets the current project keeps.
    virtual std::int64_t HoldRunFiles() = 0;
    // The sets the current project's files have taken so far, without
    // holding them (0 or less while it holds none).
    virtual std::int64_t RunFileRecords() = 0;
    // Every file the run writes (the virtual-channel values too) continues
    // in the project of the project file from the held set on, and the state
    // takes that project's folder and name; no set is lost or written twice.
    // A case behind the others stores its earlier sets in the projects of
    // their moments as they come. Ends the hold.
    virtual void SwitchRunFiles(CProjectState& state, const std::string& projectFile) = 0;
    // Ends the hold without a switch: the files go on where they are.
    virtual void ReleaseRunFiles() = 0;
};

struct StorageSplitHooks {
    // Saves the window layout for the project that is ending.
    std::function<void(const CProjectState& state)> saveLayout;
    // Writes the new project's files that only the frame knows (its
    // controller table, the digital-channel settings).
    std::function<void(const CProjectState& state)> saveCompanionFiles;
    // Resets the views, their data buffers and the project counters.
    std::function<void()> resetViews;
};

enum class SplitResult {
    NotDue,     // automatic naming is off or the split is not due
    Split,      // storing goes on in a new project
    NameFailed, // no new project could be made: storing goes on in the current project
};

class CStorageSplitter {
public:
    CStorageSplitter(CProjectState& state, StorageRuleSettings& rule, const IProjectClock& clock,
                     IRunFileSwitch& files, StorageSplitHooks hooks = {});

    // The naming context of a split (the registry profile the rule is saved to).
    void SetNameContext(const AutoNameContext& context) { m_nameContext = context; }
    // A run starts storing, or a split began a new project.
    void StartStoragePeriod();
    int IsStorageSplitDue() const;
    // A split moves the run on to a new project at once. The project it
    // closes is counted in its project file before the new project's folder
    // appears: a program killed at any moment leaves it counted, and a case
    // that has not sent all its sets there is named when it is opened. A
    // split never closes a project that holds no set: one due before the
    // project's first set comes with it.
    SplitResult SplitStorageIfDue();
    // The run has ended. When it ended in the project its last split made
    // before a set reached it, that project goes with its number (its
    // folder too, unless something else is left in it; its timer trace goes
    // to the project before), and the project the split closed, as the
    // split counted it, is the run's last again: the user keeps no empty
    // project, and every set where it was stored. Whether it went.
    bool TakeBackEmptySplit();
    // A client's balance has emptied the project the run ended in, which a
    // split of the run made: that project goes with its number, as a stop
    // before its first set would have taken it back. Whether it went; the
    // state is left to the caller.
    bool TakeBackEmptiedSplit();
    // After NameFailed: the message that says why, with the storage paths.
    const std::string& GetNameFailure() const { return m_strNameFailure; }

private:
    bool IsSizeLimitReached() const;
    // The split's project loses its mark once a set of it is on disk: once
    // every unit's data and status files hold one, so that it opens with it.
    void UnmarkOnceStored();
    void Unmark(const std::string& folder);
    // The current project goes on: a time split is tried again one period
    // later, a size split not again in this project.
    void PutOffSplit();
    // A name whose project could not be made gives its sequence number back.
    void GiveBackNumber(std::int32_t number);
    void WriteNewProjectFiles(const std::string& folder, const std::string& name) const;
    // Writes the project the split ends with the sets it keeps.
    void CountEndingProject(std::int64_t kept) const;

    CProjectState& m_state;
    StorageRuleSettings& m_rule;
    const IProjectClock& m_clock;
    IRunFileSwitch& m_files;
    StorageSplitHooks m_hooks;
    AutoNameContext m_nameContext;
    // A size split that found no name is not tried again in this project:
    // the user has been told once.
    bool m_bSizeSplitFailed = false;
    std::string m_strNameFailure;
    // A project a split of the run made: the split's mark and its folder.
    struct SplitMade {
        SplitProjectMark mark;
        std::string folder;
    };
    // The run's last split, while the project it made is the current one.
    struct LastSplit {
        SplitProjectMark mark; // the number it took and the project it closed
        std::int32_t closedCount = 0;
        bool closedAppended = false;
        bool marked = true;                    // the project still holds the mark of one without sets
        platform::FileLock markLock;           // held while marked: no start takes the project back
        std::optional<SplitMade> closedMadeBy; // the project it closed, when a split made it
    };
    std::optional<LastSplit> m_lastSplit;
    // The project the run ended in, holding sets, when a split made it.
    std::optional<SplitMade> m_endedIn;
};
