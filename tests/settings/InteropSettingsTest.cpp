#include <gtest/gtest.h>

#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "settings/Settings.h"
#include "settings/SettingsTestFiles.h"

#include <array>
#include <bit>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Our settings files against .NET's BinaryFormatter (Mono) through the C# peer of
// tests/settings/peer: it writes settings files that we load, and reads back the files we write.

namespace tarvisk {
namespace {

using testing::Bytes;
using testing::SettingsFixture;
using testing::SettingsFolder;
namespace fs = std::filesystem;

const fs::path kPeerSources = fs::path(TARVISK_SOURCE_DIR) / "tests" / "settings" / "peer";

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
    result.status = pclose(pipe);
    return result;
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The peer is compiled once per program; without Mono every test here fails.
class InteropSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peerDirectory = new engine::TempDirectory("tarvisk-settings-peer-");
        CommandResult mono = RunCommand("command -v mono && command -v mcs");
        if (mono.status != 0) {
            buildError = "Mono is missing (install mono-runtime and mono-mcs): " + mono.output;
            return;
        }
        CommandResult build = RunCommand("sh " + Quote(kPeerSources / "build-peer.sh") + " " + Quote(peerDirectory->Path()));
        if (build.status != 0) buildError = "the C# settings peer does not build: " + build.output;
    }

    static void TearDownTestSuite() {
        delete peerDirectory;
        peerDirectory = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(buildError.empty()) << buildError; }

    static CommandResult Peer(const std::string& arguments) {
        return RunCommand("mono " + Quote(peerDirectory->Path() / "Tarvisk.exe") + " " + arguments);
    }

    engine::TempDirectory scratch{"tarvisk-settings-interop-"};
    static inline engine::TempDirectory* peerDirectory = nullptr;
    static inline std::string buildError;
};

// ---- The peer's dump, from our side.

std::string Text(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            quoted += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        }
    }
    return quoted + "\"";
}

std::string Text(const std::optional<std::string>& text) { return text ? Text(*text) : "null"; }

std::string Number(float value) {
    char bits[10];
    std::snprintf(bits, sizeof bits, "f%08x", std::bit_cast<std::uint32_t>(value));
    return bits;
}
std::string Number(std::int32_t value) { return std::to_string(value); }
std::string Number(bool value) { return value ? "true" : "false"; }

template <class T>
std::string Numbers(const std::vector<T>& values) {
    std::string list = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) list += ',';
        list += Number(values[i]);
    }
    return list + "]";
}

// What BinaryFormatter must read from the file `settings` writes: its caster password empty, its
// file version `appVersion`.
std::string ExpectedDump(const Settings& s, const std::string& appVersion) {
    std::string out;
    auto line = [&](const std::string& path, const std::string& value) { out += path + " = " + value + "\n"; };
    line("root", "PersistentSettings");
    line("root.backendIp", Text(s.BackendIp()));
    line("root.autosaveTime", Number(s.AutosaveTime()));
    line("root.countryCode", Text(s.CountryCode()));
    line("root.appVersion", Text(appVersion));
    line("root.workConfigName", Text(s.WorkConfigName()));
    line("root.rtkAddress", Text(s.RtkAddress()));
    line("root.rtkPort", Text(s.RtkPort()));
    line("root.rtkUserName", Text(s.RtkUserName()));
    line("root.rtkPassword", Text(std::string()));
    line("root.rtkMountPoint", Text(s.RtkMountPoint()));
    line("root.touchSound", Number(s.TouchSound()));
    line("root.sectionStateSound", Number(s.SectionStateSound()));
    line("root.vehicleView", Number(s.VehicleView()));
    line("root.steeringStanleyWeight", Number(s.SteeringStanleyWeight()));
    line("root.UiDownscaleLevel", Number(s.UiDownscaleLevel()));
    line("root.allowStagingVersionEnabled", Number(s.AllowStagingVersion()));
    line("root.telemetryActive", Number(s.TelemetryActive()));
    line("root.settingsPassword", Text(s.SettingsPassword()));
    auto all = s.AllWorkConfigurations();
    out += "root.workConfigs.Count = " + std::to_string(all.size()) + "\n";
    std::map<const void*, std::string> steerMaps;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const WorkConfiguration& c = *all[i];
        const std::string at = "root.workConfigs[" + std::to_string(i) + "]";
        line(at, "WorkConfiguration");
        line(at + ".name", Text(c.name));
        line(at + ".antennaHeight", Number(c.antennaHeight));
        line(at + ".antennaOffset", Number(c.antennaOffset));
        line(at + ".wheelBase", Number(c.wheelBase));
        line(at + ".workingWidth", Number(c.workingWidth));
        line(at + ".coulterNumber", Number(c.coulterNumber));
        line(at + ".actuatorType", Number(c.actuatorType));
        line(at + ".vehicleType", Number(c.vehicleType));
        line(at + ".actuatorOffset", Number(c.actuatorOffset));
        line(at + ".actuatorShift", Number(c.actuatorShift));
        line(at + ".jointOffset", Number(c.jointOffset));
        line(at + ".overlayWidth", Number(c.overlayWidth));
        line(at + ".sectionSensitivity", Number(c.sectionSensitivity));
        line(at + ".relayOpenOnActive", Number(c.relayOpenOnActive));
        line(at + ".imuRollOffset", Number(c.imuRollOffset));
        line(at + ".camHorizontalFlip", Number(c.camHorizontalFlip));
        line(at + ".camVerticalFlip", Number(c.camVerticalFlip));
        line(at + ".sectionsWidth", Numbers(c.sectionsWidth));
        if (!c.steerMap) {
            line(at + ".steerMap", "null");
        } else if (auto [it, isNew] = steerMaps.try_emplace(c.steerMap.get(), at + ".steerMap"); isNew) {
            line(at + ".steerMap", Numbers(*c.steerMap));
        } else {
            line(at + ".steerMap", "same as " + it->second);
        }
        line(at + ".veltBoxMac", Text(c.veltBoxMac));
        line(at + ".steerAheadFactor", Number(c.steerAheadFactor));
        line(at + ".steerAggressivenessFactor", Number(c.steerAggressivenessFactor));
    }
    return out;
}

// Every field away from its default; three configurations, two sharing a steer map.
void FillEverything(Settings& s) {
    s.SetBackendIp("192.168.50.2");
    s.SetAutosaveTime(90.5f);
    s.SetCountryCode("en-US");
    s.SetRtkAddress("rtk.example.pl");
    s.SetRtkPort("2101");
    s.SetRtkUserName("Łukasz");
    s.SetRtkPassword("never in the file");
    s.SetRtkMountPoint("KRAK_3");
    s.SetTouchSound(0.3f);
    s.SetSectionStateSound(0.0f);
    s.SetVehicleView(1);
    s.SetSteeringStanleyWeight(-0.0f);
    s.SetUiDownscaleLevel(7);
    s.SetAllowStagingVersion(true);
    s.SetTelemetryActive(true);
    s.SetSettingsPassword("9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08");
    auto harvester = std::make_shared<WorkConfiguration>(Settings::GetDefaultWorkConfiguration());
    harvester->name = "Kombajn \"Bizon\"";
    harvester->vehicleType = 1;
    harvester->actuatorType = 2;
    harvester->workingWidth = 5.4f;
    harvester->coulterNumber = 3;
    harvester->sectionsWidth = {1.8f, 1.8f, 1.8f};
    harvester->steerMap = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{-2147483647 - 1, 0, 2147483647});
    harvester->veltBoxMac = "01:23:45:67:89:AB";
    harvester->imuRollOffset = 1e-7f;
    harvester->sectionSensitivity = 0;
    harvester->relayOpenOnActive = true;
    harvester->camHorizontalFlip = true;
    harvester->steerAheadFactor = 10;
    harvester->steerAggressivenessFactor = -10;
    auto copy = std::make_shared<WorkConfiguration>(harvester->Copy());
    copy->name = "Kombajn kopia";
    copy->veltBoxMac.reset();
    copy->sectionsWidth.push_back(0.5f);
    auto all = s.AllWorkConfigurations();
    all.push_back(harvester);
    all.push_back(copy);
    s.SetAllWorkConfigurations(all);
    s.SetWorkConfigName("Kombajn \"Bizon\"");
    s.SetAntennaHeight(3.6f);
    s.SetAppVersion("3.0.0-test");
}

TEST_F(InteropSettings, MonoWritesTheCommittedFixtures) {
    CommandResult result = Peer("write-fixtures " + Quote(scratch.Path()));
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* name : {"current.dat", "clear-password.dat", "legacy.dat", "unknown-config-name.dat",
                             "no-configurations.dat", "not-settings.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Bytes(scratch.Resolve(name)), Bytes(SettingsFixture(name)))
            << "this Mono writes other bytes than the committed fixture; run tests/settings/peer/make-fixtures.sh";
    }
}

TEST_F(InteropSettings, SettingsWrittenByMonoLoad) {
    CommandResult result = Peer("write-fixtures " + Quote(scratch.Path()));
    ASSERT_EQ(result.status, 0) << result.output;
    struct Case {
        const char* file;
        const char* line;
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"current.dat", "Loading succeeded! Settings version: 2.3.0",
         [](const Settings& s) {
             EXPECT_EQ(s.WorkConfiguration()->name, "Ciągnik 2");
             EXPECT_EQ(s.AllWorkConfigurations()[2]->steerMap, s.SteerMap());
             EXPECT_EQ(s.SectionsWidth(), (std::vector<float>{1.25f, 1.75f}));
         }},
        {"clear-password.dat", "Loading succeeded! Settings version: 2.1.4",
         [](const Settings& s) { EXPECT_EQ(s.RtkPassword(), "tajne hasło #1"); }},
        {"legacy.dat", "Loading succeeded! Settings version: 1.0.7",
         [](const Settings& s) {
             EXPECT_EQ(s.RtkAddress(), "");
             EXPECT_EQ(*s.AllWorkConfigurations()[0]->steerMap, (std::vector<std::int32_t>{-300, 0, 300}));
         }},
        {"unknown-config-name.dat", "Settings: no configuration named sprzedany, using Ursus",
         [](const Settings& s) { EXPECT_EQ(s.WorkConfigName(), "Ursus"); }},
        {"not-settings.dat", "Default settings used",
         [](const Settings& s) { EXPECT_EQ(s.BackendIp(), "127.0.0.1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SettingsFolder folder;
        testing::Put(folder.main, Bytes(scratch.Resolve(c.file)));
        engine::LogCapture log;
        Settings settings(folder.data);
        settings.Start();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.line));
        c.check(settings);
    }
}

TEST_F(InteropSettings, MonoReadsWhatWeWrite) {
    SettingsFolder folder;
    Settings settings(folder.data);
    settings.Start();
    FillEverything(settings);
    ASSERT_TRUE(settings.Save());
    CommandResult dump = Peer("dump " + Quote(folder.main));
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(dump.output, ExpectedDump(settings, "3.0.0-test"));
}

TEST_F(InteropSettings, WhatMonoWritesBackIsOurFileByteForByteAndLoads) {
    SettingsFolder folder;
    {
        Settings settings(folder.data);
        settings.Start();
        FillEverything(settings);
        ASSERT_TRUE(settings.Save());
    }
    SettingsFolder other;
    CommandResult result = Peer("reserialize " + Quote(folder.main) + " " + Quote(other.main));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Bytes(other.main), Bytes(folder.main));

    Settings ours(folder.data);
    ASSERT_TRUE(ours.Load());
    Settings theirs(other.data);
    ASSERT_TRUE(theirs.Load());
    EXPECT_EQ(ExpectedDump(theirs, "3.0.0-test"), ExpectedDump(ours, "3.0.0-test"));
    EXPECT_EQ(theirs.WorkConfiguration()->name, "Kombajn \"Bizon\"");
    EXPECT_EQ(theirs.AntennaHeight(), 3.6f);
}

} // namespace
} // namespace tarvisk
