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
    // Longest unfinished line kept; past it the text is dropped, with one warning.
    static constexpr std::size_t maxTail = 1 << 20;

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
    void WriteNext();
    void Fail();

    asio::ip::tcp::socket socket;
    LineHandler onLine;
    ClosedHandler onClosed;
    std::string peer;
    std::array<char, 4096> buffer{};
    std::string tail;
    bool tailDropped = false;
    std::deque<std::string> queue;
    bool closed = false;
};

}  // namespace tarvisk::hostsim
