// libFuzzer target for the KML importer: any document gives layers or a GeoImportError, never a crash,
// a hang, an entity expanded or an allocation out of proportion to the input.
#include "FuzzMemory.h"

#include "engine/log/Log.h"
#include "geo/KmlImporter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (tarvisk::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // The document tree takes some hundred bytes per input byte at worst (one node per tag).
        tarvisk::fuzz::WithinBound("KmlImporter", size, 256 * size + (std::size_t{8} << 20),
                                   [&] { tarvisk::KmlImporter::LoadFromText(text, "fuzz.kml"); });
    } catch (const tarvisk::GeoImportError&) {
    }
    return 0;
}
