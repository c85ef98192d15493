#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;

namespace tarvisk {

// Reads a ZIP archive held in memory (libzip underneath), within bounds: an archive of more than
// kMaxMembers members is refused, and no member is ever read past the size the caller allows nor the
// whole read past kMaxTotalBytes, whatever the archive's headers claim. Failures throw GeoImportError
// with a message that names `what`.
class ZipReader {
public:
    static constexpr std::size_t kMaxMembers = 10000;
    static constexpr std::size_t kMaxTotalBytes = std::size_t{1} << 30;  // decompressed, all reads together

    ZipReader(std::vector<std::uint8_t> bytes, std::string what);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::size_t Count() const { return names.size(); }
    // The member's full name in the archive, folders included, as stored.
    const std::string& Name(std::size_t index) const { return names[index]; }
    std::vector<std::uint8_t> Read(std::size_t index, std::size_t maxBytes);

private:
    std::vector<std::uint8_t> data;
    std::string what;
    zip* archive = nullptr;
    std::vector<std::string> names;
    std::size_t totalRead = 0;
};

// Builds a ZIP archive in memory, members at the root in the order added.
class ZipWriter {
public:
    void Add(std::string name, std::vector<std::uint8_t> bytes);
    // Throws std::runtime_error when the archive cannot be made.
    std::vector<std::uint8_t> Finish() const;

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members;
};

// The member name's last component: what follows the last "/" or "\".
std::string_view ZipBaseName(std::string_view memberName);

}  // namespace tarvisk
