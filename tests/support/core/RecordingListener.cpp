#include "support/core/RecordingListener.h"

#include "backend/BackendProtocol.h"

#include <algorithm>
#include <exception>

namespace tarvisk::testing {

void RecordingListener::Record(std::string event) {
    // onEvent runs before the event is counted, so a test that waits for the event also sees what
    // onEvent did; an event whose onEvent throws is still recorded.
    std::exception_ptr failure;
    if (onEvent) {
        try {
            onEvent(event);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    changed.notify_all();
    if (failure) std::rethrow_exception(failure);
}

std::vector<std::string> RecordingListener::Events() const {
    std::lock_guard lock(mutex);
    return events;
}

std::size_t RecordingListener::Count(const std::string& event) const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

std::size_t RecordingListener::CountPrefix(const std::string& prefix) const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; }));
}

bool RecordingListener::WaitUntil(const std::function<bool()>& condition) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, WaitLimit, condition);
}

bool RecordingListener::WaitForCount(const std::string& event, std::size_t count) const {
    return WaitUntil([&] { return static_cast<std::size_t>(std::count(events.begin(), events.end(), event)) >= count; });
}

bool RecordingListener::WaitForPrefixCount(const std::string& prefix, std::size_t count) const {
    return WaitUntil([&] {
        auto& [scanned, found] = prefixScans[prefix];
        for (; scanned < events.size(); ++scanned)
            if (events[scanned].compare(0, prefix.size(), prefix) == 0) ++found;
        return found >= count;
    });
}

void RecordingListener::OnConnected() { Record("OnConnected"); }
void RecordingListener::OnDisconnected() { Record("OnDisconnected"); }
void RecordingListener::OnDataStream(const DataStream& r) { Record("OnDataStream " + BackendProtocol::Encode(r)); }
void RecordingListener::OnGnssStatus(const BTDeviceStatus& r) { Record("OnGnssStatus " + BackendProtocol::Encode(r)); }
void RecordingListener::OnImuStatus(const BTDeviceStatus& r) { Record("OnImuStatus " + BackendProtocol::Encode(r)); }
void RecordingListener::OnSteerStatus(const BTDeviceStatus& r) { Record("OnSteerStatus " + BackendProtocol::Encode(r)); }
void RecordingListener::OnSwitchStatus(const BTDeviceStatus& r) { Record("OnSwitchStatus " + BackendProtocol::Encode(r)); }
void RecordingListener::OnUtmStatus(const UtmStatus& r) { Record("OnUtmStatus " + BackendProtocol::Encode(r)); }
void RecordingListener::OnWheelAngle(const WheelAngle& r) { Record("OnWheelAngle " + BackendProtocol::Encode(r)); }
void RecordingListener::OnSteerMap(const SteerMap& r) { Record("OnSteerMap " + BackendProtocol::Encode(r)); }
void RecordingListener::OnSteerMapCtrl(const SteerMapCtrl& r) { Record("OnSteerMapCtrl " + BackendProtocol::Encode(r)); }
void RecordingListener::OnWheelMotorStatus(const WheelMotorStatus& r) {
    Record("OnWheelMotorStatus " + BackendProtocol::Encode(r));
}
void RecordingListener::OnImuReading(const ImuReading& r) { Record("OnImuReading " + BackendProtocol::Encode(r)); }
void RecordingListener::OnTelemetry(const Telemetry& r) { Record("OnTelemetry " + BackendProtocol::Encode(r)); }

} // namespace tarvisk::testing
