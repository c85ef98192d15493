#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfWriter.h"
#include "settings/Settings.h"
#include "settings/SettingsSerializer.h"
#include "settings/SettingsTestFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using testing::Bytes;
using testing::SettingsFixture;
using testing::SettingsFolder;
using SteerMapPointer = std::shared_ptr<const std::vector<std::int32_t>>;

SteerMapPointer MapOf(std::vector<std::int32_t> values) {
    return std::make_shared<const std::vector<std::int32_t>>(std::move(values));
}

// Loads a fixture as the main file of a fresh folder.
struct Loaded {
    SettingsFolder folder;
    engine::LogCapture log;
    std::unique_ptr<Settings> settings;

    explicit Loaded(const char* fixture) {
        testing::Put(folder.main, Bytes(SettingsFixture(fixture)));
        settings = std::make_unique<Settings>(folder.data);
        settings->Start();
    }
};

TEST(SettingsFixtures, CurrentFileLoadsEveryField) {
    Loaded loaded("current.dat");
    Settings& s = *loaded.settings;
    EXPECT_TRUE(loaded.log.Contains(engine::LogLevel::Info, "Loading succeeded! Settings version: 2.3.0"));
    EXPECT_EQ(s.BackendIp(), "192.168.4.1");
    EXPECT_EQ(s.AutosaveTime(), 120.5f);
    EXPECT_EQ(s.CountryCode(), "en-US");
    EXPECT_EQ(s.WorkConfigName(), "Ciągnik 2");
    EXPECT_EQ(s.RtkAddress(), "caster.example.net");
    EXPECT_EQ(s.RtkPort(), "2101");
    EXPECT_EQ(s.RtkUserName(), "rolnik");
    EXPECT_EQ(s.RtkPassword(), "");
    EXPECT_EQ(s.RtkMountPoint(), "POZN_RTCM3");
    EXPECT_EQ(s.TouchSound(), 0.25f);
    EXPECT_EQ(s.SectionStateSound(), 0.75f);
    EXPECT_EQ(s.VehicleView(), 1);
    EXPECT_EQ(s.SteeringStanleyWeight(), 0.125f);
    EXPECT_EQ(s.UiDownscaleLevel(), 6);
    EXPECT_TRUE(s.AllowStagingVersion());
    EXPECT_TRUE(s.TelemetryActive());
    EXPECT_EQ(s.SettingsPassword(), "03AC674216F3E15C761EE1A5E255F067953623C8B388B4459E13F978D7C846F4");

    auto all = s.AllWorkConfigurations();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(*all[0], Settings::GetDefaultWorkConfiguration());
    EXPECT_EQ(s.WorkConfiguration(), all[1]);
    EXPECT_EQ(s.AntennaHeight(), 3.25f);
    EXPECT_EQ(s.AntennaOffset(), -0.4f);
    EXPECT_EQ(s.WheelBase(), 2.875f);
    EXPECT_EQ(s.WorkingWidth(), 3.0f);
    EXPECT_EQ(s.CoulterNumber(), 2);
    EXPECT_EQ(s.ActuatorType(), 1);
    EXPECT_EQ(s.VehicleType(), 0);
    EXPECT_EQ(s.ActuatorOffset(), 2.2f);
    EXPECT_EQ(s.ActuatorShift(), 0.15f);
    EXPECT_EQ(s.JointOffset(), 0.6f);
    EXPECT_EQ(s.OverlayWidth(), 0.1f);
    EXPECT_EQ(s.SectionSensitivity(), 80);
    EXPECT_TRUE(s.RelayOpenOnActive());
    EXPECT_EQ(s.ImuRollOffset(), -1.375f);
    EXPECT_TRUE(s.CamHorizontalFlip());
    EXPECT_TRUE(s.CamVerticalFlip());
    EXPECT_EQ(s.SectionsWidth(), (std::vector<float>{1.25f, 1.75f}));
    ASSERT_TRUE(s.SteerMap());
    EXPECT_EQ(*s.SteerMap(), (std::vector<std::int32_t>{-900, -450, -100, 0, 100, 450, 900, 1200, -1200}));
    EXPECT_EQ(s.VeltBoxMac(), "00:1A:7D:DA:71:13");
    EXPECT_EQ(s.SteerAheadFactor(), 3);
    EXPECT_EQ(s.SteerAggressivenessFactor(), -2);
    // The copy shares its original's steer map, in the file and after loading.
    EXPECT_EQ(all[2]->steerMap, all[1]->steerMap);
    EXPECT_EQ(all[2]->name, "Ciągnik 2 kopia");
    EXPECT_EQ(all[2]->actuatorType, 2);
    EXPECT_EQ(all[2]->vehicleType, 1);
}

TEST(SettingsFixtures, OlderFileLoadsWithDefaultsForWhatItLacks) {
    Loaded loaded("legacy.dat");
    Settings& s = *loaded.settings;
    EXPECT_TRUE(loaded.log.Contains(engine::LogLevel::Info, "Loading succeeded! Settings version: 1.0.7"));
    EXPECT_EQ(s.BackendIp(), "10.0.0.7");
    EXPECT_EQ(s.AutosaveTime(), 60.0f);
    // No caster fields in that release: all empty.
    for (const std::string& field : {s.RtkAddress(), s.RtkPort(), s.RtkUserName(), s.RtkPassword(), s.RtkMountPoint()})
        EXPECT_EQ(field, "");
    EXPECT_EQ(s.UiDownscaleLevel(), 4);
    EXPECT_FALSE(s.TelemetryActive());
    EXPECT_EQ(s.SettingsPassword(), std::nullopt);

    auto all = s.AllWorkConfigurations();
    ASSERT_EQ(all.size(), 2u);
    // The steer map of that release is a list.
    ASSERT_TRUE(all[0]->steerMap);
    EXPECT_EQ(*all[0]->steerMap, (std::vector<std::int32_t>{-300, 0, 300}));
    EXPECT_EQ(all[0]->sectionSensitivity, 100);
    EXPECT_EQ(all[0]->steerAheadFactor, 0);
    // Stored without widths: three equal sections of the stored working width.
    EXPECT_EQ(s.WorkConfigName(), "siewnik");
    EXPECT_EQ(s.WorkConfiguration(), all[1]);
    EXPECT_EQ(s.SectionsWidth(), std::vector<float>(3, 1.5f));
    EXPECT_EQ(s.SteerMap(), nullptr);
    EXPECT_EQ(s.VeltBoxMac(), std::nullopt);
}

TEST(SettingsFixtures, OlderListSteerMapIsWrittenBackAsAPrimitiveArray) {
    Loaded loaded("legacy.dat");
    ASSERT_TRUE(loaded.settings->Save());
    engine::NrbfValue root = engine::NrbfReader::Read(Bytes(loaded.folder.main));
    const engine::NrbfClass& config = *root.AsClass()->GetList("workConfigs")->At(0).AsClass();
    const engine::NrbfMemberInfo& member = config.Info().members[config.Info().IndexOf("steerMap")];
    EXPECT_EQ(member.type, engine::NrbfTypeInfo::PrimitiveArray(engine::NrbfPrimitiveType::Int32));
    ASSERT_TRUE(config.GetArray("steerMap"));
    EXPECT_EQ(config.GetArray("steerMap")->Primitives<std::int32_t>(), (std::vector<std::int32_t>{-300, 0, 300}));
    // And the unknown member of that release is gone.
    EXPECT_EQ(root.AsClass()->Find("oldLanguage"), nullptr);
}

TEST(SettingsConfigurations, UnknownNameAtStartMakesTheFirstActive) {
    Loaded loaded("unknown-config-name.dat");
    Settings& s = *loaded.settings;
    EXPECT_TRUE(loaded.log.Contains(engine::LogLevel::Info, "Settings: no configuration named sprzedany, using Ursus"));
    EXPECT_EQ(loaded.log.Count(engine::LogLevel::Info, "Settings: no configuration named sprzedany, using Ursus"), 1u);
    EXPECT_EQ(s.WorkConfiguration(), s.AllWorkConfigurations().front());
    EXPECT_EQ(s.WorkConfigName(), "Ursus");
}

TEST(SettingsConfigurations, NoStoredConfigurationGivesTheDefaultOne) {
    Loaded loaded("no-configurations.dat");
    Settings& s = *loaded.settings;
    EXPECT_TRUE(loaded.log.Contains(engine::LogLevel::Info, "Settings: no configuration stored, the default configuration added"));
    ASSERT_EQ(s.AllWorkConfigurations().size(), 1u);
    EXPECT_EQ(*s.WorkConfiguration(), Settings::GetDefaultWorkConfiguration());
}

std::vector<std::shared_ptr<WorkConfiguration>> Named(std::initializer_list<const char*> names) {
    std::vector<std::shared_ptr<WorkConfiguration>> list;
    for (const char* name : names) {
        auto configuration = std::make_shared<WorkConfiguration>();
        configuration->name = name;
        list.push_back(configuration);
    }
    return list;
}

TEST(SettingsConfigurations, SettingANameNoConfigurationHasChangesNothing) {
    SettingsFolder folder;
    Settings s(folder.data);
    s.SetAllWorkConfigurations(Named({"Ursus", "Zetor"}));
    s.SetWorkConfigName("Zetor");
    auto zetor = s.WorkConfiguration();
    ASSERT_EQ(zetor->name, "Zetor");

    engine::LogCapture log;
    s.SetWorkConfigName("zetor");
    EXPECT_EQ(s.WorkConfiguration(), zetor);
    EXPECT_EQ(s.WorkConfigName(), "Zetor") << "the stored name keeps naming the active configuration";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Settings: no configuration named zetor, Zetor stays active"));

    s.ReloadWorkConfiguration("Fendt");
    EXPECT_EQ(s.WorkConfiguration(), zetor);
    s.ReloadWorkConfiguration("Ursus");
    EXPECT_EQ(s.WorkConfiguration()->name, "Ursus");
}

TEST(SettingsConfigurations, ReplacingTheListLooksTheActiveOneUpAgain) {
    SettingsFolder folder;
    Settings s(folder.data);
    s.SetAllWorkConfigurations(Named({"Ursus", "Zetor"}));
    s.SetWorkConfigName("Zetor");

    // The settings screen saves a new list holding the same records.
    auto edited = s.AllWorkConfigurations();
    edited.push_back(nullptr);
    s.SetAllWorkConfigurations(edited);
    EXPECT_EQ(s.AllWorkConfigurations().size(), 2u);
    EXPECT_EQ(s.WorkConfiguration(), edited[1]);

    // The active one removed: the first takes over rather than a record that is no longer stored.
    engine::LogCapture log;
    s.SetAllWorkConfigurations(Named({"Fendt"}));
    EXPECT_EQ(s.WorkConfiguration()->name, "Fendt");
    EXPECT_EQ(s.WorkConfigName(), "Fendt");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Settings: no configuration named Zetor, using Fendt"));

    s.SetAllWorkConfigurations({});
    ASSERT_EQ(s.AllWorkConfigurations().size(), 1u);
    EXPECT_EQ(s.WorkConfiguration(), s.AllWorkConfigurations().front());
}

TEST(SettingsConfigurations, ActiveConfigurationIsTheStoredRecordNotACopy) {
    SettingsFolder folder;
    Settings s(folder.data);
    s.SetWheelBase(3.5f);
    EXPECT_EQ(s.AllWorkConfigurations().front()->wheelBase, 3.5f);
    s.WorkConfiguration()->wheelBase = 4.0f;
    EXPECT_EQ(s.WheelBase(), 4.0f);
}

TEST(WorkConfigurationCopy, OwnSectionWidthsSharedSteerMap) {
    WorkConfiguration original;
    original.steerMap = MapOf({1, 2, 3});
    WorkConfiguration copy = original.Copy();
    copy.sectionsWidth[0] = 9.0f;
    EXPECT_EQ(original.sectionsWidth[0], 0.75f);
    EXPECT_EQ(copy.steerMap, original.steerMap);
    EXPECT_EQ(WorkConfiguration::EqualSections(0, 6.0f), std::vector<float>{});
}

// Every accessor: set to a value away from the default, read back, saved and loaded by another
// object. Temporary settings are not saved.
struct Field {
    const char* name;
    std::function<void(Settings&)> set;
    std::function<bool(const Settings&)> holds;
    bool persisted = true;
};

std::vector<Field> Fields() {
    const SteerMapPointer map = MapOf({-1200, -5, 0, 7, 1200});
    return {
        {"BackendIp", [](Settings& s) { s.SetBackendIp("10.20.30.40"); }, [](const Settings& s) { return s.BackendIp() == "10.20.30.40"; }},
        {"AutosaveTime", [](Settings& s) { s.SetAutosaveTime(45.25f); }, [](const Settings& s) { return s.AutosaveTime() == 45.25f; }},
        {"CountryCode", [](Settings& s) { s.SetCountryCode("en-US"); }, [](const Settings& s) { return s.CountryCode() == "en-US"; }},
        {"RtkAddress", [](Settings& s) { s.SetRtkAddress("rtk.example.pl"); }, [](const Settings& s) { return s.RtkAddress() == "rtk.example.pl"; }},
        {"RtkPort", [](Settings& s) { s.SetRtkPort("2102"); }, [](const Settings& s) { return s.RtkPort() == "2102"; }},
        {"RtkUserName", [](Settings& s) { s.SetRtkUserName("Łukasz"); }, [](const Settings& s) { return s.RtkUserName() == "Łukasz"; }},
        {"RtkMountPoint", [](Settings& s) { s.SetRtkMountPoint("KRAK"); }, [](const Settings& s) { return s.RtkMountPoint() == "KRAK"; }},
        {"TouchSound", [](Settings& s) { s.SetTouchSound(0.125f); }, [](const Settings& s) { return s.TouchSound() == 0.125f; }},
        {"SectionStateSound", [](Settings& s) { s.SetSectionStateSound(0.0f); }, [](const Settings& s) { return s.SectionStateSound() == 0.0f; }},
        {"VehicleView", [](Settings& s) { s.SetVehicleView(1); }, [](const Settings& s) { return s.VehicleView() == 1; }},
        {"SteeringStanleyWeight", [](Settings& s) { s.SetSteeringStanleyWeight(-2.5f); }, [](const Settings& s) { return s.SteeringStanleyWeight() == -2.5f; }},
        {"UiDownscaleLevel", [](Settings& s) { s.SetUiDownscaleLevel(9); }, [](const Settings& s) { return s.UiDownscaleLevel() == 9; }},
        {"AllowStagingVersion", [](Settings& s) { s.SetAllowStagingVersion(true); }, [](const Settings& s) { return s.AllowStagingVersion(); }},
        {"TelemetryActive", [](Settings& s) { s.SetTelemetryActive(true); }, [](const Settings& s) { return s.TelemetryActive(); }},
        {"SettingsPassword", [](Settings& s) { s.SetSettingsPassword(std::string(64, 'A')); }, [](const Settings& s) { return s.SettingsPassword() == std::string(64, 'A'); }},
        {"AllWorkConfigurations", [](Settings& s) {
             auto all = s.AllWorkConfigurations();
             auto second = std::make_shared<WorkConfiguration>(all[0]->Copy());
             second->name = "Kombajn";
             all.push_back(second);
             s.SetAllWorkConfigurations(all);
             s.SetWorkConfigName("Kombajn");
         }, [](const Settings& s) { return s.AllWorkConfigurations().size() == 2 && s.WorkConfigName() == "Kombajn" && s.WorkConfiguration()->name == "Kombajn"; }},
        {"AntennaHeight", [](Settings& s) { s.SetAntennaHeight(3.75f); }, [](const Settings& s) { return s.AntennaHeight() == 3.75f; }},
        {"AntennaOffset", [](Settings& s) { s.SetAntennaOffset(-0.3f); }, [](const Settings& s) { return s.AntennaOffset() == -0.3f; }},
        {"WheelBase", [](Settings& s) { s.SetWheelBase(3.1f); }, [](const Settings& s) { return s.WheelBase() == 3.1f; }},
        {"WorkingWidth", [](Settings& s) { s.SetWorkingWidth(9.0f); }, [](const Settings& s) { return s.WorkingWidth() == 9.0f; }},
        {"CoulterNumber", [](Settings& s) { s.SetCoulterNumber(3); }, [](const Settings& s) { return s.CoulterNumber() == 3; }},
        {"ActuatorType", [](Settings& s) { s.SetActuatorType(2); }, [](const Settings& s) { return s.ActuatorType() == 2; }},
        {"VehicleType", [](Settings& s) { s.SetVehicleType(1); }, [](const Settings& s) { return s.VehicleType() == 1; }},
        {"ActuatorOffset", [](Settings& s) { s.SetActuatorOffset(-1.2f); }, [](const Settings& s) { return s.ActuatorOffset() == -1.2f; }},
        {"ActuatorShift", [](Settings& s) { s.SetActuatorShift(0.2f); }, [](const Settings& s) { return s.ActuatorShift() == 0.2f; }},
        {"JointOffset", [](Settings& s) { s.SetJointOffset(1.6f); }, [](const Settings& s) { return s.JointOffset() == 1.6f; }},
        {"OverlayWidth", [](Settings& s) { s.SetOverlayWidth(0.05f); }, [](const Settings& s) { return s.OverlayWidth() == 0.05f; }},
        {"SectionSensitivity", [](Settings& s) { s.SetSectionSensitivity(35); }, [](const Settings& s) { return s.SectionSensitivity() == 35; }},
        {"RelayOpenOnActive", [](Settings& s) { s.SetRelayOpenOnActive(true); }, [](const Settings& s) { return s.RelayOpenOnActive(); }},
        {"ImuRollOffset", [](Settings& s) { s.SetImuRollOffset(-0.875f); }, [](const Settings& s) { return s.ImuRollOffset() == -0.875f; }},
        {"CamHorizontalFlip", [](Settings& s) { s.SetCamHorizontalFlip(true); }, [](const Settings& s) { return s.CamHorizontalFlip(); }},
        {"CamVerticalFlip", [](Settings& s) { s.SetCamVerticalFlip(true); }, [](const Settings& s) { return s.CamVerticalFlip(); }},
        {"SectionsWidth", [](Settings& s) { s.SetSectionsWidth({3.0f, 2.5f, 3.5f}); }, [](const Settings& s) { return s.SectionsWidth() == std::vector<float>{3.0f, 2.5f, 3.5f}; }},
        {"SteerMap", [map](Settings& s) { s.SetSteerMap(map); }, [map](const Settings& s) { return s.SteerMap() && *s.SteerMap() == *map; }},
        {"VeltBoxMac", [](Settings& s) { s.SetVeltBoxMac("AA:BB:CC:00:11:22"); }, [](const Settings& s) { return s.VeltBoxMac() == "AA:BB:CC:00:11:22"; }},
        {"SteerAheadFactor", [](Settings& s) { s.SetSteerAheadFactor(-4); }, [](const Settings& s) { return s.SteerAheadFactor() == -4; }},
        {"SteerAggressivenessFactor", [](Settings& s) { s.SetSteerAggressivenessFactor(12); }, [](const Settings& s) { return s.SteerAggressivenessFactor() == 12; }},
        {"WorkFileName", [](Settings& s) { s.SetWorkFileName("Pola/Działka 7"); }, [](const Settings& s) { return s.WorkFileName() == "Pola/Działka 7"; }, false},
        {"ArchiveMode", [](Settings& s) { s.SetArchiveMode(true); }, [](const Settings& s) { return s.ArchiveMode(); }, false},
        {"AppVersion", [](Settings& s) { s.SetAppVersion("9.9.9"); }, [](const Settings& s) { return s.AppVersion() == "9.9.9"; }, false},
    };
}

TEST(SettingsAccessors, EveryFieldReadsBackAndSurvivesSaveAndLoad) {
    SettingsFolder folder;
    {
        Settings s(folder.data);
        s.Start();
        for (const Field& field : Fields()) {
            EXPECT_FALSE(field.holds(s)) << field.name << " already holds the test value";
            field.set(s);
        }
        for (const Field& field : Fields()) EXPECT_TRUE(field.holds(s)) << field.name;
        ASSERT_TRUE(s.Save());
    }
    Settings next(folder.data);
    next.Start();
    for (const Field& field : Fields()) EXPECT_EQ(field.holds(next), field.persisted) << field.name;
    // The version that wrote the file is the one the run reported.
    EXPECT_EQ(SettingsSerializer::Read(Bytes(folder.main)).appVersion, "9.9.9");
}

TEST(SettingsSerializer, AbsentTextStaysAbsentAndNullTextTakesItsDefault) {
    PersistentSettings settings = PersistentSettings::Defaults();
    settings.appVersion.reset();
    settings.settingsPassword = "";
    settings.workConfigs[0]->veltBoxMac.reset();
    PersistentSettings read = SettingsSerializer::Read(SettingsSerializer::Write(settings));
    EXPECT_EQ(read.appVersion, std::nullopt);
    EXPECT_EQ(read.settingsPassword, "");
    EXPECT_EQ(read.workConfigs[0]->veltBoxMac, std::nullopt);

    // A null in a text field that has a default (here the backend address) reads as that default.
    auto root = engine::NrbfReader::Read(SettingsSerializer::Write(settings)).AsClass();
    *root->Find("backendIp") = engine::NrbfValue();
    *root->Find("rtkPort") = engine::NrbfValue();
    PersistentSettings repaired = SettingsSerializer::Read(engine::NrbfWriter::Write(root));
    EXPECT_EQ(repaired.backendIp, "127.0.0.1");
    EXPECT_EQ(repaired.rtkPort, "");
}

TEST(SettingsSerializer, DamagedOrForeignContentIsAnError) {
    std::vector<std::uint8_t> good = SettingsSerializer::Write(PersistentSettings::Defaults());
    auto record = engine::NrbfClass::Make("PersistentSettings", std::string(SettingsSerializer::kRecordLibrary));
    record->Add("autosaveTime", engine::NrbfTypeInfo::String(), "three hundred");
    std::vector<std::uint8_t> wrongType = engine::NrbfWriter::Write(record);

    auto configurations = engine::NrbfReader::Read(good).AsClass();
    configurations->Find("workConfigs")->AsClass()->Find("_items")->AsArray()->Elements()[0] = engine::NrbfValue("x");
    std::vector<std::uint8_t> wrongItem = engine::NrbfWriter::Write(configurations);

    // No stored widths and a section count that would make them take 400 MB.
    auto huge = engine::NrbfReader::Read(good).AsClass();
    auto configuration = engine::NrbfList(*huge->Find("workConfigs")->AsClass()).At(0).AsClass();
    *configuration->Find("sectionsWidth") = engine::NrbfValue();
    *configuration->Find("coulterNumber") = std::int32_t{100000000};
    std::vector<std::uint8_t> hugeCount = engine::NrbfWriter::Write(huge);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    for (const Case& c : {Case{"empty", {}, ""}, Case{"truncated", testing::Truncated(good), ""},
                          Case{"foreign root", Bytes(SettingsFixture("not-settings.dat")), "not a PersistentSettings record"},
                          Case{"member of another type", wrongType, "autosaveTime"},
                          Case{"configuration that is not a record", wrongItem, "item 0 of workConfigs"},
                          Case{"section count beyond what the file can describe", hugeCount, "member coulterNumber"}}) {
        SCOPED_TRACE(c.name);
        try {
            SettingsSerializer::Read(c.bytes);
            ADD_FAILURE() << "read without error";
        } catch (const engine::NrbfError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(SettingsSerializer, SharedSteerMapIsWrittenOnce) {
    PersistentSettings settings = PersistentSettings::Defaults();
    settings.workConfigs[0]->steerMap = MapOf({5, 6, 7});
    settings.workConfigs.push_back(std::make_shared<WorkConfiguration>(settings.workConfigs[0]->Copy()));
    settings.workConfigs.push_back(std::make_shared<WorkConfiguration>());
    settings.workConfigs[2]->steerMap = MapOf({5, 6, 7});
    auto root = engine::NrbfReader::Read(SettingsSerializer::Write(settings)).AsClass();
    auto list = root->GetList("workConfigs");
    EXPECT_EQ(list->At(0).AsClass()->GetArray("steerMap"), list->At(1).AsClass()->GetArray("steerMap"));
    EXPECT_NE(list->At(0).AsClass()->GetArray("steerMap"), list->At(2).AsClass()->GetArray("steerMap"));
    PersistentSettings read = SettingsSerializer::Read(SettingsSerializer::Write(settings));
    EXPECT_EQ(read.workConfigs[0]->steerMap, read.workConfigs[1]->steerMap);
    EXPECT_NE(read.workConfigs[0]->steerMap, read.workConfigs[2]->steerMap);
}

// Configurations whose section widths are one shared list of 1 MB: the stream holds it once, a read
// would copy it into every configuration.
std::vector<std::uint8_t> SharedWidthsFile(int configurations) {
    PersistentSettings settings = PersistentSettings::Defaults();
    for (int i = 1; i < configurations; ++i) settings.workConfigs.push_back(std::make_shared<WorkConfiguration>());
    engine::NrbfValue root = engine::NrbfReader::Read(SettingsSerializer::Write(settings));
    const engine::NrbfTypeInfo single = engine::NrbfTypeInfo::Primitive(engine::NrbfPrimitiveType::Single);
    engine::NrbfValue widths = engine::NrbfList::Make(single, std::vector<engine::NrbfValue>(262144, engine::NrbfValue(0.5f)));
    std::optional<engine::NrbfList> list = root.AsClass()->GetList("workConfigs");
    for (std::int32_t i = 0; i < list->Size(); ++i) *list->At(i).AsClass()->Find("sectionsWidth") = widths;
    return engine::NrbfWriter::Write(root);
}

TEST(SettingsSerializer, AListSharedByManyConfigurationsIsRefusedNotCopiedOut) {
    std::vector<std::uint8_t> bytes = SharedWidthsFile(100);
    ASSERT_LT(bytes.size(), std::size_t{2} << 20);
    try {
        SettingsSerializer::Read(bytes);
        ADD_FAILURE() << "read";
    } catch (const engine::NrbfError& error) {
        EXPECT_NE(std::string(error.what()).find("shared objects would expand"), std::string::npos) << error.what();
    }
    // A few sharing it read as before, each with its own copy.
    PersistentSettings few = SettingsSerializer::Read(SharedWidthsFile(3));
    ASSERT_EQ(few.workConfigs.size(), 3u);
    EXPECT_EQ(few.workConfigs[2]->sectionsWidth, std::vector<float>(262144, 0.5f));
}

TEST(SettingsSerializer, AFileLargerThanTheCapIsRefusedWithoutReadingItWhole) {
    SettingsFolder folder;
    const std::filesystem::path file = folder.main;
    std::vector<std::uint8_t> bytes = SettingsSerializer::Write(PersistentSettings::Defaults());
    testing::Put(file, bytes);
    std::filesystem::resize_file(file, SettingsSerializer::kMaxFileBytes + 1000);
    std::optional<std::vector<std::uint8_t>> read = SettingsFiles().Read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), SettingsSerializer::kMaxFileBytes + 1);
    try {
        SettingsSerializer::Read(*read);
        ADD_FAILURE() << "read";
    } catch (const engine::NrbfError& error) {
        EXPECT_STREQ(error.what(), "settings file larger than 4 MB");
    }
    // A file of exactly the cap is read; the bytes after the stream's end are no part of it.
    std::filesystem::resize_file(file, SettingsSerializer::kMaxFileBytes);
    EXPECT_EQ(SettingsSerializer::Read(*SettingsFiles().Read(file)).backendIp, "127.0.0.1");
}

// The backend link stores a new GNSS MAC from its worker thread while the main loop saves.
TEST(SettingsThreads, WorkerWritesWhileTheMainLoopSaves) {
    SettingsFolder folder;
    Settings s(folder.data);
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) s.SetVeltBoxMac("00:00:00:00:00:" + std::to_string(i % 100));
    });
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(s.Save());
    worker.join();
    EXPECT_TRUE(s.Save());
    Settings next(folder.data);
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.VeltBoxMac(), "00:00:00:00:00:99");
}

} // namespace
} // namespace tarvisk
