#pragma once

#include "storage/SerializableAreaObject.h"
#include "storage/SerializableCultivationObject.h"
#include "storage/SerializableExcludedArea.h"
#include "storage/SerializableMiscDetails.h"
#include "storage/SerializablePointObject.h"
#include "storage/SerializableReferencePath.h"
#include "vehicle/SerializableUtmObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// The root record of a work file. Every member the file format has is held here, so a part of the
// work that no manager reads survives a load and a save unchanged. An absent list (a null in the
// file) stays absent; null items of a list carry nothing and are dropped on load.
struct WorkData {
    std::optional<std::vector<SerializableReferencePath>> refPathList;
    std::optional<std::vector<SerializableAreaObject>> areaObjectList;
    std::optional<std::vector<SerializableCultivationObject>> cultivationList;
    std::optional<std::vector<SerializablePointObject>> pointList;
    std::optional<std::vector<SerializableExcludedArea>> excludedList;
    std::optional<SerializableUtmObject> utmObject;
    std::optional<SerializableMiscDetails> miscDetails;
    std::optional<std::string> appVersion;
    // 1: positions are in the current work frame; 0 or less: the legacy frame. A file without the
    // member reads as 0.
    std::int32_t frameVersion = 0;

    friend bool operator==(const WorkData&, const WorkData&) = default;
};

} // namespace tarvisk
