// The plain receiver as a program of its own, for the live comparison with
// the real program (live_against_plain.py): it starts the simulated cases
// against its own port, stores their streams as the program stores them for
// the settling time, then measures its own CPU time over the measuring time
// and prints one line of figures.
//
//   bench_plain_receiver CASES MODULES RATE FOLDER SETTLE_MS MEASURE_MS [SIMULATOR_ARGS...]
#include "PlainReceiver.h"
#include "SimulatedCases.h"

#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s CASES MODULES RATE FOLDER SETTLE_MS MEASURE_MS [SIMULATOR_ARGS...]\n",
                     argv[0]);
        return 2;
    }
    const int cases = std::atoi(argv[1]);
    const int modules = std::atoi(argv[2]);
    const double rate = std::atof(argv[3]);
    const std::string folder = argv[4];
    const int settleMs = std::atoi(argv[5]);
    const int measureMs = std::atoi(argv[6]);
    const std::vector<std::string> extra(argv + 7, argv + argc);
    std::filesystem::create_directories(folder);

    bench::PlainReceiver receiver;
    const unsigned port = receiver.Listen();
    bench::SimulatedCases simulators;
    if (port == 0 || !simulators.Start(cases, modules, rate, port, extra)) {
        std::fprintf(stderr, "cannot listen or start the simulated cases\n");
        return 1;
    }
    if (!receiver.Accept(cases, modules, 10000) || !receiver.Start(folder)) {
        std::fprintf(stderr, "the simulated cases did not all connect\n");
        return 1;
    }
    receiver.RunFor(settleMs);
    const long long sets = receiver.Sets();
    const double cpu = bench::CpuSeconds();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double wall = bench::WallSeconds();
    receiver.RunFor(measureMs);
    const double seconds = bench::WallSeconds() - wall;
    const double core = (bench::CpuSeconds() - cpu) / seconds;
    const double setsPerSecond = static_cast<double>(receiver.Sets() - sets) / seconds;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double user = (secondsOf(after.ru_utime) - secondsOf(before.ru_utime)) / seconds;
    receiver.Stop();
    simulators.Stop();
    std::printf("core=%.4f user=%.4f sets_per_s=%.1f write_failed=%d\n", core, user, setsPerSecond,
                receiver.WriteFailed() ? 1 : 0);
    return 0;
}
