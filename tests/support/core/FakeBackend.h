#pragma once

#include <asio.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvisk::testing {

// A stand-in backend on raw asio sockets: a TCP listener that accepts the app and collects the lines
// it sends, and a UDP socket that sends datagrams to the app and collects what comes back. Both sit
// on `address` (any 127.x.y.z works on Linux) and a free port unless one is given.
class FakeBackend {
public:
    static constexpr std::chrono::seconds WaitLimit{5};

    explicit FakeBackend(std::string address = "127.0.0.1", std::uint16_t tcpPort = 0);
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    const std::string& Address() const { return address; }
    std::int32_t TcpPort() const { return tcpPort; }
    std::int32_t UdpPort() const { return udpPort; }

    // Listening again on the same port after StopListening is a backend restart.
    void Listen();
    // Closes the listener and every accepted connection.
    void StopListening();
    // Closes the newest accepted connection.
    void CloseConnection();

    // Raw bytes on the newest accepted connection, waiting for one to be accepted; returns once written.
    void Write(std::string_view bytes);
    void SendDatagram(std::string_view bytes, std::int32_t appPort);

    std::size_t Accepted() const;
    std::size_t ClosedByApp() const;
    std::vector<std::string> TcpLines() const;
    std::vector<std::string> Datagrams() const;

    // Each waits until its condition holds, at most WaitLimit; true if it holds.
    bool WaitForAccepted(std::size_t count) const;
    bool WaitForClosedByApp(std::size_t count) const;
    bool WaitForTcpLines(std::size_t count) const;
    bool WaitForDatagrams(std::size_t count) const;

private:
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        asio::ip::tcp::socket socket;
        std::array<char, 4096> buffer{};
        std::string pending;
    };

    void Accept();
    void Read(const std::shared_ptr<Connection>& connection);
    void Receive();
    void RunOnIo(const std::function<void()>& work);
    bool WaitUntil(const std::function<bool()>& condition) const;

    std::string address;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::udp::socket udp;
    std::array<char, 65536> udpBuffer{};
    asio::ip::udp::endpoint udpSender;
    std::int32_t tcpPort = 0;
    std::int32_t udpPort = 0;
    std::vector<std::shared_ptr<Connection>> connections;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::size_t accepted = 0;
    std::size_t open = 0;
    std::size_t closedByApp = 0;
    std::vector<std::string> tcpLines;
    std::vector<std::string> datagrams;

    std::thread thread;
};

} // namespace tarvisk::testing
