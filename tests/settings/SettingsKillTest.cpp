#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "settings/Settings.h"
#include "settings/SettingsTestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tarvisk {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing::SettingsFolder;

constexpr std::size_t kSteerMapLength = 4096; // a few tens of kilobytes per save, so that kills land inside writes

// Generation `g` of the settings: even and odd generations differ in every field written here and in
// the number of configurations (2 or 5), so a file put together from two saves cannot pass for either.
// The generation itself is kept in the mount point and in every steer map.
void Apply(Settings& settings, std::int32_t g) {
    const bool odd = g % 2 != 0;
    const int count = odd ? 5 : 2;
    std::vector<std::shared_ptr<WorkConfiguration>> configurations;
    for (int i = 0; i < count; ++i) {
        auto configuration = std::make_shared<WorkConfiguration>();
        configuration->name = (odd ? "odd-" : "even-") + std::to_string(i);
        configuration->workingWidth = odd ? 12.0f + i : 3.0f + i;
        configuration->coulterNumber = odd ? 16 : 4;
        configuration->sectionsWidth = WorkConfiguration::EqualSections(configuration->coulterNumber, configuration->workingWidth);
        configuration->steerMap = std::make_shared<const std::vector<std::int32_t>>(kSteerMapLength, g * 10 + i);
        configuration->veltBoxMac = odd ? std::optional<std::string>("AA:BB:CC:DD:EE:0" + std::to_string(i)) : std::nullopt;
        configurations.push_back(std::move(configuration));
    }
    settings.SetAllWorkConfigurations(std::move(configurations));
    settings.SetWorkConfigName((odd ? "odd-" : "even-") + std::to_string(count - 1));
    settings.SetBackendIp(odd ? "10.2.2.2" : "10.1.1.1");
    settings.SetCountryCode(odd ? "de-DE" : "cs-CZ");
    settings.SetAutosaveTime(odd ? 120.0f : 60.0f);
    settings.SetVehicleView(odd ? 1 : 0);
    settings.SetTelemetryActive(odd);
    settings.SetRtkMountPoint("gen-" + std::to_string(g));
}

// What a load is compared on: the fields Apply writes, configurations by value.
struct Content {
    std::string backendIp, countryCode, mountPoint, workConfigName, activeName;
    float autosaveTime = 0;
    std::int32_t vehicleView = 0;
    bool telemetryActive = false;
    std::vector<WorkConfiguration> configurations;

    friend bool operator==(const Content&, const Content&) = default;
};

Content ContentOf(const Settings& settings) {
    Content content{settings.BackendIp(), settings.CountryCode(), settings.RtkMountPoint(), settings.WorkConfigName(),
                    settings.WorkConfiguration()->name, settings.AutosaveTime(), settings.VehicleView(),
                    settings.TelemetryActive(), {}};
    for (const auto& configuration : settings.AllWorkConfigurations()) content.configurations.push_back(*configuration);
    return content;
}

std::string Describe(const Content& content) {
    return content.backendIp + " " + content.mountPoint + ", " + std::to_string(content.configurations.size()) +
           " configurations, active " + content.activeName;
}

// Like a run of the app: loads, then saves generation after generation, reporting each one done on
// `report`, until killed.
[[noreturn]] void SaveForever(const engine::DataDirectory& data, std::int32_t first, int report) {
    engine::Log::SetConsoleEnabled(false);
    Settings settings(data);
    if (first > 1 && !settings.Load()) ::_exit(5);
    for (std::int32_t g = first;; ++g) {
        Apply(settings, g);
        if (!settings.Save()) ::_exit(3);
        if (::write(report, &g, sizeof g) != sizeof g) ::_exit(4);
    }
}

void SleepMicroseconds(long us) {
    timespec pause{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&pause, &pause) != 0) {
    }
}

TEST(SettingsKill, AKilledSaveLeavesTheOldOrTheNewSettingsNeverTheDefaultsNorAMix) {
    struct QuietConsole {
        bool was = engine::Log::IsConsoleEnabled();
        QuietConsole() { engine::Log::SetConsoleEnabled(false); }
        ~QuietConsole() { engine::Log::SetConsoleEnabled(was); }
    } quiet;
    SettingsFolder folder;
    std::mt19937 random(20250107);
    std::uniform_int_distribution<long> delay(0, 5000);
    std::int32_t current = 0;
    int fromMain = 0, fromTemporary = 0, fromBackup = 0, inFlight = 0;
    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " after generation " + std::to_string(current));
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            SaveForever(folder.data, current + 1, report[1]);
        }
        ::close(report[1]);
        // The first save of this child is done: from here on the defaults are never an answer.
        std::int32_t done = 0, g = 0;
        const bool started = ::read(report[0], &done, sizeof done) == sizeof done;
        if (started) SleepMicroseconds(delay(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the saving child stopped before its first save, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        while (::read(report[0], &g, sizeof g) == sizeof g) done = g;
        ::close(report[0]);

        LogCapture log;
        Settings loaded(folder.data);
        ASSERT_TRUE(loaded.Load()) << "nothing loaded after generation " << done;
        const Content found = ContentOf(loaded);
        // The last save reported done, or the one running when the kill came.
        std::optional<std::int32_t> foundGeneration;
        for (std::int32_t candidate : {done, done + 1}) {
            Settings expected(folder.data);
            Apply(expected, candidate);
            if (found == ContentOf(expected)) foundGeneration = candidate;
        }
        ASSERT_TRUE(foundGeneration) << "found " << Describe(found) << ", last done generation " << done;
        fromMain += log.ContainsSubstring(LogLevel::Info, "Loading succeeded! ");
        fromTemporary += log.ContainsSubstring(LogLevel::Info, "Loaded from temporary file! ");
        fromBackup += log.ContainsSubstring(LogLevel::Info, "Loaded from backup! ");
        inFlight += *foundGeneration == done + 1;
        current = *foundGeneration;
    }
    RecordProperty("fromMain", fromMain);
    RecordProperty("fromTemporary", fromTemporary);
    RecordProperty("fromBackup", fromBackup);
    RecordProperty("savesNotYetReported", inFlight);
    std::printf("200 kills: loaded %d from the main file, %d from the temporary file, %d from the backup; %d saves "
                "found complete before they were reported; last generation %d\n",
                fromMain, fromTemporary, fromBackup, inFlight, current);
}

} // namespace
} // namespace tarvisk
