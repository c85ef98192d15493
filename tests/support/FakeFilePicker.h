#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/services/IFilePicker.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

// Keeps each dialog open until the test picks or cancels; the oldest open dialog answers first.
class FakeFilePicker : public engine::IFilePicker {
public:
    FakeCallLog calls;  // "ShowLoadDialog", "ShowSaveDialog"
    std::vector<engine::FileDialogOptions> loadRequests;
    std::vector<engine::FileDialogOptions> saveRequests;

    std::size_t OpenDialogs() const { return open.size(); }
    // Each gives false when no dialog is open.
    bool Pick(const std::vector<std::string>& paths);
    bool Cancel();

    void ShowLoadDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                        CancelCallback onCancel) override;
    void ShowSaveDialog(const engine::FileDialogOptions& options, SuccessCallback onSuccess,
                        CancelCallback onCancel) override;

private:
    struct Dialog {
        SuccessCallback onSuccess;
        CancelCallback onCancel;
    };
    std::deque<Dialog> open;
};

}  // namespace tarvisk::testing
