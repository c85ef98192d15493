#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvisk {

// The text encoding of a Shapefile's attribute table: the code page its .cpg names, else UTF-8.
// Decoded text is always valid UTF-8 (a byte that does not decode becomes U+FFFD).
class ShapefileText {
public:
    explicit ShapefileText(const std::optional<std::string>& cpg);
    ~ShapefileText();
    ShapefileText(const ShapefileText&) = delete;
    ShapefileText& operator=(const ShapefileText&) = delete;

    std::string Decode(std::string_view raw) const;
    // What was chosen and why, for the layer's notes: "UTF-8 (no .cpg)", "CP1250 (from the .cpg)".
    const std::string& Description() const { return description; }

    // The longest prefix of at most maxBytes bytes that does not end inside a UTF-8 sequence.
    static std::string CutUtf8(std::string_view text, std::size_t maxBytes);
    // The text with every invalid UTF-8 sequence replaced by U+FFFD.
    static std::string ValidUtf8(std::string_view text);
    // The iconv name of a .cpg label ("1250", "ANSI 1250", "UTF-8", "ISO-8859-2" ...); empty for UTF-8.
    static std::string CodePageName(std::string_view label);

private:
    void* converter = nullptr;  // iconv_t, none for UTF-8
    std::string description;
};

}  // namespace tarvisk
