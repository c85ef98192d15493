#pragma once

#include "storage/WorkData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tarvisk {

// Writes a WorkData as a work file's object stream ([MS-NRBF]), byte for byte as the engine's
// NrbfWriter writes the same graph (and so in BinaryFormatter's record order), but straight from the
// records: no object graph is built and the stream is handed out in chunks, so that a save needs
// little memory beyond the work itself. Records are written under WorkRecordLibrary, 3D vectors
// through the Vector3_SS surrogate, every list with a capacity equal to its size.
class WorkDataWriter {
public:
    // Receives the stream piece by piece; may throw to abandon the write.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;

    static constexpr std::size_t kDefaultChunk = std::size_t{1} << 20;

    // Throws engine::NrbfError for a work the format cannot hold (a list longer than 2^31 - 1).
    static void Write(const WorkData& data, const Sink& sink, std::size_t chunkSize = kDefaultChunk);
    static std::vector<std::uint8_t> Write(const WorkData& data);
};

} // namespace tarvisk
