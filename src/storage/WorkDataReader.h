#pragma once

#include "engine/nrbf/NrbfValue.h"
#include "storage/WorkData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tarvisk {

// Reads a work file's object stream straight into a WorkData, without building its object graph: a
// load needs little memory beyond the file's bytes and the work itself. Tolerant as the format asks:
// any library and namespace, records and members matched by name, a missing member keeps its initial
// value (a missing `frameVersion` reads as 0), unknown members are skipped, a 3D vector is any class
// record with Single members x, y, z, a list may also be stored as an array, and null items of a list
// are dropped. An object that several slots share is read again for each of them; what all of that
// adds up to is bounded by engine::NrbfReader::ExpansionLimit of the stream, so that a small file
// cannot expand into a huge work. A damaged stream, a root that is not a `WorkData` record, a member of
// the wrong kind, sharing beyond that bound or a stream larger than kMaxFileBytes throws
// engine::NrbfError with a one-line message.
class WorkDataReader {
public:
    // Far beyond any real work (100 ha of coverage take some 35 MB).
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

    static WorkData Read(std::span<const std::uint8_t> bytes);
    static WorkData FromGraph(const engine::NrbfValue& root);

    // A work file's bytes, read with the size cap: a longer file is refused ("work file larger than
    // 256 MB") before it is read whole. Throws engine::NrbfError; an unreadable file is "cannot read …".
    static std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
};

} // namespace tarvisk
