#pragma once

#include "backend/BackendCom.h"

#include <cstdint>

namespace tarvisk {

namespace engine {
class Button;
class Engine;
class Node;
}  // namespace engine

class KeyboardInterface;
class QuitModal;
class Settings;

// What every screen's build shares, so that the screens behave alike.
class ScreenParts {
public:
    // The screen's backend link as the settings say, on the given ports.
    static BackendComConfig LinkConfig(const Settings& settings, std::int32_t tcpPort, std::int32_t udpPort);

    // Ends a build, on `node`: the keyboard (its back key goes to the app controller), the interface
    // scaler and press feedback on every button of the canvas; then the labels are translated and the app
    // controller is told the screen's back-key dialog and privacy-policy button (either may be null).
    static KeyboardInterface& Finish(engine::Engine& engine, engine::Node& node, const Settings& settings,
                                     QuitModal* quitModal, engine::Button* privacyPolicyButton = nullptr);
};

}  // namespace tarvisk
