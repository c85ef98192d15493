#include "hostsim/WireCodec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvisk::hostsim {
namespace {

TEST(WireCodec, WritesTheWorkedExamplesByteForByte) {
    EXPECT_EQ(WireCodec::DeviceStatus("GnssStatus", "00:1A:7D:DA:71:13", "connected"),
              "{\"ev\":\"GnssStatus\",\"result\":{\"MAC\":\"00:1A:7D:DA:71:13\",\"status\":\"connected\"}}\r\n");
    EXPECT_EQ(WireCodec::UtmStatus(34, 512345.25, 5801234.5),
              "{\"ev\":\"UtmStatus\",\"result\":{\"UtmZone\":34,\"EZero\":512345.25,\"NZero\":5801234.5}}\r\n");

    DataStreamRecord d;
    d.x = 12.5f;
    d.y = -40.25f;
    d.z = 101.75f;
    d.pitch = 0.5f;
    d.roll = -1.25f;
    d.yaw = 87.5f;
    d.gnss = "rtk-fixed";
    d.imu = "connected";
    d.steer = "connected";
    d.veltSwitch = "disconnected";
    d.dop = "excellent";
    d.reverse = false;
    d.distanceLag = 0.75f;
    d.deltaTime = 0.1f;
    EXPECT_EQ(WireCodec::DataStream(d),
              "{\"ev\":\"DataStream\",\"x\":12.5,\"y\":-40.25,\"z\":101.75,\"pitch\":0.5,\"roll\":-1.25,\"yaw\":87.5,"
              "\"gnss\":\"rtk-fixed\",\"imu\":\"connected\",\"steer\":\"connected\",\"veltSwitch\":\"disconnected\","
              "\"dop\":\"excellent\",\"reverse\":false,\"distanceLag\":0.75,\"deltaTime\":0.1}\r\n");
}

TEST(WireCodec, WritesTheOtherRecordsInFieldOrder) {
    struct Case {
        std::string line;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {WireCodec::Generic("Ping"), R"({"ev":"Ping"})"},
        {WireCodec::WheelAngle(-3.25f, 0), R"({"ev":"WheelAngle","angle":-3.25,"aggr":0})"},
        {WireCodec::SteerMap({1234}), R"({"ev":"SteerMap","map":[1234]})"},
        {WireCodec::SteerMap({}), R"({"ev":"SteerMap","map":[]})"},
        {WireCodec::SteerMapCtrl("left_nok"), R"({"ev":"SteerMapCtrl","cmd":"left_nok"})"},
        {WireCodec::WheelMotorStatus(1), R"({"ev":"WheelMotorStatus","status":1})"},
        {WireCodec::ImuReading(0.1f, 0.0f, 90.0f), R"({"ev":"ImuReading","roll":0.1,"pitch":0.0,"yaw":90.0})"},
        {WireCodec::Telemetry("in_progress", false), R"({"ev":"Telemetry","provisioningStatus":"in_progress","telemetryOnline":false})"},
        {WireCodec::DeviceStatus("ImuStatus", "", "device-not-found"), R"({"ev":"ImuStatus","result":{"MAC":"","status":"device-not-found"}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, std::string(c.expected) + "\r\n");
}

TEST(WireCodec, FloatsGetTheDigitsOfTheirOwnWidth) {
    EXPECT_EQ(WireCodec::ShortestFloat(0.1f), 0.1);
    EXPECT_EQ(WireCodec::ShortestFloat(1.0f / 3.0f), 0.33333334);
    EXPECT_EQ(static_cast<float>(WireCodec::ShortestFloat(1.0f / 3.0f)), 1.0f / 3.0f);
    EXPECT_EQ(WireCodec::ShortestFloat(16777216.0f), 16777216.0);
}

TEST(WireCodec, NonAsciiBecomesQuestionMarks) {
    EXPECT_EQ(WireCodec::TextToAscii("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), "Gr??e ?");
    EXPECT_EQ(WireCodec::BytesToAscii("a\xC3\xBC" "b"), "a??b");
    EXPECT_EQ(WireCodec::DeviceStatus("GnssStatus", "M\xC3\xBC", "connected"),
              "{\"ev\":\"GnssStatus\",\"result\":{\"MAC\":\"M?\",\"status\":\"connected\"}}\r\n");
}

TEST(WireCodec, SplitsAtEveryCrAndLf) {
    EXPECT_EQ(WireCodec::SplitLines("a\r\nb\r\n\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(WireCodec::SplitLines("\r\n"), std::vector<std::string>{});
    EXPECT_EQ(WireCodec::SplitLines("a\nb\rc"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(WireCodec, ParsesObjectsOnly) {
    EXPECT_FALSE(WireCodec::Parse("not json"));
    EXPECT_FALSE(WireCodec::Parse("[1,2]"));
    EXPECT_FALSE(WireCodec::Parse(R"({"ev":5})"));
    const auto noEv = WireCodec::Parse(R"({"x":1})");
    ASSERT_TRUE(noEv);
    EXPECT_EQ(noEv->ev, "");
    const auto line = WireCodec::Parse(R"({"ev":"SetRelays","relays":[1,0,1]})");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ev, "SetRelays");
    EXPECT_EQ(WireCodec::Int32List(line->record, "relays"), (std::vector<std::int32_t>{1, 0, 1}));
}

TEST(WireCodec, FieldsTakeAnyNumberFormAndRejectMisfits) {
    const auto line = WireCodec::Parse(
        R"({"ev":"x","i":3.0,"e":5e2,"u":4294967295,"f":-3.25,"s":"t","b":true,"big":1e40,"neg":-1,"half":2.5})");
    ASSERT_TRUE(line);
    const auto& r = line->record;
    EXPECT_EQ(WireCodec::Int32(r, "i"), 3);
    EXPECT_EQ(WireCodec::Int32(r, "e"), 500);
    EXPECT_EQ(WireCodec::UInt32(r, "u"), 4294967295u);
    EXPECT_EQ(WireCodec::Float(r, "f"), -3.25f);
    EXPECT_EQ(WireCodec::String(r, "s"), "t");
    EXPECT_TRUE(WireCodec::Bool(r, "b"));
    // Missing keys keep the initial value.
    EXPECT_EQ(WireCodec::Int32(r, "missing"), 0);
    EXPECT_EQ(WireCodec::String(r, "missing"), "");
    EXPECT_TRUE(WireCodec::Int32List(r, "missing").empty());

    EXPECT_THROW(WireCodec::Int32(r, "half"), std::invalid_argument);
    EXPECT_THROW(WireCodec::UInt32(r, "neg"), std::invalid_argument);
    EXPECT_THROW(WireCodec::Float(r, "big"), std::invalid_argument);
    EXPECT_THROW(WireCodec::String(r, "i"), std::invalid_argument);
    EXPECT_THROW(WireCodec::Double(r, "s"), std::invalid_argument);
    EXPECT_THROW(WireCodec::Int32List(r, "i"), std::invalid_argument);
    EXPECT_THROW(WireCodec::Bool(r, "i"), std::invalid_argument);
}

}  // namespace
}  // namespace tarvisk::hostsim
