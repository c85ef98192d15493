#pragma once

#include <string_view>

namespace tarvisk {

// Receiver of a UdpServer's datagrams (the whole datagram, as ASCII text); called on a worker thread.
class IUdpHandler {
public:
    virtual ~IUdpHandler() = default;
    virtual void OnDataReceived(std::string_view data) = 0;
};

} // namespace tarvisk
