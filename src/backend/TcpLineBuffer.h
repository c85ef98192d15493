#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk {

// Turns a TCP byte stream into runs of complete CR LF lines. Every complete line is handed over with
// the read that completes it; only the unfinished tail after the last CR LF waits for more. The tail
// is bounded: a line that grows past `limit` is dropped, up to and including its CR LF.
class TcpLineBuffer {
public:
    static constexpr std::size_t DefaultLimit = 1 << 20;

    struct Result {
        std::string_view lines; // complete lines with their CR LF; empty if none. Valid until the next Append.
        bool overflowed = false; // the unfinished line passed the limit and is being dropped
    };

    explicit TcpLineBuffer(std::size_t limit = DefaultLimit) : limit(limit) {}

    // Wire bytes; those above 127 become "?".
    Result Append(const char* data, std::size_t size);
    Result Append(std::string_view data) { return Append(data.data(), data.size()); }

    // Forgets the tail (a new connection). Lines handed over last stay valid.
    void Clear();

    std::size_t TailSize() const { return sb.size(); }
    std::size_t Limit() const { return limit; }

private:
    std::size_t limit;
    std::string sb;       // text since the last CR LF
    std::string response; // the lines handed over last
    bool discarding = false;
    bool discardSawCr = false;
};

} // namespace tarvisk
