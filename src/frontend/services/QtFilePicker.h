#pragma once

#include "engine/services/IFilePicker.h"

#include <QPointer>

#include <vector>

class QFileDialog;

namespace tarvisk::frontend {

// The file picker and save dialog on Qt Widgets' QFileDialog, so the application must be a
// QApplication (without one every dialog is cancelled, with an error in the log).
//
// Qt's own dialog is used, never the desktop's native one: it is the same on every desktop and it
// honours every option, the hidden extensions and the confirm button's text included. The dialog is
// application-modal and shown without blocking; its answer reaches the callbacks from the main loop,
// after the Show call has returned. Dialogs still open when the picker is destroyed close unanswered.
class QtFilePicker final : public engine::IFilePicker {
public:
    QtFilePicker();
    ~QtFilePicker() override;
    QtFilePicker(const QtFilePicker&) = delete;
    QtFilePicker& operator=(const QtFilePicker&) = delete;

    void ShowLoadDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                        CancelCallback onCancel) override;
    void ShowSaveDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                        CancelCallback onCancel) override;

private:
    void Show(bool saving, const engine::FileDialogOptions& options, SuccessCallback onSuccess,
              CancelCallback onCancel);

    std::vector<QPointer<QFileDialog>> dialogs;
};

}  // namespace tarvisk::frontend
