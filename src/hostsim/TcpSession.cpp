#include "hostsim/TcpSession.h"

#include "engine/log/Log.h"
#include "hostsim/WireCodec.h"

#include <asio/write.hpp>

namespace tarvisk::hostsim {

TcpSession::TcpSession(asio::ip::tcp::socket socket, LineHandler onLine, ClosedHandler onClosed)
    : socket(std::move(socket)), onLine(std::move(onLine)), onClosed(std::move(onClosed)) {
    asio::error_code ec;
    const auto remote = this->socket.remote_endpoint(ec);
    peer = ec ? std::string("unknown") : remote.address().to_string() + ":" + std::to_string(remote.port());
}

void TcpSession::Start() {
    Read();
}

void TcpSession::Read() {
    socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
        if (self->closed) return;
        if (ec) {
            self->Fail();
            return;
        }
        self->tail.append(WireCodec::BytesToAscii(std::string_view(self->buffer.data(), n)));
        // Hand on every complete line at once; only the unfinished rest waits for more.
        const std::size_t end = self->tail.find_last_of("\r\n");
        if (end != std::string::npos) {
            const std::string complete = self->tail.substr(0, end + 1);
            self->tail.erase(0, end + 1);
            self->tailDropped = false;
            for (auto& line : WireCodec::SplitLines(complete)) {
                self->onLine(std::move(line));
                if (self->closed) return;
            }
        }
        if (self->tail.size() > maxTail) {
            if (!self->tailDropped)
                engine::Log::Warning("Simulator: dropped an unfinished line of over 1 MiB from " + self->peer);
            self->tailDropped = true;
            self->tail.clear();
        }
        self->Read();
    });
}

void TcpSession::Send(std::string data) {
    if (closed) return;
    queue.push_back(std::move(data));
    if (queue.size() == 1) WriteNext();
}

void TcpSession::WriteNext() {
    asio::async_write(socket, asio::buffer(queue.front()), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
        if (self->closed) return;
        if (ec) {
            self->Fail();
            return;
        }
        self->queue.pop_front();
        if (!self->queue.empty()) self->WriteNext();
    });
}

void TcpSession::Close() {
    if (closed) return;
    closed = true;
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void TcpSession::Fail() {
    if (closed) return;
    Close();
    if (onClosed) onClosed(shared_from_this());
}

}  // namespace tarvisk::hostsim
