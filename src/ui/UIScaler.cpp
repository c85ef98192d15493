#include "ui/UIScaler.h"

#include "engine/controls/ControlTree.h"
#include "settings/Settings.h"

namespace tarvisk {

UIScaler::UIScaler(engine::ControlTree& canvasScaler, const Settings& settings)
    : canvasScaler(canvasScaler), settings(settings), originResolution(canvasScaler.referenceResolution()) {}

void UIScaler::ScaleReload(std::int32_t scaleLevel) {
    const float height = originResolution.y * (1.0f + scaleFactor * static_cast<float>(scaleLevel));
    canvasScaler.SetReferenceResolution({originResolution.x, height});
}

void UIScaler::Start() { ScaleReload(settings.UiDownscaleLevel()); }

void UIScaler::OnDestroy() { canvasScaler.SetReferenceResolution(originResolution); }

}  // namespace tarvisk
