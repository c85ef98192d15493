#pragma once

#include "backend/ITcpHandler.h"
#include "backend/TcpLineBuffer.h"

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

namespace tarvisk {

enum class ConnState : std::int32_t { DISCONNECTED = 0, CONNECTED = 1 };

// The TCP client's state, touched only on the client's strand (except `connection`, which any thread
// may read).
struct TcpState {
    static constexpr std::int32_t RecvTimeout = 100; // ms; the reads are asynchronous, so it never fires
    static constexpr std::int32_t BufferSize = 1024;
    // A backend that stops reading must not grow the send queue without bound.
    static constexpr std::size_t MaxQueuedBytes = 1 << 20;

    // One socket with its own read buffer: a read still in flight on a replaced socket never writes
    // into the buffer of the current one.
    struct Socket {
        explicit Socket(const asio::strand<asio::io_context::executor_type>& strand) : socket(strand) {}
        asio::ip::tcp::socket socket;
        std::array<char, BufferSize> buffer{};
    };

    std::shared_ptr<Socket> socket; // the current one; replaced by each attempt, released on disconnect
    TcpLineBuffer sb;               // text since the last CR LF, and the lines last handed over
    std::atomic<ConnState> connection{ConnState::DISCONNECTED};
    std::atomic<std::uint32_t> connectedAddress{0}; // IPv4, host order; 0 while not connected
    ITcpHandler* tcpHandler = nullptr;

    // Each Connect and Disconnect starts a new attempt; completions of older ones are stale and touch
    // nothing.
    std::uint64_t attempt = 0;
    bool attemptPending = false;

    std::deque<std::string> sendQueue;
    std::size_t queuedBytes = 0;
    bool writing = false;
    bool queueFullReported = false;

    // Failed attempts are expected: only the first one after the start or after a connection is
    // logged, and as information.
    std::atomic<bool> quietAttempts{false};
    bool quietFailureLogged = false;
};

// A line-oriented TCP client on asio. Its socket work runs on a strand of the given io_context, which
// must be running while the client is used; the handler is called there.
class TcpClient {
public:
    TcpClient(asio::io_context& io, ITcpHandler& handler);
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts an attempt and returns at once. An established connection is kept as it is; an attempt
    // still pending is abandoned (its socket closed and released) for the new one.
    void Connect(const std::string& host, std::int32_t port);

    // Closes the connection and reports OnDisconnected if it was connected, else nothing; abandons a
    // pending attempt either way. Returns once done.
    void Disconnect();

    ConnState GetConnState() const { return state.connection.load(); }
    // The IPv4 address the current connection reached (the host's name looked up on this attempt);
    // set before OnConnected is called.
    std::optional<asio::ip::address_v4> ConnectedAddress() const;

    // For a link where no backend is expected to answer: a failed attempt is logged as information,
    // once until the next connection, instead of as an error every time. Off by default.
    void SetQuietAttempts(bool quiet);

    // Queued in call order on the one send queue of the connection; dropped while disconnected.
    void Send(std::string_view data);

private:
    using Strand = asio::strand<asio::io_context::executor_type>;

    void StartAttempt(const std::string& host, std::int32_t port);
    void ConnectTo(std::uint64_t attempt, const asio::ip::tcp::endpoint& endpoint);
    void OnConnect(const std::shared_ptr<TcpState::Socket>& socket, std::uint64_t attempt, const asio::error_code& ec);
    void StartRead(const std::shared_ptr<TcpState::Socket>& socket);
    void OnRead(const std::shared_ptr<TcpState::Socket>& socket, const asio::error_code& ec, std::size_t count);
    void Enqueue(std::string bytes);
    void WriteNext();
    void DisconnectHere();
    void AbandonAttempt();
    void LogAttemptFailure(const std::string& text);

    Strand strand;
    TcpState state;
};

} // namespace tarvisk
