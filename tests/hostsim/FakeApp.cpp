#include "FakeApp.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

namespace tarvisk::hostsim::testing {

using asio::ip::tcp;
using asio::ip::udp;

FakeApp::FakeApp() : tcp(io), udp(io, udp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    udpPort = udp.local_endpoint().port();
    guard.emplace(io.get_executor());
    ReadUdp();
    thread = std::thread([this] { io.run(); });
}

FakeApp::~FakeApp() {
    asio::post(io, [this] {
        asio::error_code ignored;
        tcp.close(ignored);
        udp.close(ignored);
    });
    guard.reset();
    thread.join();
}

bool FakeApp::Connect(std::uint16_t tcpPort) {
    std::promise<bool> done;
    auto result = done.get_future();
    asio::post(io, [&] {
        asio::error_code ec, ignored;
        tcp.close(ignored);  // a socket whose connect failed cannot try again
        tcp.connect(tcp::endpoint(asio::ip::address_v4::loopback(), tcpPort), ec);
        if (!ec) {
            std::lock_guard lock(mutex);
            closed = false;
            tail.clear();
        }
        if (!ec) ReadTcp();
        done.set_value(!ec);
    });
    return result.get();
}

void FakeApp::Disconnect() {
    std::promise<void> done;
    asio::post(io, [&] {
        asio::error_code ignored;
        tcp.shutdown(tcp::socket::shutdown_both, ignored);
        tcp.close(ignored);
        done.set_value();
    });
    done.get_future().wait();
}

bool FakeApp::WaitForClosed() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return closed; });
}

void FakeApp::ReadTcp() {
    tcp.async_read_some(asio::buffer(tcpBuffer), [this](const asio::error_code& ec, std::size_t n) {
        if (ec) {
            std::lock_guard lock(mutex);
            closed = true;
            changed.notify_all();
            return;
        }
        tail.append(tcpBuffer.data(), n);
        std::size_t end;
        while ((end = tail.find("\r\n")) != std::string::npos) {
            std::string line = tail.substr(0, end);
            tail.erase(0, end + 2);
            Store(std::move(line), Transport::Tcp);
        }
        ReadTcp();
    });
}

void FakeApp::ReadUdp() {
    udp.async_receive_from(asio::buffer(udpBuffer), udpSender, [this](const asio::error_code& ec, std::size_t n) {
        if (ec == asio::error::operation_aborted || !udp.is_open()) return;
        if (!ec) {
            {
                std::lock_guard lock(mutex);
                backendUdp = udpSender;
            }
            std::string text(udpBuffer.data(), n);
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find("\r\n", start);
                if (end == std::string::npos) end = text.size();
                if (end > start) Store(text.substr(start, end - start), Transport::Udp);
                start = end + 2;
            }
        }
        ReadUdp();
    });
}

void FakeApp::Store(std::string text, Transport transport) {
    Received received{text, nlohmann::json::parse(text, nullptr, false), transport};
    if (received.record.is_discarded()) received.record = nullptr;
    bool pong = false;
    {
        std::lock_guard lock(mutex);
        pong = answerPings && received.Ev() == "Ping";
        lines.push_back(std::move(received));
    }
    changed.notify_all();
    if (pong) SendUdp(R"({"ev":"Pong"})");
}

void FakeApp::SendTcp(std::string_view line) {
    SendTcpRaw(std::string(line) + "\r\n");
}

void FakeApp::SendTcpRaw(std::string_view bytes) {
    std::promise<void> done;
    asio::post(io, [&, data = std::string(bytes)] {
        asio::error_code ignored;
        asio::write(tcp, asio::buffer(data), ignored);
        done.set_value();
    });
    done.get_future().wait();
}

void FakeApp::SendUdp(std::string_view line) {
    auto target = BackendUdp();
    if (!target) return;
    auto data = std::make_shared<std::string>(std::string(line) + "\r\n");
    asio::post(io, [this, data, to = *target] {
        if (udp.is_open()) udp.async_send_to(asio::buffer(*data), to, [data](const asio::error_code&, std::size_t) {});
    });
}

void FakeApp::SetAnswerPings(bool answer) {
    std::lock_guard lock(mutex);
    answerPings = answer;
}

std::vector<FakeApp::Received> FakeApp::All(std::string_view ev) const {
    std::lock_guard lock(mutex);
    std::vector<Received> found;
    for (const auto& line : lines)
        if (line.Ev() == ev) found.push_back(line);
    return found;
}

std::size_t FakeApp::Count(std::string_view ev) const {
    return All(ev).size();
}

std::optional<FakeApp::Received> FakeApp::WaitFor(std::string_view ev, std::size_t count) {
    std::unique_lock lock(mutex);
    std::optional<Received> found;
    changed.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const auto& line : lines)
            if (line.Ev() == ev && ++seen == count) {
                found = line;
                return true;
            }
        return false;
    });
    return found;
}

bool FakeApp::WaitUntil(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] {
        lock.unlock();
        const bool met = condition();
        lock.lock();
        return met;
    });
}

std::optional<udp::endpoint> FakeApp::BackendUdp() const {
    std::lock_guard lock(mutex);
    return backendUdp;
}

}  // namespace tarvisk::hostsim::testing
