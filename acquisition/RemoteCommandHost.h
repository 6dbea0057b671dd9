// What the remote-command dispatcher needs of the main frame: the state that
// decides whether a command may run, the user commands it runs, and the
// remote-request flag through which those commands know who asked.
#pragma once

#include <string>
#include <vector>

class IRemoteCommandHost {
public:
    virtual ~IRemoteCommandHost() = default;

    // The remote-request flag: set before a command runs, read by the
    // commands to skip their questions, cleared once they have reported.
    virtual bool IsRemoteRequest() = 0;
    virtual void SetRemoteRequest(bool bRemote) = 0;

    // A run (or a balance acquisition) is active.
    virtual bool IsRunActive() = 0;
    // Why a client's start may not run now, empty when it may: the Start
    // command may be used; a paused run is a client's, which the start
    // resumes; no project of the user's is open, which the start would take
    // the window from, and NetCtrl holds no sets of a user's run, which the
    // start would delete.
    virtual std::string RemoteStartRefusal() = 0;
    // Why a client's balance may not run now, empty when it may: the
    // Balance command may be used, and no project of the user's is open,
    // which would lose its stored data.
    virtual std::string RemoteBalanceRefusal() = 0;
    // The forwarding server exists and forwarding is on.
    virtual bool IsForwardingOn() = 0;

    // The user commands: case search, balance, start and stop of a run.
    virtual void DetectCase() = 0;
    // Balance returns whether the balance acquisition started; one that
    // started reports its end itself.
    virtual bool Balance() = 0;
    virtual void StartSample() = 0;
    virtual void StopSample() = 0;

    // A balance, or the thread of a run, has not ended yet. Asked from the
    // server's command thread: reads only what any thread may read.
    virtual bool IsWorkerRunning() = 0;

    // The current value of every online channel, in channel-list order,
    // copied under whatever lock guards the frame's value buffer.
    virtual void GetCurrentValues(std::vector<float>& values) = 0;
};
