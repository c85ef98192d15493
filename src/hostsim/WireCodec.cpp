#include "hostsim/WireCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvisk::hostsim {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const json* Find(const json& record, const char* key) {
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

[[noreturn]] void Misfit(const char* key, const char* what) {
    throw std::invalid_argument(std::string("field '") + key + "' is not " + what);
}

double Integral(const json& value, const char* key, double min, double max) {
    if (!value.is_number()) Misfit(key, "a number");
    const double v = value.get<double>();
    if (v != std::floor(v) || v < min || v > max) Misfit(key, "a whole number of its width");
    return v;
}

}  // namespace

double WireCodec::ShortestFloat(float value) {
    if (!std::isfinite(value)) return 0.0;
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = 0.0;
    std::from_chars(buffer, written.ptr, widened);
    return widened;
}

std::string WireCodec::Finish(const ordered_json& record) {
    return TextToAscii(record.dump(-1, ' ', false, json::error_handler_t::replace)) + "\r\n";
}

std::string WireCodec::Generic(std::string_view ev) {
    ordered_json r;
    r["ev"] = ev;
    return Finish(r);
}

std::string WireCodec::DeviceStatus(std::string_view ev, std::string_view mac, std::string_view status) {
    ordered_json result;
    result["MAC"] = mac;
    result["status"] = status;
    ordered_json r;
    r["ev"] = ev;
    r["result"] = std::move(result);
    return Finish(r);
}

std::string WireCodec::UtmStatus(std::int32_t zone, double easting, double northing) {
    ordered_json result;
    result["UtmZone"] = zone;
    result["EZero"] = easting;
    result["NZero"] = northing;
    ordered_json r;
    r["ev"] = "UtmStatus";
    r["result"] = std::move(result);
    return Finish(r);
}

std::string WireCodec::DataStream(const DataStreamRecord& d) {
    ordered_json r;
    r["ev"] = "DataStream";
    r["x"] = ShortestFloat(d.x);
    r["y"] = ShortestFloat(d.y);
    r["z"] = ShortestFloat(d.z);
    r["pitch"] = ShortestFloat(d.pitch);
    r["roll"] = ShortestFloat(d.roll);
    r["yaw"] = ShortestFloat(d.yaw);
    r["gnss"] = d.gnss;
    r["imu"] = d.imu;
    r["steer"] = d.steer;
    r["veltSwitch"] = d.veltSwitch;
    r["dop"] = d.dop;
    r["reverse"] = d.reverse;
    r["distanceLag"] = ShortestFloat(d.distanceLag);
    r["deltaTime"] = ShortestFloat(d.deltaTime);
    return Finish(r);
}

std::string WireCodec::WheelAngle(float angle, std::int32_t aggr) {
    ordered_json r;
    r["ev"] = "WheelAngle";
    r["angle"] = ShortestFloat(angle);
    r["aggr"] = aggr;
    return Finish(r);
}

std::string WireCodec::SteerMap(const std::vector<std::int32_t>& map) {
    ordered_json r;
    r["ev"] = "SteerMap";
    r["map"] = ordered_json::array();
    for (std::int32_t v : map) r["map"].push_back(v);
    return Finish(r);
}

std::string WireCodec::SteerMapCtrl(std::string_view cmd) {
    ordered_json r;
    r["ev"] = "SteerMapCtrl";
    r["cmd"] = cmd;
    return Finish(r);
}

std::string WireCodec::WheelMotorStatus(std::uint32_t status) {
    ordered_json r;
    r["ev"] = "WheelMotorStatus";
    r["status"] = status;
    return Finish(r);
}

std::string WireCodec::ImuReading(float roll, float pitch, float yaw) {
    ordered_json r;
    r["ev"] = "ImuReading";
    r["roll"] = ShortestFloat(roll);
    r["pitch"] = ShortestFloat(pitch);
    r["yaw"] = ShortestFloat(yaw);
    return Finish(r);
}

std::string WireCodec::Telemetry(std::string_view provisioningStatus, bool telemetryOnline) {
    ordered_json r;
    r["ev"] = "Telemetry";
    r["provisioningStatus"] = provisioningStatus;
    r["telemetryOnline"] = telemetryOnline;
    return Finish(r);
}

std::string WireCodec::BytesToAscii(std::string_view bytes) {
    std::string text(bytes);
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 127) c = '?';
    return text;
}

std::string WireCodec::TextToAscii(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            text.push_back(c);
        else if ((byte & 0xC0) != 0x80)  // the lead byte of a sequence; its continuation bytes are dropped
            text.push_back('?');
    }
    return text;
}

std::vector<std::string> WireCodec::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start) lines.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::optional<WireCodec::Line> WireCodec::Parse(std::string_view line) {
    json record = json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    Line parsed;
    if (const json* ev = Find(record, "ev")) {
        if (!ev->is_string()) return std::nullopt;
        parsed.ev = ev->get<std::string>();
    }
    parsed.record = std::move(record);
    return parsed;
}

std::string WireCodec::String(const json& record, const char* key) {
    const json* v = Find(record, key);
    if (!v) return {};
    if (!v->is_string()) Misfit(key, "a string");
    return v->get<std::string>();
}

bool WireCodec::Bool(const json& record, const char* key) {
    const json* v = Find(record, key);
    if (!v) return false;
    if (!v->is_boolean()) Misfit(key, "a boolean");
    return v->get<bool>();
}

double WireCodec::Double(const json& record, const char* key) {
    const json* v = Find(record, key);
    if (!v) return 0.0;
    if (!v->is_number()) Misfit(key, "a number");
    return v->get<double>();
}

float WireCodec::Float(const json& record, const char* key) {
    const double v = Double(record, key);
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) Misfit(key, "a 32-bit float");
    return static_cast<float>(v);
}

std::int32_t WireCodec::Int32(const json& record, const char* key) {
    const json* v = Find(record, key);
    if (!v) return 0;
    return static_cast<std::int32_t>(Integral(*v, key, -2147483648.0, 2147483647.0));
}

std::uint32_t WireCodec::UInt32(const json& record, const char* key) {
    const json* v = Find(record, key);
    if (!v) return 0;
    return static_cast<std::uint32_t>(Integral(*v, key, 0.0, 4294967295.0));
}

std::vector<std::int32_t> WireCodec::Int32List(const json& record, const char* key) {
    const json* v = Find(record, key);
    if (!v) return {};
    if (!v->is_array()) Misfit(key, "a list");
    std::vector<std::int32_t> list;
    for (const json& item : *v) list.push_back(static_cast<std::int32_t>(Integral(item, key, -2147483648.0, 2147483647.0)));
    return list;
}

}  // namespace tarvisk::hostsim
