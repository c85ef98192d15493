#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::hostsim {

// One pose sample as the backend sends it, fields in wire order.
struct DataStreamRecord {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float yaw = 0.0f;
    std::string gnss;
    std::string imu;
    std::string steer;
    std::string veltSwitch;
    std::string dop;
    bool reverse = false;
    float distanceLag = 0.0f;
    float deltaTime = 0.0f;
};

// The simulator's own reading and writing of the backend's JSON lines: compact, keys in wire order,
// 32-bit floats with just the digits they need, ASCII only, each line ending in CR LF.
class WireCodec {
public:
    static std::string Generic(std::string_view ev);
    static std::string DeviceStatus(std::string_view ev, std::string_view mac, std::string_view status);
    static std::string UtmStatus(std::int32_t zone, double easting, double northing);
    static std::string DataStream(const DataStreamRecord& record);
    static std::string WheelAngle(float angle, std::int32_t aggr);
    static std::string SteerMap(const std::vector<std::int32_t>& map);
    static std::string SteerMapCtrl(std::string_view cmd);
    static std::string WheelMotorStatus(std::uint32_t status);
    static std::string ImuReading(float roll, float pitch, float yaw);
    static std::string Telemetry(std::string_view provisioningStatus, bool telemetryOnline);

    // Received bytes as text: every byte above 127 becomes "?".
    static std::string BytesToAscii(std::string_view bytes);
    // Text to send: every character outside ASCII (a UTF-8 sequence) becomes one "?".
    static std::string TextToAscii(std::string_view utf8);
    // Pieces between CR and LF characters, empty ones dropped.
    static std::vector<std::string> SplitLines(std::string_view text);

    struct Line {
        std::string ev;  // empty when the record has none
        nlohmann::json record;
    };
    // Nothing when the line is not a JSON object or its "ev" is not a string.
    static std::optional<Line> Parse(std::string_view line);

    // Fields of a parsed record: a missing key gives the type's initial value; a value that does not
    // fit the field throws std::invalid_argument.
    static std::string String(const nlohmann::json& record, const char* key);
    static bool Bool(const nlohmann::json& record, const char* key);
    static double Double(const nlohmann::json& record, const char* key);
    static float Float(const nlohmann::json& record, const char* key);
    static std::int32_t Int32(const nlohmann::json& record, const char* key);
    static std::uint32_t UInt32(const nlohmann::json& record, const char* key);
    static std::vector<std::int32_t> Int32List(const nlohmann::json& record, const char* key);

    // A 32-bit float as the double that prints with the float's shortest digits (0.1f as 0.1).
    static double ShortestFloat(float value);

private:
    static std::string Finish(const nlohmann::ordered_json& record);
};

}  // namespace tarvisk::hostsim
