#pragma once

#include "app/IWorkFileStore.h"
#include "storage/WorkStorage.h"

namespace tarvisk {

namespace engine {
class DataDirectory;
}

// The work controller's store in the app: WorkStorage in the application's data folder.
class WorkStorageFiles final : public IWorkFileStore {
public:
    explicit WorkStorageFiles(const engine::DataDirectory& dataDirectory) : storage(dataDirectory) {}

    const WorkStorage& Storage() const { return storage; }

    std::optional<WorkData> Load(const std::string& workName) override;
    bool Save(const std::string& workName, const WorkData& workData) override;
    std::optional<std::string> BackupBeforeMigration(const std::string& workName) override;
    std::optional<std::uintmax_t> FileSize(const std::string& workName) const override;
    std::optional<std::filesystem::path> KeepDamagedCopy(const std::string& workName) override;

private:
    WorkStorage storage;
};

} // namespace tarvisk
