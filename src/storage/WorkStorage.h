#pragma once

#include "engine/io/DataDirectory.h"
#include "storage/WorkData.h"
#include "storage/WorkFileInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// The file store of works: the folder "WorkData" of the application's data folder, in which each
// work is a work file ("<sub-path>.twd") and folders group works. Beside a work file may lie its
// temporary file ("<sub-path>.tmp", a save in progress) and its pre-migration copy
// ("<sub-path>.twd.preframefix"); moving or removing a work takes them along.
//
// Sub-paths and names come from the user: a sub-path that is absolute or has a ".." part, and a new
// name that is empty of meaning ("." or "..") or has a separator, are refused, so no operation ever
// reaches outside the store. A rename never replaces anything. Refusals are logged with the
// operation's failure line (or thrown, where the operation passes failures on).
class WorkStorage {
public:
    static constexpr std::string_view folderName = "WorkData";
    static constexpr std::string_view extension = ".twd";
    static constexpr std::string_view legacyBackupSuffix = ".preframefix";

    // The store of the application's data folder; creates the store's folder when it is missing.
    explicit WorkStorage(const engine::DataDirectory& dataDirectory);
    // A store whose root is `folder` itself (the command-line tool works on any folder).
    static WorkStorage AtFolder(std::filesystem::path folder);

    const std::filesystem::path& DataPath() const { return dataPath; }

    // BinarySerializer::Load of the work file; nothing for a missing, empty or unreadable one.
    std::optional<WorkData> Load(std::string_view fileSubPath) const;
    // BinarySerializer::Save to the work file; true when it was written.
    bool Save(std::string_view fileSubPath, const WorkData& workData) const;
    // Creates the work file and its folders: empty, or a copy of the template's work file with the
    // last-write time now. Throws std::invalid_argument for a sub-path outside the store and
    // std::runtime_error when the work exists already or a file step fails.
    void Create(std::string_view fileSubPath, std::optional<std::string_view> templateFileSubPath = {}) const;
    bool FileExists(std::string_view fileSubPath) const;
    // Throws like Create.
    void CreateDirectory(std::string_view dirSubPath) const;
    bool DirectoryExists(std::string_view dirSubPath) const;
    // `itemPath` as listed by GetFiles. Logs and returns; never throws.
    void RemoveFileOrDirectory(std::string_view itemPath) const;
    // Renames in place (never into another folder). Logs and returns; never throws.
    void RenamingFileOrDirectory(std::string_view itemSubPath, std::string_view newName) const;
    static std::string PathJoin(std::string_view path1, std::string_view path2);
    // Work files (extension ".twd" in any case) and then folders directly in the folder, in the order
    // the file system lists them. Never throws.
    std::vector<WorkFileInfo> GetFiles(std::string_view subPath = {}) const;
    // Copies the work file to "<work file>.preframefix" unless that exists (it keeps the oldest
    // legacy state). The copy's path when it exists afterwards.
    std::optional<std::string> BackupBeforeMigration(std::string_view fileSubPath) const;

    // The work file's size; nothing when there is no such file.
    std::optional<std::uintmax_t> FileSize(std::string_view fileSubPath) const;
    // Copies an unreadable work file to a free "<work file>.damaged[.N]" before a save replaces it;
    // the copy's path, or nothing (with a warning) when none could be made.
    std::optional<std::filesystem::path> KeepDamagedCopy(std::string_view fileSubPath) const;

    // The work file of a sub-path: `dataPath` / sub-path with the extension ".twd", or as it is when
    // it ends in that extension written in another case ("NORTH.TWD", as listed).
    std::filesystem::path WorkFilePath(std::string_view fileSubPath) const;

private:
    struct AtFolderTag {};
    WorkStorage(std::filesystem::path folder, AtFolderTag);

    std::filesystem::path dataPath;
};

} // namespace tarvisk
