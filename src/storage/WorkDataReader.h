#pragma once

#include "engine/nrbf/NrbfValue.h"
#include "storage/WorkData.h"

#include <cstdint>
#include <span>

namespace tarvisk {

// Reads a work file's object graph into a WorkData. Tolerant as the format asks: any library and
// namespace, records and members matched by name, a missing member keeps its initial value (a
// missing `frameVersion` reads as 0), unknown members are skipped, a 3D vector is any class record
// with Single members x, y, z, a list may also be stored as an array, and null items of a list are
// dropped. A damaged stream, a root that is not a `WorkData` record or a member of the wrong kind
// throws engine::NrbfError with a one-line message.
class WorkDataReader {
public:
    static WorkData Read(std::span<const std::uint8_t> bytes);
    static WorkData FromGraph(const engine::NrbfValue& root);
};

} // namespace tarvisk
