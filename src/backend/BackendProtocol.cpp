#include "backend/BackendProtocol.h"

#include "backend/JsonTape.h"
#include "backend/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarvisk {

namespace {

using Node = JsonTape::Node;
using Type = JsonTape::Type;

template <class Fill>
std::string Write(std::string_view ev, Fill&& fill) {
    std::string line;
    line.reserve(64);
    JsonWriter writer(line);
    writer.BeginObject();
    writer.Member("ev", ev);
    fill(writer);
    writer.EndObject();
    return line;
}

// --- reading -------------------------------------------------------------------------------------

bool Read(const JsonTape& tape, std::size_t at, std::string& out) {
    const Node& node = tape.At(at);
    if (node.type == Type::String) {
        JsonTape::StringValue(node, out);
        return true;
    }
    if (node.type == Type::Null) {
        out.clear();
        return true;
    }
    return false;
}

// Whether a number token's magnitude is below 1; for a value out of range that means it underflowed.
bool IsBelowOne(std::string_view token) {
    std::size_t i = 0;
    if (i < token.size() && token[i] == '-') ++i;
    std::int64_t magnitude = 0; // decimal position of the first significant digit, roughly
    bool significant = false;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        if (token[i] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (i < token.size() && token[i] == '.') {
        for (++i; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
            if (significant) continue;
            if (token[i] != '0') {
                significant = true;
            } else {
                --magnitude;
            }
        }
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
        std::int64_t exponent = 0;
        for (; i < token.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + (token[i] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude <= 0;
}

// A value too small for the field reads as zero; one too large does not fit.
template <class Real>
bool ReadReal(const JsonTape& tape, std::size_t at, Real& out) {
    const Node& node = tape.At(at);
    if (node.type != Type::Number) return false;
    Real value{};
    const char* end = node.text.data() + node.text.size();
    const auto result = std::from_chars(node.text.data(), end, value);
    if (result.ec == std::errc::result_out_of_range && result.ptr == end && IsBelowOne(node.text)) {
        out = node.text.front() == '-' ? -Real(0) : Real(0);
        return true;
    }
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool Read(const JsonTape& tape, std::size_t at, float& out) { return ReadReal(tape, at, out); }
bool Read(const JsonTape& tape, std::size_t at, double& out) { return ReadReal(tape, at, out); }

// Any JSON number form is accepted for an integer field ("34", "34.0", "3.4e1") as long as it is a
// whole number within the field's range.
bool ReadInteger(const JsonTape& tape, std::size_t at, std::int64_t min, std::int64_t max, std::int64_t& out) {
    const Node& node = tape.At(at);
    if (node.type != Type::Number) return false;
    const std::string_view token = node.text;
    const char* end = token.data() + token.size();
    if (token.find_first_of(".eE") == std::string_view::npos) {
        std::int64_t value = 0;
        const auto result = std::from_chars(token.data(), end, value);
        if (result.ec != std::errc() || result.ptr != end || value < min || value > max) return false;
        out = value;
        return true;
    }
    double value = 0.0;
    const auto result = std::from_chars(token.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value) || value != std::trunc(value)) {
        return false;
    }
    if (value < static_cast<double>(min) || value > static_cast<double>(max)) return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

bool Read(const JsonTape& tape, std::size_t at, std::int32_t& out) {
    std::int64_t value = 0;
    if (!ReadInteger(tape, at, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                     value)) {
        return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
}

bool Read(const JsonTape& tape, std::size_t at, std::uint32_t& out) {
    std::int64_t value = 0;
    if (!ReadInteger(tape, at, 0, std::numeric_limits<std::uint32_t>::max(), value)) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool Read(const JsonTape& tape, std::size_t at, bool& out) {
    const Type type = tape.At(at).type;
    if (type != Type::True && type != Type::False) return false;
    out = type == Type::True;
    return true;
}

bool Read(const JsonTape& tape, std::size_t at, std::vector<std::int32_t>& out) {
    const Node& node = tape.At(at);
    if (node.type == Type::Null) {
        out.clear();
        return true;
    }
    if (node.type != Type::Array) return false;
    out.clear();
    for (std::size_t i = at + 1; i < tape.End(at); i = tape.Next(i)) {
        std::int32_t value = 0;
        if (!Read(tape, i, value)) return false;
        out.push_back(value);
    }
    return true;
}

// Calls visit(key, valueIndex) for each member of the object at `at`, stopping at the first false.
template <class Visit>
bool ForMembers(const JsonTape& tape, std::size_t at, Visit&& visit) {
    if (tape.At(at).type != Type::Object) return false;
    std::string keyScratch;
    for (std::size_t i = at + 1; i < tape.End(at);) {
        const Node& keyNode = tape.At(i);
        std::string_view key = keyNode.text;
        if (keyNode.escaped) {
            JsonTape::StringValue(keyNode, keyScratch);
            key = keyScratch;
        }
        const std::size_t value = i + 1;
        if (!visit(key, value)) return false;
        i = tape.Next(value);
    }
    return true;
}

// A nested record: null leaves it at its initial value.
template <class Visit>
bool ForNestedMembers(const JsonTape& tape, std::size_t at, Visit&& visit) {
    if (tape.At(at).type == Type::Null) return true;
    return ForMembers(tape, at, std::forward<Visit>(visit));
}

bool ReadRecord(const JsonTape& tape, GenericMsg& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, DataStream& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "x") return Read(tape, v, r.x);
        if (key == "y") return Read(tape, v, r.y);
        if (key == "z") return Read(tape, v, r.z);
        if (key == "pitch") return Read(tape, v, r.pitch);
        if (key == "roll") return Read(tape, v, r.roll);
        if (key == "yaw") return Read(tape, v, r.yaw);
        if (key == "gnss") return Read(tape, v, r.gnss);
        if (key == "imu") return Read(tape, v, r.imu);
        if (key == "steer") return Read(tape, v, r.steer);
        if (key == "veltSwitch") return Read(tape, v, r.veltSwitch);
        if (key == "dop") return Read(tape, v, r.dop);
        if (key == "reverse") return Read(tape, v, r.reverse);
        if (key == "distanceLag") return Read(tape, v, r.distanceLag);
        if (key == "deltaTime") return Read(tape, v, r.deltaTime);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, BTDeviceStatus& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "result") {
            return ForNestedMembers(tape, v, [&](std::string_view inner, std::size_t w) {
                if (inner == "MAC") return Read(tape, w, r.result.MAC);
                if (inner == "status") return Read(tape, w, r.result.status);
                return true;
            });
        }
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, UtmStatus& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "result") {
            return ForNestedMembers(tape, v, [&](std::string_view inner, std::size_t w) {
                if (inner == "UtmZone") return Read(tape, w, r.result.UtmZone);
                if (inner == "EZero") return Read(tape, w, r.result.EZero);
                if (inner == "NZero") return Read(tape, w, r.result.NZero);
                return true;
            });
        }
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, WheelAngle& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "angle") return Read(tape, v, r.angle);
        if (key == "aggr") return Read(tape, v, r.aggr);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, SteerMap& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "map") return Read(tape, v, r.map);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, SteerMapCtrl& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "cmd") return Read(tape, v, r.cmd);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, WheelMotorStatus& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "status") return Read(tape, v, r.status);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, ImuReading& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "roll") return Read(tape, v, r.roll);
        if (key == "pitch") return Read(tape, v, r.pitch);
        if (key == "yaw") return Read(tape, v, r.yaw);
        return true;
    });
}

bool ReadRecord(const JsonTape& tape, Telemetry& r) {
    return ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key == "ev") return Read(tape, v, r.ev);
        if (key == "provisioningStatus") return Read(tape, v, r.provisioningStatus);
        if (key == "telemetryOnline") return Read(tape, v, r.telemetryOnline);
        return true;
    });
}

template <class Record>
ReceivedRecord Finish(const JsonTape& tape, ReceivedEv ev) {
    ReceivedRecord received;
    Record& record = received.record.emplace<Record>();
    if (!ReadRecord(tape, record)) {
        received.record = std::monostate{};
        received.outcome = ReceivedRecord::Outcome::NotParsed;
        return received;
    }
    received.outcome = ReceivedRecord::Outcome::Record;
    received.ev = ev;
    return received;
}

} // namespace

// --- writing -------------------------------------------------------------------------------------

std::string BackendProtocol::Encode(const GenericMsg& msg) {
    return Write(msg.ev, [](JsonWriter&) {});
}

std::string BackendProtocol::Encode(const ConnectByMacMsg& msg) {
    return Write(msg.ev, [&](JsonWriter& w) { w.Member("MAC", msg.MAC); });
}

std::string BackendProtocol::Encode(const SetUtmMetadataMsg& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("UtmZone", msg.UtmZone);
        w.Member("EZero", msg.EZero);
        w.Member("NZero", msg.NZero);
    });
}

std::string BackendProtocol::Encode(const SetVehicleDimensionsMsg& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("Wheelbase", msg.Wheelbase);
        w.Member("AntennaHeight", msg.AntennaHeight);
        w.Member("AntennaOffset", msg.AntennaOffset);
        w.Member("ImuRollOffset", msg.ImuRollOffset);
    });
}

std::string BackendProtocol::Encode(const SteerMapCtrl& msg) {
    return Write(msg.ev, [&](JsonWriter& w) { w.Member("cmd", msg.cmd); });
}

std::string BackendProtocol::Encode(const SteerMap& msg) {
    return Write(msg.ev, [&](JsonWriter& w) { w.Member("map", msg.map); });
}

std::string BackendProtocol::Encode(const WheelAngle& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("angle", msg.angle);
        w.Member("aggr", msg.aggr);
    });
}

std::string BackendProtocol::Encode(const WheelMotorStatus& msg) {
    return Write(msg.ev, [&](JsonWriter& w) { w.Member("status", msg.status); });
}

std::string BackendProtocol::Encode(const NtripCasterCredentials& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("address", msg.address);
        w.Member("port", msg.port);
        w.Member("user", msg.user);
        w.Member("password", msg.password);
        w.Member("mountpoint", msg.mountpoint);
    });
}

std::string BackendProtocol::Encode(const SetRelays& msg) {
    return Write(msg.ev, [&](JsonWriter& w) { w.Member("relays", msg.relays); });
}

std::string BackendProtocol::Encode(const DataStream& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("x", msg.x);
        w.Member("y", msg.y);
        w.Member("z", msg.z);
        w.Member("pitch", msg.pitch);
        w.Member("roll", msg.roll);
        w.Member("yaw", msg.yaw);
        w.Member("gnss", msg.gnss);
        w.Member("imu", msg.imu);
        w.Member("steer", msg.steer);
        w.Member("veltSwitch", msg.veltSwitch);
        w.Member("dop", msg.dop);
        w.Member("reverse", msg.reverse);
        w.Member("distanceLag", msg.distanceLag);
        w.Member("deltaTime", msg.deltaTime);
    });
}

std::string BackendProtocol::Encode(const BTDeviceStatus& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Key("result");
        w.BeginObject();
        w.Member("MAC", msg.result.MAC);
        w.Member("status", msg.result.status);
        w.EndObject();
    });
}

std::string BackendProtocol::Encode(const UtmStatus& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Key("result");
        w.BeginObject();
        w.Member("UtmZone", msg.result.UtmZone);
        w.Member("EZero", msg.result.EZero);
        w.Member("NZero", msg.result.NZero);
        w.EndObject();
    });
}

std::string BackendProtocol::Encode(const ImuReading& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("roll", msg.roll);
        w.Member("pitch", msg.pitch);
        w.Member("yaw", msg.yaw);
    });
}

std::string BackendProtocol::Encode(const Telemetry& msg) {
    return Write(msg.ev, [&](JsonWriter& w) {
        w.Member("provisioningStatus", msg.provisioningStatus);
        w.Member("telemetryOnline", msg.telemetryOnline);
    });
}

// --- receiving -----------------------------------------------------------------------------------

ReceivedEv BackendProtocol::SelectEv(std::string_view ev) {
    if (ev == "DataStream") return ReceivedEv::DataStream;
    if (ev == "GnssStatus") return ReceivedEv::GnssStatus;
    if (ev == "ImuStatus") return ReceivedEv::ImuStatus;
    if (ev == "SteerStatus") return ReceivedEv::SteerStatus;
    if (ev == "SwitchStatus") return ReceivedEv::SwitchStatus;
    if (ev == "UtmStatus") return ReceivedEv::UtmStatus;
    if (ev == "WheelAngle") return ReceivedEv::WheelAngle;
    if (ev == "SteerMap") return ReceivedEv::SteerMap;
    if (ev == "SteerMapCtrl") return ReceivedEv::SteerMapCtrl;
    if (ev == "WheelMotorStatus") return ReceivedEv::WheelMotorStatus;
    if (ev == "ImuReading") return ReceivedEv::ImuReading;
    if (ev == "Telemetry") return ReceivedEv::Telemetry;
    if (ev == "Ping") return ReceivedEv::Ping;
    return ReceivedEv::None;
}

namespace {

// One tape per thread: the TCP and UDP completions decode at the same time.
JsonTape& ThreadTape() {
    thread_local JsonTape tape;
    return tape;
}

ReceivedRecord DecodeOn(JsonTape& tape, std::string_view line) {
    ReceivedRecord received;
    if (!tape.Parse(line) || tape.At(0).type != Type::Object) {
        received.outcome = ReceivedRecord::Outcome::NotParsed;
        return received;
    }

    // First the line as a GenericMsg, for `ev` alone.
    GenericMsg generic;
    bool hasEv = false;
    const bool fits = ForMembers(tape, 0, [&](std::string_view key, std::size_t v) {
        if (key != "ev") return true;
        hasEv = tape.At(v).type != Type::Null;
        return Read(tape, v, generic.ev);
    });
    if (!fits) {
        received.outcome = ReceivedRecord::Outcome::NotParsed;
        return received;
    }
    const ReceivedEv ev = hasEv ? BackendProtocol::SelectEv(generic.ev) : ReceivedEv::None;

    switch (ev) {
    case ReceivedEv::None: return received;
    case ReceivedEv::DataStream: return Finish<DataStream>(tape, ev);
    case ReceivedEv::GnssStatus:
    case ReceivedEv::ImuStatus:
    case ReceivedEv::SteerStatus:
    case ReceivedEv::SwitchStatus: return Finish<BTDeviceStatus>(tape, ev);
    case ReceivedEv::UtmStatus: return Finish<UtmStatus>(tape, ev);
    case ReceivedEv::WheelAngle: return Finish<WheelAngle>(tape, ev);
    case ReceivedEv::SteerMap: return Finish<SteerMap>(tape, ev);
    case ReceivedEv::SteerMapCtrl: return Finish<SteerMapCtrl>(tape, ev);
    case ReceivedEv::WheelMotorStatus: return Finish<WheelMotorStatus>(tape, ev);
    case ReceivedEv::ImuReading: return Finish<ImuReading>(tape, ev);
    case ReceivedEv::Telemetry: return Finish<Telemetry>(tape, ev);
    case ReceivedEv::Ping: return Finish<GenericMsg>(tape, ev);
    }
    return received;
}

} // namespace

ReceivedRecord BackendProtocol::Decode(std::string_view line) {
    // A long record (a big steer map, a hostile line) must not leave its nodes with the worker, also
    // when decoding it fails or throws.
    struct TrimAfter {
        JsonTape& tape;
        ~TrimAfter() { tape.Trim(); }
    } trimAfter{ThreadTape()};
    return DecodeOn(trimAfter.tape, line);
}

std::size_t BackendProtocol::ParseBufferCapacity() { return ThreadTape().Capacity(); }

} // namespace tarvisk
