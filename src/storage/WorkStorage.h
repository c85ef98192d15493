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
// temporary file ("<sub-path>.tmp", a save in progress), its pre-migration copy
// ("<sub-path>.twd.preframefix") and damaged copies of either ("<sub-path>.twd.damaged[.N]",
// "<sub-path>.tmp.damaged[.N]"); renaming or removing a work takes them all along. Damaged copies
// are listed (they may be all that is left of a work); pre-migration copies are not.
//
// Sub-paths and names come from the user: a sub-path that is absolute or has a ".." part, and a new
// name that is empty of meaning ("." or "..") or has a separator, are refused, so no operation ever
// reaches outside the store. A new name is also refused when it is longer than maxNameLength, so
// that every file that goes with a work can be made. A rename never replaces anything. Refusals are
// logged with the operation's failure line (or thrown, where the operation passes failures on).
class WorkStorage {
public:
    static constexpr std::string_view folderName = "WorkData";
    static constexpr std::string_view extension = ".twd";
    static constexpr std::string_view legacyBackupSuffix = ".preframefix";
    // The longest work or folder name, in bytes of UTF-8 (a Polish letter takes two): the longest
    // names that go with a work, "<name>.twd.preframefix" and "<name>.twd.damaged.999", then just
    // fit the file system's 255.
    static constexpr std::size_t maxNameLength = 239;

    // Why a name cannot be given to a new or renamed work or folder.
    enum class NameProblem : std::int32_t {
        none = 0,
        empty = 1,
        separator = 2,  // holds "/", a backslash or a NUL character
        dotName = 3,    // "." or ".."
        tooLong = 4,    // longer than maxNameLength
        workExists = 5, // a work (or another file) of that name is there
        folderExists = 6,
    };
    // The checks that need no file: empty, separator, dot name, too long. For a work the length
    // counted is that of the work file's name without its extension.
    static NameProblem CheckName(std::string_view name, bool forWork);
    // A new work `name` in the folder `folderSubPath`.
    NameProblem CheckNewWorkName(std::string_view folderSubPath, std::string_view name) const;
    // A new folder `name` in the folder `parentSubPath`.
    NameProblem CheckNewFolderName(std::string_view parentSubPath, std::string_view name) const;
    // `newName` for the listed item `itemSubPath` (a folder or a work file). The item's own name is
    // no problem (renaming to it changes nothing).
    NameProblem CheckRename(std::string_view itemSubPath, std::string_view newName) const;
    // The problem in a few words, for the log.
    static std::string Describe(NameProblem problem);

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
    // `itemPath` as listed by GetFiles: a folder with its content, a work with everything that goes
    // with it, or one damaged copy. Logs and returns; never throws.
    void RemoveFileOrDirectory(std::string_view itemPath) const;
    // Renames in place (never into another folder); a work's companions follow it. A damaged copy
    // is not renamed by itself. Logs and returns; never throws.
    void RenamingFileOrDirectory(std::string_view itemSubPath, std::string_view newName) const;
    static std::string PathJoin(std::string_view path1, std::string_view path2);
    // Work files (extension ".twd" in any case), then the damaged copies, then folders directly in
    // the folder, each in the order the file system lists them. Never throws.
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
