#include "hostsim/SimDevice.h"

#include <algorithm>
#include <cctype>

namespace tarvisk::hostsim {
namespace {

bool SameMac(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

SimDevice::SimDevice(std::string name, const Scenario::Device& behaviour, double connectDelay)
    : name(std::move(name)), behaviour(behaviour), connectDelay(connectDelay) {}

void SimDevice::Reset() {
    link = Link::Idle;
    radioDropped = false;
    answerAt.reset();
    requestMatches = true;
    dropped = false;
    droppedAt.reset();
}

bool SimDevice::Present(double now) const {
    if (behaviour.missing) return false;
    if (!dropped) return true;
    return behaviour.returnAfter && droppedAt && now >= *droppedAt + *behaviour.returnAfter;
}

void SimDevice::RequestConnect(std::string_view mac, double now) {
    const bool matches = mac.empty() || SameMac(mac, behaviour.mac);
    if (link == Link::Connected) {
        // Already linked: confirm at once, so that a new listener learns the state.
        if (!answerAt) {
            answerAt = now;
            requestMatches = true;
        }
        return;
    }
    if (link == Link::Searching) {
        requestMatches = requestMatches || matches;
        return;
    }
    link = Link::Searching;
    answerAt = now + connectDelay;
    requestMatches = matches;
}

void SimDevice::SetRadio(bool on, double now) {
    if (on == radioOn) return;
    radioOn = on;
    if (!on && link == Link::Connected) {
        link = Link::Disconnected;
        answerAt.reset();
        radioDropped = true;
    } else if (on && answerAt) {
        answerAt = std::max(*answerAt, now + connectDelay);
    }
}

std::optional<SimDevice::Report> SimDevice::Update(double now) {
    if (radioDropped) {
        radioDropped = false;
        return Report{behaviour.mac, "disconnected"};
    }
    if (behaviour.dropAt && !dropped && now >= *behaviour.dropAt) {
        dropped = true;
        droppedAt = *behaviour.dropAt;
        if (link == Link::Connected) {
            link = Link::Disconnected;
            answerAt.reset();
            return Report{behaviour.mac, "disconnected"};
        }
    }
    if (!answerAt || now < *answerAt || !radioOn) return std::nullopt;
    answerAt.reset();
    if (link == Link::Connected) return Report{behaviour.mac, "connected"};
    if (requestMatches && Present(now)) {
        link = Link::Connected;
        return Report{behaviour.mac, "connected"};
    }
    link = Link::NotFound;
    return Report{"", "device-not-found"};
}

std::string_view SimDevice::LinkState() const {
    switch (link) {
        case Link::Connected: return "connected";
        case Link::NotFound: return "device-not-found";
        default: return "disconnected";
    }
}

}  // namespace tarvisk::hostsim
