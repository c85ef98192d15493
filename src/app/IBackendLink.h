#pragma once

#include "vehicle/SerializableUtmObject.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvisk {

class IBackendCom;

// What the work controller needs of the backend link: its listener list, whether it is connected, and
// the records it sends. The app's link is BackendCom (through BackendComLink); tests record the calls.
// Every operation may be called from any thread, listener calls included.
class IBackendLink {
public:
    virtual ~IBackendLink() = default;

    virtual void AddListener(IBackendCom& listener) = 0;
    virtual void RemoveListener(IBackendCom& listener) = 0;
    virtual bool IsConnected() const = 0;

    virtual void SendUtmMetadata(const SerializableUtmObject& utm) = 0;
    virtual void SendNtripCasterCredentials(std::string_view address, std::string_view port, std::string_view user,
                                            std::string_view password, std::string_view mountpoint) = 0;
    virtual void SendVehicleDimensions(float wheelBase, float antennaHeight, float antennaOffset,
                                       float imuRollOffset) = 0;
    virtual void SendSteerMap(const std::vector<std::int32_t>& steerMap) = 0;
    // An empty MAC asks for the device by signal strength.
    virtual void SendGnssConnect(std::string_view mac) = 0;
    virtual void SendImuConnect(std::string_view mac) = 0;
    virtual void SendSteerConnect(std::string_view mac) = 0;
    virtual void SendSwitchConnect(std::string_view mac) = 0;
    virtual void SendStartStreaming() = 0;
    virtual void SendGetTelemetry() = 0;
};

} // namespace tarvisk
