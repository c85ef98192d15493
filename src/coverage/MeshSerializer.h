#pragma once

#include "coverage/MeshStruct.h"
#include "engine/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvisk {

// The byte form of a coverage pass's vertices in a work file (little-endian): the vertex count
// (unsigned 32-bit), the vertex format (1 byte), the bounds (six floats: min x, max x, min y,
// max y, min z, max z) and every position quantised to three unsigned 16-bit values within the
// bounds. Format 1 (6 bytes per vertex) is written; format 3 (11 bytes per vertex, positions first)
// is read too. An empty vertex array is the 5-byte header alone.
class MeshSerializer {
public:
    using Vector3 = engine::Vector3;

    static constexpr std::size_t headerSize = 5;
    static constexpr std::size_t boundingSize = 24;

    // A mesh without a vertex array is written as an empty one.
    static std::vector<std::uint8_t> WriteMesh(const MeshStruct& mesh);
    static std::vector<std::uint8_t> WriteMesh(std::span<const Vector3> vertices);
    // Nothing for an absent mesh.
    static std::optional<std::vector<std::uint8_t>> WriteMesh(const std::optional<MeshStruct>& mesh);

    // Nothing (and a log line) for data too short or of an unknown vertex format.
    static std::optional<MeshStruct> ReadMesh(std::span<const std::uint8_t> bytes);
    static std::optional<MeshStruct> ReadMesh(const std::vector<std::uint8_t>& bytes);
    static std::optional<MeshStruct> ReadMesh(const std::optional<std::vector<std::uint8_t>>& bytes);

    // Appends the bounds and the quantised positions of `arr` (nothing for an empty array).
    static void WriteVector3Array16Bit(std::span<const Vector3> arr, std::vector<std::uint8_t>& buf);
    // Fills `arr` (already sized) from `buf`: the bounds, then arr.size() quantised positions, which
    // `buf` must hold (24 + 6 · arr.size() bytes).
    static void ReadVector3Array16Bit(std::span<Vector3> arr, std::span<const std::uint8_t> buf);
};

} // namespace tarvisk
