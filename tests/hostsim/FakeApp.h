#pragma once

#include "hostsim/Transport.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// After the standard headers, as everywhere asio is used (see hostsim/TcpSession.h).
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <nlohmann/json.hpp>

namespace tarvisk::hostsim::testing {

// Stands in for the app on the other end of the simulator's sockets: a TCP client and a UDP socket
// of its own on loopback, recording every line that arrives.
class FakeApp {
public:
    struct Received {
        std::string text;
        nlohmann::json record;  // null when the line is not JSON
        Transport transport = Transport::Tcp;
        std::string Ev() const { return record.is_object() ? record.value("ev", "") : ""; }
    };

    static constexpr std::chrono::seconds timeout{10};

    FakeApp();
    ~FakeApp();

    std::uint16_t UdpPort() const { return udpPort; }

    // Connects to the backend on loopback; false when it refuses.
    bool Connect(std::uint16_t tcpPort);
    void Disconnect();
    // True once the backend has closed the connection.
    bool WaitForClosed();

    // Each line gets CR LF. UDP goes to the sender of the last datagram received.
    void SendTcp(std::string_view line);
    void SendTcpRaw(std::string_view bytes);
    void SendUdp(std::string_view line);
    void Send(nlohmann::json record) { SendTcp(record.dump()); }

    // Answer every Ping with a Pong over UDP, as the app does.
    void SetAnswerPings(bool answer);

    std::vector<Received> All(std::string_view ev) const;
    std::size_t Count(std::string_view ev) const;
    // Waits until at least `count` records of `ev` have arrived; gives the `count`-th.
    std::optional<Received> WaitFor(std::string_view ev, std::size_t count = 1);
    bool WaitUntil(const std::function<bool()>& condition);
    // Port of the backend's UDP socket and its address, once a datagram has come.
    std::optional<asio::ip::udp::endpoint> BackendUdp() const;

private:
    void ReadTcp();
    void ReadUdp();
    void Store(std::string text, Transport transport);

    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    asio::ip::tcp::socket tcp;
    asio::ip::udp::socket udp;
    std::uint16_t udpPort = 0;
    std::array<char, 4096> tcpBuffer{};
    std::array<char, 65536> udpBuffer{};
    asio::ip::udp::endpoint udpSender;
    std::string tail;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Received> lines;
    std::optional<asio::ip::udp::endpoint> backendUdp;
    bool answerPings = false;
    bool closed = false;
};

}  // namespace tarvisk::hostsim::testing
