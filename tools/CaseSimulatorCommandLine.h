// The case simulator program's command line: the simulator's options and
// when the case falls silent or drops its connection.
#pragma once

#include "CaseSimulator.h"

struct CaseSimulatorCommandLine {
    CaseSimulatorOptions options;
    double silentAfter = -1.0; // seconds after the start; negative: never
    double dropAfter = -1.0;
};

// Reads "--name value" pairs; false on a lone or unknown option. Without
// --rate the case streams at the rate each start command asks for, as a
// case does.
bool ParseCaseSimulatorCommandLine(int argc, const char* const* argv, CaseSimulatorCommandLine& line);
