// Debug and trace log files beside the program's settings, written while
// the debug-output setting is on (the lines a run must keep, always), and
// two small file helpers.
#pragma once

#include <string>

struct LOGFONT;

// The "OutDebugInfo" system setting (defined with the other system settings,
// read once at start-up before any thread logs).
extern bool g_bOutDebugInfo;

// The folder the logs are written to: the program's own folder until the
// program names the folder it keeps its settings in.
void SetLogFolder(const std::string& strFolder);
std::string GetLogFolder();

// Appends the line to "Debug.txt" (or name + ".txt") in the log folder;
// with bRecreate the file starts afresh. Failures are ignored.
void WriteDebugLog(const std::string& strLine, bool bRecreate = false);
void WriteLogFile(const std::string& strName, const std::string& strLine, bool bRecreate = false);
// The same log file, whatever the debug-output setting: for what a run could
// not show in a box (a remote run's failures), so that the user finds it.
void WriteKeptLogLine(const std::string& strName, const std::string& strLine, bool bRecreate = false);

// Clears the read-only attribute of an existing file.
void ClearReadOnlyAttribute(const std::string& strPath);
// Deletes every file of the folder (subfolders stay); 0 when it lists nothing.
int DeleteFolderFiles(const std::string& strFolder);

// Arial, 13 by 7, normal weight; returns 1.
int InitDefaultLogFont(LOGFONT& font);
