#pragma once

#include <string>

namespace tarvisk {

// What the entry screen needs of its archive dialog when the user comes back from viewing an archived work.
class IArchiveDialog {
public:
    virtual ~IArchiveDialog() = default;

    virtual void Open() = 0;
    // `path`: the work's sub-path in the work folder, "/"-separated; the dialog's file list opens the
    // folders on the way, one by one, and selects the work's entry.
    virtual void SelectFileItem(const std::string& path) = 0;
};

}  // namespace tarvisk
