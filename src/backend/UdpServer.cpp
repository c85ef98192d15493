#include "backend/UdpServer.h"

#include "backend/AsciiText.h"
#include "backend/StrandCall.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <utility>

namespace tarvisk {

using engine::Log;
using asio::ip::udp;

namespace {

std::string ToText(const udp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

} // namespace

UdpServer::UdpServer(asio::io_context& io, IUdpHandler& handler) : strand(asio::make_strand(io)) {
    state.handler = &handler;
}

void UdpServer::Init(std::int32_t port, std::optional<asio::ip::address_v4> backendAddress) {
    RunOnStrandAndWait(strand, [this, port, backendAddress] { InitHere(port, backendAddress); });
}

void UdpServer::Disconnect() {
    RunOnStrandAndWait(strand, [this] { CloseHere(); });
}

void UdpServer::BeginConnection(std::optional<asio::ip::address_v4> backendAddress) {
    asio::post(strand, [this, backendAddress] {
        if (backendAddress) state.backendAddress = backendAddress;
        ForgetPeer();
        state.connectionOpen = true;
        state.otherPortReported = false;
    });
}

void UdpServer::EndConnection() {
    asio::post(strand, [this] {
        ForgetPeer();
        state.connectionOpen = false;
    });
}

void UdpServer::Send(std::string_view data) {
    if (!HasPeer()) return;
    asio::dispatch(strand, [this, bytes = AsciiText::FromText(data)]() mutable { Enqueue(std::move(bytes)); });
}

void UdpServer::InitHere(std::int32_t port, std::optional<asio::ip::address_v4> backendAddress) {
    CloseHere();
    state.backendAddress = backendAddress;
    state.reportedSenders.clear();

    const asio::ip::address_v4 bindAddress = backendAddress && backendAddress->is_loopback()
                                                 ? asio::ip::address_v4::loopback()
                                                 : asio::ip::address_v4::any();
    auto socket = std::make_shared<UdpState::Socket>(strand);
    asio::error_code ec;
    socket->socket.open(udp::v4(), ec);
    if (!ec) socket->socket.bind(udp::endpoint(bindAddress, static_cast<unsigned short>(port)), ec);
    if (ec) {
        Log::Error(ec.message());
        return;
    }
    const udp::endpoint local = socket->socket.local_endpoint(ec);
    state.client = socket;
    state.localPort = local.port();
    StartReceive(socket);
    Log::Info("Start listening on UDP port: " + std::to_string(local.port()));
}

void UdpServer::CloseHere() {
    if (state.client) {
        asio::error_code ignored;
        state.client->socket.close(ignored);
        state.client.reset();
    }
    state.peerEndPoint.reset();
    state.hasPeer = false;
    state.connectionOpen = false;
    state.localPort = 0;
    state.sendQueue.clear();
    state.queuedBytes = 0;
    state.sending = false;
    state.queueFullReported = false;
}

void UdpServer::ForgetPeer() {
    state.peerEndPoint.reset();
    state.hasPeer = false;
    // What was queued for the old peer is not for the next one. A send in flight keeps its buffer
    // until it completes.
    const std::size_t keep = state.sending ? 1 : 0;
    while (state.sendQueue.size() > keep) state.sendQueue.pop_back();
    state.queuedBytes = keep ? state.sendQueue.front().size() : 0;
    state.queueFullReported = false;
}

void UdpServer::StartReceive(const std::shared_ptr<UdpState::Socket>& socket) {
    socket->socket.async_receive_from(asio::buffer(socket->buffer), socket->sender,
                                      [this, socket](const asio::error_code& ec, std::size_t count) {
                                          OnReceive(socket, ec, count);
                                      });
}

void UdpServer::OnReceive(const std::shared_ptr<UdpState::Socket>& socket, const asio::error_code& ec,
                          std::size_t count) {
    if (socket != state.client) return;
    if (ec) {
        // An ICMP error for an earlier send may surface here; it says nothing about this socket.
        if (ec == asio::error::connection_refused || ec == asio::error::connection_reset) StartReceive(socket);
        return;
    }
    const udp::endpoint sender = socket->sender;
    if (!state.backendAddress || sender.address() != asio::ip::address(*state.backendAddress)) {
        ReportForeignSender(sender);
        StartReceive(socket);
        return;
    }
    if (!state.connectionOpen) {
        // Without a connection nothing tells the backend from another process on its address.
        StartReceive(socket);
        return;
    }
    if (!state.peerEndPoint) {
        state.peerEndPoint = sender;
        state.hasPeer = true;
    } else if (sender.port() != state.peerEndPoint->port()) {
        ReportOtherPort(sender);
        StartReceive(socket);
        return;
    }
    state.handler->OnDataReceived(AsciiText::FromBytes(socket->buffer.data(), count));
    if (socket == state.client) StartReceive(socket);
}

void UdpServer::ReportForeignSender(const udp::endpoint& sender) {
    auto& reported = state.reportedSenders;
    if (reported.size() >= UdpState::MaxReportedSenders) return;
    if (std::find(reported.begin(), reported.end(), sender.address()) != reported.end()) return;
    reported.push_back(sender.address());
    const std::string backend = state.backendAddress ? state.backendAddress->to_string() : std::string("unknown");
    Log::Warning("UDP datagram from " + ToText(sender) + " dropped: not the backend (" + backend + ")");
}

void UdpServer::ReportOtherPort(const udp::endpoint& sender) {
    if (state.otherPortReported) return;
    state.otherPortReported = true;
    Log::Warning("UDP datagram from " + ToText(sender) + " dropped: the backend sends from port " +
                 std::to_string(state.peerEndPoint->port()) + " on this connection");
}

void UdpServer::Enqueue(std::string bytes) {
    if (!state.client || !state.peerEndPoint) return;
    if (state.queuedBytes + bytes.size() > UdpState::MaxQueuedBytes) {
        if (!state.queueFullReported) Log::Warning("UDP send queue full, datagrams dropped");
        state.queueFullReported = true;
        return;
    }
    state.queuedBytes += bytes.size();
    state.sendQueue.push_back(std::move(bytes));
    SendNext();
}

void UdpServer::SendNext() {
    if (state.sending || state.sendQueue.empty() || !state.client || !state.peerEndPoint) return;
    state.sending = true;
    auto socket = state.client;
    socket->socket.async_send_to(asio::buffer(state.sendQueue.front()), *state.peerEndPoint,
                                 [this, socket](const asio::error_code& ec, std::size_t) {
                                     if (socket != state.client) return;
                                     state.sending = false;
                                     state.queuedBytes -= state.sendQueue.front().size();
                                     state.sendQueue.pop_front();
                                     if (state.sendQueue.empty()) state.queueFullReported = false;
                                     if (ec) Log::Error(ec.message());
                                     SendNext();
                                 });
}

} // namespace tarvisk
