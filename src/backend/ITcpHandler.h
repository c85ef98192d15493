#pragma once

#include <string_view>

namespace tarvisk {

// Receiver of a TcpClient's events; called on the client's worker thread.
class ITcpHandler {
public:
    virtual ~ITcpHandler() = default;
    virtual void OnConnected() = 0;
    virtual void OnDisconnected() = 0;
    // Complete lines only, each with its CR LF; possibly several.
    virtual void OnDataReceived(std::string_view data) = 0;
};

} // namespace tarvisk
