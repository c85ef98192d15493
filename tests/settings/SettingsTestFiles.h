#pragma once

#include "engine/io/DataDirectory.h"
#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "settings/PersistentSettings.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::testing {

namespace fs = std::filesystem;

// The settings fixtures, written by Mono's BinaryFormatter (tests/settings/peer/make-fixtures.sh).
inline fs::path SettingsFixture(std::string_view name) {
    return fs::path(TARVISK_TEST_DATA_DIR) / "settings" / name;
}

inline std::vector<std::uint8_t> Bytes(const fs::path& path) {
    auto bytes = engine::Files::ReadAllBytes(path);
    if (!bytes) ADD_FAILURE() << "cannot read " << path;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

inline void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(engine::Files::WriteDurably(path, bytes)) << path;
}

// A settings file whose content is told apart by its backend address.
inline std::vector<std::uint8_t> SettingsBytes(const std::string& marker) {
    PersistentSettings settings = PersistentSettings::Defaults();
    settings.backendIp = marker;
    settings.appVersion = "v-" + marker;
    return SettingsSerializer::Write(settings);
}

// The backend address a file holds, or nothing when it does not load.
inline std::optional<std::string> MarkerOf(const fs::path& path) {
    auto bytes = engine::Files::ReadAllBytes(path);
    if (!bytes) return std::nullopt;
    try {
        return SettingsSerializer::Read(*bytes).backendIp;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

inline std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

inline bool Contains(const std::vector<std::uint8_t>& haystack, std::string_view needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A data folder of its own, with the settings paths in it.
struct SettingsFolder {
    engine::TempDirectory temp{"tarvisk-settings-"};
    engine::DataDirectory data{temp.Path()};
    fs::path main = data.Resolve("/settings.dat");
    fs::path backup = fs::path(main).concat(".bak");
    fs::path temporary = fs::path(main).concat(".tmp");
};

// Thrown by FaultyFiles to stop a save where a crash would: nothing after it runs.
struct Crash {};

// The real file operations, of which one chosen step fails, or crashes the save (an exception that
// stands for the process dying there). Steps are counted over all operations, reads included.
class FaultyFiles : public SettingsFiles {
public:
    enum class Mode { Fail, CrashBefore, CrashAfter, CrashMidWrite };

    // The operation that fails: its name ("Rename", "WriteDurably", ...) and, optionally, its first path.
    std::string failOperation;
    std::optional<fs::path> failPath;
    // Or the step number at which to crash.
    std::optional<int> crashStep;
    Mode mode = Mode::Fail;
    int steps = 0;
    std::vector<std::string> trace;

    bool Exists(const fs::path& path) override {
        return Step("Exists", path, [&] { return SettingsFiles::Exists(path); }, false);
    }
    std::optional<std::vector<std::uint8_t>> Read(const fs::path& path) override {
        return Step("Read", path, [&] { return SettingsFiles::Read(path); }, std::optional<std::vector<std::uint8_t>>{});
    }
    engine::FileResult CreateFolders(const fs::path& folder) override {
        return Step("CreateFolders", folder, [&] { return SettingsFiles::CreateFolders(folder); }, Failed());
    }
    engine::FileResult WriteDurably(const fs::path& path, std::span<const std::uint8_t> bytes) override {
        if (crashStep && *crashStep == steps && mode == Mode::CrashMidWrite) {
            SettingsFiles::WriteDurably(path, bytes.first(bytes.size() / 2));
            throw Crash{};
        }
        return Step("WriteDurably", path, [&] { return SettingsFiles::WriteDurably(path, bytes); }, Failed());
    }
    engine::FileResult WriteAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) override {
        return Step("WriteAtomically", path, [&] { return SettingsFiles::WriteAtomically(path, bytes); }, Failed());
    }
    engine::FileResult Rename(const fs::path& from, const fs::path& to) override {
        return Step("Rename", from, [&] { return SettingsFiles::Rename(from, to); }, Failed());
    }
    engine::FileResult Remove(const fs::path& path) override {
        return Step("Remove", path, [&] { return SettingsFiles::Remove(path); }, Failed());
    }
    engine::FileResult SyncFolder(const fs::path& folder) override {
        return Step("SyncFolder", folder, [&] { return SettingsFiles::SyncFolder(folder); }, Failed());
    }

private:
    static engine::FileResult Failed() { return engine::FileResult::Failure("injected failure"); }

    template <class Run, class Result>
    auto Step(const std::string& operation, const fs::path& path, Run run, Result failure) -> decltype(run()) {
        const int step = steps++;
        trace.push_back(operation + " " + path.filename().string());
        if (crashStep && *crashStep == step) {
            // Half of a write that is not one cannot happen: it dies before.
            if (mode == Mode::CrashBefore || mode == Mode::CrashMidWrite) throw Crash{};
            if (mode == Mode::CrashAfter) {
                run();
                throw Crash{};
            }
        }
        if (operation == failOperation && (!failPath || *failPath == path)) return failure;
        return run();
    }
};

// Log lines as "I text" / "W text" / "E text", for whole-sequence comparisons.
inline std::vector<std::string> LinesOf(const engine::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const engine::LogLine& line : capture.Lines()) {
        const char* level = line.level == engine::LogLevel::Info ? "I " : line.level == engine::LogLevel::Warning ? "W " : "E ";
        lines.push_back(level + line.text);
    }
    return lines;
}

} // namespace tarvisk::testing
