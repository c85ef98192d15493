#include "coverage/MeshSerializer.h"

#include "engine/log/Log.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace tarvisk {

using engine::Log;

namespace {

constexpr std::uint8_t kPositionsOnly = 1;
constexpr std::uint8_t kElevenBytes = 3;
constexpr std::size_t kPositionSize = 6;

void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// (v - min) / (max - min) · 65535, clamped and truncated. A non-finite position (or bounds made
// non-finite by one) gives 0 rather than an undefined conversion.
std::uint16_t Quantise(float v, float min, float max) {
    float q = (v - min) / (max - min) * 65535.0f;
    if (!(q > 0.0f)) return 0;
    if (q >= 65535.0f) return 65535;
    return static_cast<std::uint16_t>(q);
}

float Dequantise(std::uint16_t q, float min, float max) {
    return min + (static_cast<float>(q) / 65535.0f) * (max - min);
}

} // namespace

void MeshSerializer::WriteVector3Array16Bit(std::span<const Vector3> arr, std::vector<std::uint8_t>& buf) {
    if (arr.empty()) return;
    // A 1 mm box about the first vertex, grown to take every vertex: no axis spans less than 1 mm.
    constexpr float half = 0.0005f;
    Vector3 min(arr[0].x - half, arr[0].y - half, arr[0].z - half);
    Vector3 max(arr[0].x + half, arr[0].y + half, arr[0].z + half);
    for (const Vector3& v : arr) {
        for (int axis = 0; axis < 3; ++axis) {
            if (v[axis] < min[axis]) min[axis] = v[axis];
            if (v[axis] > max[axis]) max[axis] = v[axis];
        }
    }
    std::size_t at = buf.size();
    buf.resize(at + boundingSize + kPositionSize * arr.size());
    std::uint8_t* out = buf.data() + at;
    const float bounds[6] = {min.x, max.x, min.y, max.y, min.z, max.z};
    for (float bound : bounds) {
        Put32(out, std::bit_cast<std::uint32_t>(bound));
        out += 4;
    }
    for (const Vector3& v : arr) {
        Put16(out, Quantise(v.x, min.x, max.x));
        Put16(out + 2, Quantise(v.y, min.y, max.y));
        Put16(out + 4, Quantise(v.z, min.z, max.z));
        out += kPositionSize;
    }
}

void MeshSerializer::ReadVector3Array16Bit(std::span<Vector3> arr, std::span<const std::uint8_t> buf) {
    if (arr.empty()) return;
    if (buf.size() < boundingSize + kPositionSize * arr.size())
        throw std::out_of_range("mesh data holds fewer positions than asked for");
    float bounds[6];
    for (int i = 0; i < 6; ++i) bounds[i] = std::bit_cast<float>(Get32(buf.data() + 4 * i));
    const std::uint8_t* in = buf.data() + boundingSize;
    for (Vector3& v : arr) {
        v.x = Dequantise(Get16(in), bounds[0], bounds[1]);
        v.y = Dequantise(Get16(in + 2), bounds[2], bounds[3]);
        v.z = Dequantise(Get16(in + 4), bounds[4], bounds[5]);
        in += kPositionSize;
    }
}

std::vector<std::uint8_t> MeshSerializer::WriteMesh(std::span<const Vector3> vertices) {
    std::vector<std::uint8_t> bytes(headerSize);
    bytes.reserve(headerSize + (vertices.empty() ? 0 : boundingSize + kPositionSize * vertices.size()));
    Put32(bytes.data(), static_cast<std::uint32_t>(vertices.size()));
    bytes[4] = kPositionsOnly;
    WriteVector3Array16Bit(vertices, bytes);
    return bytes;
}

std::vector<std::uint8_t> MeshSerializer::WriteMesh(const MeshStruct& mesh) {
    if (!mesh.vertices) return WriteMesh(std::span<const Vector3>());
    return WriteMesh(std::span<const Vector3>(*mesh.vertices));
}

std::optional<std::vector<std::uint8_t>> MeshSerializer::WriteMesh(const std::optional<MeshStruct>& mesh) {
    if (!mesh) return std::nullopt;
    return WriteMesh(*mesh);
}

std::optional<MeshStruct> MeshSerializer::ReadMesh(const std::vector<std::uint8_t>& bytes) {
    return ReadMesh(std::span<const std::uint8_t>(bytes));
}

std::optional<MeshStruct> MeshSerializer::ReadMesh(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) {
        Log::Info("Invalid mesh data (size to small)!");
        return std::nullopt;
    }
    return ReadMesh(std::span<const std::uint8_t>(*bytes));
}

std::optional<MeshStruct> MeshSerializer::ReadMesh(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < headerSize + boundingSize + 1) {
        Log::Info("Invalid mesh data (size to small)!");
        return std::nullopt;
    }
    (void)Get32(bytes.data()); // the stored count is not relied on
    std::uint8_t format = bytes[4];
    std::size_t vertexSize = 0;
    if (format == kPositionsOnly) vertexSize = kPositionSize;
    else if (format == kElevenBytes) vertexSize = 11;
    else {
        Log::Info("Invalid vertex format in the mesh data! Format = " + std::to_string(format));
        return std::nullopt;
    }
    std::size_t n = (bytes.size() - headerSize - boundingSize) / vertexSize;
    if (n % 3 != 0) {
        n -= n % 3;
        Log::Info("Warning: invalid vertices count (should be multiple of 3). New count = " + std::to_string(n));
    }
    auto vertices = std::make_shared<std::vector<Vector3>>(n);
    // Whatever the format, the positions are the first 6 · n bytes after the bounds.
    ReadVector3Array16Bit(*vertices, bytes.subspan(headerSize));
    return MeshStruct{std::move(vertices)};
}

} // namespace tarvisk
