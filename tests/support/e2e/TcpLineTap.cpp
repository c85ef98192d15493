#include "support/e2e/TcpLineTap.h"

#include <algorithm>
#include <array>

#include <asio/connect.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <nlohmann/json.hpp>

namespace tarvisk::testing {

using asio::ip::tcp;

std::uint16_t FreeUdpPort() {
    asio::io_context io;
    asio::ip::udp::socket s(io, asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), 0));
    return s.local_endpoint().port();
}

struct TcpLineTap::Pair {
    explicit Pair(asio::io_context& io) : app(io), backend(io) {}
    tcp::socket app;
    tcp::socket backend;
    std::array<char, 4096> fromApp{};
    std::array<char, 4096> fromBackend{};

    void Close() {
        asio::error_code ignored;
        app.shutdown(tcp::socket::shutdown_both, ignored);
        backend.shutdown(tcp::socket::shutdown_both, ignored);
        app.close(ignored);
        backend.close(ignored);
    }
};

TcpLineTap::TcpLineTap(std::uint16_t target)
    : targetPort(target), acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    port = acceptor.local_endpoint().port();
    Accept();
    thread = std::thread([this] { io.run(); });
}

TcpLineTap::~TcpLineTap() {
    asio::post(io, [this] {
        asio::error_code ignored;
        acceptor.close(ignored);
        std::lock_guard lock(mutex);
        for (auto& weak : pairs)
            if (auto pair = weak.lock()) pair->Close();
    });
    // Nothing is left to wait for once the acceptor and the sockets are closed: run() returns.
    thread.join();
}

void TcpLineTap::Accept() {
    auto pair = std::make_shared<Pair>(io);
    acceptor.async_accept(pair->app, [this, pair](const asio::error_code& ec) {
        if (ec) return;
        const tcp::endpoint target(asio::ip::address_v4::loopback(), targetPort);
        pair->backend.async_connect(target, [this, pair](const asio::error_code& connectError) {
            if (connectError) {
                pair->Close();
                return;
            }
            {
                std::lock_guard lock(mutex);
                ++connections;
                pairs.push_back(pair);
            }
            Pump(pair, true);
            Pump(pair, false);
        });
        Accept();
    });
}

void TcpLineTap::Pump(const std::shared_ptr<Pair>& pair, bool fromApp) {
    tcp::socket& from = fromApp ? pair->app : pair->backend;
    auto& buffer = fromApp ? pair->fromApp : pair->fromBackend;
    from.async_read_some(asio::buffer(buffer), [this, pair, fromApp](const asio::error_code& ec, std::size_t n) {
        if (ec) {
            pair->Close();
            return;
        }
        auto& data = fromApp ? pair->fromApp : pair->fromBackend;
        if (fromApp) Record(data.data(), n);
        tcp::socket& to = fromApp ? pair->backend : pair->app;
        asio::async_write(to, asio::buffer(data.data(), n), [this, pair, fromApp](const asio::error_code& writeError,
                                                                                   std::size_t) {
            if (writeError) {
                pair->Close();
                return;
            }
            Pump(pair, fromApp);
        });
    });
}

void TcpLineTap::Record(const char* data, std::size_t size) {
    std::lock_guard lock(mutex);
    partial.append(data, size);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = partial.find_first_of("\r\n", start);
        if (end == std::string::npos) break;
        if (end > start) {
            std::string line = partial.substr(start, end - start);
            const auto record = nlohmann::json::parse(line, nullptr, false);
            events.push_back(record.is_object() ? record.value("ev", "") : "");
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    partial.erase(0, start);
}

std::vector<std::string> TcpLineTap::Lines() const {
    std::lock_guard lock(mutex);
    return lines;
}

std::vector<std::string> TcpLineTap::Events() const {
    std::lock_guard lock(mutex);
    return events;
}

std::size_t TcpLineTap::Count(const std::string& ev) const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), ev));
}

std::size_t TcpLineTap::Connections() const {
    std::lock_guard lock(mutex);
    return connections;
}

void TcpLineTap::Cut() {
    asio::post(io, [this] {
        std::lock_guard lock(mutex);
        for (auto& weak : pairs)
            if (auto pair = weak.lock()) pair->Close();
        pairs.clear();
    });
}

}  // namespace tarvisk::testing
