#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvisk::engine {

struct FileFilter {
    std::string name;                     // "KML"
    std::vector<std::string> extensions;  // with the dot: ".kml", ".kmz"
};

struct FileDialogOptions {
    std::vector<FileFilter> filters;  // in the order shown
    bool showAllFilesFilter = true;   // the picker's own all-files filter besides the given ones
    std::string defaultFilter;        // an extension, ".zip"
    std::vector<std::string> hiddenExtensions;  // files ending so are not listed
    bool allowMultiple = false;
    std::string initialFolder;        // empty: the picker's choice
    std::string initialFileName;      // for saving: the proposed name
    std::string title;
    std::string confirmButton;
};

// The system file picker. The callbacks run on the main loop, after the call has returned.
class IFilePicker {
public:
    using SuccessCallback = std::function<void(const std::vector<std::string>& paths)>;
    using CancelCallback = std::function<void()>;

    virtual ~IFilePicker() = default;

    // Picks existing files (never folders).
    virtual void ShowLoadDialog(const FileDialogOptions& options, SuccessCallback onSuccess,
                                CancelCallback onCancel) = 0;
    virtual void ShowSaveDialog(const FileDialogOptions& options, SuccessCallback onSuccess,
                                CancelCallback onCancel) = 0;
};

}  // namespace tarvisk::engine
