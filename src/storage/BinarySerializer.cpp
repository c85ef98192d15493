#include "storage/BinarySerializer.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "storage/StorageFiles.h"
#include "storage/StoragePaths.h"
#include "storage/WorkDataReader.h"

#include <mutex>
#include <string>
#include <system_error>

namespace tarvisk {

using engine::FileResult;
using engine::Files;
using engine::Log;
namespace fs = std::filesystem;

namespace {

// The save thread and the main loop may reach the same file; one step sequence at a time.
std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

fs::path FolderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Keeps a damaged file under another name instead of deleting it.
void SetAside(const fs::path& path) {
    fs::path aside = BinarySerializer::MakeDamagedFilePath(path);
    FileResult moved = StorageFiles::MoveNoReplace(path, aside);
    if (moved) Log::Warning("Damaged work file kept as: " + aside.string());
    else Log::Warning("Damaged work file could not be kept aside: " + moved.error);
}

struct SaveFailure {
    std::string text;
};

void Check(const FileResult& result) {
    if (!result) throw SaveFailure{result.error};
}

} // namespace

fs::path BinarySerializer::MakeTempFilePath(const fs::path& path) { return StoragePaths::ChangeExtension(path, "tmp"); }

fs::path BinarySerializer::GetDirectoryPath(const fs::path& path) { return path.parent_path(); }

fs::path BinarySerializer::MakeDamagedFilePath(const fs::path& path) {
    fs::path candidate = path.string() + ".damaged";
    for (int n = 2; StorageFiles::Exists(candidate) && n < 1000; ++n) candidate = path.string() + ".damaged." + std::to_string(n);
    return candidate;
}

bool BinarySerializer::Save(const WorkData& data, const fs::path& filePath) {
    std::lock_guard lock(FileLock());
    const fs::path temporary = MakeTempFilePath(filePath);
    bool temporaryComplete = false;
    std::string failure;
    try {
        if (temporary == filePath) throw SaveFailure{"a work file cannot have the extension of its temporary file"};
        fs::path folder = GetDirectoryPath(filePath);
        if (!folder.empty()) Check(Files::CreateFolders(folder));
        Check(StorageFiles::WriteWork(data, temporary));
        temporaryComplete = true;
        // One rename replaces the work: there is no moment without a complete work file.
        Check(StorageFiles::Replace(temporary, filePath));
        Check(Files::SyncFolder(FolderOf(filePath)));
        return true;
    } catch (const SaveFailure& error) {
        failure = error.text;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    try {
        Log::Error("Safe Save failed for: " + filePath.string() + " | " + failure);
        // A complete temporary file is the only copy while the work file is missing: keep it for Load.
        if (temporary != filePath && (StorageFiles::Exists(filePath) || !temporaryComplete))
            StorageFiles::RemoveFile(temporary);
    } catch (const std::exception&) {
    }
    return false;
}

std::optional<WorkData> BinarySerializer::Load(const fs::path& filePath) {
    try {
        std::lock_guard lock(FileLock());
        const fs::path temporary = MakeTempFilePath(filePath);
        if (temporary != filePath && StorageFiles::Exists(temporary)) {
            try {
                // Read with the size cap: a file far larger than any work is refused, not read whole.
                const std::vector<std::uint8_t> bytes = WorkDataReader::ReadFile(temporary);
                if (!bytes.empty()) {
                    WorkData data = WorkDataReader::Read(bytes);
                    FileResult restored = StorageFiles::Replace(temporary, filePath);
                    if (restored) restored = Files::SyncFolder(FolderOf(filePath));
                    if (restored) Log::Info("Recovered valid save from temp file: " + temporary.string());
                    else Log::Warning("Recovered save could not replace the work file: " + restored.error);
                    return data;
                }
            } catch (const std::exception& error) {
                Log::Warning(std::string("Temp file is corrupted, ignoring it: ") + error.what());
                // Without a work file the damaged temporary file is all there is: keep it aside.
                if (StorageFiles::Exists(filePath)) StorageFiles::RemoveFile(temporary);
                else if (IsRegularFile(temporary)) SetAside(temporary);
            }
        }
        if (!StorageFiles::Exists(filePath) || (IsRegularFile(filePath) && SizeOf(filePath) == 0)) return std::nullopt;
        try {
            const std::vector<std::uint8_t> bytes = WorkDataReader::ReadFile(filePath);
            if (bytes.empty()) return std::nullopt;
            WorkData data = WorkDataReader::Read(bytes);
            Log::Info("Data read from main file: " + filePath.string());
            return data;
        } catch (const std::exception& error) {
            // The damaged file stays as it is; the work screen keeps a copy before a save replaces it.
            Log::Warning("Failed to load main file " + filePath.string() + ": " + error.what());
            return std::nullopt;
        }
    } catch (const std::exception& error) {
        Log::Warning("Failed to load main file " + filePath.string() + ": " + error.what());
        return std::nullopt;
    }
}

} // namespace tarvisk
