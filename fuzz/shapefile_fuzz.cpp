// libFuzzer target for the Shapefile package loader: any archive gives layers or a GeoImportError,
// never a crash, a hang, a file outside the loader's own scratch folder or an allocation beyond the
// bound of the archive's size. (Members unpack to at most the loader's decompressed-size limit, which
// the bound follows for small inputs through the fixed term.)
#include "FuzzMemory.h"

#include "engine/log/Log.h"
#include "geo/ShapefilePackageLoader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (tarvisk::engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    try {
        tarvisk::fuzz::WithinBound("ShapefilePackageLoader", size, 4096 * size + (std::size_t{64} << 20), [&] {
            tarvisk::ShapefilePackageLoader::LoadFromZipBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.zip");
        });
    } catch (const tarvisk::GeoImportError&) {
    }
    return 0;
}
