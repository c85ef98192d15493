#include "storage/WorkStorage.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/StorageFiles.h"
#include "storage/StoragePaths.h"

#include <utility>
#include <stdexcept>
#include <system_error>

namespace tarvisk {

using engine::FileResult;
using engine::Files;
using engine::Log;
namespace fs = std::filesystem;

namespace {

const std::string kOutside = " leads outside the work store";

bool IsWorkSubPath(std::string_view subPath) { return StoragePaths::IsInside(subPath) && !StoragePaths::IsRoot(subPath); }

bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The work file a listed or typed path means: the path itself when it ends in the work extension in
// any case (GetFiles lists "NORTH.TWD" as it is), else the path with the extension ".twd".
fs::path WorkFileOf(const fs::path& path) {
    if (StoragePaths::HasExtensionIgnoringCase(path, WorkStorage::extension)) return path;
    return StoragePaths::ChangeExtension(path, WorkStorage::extension);
}

fs::path TemporaryOf(const fs::path& workFile) { return BinarySerializer::MakeTempFilePath(workFile); }

// A work file and the files that belong to it: its pre-migration copy and its temporary file, and
// the damaged copies kept of either that lie beside it now. The first three always, existing or not.
std::vector<fs::path> Companions(const fs::path& workFile) {
    std::vector<fs::path> files{workFile, fs::path(workFile.string() + std::string(WorkStorage::legacyBackupSuffix)),
                                TemporaryOf(workFile)};
    const std::string work = workFile.filename().string();
    const std::string temporary = TemporaryOf(workFile).filename().string();
    std::error_code error;
    for (fs::directory_iterator it(workFile.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string of = StoragePaths::DamagedCopyOf(name);
        if ((of == work || of == temporary) && IsRegularFile(it->path())) files.push_back(it->path());
    }
    return files;
}

// Where a companion of `from` goes when the work becomes `to`: the same ending after the new name.
fs::path RenamedCompanion(const fs::path& companion, const fs::path& from, const fs::path& to) {
    const std::string name = companion.string();
    for (const auto& [oldStart, newStart] : {std::pair{from.string(), to.string()},
                                             std::pair{TemporaryOf(from).string(), TemporaryOf(to).string()}})
        if (name.starts_with(oldStart)) return newStart + name.substr(oldStart.size());
    return companion;
}

bool IsDamagedCopy(const fs::path& path) {
    const std::string of = StoragePaths::DamagedCopyOf(path.filename().string());
    return !of.empty() && (StoragePaths::HasExtensionIgnoringCase(of, WorkStorage::extension) || StoragePaths::Extension(of) == ".tmp");
}

std::string LastPart(std::string_view subPath) { return fs::path(WithoutTrailingSeparators(subPath)).filename().string(); }

} // namespace

WorkStorage::WorkStorage(const engine::DataDirectory& dataDirectory)
    : WorkStorage(dataDirectory.Resolve(std::string(folderName)), AtFolderTag{}) {}

WorkStorage::WorkStorage(fs::path folder, AtFolderTag) : dataPath(std::move(folder)) {
    FileResult created = Files::CreateFolders(dataPath);
    if (!created) Log::Warning("WorkStorage: could not create the store folder - " + created.error);
}

WorkStorage WorkStorage::AtFolder(fs::path folder) { return WorkStorage(std::move(folder), AtFolderTag{}); }

fs::path WorkStorage::WorkFilePath(std::string_view fileSubPath) const { return WorkFileOf(dataPath / fs::path(fileSubPath)); }

std::optional<WorkData> WorkStorage::Load(std::string_view fileSubPath) const {
    if (!IsWorkSubPath(fileSubPath)) {
        Log::Warning("Failed to load main file " + PathJoin(dataPath.string(), fileSubPath) + ": the path" + kOutside);
        return std::nullopt;
    }
    return BinarySerializer::Load(WorkFilePath(fileSubPath));
}

bool WorkStorage::Save(std::string_view fileSubPath, const WorkData& workData) const {
    if (!IsWorkSubPath(fileSubPath)) {
        Log::Error("Safe Save failed for: " + dataPath.string() + "/" + std::string(fileSubPath) + " | the path" + kOutside);
        return false;
    }
    return BinarySerializer::Save(workData, WorkFilePath(fileSubPath));
}

void WorkStorage::Create(std::string_view fileSubPath, std::optional<std::string_view> templateFileSubPath) const {
    if (!IsWorkSubPath(fileSubPath))
        throw std::invalid_argument("WorkStorage: the work '" + std::string(fileSubPath) + "'" + kOutside);
    if (NameProblem problem = CheckName(fs::path(fileSubPath).filename().string(), true); problem != NameProblem::none)
        throw std::invalid_argument("WorkStorage: the work '" + std::string(fileSubPath) + "' cannot be made: " +
                                    Describe(problem));
    bool fromTemplate = templateFileSubPath && !templateFileSubPath->empty();
    if (fromTemplate && !IsWorkSubPath(*templateFileSubPath))
        throw std::invalid_argument("WorkStorage: the template '" + std::string(*templateFileSubPath) + "'" + kOutside);
    fs::path target = WorkFilePath(fileSubPath);
    FileResult result = Files::CreateFolders(target.parent_path());
    if (!result) throw std::runtime_error("WorkStorage: " + result.error);
    // A new work never replaces an existing one.
    if (StorageFiles::Exists(target)) throw std::runtime_error("WorkStorage: " + target.string() + " exists already");
    if (!fromTemplate) {
        result = StorageFiles::CreateEmpty(target);
    } else {
        result = StorageFiles::CopyNoReplace(WorkFilePath(*templateFileSubPath), target);
        if (result) result = StorageFiles::SetLastWriteTimeToNow(target);
    }
    if (!result) throw std::runtime_error("WorkStorage: " + result.error);
}

bool WorkStorage::FileExists(std::string_view fileSubPath) const {
    return IsWorkSubPath(fileSubPath) && IsRegularFile(WorkFilePath(fileSubPath));
}

std::optional<std::uintmax_t> WorkStorage::FileSize(std::string_view fileSubPath) const {
    if (!IsWorkSubPath(fileSubPath)) return std::nullopt;
    std::error_code error;
    std::uintmax_t size = fs::file_size(WorkFilePath(fileSubPath), error);
    if (error) return std::nullopt;
    return size;
}

std::optional<fs::path> WorkStorage::KeepDamagedCopy(std::string_view fileSubPath) const {
    if (!IsWorkSubPath(fileSubPath)) {
        Log::Warning("WorkStorage: could not keep a copy of '" + std::string(fileSubPath) + "' - the path" + kOutside);
        return std::nullopt;
    }
    fs::path source = WorkFilePath(fileSubPath);
    fs::path copy = BinarySerializer::MakeDamagedFilePath(source);
    FileResult copied = StorageFiles::CopyNoReplace(source, copy);
    if (!copied) {
        Log::Warning("WorkStorage: could not keep a copy of '" + std::string(fileSubPath) + "' - " + copied.error);
        return std::nullopt;
    }
    return copy;
}

void WorkStorage::CreateDirectory(std::string_view dirSubPath) const {
    if (!StoragePaths::IsInside(dirSubPath))
        throw std::invalid_argument("WorkStorage: the folder '" + std::string(dirSubPath) + "'" + kOutside);
    if (CheckName(LastPart(dirSubPath), false) == NameProblem::tooLong)
        throw std::invalid_argument("WorkStorage: the folder '" + std::string(dirSubPath) + "' cannot be made: " +
                                    Describe(NameProblem::tooLong));
    FileResult result = Files::CreateFolders(dataPath / fs::path(dirSubPath));
    if (!result) throw std::runtime_error("WorkStorage: " + result.error);
}

bool WorkStorage::DirectoryExists(std::string_view dirSubPath) const {
    return StoragePaths::IsInside(dirSubPath) && IsDirectory(dataPath / fs::path(dirSubPath));
}

void WorkStorage::RemoveFileOrDirectory(std::string_view itemPath) const {
    if (itemPath.empty()) return;
    try {
        if (!StoragePaths::IsInside(itemPath)) {
            Log::Info("Removing failed: the path " + std::string(itemPath) + kOutside);
            return;
        }
        if (StoragePaths::IsRoot(itemPath)) {
            Log::Info("Removing failed: the path " + std::string(itemPath) + " is the work store itself");
            return;
        }
        fs::path full = dataPath / fs::path(WithoutTrailingSeparators(itemPath));
        if (IsDirectory(full)) {
            fs::remove_all(full);
            Log::Info("Removed: " + full.string());
            return;
        }
        if (IsRegularFile(full) && IsDamagedCopy(full)) {
            FileResult removed = StorageFiles::RemoveFile(full);
            if (!removed) throw std::runtime_error(removed.error);
            Log::Info("Removed: " + full.string());
            return;
        }
        fs::path workFile = WorkFileOf(full);
        if (!IsRegularFile(workFile)) {
            Log::Info("Removing failed: there is no work file " + workFile.string());
            return;
        }
        for (const fs::path& file : Companions(workFile)) {
            FileResult removed = StorageFiles::RemoveFile(file);
            if (!removed) throw std::runtime_error(removed.error);
        }
        Log::Info("Removed: " + workFile.string());
    } catch (const std::exception& error) {
        Log::Info(std::string("Removing failed: ") + error.what());
    }
}

void WorkStorage::RenamingFileOrDirectory(std::string_view itemSubPath, std::string_view newName) const {
    if (itemSubPath.empty() || newName.empty()) return;
    try {
        if (!StoragePaths::IsInside(itemSubPath) || StoragePaths::IsRoot(itemSubPath)) {
            Log::Info("Renaming failed: the path " + std::string(itemSubPath) + " does not name an item inside the work store");
            return;
        }
        fs::path source = dataPath / fs::path(WithoutTrailingSeparators(itemSubPath));
        if (NameProblem problem = CheckName(newName, !IsDirectory(source)); problem != NameProblem::none) {
            Log::Info("Renaming failed: the new name '" + std::string(newName) + "' cannot be used: " + Describe(problem) +
                      (problem == NameProblem::separator ? " (a rename stays in its folder)" : ""));
            return;
        }
        if (IsRegularFile(source) && IsDamagedCopy(source)) {
            Log::Info("Renaming failed: " + source.string() + " is a damaged copy; it is renamed with its work");
            return;
        }
        fs::path target = source.parent_path() / fs::path(newName);
        if (target == source) return;
        if (IsDirectory(source)) {
            FileResult moved = StorageFiles::MoveNoReplace(source, target);
            if (!moved) throw std::runtime_error(moved.error);
            Log::Info("Renamed: " + source.string() + " -> " + target.string());
            return;
        }
        fs::path sourceFile = WorkFileOf(source);
        if (!IsRegularFile(sourceFile)) return;
        fs::path targetFile = WorkFileOf(target);
        if (targetFile == sourceFile) return;
        const std::vector<fs::path> from = Companions(sourceFile);
        std::vector<fs::path> to;
        for (const fs::path& companion : from) to.push_back(RenamedCompanion(companion, sourceFile, targetFile));
        // Neither another work nor what belongs to one is ever replaced.
        for (const fs::path& taken : to)
            if (StorageFiles::Exists(taken)) throw std::runtime_error("cannot rename " + sourceFile.string() + ": " + taken.string() + " exists already");
        std::size_t done = 0;
        for (; done < from.size(); ++done) {
            if (done > 0 && !StorageFiles::Exists(from[done])) continue;
            FileResult moved = StorageFiles::MoveNoReplace(from[done], to[done]);
            if (moved) continue;
            // Put back what was moved, so the work keeps its copies together.
            for (std::size_t back = 0; back < done; ++back)
                if (StorageFiles::Exists(to[back])) StorageFiles::MoveNoReplace(to[back], from[back]);
            throw std::runtime_error(moved.error);
        }
        Log::Info("Renamed: " + sourceFile.string() + " -> " + targetFile.string());
    } catch (const std::exception& error) {
        Log::Info(std::string("Renaming failed: ") + error.what());
    }
}

WorkStorage::NameProblem WorkStorage::CheckName(std::string_view name, bool forWork) {
    if (name.empty()) return NameProblem::empty;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return NameProblem::separator;
    if (name == "." || name == "..") return NameProblem::dotName;
    const std::size_t length = forWork ? StoragePaths::NameWithoutExtension(WorkFileOf(fs::path(name))).size() : name.size();
    // ".twd" alone would be a work file without a name.
    if (length == 0) return NameProblem::empty;
    if (length > maxNameLength) return NameProblem::tooLong;
    return NameProblem::none;
}

WorkStorage::NameProblem WorkStorage::CheckNewWorkName(std::string_view folderSubPath, std::string_view name) const {
    if (NameProblem problem = CheckName(name, true); problem != NameProblem::none) return problem;
    const std::string subPath = PathJoin(folderSubPath, name);
    if (!IsWorkSubPath(subPath)) return NameProblem::separator;
    const fs::path file = WorkFilePath(subPath);
    if (IsDirectory(file)) return NameProblem::folderExists;
    if (StorageFiles::Exists(file)) return NameProblem::workExists;
    return NameProblem::none;
}

WorkStorage::NameProblem WorkStorage::CheckNewFolderName(std::string_view parentSubPath, std::string_view name) const {
    if (NameProblem problem = CheckName(name, false); problem != NameProblem::none) return problem;
    const std::string subPath = PathJoin(parentSubPath, name);
    if (!StoragePaths::IsInside(subPath)) return NameProblem::separator;
    const fs::path folder = dataPath / fs::path(subPath);
    if (IsDirectory(folder)) return NameProblem::folderExists;
    if (StorageFiles::Exists(folder)) return NameProblem::workExists;
    return NameProblem::none;
}

WorkStorage::NameProblem WorkStorage::CheckRename(std::string_view itemSubPath, std::string_view newName) const {
    const fs::path source = dataPath / fs::path(WithoutTrailingSeparators(itemSubPath));
    const bool isDirectory = IsDirectory(source);
    if (NameProblem problem = CheckName(newName, !isDirectory); problem != NameProblem::none) return problem;
    const fs::path target = source.parent_path() / fs::path(newName);
    if (isDirectory) {
        if (target == source || !StorageFiles::Exists(target)) return NameProblem::none;
        return IsDirectory(target) ? NameProblem::folderExists : NameProblem::workExists;
    }
    const fs::path sourceFile = WorkFileOf(source);
    const fs::path targetFile = WorkFileOf(target);
    if (targetFile == sourceFile) return NameProblem::none;
    if (IsDirectory(targetFile)) return NameProblem::folderExists;
    for (const fs::path& companion : Companions(sourceFile))
        if (StorageFiles::Exists(RenamedCompanion(companion, sourceFile, targetFile))) return NameProblem::workExists;
    return NameProblem::none;
}

std::string WorkStorage::Describe(NameProblem problem) {
    switch (problem) {
        case NameProblem::none: return "the name can be used";
        case NameProblem::empty: return "the name is empty";
        case NameProblem::separator: return "the name holds a path separator";
        case NameProblem::dotName: return "the name is \".\" or \"..\"";
        case NameProblem::tooLong: return "the name is longer than " + std::to_string(maxNameLength) + " bytes";
        case NameProblem::workExists: return "a work of that name exists already";
        case NameProblem::folderExists: return "a folder of that name exists already";
    }
    return "the name cannot be used";
}

std::string WorkStorage::PathJoin(std::string_view path1, std::string_view path2) {
    if (path1.empty()) return std::string(path2);
    if (path2.empty()) return std::string(path1);
    return (fs::path(path1) / fs::path(path2)).string();
}

std::vector<WorkFileInfo> WorkStorage::GetFiles(std::string_view subPath) const {
    std::vector<WorkFileInfo> files;
    try {
        if (!StoragePaths::IsInside(subPath)) {
            Log::Info("Directory " + PathJoin(dataPath.string(), subPath) + " does not exist");
            return files;
        }
        fs::path folder = subPath.empty() ? dataPath : dataPath / fs::path(subPath);
        if (!IsDirectory(folder)) {
            Log::Info("Directory " + folder.string() + " does not exist");
            return files;
        }
        std::vector<WorkFileInfo> damaged;
        std::vector<WorkFileInfo> folders;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& entry = it->path();
            std::string fileName = entry.filename().string();
            auto written = StorageFiles::LastWriteTime(entry).value_or(std::chrono::system_clock::time_point{});
            if (IsRegularFile(entry) && StoragePaths::HasExtensionIgnoringCase(entry, extension))
                files.push_back({PathJoin(subPath, fileName), StoragePaths::NameWithoutExtension(entry), written, false});
            else if (IsRegularFile(entry) && IsDamagedCopy(entry))
                damaged.push_back({PathJoin(subPath, fileName), fileName, written, false, true});
            else if (IsDirectory(entry))
                folders.push_back({PathJoin(subPath, fileName), fileName, written, true});
        }
        if (error) Log::Warning("Directory " + folder.string() + " could not be listed completely: " + error.message());
        files.insert(files.end(), damaged.begin(), damaged.end());
        files.insert(files.end(), folders.begin(), folders.end());
    } catch (const std::exception& error) {
        Log::Warning(std::string("Listing failed: ") + error.what());
    }
    return files;
}

std::optional<std::string> WorkStorage::BackupBeforeMigration(std::string_view fileSubPath) const {
    if (!IsWorkSubPath(fileSubPath)) {
        Log::Warning("WorkStorage: could not back up '" + std::string(fileSubPath) + "' - the path" + kOutside);
        return std::nullopt;
    }
    fs::path source = WorkFilePath(fileSubPath);
    fs::path copy = source.string() + std::string(legacyBackupSuffix);
    // An existing copy is never replaced: it keeps the oldest legacy state. The copy appears only
    // complete, so one that exists is a whole one.
    if (IsRegularFile(source) && !StorageFiles::Exists(copy)) {
        FileResult copied = StorageFiles::CopyNoReplace(source, copy);
        if (!copied) Log::Warning("WorkStorage: could not back up '" + std::string(fileSubPath) + "' - " + copied.error);
    }
    if (!StorageFiles::Exists(copy)) return std::nullopt;
    return copy.string();
}

} // namespace tarvisk
