// tarvisk-work: work files (and the settings file) for the farm office and for support.
//
//   tarvisk-work dump FILE      the file's object graph as JSON (a work file or settings.dat)
//   tarvisk-work info FILE      a one-screen summary of a work file
//   tarvisk-work upgrade FILE   converts a legacy work as the work screen does (keeping its
//                               pre-migration copy beside it) and writes it back safely; a work
//                               in the current frame is left as it is, and a legacy work that
//                               cannot be converted is left as it is and fails the command
//
// Output is written only once the whole of it is ready: a damaged file gives one line on the error
// output and exit status 1, never part of an answer. A wrong command line gives the usage and 2.

#include "tools/tarvisk-work/NrbfJson.h"
#include "tools/tarvisk-work/WorkSummary.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/nrbf/NrbfFile.h"
#include "settings/TemporarySettings.h"
#include "storage/BinarySerializer.h"
#include "storage/StoragePaths.h"
#include "storage/WorkDataMigration.h"
#include "storage/WorkDataReader.h"
#include "storage/WorkStorage.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tarvisk;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(path, error)) throw Failure("no such file");
    if (!fs::is_regular_file(path, error)) throw Failure("not a regular file");
    auto bytes = engine::NrbfFile::Read(path, WorkDataReader::kMaxFileBytes, "work file");
    if (!bytes) throw Failure("cannot be read");
    if (bytes->empty()) throw Failure("the file is empty");
    return std::move(*bytes);
}

std::string Dump(const fs::path& path) { return tools::NrbfJson::Dump(ReadFile(path)); }

std::string Info(const fs::path& path) { return tools::WorkSummary::Text(WorkDataReader::Read(ReadFile(path)), path.string()); }

// The last warning or error the store logged, to explain a failure in one line.
std::string LastProblem(const engine::LogCapture& log) {
    std::string problem;
    for (const engine::LogLine& line : log.Lines())
        if (line.level != engine::LogLevel::Info) problem = line.text;
    return problem.empty() ? "see the log" : problem;
}

std::string Upgrade(const fs::path& given) {
    const fs::path path = fs::absolute(given);
    if (StoragePaths::Extension(path) != WorkStorage::extension) throw Failure("not a work file name (the extension must be .twd)");
    // Checked first, so that a damaged work is left exactly as it is. A complete save left in the
    // temporary file by a crash is what the work screen would open, so it passes too.
    try {
        WorkDataReader::Read(ReadFile(path));
    } catch (const std::exception&) {
        std::exception_ptr damaged = std::current_exception();
        const fs::path temporary = BinarySerializer::MakeTempFilePath(path);
        std::error_code error;
        if (!fs::is_regular_file(temporary, error) || fs::file_size(temporary, error) == 0) std::rethrow_exception(damaged);
        try {
            WorkDataReader::Read(ReadFile(temporary));
        } catch (const std::exception&) {
            std::rethrow_exception(damaged);
        }
    }
    engine::LogCapture log;
    WorkStorage store = WorkStorage::AtFolder(path.parent_path());
    const std::string name = StoragePaths::NameWithoutExtension(path);
    std::optional<WorkData> work = store.Load(name);
    if (!work) throw Failure("the work could not be loaded: " + LastProblem(log));
    WorkDataMigration::Outcome outcome = WorkDataMigration::ConvertLoadedWork(store, name, *work);
    if (outcome.notPossible) throw Failure(outcome.logLine + "; the file is left as it is");
    if (!outcome.converted && work->frameVersion >= WorkDataMigration::currentFrameVersion)
        return outcome.logLine + "\nUnchanged: " + store.WorkFilePath(name).string() + " (frame version " +
               std::to_string(work->frameVersion) + ", app version " + work->appVersion.value_or("unknown") + ")\n";
    work->appVersion = std::string(TemporarySettings::kApplicationVersion);
    work->frameVersion = WorkDataMigration::currentFrameVersion;
    if (!store.Save(name, *work)) throw Failure("the upgraded work could not be written: " + LastProblem(log));
    return outcome.logLine + "\nUpgraded: " + store.WorkFilePath(name).string() + " (frame version " +
           std::to_string(work->frameVersion) + ", app version " + *work->appVersion + ")\n";
}

int Usage() {
    std::fputs("usage: tarvisk-work dump|info|upgrade FILE\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    const std::string command = argv[1];
    const fs::path file = argv[2];
    // The log's lines go to the console with time stamps; the tool speaks for itself.
    engine::Log::SetConsoleEnabled(false);
    try {
        std::string output;
        if (command == "dump") output = Dump(file);
        else if (command == "info") output = Info(file);
        else if (command == "upgrade") output = Upgrade(file);
        else return Usage();
        std::fwrite(output.data(), 1, output.size(), stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "tarvisk-work: %s: cannot write the output\n", file.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        std::string message = error.what();
        for (char& c : message)
            if (c == '\n' || c == '\r') c = ' ';
        std::fprintf(stderr, "tarvisk-work: %s: %s\n", file.c_str(), message.c_str());
        return 1;
    }
}
