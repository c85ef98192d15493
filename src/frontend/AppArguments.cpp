/*
 * Sorts the command line into known options and the rest, stopping at the first fault, and then
 * turns the chosen path, or its absence, into a scenario.
 */
#include "frontend/AppArguments.h"

#include "hostsim/ScenarioLoader.h"

#include <string_view>

namespace tarvisk::frontend {

std::optional<AppArguments> AppArguments::Parse(const std::vector<std::string>& args, std::string& error) {
    AppArguments parsed;
    constexpr std::string_view scenarioOption = "--scenario";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
        } else if (arg == "--offer-update") {
            parsed.offerUpdate = true;
        } else if (arg == scenarioOption || arg.starts_with("--scenario=")) {
            std::string value;
            if (arg == scenarioOption) {
                if (i + 1 >= args.size()) {
                    error = "--scenario needs a file";
                    return std::nullopt;
                }
                value = args[++i];
            } else {
                // Skips the option and its equals sign: for "--scenario=a.json" that is 10 + 1
                // characters, leaving "a.json".
                value = arg.substr(scenarioOption.size() + 1);
            }
            // An empty path stands for the built-in scenario, so an empty value is refused here;
            // accepted, it would pass as no option at all and escape the check for a repeat.
            if (value.empty()) {
                error = "--scenario needs a file";
                return std::nullopt;
            }
            if (!parsed.scenarioPath.empty()) {
                error = "--scenario is given twice";
                return std::nullopt;
            }
            parsed.scenarioPath = value;
        } else {
            parsed.others.push_back(arg);
        }
    }
    return parsed;
}

std::optional<hostsim::Scenario> AppArguments::LoadScenario(std::string& error) const {
    if (scenarioPath.empty()) return hostsim::Scenario::Default();
    auto loaded = hostsim::ScenarioLoader::FromFile(scenarioPath);
    // The loader's message is passed on unchanged.
    if (!loaded.scenario) {
        error = loaded.error;
        return std::nullopt;
    }
    return std::move(loaded.scenario);
}

}  // namespace tarvisk::frontend
