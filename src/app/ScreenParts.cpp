#include "app/ScreenParts.h"

#include "app/AppControl.h"
#include "engine/Engine.h"
#include "engine/scene/Node.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/KeyboardInterface.h"
#include "ui/TouchEffect.h"
#include "ui/UIScaler.h"

namespace tarvisk {

BackendComConfig ScreenParts::LinkConfig(const Settings& settings, std::int32_t tcpPort, std::int32_t udpPort) {
    BackendComConfig config;
    config.backendIp = settings.BackendIp();
    config.archiveMode = settings.ArchiveMode();
    config.tcpPort = tcpPort;
    config.udpPort = udpPort;
    return config;
}

KeyboardInterface& ScreenParts::Finish(engine::Engine& engine, engine::Node& node, const Settings& settings,
                                       QuitModal* quitModal, engine::Button* privacyPolicyButton) {
    auto& keyboard = node.AddComponent<KeyboardInterface>();
    keyboard.backButton = [] {
        if (AppControl::instance) AppControl::instance->HandleBackButton();
    };
    node.AddComponent<UIScaler>(engine.controls(), settings);
    TouchEffect::AddToButtons(node, engine.controls().root());
    if (LangResolver::self) LangResolver::self->ResolveTexts(engine.controls());
    if (AppControl::instance) AppControl::instance->ScreenStarted(quitModal, privacyPolicyButton);
    return keyboard;
}

}  // namespace tarvisk
