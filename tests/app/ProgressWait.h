// Waiting on the program's own progress rather than on the clock: a loaded
// machine makes a run slower, never makes it stop.
#pragma once

#include "ShellTestSupport.h"

#include <cstdint>
#include <functional>

// Runs the Qt event loop until done() holds, for as long as progress()
// keeps moving: false once it stood still for stillMs (the program stopped
// making progress) without done() holding.
inline bool ProcessEventsWhileProgressing(const std::function<bool()>& done,
                                          const std::function<std::int64_t()>& progress,
                                          int stillMs = 60000) {
    std::int64_t seen = progress();
    while (!done()) {
        if (!ProcessEventsUntil([&] { return done() || progress() != seen; }, stillMs))
            return false;
        seen = progress();
    }
    return true;
}
