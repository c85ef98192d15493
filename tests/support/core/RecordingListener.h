#pragma once

#include "backend/IBackendCom.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvisk::testing {

// Records every backend event as one text: the operation's name, then for a record a space and the
// record's wire form ("OnDataStream {...}"), so that tests compare whole records at once.
class RecordingListener : public IBackendCom {
public:
    static constexpr std::chrono::seconds WaitLimit{5};

    // Called after each event is recorded, on the link's worker thread; may throw.
    std::function<void(const std::string& event)> onEvent;

    std::vector<std::string> Events() const;
    std::size_t Count(const std::string& event) const;
    // Events whose text starts with `prefix`.
    std::size_t CountPrefix(const std::string& prefix) const;
    bool WaitForCount(const std::string& event, std::size_t count) const;
    bool WaitForPrefixCount(const std::string& prefix, std::size_t count) const;

    void OnConnected() override;
    void OnDisconnected() override;
    void OnDataStream(const DataStream& dataStream) override;
    void OnGnssStatus(const BTDeviceStatus& devStatus) override;
    void OnImuStatus(const BTDeviceStatus& devStatus) override;
    void OnSteerStatus(const BTDeviceStatus& devStatus) override;
    void OnSwitchStatus(const BTDeviceStatus& devStatus) override;
    void OnUtmStatus(const UtmStatus& utmStatus) override;
    void OnWheelAngle(const WheelAngle& wheelAngle) override;
    void OnSteerMap(const SteerMap& steerMap) override;
    void OnSteerMapCtrl(const SteerMapCtrl& steerMapCtrl) override;
    void OnWheelMotorStatus(const WheelMotorStatus& motorStatus) override;
    void OnImuReading(const ImuReading& imuReading) override;
    void OnTelemetry(const Telemetry& telemetry) override;

private:
    void Record(std::string event);
    bool WaitUntil(const std::function<bool()>& condition) const;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> events;
    // For each prefix waited for: how many events were looked at and how many of them had it, so a
    // long run's waits look only at the events that came since (a drive of hours gets thousands).
    mutable std::map<std::string, std::pair<std::size_t, std::size_t>> prefixScans;
};

} // namespace tarvisk::testing
