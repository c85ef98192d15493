// libFuzzer target for the GeoJSON importer: any text gives layers or a GeoImportError, never a crash,
// a hang or an allocation out of proportion to the input.
#include "FuzzMemory.h"

#include "engine/log/Log.h"
#include "geo/GeoJsonImporter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (tarvisk::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // A JSON value per byte or two, each some words, and the features built from them.
        tarvisk::fuzz::WithinBound("GeoJsonImporter", size, 256 * size + (std::size_t{8} << 20),
                                   [&] { tarvisk::GeoJsonImporter::LoadFromText(text, "fuzz.geojson"); });
    } catch (const tarvisk::GeoImportError&) {
    }
    return 0;
}
