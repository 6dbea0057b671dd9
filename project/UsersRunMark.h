// The mark of a run of the user's in the folder of the clients' project
// (NetCtrl): a client's start begins that project anew, which would delete
// the sets the user's run stored there.
#pragma once

#include <string>

// A run of the user's starts in the project name of folder. The mark keeps
// how far the project's data files reached before it: the project is the
// user's from the first set of the run that reaches them on. A mark whose
// run stored sets that are still there is kept as it is.
void MarkUsersRun(const std::string& folder, const std::string& name);
// A client's run begins the project of folder anew: the mark names nothing.
void ForgetUsersRun(const std::string& folder);
// The project name in folder holds sets a run of the user's stored.
bool HoldsUsersRun(const std::string& folder, const std::string& name);
// The two paths name the same existing folder.
bool IsSameFolder(const std::string& a, const std::string& b);
