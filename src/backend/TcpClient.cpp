#include "backend/TcpClient.h"

#include "backend/AsciiText.h"
#include "backend/StrandCall.h"
#include "engine/log/Log.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <utility>

namespace tarvisk {

using engine::Log;
using asio::ip::tcp;

namespace {

std::string ToText(const tcp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

void SetReceiveTimeout(tcp::socket& socket, std::int32_t milliseconds) {
    timeval timeout{};
    timeout.tv_sec = milliseconds / 1000;
    timeout.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

} // namespace

TcpClient::TcpClient(asio::io_context& io, ITcpHandler& handler) : strand(asio::make_strand(io)) {
    state.tcpHandler = &handler;
}

void TcpClient::Connect(const std::string& host, std::int32_t port) {
    asio::post(strand, [this, host, port] { StartAttempt(host, port); });
}

void TcpClient::Disconnect() {
    RunOnStrandAndWait(strand, [this] { DisconnectHere(); });
}

void TcpClient::SetQuietAttempts(bool quiet) {
    state.quietAttempts = quiet;
    asio::post(strand, [this] { state.quietFailureLogged = false; });
}

void TcpClient::LogAttemptFailure(const std::string& text) {
    if (!state.quietAttempts) {
        Log::Error(text);
        return;
    }
    if (state.quietFailureLogged) return;
    state.quietFailureLogged = true;
    Log::Info("TcpClient: " + text + " (no backend yet; further attempts are not logged)");
}

std::optional<asio::ip::address_v4> TcpClient::ConnectedAddress() const {
    const std::uint32_t address = state.connectedAddress.load();
    if (address == 0) return std::nullopt;
    return asio::ip::address_v4(address);
}

void TcpClient::Send(std::string_view data) {
    if (GetConnState() == ConnState::DISCONNECTED) return;
    asio::dispatch(strand, [this, bytes = AsciiText::FromText(data)]() mutable { Enqueue(std::move(bytes)); });
}

void TcpClient::StartAttempt(const std::string& host, std::int32_t port) {
    if (state.connection == ConnState::CONNECTED) return;
    if (state.attemptPending) LogAttemptFailure("Connection attempt timed out");
    AbandonAttempt();
    const std::uint64_t attempt = state.attempt;
    state.attemptPending = true;

    asio::error_code ec;
    const asio::ip::address_v4 literal = asio::ip::make_address_v4(host, ec);
    if (!ec) {
        ConnectTo(attempt, tcp::endpoint(literal, static_cast<unsigned short>(port)));
        return;
    }
    auto resolver = std::make_shared<tcp::resolver>(strand);
    resolver->async_resolve(
        host, std::to_string(port), tcp::resolver::numeric_service,
        [this, resolver, attempt, host](const asio::error_code& error, const tcp::resolver::results_type& results) {
            if (attempt != state.attempt) return;
            if (error) {
                LogAttemptFailure(error.message());
                DisconnectHere();
                return;
            }
            for (const auto& entry : results) {
                if (entry.endpoint().address().is_v4()) {
                    ConnectTo(attempt, entry.endpoint());
                    return;
                }
            }
            LogAttemptFailure("No IPv4 address found for " + host);
            DisconnectHere();
        });
}

void TcpClient::ConnectTo(std::uint64_t attempt, const tcp::endpoint& endpoint) {
    auto socket = std::make_shared<TcpState::Socket>(strand);
    asio::error_code ec;
    socket->socket.open(tcp::v4(), ec);
    if (ec) {
        LogAttemptFailure(ec.message());
        DisconnectHere();
        return;
    }
    SetReceiveTimeout(socket->socket, TcpState::RecvTimeout);
    state.socket = socket;
    socket->socket.async_connect(endpoint, [this, socket, attempt](const asio::error_code& error) {
        OnConnect(socket, attempt, error);
    });
}

void TcpClient::OnConnect(const std::shared_ptr<TcpState::Socket>& socket, std::uint64_t attempt,
                          const asio::error_code& ec) {
    // A stale attempt was closed when it was replaced; it must not touch the current connection.
    if (attempt != state.attempt || socket != state.socket) return;
    state.attemptPending = false;
    if (ec) {
        LogAttemptFailure(ec.message());
        DisconnectHere();
        return;
    }
    state.quietFailureLogged = false;
    asio::error_code ignored;
    socket->socket.set_option(tcp::no_delay(true), ignored);
    const tcp::endpoint remote = socket->socket.remote_endpoint(ignored);

    if (remote.address().is_v4()) state.connectedAddress = remote.address().to_v4().to_uint();
    state.connection = ConnState::CONNECTED;
    state.tcpHandler->OnConnected();
    Log::Info("Socket connected to " + ToText(remote));
    if (socket != state.socket) return; // a listener disconnected in OnConnected
    StartRead(socket);
}

void TcpClient::StartRead(const std::shared_ptr<TcpState::Socket>& socket) {
    socket->socket.async_read_some(asio::buffer(socket->buffer),
                                   [this, socket](const asio::error_code& ec, std::size_t count) {
                                       OnRead(socket, ec, count);
                                   });
}

void TcpClient::OnRead(const std::shared_ptr<TcpState::Socket>& socket, const asio::error_code& ec,
                       std::size_t count) {
    if (socket != state.socket) return;
    if (ec == asio::error::eof) {
        Log::Warning("TCP connection broken");
        DisconnectHere();
        return;
    }
    if (ec) {
        DisconnectHere();
        return;
    }
    const TcpLineBuffer::Result result = state.sb.Append(socket->buffer.data(), count);
    // Said before the lines are handed on, so whoever sees the next line also finds the warning.
    if (result.overflowed) {
        Log::Warning("TCP line longer than " + std::to_string(state.sb.Limit()) + " bytes dropped");
    }
    if (!result.lines.empty()) state.tcpHandler->OnDataReceived(result.lines);
    if (socket != state.socket) return; // a listener disconnected while handling the data
    StartRead(socket);
}

void TcpClient::Enqueue(std::string bytes) {
    if (!state.socket || state.connection != ConnState::CONNECTED) return;
    if (state.queuedBytes + bytes.size() > TcpState::MaxQueuedBytes) {
        if (!state.queueFullReported) Log::Warning("TCP send queue full, records dropped");
        state.queueFullReported = true;
        return;
    }
    state.queuedBytes += bytes.size();
    state.sendQueue.push_back(std::move(bytes));
    WriteNext();
}

void TcpClient::WriteNext() {
    if (state.writing || state.sendQueue.empty() || !state.socket) return;
    state.writing = true;
    auto socket = state.socket;
    asio::async_write(socket->socket, asio::buffer(state.sendQueue.front()),
                      [this, socket](const asio::error_code& ec, std::size_t) {
                          if (socket != state.socket) return; // that connection and its queue are gone
                          state.writing = false;
                          state.queuedBytes -= state.sendQueue.front().size();
                          state.sendQueue.pop_front();
                          if (state.sendQueue.empty()) state.queueFullReported = false;
                          if (ec) Log::Error(ec.message());
                          WriteNext();
                      });
}

void TcpClient::AbandonAttempt() {
    ++state.attempt;
    state.attemptPending = false;
    if (state.socket && state.connection != ConnState::CONNECTED) {
        asio::error_code ignored;
        state.socket->socket.close(ignored);
        state.socket.reset();
    }
}

void TcpClient::DisconnectHere() {
    const bool wasConnected = state.socket && state.connection == ConnState::CONNECTED;
    AbandonAttempt();
    if (!wasConnected) return;

    asio::error_code ignored;
    state.socket->socket.shutdown(tcp::socket::shutdown_both, ignored);
    state.socket->socket.close(ignored);
    state.socket.reset();
    state.sb.Clear();
    state.sendQueue.clear();
    state.queuedBytes = 0;
    state.writing = false;
    state.queueFullReported = false;
    state.connection = ConnState::DISCONNECTED;
    state.connectedAddress = 0;
    state.tcpHandler->OnDisconnected();
}

} // namespace tarvisk
