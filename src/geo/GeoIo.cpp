#include "geo/GeoIo.h"

#include "geo/GeoFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>

namespace tarvisk::geoio {

std::vector<std::uint8_t> ReadFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string_view who) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw GeoImportError(std::string(who) + ": not a readable file: " + path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GeoImportError(std::string(who) + ": cannot open " + path.string());
    std::vector<std::uint8_t> bytes;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (bytes.size() + got > maxBytes)
            throw GeoImportError(std::string(who) + ": " + path.string() + " is larger than " +
                                 std::to_string(maxBytes >> 20) + " MB");
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (in.bad()) throw GeoImportError(std::string(who) + ": cannot read " + path.string());
    return bytes;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                      });
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string StemOf(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

bool ParseDouble(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string FormatFixed(double value, int decimals) {
    char buffer[128];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string out(buffer, end);
    // "-0.000" reads as a sign the value does not have.
    if (out.find_first_not_of("-0.") == std::string::npos && out.front() == '-') out.erase(0, 1);
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace tarvisk::geoio
