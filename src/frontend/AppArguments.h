#pragma once

#include "hostsim/Scenario.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::frontend {

// The desktop app's command line: which scenario the simulated backend service runs. It is read
// before Qt starts, so that a bad scenario is reported without a display; what it does not know is
// left for Qt, which refuses nothing, so main refuses whatever Qt has not taken either.
struct AppArguments {
    std::filesystem::path scenarioPath;  // empty: the built-in default scenario
    bool help = false;
    bool offerUpdate = false;            // the host finds an update, to try the update dialogs
    std::vector<std::string> others;     // for Qt, in their order

    static constexpr const char* usage =
        "usage: tarvisk [--scenario FILE] [--offer-update]\n"
        "  --scenario FILE   what the simulated backend service does (JSON, see resources/hostsim);\n"
        "                    default: the built-in scenario, resources/hostsim/default-scenario.json\n"
        "  --offer-update    the host finds an update at the start, to try the update dialogs\n";

    // Nothing, with `error` set, for a missing or repeated scenario.
    static std::optional<AppArguments> Parse(const std::vector<std::string>& args, std::string& error);

    // The scenario to run: the file's, or the built-in one without a file. Nothing, with `error` set
    // to one line naming the file and the fault, when the file cannot be read or is no scenario.
    std::optional<hostsim::Scenario> LoadScenario(std::string& error) const;
};

}  // namespace tarvisk::frontend
