#include "engine/controls/Panel.h"

namespace tarvisk::engine {

Panel::Panel(std::string name) : Control(ControlKind::Panel, std::move(name), false) {}

}  // namespace tarvisk::engine
