// The program file's version as the build gives it: the project's three
// version numbers and the build date packed as the version's fourth number.
#pragma once

#include "views/shared/AlarmSoundPlayer.h"

// Year in bits 10-15 (years since 2000), month in bits 6-9, day in bits 0-5.
std::uint16_t PackVersionDate(int year, int month, int day);

FileVersionInfo ProgramFileVersion();
