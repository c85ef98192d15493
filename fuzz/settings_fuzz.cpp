// libFuzzer target for the settings file reader. Any input must give settings or an NrbfError, never
// a crash or a hang, and a read's heap must stay within the bound for its input's size. Settings that
// read must write and read back to the same stream (the caster password is never written).
#include "FuzzMemory.h"

#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfReader.h"
#include "settings/SettingsSerializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvisk;
    // The object graph of the generic reader, then the records copied out of it.
    const std::size_t bound = 128 * size + (std::size_t{8} << 20) + engine::NrbfReader::ExpansionLimit(size);
    PersistentSettings settings;
    try {
        fuzz::WithinBound("SettingsSerializer", size, bound, [&] { settings = SettingsSerializer::Read({data, size}); });
    } catch (const engine::NrbfError&) {
        return 0;
    }
    std::vector<std::uint8_t> once = SettingsSerializer::Write(settings);
    if (SettingsSerializer::Write(SettingsSerializer::Read(once)) != once) std::abort();
    return 0;
}
