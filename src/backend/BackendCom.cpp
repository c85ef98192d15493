#include "backend/BackendCom.h"

#include "backend/BackendProtocol.h"
#include "engine/log/Log.h"
#include "engine/time/TimerService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

namespace tarvisk {

using engine::Log;

namespace {

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

void NotSent(std::string_view ev) {
    Log::Warning("BackendCom: " + std::string(ev) + " not sent, a value is not a finite number");
}

// The UDP side accepts the backend's own address only. A literal one is known at once; a name is
// looked up by the TCP client on each attempt, off the main loop, and the address its connection
// reached is taken at each connection.
std::optional<asio::ip::address_v4> LiteralAddress(const std::string& host) {
    asio::error_code ec;
    const asio::ip::address_v4 literal = asio::ip::make_address_v4(host, ec);
    if (ec) return std::nullopt;
    return literal;
}

void LogFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        Log::Error(e.what());
    } catch (...) {
        Log::Error("BackendCom: unknown failure");
    }
}

} // namespace

BackendCom::BackendCom(BackendComConfig config)
    : tcpPort(config.tcpPort),
      udpPort(config.udpPort),
      config(std::move(config)),
      workGuard(asio::make_work_guard(ioContext)),
      backendTcp(ioContext, *this),
      backendUdp(ioContext, *this),
      listeners(std::make_shared<const ListenerList>()) {
    backendTcp.SetQuietAttempts(this->config.quietAttempts);
    for (int i = 0; i < WorkerThreads; ++i) workers.emplace_back([this] { RunWorker(); });
}

BackendCom::~BackendCom() {
    Disable();
    workGuard.reset();
    ioContext.stop();
    for (std::thread& worker : workers) worker.join();
}

void BackendCom::RunWorker() {
    // A failure escaping a completion must not end the thread, or the link would go deaf.
    for (;;) {
        try {
            ioContext.run();
            return;
        } catch (...) {
            LogFailure(std::current_exception());
        }
    }
}

void BackendCom::Enable(engine::TimerService& timers) {
    if (config.archiveMode || enabled) return;
    enabled = true;
    attemptLogged = false;
    monitorTimers = &timers;
    backendUdp.Init(udpPort, LiteralAddress(config.backendIp));
    MonitorConnection();
    timers.ScheduleRepeating(this, MonitorInterval, MonitorInterval, [this] { MonitorConnection(); });
}

void BackendCom::Disable() {
    if (!enabled) return;
    enabled = false;
    monitorTimers->CancelAll(this);
    monitorTimers = nullptr;
    backendUdp.Disconnect();
    backendTcp.Disconnect();
}

void BackendCom::MonitorConnection() {
    if (!enabled || IsConnected()) return;
    if (!config.quietAttempts || !attemptLogged.exchange(true)) Log::Info("Try connect with IP: " + config.backendIp);
    backendTcp.Connect(config.backendIp, tcpPort);
}

void BackendCom::AddListener(IBackendCom& listener) {
    std::lock_guard lock(listenersMutex);
    auto next = std::make_shared<ListenerList>(*listeners);
    next->push_back(&listener);
    listeners = std::move(next);
}

void BackendCom::RemoveListener(IBackendCom& listener) {
    std::lock_guard lock(listenersMutex);
    auto next = std::make_shared<ListenerList>(*listeners);
    const auto it = std::find(next->begin(), next->end(), &listener);
    if (it == next->end()) return;
    next->erase(it);
    listeners = std::move(next);
}

std::shared_ptr<const BackendCom::ListenerList> BackendCom::Listeners() const {
    std::lock_guard lock(listenersMutex);
    return listeners;
}

bool BackendCom::IsConnected() const { return backendTcp.GetConnState() == ConnState::CONNECTED; }

// --- sending -------------------------------------------------------------------------------------

void BackendCom::SendTcp(std::string line) {
    line.append("\r\n");
    backendTcp.Send(line);
}

void BackendCom::SendUdp(std::string line) {
    line.append("\r\n");
    backendUdp.Send(line);
}

void BackendCom::SendGnssConnect(std::string_view mac) {
    if (mac.empty()) {
        SendTcp(BackendProtocol::Encode(GenericMsg{"GnssConnectByRssi"}));
    } else {
        SendTcp(BackendProtocol::Encode(ConnectByMacMsg{"GnssConnectByMac", std::string(mac)}));
    }
}

void BackendCom::SendImuConnect(std::string_view mac) {
    if (mac.empty()) {
        SendTcp(BackendProtocol::Encode(GenericMsg{"ImuConnectByRssi"}));
    } else {
        SendTcp(BackendProtocol::Encode(ConnectByMacMsg{"ImuConnectByMac", std::string(mac)}));
    }
}

void BackendCom::SendSteerConnect(std::string_view mac) {
    if (mac.empty()) {
        SendTcp(BackendProtocol::Encode(GenericMsg{"SteerConnectByRssi"}));
    } else {
        SendTcp(BackendProtocol::Encode(ConnectByMacMsg{"SteerConnectByMac", std::string(mac)}));
    }
}

void BackendCom::SendSwitchConnect(std::string_view mac) {
    if (mac.empty()) {
        SendTcp(BackendProtocol::Encode(GenericMsg{"SwitchConnectByRssi"}));
    } else {
        SendTcp(BackendProtocol::Encode(ConnectByMacMsg{"SwitchConnectByMac", std::string(mac)}));
    }
}

void BackendCom::SendStartStreaming() { SendTcp(BackendProtocol::Encode(GenericMsg{"StartStreaming"})); }

void BackendCom::SendUtmMetadataMsg(const SetUtmMetadataMsg& msg) {
    if (!AllFinite({msg.EZero, msg.NZero})) return NotSent(msg.ev);
    SendTcp(BackendProtocol::Encode(msg));
}

void BackendCom::SendVehicleDimensions(float wheelBase, float antennaHeight, float antennaOffset,
                                       float imuRollOffset) {
    const SetVehicleDimensionsMsg msg{"VehicleSetDimensions", wheelBase, antennaHeight, antennaOffset, imuRollOffset};
    if (!AllFinite({msg.Wheelbase, msg.AntennaHeight, msg.AntennaOffset, msg.ImuRollOffset})) return NotSent(msg.ev);
    SendTcp(BackendProtocol::Encode(msg));
}

void BackendCom::SendReverseToggle() { SendTcp(BackendProtocol::Encode(GenericMsg{"ReverseGearToggle"})); }

void BackendCom::SendSteerMapCtrl(std::string_view cmd) {
    SendTcp(BackendProtocol::Encode(SteerMapCtrl{"SteerMapCtrl", std::string(cmd)}));
}

void BackendCom::SendSteerMap(const std::vector<std::int32_t>& steerMap) {
    SendTcp(BackendProtocol::Encode(SteerMap{"SteerMap", steerMap}));
}

void BackendCom::SendWheelAngle(float angle, std::int32_t aggressiveness) {
    // A NaN angle must not reach the motor as some arbitrary value.
    if (!std::isfinite(angle)) return NotSent("WheelAngle");
    SendUdp(BackendProtocol::Encode(WheelAngle{"WheelAngle", angle, aggressiveness}));
}

void BackendCom::SendWheelMotorStatus(std::uint32_t status) {
    SendTcp(BackendProtocol::Encode(WheelMotorStatus{"WheelMotorStatus", status}));
}

void BackendCom::SendNtripCasterCredentials(std::string_view address, std::string_view port, std::string_view user,
                                            std::string_view password, std::string_view mountpoint) {
    SendTcp(BackendProtocol::Encode(NtripCasterCredentials{"NtripCasterCredentials", std::string(address),
                                                           std::string(port), std::string(user),
                                                           std::string(password), std::string(mountpoint)}));
}

void BackendCom::SendSetRelays(const std::vector<std::int32_t>& relays) {
    SendTcp(BackendProtocol::Encode(SetRelays{"SetRelays", relays}));
}

void BackendCom::SendGetTelemetry() { SendTcp(BackendProtocol::Encode(GenericMsg{"GetTelemetry"})); }

void BackendCom::SendPong() { SendUdp(BackendProtocol::Encode(GenericMsg{"Pong"})); }

// --- receiving -----------------------------------------------------------------------------------

void BackendCom::OnConnected() {
    // Before any listener sends: the UDP peer of this connection is the next datagram's sender.
    backendUdp.BeginConnection(backendTcp.ConnectedAddress());
    Log::Info("BackendCom: CONNECTED");
    const auto list = Listeners();
    try {
        for (IBackendCom* listener : *list) listener->OnConnected();
    } catch (...) {
        LogFailure(std::current_exception());
    }
}

void BackendCom::OnDisconnected() {
    backendUdp.EndConnection();
    attemptLogged = false;
    Log::Info("BackendCom: DISCONNECTED");
    const auto list = Listeners();
    try {
        for (IBackendCom* listener : *list) listener->OnDisconnected();
    } catch (...) {
        LogFailure(std::current_exception());
    }
}

void BackendCom::OnDataReceived(std::string_view data) {
    std::size_t start = 0;
    while (start < data.size()) {
        const std::size_t end = data.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? data.size() : end;
        if (stop > start) HandleLine(data.substr(start, stop - start));
        start = stop + 1;
    }
}

void BackendCom::HandleLine(std::string_view line) {
    // Decoding and fan-out are guarded together: a listener that throws ends this record's fan-out.
    try {
        const ReceivedRecord received = BackendProtocol::Decode(line);
        switch (received.outcome) {
        case ReceivedRecord::Outcome::Ignored: return;
        case ReceivedRecord::Outcome::NotParsed: Log::Error("Cannot parse JSON"); return;
        case ReceivedRecord::Outcome::Record: Dispatch(received); return;
        }
    } catch (...) {
        Log::Error("Cannot parse JSON");
    }
}

void BackendCom::Dispatch(const ReceivedRecord& received) {
    if (received.ev == ReceivedEv::Ping) {
        SendPong();
        return;
    }
    const auto list = Listeners();
    auto each = [&](auto call) {
        for (IBackendCom* listener : *list) call(*listener);
    };
    switch (received.ev) {
    case ReceivedEv::DataStream: {
        const auto& r = std::get<DataStream>(received.record);
        return each([&](IBackendCom& l) { l.OnDataStream(r); });
    }
    case ReceivedEv::GnssStatus: {
        const auto& r = std::get<BTDeviceStatus>(received.record);
        return each([&](IBackendCom& l) { l.OnGnssStatus(r); });
    }
    case ReceivedEv::ImuStatus: {
        const auto& r = std::get<BTDeviceStatus>(received.record);
        return each([&](IBackendCom& l) { l.OnImuStatus(r); });
    }
    case ReceivedEv::SteerStatus: {
        const auto& r = std::get<BTDeviceStatus>(received.record);
        return each([&](IBackendCom& l) { l.OnSteerStatus(r); });
    }
    case ReceivedEv::SwitchStatus: {
        const auto& r = std::get<BTDeviceStatus>(received.record);
        return each([&](IBackendCom& l) { l.OnSwitchStatus(r); });
    }
    case ReceivedEv::UtmStatus: {
        const auto& r = std::get<UtmStatus>(received.record);
        return each([&](IBackendCom& l) { l.OnUtmStatus(r); });
    }
    case ReceivedEv::WheelAngle: {
        const auto& r = std::get<WheelAngle>(received.record);
        return each([&](IBackendCom& l) { l.OnWheelAngle(r); });
    }
    case ReceivedEv::SteerMap: {
        const auto& r = std::get<SteerMap>(received.record);
        return each([&](IBackendCom& l) { l.OnSteerMap(r); });
    }
    case ReceivedEv::SteerMapCtrl: {
        const auto& r = std::get<SteerMapCtrl>(received.record);
        return each([&](IBackendCom& l) { l.OnSteerMapCtrl(r); });
    }
    case ReceivedEv::WheelMotorStatus: {
        const auto& r = std::get<WheelMotorStatus>(received.record);
        return each([&](IBackendCom& l) { l.OnWheelMotorStatus(r); });
    }
    case ReceivedEv::ImuReading: {
        const auto& r = std::get<ImuReading>(received.record);
        return each([&](IBackendCom& l) { l.OnImuReading(r); });
    }
    case ReceivedEv::Telemetry: {
        const auto& r = std::get<Telemetry>(received.record);
        return each([&](IBackendCom& l) { l.OnTelemetry(r); });
    }
    case ReceivedEv::None:
    case ReceivedEv::Ping: return;
    }
}

} // namespace tarvisk
