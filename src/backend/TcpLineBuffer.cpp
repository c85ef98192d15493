#include "backend/TcpLineBuffer.h"

#include "backend/AsciiText.h"

namespace tarvisk {

namespace {

// Start of the last CR LF that begins at or after `from`, or npos. Searching from the end of the
// previous tail keeps a long tail from being scanned again on every read.
std::size_t FindLastLineEnd(const std::string& text, std::size_t from) {
    if (text.size() < 2) return std::string::npos;
    for (std::size_t i = text.size() - 1; i > from; --i) {
        if (text[i] == '\n' && text[i - 1] == '\r') return i - 1;
    }
    return std::string::npos;
}

} // namespace

TcpLineBuffer::Result TcpLineBuffer::Append(const char* data, std::size_t size) {
    Result result;
    std::size_t i = 0;
    if (discarding) {
        for (; i < size; ++i) {
            if (data[i] == '\n' && discardSawCr) {
                discarding = false;
                discardSawCr = false;
                ++i;
                break;
            }
            discardSawCr = data[i] == '\r';
        }
        if (discarding) return result;
    }

    const std::size_t before = sb.size();
    AsciiText::AppendBytes(sb, data + i, size - i);
    // A CR ending the previous tail may pair with an LF opening this read.
    const std::size_t lineEnd = FindLastLineEnd(sb, before > 0 ? before - 1 : 0);
    if (lineEnd != std::string::npos) {
        response.assign(sb, 0, lineEnd + 2);
        sb.erase(0, lineEnd + 2);
        result.lines = response;
    }
    if (sb.size() > limit) {
        result.overflowed = true;
        discarding = true;
        discardSawCr = sb.back() == '\r';
        sb.clear();
        sb.shrink_to_fit();
    }
    return result;
}

void TcpLineBuffer::Clear() {
    sb.clear();
    discarding = false;
    discardSawCr = false;
}

} // namespace tarvisk
