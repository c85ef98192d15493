#include "backend/AsciiText.h"

#include <algorithm>

namespace tarvisk {

namespace {

// Number of continuation bytes announced by a UTF-8 lead byte, or -1 for a byte that cannot start one.
int ContinuationCount(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

std::string AsciiText::FromText(std::string_view text) {
    std::string out;
    AppendText(out, text);
    return out;
}

void AsciiText::AppendText(std::string& out, std::string_view text) {
    if (IsAscii(text)) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        out.push_back('?');
        ++i;
        // A complete sequence is one character and so one "?"; a broken one costs a "?" per byte.
        const int count = ContinuationCount(byte);
        if (count < 0) continue;
        int present = 0;
        while (present < count && i + present < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[i + present]))) {
            ++present;
        }
        if (present == count) i += present;
    }
}

std::string AsciiText::FromBytes(const char* data, std::size_t size) {
    std::string out;
    AppendBytes(out, data, size);
    return out;
}

void AsciiText::AppendBytes(std::string& out, const char* data, std::size_t size) {
    const std::size_t start = out.size();
    out.append(data, size);
    for (std::size_t i = start; i < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) > 127) out[i] = '?';
    }
}

bool AsciiText::IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace tarvisk
