#pragma once

#include "app/IWorkScreenUi.h"

namespace tarvisk {

class ConnectivityPanel;
class FunctionButtons;
class MainBar;
class TopBar;
class WorkScreenStatus;

// Hands what the work controller reports to the work screen's bars and panels, and keeps the screen's
// own WorkScreenStatus up to date beside them (headless runs and tests read that). The bars store
// worker-thread values with a flag themselves; the running totals live in the main bar.
class WorkScreenBars final : public IWorkScreenUi {
public:
    WorkScreenBars(WorkScreenStatus& status, TopBar& topBar, MainBar& mainBar, FunctionButtons& functionButtons,
                   ConnectivityPanel& connectivityPanel)
        : status(status), topBar(topBar), mainBar(mainBar), functionButtons(functionButtons),
          connectivityPanel(connectivityPanel) {}

    void SetGnssState(const std::string& gnssState) override;
    void SetImuState(const std::string& imuState) override;
    void SetSteerState(const std::string& steerState) override;
    void SetSwitchState(const std::string& switchState) override;
    void SetSignalState(const std::string& dopState) override;
    void SetTelemetryOnline(bool online) override;
    void SetGnssStatus(bool connected) override;
    void SetImuStatus(bool connected) override;
    void SetSteerStatus(bool connected) override;
    void SetSwitchStatus(bool connected) override;
    void SetCultivationButtonState(bool state) override;
    void SetRevButtonState(bool state) override;
    void SetMiscDetails(const SerializableMiscDetails& details) override;
    SerializableMiscDetails GetMiscDetails() override;

private:
    WorkScreenStatus& status;
    TopBar& topBar;
    MainBar& mainBar;
    FunctionButtons& functionButtons;
    ConnectivityPanel& connectivityPanel;
};

}  // namespace tarvisk
