#pragma once

#include "settings/PersistentSettings.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarvisk {

// The settings file's object graph: one `PersistentSettings` record whose `workConfigs` is a generic
// list of `WorkConfiguration` records, in the [MS-NRBF] stream format.
class SettingsSerializer {
public:
    // The library our records are written under. Reading accepts any library and namespace.
    static constexpr std::string_view kRecordLibrary = "Tarvisk, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // Far beyond any real settings file (a few kilobytes, a steer map adding some more per
    // configuration); a longer stream is refused as "settings file larger than 4 MB".
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

    // `rtkPassword` is always written empty: the secret belongs to the credential store. Configurations
    // that share one steer map share it in the stream too.
    static std::vector<std::uint8_t> Write(const PersistentSettings& settings);

    // Throws engine::NrbfError, with a one-line message, for a stream that is damaged or whose root is
    // not a `PersistentSettings` record. Tolerant otherwise: members are matched by name, missing ones
    // and null text take their defaults (the caster fields of older files read as empty), unknown ones
    // are skipped, a steer map may be an array or a list, null configurations are dropped, and a
    // configuration without section widths gets `coulterNumber` equal ones. Objects that several
    // configurations share are read once per configuration, within what the reader's expansion
    // bound allows for a stream of this size; configurations sharing a steer map share it after the
    // read too.
    static PersistentSettings Read(std::span<const std::uint8_t> bytes);
};

} // namespace tarvisk
