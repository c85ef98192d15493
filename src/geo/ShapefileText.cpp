/*
 * Turns the raw bytes of an attribute table into valid UTF-8. The constructor settles the encoding
 * once from the .cpg text: no text, a label read as UTF-8 or a name iconv does not know leaves the
 * converter null, and Decode then only repairs the bytes. Otherwise Decode runs them through the
 * one iconv descriptor, which is held until destruction. Both ways end in ValidUtf8, so the result
 * holds no malformed sequence.
 */
#include "geo/ShapefileText.h"

#include "geo/GeoIo.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

namespace tarvisk {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = 0;
    unsigned min = 0;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    // The mask keeps the payload bits of the lead byte: for n = 3 it is 0x7F >> 3 = 0x0F, so 0xE2
    // contributes 2.
    unsigned cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms fail against min: E0 80 80 gives cp = 0, below 0x800. Surrogates are refused
    // as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string ShapefileText::ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so good text behind a broken lead byte survives: C3 41
            // becomes U+FFFD and then "A".
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string ShapefileText::CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte dropped, and it exists because the text is longer than maxBytes.
    // "a" plus a two-byte letter cut to 2 bytes gives end = 1, leaving "a".
    std::size_t end = maxBytes;
    // Back over continuation bytes to the start of the sequence that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string ShapefileText::CodePageName(std::string_view label) {
    std::string s = geoio::ToLower(geoio::Trim(label));
    if (s.rfind("ansi ", 0) == 0) s = s.substr(5);
    if (s.empty() || s == "utf-8" || s == "utf8" || s == "65001") return {};
    if (std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); })) {
        // "88592" becomes "ISO-8859-2", while "1250" falls through to "CP1250".
        if (s.size() == 5 && s.rfind("8859", 0) == 0) return "ISO-8859-" + s.substr(4);
        return "CP" + s;
    }
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

ShapefileText::ShapefileText(const std::optional<std::string>& cpg) {
    if (!cpg) {
        description = "UTF-8 (no .cpg)";
        return;
    }
    const std::string name = CodePageName(*cpg);
    if (name.empty()) {
        description = "UTF-8 (from the .cpg)";
        return;
    }
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        description = "UTF-8 (the .cpg names '" + ValidUtf8(cpg->substr(0, 40)) + "', which is not known)";
        return;
    }
    converter = cd;
    description = name + " (from the .cpg)";
}

ShapefileText::~ShapefileText() {
    if (converter) iconv_close(static_cast<iconv_t>(converter));
}

std::string ShapefileText::Decode(std::string_view raw) const {
    if (!converter) return ValidUtf8(raw);
    iconv_t cd = static_cast<iconv_t>(converter);
    // Clears the conversion state an earlier call may have left. Decode is const but changes this
    // shared descriptor, so calls on one object must not overlap.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::vector<char> buffer(raw.size() * 4 + 16);
    char* in = const_cast<char*>(raw.data());
    std::size_t inLeft = raw.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc == static_cast<std::size_t>(-1)) {
            // The buffer is full, but iconv has already advanced in and inLeft, so the next round
            // goes on from there with the buffer emptied.
            if (errno == E2BIG) continue;
            // A byte the code page does not have.
            out += "\xEF\xBF\xBD";
            // Stepping past the byte guarantees progress. A multibyte character cut off at the end
            // of raw also lands here, giving one U+FFFD for each byte left over.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return ValidUtf8(out);
}

}  // namespace tarvisk
