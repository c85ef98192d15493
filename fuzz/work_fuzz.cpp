// libFuzzer target for the work file reader. Any input must give a work or an NrbfError, never a
// crash or a hang, and a read's heap must stay within the bound the reader promises for its input's
// size (what it copies out is bounded by the stream's expansion limit; the stream's index and the
// records in the making come on top). A work that reads must write and read back to itself.
#include "FuzzMemory.h"

#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfReader.h"
#include "storage/WorkDataReader.h"
#include "storage/WorkDataWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvisk;
    const std::size_t bound = engine::NrbfReader::ExpansionLimit(size) + 32 * size + (std::size_t{1} << 20);
    WorkData work;
    try {
        fuzz::WithinBound("WorkDataReader", size, bound, [&] { work = WorkDataReader::Read({data, size}); });
    } catch (const engine::NrbfError&) {
        return 0;
    }
    if (!(WorkDataReader::Read(WorkDataWriter::Write(work)) == work)) {
        // NaN positions never compare equal; the stream must still be the same.
        std::vector<std::uint8_t> once = WorkDataWriter::Write(work);
        if (WorkDataWriter::Write(WorkDataReader::Read(once)) != once) std::abort();
    }
    return 0;
}
