#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk {

// Turns a TCP byte stream into runs of complete CR LF lines. Every complete line is handed over with
// the read that completes it; only the unfinished tail after the last CR LF waits for more.
//
// A line may hold at most `limit` bytes before its CR LF. A longer one is dropped whole, up to and
// including its CR LF, however the reads split it; the lines around it are kept. The tail is never
// held past the limit.
class TcpLineBuffer {
public:
    static constexpr std::size_t DefaultLimit = 1 << 20;
    // Capacity the buffers go back to after a line longer than this: one long line must not keep its
    // memory for the rest of the connection.
    static constexpr std::size_t NormalCapacity = 64 * 1024;

    struct Result {
        std::string_view lines; // complete lines with their CR LF; empty if none. Valid until the next Append.
        bool overflowed = false; // a line passed the limit in this read and is dropped (reported once per line)
    };

    explicit TcpLineBuffer(std::size_t limit = DefaultLimit) : limit(limit) {}

    // Wire bytes; those above 127 become "?".
    Result Append(const char* data, std::size_t size);
    Result Append(std::string_view data) { return Append(data.data(), data.size()); }

    // Forgets the tail (a new connection). Lines handed over last stay valid.
    void Clear();

    std::size_t TailSize() const { return sb.size(); }
    std::size_t Limit() const { return limit; }
    // Memory held for the tail and for the lines last handed over.
    std::size_t Capacity() const { return sb.capacity() + response.capacity(); }

private:
    std::size_t limit;
    std::string sb;          // the unfinished line since the last CR LF
    std::string response;    // the lines handed over last
    bool discarding = false; // inside a line that passed the limit: everything up to its CR LF goes
    bool lastWasCr = false;  // the last byte seen was a CR, which an LF opening the next read completes
};

} // namespace tarvisk
