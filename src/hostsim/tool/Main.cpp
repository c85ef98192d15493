// tarvisk-backend-sim: the simulated backend service on its own, in real time, until SIGINT or SIGTERM.

#include "engine/log/Log.h"
#include "engine/time/RealClock.h"
#include "hostsim/ScenarioLoader.h"
#include "hostsim/Simulator.h"
#include "hostsim/ToolArguments.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace tarvisk;

int main(int argc, char** argv) {
    std::string error;
    const auto args = hostsim::ToolArguments::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!args) {
        std::fprintf(stderr, "tarvisk-backend-sim: %s\n%s", error.c_str(), hostsim::ToolArguments::usage);
        return 2;
    }
    if (args->help) {
        std::fputs(hostsim::ToolArguments::usage, stdout);
        return 0;
    }

    hostsim::Scenario scenario = hostsim::Scenario::Default();
    if (!args->scenarioPath.empty()) {
        auto loaded = hostsim::ScenarioLoader::FromFile(args->scenarioPath);
        if (!loaded.scenario) {
            std::fprintf(stderr, "tarvisk-backend-sim: %s\n", loaded.error.c_str());
            return 2;
        }
        scenario = std::move(*loaded.scenario);
    }

    // Blocked before any thread starts, so that every thread inherits the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        engine::RealClock clock;
        hostsim::Simulator::Options options;
        options.clock = &clock;
        options.realTime = true;
        options.endpoints.listenHost = args->listenHost;
        options.endpoints.tcpPort = args->tcpPort;
        options.endpoints.localUdpPort = args->localUdpPort;
        options.endpoints.appHost = args->appHost;
        options.endpoints.appUdpPort = args->appUdpPort;
        hostsim::Simulator simulator(std::move(scenario), options);
        if (!simulator.Start(&error)) return 1;

        int received = 0;
        sigwait(&stopSignals, &received);
        engine::Log::Info(std::string("Simulator: ") + (received == SIGINT ? "SIGINT" : "SIGTERM") + ", stopping");
        simulator.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvisk-backend-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
