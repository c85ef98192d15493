#include <gtest/gtest.h>

#include "backend/AsciiText.h"
#include "backend/BackendProtocol.h"
#include "backend/JsonTape.h"
#include "backend/JsonWriter.h"

#include <cmath>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

const std::string DataStreamLine =
    R"({"ev":"DataStream","x":12.5,"y":-40.25,"z":101.75,"pitch":0.5,"roll":-1.25,"yaw":87.5,"gnss":"rtk-fixed",)"
    R"("imu":"connected","steer":"connected","veltSwitch":"disconnected","dop":"excellent","reverse":false,)"
    R"("distanceLag":0.75,"deltaTime":0.1})";

TEST(BackendProtocolEncode, WorkedExamplesAreByteExact) {
    EXPECT_EQ(BackendProtocol::Encode(GenericMsg{"GnssConnectByRssi"}), R"({"ev":"GnssConnectByRssi"})");
    EXPECT_EQ(BackendProtocol::Encode(ConnectByMacMsg{"GnssConnectByMac", "00:1A:7D:DA:71:13"}),
              R"({"ev":"GnssConnectByMac","MAC":"00:1A:7D:DA:71:13"})");
    EXPECT_EQ(BackendProtocol::Encode(SetUtmMetadataMsg{"UtmSetMetadata", 34, 512345.25, 5801234.5}),
              R"({"ev":"UtmSetMetadata","UtmZone":34,"EZero":512345.25,"NZero":5801234.5})");
    EXPECT_EQ(BackendProtocol::Encode(WheelAngle{"WheelAngle", -3.25f, 5}), R"({"ev":"WheelAngle","angle":-3.25,"aggr":5})");
    EXPECT_EQ(BackendProtocol::Encode(SetRelays{"SetRelays", {1, 1, 0, 1}}), R"({"ev":"SetRelays","relays":[1,1,0,1]})");
    EXPECT_EQ(BackendProtocol::Encode(SetRelays{"SetRelays", {}}), R"({"ev":"SetRelays","relays":[]})");
    EXPECT_EQ(BackendProtocol::Encode(SteerMapCtrl{"SteerMapCtrl", "start_left"}), R"({"ev":"SteerMapCtrl","cmd":"start_left"})");
    EXPECT_EQ(BackendProtocol::Encode(BTDeviceStatus{"GnssStatus", {"00:1A:7D:DA:71:13", "connected"}}),
              R"({"ev":"GnssStatus","result":{"MAC":"00:1A:7D:DA:71:13","status":"connected"}})");
    EXPECT_EQ(BackendProtocol::Encode(UtmStatus{"UtmStatus", {34, 512345.25, 5801234.5}}),
              R"({"ev":"UtmStatus","result":{"UtmZone":34,"EZero":512345.25,"NZero":5801234.5}})");
    EXPECT_EQ(BackendProtocol::Encode(DataStream{"DataStream", 12.5f, -40.25f, 101.75f, 0.5f, -1.25f, 87.5f, "rtk-fixed",
                                                 "connected", "connected", "disconnected", "excellent", false, 0.75f,
                                                 0.1f}),
              DataStreamLine);
}

TEST(BackendProtocolEncode, EveryRecordHasAllFieldsInOrder) {
    EXPECT_EQ(BackendProtocol::Encode(SetVehicleDimensionsMsg{"VehicleSetDimensions", 2.5, 5, 1, 0}),
              R"({"ev":"VehicleSetDimensions","Wheelbase":2.5,"AntennaHeight":5,"AntennaOffset":1,"ImuRollOffset":0})");
    EXPECT_EQ(BackendProtocol::Encode(SteerMap{"SteerMap", {}}), R"({"ev":"SteerMap","map":[]})");
    EXPECT_EQ(BackendProtocol::Encode(SteerMap{"SteerMap", {-7, 2147483647}}), R"({"ev":"SteerMap","map":[-7,2147483647]})");
    EXPECT_EQ(BackendProtocol::Encode(WheelMotorStatus{"WheelMotorStatus", 4294967295u}),
              R"({"ev":"WheelMotorStatus","status":4294967295})");
    EXPECT_EQ(BackendProtocol::Encode(NtripCasterCredentials{"NtripCasterCredentials", "caster.example", "2101", "u", "p", "MP"}),
              R"({"ev":"NtripCasterCredentials","address":"caster.example","port":"2101","user":"u","password":"p","mountpoint":"MP"})");
    EXPECT_EQ(BackendProtocol::Encode(NtripCasterCredentials{"NtripCasterCredentials", "", "", "", "", ""}),
              R"({"ev":"NtripCasterCredentials","address":"","port":"","user":"","password":"","mountpoint":""})");
    EXPECT_EQ(BackendProtocol::Encode(ImuReading{"ImuReading", 1.5f, -2.0f, 359.75f}),
              R"({"ev":"ImuReading","roll":1.5,"pitch":-2,"yaw":359.75})");
    EXPECT_EQ(BackendProtocol::Encode(Telemetry{"Telemetry", "in_progress", true}),
              R"({"ev":"Telemetry","provisioningStatus":"in_progress","telemetryOnline":true})");
    EXPECT_EQ(BackendProtocol::Encode(BTDeviceStatus{"ImuStatus", {}}), R"({"ev":"ImuStatus","result":{"MAC":"","status":""}})");
}

TEST(BackendProtocolEncode, NumbersTakeTheFewestDigitsOfTheirWidth) {
    struct Case {
        float angle;
        const char* text;
    };
    // A float is written as a float: 0.1f is "0.1", not the double 0.10000000149011612.
    const std::vector<Case> floats = {
        {0.1f, "0.1"},         {1.0f / 3.0f, "0.33333334"}, {-0.0f, "-0"},         {20.0f, "20"},
        {1e-6f, "0.000001"},   {1e-7f, "1e-7"},       {3.4028235e38f, "3.4028235e+38"},
        {16777216.0f, "16777216"}, {1.5e10f, "15000000000"}, {123.456f, "123.456"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"}, {-2.5e-9f, "-2.5e-9"},
    };
    for (const Case& c : floats) {
        EXPECT_EQ(BackendProtocol::Encode(WheelAngle{"WheelAngle", c.angle, 0}),
                  std::string(R"({"ev":"WheelAngle","angle":)") + c.text + R"(,"aggr":0})");
    }
    struct DoubleCase {
        double value;
        const char* text;
    };
    const std::vector<DoubleCase> doubles = {
        {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}, {static_cast<double>(0.1f), "0.10000000149011612"},
        {500000.0, "500000"}, {1e21, "1e+21"}, {123456789012345680000.0, "123456789012345680000"},
        {5801234.5, "5801234.5"}, {0.000123, "0.000123"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const DoubleCase& c : doubles) {
        EXPECT_EQ(BackendProtocol::Encode(SetUtmMetadataMsg{"UtmSetMetadata", -2147483647 - 1, c.value, 0.0}),
                  std::string(R"({"ev":"UtmSetMetadata","UtmZone":-2147483648,"EZero":)") + c.text + R"(,"NZero":0})");
    }
}

TEST(BackendProtocolEncode, EveryFiniteNumberReadsBackToTheSameBits) {
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        const auto floatBits = static_cast<std::uint32_t>(random());
        const auto doubleBits = random();
        float angle;
        double easting;
        std::memcpy(&angle, &floatBits, sizeof angle);
        std::memcpy(&easting, &doubleBits, sizeof easting);
        if (!std::isfinite(angle) || !std::isfinite(easting)) continue;

        const ReceivedRecord wheel = BackendProtocol::Decode(BackendProtocol::Encode(WheelAngle{"WheelAngle", angle, 0}));
        ASSERT_EQ(wheel.outcome, ReceivedRecord::Outcome::Record) << angle;
        const float angleBack = std::get<WheelAngle>(wheel.record).angle;
        EXPECT_EQ(std::memcmp(&angleBack, &angle, sizeof angle), 0) << BackendProtocol::Encode(WheelAngle{"WheelAngle", angle, 0});

        const ReceivedRecord utm = BackendProtocol::Decode(BackendProtocol::Encode(UtmStatus{"UtmStatus", {1, easting, 0.0}}));
        ASSERT_EQ(utm.outcome, ReceivedRecord::Outcome::Record) << easting;
        const double eastingBack = std::get<UtmStatus>(utm.record).result.EZero;
        EXPECT_EQ(std::memcmp(&eastingBack, &easting, sizeof easting), 0) << BackendProtocol::Encode(UtmStatus{"UtmStatus", {1, easting, 0.0}});
    }
}

TEST(BackendProtocolEncode, NonFiniteNumbersStayValidJson) {
    EXPECT_EQ(BackendProtocol::Encode(WheelAngle{"WheelAngle", std::numeric_limits<float>::quiet_NaN(), 1}),
              R"({"ev":"WheelAngle","angle":null,"aggr":1})");
    EXPECT_EQ(BackendProtocol::Encode(SetUtmMetadataMsg{"UtmSetMetadata", 1, -INFINITY, INFINITY}),
              R"({"ev":"UtmSetMetadata","UtmZone":1,"EZero":null,"NZero":null})");
}

TEST(BackendProtocolEncode, StringsAreAsciiAndCannotBreakTheLine) {
    struct Case {
        std::string value;
        std::string wire;
    };
    const std::vector<Case> cases = {
        {"p\xC3\xA4ssw\xC3\xB6rd", "p?ssw?rd"},          // two-byte characters
        {"\xE2\x82\xAC" "5", "?5"},                       // three bytes, one character
        {"\xF0\x9F\x98\x80!", "?!"},                     // four bytes, one character
        {"a\xFF" "b\xC3", "a?b?"},                       // broken sequences: a "?" per byte
        {"\xC3\xC3\xA4", "??"},                          // a lead byte cut short, then a whole character
        {"line\r\n{\"ev\":\"Ping\"}", R"(line\r\n{\"ev\":\"Ping\"})"},
        {"tab\tback\\slash", R"(tab\tback\\slash)"},
        {std::string("nul\0bell\x07", 9), R"(nul\u0000bell\u0007)"},
        {"\x1f\b\f", R"(\u001f\b\f)"},
        {"/~\x7f", "/~\x7f"},
    };
    for (const Case& c : cases) {
        const std::string line = BackendProtocol::Encode(SteerMapCtrl{"SteerMapCtrl", c.value});
        EXPECT_EQ(line, R"({"ev":"SteerMapCtrl","cmd":")" + c.wire + R"("})") << c.wire;
        EXPECT_TRUE(AsciiText::IsAscii(line));
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(BackendProtocolDecode, WorkedExamplesDecodeAndEncodeBackByteExact) {
    const std::vector<std::string> lines = {
        R"({"ev":"GnssStatus","result":{"MAC":"00:1A:7D:DA:71:13","status":"connected"}})",
        R"({"ev":"UtmStatus","result":{"UtmZone":34,"EZero":512345.25,"NZero":5801234.5}})",
        DataStreamLine,
    };
    for (const std::string& line : lines) {
        const ReceivedRecord received = BackendProtocol::Decode(line);
        ASSERT_EQ(received.outcome, ReceivedRecord::Outcome::Record) << line;
        const std::string back = std::visit(
            [](const auto& r) -> std::string {
                if constexpr (std::is_same_v<std::decay_t<decltype(r)>, std::monostate>) {
                    return "";
                } else {
                    return BackendProtocol::Encode(r);
                }
            },
            received.record);
        EXPECT_EQ(back, line);
    }
    const DataStream ds = std::get<DataStream>(BackendProtocol::Decode(DataStreamLine).record);
    EXPECT_EQ(ds.x, 12.5f);
    EXPECT_EQ(ds.y, -40.25f);
    EXPECT_EQ(ds.deltaTime, 0.1f);
    EXPECT_EQ(ds.gnss, "rtk-fixed");
    EXPECT_EQ(ds.veltSwitch, "disconnected");
    EXPECT_FALSE(ds.reverse);
}

TEST(BackendProtocolDecode, EachReceivedEvSelectsItsRecord) {
    struct Case {
        std::string line;
        ReceivedEv ev;
        std::size_t alternative; // index in ReceivedRecord::record
    };
    const std::vector<Case> cases = {
        {R"({"ev":"DataStream"})", ReceivedEv::DataStream, 2},
        {R"({"ev":"GnssStatus"})", ReceivedEv::GnssStatus, 3},
        {R"({"ev":"ImuStatus"})", ReceivedEv::ImuStatus, 3},
        {R"({"ev":"SteerStatus"})", ReceivedEv::SteerStatus, 3},
        {R"({"ev":"SwitchStatus"})", ReceivedEv::SwitchStatus, 3},
        {R"({"ev":"UtmStatus"})", ReceivedEv::UtmStatus, 4},
        {R"({"ev":"WheelAngle","angle":-12.5,"aggr":3})", ReceivedEv::WheelAngle, 5},
        {R"({"ev":"SteerMap","map":[42]})", ReceivedEv::SteerMap, 6},
        {R"({"ev":"SteerMapCtrl","cmd":"left_ok"})", ReceivedEv::SteerMapCtrl, 7},
        {R"({"ev":"WheelMotorStatus","status":1})", ReceivedEv::WheelMotorStatus, 8},
        {R"({"ev":"ImuReading","roll":1,"pitch":2,"yaw":3})", ReceivedEv::ImuReading, 9},
        {R"({"ev":"Telemetry","provisioningStatus":"active","telemetryOnline":true})", ReceivedEv::Telemetry, 10},
        {R"({"ev":"Ping"})", ReceivedEv::Ping, 1},
    };
    for (const Case& c : cases) {
        const ReceivedRecord received = BackendProtocol::Decode(c.line);
        EXPECT_EQ(received.outcome, ReceivedRecord::Outcome::Record) << c.line;
        EXPECT_EQ(received.ev, c.ev) << c.line;
        EXPECT_EQ(received.record.index(), c.alternative) << c.line;
    }
    EXPECT_EQ(std::get<SteerMap>(BackendProtocol::Decode(R"({"ev":"SteerMap","map":[42]})").record).map,
              std::vector<std::int32_t>{42});
    EXPECT_EQ(std::get<WheelMotorStatus>(BackendProtocol::Decode(R"({"ev":"WheelMotorStatus","status":1})").record).status, 1u);
}

TEST(BackendProtocolDecode, LinesOutsideTheReceiveTableAreIgnored) {
    const std::vector<std::string> lines = {
        "{}",
        R"({"x":1})",
        R"({"ev":null,"x":1})",
        R"({"ev":"Pong"})",
        R"({"ev":"StartStreaming"})",
        R"({"ev":"datastream"})",
        R"({"ev":" DataStream"})",
        R"({"ev":"Unknown","x":"fields of unknown records are not checked"})",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(BackendProtocol::Decode(line).outcome, ReceivedRecord::Outcome::Ignored) << line;
    }
}

TEST(BackendProtocolDecode, LinesThatAreNotRecordsAreNotParsed) {
    std::string deep;
    for (int i = 0; i < 65; ++i) deep += R"({"a":)";
    deep += "1";
    for (int i = 0; i < 65; ++i) deep += "}";
    const std::vector<std::string> lines = {
        "",
        "garbage",
        "[1,2]",
        "42",
        R"("DataStream")",
        "null",
        R"({"ev":"DataStream")",
        R"({"ev":"DataStream"} x)",
        R"({"ev":"DataStream"}{"ev":"Ping"})",
        R"({"ev":"DataStream",})",
        R"({"ev":"DataStream" "x":1})",
        R"({ev:"DataStream"})",
        R"({'ev':'DataStream'})",
        R"({"ev":5})",
        R"({"ev":["Ping"]})",
        R"({"ev":"DataStream","x":"12.5"})",
        R"({"ev":"DataStream","x":01})",
        R"({"ev":"DataStream","x":1.})",
        R"({"ev":"DataStream","x":.5})",
        R"({"ev":"DataStream","x":+1})",
        R"({"ev":"DataStream","x":1e})",
        R"({"ev":"DataStream","x":NaN})",
        R"({"ev":"DataStream","x":1e39})",
        R"({"ev":"DataStream","reverse":1})",
        R"({"ev":"DataStream","reverse":"false"})",
        R"({"ev":"DataStream","gnss":5})",
        R"({"ev":"DataStream","gnss":"a\qb"})",
        R"({"ev":"DataStream","gnss":"\u12"})",
        "{\"ev\":\"DataStream\",\"gnss\":\"a\tb\"}",
        R"({"ev":"GnssStatus","result":"connected"})",
        R"({"ev":"GnssStatus","result":{"MAC":1}})",
        R"({"ev":"UtmStatus","result":{"UtmZone":34.5}})",
        R"({"ev":"UtmStatus","result":{"UtmZone":2147483648}})",
        R"({"ev":"UtmStatus","result":{"EZero":1e400}})",
        R"({"ev":"SteerMap","map":[1,"2"]})",
        R"({"ev":"SteerMap","map":[1.5]})",
        R"({"ev":"SteerMap","map":{"0":1}})",
        R"({"ev":"WheelMotorStatus","status":-1})",
        R"({"ev":"WheelMotorStatus","status":4294967296})",
        R"({"ev":"WheelAngle","aggr":true})",
        R"({"ev":"Telemetry","telemetryOnline":null})",
        deep,
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(BackendProtocol::Decode(line).outcome, ReceivedRecord::Outcome::NotParsed) << line;
    }
}

TEST(BackendProtocolDecode, AnyNumberFormFitsWhenTheValueFitsTheField) {
    struct Case {
        std::string zone;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"34", 34}, {"34.0", 34}, {"3.4e1", 34}, {"340E-1", 34}, {"-0", 0}, {"-2147483648", -2147483647 - 1},
        {"2147483647", 2147483647}, {"2.147483647e9", 2147483647},
    };
    for (const Case& c : cases) {
        const ReceivedRecord r = BackendProtocol::Decode(R"({"ev":"UtmStatus","result":{"UtmZone":)" + c.zone + "}}");
        ASSERT_EQ(r.outcome, ReceivedRecord::Outcome::Record) << c.zone;
        EXPECT_EQ(std::get<UtmStatus>(r.record).result.UtmZone, c.expected) << c.zone;
    }
    const DataStream ds = std::get<DataStream>(
        BackendProtocol::Decode(R"({"ev":"DataStream","x":5,"y":-2E+2,"z":1e-50,"yaw":0.1000000001})").record);
    EXPECT_EQ(ds.x, 5.0f);
    EXPECT_EQ(ds.y, -200.0f);
    EXPECT_EQ(ds.yaw, 0.1f);
    EXPECT_EQ(ds.z, 0.0f); // below the smallest float: the nearest value, not a failure

    const ReceivedRecord tiny = BackendProtocol::Decode(R"({"ev":"UtmStatus","result":{"EZero":-0.00001e-400}})");
    ASSERT_EQ(tiny.outcome, ReceivedRecord::Outcome::Record);
    EXPECT_EQ(std::get<UtmStatus>(tiny.record).result.EZero, 0.0);
    EXPECT_TRUE(std::signbit(std::get<UtmStatus>(tiny.record).result.EZero));
}

TEST(BackendProtocolDecode, UnknownKeysAreSkippedAndMissingOnesKeepInitialValues) {
    const ReceivedRecord r = BackendProtocol::Decode(
        R"( { "extra" : {"deep":[1,{"x":"y"},null,true]}, "ev" : "DataStream", "y" : 3 , "list":[] , "gnss":null } )");
    ASSERT_EQ(r.outcome, ReceivedRecord::Outcome::Record);
    DataStream expected;
    expected.ev = "DataStream";
    expected.y = 3.0f;
    EXPECT_EQ(std::get<DataStream>(r.record), expected);

    const ReceivedRecord status = BackendProtocol::Decode(R"({"ev":"SteerStatus","result":null})");
    ASSERT_EQ(status.outcome, ReceivedRecord::Outcome::Record);
    EXPECT_EQ(std::get<BTDeviceStatus>(status.record), (BTDeviceStatus{"SteerStatus", {}}));

    // Of a repeated key the last one counts, for `ev` too.
    const ReceivedRecord repeated = BackendProtocol::Decode(R"({"ev":"DataStream","x":1,"x":2,"ev":"ImuReading","roll":4})");
    ASSERT_EQ(repeated.outcome, ReceivedRecord::Outcome::Record);
    EXPECT_EQ(repeated.ev, ReceivedEv::ImuReading);
    EXPECT_EQ(std::get<ImuReading>(repeated.record), (ImuReading{"ImuReading", 4.0f, 0.0f, 0.0f}));
}

TEST(BackendProtocolDecode, EscapesAreResolvedInKeysAndValues) {
    const ReceivedRecord r = BackendProtocol::Decode(
        R"({"\u0065v":"GnssSt\u0061tus","result":{"M\u0041C":"a\"b\\c\/d\n","status":"\u00e4\ud83d\ude00\ud800x"}})");
    ASSERT_EQ(r.outcome, ReceivedRecord::Outcome::Record);
    const BTDeviceStatus& status = std::get<BTDeviceStatus>(r.record);
    EXPECT_EQ(status.ev, "GnssStatus");
    EXPECT_EQ(status.result.MAC, "a\"b\\c/d\n");
    EXPECT_EQ(status.result.status, "\xC3\xA4\xF0\x9F\x98\x80?x");
}

TEST(BackendProtocolDecode, ALongRecordLeavesTheParseBufferAtItsNormalSize) {
    std::string longMap = R"({"ev":"SteerMap","map":[)";
    for (int i = 0; i < 200000; ++i) longMap += i == 0 ? "7" : ",7";
    longMap += "]}";
    // Parsed to its last node and then refused: the buffer grew as far as for a record that fits.
    const std::string refused = longMap.substr(0, longMap.size() - 2) + ",1.5]}";
    struct Case {
        const std::string* line;
        ReceivedRecord::Outcome outcome;
    };
    for (const Case& c : {Case{&longMap, ReceivedRecord::Outcome::Record}, Case{&refused, ReceivedRecord::Outcome::NotParsed}}) {
        const ReceivedRecord received = BackendProtocol::Decode(*c.line);
        ASSERT_EQ(received.outcome, c.outcome);
        if (c.outcome == ReceivedRecord::Outcome::Record) {
            EXPECT_EQ(std::get<SteerMap>(received.record).map, std::vector<std::int32_t>(200000, 7));
        }
        EXPECT_EQ(BackendProtocol::ParseBufferCapacity(), JsonTape::NormalNodes);
    }
    // A position sample fits the normal size as it is.
    EXPECT_EQ(BackendProtocol::Decode(DataStreamLine).outcome, ReceivedRecord::Outcome::Record);
    EXPECT_EQ(BackendProtocol::ParseBufferCapacity(), JsonTape::NormalNodes);
}

TEST(AsciiTextTest, ReceivedBytesAboveAsciiBecomeQuestionMarks) {
    const std::string bytes = "a\xC3\xA4z\x80\xFF";
    EXPECT_EQ(AsciiText::FromBytes(bytes.data(), bytes.size()), "a??z??");
    EXPECT_EQ(AsciiText::FromText("plain"), "plain");
}

} // namespace
} // namespace tarvisk
