// The program's box caption, which follows the main window's title.
#include "platform/MessageBoxCaption.h"

#include <mutex>

namespace platform {

namespace {

std::mutex g_captionMutex; // guards g_builtIn and g_shown: boxes are asked from every thread
std::string g_builtIn;
std::string g_shown;

} // namespace

void SetProgramCaption(const std::string& builtIn, const std::string& shown) {
    const std::lock_guard<std::mutex> lock(g_captionMutex);
    g_builtIn = builtIn;
    g_shown = shown;
}

std::string ShownCaption(const std::string& caption) {
    const std::lock_guard<std::mutex> lock(g_captionMutex);
    return !g_builtIn.empty() && caption == g_builtIn ? g_shown : caption;
}

} // namespace platform
