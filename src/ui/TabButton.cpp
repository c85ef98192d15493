#include "ui/TabButton.h"

#include "engine/controls/Image.h"

namespace tarvisk {

void TabButton::SetState(bool state) { background.SetColor(state ? activeColor : inactiveColor); }

}  // namespace tarvisk
