#include "support/FakeFilePicker.h"

namespace tarvisk::testing {

bool FakeFilePicker::Pick(const std::vector<std::string>& paths) {
    if (open.empty()) return false;
    // Taken off first: the callback may open the next dialog.
    Dialog dialog = std::move(open.front());
    open.pop_front();
    if (dialog.onSuccess) dialog.onSuccess(paths);
    return true;
}

bool FakeFilePicker::Cancel() {
    if (open.empty()) return false;
    Dialog dialog = std::move(open.front());
    open.pop_front();
    if (dialog.onCancel) dialog.onCancel();
    return true;
}

void FakeFilePicker::ShowLoadDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                                    CancelCallback onCancel) {
    calls.Record("ShowLoadDialog");
    loadRequests.push_back(options);
    open.push_back({std::move(onSuccess), std::move(onCancel)});
}

void FakeFilePicker::ShowSaveDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                                    CancelCallback onCancel) {
    calls.Record("ShowSaveDialog");
    saveRequests.push_back(options);
    open.push_back({std::move(onSuccess), std::move(onCancel)});
}

}  // namespace tarvisk::testing
