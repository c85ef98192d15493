/*
 * Turns a WorkStorage::NameProblem into a language identifier and a built-in text and puts the
 * pair in one text control. Show picks both through Identifier and BuiltInText and also reports
 * whether the name may be used, so a dialog can drive its own marks and buttons from the result.
 */
#include "storage/panels/NameReason.h"

#include "engine/controls/Control.h"
#include "engine/controls/Text.h"
#include "ui/DialogControls.h"

namespace tarvisk {

using NameProblem = WorkStorage::NameProblem;

NameReason::NameReason(engine::Control& parent) {
    text = &parent.Add<engine::Text>(controlName);
    text->SetRaycastTarget(false);
}

// A value without a case falls out of the switch to an empty string, here and in BuiltInText. Show
// would still return false for it, so a new problem needs a case in both.
const char* NameReason::Identifier(NameProblem problem) {
    switch (problem) {
        case NameProblem::none: return "";
        case NameProblem::empty: return "name_problem_empty";
        case NameProblem::separator: return "name_problem_separator";
        case NameProblem::dotName: return "name_problem_dots";
        case NameProblem::tooLong: return "name_problem_too_long";
        case NameProblem::workExists: return "new_work_name_taken";
        case NameProblem::folderExists: return "select_path_folder_taken";
    }
    return "";
}

const char* NameReason::BuiltInText(NameProblem problem) {
    switch (problem) {
        case NameProblem::none: return "";
        case NameProblem::empty: return "Enter a name";
        case NameProblem::separator: return "A name cannot contain \"/\" or \"\\\"";
        case NameProblem::dotName: return "A name cannot be \".\" or \"..\"";
        case NameProblem::tooLong: return "The name is too long; shorten it";
        case NameProblem::workExists: return "A work with this name already exists";
        case NameProblem::folderExists: return "A folder with this name already exists";
    }
    return "";
}

bool NameReason::Show(NameProblem problem) {
    if (problem == NameProblem::none) {
        Clear();
        return true;
    }
    DialogControls::ShowTranslated(*text, Identifier(problem), BuiltInText(problem));
    return false;
}

void NameReason::Clear() { DialogControls::ShowData(*text, {}); }

} // namespace tarvisk
