// The case simulator program's options, read apart from its main so that
// their defaults are tested.
#include "CaseSimulatorCommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Comma-separated gains of channels 0, 1, ...; the rest keep gain 1.
void ParseGains(const char* text, std::array<double, 16>& gains) {
    // Reads at most 16 gains and stops early at the text's end or at text that is no number.
    // Channels past the last gain read are left untouched. For example, "2,0.5" sets channels 0
    // and 1 only.
    for (std::size_t ch = 0; ch < gains.size() && *text != '\0'; ++ch) {
        char* end = nullptr;
        // strtod skips leading whitespace, and `end` shows how far it read. When `end` equals
        // `text`, nothing was read and the loop ends.
        gains[ch] = std::strtod(text, &end);
        if (end == text)
            break;
        // Steps over one comma. Without one, the next read starts at `end`, so "2 3" gives channel
        // 1 the value 3. "2;3" stops after channel 0, because strtod cannot read at ';'.
        text = *end == ',' ? end + 1 : end;
    }
}

// The options of the network's edges on the run's clock; false for any other.
bool ParseNetworkEdge(const std::string& arg, const char* value, NetworkEdges& edges) {
    // Times on the run's clock take any value, but the two durations and the lost count are
    // clamped to at least 0. atof and atoi give 0 for text that is no number, so "--drop-for x"
    // means 0.
    if (arg == "--drop-at")
        edges.dropAt = std::atof(value);
    else if (arg == "--drop-for")
        edges.dropFor = std::max(std::atof(value), 0.0);
    else if (arg == "--stall-at")
        edges.stallAt = std::atof(value);
    else if (arg == "--stall-for")
        edges.stallFor = std::max(std::atof(value), 0.0);
    else if (arg == "--lose-from")
        edges.lostFrom = std::atoll(value);
    else if (arg == "--lose-count")
        edges.lostCount = std::max(std::atoi(value), 0);
    else
        return false;
    // True tells the caller that the option was known here and its value used.
    return true;
}

} // namespace

// Fields that no option names keep the initial values of their structs. The one exception is
// followCommandedRate, which is reset to true on each call.
bool ParseCaseSimulatorCommandLine(int argc, const char* const* argv, CaseSimulatorCommandLine& line) {
    CaseSimulatorOptions& options = line.options;
    // A case streams at the rate the program commands; --rate fixes one.
    options.followCommandedRate = true;
    // Every option takes exactly one value, so each pass consumes two arguments.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last has no value, and the whole line is rejected. For example, {"sim",
        // "--port"} returns false.
        if (i + 1 >= argc)
            return false;
        // The value is taken before the name is matched, so an unknown name still consumes its
        // value before false is returned.
        const char* value = argv[++i];
        // Repeats are not detected, so a later occurrence overwrites an earlier one.
        if (arg == "--server")
            options.serverIp = value;
        else if (arg == "--port")
            options.port = static_cast<std::uint16_t>(std::atoi(value));
        else if (arg == "--local")
            options.localIp = value;
        else if (arg == "--case")
            options.caseNo = std::atoi(value);
        else if (arg == "--modules")
            options.modules = std::atoi(value);
        else if (arg == "--version")
            options.version = std::atoi(value);
        else if (arg == "--rate") {
            options.rate = std::atof(value);
            // Giving --rate anywhere on the line turns following off, because the flag is only set
            // true before the loop.
            options.followCommandedRate = false;
        } else if (arg == "--sine-period")
            options.sine.period = std::max(std::atoi(value), 0);
        else if (arg == "--sine-amplitude")
            options.sine.amplitude = std::clamp(std::atoi(value), 0, 0x7FFFFF);
        else if (arg == "--follow")
            options.follow.outputsFile = value;
        else if (arg == "--follow-slot")
            options.follow.slot = std::atoi(value);
        else if (arg == "--gains")
            ParseGains(value, options.follow.gains);
        else if (arg == "--counts-per-unit")
            options.follow.countsPerUnit = std::atof(value);
        else if (arg == "--follow-offset")
            options.follow.offset = std::clamp(std::atoi(value), -0x7FFFFF, 0x7FFFFF);
        else if (arg == "--silent-after")
            line.silentAfter = std::atof(value);
        else if (arg == "--drop-after")
            line.dropAfter = std::atof(value);
        else if (arg == "--lag")
            options.streamLagMs = std::max(std::atoi(value), 0);
        else if (!ParseNetworkEdge(arg, value, options.edges))
            return false;
    }
    // With no arguments (argc 1) every default stands and the result is true.
    return true;
}
