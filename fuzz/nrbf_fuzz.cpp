// libFuzzer target for the object stream reader. Any input must give a graph or an NrbfError, never a
// crash, a hang or a huge allocation. What the reader accepts the writer must write, and reading that
// back and writing it again must give the same bytes.
#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvisk::engine;
    NrbfValue root;
    try {
        root = NrbfReader::Read({data, size});
    } catch (const NrbfError&) {
        return 0;
    }
    std::vector<std::uint8_t> once = NrbfWriter::Write(root);
    std::vector<std::uint8_t> twice = NrbfWriter::Write(NrbfReader::Read(once));
    if (once != twice) std::abort();
    return 0;
}
