#pragma once

#include "hostsim/Transport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarvisk::hostsim {

// The simulated backend's sockets: a TCP listener for the app's connections and a UDP socket of its
// own that sends to the app's UDP port and takes whatever comes back. One I/O thread runs them; the
// handler is called on it. Send operations may be called from any thread.
class LinkServer {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void OnLine(std::string line, Transport transport) = 0;
        virtual void OnClientConnected(std::size_t clients, const std::string& peer) = 0;
        virtual void OnClientDisconnected(std::size_t clients) = 0;
    };

    struct Endpoints {
        std::string listenHost = "127.0.0.1";
        std::uint16_t tcpPort = 10200;      // 0: any free port
        std::uint16_t localUdpPort = 0;     // 0: any free port
        std::string appHost = "127.0.0.1";
        std::uint16_t appUdpPort = 10201;
    };

    struct FreePorts {
        std::uint16_t tcp = 0;
        std::uint16_t udp = 0;
    };
    // A TCP and a UDP port that nothing on this machine uses now, as the system hands them out (at
    // random). They are let go at once, for the simulator and the app to bind. Throws
    // std::system_error when no socket can be bound.
    static FreePorts PickFreePorts();

    explicit LinkServer(Handler& handler);
    ~LinkServer();
    LinkServer(const LinkServer&) = delete;
    LinkServer& operator=(const LinkServer&) = delete;

    // Binds both sockets and starts the I/O thread. False, with `error` set, when a socket cannot be
    // opened (nothing is left open then).
    bool Start(const Endpoints& endpoints, std::string& error);
    // Closes every socket and joins the I/O thread. Not to be called from a handler.
    void Stop();
    bool IsRunning() const;

    std::uint16_t TcpPort() const;
    std::uint16_t UdpPort() const;
    std::size_t ClientCount() const;

    // To every connected app; in order per connection.
    void SendTcp(std::string line);
    void SendUdp(std::string line);

    // Calls `tick` on the I/O thread every `period` until Stop.
    void StartTicker(std::chrono::microseconds period, std::function<void()> tick);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace tarvisk::hostsim
