#pragma once

#include "backend/BTDeviceStatus.h"
#include "backend/DataStream.h"
#include "backend/GenericMsg.h"
#include "backend/ImuReading.h"
#include "backend/SteerMap.h"
#include "backend/SteerMapCtrl.h"
#include "backend/Telemetry.h"
#include "backend/UtmStatus.h"
#include "backend/WheelAngle.h"
#include "backend/WheelMotorStatus.h"

#include <cstdint>
#include <variant>

namespace tarvisk {

// The received event names, in the order the decoder tests them.
enum class ReceivedEv : std::int32_t {
    None = 0,
    DataStream,
    GnssStatus,
    ImuStatus,
    SteerStatus,
    SwitchStatus,
    UtmStatus,
    WheelAngle,
    SteerMap,
    SteerMapCtrl,
    WheelMotorStatus,
    ImuReading,
    Telemetry,
    Ping,
};

// What one received line decodes to.
struct ReceivedRecord {
    enum class Outcome : std::int32_t {
        Record = 0,    // `ev` and `record` hold the decoded record
        Ignored = 1,   // no `ev`, or one the application does not receive: dropped without a log line
        NotParsed = 2, // not a JSON object, or its fields do not fit the record: "Cannot parse JSON"
    };

    Outcome outcome = Outcome::Ignored;
    ReceivedEv ev = ReceivedEv::None;
    // GenericMsg for "Ping", BTDeviceStatus for the four device statuses, else the record named by `ev`.
    std::variant<std::monostate, GenericMsg, DataStream, BTDeviceStatus, UtmStatus, WheelAngle, SteerMap, SteerMapCtrl,
                 WheelMotorStatus, ImuReading, Telemetry>
        record;
};

} // namespace tarvisk
