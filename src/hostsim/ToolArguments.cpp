#include "hostsim/ToolArguments.h"

#include <charconv>

namespace tarvisk::hostsim {
namespace {

bool ParsePort(const std::string& text, std::uint16_t& port) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

std::optional<ToolArguments> ToolArguments::Parse(const std::vector<std::string>& args, std::string& error) {
    ToolArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "-h" || option == "--help") {
            parsed.help = true;
            continue;
        }
        const bool known = option == "--scenario" || option == "--tcp-port" || option == "--udp-port" ||
                           option == "--app-host" || option == "--local-udp-port" || option == "--listen-host";
        if (!known) {
            error = "unknown option: " + option;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        std::uint16_t* port = option == "--tcp-port"         ? &parsed.tcpPort
                              : option == "--udp-port"       ? &parsed.appUdpPort
                              : option == "--local-udp-port" ? &parsed.localUdpPort
                                                             : nullptr;
        if (port) {
            if (!ParsePort(value, *port)) {
                error = option + ": not a port number: " + value;
                return std::nullopt;
            }
        } else if (option == "--scenario") {
            parsed.scenarioPath = value;
        } else if (option == "--app-host") {
            parsed.appHost = value;
        } else {
            parsed.listenHost = value;
        }
    }
    if (parsed.appUdpPort == 0) {
        error = "--udp-port: the app's port cannot be 0";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace tarvisk::hostsim
