#pragma once

#include "app/IBackendLink.h"

namespace tarvisk {

class BackendCom;

// The work controller's view of the app's backend link.
class BackendComLink final : public IBackendLink {
public:
    // `backendCom` must outlive this object.
    explicit BackendComLink(BackendCom& backendCom) : backendCom(backendCom) {}

    void AddListener(IBackendCom& listener) override;
    void RemoveListener(IBackendCom& listener) override;
    bool IsConnected() const override;

    void SendUtmMetadata(const SerializableUtmObject& utm) override;
    void SendNtripCasterCredentials(std::string_view address, std::string_view port, std::string_view user,
                                    std::string_view password, std::string_view mountpoint) override;
    void SendVehicleDimensions(float wheelBase, float antennaHeight, float antennaOffset,
                               float imuRollOffset) override;
    void SendSteerMap(const std::vector<std::int32_t>& steerMap) override;
    void SendGnssConnect(std::string_view mac) override;
    void SendImuConnect(std::string_view mac) override;
    void SendSteerConnect(std::string_view mac) override;
    void SendSwitchConnect(std::string_view mac) override;
    void SendStartStreaming() override;
    void SendGetTelemetry() override;

private:
    BackendCom& backendCom;
};

} // namespace tarvisk
