#include "hostsim/LinkServer.h"

#include "engine/log/Log.h"
#include "hostsim/TcpSession.h"
#include "hostsim/WireCodec.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace tarvisk::hostsim {

using asio::ip::tcp;
using asio::ip::udp;

struct LinkServer::Impl {
    explicit Impl(Handler& handler) : handler(handler) {}

    void Accept();
    void ReceiveUdp();
    void ArmTicker();
    void CloseAll();

    Handler& handler;

    mutable std::mutex mutex;  // guards `io` and `stopping` against senders on other threads
    std::unique_ptr<asio::io_context> io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    std::thread thread;
    bool stopping = false;

    // I/O thread only, once running.
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<udp::socket> udpSocket;
    udp::endpoint appEndpoint;
    std::array<char, 65536> udpBuffer{};
    udp::endpoint udpSender;
    std::set<std::shared_ptr<TcpSession>> sessions;
    std::unique_ptr<asio::steady_timer> ticker;
    std::chrono::microseconds tickPeriod{0};
    std::function<void()> tick;

    std::atomic<std::uint16_t> tcpPort{0};
    std::atomic<std::uint16_t> udpPort{0};
    std::atomic<std::size_t> clients{0};
    std::atomic<bool> closing{false};
};

void LinkServer::Impl::Accept() {
    acceptor->async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        if (closing) return;
        if (ec) {
            engine::Log::Warning("Simulator: accepting a connection failed: " + ec.message());
            Accept();
            return;
        }
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<TcpSession>(
            std::move(socket), [this](std::string line) { handler.OnLine(std::move(line), Transport::Tcp); },
            [this](const std::shared_ptr<TcpSession>& closed) {
                sessions.erase(closed);
                clients = sessions.size();
                if (!closing) handler.OnClientDisconnected(clients);
            });
        sessions.insert(session);
        clients = sessions.size();
        handler.OnClientConnected(clients, session->Peer());
        session->Start();
        Accept();
    });
}

void LinkServer::Impl::ReceiveUdp() {
    udpSocket->async_receive_from(asio::buffer(udpBuffer), udpSender, [this](const asio::error_code& ec, std::size_t n) {
        if (closing) return;
        // An error here is most often the echo of a datagram the app's closed port refused: carry on.
        if (!ec) {
            const std::string text = WireCodec::BytesToAscii(std::string_view(udpBuffer.data(), n));
            for (auto& line : WireCodec::SplitLines(text)) handler.OnLine(std::move(line), Transport::Udp);
        }
        ReceiveUdp();
    });
}

void LinkServer::Impl::ArmTicker() {
    ticker->async_wait([this](const asio::error_code& ec) {
        if (ec || closing) return;
        tick();
        auto next = ticker->expiry() + tickPeriod;
        const auto now = asio::steady_timer::clock_type::now();
        if (next < now) next = now + tickPeriod;  // fell behind: no burst of ticks
        ticker->expires_at(next);
        ArmTicker();
    });
}

void LinkServer::Impl::CloseAll() {
    closing = true;
    asio::error_code ignored;
    if (acceptor) acceptor->close(ignored);
    for (const auto& session : sessions) session->Close();
    sessions.clear();
    clients = 0;
    if (udpSocket) udpSocket->close(ignored);
    if (ticker) ticker->cancel();
}

LinkServer::FreePorts LinkServer::PickFreePorts() {
    // Bound on every address, so that the port is free whichever address the sockets take later.
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::any(), 0), false);
    udp::socket socket(io, udp::endpoint(asio::ip::address_v4::any(), 0));
    return {acceptor.local_endpoint().port(), socket.local_endpoint().port()};
}

LinkServer::LinkServer(Handler& handler) : impl(std::make_unique<Impl>(handler)) {}

LinkServer::~LinkServer() {
    Stop();
}

bool LinkServer::Start(const Endpoints& endpoints, std::string& error) {
    std::lock_guard lock(impl->mutex);
    if (impl->io) {
        error = "already running";
        return false;
    }
    auto io = std::make_unique<asio::io_context>();
    try {
        const tcp::endpoint listen(asio::ip::make_address(endpoints.listenHost), endpoints.tcpPort);
        auto acceptor = std::make_unique<tcp::acceptor>(*io);
        acceptor->open(listen.protocol());
        acceptor->set_option(tcp::acceptor::reuse_address(true));
        acceptor->bind(listen);
        acceptor->listen();

        udp::resolver resolver(*io);
        const auto found = resolver.resolve(udp::v4(), endpoints.appHost, std::to_string(endpoints.appUdpPort));
        if (found.empty()) throw std::runtime_error("no IPv4 address for " + endpoints.appHost);
        const udp::endpoint app = *found.begin();
        // Send from loopback to an app on loopback, so that the app sees the backend's own address.
        const auto local = app.address().is_loopback() ? asio::ip::address(asio::ip::address_v4::loopback())
                                                       : asio::ip::address(asio::ip::address_v4::any());
        auto udpSocket = std::make_unique<udp::socket>(*io);
        udpSocket->open(udp::v4());
        udpSocket->bind(udp::endpoint(local, endpoints.localUdpPort));

        impl->tcpPort = acceptor->local_endpoint().port();
        impl->udpPort = udpSocket->local_endpoint().port();
        impl->acceptor = std::move(acceptor);
        impl->udpSocket = std::move(udpSocket);
        impl->appEndpoint = app;
    } catch (const std::exception& e) {
        error = e.what();
        impl->acceptor.reset();
        impl->udpSocket.reset();
        return false;
    }

    impl->closing = false;
    impl->stopping = false;
    impl->io = std::move(io);
    impl->guard.emplace(impl->io->get_executor());
    impl->Accept();
    impl->ReceiveUdp();
    impl->thread = std::thread([io = impl->io.get()] { io->run(); });
    return true;
}

void LinkServer::Stop() {
    {
        std::lock_guard lock(impl->mutex);
        if (!impl->io || impl->stopping) return;
        impl->stopping = true;
        asio::post(*impl->io, [impl = impl.get()] { impl->CloseAll(); });
        impl->guard.reset();
    }
    impl->thread.join();
    std::lock_guard lock(impl->mutex);
    impl->sessions.clear();
    impl->acceptor.reset();
    impl->udpSocket.reset();
    impl->ticker.reset();
    impl->tick = nullptr;
    impl->io.reset();
    impl->tcpPort = 0;
    impl->udpPort = 0;
    impl->clients = 0;
    impl->stopping = false;
}

bool LinkServer::IsRunning() const {
    std::lock_guard lock(impl->mutex);
    return impl->io && !impl->stopping;
}

std::uint16_t LinkServer::TcpPort() const {
    return impl->tcpPort;
}

std::uint16_t LinkServer::UdpPort() const {
    return impl->udpPort;
}

std::size_t LinkServer::ClientCount() const {
    return impl->clients;
}

void LinkServer::SendTcp(std::string line) {
    std::lock_guard lock(impl->mutex);
    if (!impl->io || impl->stopping) return;
    asio::post(*impl->io, [impl = impl.get(), line = std::move(line)] {
        // A copy: a session that fails on sending leaves the set.
        const auto sessions = impl->sessions;
        for (const auto& session : sessions) session->Send(line);
    });
}

void LinkServer::SendUdp(std::string line) {
    std::lock_guard lock(impl->mutex);
    if (!impl->io || impl->stopping) return;
    asio::post(*impl->io, [impl = impl.get(), data = std::make_shared<std::string>(std::move(line))] {
        if (!impl->udpSocket || !impl->udpSocket->is_open()) return;
        impl->udpSocket->async_send_to(asio::buffer(*data), impl->appEndpoint,
                                       [data](const asio::error_code&, std::size_t) {});
    });
}

void LinkServer::StartTicker(std::chrono::microseconds period, std::function<void()> tick) {
    std::lock_guard lock(impl->mutex);
    if (!impl->io || impl->stopping) return;
    asio::post(*impl->io, [impl = impl.get(), period, tick = std::move(tick)]() mutable {
        if (impl->closing) return;
        impl->tick = std::move(tick);
        impl->tickPeriod = period;
        impl->ticker = std::make_unique<asio::steady_timer>(*impl->io);
        impl->ticker->expires_after(period);
        impl->ArmTicker();
    });
}

}  // namespace tarvisk::hostsim
