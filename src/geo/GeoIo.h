#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::geoio {

// The largest geo file or archive member the importers read.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// The whole file, refused (GeoImportError naming `who`) when missing, unreadable or larger than
// maxBytes; never reads more than maxBytes + 1 bytes.
std::vector<std::uint8_t> ReadFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string_view who);

bool EndsWithNoCase(std::string_view text, std::string_view suffix);
std::string ToLower(std::string_view text);
// The file name without folders and without its last extension.
std::string StemOf(std::string_view path);
// Invariant-format number: point as decimal separator, optional sign, finite; false otherwise.
bool ParseDouble(std::string_view text, double& value);
// Fixed-point with the given decimals, point as separator, no grouping.
std::string FormatFixed(double value, int decimals);
std::string_view Trim(std::string_view text);

}  // namespace tarvisk::geoio
