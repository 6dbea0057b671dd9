// Command-line front of the case simulator: one simulated acquisition case
// that connects to a running program, for trying the program without an
// instrument.
#include "CaseSimulatorCommandLine.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Written only by the signal handlers and polled by main's loop. volatile sig_atomic_t is the type
// a handler may store to with defined behaviour.
volatile std::sig_atomic_t g_stop = 0;

void Usage() {
    std::fprintf(stderr,
                 "usage: qv_case_sim [--server IP] [--port N] [--local IP] [--case N] [--modules N]\n"
                 "                   [--version N] [--rate HZ] [--silent-after S] [--drop-after S]\n"
                 "                   [--sine-period SAMPLES] [--sine-amplitude COUNTS]\n"
                 "                   [--follow FILE] [--follow-slot N] [--gains G0,G1,...]\n"
                 "                   [--counts-per-unit X] [--follow-offset COUNTS]\n"
                 "                   [--lag MS] [--drop-at S --drop-for S] [--stall-at S --stall-for S]\n"
                 "                   [--lose-from SAMPLE --lose-count N]\n");
}

} // namespace

int main(int argc, char** argv) {
    CaseSimulatorCommandLine line;
    // A lone or unknown option prints the usage and exits with status 2.
    if (!ParseCaseSimulatorCommandLine(argc, argv, line)) {
        Usage();
        return 2;
    }
    const CaseSimulatorOptions& options = line.options;
    const double silentAfter = line.silentAfter, dropAfter = line.dropAfter;
    // Captureless lambdas convert to the plain function pointers that std::signal takes.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });

    CCaseSimulator simulator(options);
    simulator.Start();
    std::printf("case %d (%d modules) from %s to %s:%u\n", options.caseNo, options.modules,
                options.localIp.c_str(), options.serverIp.c_str(), options.port);
    // The steady clock times the faults, so changes to the wall clock do not move them.
    const auto begin = std::chrono::steady_clock::now();
    bool silenced = false, dropped = false;
    // Stop requests and faults are noticed at most one sleep, about 100 ms, after they are due.
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // A negative time means never. Each flag makes its fault fire once, on the first tick at
        // or after its time. For example, silentAfter 5 fires on about the 50th tick.
        if (silentAfter >= 0 && !silenced && seconds >= silentAfter) {
            simulator.InjectFault(CCaseSimulator::Fault::Silent);
            silenced = true;
        }
        if (dropAfter >= 0 && !dropped && seconds >= dropAfter) {
            simulator.InjectFault(CCaseSimulator::Fault::Drop);
            dropped = true;
        }
    }
    // Reached only after SIGINT or SIGTERM has set g_stop.
    simulator.Stop();
    std::printf("sent %lld samples\n", static_cast<long long>(simulator.GetSamplesSent()));
    return 0;
}
