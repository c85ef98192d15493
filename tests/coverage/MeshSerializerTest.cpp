#include "coverage/MeshSerializer.h"

#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace tarvisk {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

float F32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// Mesh data with the given format byte, its bounds spanning 0..1 on every axis and `tail` bytes
// after the bounds, each position word (0x8000) decoding to about 0.5.
std::vector<std::uint8_t> Data(std::uint8_t format, std::size_t tail) {
    std::vector<std::uint8_t> bytes = {9, 0, 0, 0, format};
    for (float bound : {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}) {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(bound);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    for (std::size_t i = 0; i < tail; ++i) bytes.push_back(i % 2 ? 0x80 : 0x00);
    return bytes;
}

TEST(MeshSerializer, WritesTheWorkedTriangle) {
    const std::vector<Vector3> triangle{{0, 0.05f, 0}, {1, 0.05f, 0}, {0, 0.05f, 1}};
    const std::vector<std::uint8_t> bytes = MeshSerializer::WriteMesh(triangle);
    ASSERT_EQ(bytes.size(), 5u + 24u + 18u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(bytes[4], 1);
    // min x, max x, min y, max y, min z, max z: the 1 mm box about the first vertex, grown.
    const float bounds[6] = {-0.0005f, 1.0f, 0.05f - 0.0005f, 0.05f + 0.0005f, -0.0005f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(F32(bytes, 5 + 4 * i), bounds[i]) << i;
    const std::uint16_t expected[9] = {32, 32767, 32, 65535, 32767, 32, 32, 32767, 65535};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(U16(bytes, 29 + 2 * i), expected[i]) << i;

    std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(bytes);
    ASSERT_TRUE(mesh && mesh->vertices);
    ASSERT_EQ(mesh->vertices->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR((*mesh->vertices)[i].x, triangle[i].x, 0.00002f) << i;
        EXPECT_NEAR((*mesh->vertices)[i].y, triangle[i].y, 0.00002f) << i;
        EXPECT_NEAR((*mesh->vertices)[i].z, triangle[i].z, 0.00002f) << i;
    }
}

TEST(MeshSerializer, WritesAnEmptyOrMissingArrayAsTheHeaderAlone) {
    const std::vector<std::uint8_t> header{0, 0, 0, 0, 1};
    EXPECT_EQ(MeshSerializer::WriteMesh(MeshStruct{std::make_shared<const std::vector<Vector3>>()}), header);
    EXPECT_EQ(MeshSerializer::WriteMesh(MeshStruct{}), header);
    EXPECT_FALSE(MeshSerializer::WriteMesh(std::optional<MeshStruct>()));
}

TEST(MeshSerializer, ReadsFormatsAndCountsAsTheLayoutSays) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> vertices; // nothing: no mesh
        engine::LogLine line;
    };
    const std::vector<Case> cases = {
        {"35 bytes of format 1: one vertex, cut to none", Data(1, 6), 0,
         {LogLevel::Info, "Warning: invalid vertices count (should be multiple of 3). New count = 0"}},
        {"format 3: three 11-byte vertices", Data(3, 33), 3, {}},
        {"format 1 with a stray byte", Data(1, 19), 3, {}},
        {"seven format 1 vertices: six kept", Data(1, 42), 6,
         {LogLevel::Info, "Warning: invalid vertices count (should be multiple of 3). New count = 6"}},
        {"format 2", Data(2, 18), std::nullopt, {LogLevel::Info, "Invalid vertex format in the mesh data! Format = 2"}},
        {"29 bytes", Data(1, 0), std::nullopt, {LogLevel::Info, "Invalid mesh data (size to small)!"}},
        {"nothing", {}, std::nullopt, {LogLevel::Info, "Invalid mesh data (size to small)!"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(c.bytes);
        EXPECT_EQ(mesh.has_value(), c.vertices.has_value()) << c.name;
        if (mesh && c.vertices) {
            ASSERT_TRUE(mesh->vertices) << c.name;
            EXPECT_EQ(mesh->vertices->size(), *c.vertices) << c.name;
            for (const Vector3& v : *mesh->vertices) EXPECT_NEAR(v.y, 0.5f, 0.0001f) << c.name;
        }
        if (c.line.text.empty()) {
            EXPECT_TRUE(log.Lines().empty()) << c.name;
        } else {
            EXPECT_EQ(log.Lines(), std::vector<engine::LogLine>{c.line}) << c.name;
        }
    }
    LogCapture log;
    EXPECT_FALSE(MeshSerializer::ReadMesh(std::optional<std::vector<std::uint8_t>>()));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Invalid mesh data (size to small)!"));
}

TEST(MeshSerializer, FormatThreeReadsThePositionsRightAfterTheBounds) {
    std::vector<std::uint8_t> bytes = Data(3, 33);
    // Positions 0, 0x8000, 0xffff in the first 18 bytes; the rest of the 11-byte layout is ignored.
    const std::uint16_t words[9] = {0, 0x8000, 0xffff, 0xffff, 0, 0x8000, 0x8000, 0xffff, 0};
    for (int i = 0; i < 9; ++i) {
        bytes[29 + 2 * i] = static_cast<std::uint8_t>(words[i]);
        bytes[30 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(bytes);
    ASSERT_TRUE(mesh && mesh->vertices && mesh->vertices->size() == 3);
    EXPECT_EQ((*mesh->vertices)[0].x, 0.0f);
    EXPECT_EQ((*mesh->vertices)[0].z, 1.0f);
    EXPECT_EQ((*mesh->vertices)[1].x, 1.0f);
    EXPECT_EQ((*mesh->vertices)[2].z, 0.0f);
}

TEST(MeshSerializer, QuantisationStaysWithinTheBoundsForEveryInput) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vector3> awkward{{1e30f, -1e30f, 0}, {nan, 2, 3}, {inf, -inf, 5}, {-1e-30f, 0, 1e-30f}, {5, 5, 5}, {0, 0, 0}};
    // Writing must neither crash nor hit an undefined conversion; what it gives is in range.
    std::vector<std::uint8_t> bytes = MeshSerializer::WriteMesh(awkward);
    EXPECT_EQ(bytes.size(), 29u + 6u * awkward.size());
    std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(bytes);
    ASSERT_TRUE(mesh && mesh->vertices);
    EXPECT_EQ(mesh->vertices->size(), 6u);

    // Ordinary coverage: every vertex decodes to within one quantisation step (positions are truncated).
    std::vector<Vector3> strip;
    for (int i = 0; i < 3000; ++i) strip.emplace_back(412.5f + 0.37f * i, 0.05f, -80.25f + 0.11f * (i % 97));
    mesh = MeshSerializer::ReadMesh(MeshSerializer::WriteMesh(strip));
    ASSERT_TRUE(mesh && mesh->vertices && mesh->vertices->size() == strip.size());
    for (std::size_t i = 0; i < strip.size(); ++i) {
        EXPECT_NEAR((*mesh->vertices)[i].x, strip[i].x, 1110.0f / 65535.0f + 1e-3f) << i;
        EXPECT_NEAR((*mesh->vertices)[i].z, strip[i].z, 10.6f / 65535.0f + 1e-4f) << i;
    }
}

TEST(MeshSerializer, AnyBytesReadWithoutHarm) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 200);
    engine::LogCapture quiet;
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
        if (round % 2 == 0 && bytes.size() > 4) bytes[4] = round % 4 == 0 ? 1 : 3;
        std::optional<MeshStruct> mesh = MeshSerializer::ReadMesh(bytes);
        if (mesh) {
            EXPECT_EQ(mesh->vertices->size() % 3, 0u);
        }
    }
}

} // namespace
} // namespace tarvisk
