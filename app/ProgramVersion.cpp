// The program's version numbers and build date, handed in by the build.
#include "app/ProgramVersion.h"

#if !defined(QV_VERSION_MAJOR) || !defined(QV_BUILD_YEAR)
#error "the build passes the program's version and build date"
#endif

std::uint16_t PackVersionDate(int year, int month, int day) {
    // Years before 2000 pack as 0, and the masks keep each field inside its bits, so years wrap
    // every 64. Years 5, month 3 and day 9 give 5<<10 | 3<<6 | 9 = 5321.
    const int years = year >= 2000 ? (year - 2000) & 0x3F : 0;
    return static_cast<std::uint16_t>(years << 10 | (month & 0x0F) << 6 | (day & 0x3F));
}

FileVersionInfo ProgramFileVersion() {
    FileVersionInfo version;
    version.nMajor = QV_VERSION_MAJOR;
    version.nMinor = QV_VERSION_MINOR;
    version.nBuild = QV_VERSION_PATCH;
    version.nDate = PackVersionDate(QV_BUILD_YEAR, QV_BUILD_MONTH, QV_BUILD_DAY);
    return version;
}
