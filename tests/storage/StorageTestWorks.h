#pragma once

#include "engine/nrbf/NrbfValue.h"
#include "storage/WorkData.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvisk::testing {

// The work files the storage tests share: the sample work (the same graph as the C# peer's
// Graphs.Sample in tests/interop/storage/WorkPeer.cs), works told apart by a generation number, and
// the object graph the engine's writer would be given for a work.

std::filesystem::path StorageFixture(const std::string& name);

// The peer's sample work: every record kind, empty and absent lists, an empty string, an empty and an
// absent mesh, an exclusion area with an empty hole.
WorkData SampleWork();

// A work of roughly `vertices` mesh vertices whose every value follows from `generation`; the
// generation is also its appVersion ("gen <n>").
WorkData GenerationWork(std::int32_t generation, std::size_t vertices = 3000);
// The generation a work was made with, or -1 when it is not exactly a GenerationWork.
std::int32_t GenerationOf(const WorkData& work, std::size_t vertices = 3000);

// The work as an object graph for the engine's NrbfWriter, every list with a capacity equal to its size.
engine::NrbfValue WorkGraph(const WorkData& work);

// The sample work's stream with `passes` coverage passes whose mesh data is one shared array of
// `meshBytes` bytes (0x5A each): the stream holds it once, however many passes refer to it.
std::vector<std::uint8_t> SharedMeshStream(int passes, std::size_t meshBytes);

// Exact comparison: two works are equal when their streams are.
std::vector<std::uint8_t> Stream(const WorkData& work);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace tarvisk::testing
