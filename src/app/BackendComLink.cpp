#include "app/BackendComLink.h"

#include "backend/BackendCom.h"

namespace tarvisk {

void BackendComLink::AddListener(IBackendCom& listener) { backendCom.AddListener(listener); }

void BackendComLink::RemoveListener(IBackendCom& listener) { backendCom.RemoveListener(listener); }

bool BackendComLink::IsConnected() const { return backendCom.IsConnected(); }

void BackendComLink::SendUtmMetadata(const SerializableUtmObject& utm) { backendCom.SendUtmMetadata(utm); }

void BackendComLink::SendNtripCasterCredentials(std::string_view address, std::string_view port,
                                                std::string_view user, std::string_view password,
                                                std::string_view mountpoint) {
    backendCom.SendNtripCasterCredentials(address, port, user, password, mountpoint);
}

void BackendComLink::SendVehicleDimensions(float wheelBase, float antennaHeight, float antennaOffset,
                                           float imuRollOffset) {
    backendCom.SendVehicleDimensions(wheelBase, antennaHeight, antennaOffset, imuRollOffset);
}

void BackendComLink::SendSteerMap(const std::vector<std::int32_t>& steerMap) { backendCom.SendSteerMap(steerMap); }

void BackendComLink::SendGnssConnect(std::string_view mac) { backendCom.SendGnssConnect(mac); }

void BackendComLink::SendImuConnect(std::string_view mac) { backendCom.SendImuConnect(mac); }

void BackendComLink::SendSteerConnect(std::string_view mac) { backendCom.SendSteerConnect(mac); }

void BackendComLink::SendSwitchConnect(std::string_view mac) { backendCom.SendSwitchConnect(mac); }

void BackendComLink::SendStartStreaming() { backendCom.SendStartStreaming(); }

void BackendComLink::SendGetTelemetry() { backendCom.SendGetTelemetry(); }

} // namespace tarvisk
