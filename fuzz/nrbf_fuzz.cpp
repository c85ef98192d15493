// libFuzzer target for the object stream reader. Any input must give a graph or an NrbfError, never a
// crash, a hang or a huge allocation (a read's heap stays within a bound of its input's size). What
// the reader accepts the writer must write, and reading that back and writing it again must give the
// same bytes. The stream walked where it stands (NrbfStream) must accept exactly what the reader's
// record checks accept.
#include "FuzzMemory.h"

#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfStream.h"
#include "engine/nrbf/NrbfWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The object graph costs some slots per input byte, each slot a value of a few words.
std::size_t GraphBound(std::size_t size) { return 128 * size + (std::size_t{8} << 20); }
// The stream's index: a few words per record.
std::size_t StreamBound(std::size_t size) { return 32 * size + (std::size_t{1} << 20); }

// Refusals that only the graph's walk finds.
bool AboutTheGraph(const std::string& error) {
    return error.find("reference cycle") != std::string::npos || error.find("expand this graph") != std::string::npos ||
           error.find("nested deeper") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvisk::engine;
    std::string readError, streamError;
    NrbfValue root;
    try {
        tarvisk::fuzz::WithinBound("NrbfReader", size, GraphBound(size), [&] { root = NrbfReader::Read({data, size}); });
    } catch (const NrbfError& error) {
        readError = error.what();
    }
    try {
        tarvisk::fuzz::WithinBound("NrbfStream", size, StreamBound(size), [&] { NrbfStream stream({data, size}); });
    } catch (const NrbfError& error) {
        streamError = error.what();
    }
    if (!AboutTheGraph(readError) && readError != streamError) {
        std::fprintf(stderr, "reader: %s\nstream: %s\n", readError.c_str(), streamError.c_str());
        std::abort();
    }
    if (!readError.empty()) return 0;
    std::vector<std::uint8_t> once = NrbfWriter::Write(root);
    std::vector<std::uint8_t> twice = NrbfWriter::Write(NrbfReader::Read(once));
    if (once != twice) std::abort();
    return 0;
}
