// The mark of a run of the user's in the folder of the clients' project
// (NetCtrl): a client's start begins that project anew, which would delete
// the sets the user's run stored there.
#pragma once

#include <string>

// A run of the user's stores in folder.
void MarkUsersRun(const std::string& folder);
// A client's run begins the project of folder anew: the mark names nothing.
void ForgetUsersRun(const std::string& folder);
// The project name in folder holds sets a run of the user's stored.
bool HoldsUsersRun(const std::string& folder, const std::string& name);
// The two paths name the same existing folder.
bool IsSameFolder(const std::string& a, const std::string& b);
