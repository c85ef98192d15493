#pragma once

namespace tarvisk {

class FileItem;

// Told about every click on a row of a FileList, before the list changes its selection.
class IFileListHandler {
public:
    virtual ~IFileListHandler() = default;

    virtual void OnItemClicked(FileItem& item) = 0;
};

} // namespace tarvisk
