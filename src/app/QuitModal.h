#pragma once

namespace tarvisk {

// A screen's answer to the device's back key (the app controller's quitModal).
class QuitModal {
public:
    virtual ~QuitModal() = default;

    virtual void OnBackButton() = 0;
};

}  // namespace tarvisk
