// The name the program's boxes carry: the program asks with its built-in
// name, and the box shows the name its main window shows instead.
#pragma once

#include <string>

namespace platform {

// From now on a box asked with the caption builtIn shows the caption shown.
void SetProgramCaption(const std::string& builtIn, const std::string& shown);
// The caption a box asked with this caption shows.
std::string ShownCaption(const std::string& caption);

} // namespace platform
