#include "settings/SettingsFiles.h"

#include "engine/nrbf/NrbfFile.h"
#include "settings/SettingsSerializer.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tarvisk {

using engine::FileResult;
using engine::Files;

bool SettingsFiles::Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::optional<std::vector<std::uint8_t>> SettingsFiles::Read(const std::filesystem::path& path) {
    return engine::NrbfFile::ReadAtMost(path, SettingsSerializer::kMaxFileBytes);
}

FileResult SettingsFiles::CreateFolders(const std::filesystem::path& folder) { return Files::CreateFolders(folder); }

FileResult SettingsFiles::WriteDurably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return Files::WriteDurably(path, bytes);
}

FileResult SettingsFiles::WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return Files::WriteAtomically(path, bytes);
}

FileResult SettingsFiles::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return FileResult::Failure("cannot rename " + from.string() + " to " + to.string() + ": " +
                                   std::error_code(errno, std::generic_category()).message());
    }
    return FileResult::Ok();
}

FileResult SettingsFiles::Remove(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) return FileResult::Failure("cannot delete " + path.string() + ": " + error.message());
    return FileResult::Ok();
}

FileResult SettingsFiles::SyncFolder(const std::filesystem::path& folder) { return Files::SyncFolder(folder); }

} // namespace tarvisk
