#pragma once

// Standard headers before asio: asio's configuration picks its allocation functions from the standard
// library's feature macros, and every file must see the same choice.
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <asio/ip/tcp.hpp>

namespace tarvisk::hostsim {

// One app connection to the simulated backend: splits what arrives into lines and writes queued
// lines one after another. Every operation runs on the server's I/O thread.
class TcpSession : public std::enable_shared_from_this<TcpSession> {
public:
    // Longest line taken in. A longer one is dropped whole, up to its line end, with one warning.
    static constexpr std::size_t maxTail = 1 << 20;
    // Bytes waiting to be written at most. An app that takes in nothing for so long is stuck: its
    // connection is closed, as a dead peer's would be, and it can connect again.
    static constexpr std::size_t maxQueued = 4 << 20;

    using LineHandler = std::function<void(std::string line)>;
    using ClosedHandler = std::function<void(const std::shared_ptr<TcpSession>& session)>;

    TcpSession(asio::ip::tcp::socket socket, LineHandler onLine, ClosedHandler onClosed);

    void Start();
    void Send(std::string data);
    // Closes without calling the closed handler.
    void Close();

    const std::string& Peer() const { return peer; }

private:
    void Read();
    // Splits what arrived into lines; false when the session was closed meanwhile.
    bool Take(std::string_view bytes);
    void WriteNext();
    void Fail();

    asio::ip::tcp::socket socket;
    LineHandler onLine;
    ClosedHandler onClosed;
    std::string peer;
    std::array<char, 4096> buffer{};
    std::string tail;
    bool skipping = false;  // inside an over-long line, until its line end
    std::deque<std::string> queue;
    std::size_t queued = 0;
    bool closed = false;
};

}  // namespace tarvisk::hostsim
