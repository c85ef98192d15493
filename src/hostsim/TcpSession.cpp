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
        if (self->Take(std::string_view(self->buffer.data(), n))) self->Read();
    });
}

bool TcpSession::Take(std::string_view bytes) {
    if (skipping) {
        // The rest of a dropped line is no line of its own.
        const std::size_t end = bytes.find_first_of("\r\n");
        if (end == std::string_view::npos) return true;
        skipping = false;
        bytes.remove_prefix(end + 1);
    }
    tail.append(WireCodec::BytesToAscii(bytes));
    // Hand on every complete line at once; only the unfinished rest waits for more.
    const std::size_t end = tail.find_last_of("\r\n");
    if (end != std::string::npos) {
        const std::string complete = tail.substr(0, end + 1);
        tail.erase(0, end + 1);
        for (auto& line : WireCodec::SplitLines(complete)) {
            if (line.size() > maxTail) {
                engine::Log::Warning("Simulator: dropped a line of over 1 MiB from " + peer);
                continue;
            }
            onLine(std::move(line));
            if (closed) return false;
        }
    }
    if (tail.size() > maxTail) {
        engine::Log::Warning("Simulator: dropped a line of over 1 MiB from " + peer);
        tail.clear();
        skipping = true;
    }
    return true;
}

void TcpSession::Send(std::string data) {
    if (closed) return;
    if (queued + data.size() > maxQueued) {
        engine::Log::Warning("Simulator: " + peer + " takes nothing in, over 4 MiB wait to be sent; closing its connection");
        Fail();
        return;
    }
    queued += data.size();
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
        self->queued -= self->queue.front().size();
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
