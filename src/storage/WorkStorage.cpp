#include "storage/WorkStorage.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "storage/BinarySerializer.h"
#include "storage/StorageFiles.h"
#include "storage/StoragePaths.h"

#include <array>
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

// A work file and the files that belong to it: its pre-migration copy and its temporary file.
std::array<fs::path, 3> Companions(const fs::path& workFile) {
    return {workFile, fs::path(workFile.string() + std::string(WorkStorage::legacyBackupSuffix)),
            BinarySerializer::MakeTempFilePath(workFile)};
}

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
        if (!StoragePaths::IsPlainName(newName)) {
            Log::Info("Renaming failed: the new name '" + std::string(newName) +
                      "' is not a plain name (a rename stays in its folder)");
            return;
        }
        fs::path source = dataPath / fs::path(WithoutTrailingSeparators(itemSubPath));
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
        std::array<fs::path, 3> from = Companions(sourceFile);
        std::array<fs::path, 3> to = Companions(targetFile);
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
        std::vector<WorkFileInfo> folders;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& entry = it->path();
            std::string fileName = entry.filename().string();
            auto written = StorageFiles::LastWriteTime(entry).value_or(std::chrono::system_clock::time_point{});
            if (IsRegularFile(entry) && StoragePaths::HasExtensionIgnoringCase(entry, extension))
                files.push_back({PathJoin(subPath, fileName), StoragePaths::NameWithoutExtension(entry), written, false});
            else if (IsDirectory(entry))
                folders.push_back({PathJoin(subPath, fileName), fileName, written, true});
        }
        if (error) Log::Warning("Directory " + folder.string() + " could not be listed completely: " + error.message());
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
