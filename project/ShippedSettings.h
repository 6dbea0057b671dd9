// The main settings file as it ships beside the program (GBK, as on disk),
// built into the program so that a damaged or cut copy can be completed.
#pragma once

#include <string>

const std::string& ShippedInstrumentSettings();
