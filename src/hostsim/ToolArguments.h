#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::hostsim {

// The command line of tarvisk-backend-sim.
struct ToolArguments {
    std::string scenarioPath;  // empty: the built-in default scenario
    std::uint16_t tcpPort = 10200;
    std::uint16_t appUdpPort = 10201;
    std::uint16_t localUdpPort = 0;
    std::string appHost = "127.0.0.1";
    std::string listenHost = "127.0.0.1";
    bool help = false;

    static constexpr const char* usage =
        "usage: tarvisk-backend-sim [--scenario FILE] [--tcp-port N] [--udp-port N] [--app-host HOST]\n"
        "                           [--local-udp-port N] [--listen-host HOST]\n"
        "  --scenario FILE       scenario (JSON); default: the built-in one\n"
        "  --tcp-port N          port the backend listens on (default 10200; 0: any)\n"
        "  --udp-port N          the app's UDP port, where datagrams go (default 10201)\n"
        "  --app-host HOST       the app's address (default 127.0.0.1)\n"
        "  --local-udp-port N    the backend's own UDP port (default 0: any)\n"
        "  --listen-host HOST    address the TCP port is bound to (default 127.0.0.1)\n";

    // Nothing, with `error` set, for an unknown option, a missing value or a bad port number.
    static std::optional<ToolArguments> Parse(const std::vector<std::string>& args, std::string& error);
};

}  // namespace tarvisk::hostsim
