// The sampling rates the program ships (1 to 100 Hz), and 1 kHz as a user
// adds it to QV7416.INI: settings lines for the tests that run at each.
#pragma once

inline constexpr const char* kShippedRateLevels =
    "[SampleFrequency]\nFrequencyLevelCount=8\n"
    "Frequency0=1,1Hz,001\nParaCode0=1\nDataRatio0=100\nPackageRatio0=1\nDataThrow0=2\n"
    "Frequency1=2,2Hz,002\nParaCode1=2\nDataRatio1=50\nPackageRatio1=1\nDataThrow1=2\n"
    "Frequency2=5,5Hz,003\nParaCode2=3\nDataRatio2=20\nPackageRatio2=1\nDataThrow2=2\n"
    "Frequency3=10,10Hz,004\nParaCode3=4\nDataRatio3=10\nPackageRatio3=1\nDataThrow3=2\n"
    "Frequency4=20,20Hz,005\nParaCode4=5\nDataRatio4=5\nPackageRatio4=2\nDataThrow4=2\n"
    "Frequency5=50,50Hz,006\nParaCode5=6\nDataRatio5=2\nPackageRatio5=5\nDataThrow5=4\n"
    "Frequency6=100,100Hz,007\nParaCode6=7\nDataRatio6=1\nPackageRatio6=10\nDataThrow6=4\n"
    "Frequency7=1000,1000Hz,008\nParaCode7=8\nDataRatio7=1\nPackageRatio7=100\nDataThrow7=4\n";
