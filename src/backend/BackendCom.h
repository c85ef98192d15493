#pragma once

#include "backend/IBackendCom.h"
#include "backend/ITcpHandler.h"
#include "backend/IUdpHandler.h"
#include "backend/ReceivedRecord.h"
#include "backend/SetUtmMetadataMsg.h"
#include "backend/TcpClient.h"
#include "backend/UdpServer.h"

#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvisk {

namespace engine {
class TimerService;
}

// What BackendCom takes from the settings, and the ports (tests use free ports: 0 lets the UDP side
// pick one, read back with GetUdpPort).
struct BackendComConfig {
    std::string backendIp = "127.0.0.1"; // BackendIp
    bool archiveMode = false;            // ArchiveMode: the link stays idle
    std::int32_t tcpPort = 10200;
    std::int32_t udpPort = 10201;
    // For a screen where no backend is expected (the entry screen): the link keeps trying every
    // MonitorInterval, but logs only the first attempt and its failure (as information) after being
    // enabled or losing its connection.
    bool quietAttempts = false;
};

// The application's link to the backend service: keeps a TCP connection alive, listens for the
// backend's UDP datagrams, decodes every line and calls the listeners with the records.
//
// Threads: the sockets run on the link's own worker threads, and every listener call comes from one
// of them. Enable, Disable and MonitorConnection belong to the main loop; the Send operations and
// Add/RemoveListener may be called from any thread, listeners included.
class BackendCom final : public ITcpHandler, public IUdpHandler {
public:
    static constexpr double MonitorInterval = 5.0; // seconds between connection attempts
    static constexpr int WorkerThreads = 2;        // TCP and UDP completions may run side by side

    explicit BackendCom(BackendComConfig config = {});
    ~BackendCom() override;
    BackendCom(const BackendCom&) = delete;
    BackendCom& operator=(const BackendCom&) = delete;

    const std::int32_t tcpPort;
    const std::int32_t udpPort;

    // Unless in archive mode: opens the UDP port, runs MonitorConnection at once and then every
    // MonitorInterval on `timers`. `timers` must stay alive until Disable (the destructor disables).
    void Enable(engine::TimerService& timers);
    // Unless in archive mode: stops the monitor, closes the UDP socket and the TCP connection
    // (OnDisconnected to the listeners if it was connected). Once it returns no listener call is
    // running or still to come, until the next Enable.
    void Disable();
    bool IsEnabled() const { return enabled; }

    // One monitor tick: starts a connection attempt unless connected (or not enabled).
    void MonitorConnection();

    // Listeners are called in registration order. A listener removed during a fan-out may still get
    // that one call.
    void AddListener(IBackendCom& listener);
    void RemoveListener(IBackendCom& listener);

    bool IsConnected() const;
    // The bound UDP port, 0 while none is open.
    std::int32_t GetUdpPort() const { return backendUdp.GetLocalPort(); }

    // Sending. TCP records are dropped while not connected, UDP ones until the backend has sent a
    // datagram on this connection. A record with a number that is not finite is not sent (a warning says so).
    void SendGnssConnect(std::string_view mac = {});
    void SendImuConnect(std::string_view mac = {});
    void SendSteerConnect(std::string_view mac = {});
    void SendSwitchConnect(std::string_view mac = {});
    void SendStartStreaming();
    // Any frame-origin record with UtmZone, EZero and NZero (the work's origin, UtmStatus::Result).
    template <class UtmObject>
    void SendUtmMetadata(const UtmObject& utm) {
        SendUtmMetadataMsg(SetUtmMetadataMsg{"UtmSetMetadata", utm.UtmZone, utm.EZero, utm.NZero});
    }
    // The active configuration's 32-bit values, widened for the wire.
    void SendVehicleDimensions(float wheelBase, float antennaHeight, float antennaOffset, float imuRollOffset);
    void SendReverseToggle();
    void SendSteerMapCtrl(std::string_view cmd);
    // The active configuration's steer map; empty when it has none.
    void SendSteerMap(const std::vector<std::int32_t>& steerMap);
    void SendWheelAngle(float angle, std::int32_t aggressiveness);
    void SendWheelMotorStatus(std::uint32_t status);
    void SendNtripCasterCredentials(std::string_view address, std::string_view port, std::string_view user,
                                    std::string_view password, std::string_view mountpoint);
    void SendSetRelays(const std::vector<std::int32_t>& relays);
    void SendGetTelemetry();
    void SendPong();

    // ITcpHandler and IUdpHandler (worker threads).
    void OnConnected() override;
    void OnDisconnected() override;
    // Splits at every CR and LF, drops empty pieces and handles each piece as one line.
    void OnDataReceived(std::string_view data) override;

private:
    using ListenerList = std::vector<IBackendCom*>;

    void SendUtmMetadataMsg(const SetUtmMetadataMsg& msg);
    void SendTcp(std::string line);
    void SendUdp(std::string line);
    void HandleLine(std::string_view line);
    void Dispatch(const ReceivedRecord& received);
    std::shared_ptr<const ListenerList> Listeners() const;
    void RunWorker();

    BackendComConfig config;
    asio::io_context ioContext;
    asio::executor_work_guard<asio::io_context::executor_type> workGuard;
    TcpClient backendTcp;
    UdpServer backendUdp;
    std::vector<std::thread> workers;

    // Replaced whole on every change, so a fan-out walks a list nobody changes under it.
    mutable std::mutex listenersMutex;
    std::shared_ptr<const ListenerList> listeners;

    engine::TimerService* monitorTimers = nullptr;
    bool enabled = false;
    std::atomic<bool> attemptLogged{false}; // quiet link: an attempt was logged since enabled or disconnected
};

} // namespace tarvisk
