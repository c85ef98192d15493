#include "StorageTestWorks.h"
#include "ToolProcess.h"

#include "coverage/MeshSerializer.h"
#include "engine/io/TempDirectory.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfWriter.h"
#include "guidance/Utils.h"
#include "settings/TemporarySettings.h"
#include "storage/BinarySerializer.h"
#include "storage/WorkDataMigration.h"
#include "storage/WorkDataReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;
using engine::Vector3;
using Json = nlohmann::ordered_json;

class WorkToolTest : public ::testing::Test {
public:
    void SetUp() override {
        tool = WorkToolPath();
        ASSERT_FALSE(tool.empty()) << "the tarvisk-work program is not built (expected at <build>/src/tools/tarvisk-work)";
    }
    ToolRun Run(const std::vector<std::string>& arguments) const { return RunProgram(tool, arguments); }
    Json Dump(const fs::path& file) const {
        ToolRun run = Run({"dump", file.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return Json::parse(run.out);
    }

    fs::path tool;
    engine::TempDirectory dir{"tarvisk-tool-"};
};

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST_F(WorkToolTest, DumpsAWorkFileAsJsonInStreamOrder) {
    Json work = Dump(StorageFixture("work.twd"));
    EXPECT_EQ(Keys(work), (std::vector<std::string>{"refPathList", "areaObjectList", "cultivationList", "pointList", "excludedList",
                                                     "utmObject", "miscDetails", "appVersion", "frameVersion"}));
    EXPECT_EQ(Keys(work["refPathList"][0]), (std::vector<std::string>{"mainPath", "markerAPoint", "markerBPoint", "offset", "pathName"}));
    EXPECT_EQ(work["refPathList"][0]["mainPath"][1], Json::parse(R"({"x": 5, "y": 0, "z": 50.25})"));
    EXPECT_EQ(work["refPathList"][0]["pathName"], "Kamień");
    EXPECT_EQ(work["refPathList"][1]["mainPath"], Json::array());
    EXPECT_EQ(work["refPathList"][1]["pathName"], "");
    const std::vector<Vector3> triangle{{0, 0.05f, 0}, {1, 0.05f, 0}, {0, 0.05f, 1}};
    EXPECT_EQ(work["cultivationList"][0]["meshData"], Hex(MeshSerializer::WriteMesh(triangle)));
    EXPECT_TRUE(work["cultivationList"][1]["meshData"].is_null());
    EXPECT_EQ(work["cultivationList"][2]["meshData"], "");
    EXPECT_TRUE(work["cultivationList"][2]["pathPoints"].is_null());
    EXPECT_TRUE(work["pointList"][1]["name"].is_null());
    EXPECT_EQ(work["excludedList"][0]["holes"][1], Json::array());
    EXPECT_EQ(work["utmObject"], Json::parse(R"({"UtmZone": 34, "EZero": 500000.25, "NZero": 5800000.5})"));
    EXPECT_EQ(work["frameVersion"], 1);
}

TEST_F(WorkToolTest, DumpsASettingsFileToo) {
    Json settings = Dump(StorageFixture("settings.dat"));
    EXPECT_EQ(Keys(settings), (std::vector<std::string>{"backendIp", "autosaveTime", "appVersion", "workConfigs"}));
    EXPECT_TRUE(settings["appVersion"].is_null());
    EXPECT_EQ(settings["autosaveTime"].get<float>(), 0.1f);
    const Json& configuration = settings["workConfigs"][0];
    EXPECT_EQ(configuration["name"], "Ciągnik");
    EXPECT_EQ(configuration["relayOpenOnActive"], true);
    EXPECT_EQ(configuration["sectionsWidth"], Json::parse("[1.25, 1.75, 3]"));
    EXPECT_EQ(configuration["steerMap"], Json::parse("[-900, 0, 900]"));
}

TEST_F(WorkToolTest, FloatsReadBackExactly) {
    const float awkward[] = {0.1f, 1.0f / 3.0f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), 16777216.0f, 0.05f,
                             -123456.789f, std::numeric_limits<float>::min(), 2.5e-8f, 5800000.5f, 3.0f};
    WorkData work;
    work.refPathList = std::vector<SerializableReferencePath>{{std::vector<Vector3>{}, {}, {}, 0, "x"}};
    for (std::size_t i = 0; i + 2 < std::size(awkward); i += 3)
        work.refPathList->at(0).mainPath->emplace_back(awkward[i], awkward[i + 1], awkward[i + 2]);
    work.refPathList->at(0).offset = std::numeric_limits<float>::quiet_NaN();
    work.refPathList->at(0).markerAPoint = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0};
    work.utmObject = SerializableUtmObject{1, 0.1 + 0.2, -1234567.000000001};
    const fs::path file = dir.Resolve("floats.twd");
    ASSERT_TRUE(BinarySerializer::Save(work, file));
    Json dumped = Dump(file);
    const Json& points = dumped["refPathList"][0]["mainPath"];
    ASSERT_EQ(points.size(), std::size(awkward) / 3);
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
        float read = points[i / 3][std::string(1, "xyz"[i % 3])].get<float>();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(awkward[i])) << i << ": " << awkward[i];
    }
    EXPECT_EQ(dumped["refPathList"][0]["offset"], "NaN");
    EXPECT_EQ(dumped["refPathList"][0]["markerAPoint"]["x"], "Infinity");
    EXPECT_EQ(dumped["refPathList"][0]["markerAPoint"]["y"], "-Infinity");
    EXPECT_EQ(dumped["utmObject"]["EZero"].get<double>(), 0.1 + 0.2);
    EXPECT_EQ(dumped["utmObject"]["NZero"].get<double>(), -1234567.000000001);
}

TEST_F(WorkToolTest, SummarisesAWork) {
    ToolRun run = Run({"info", StorageFixture("work.twd").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    LatLon origin = Utils::OriginLatLon({34, 500000.25, 5800000.5});
    char latLon[80];
    std::snprintf(latLon, sizeof latLon, "Origin latitude, longitude: %.7f, %.7f", origin.latitude, origin.longitude);
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"Work file: " + StorageFixture("work.twd").string(),
                                                         "Written by app version: 2.3.0",
                                                         "Frame version: 1 (current frame)",
                                                         "Origin: UTM zone 34, easting 500000.250 m, northing 5800000.500 m",
                                                         latLon,
                                                         "Reference lines: 2",
                                                         "Field boundaries: 1",
                                                         "Coverage passes: 3 (3 mesh vertices)",
                                                         "Points: 2",
                                                         "Exclusion areas: 1",
                                                         "Worked area: 0.000 ha",
                                                         "Boundaries:",
                                                         "  - Pole 1: 1.000 ha"}));
    run = Run({"info", StorageFixture("legacy.twd").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(lines[2], "Frame version: 0 (legacy frame, converted when the work is opened)");
    EXPECT_EQ(lines[7], "Coverage passes: 1 (30 mesh vertices)");
    EXPECT_EQ(lines[10], "Worked area: 0.432 ha");
    EXPECT_EQ(lines.back(), "  - area_1: 0.125 ha");
}

TEST_F(WorkToolTest, UpgradesALegacyWorkAsTheWorkScreenDoes) {
    const fs::path file = dir.Resolve("fields/north.twd");
    fs::create_directories(file.parent_path());
    const std::vector<std::uint8_t> legacy = ReadBytes(StorageFixture("legacy.twd"));
    WriteBytes(file, legacy);
    ToolRun run = Run({"upgrade", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    WorkData expected = WorkDataReader::Read(legacy);
    const double gamma = Utils::OriginConvergence(*expected.utmObject);
    EXPECT_EQ(WorkDataMigration::Apply(expected), 76);
    expected.appVersion = std::string(TemporarySettings::kApplicationVersion);
    char convergence[32];
    std::snprintf(convergence, sizeof convergence, "%.6f", gamma * 57.29577951308232);
    const fs::path copy = file.string() + ".preframefix";
    EXPECT_EQ(Lines(run.out),
              (std::vector<std::string>{"Frame migration: 'north' converted from frame 0 to 1 - 76 coordinates rewritten, origin convergence " +
                                            std::string(convergence) + " deg. Written by app version 1.0.7. Pre-migration copy: " + copy.string(),
                                        "Upgraded: " + file.string() + " (frame version 1, app version " +
                                            std::string(TemporarySettings::kApplicationVersion) + ")"}));
    EXPECT_EQ(ReadBytes(file), Stream(expected));
    EXPECT_EQ(ReadBytes(copy), legacy);
    EXPECT_FALSE(fs::exists(BinarySerializer::MakeTempFilePath(file)));

    // Once upgraded there is nothing to convert; the copy keeps the legacy state.
    run = Run({"upgrade", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out).at(0), "Frame migration: 'north' not needed - already in frame 1");
    EXPECT_EQ(ReadBytes(file), Stream(expected));
    EXPECT_EQ(ReadBytes(copy), legacy);
}

TEST_F(WorkToolTest, UpgradeTakesACompleteSaveLeftByACrash) {
    // A crash after the temporary file was complete: the work screen would open that save.
    const fs::path file = dir.Resolve("north.twd");
    WriteBytes(file, ReadBytes(StorageFixture("damaged.twd")));
    WriteBytes(BinarySerializer::MakeTempFilePath(file), ReadBytes(StorageFixture("legacy.twd")));
    ToolRun run = Run({"upgrade", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("Frame migration: 'north' converted from frame 0 to 1 - 76 coordinates rewritten")) << run.out;
    EXPECT_FALSE(fs::exists(BinarySerializer::MakeTempFilePath(file)));
    EXPECT_EQ(WorkDataReader::Read(ReadBytes(file)).frameVersion, 1);
}

TEST_F(WorkToolTest, UpgradeLeavesAWorkInTheCurrentFrameAsItIs) {
    const fs::path file = dir.Resolve("north.twd");
    const std::vector<std::uint8_t> current = ReadBytes(StorageFixture("work.twd"));
    WriteBytes(file, current);
    ToolRun run = Run({"upgrade", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"Frame migration: 'north' not needed - already in frame 1",
                                                         "Unchanged: " + file.string() + " (frame version 1, app version 2.3.0)"}));
    EXPECT_EQ(ReadBytes(file), current);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(WorkToolTest, UpgradeOfALegacyWorkThatCannotBeConvertedFailsAndLeavesIt) {
    // An origin without a grid convergence: the positions cannot be converted, so the work must
    // stay marked as legacy.
    WorkData broken = WorkDataReader::Read(ReadBytes(StorageFixture("legacy.twd")));
    broken.utmObject->NZero = std::numeric_limits<double>::infinity();
    const fs::path file = dir.Resolve("north.twd");
    WriteBytes(file, Stream(broken));
    const std::vector<std::uint8_t> before = ReadBytes(file);
    ToolRun run = Run({"upgrade", file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tarvisk-work: " + file.string() +
                           ": Frame migration: 'north' not possible - the UTM origin gives no grid convergence, positions stay in "
                           "frame 0; the file is left as it is\n");
    EXPECT_EQ(ReadBytes(file), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1u) << "no pre-migration copy, no temporary file";
    ToolRun info = Run({"info", file.string()});
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("Frame version: 0 (legacy frame; its origin gives no grid convergence, so it cannot be converted)"),
              std::string::npos)
        << info.out;
}

TEST_F(WorkToolTest, DumpNeverShowsASecret) {
    // A settings file as older versions wrote it, the caster password in clear, whose string the user
    // name refers to again (the same text); the settings lock's hash; and a work-like record deeper
    // down carrying a password member of its own.
    const std::string library = "Legacy, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    const engine::NrbfTypeInfo text = engine::NrbfTypeInfo::String();
    engine::NrbfValue password("hunter2-caster");
    const std::string hash(64, 'A');
    auto nested = engine::NrbfClass::Make("Profile", library);
    nested->Add("rtkPassword", text, "second-secret").Add("settingsPassword", text, engine::NrbfValue());
    auto root = engine::NrbfClass::Make("PersistentSettings", library);
    root->Add("rtkUserName", text, password)
        .Add("rtkPassword", text, password)
        .Add("settingsPassword", text, hash)
        .Add("backendIp", text, "10.0.0.1")
        .Add("profile", engine::NrbfTypeInfo::Class("Profile", library), nested);
    const fs::path file = dir.Resolve("settings.dat");
    WriteBytes(file, engine::NrbfWriter::Write(engine::NrbfValue(root)));

    ToolRun run = Run({"dump", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& secret : {std::string("hunter2"), hash, std::string("second-secret")})
        EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
    Json settings = Json::parse(run.out);
    EXPECT_EQ(settings["rtkPassword"], "********");
    EXPECT_EQ(settings["rtkUserName"], "********") << "the same string as the password";
    EXPECT_EQ(settings["settingsPassword"], "********");
    EXPECT_EQ(settings["backendIp"], "10.0.0.1");
    EXPECT_EQ(settings["profile"]["rtkPassword"], "********");
    EXPECT_TRUE(settings["profile"]["settingsPassword"].is_null()) << "no secret, nothing to hide";
}

TEST_F(WorkToolTest, AMeshSharedByManyPassesIsRefusedInOneLine) {
    const fs::path file = dir.Resolve("shared.twd");
    WriteBytes(file, SharedMeshStream(100, std::size_t{1} << 20));
    for (const char* command : {"dump", "info"}) {
        ToolRun run = Run({command, file.string()});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.out, "") << command;
        EXPECT_EQ(Lines(run.err).size(), 1u) << command << ": " << run.err;
        EXPECT_NE(run.err.find("shared objects would expand"), std::string::npos) << command << ": " << run.err;
    }
    const fs::path huge = dir.Resolve("huge.twd");
    WriteBytes(huge, Stream(SampleWork()));
    fs::resize_file(huge, WorkDataReader::kMaxFileBytes + 1);
    for (const char* command : {"dump", "info"}) {
        ToolRun run = Run({command, huge.string()});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "tarvisk-work: " + huge.string() + ": work file larger than 256 MB\n") << command;
    }
}

TEST_F(WorkToolTest, ABadFileGivesOneLineAndNoOutput) {
    const fs::path damaged = dir.Resolve("damaged.twd");
    WriteBytes(damaged, ReadBytes(StorageFixture("damaged.twd")));
    const fs::path empty = dir.Resolve("empty.twd");
    WriteBytes(empty, {});
    const fs::path named = dir.Resolve("work.nrbf");
    WriteBytes(named, ReadBytes(StorageFixture("legacy.twd")));
    const fs::path other = dir.Resolve("other.twd");
    WriteBytes(other, ReadBytes(StorageFixture("not-work.twd")));
    const std::vector<std::vector<std::string>> cases = {
        {"dump", damaged.string()},  {"info", damaged.string()},   {"upgrade", damaged.string()},
        {"dump", empty.string()},    {"info", empty.string()},     {"upgrade", empty.string()},
        {"info", other.string()},    {"upgrade", other.string()},  {"upgrade", named.string()},
        {"dump", dir.Resolve("none.twd").string()}, {"info", dir.Path().string()},
    };
    for (const auto& arguments : cases) {
        ToolRun run = Run(arguments);
        const std::string what = arguments[0] + " " + arguments[1];
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.out, "") << what;
        ASSERT_EQ(Lines(run.err).size(), 1u) << what << ": " << run.err;
        EXPECT_TRUE(run.err.starts_with("tarvisk-work: " + arguments[1] + ": ")) << what << ": " << run.err;
    }
    // Nothing was changed or added beside the files.
    EXPECT_EQ(ReadBytes(damaged), ReadBytes(StorageFixture("damaged.twd")));
    EXPECT_EQ(ReadBytes(other), ReadBytes(StorageFixture("not-work.twd")));
    EXPECT_EQ(ReadBytes(named), ReadBytes(StorageFixture("legacy.twd")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 4u);
}

TEST_F(WorkToolTest, DamagedFilesGiveValidJsonOrOneLine) {
    const std::vector<std::uint8_t> original = ReadBytes(StorageFixture("work.twd"));
    std::mt19937 random(17);
    std::uniform_int_distribution<std::size_t> where(0, original.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    const fs::path file = dir.Resolve("mutated.twd");
    for (int round = 0; round < 40; ++round) {
        std::vector<std::uint8_t> bytes = original;
        for (int n = 0; n < 3; ++n) bytes[where(random)] = static_cast<std::uint8_t>(byte(random));
        WriteBytes(file, bytes);
        for (const char* command : {"dump", "info"}) {
            ToolRun run = Run({command, file.string()});
            if (run.status == 0) {
                EXPECT_EQ(run.err, "") << round;
                if (std::string(command) == "dump") {
                    EXPECT_NO_THROW(Json::parse(run.out)) << round;
                }
            } else {
                EXPECT_EQ(run.status, 1) << round;
                EXPECT_EQ(run.out, "") << round;
                EXPECT_EQ(Lines(run.err).size(), 1u) << round << ": " << run.err;
            }
        }
    }
}

TEST_F(WorkToolTest, AWrongCommandLineGivesTheUsage) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"dump"}, {"show", "x.twd"}, {"info", "a", "b"}}) {
        ToolRun run = Run(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "usage: tarvisk-work dump|info|upgrade FILE\n");
    }
}

} // namespace
} // namespace tarvisk::testing
