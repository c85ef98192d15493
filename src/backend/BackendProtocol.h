#pragma once

#include "backend/BTDeviceStatus.h"
#include "backend/ConnectByMacMsg.h"
#include "backend/DataStream.h"
#include "backend/GenericMsg.h"
#include "backend/ImuReading.h"
#include "backend/NtripCasterCredentials.h"
#include "backend/ReceivedRecord.h"
#include "backend/SetRelays.h"
#include "backend/SetUtmMetadataMsg.h"
#include "backend/SetVehicleDimensionsMsg.h"
#include "backend/SteerMap.h"
#include "backend/SteerMapCtrl.h"
#include "backend/Telemetry.h"
#include "backend/UtmStatus.h"
#include "backend/WheelAngle.h"
#include "backend/WheelMotorStatus.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvisk {

// The wire form of the backend records: one compact JSON object per line, keys in field order, `ev`
// first, every field present, ASCII only. Encode gives the line without its CR LF.
class BackendProtocol {
public:
    static std::string Encode(const GenericMsg& msg);
    static std::string Encode(const ConnectByMacMsg& msg);
    static std::string Encode(const SetUtmMetadataMsg& msg);
    static std::string Encode(const SetVehicleDimensionsMsg& msg);
    static std::string Encode(const SteerMapCtrl& msg);
    static std::string Encode(const SteerMap& msg);
    static std::string Encode(const WheelAngle& msg);
    static std::string Encode(const WheelMotorStatus& msg);
    static std::string Encode(const NtripCasterCredentials& msg);
    static std::string Encode(const SetRelays& msg);
    static std::string Encode(const DataStream& msg);
    static std::string Encode(const BTDeviceStatus& msg);
    static std::string Encode(const UtmStatus& msg);
    static std::string Encode(const ImuReading& msg);
    static std::string Encode(const Telemetry& msg);

    // One line, without its line end. `ev` selects the record; keys the record does not have are
    // ignored and missing keys keep the field's initial value. A value that does not fit its field
    // (wrong JSON type, a fraction or an out-of-range value for an integer, a number beyond a float's
    // range) makes the line NotParsed. Any thread.
    static ReceivedRecord Decode(std::string_view line);

    // Nodes the calling thread's parse buffer holds room for: JsonTape::NormalNodes between lines,
    // however long the last one was.
    static std::size_t ParseBufferCapacity();

    // The receive table, tested in its fixed order; None for any other name.
    static ReceivedEv SelectEv(std::string_view ev);
};

} // namespace tarvisk
