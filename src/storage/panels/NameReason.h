#pragma once

#include "storage/WorkStorage.h"

#include <string>

namespace tarvisk {

namespace engine {
class Control;
class Text;
} // namespace engine

// The words beside a name field that say why the typed name cannot be used: the Text "NameReasonText"
// under the parent given, empty while the name can be used. The work dialogs share it.
class NameReason {
public:
    static constexpr const char* controlName = "NameReasonText";

    explicit NameReason(engine::Control& parent);

    // Shows the reason for `problem` (nothing for none); true when the name can be used.
    bool Show(WorkStorage::NameProblem problem);
    void Clear();

    // The language identifier and the built-in text of a problem's reason; empty for none.
    static const char* Identifier(WorkStorage::NameProblem problem);
    static const char* BuiltInText(WorkStorage::NameProblem problem);

    engine::Text* text = nullptr;
};

} // namespace tarvisk
