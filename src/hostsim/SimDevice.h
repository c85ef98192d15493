#pragma once

#include "hostsim/Scenario.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvisk::hostsim {

// One Bluetooth device behind the simulated backend and its link: searched for on request, found
// after the connect delay (or not), dropped and found again as the scenario says.
class SimDevice {
public:
    enum class Link : std::int32_t { Idle = 0, Searching = 1, Connected = 2, Disconnected = 3, NotFound = 4 };

    // What to report to the app: a "<name>Status" record.
    struct Report {
        std::string mac;
        std::string status;
    };

    // `name` is the records' prefix: "Gnss", "Imu", "Steer" or "Switch".
    SimDevice(std::string name, const Scenario::Device& behaviour, double connectDelay);

    const std::string& Name() const { return name; }

    // The service (re)starts: no links.
    void Reset();

    // A connect request at time `now`; an empty `mac` asks for the device by signal strength.
    void RequestConnect(std::string_view mac, double now);

    // The tablet's Bluetooth at time `now`. Switched off, it drops the link; a search waits for the
    // radio and takes its full delay once the radio is back. Not undone by Reset: the radio is the
    // tablet's, not the service's.
    void SetRadio(bool on, double now);

    // Runs the device on to time `now` and gives a status to report, if any.
    std::optional<Report> Update(double now);

    Link GetLink() const { return link; }
    bool IsConnected() const { return link == Link::Connected; }
    // The state string of the records: "connected", "disconnected" or "device-not-found".
    std::string_view LinkState() const;
    const std::string& Mac() const { return behaviour.mac; }

private:
    bool Present(double now) const;

    std::string name;
    Scenario::Device behaviour;
    double connectDelay;
    Link link = Link::Idle;
    std::optional<double> answerAt;
    bool requestMatches = true;  // the pending request names this device (or none)
    bool dropped = false;
    std::optional<double> droppedAt;
    bool radioOn = true;
    bool radioDropped = false;  // a drop by the radio, still to be reported
};

}  // namespace tarvisk::hostsim
