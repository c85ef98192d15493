#include "support/core/FakeBackend.h"

#include <future>
#include <stdexcept>

namespace tarvisk::testing {

using asio::ip::tcp;
using asio::ip::udp;

FakeBackend::FakeBackend(std::string address, std::uint16_t port)
    : address(std::move(address)), guard(asio::make_work_guard(io)), acceptor(io), udp(io) {
    const auto ip = asio::ip::make_address_v4(this->address);
    udp.open(udp::v4());
    udp.bind(udp::endpoint(ip, 0));
    udpPort = udp.local_endpoint().port();
    tcpPort = port;
    thread = std::thread([this] { io.run(); });
    try {
        Listen();
        RunOnIo([this] { Receive(); });
    } catch (...) {
        // The port may be taken; the destructor does not run for a half-made object.
        guard.reset();
        io.stop();
        thread.join();
        throw;
    }
}

FakeBackend::~FakeBackend() {
    RunOnIo([this] {
        asio::error_code ignored;
        acceptor.close(ignored);
        udp.close(ignored);
        for (auto& connection : connections) connection->socket.close(ignored);
        connections.clear();
    });
    guard.reset();
    io.stop();
    thread.join();
}

void FakeBackend::RunOnIo(const std::function<void()>& work) {
    std::promise<void> done;
    asio::post(io, [&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    done.get_future().get();
}

void FakeBackend::Listen() {
    RunOnIo([this] {
        const tcp::endpoint endpoint(asio::ip::make_address_v4(address), static_cast<unsigned short>(tcpPort));
        acceptor.open(tcp::v4());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        tcpPort = acceptor.local_endpoint().port();
        Accept();
    });
}

void FakeBackend::StopListening() {
    RunOnIo([this] {
        asio::error_code ignored;
        acceptor.close(ignored);
        for (auto& connection : connections) {
            connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
            connection->socket.close(ignored);
        }
        connections.clear();
        std::lock_guard lock(mutex);
        open = 0;
    });
}

void FakeBackend::CloseConnection() {
    RunOnIo([this] {
        if (connections.empty()) return;
        asio::error_code ignored;
        connections.back()->socket.shutdown(tcp::socket::shutdown_both, ignored);
        connections.back()->socket.close(ignored);
        connections.pop_back();
        std::lock_guard lock(mutex);
        --open;
    });
}

void FakeBackend::Accept() {
    auto connection = std::make_shared<Connection>(io);
    acceptor.async_accept(connection->socket, [this, connection](const asio::error_code& ec) {
        if (ec) return;
        connection->socket.set_option(tcp::no_delay(true));
        connections.push_back(connection);
        {
            std::lock_guard lock(mutex);
            ++accepted;
            ++open;
        }
        changed.notify_all();
        Read(connection);
        Accept();
    });
}

void FakeBackend::Read(const std::shared_ptr<Connection>& connection) {
    connection->socket.async_read_some(
        asio::buffer(connection->buffer), [this, connection](const asio::error_code& ec, std::size_t count) {
            if (ec) {
                if (ec != asio::error::operation_aborted) {
                    std::lock_guard lock(mutex);
                    ++closedByApp;
                }
                changed.notify_all();
                return;
            }
            connection->pending.append(connection->buffer.data(), count);
            {
                std::lock_guard lock(mutex);
                std::size_t end;
                while ((end = connection->pending.find("\r\n")) != std::string::npos) {
                    tcpLines.push_back(connection->pending.substr(0, end));
                    connection->pending.erase(0, end + 2);
                }
            }
            changed.notify_all();
            Read(connection);
        });
}

void FakeBackend::Receive() {
    udp.async_receive_from(asio::buffer(udpBuffer), udpSender, [this](const asio::error_code& ec, std::size_t count) {
        if (ec) return;
        {
            std::lock_guard lock(mutex);
            datagrams.emplace_back(udpBuffer.data(), count);
        }
        changed.notify_all();
        Receive();
    });
}

void FakeBackend::Write(std::string_view bytes) {
    const std::string copy(bytes);
    // The app may see its connect complete before this side has taken the connection.
    WaitUntil([&] { return open > 0; });
    RunOnIo([&] {
        if (connections.empty()) throw std::logic_error("FakeBackend: no connection to write to");
        asio::write(connections.back()->socket, asio::buffer(copy));
    });
}

void FakeBackend::SendDatagram(std::string_view bytes, std::int32_t appPort) {
    const std::string copy(bytes);
    RunOnIo([&] {
        udp.send_to(asio::buffer(copy), udp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(appPort)));
    });
}

std::size_t FakeBackend::Accepted() const {
    std::lock_guard lock(mutex);
    return accepted;
}

std::size_t FakeBackend::ClosedByApp() const {
    std::lock_guard lock(mutex);
    return closedByApp;
}

std::vector<std::string> FakeBackend::TcpLines() const {
    std::lock_guard lock(mutex);
    return tcpLines;
}

std::vector<std::string> FakeBackend::Datagrams() const {
    std::lock_guard lock(mutex);
    return datagrams;
}

bool FakeBackend::WaitUntil(const std::function<bool()>& condition) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, WaitLimit, condition);
}

bool FakeBackend::WaitForAccepted(std::size_t count) const {
    return WaitUntil([&] { return accepted >= count; });
}

bool FakeBackend::WaitForClosedByApp(std::size_t count) const {
    return WaitUntil([&] { return closedByApp >= count; });
}

bool FakeBackend::WaitForTcpLines(std::size_t count) const {
    return WaitUntil([&] { return tcpLines.size() >= count; });
}

bool FakeBackend::WaitForDatagrams(std::size_t count) const {
    return WaitUntil([&] { return datagrams.size() >= count; });
}

} // namespace tarvisk::testing
