#include "backend/TcpLineBuffer.h"

#include "backend/AsciiText.h"

#include <cstring>

namespace tarvisk {

namespace {

void Release(std::string& text) {
    text.clear();
    if (text.capacity() > TcpLineBuffer::NormalCapacity) std::string().swap(text);
}

} // namespace

TcpLineBuffer::Result TcpLineBuffer::Append(const char* data, std::size_t size) {
    Result result;
    Release(response);

    // Each LF preceded by a CR (in this read, or as the last byte of the previous one) ends a line
    // made of the tail and the bytes of this read up to the LF.
    std::size_t start = 0;
    std::size_t from = 0;
    while (from < size) {
        const void* found = std::memchr(data + from, '\n', size - from);
        if (found == nullptr) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        from = lf + 1;
        const bool crBefore = lf > 0 ? data[lf - 1] == '\r' : lastWasCr;
        if (!crBefore) continue;

        const std::size_t bytes = lf + 1 - start; // this read's part of the line, CR LF included
        if (discarding) {
            discarding = false; // its overflow was reported when it passed the limit
        } else if (sb.size() + bytes - 2 > limit) {
            result.overflowed = true;
        } else {
            response.append(sb);
            AsciiText::AppendBytes(response, data + start, bytes);
        }
        Release(sb);
        start = from;
    }
    if (size > 0) lastWasCr = data[size - 1] == '\r';

    if (!discarding && start < size) {
        // The unfinished line, not counting a CR at its very end that may yet start its CR LF.
        const std::size_t pending = sb.size() + (size - start) - (lastWasCr ? 1 : 0);
        if (pending > limit) {
            result.overflowed = true;
            discarding = true;
            Release(sb);
        } else {
            AsciiText::AppendBytes(sb, data + start, size - start);
        }
    }
    result.lines = response;
    return result;
}

void TcpLineBuffer::Clear() {
    Release(sb);
    discarding = false;
    lastWasCr = false;
}

} // namespace tarvisk
