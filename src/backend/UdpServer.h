#pragma once

#include "backend/IUdpHandler.h"

#include <asio.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// The UDP endpoint's state, touched only on the server's strand (the atomics excepted).
struct UdpState {
    static constexpr std::size_t MaxDatagram = 65536;
    static constexpr std::size_t MaxQueuedBytes = 1 << 20;
    // Foreign senders are reported once each, up to this many.
    static constexpr std::size_t MaxReportedSenders = 32;

    struct Socket {
        explicit Socket(const asio::strand<asio::io_context::executor_type>& strand) : socket(strand) {}
        asio::ip::udp::socket socket;
        std::array<char, MaxDatagram> buffer{};
        asio::ip::udp::endpoint sender;
    };

    std::shared_ptr<Socket> client;                      // absent until Init
    std::optional<asio::ip::udp::endpoint> peerEndPoint; // the backend's port for this connection
    IUdpHandler* handler = nullptr;

    // Only datagrams from the backend's own address are accepted and answered.
    std::optional<asio::ip::address_v4> backendAddress;
    std::vector<asio::ip::address> reportedSenders;

    // Datagrams count only while the TCP connection is up; the first one of a connection fixes
    // `peerEndPoint`, and datagrams from any other port are dropped until the next connection.
    bool connectionOpen = false;
    bool otherPortReported = false; // once per connection

    std::deque<std::string> sendQueue;
    std::size_t queuedBytes = 0;
    bool sending = false;
    bool queueFullReported = false;

    std::atomic<bool> hasPeer{false};
    std::atomic<std::int32_t> localPort{0};
};

// The UDP endpoint of the backend link. It takes datagrams from the backend's address only, and only
// while the TCP connection to the backend is up; the first such datagram of a connection fixes the
// peer's port, which every reply goes to until the next connection. Its socket work runs on a strand
// of the given io_context, which must be running while the server is used; the handler is called there.
class UdpServer {
public:
    UdpServer(asio::io_context& io, IUdpHandler& handler);
    UdpServer(const UdpServer&) = delete;
    UdpServer& operator=(const UdpServer&) = delete;

    // Binds `port` (0: any free one), clears the peer and starts receiving. Datagrams count only when
    // they come from `backendAddress`; without one, none do until BeginConnection gives one. A
    // loopback backend is listened for on loopback only, any other (or one not known yet) on all
    // local addresses. Returns once bound, or once the failure is logged.
    void Init(std::int32_t port, std::optional<asio::ip::address_v4> backendAddress);

    // The TCP connection to the backend is up: forgets the peer of any earlier connection; the next
    // datagram from the backend's address fixes the new one. `backendAddress`, when given, is the
    // address the connection reached and becomes the backend's address. Returns at once; takes effect
    // in call order with EndConnection.
    void BeginConnection(std::optional<asio::ip::address_v4> backendAddress = std::nullopt);
    // The TCP connection is gone: forgets the peer and drops every datagram until BeginConnection.
    void EndConnection();

    // One datagram to the peer; dropped while there is none.
    void Send(std::string_view data);

    // Closes the socket if there is one. Returns once closed.
    void Disconnect();

    // The bound port, 0 while there is no socket.
    std::int32_t GetLocalPort() const { return state.localPort.load(); }
    bool HasPeer() const { return state.hasPeer.load(); }

private:
    using Strand = asio::strand<asio::io_context::executor_type>;

    void InitHere(std::int32_t port, std::optional<asio::ip::address_v4> backendAddress);
    void CloseHere();
    void StartReceive(const std::shared_ptr<UdpState::Socket>& socket);
    void OnReceive(const std::shared_ptr<UdpState::Socket>& socket, const asio::error_code& ec, std::size_t count);
    void ReportForeignSender(const asio::ip::udp::endpoint& sender);
    void ReportOtherPort(const asio::ip::udp::endpoint& sender);
    void ForgetPeer();
    void Enqueue(std::string bytes);
    void SendNext();

    Strand strand;
    UdpState state;
};

} // namespace tarvisk
