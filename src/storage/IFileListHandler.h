#pragma once

namespace tarvisk {

class FileItem;

// Told about every click on a row of a FileList, before the list changes its selection, and about
// every double click, once the row is the chosen one (a dialog takes it as its confirm).
class IFileListHandler {
public:
    virtual ~IFileListHandler() = default;

    virtual void OnItemClicked(FileItem& item) = 0;
    virtual void OnItemDoubleClicked(FileItem& item) = 0;
};

} // namespace tarvisk
