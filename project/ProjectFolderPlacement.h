// Putting a new project folder in place whole: a project that can be seen
// can be opened, whenever the program dies.
#pragma once

#include <functional>
#include <string>

// write(staging) writes the project's files in a hidden folder beside the
// project folder, which then takes the folder's name in one step. A folder
// of that name already there (one without a project file) gets the files
// moved in one by one, the project file (".dap") last. False when the
// hidden folder could not be made or a file could not be moved.
bool PlaceProjectFolder(const std::string& folder, const std::function<void(const std::string&)>& write);
// Removes the staging folders a program killed while placing a project left
// in parent (a storage path): only folders the program marked as its own
// staging, never a user's hidden folder that happens to look like one.
void RemoveStagingFolders(const std::string& parent);
