#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace tarvisk::testing {

// A free loopback UDP port for the app: the simulator must know it before either side starts.
std::uint16_t FreeUdpPort();

// A TCP relay on loopback between the app and the backend: it passes every byte both ways and keeps
// the app's lines in the order they were sent, which the backend's record counts cannot tell. It can
// also cut the connection, as a lost link does.
class TcpLineTap {
public:
    explicit TcpLineTap(std::uint16_t targetPort);
    ~TcpLineTap();
    TcpLineTap(const TcpLineTap&) = delete;
    TcpLineTap& operator=(const TcpLineTap&) = delete;

    std::uint16_t Port() const { return port; }

    // The app's lines so far, without their line ends, and their "ev" names in the same order.
    std::vector<std::string> Lines() const;
    std::vector<std::string> Events() const;
    std::size_t Count(const std::string& ev) const;
    std::size_t Connections() const;

    // Closes both sides of every relayed connection; a new connection is relayed again.
    void Cut();

private:
    struct Pair;

    void Accept();
    void Pump(const std::shared_ptr<Pair>& pair, bool fromApp);
    void Record(const char* data, std::size_t size);

    std::uint16_t targetPort;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
    std::uint16_t port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    std::string partial;
    std::vector<std::string> lines;
    std::vector<std::string> events;
    std::size_t connections = 0;
    std::vector<std::weak_ptr<Pair>> pairs;
};

}  // namespace tarvisk::testing
