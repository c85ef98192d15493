#pragma once

#include "app/IArchiveDialog.h"
#include "storage/panels/OpenWorkModal.h"
#include "vehicle/SerializableUtmObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvisk {

namespace engine {
class InputField;
class Text;
} // namespace engine

class NameReason;
struct WorkData;

// The archive dialog of the entry screen: the open-work dialog for viewing works (archive mode), with
// a short report of the chosen work (worked area, field boundaries with their areas) and renaming and
// removal of works and folders, each behind a confirmation panel. A double click on a work's row
// opens it in archive mode. A damaged copy kept beside a work can be removed here; it is renamed
// with its work, never by itself.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "ArchiveModal" (Panel) with
//     "TitleText" (Text, archive_title),
//     the file list "FileList" (FileList.h; files and folders),
//     "AcceptButton" (Button, hidden here: the archive only views works),
//     "ArchiveButton" (Button, "Label": open_work_open_archive): opens the chosen work in archive mode,
//     "CloseButton" (Button, "Label": open_work_cancel),
//     "RenameButton" (Button, "Label": rename), "RemoveButton" (Button, "Label": remove): enabled once a
//       row is chosen (renaming not for a damaged copy),
//     "ReportPanel" (Panel, shown while a chosen work could be read) with
//       "AreaLabel" (Text, archive_worked_area), "AreaText" (Text: "{0:0.000} ha"),
//       "BoundariesLabel" (Text, archive_boundaries), "BoundariesText" (Text: one line per boundary,
//       "- {0}:   {1:0.000} ha,\r\n"),
//     "RenamePanel" (Panel, hidden) with "TitleText" (Text, rename_title), "NameInput" (InputField,
//       starts with the row's name), "NameReasonText" (Text: why the name is refused, empty while it
//       is accepted; NameReason.h), "AcceptButton" (Button, "Label": rename; enabled for an accepted
//       name),
//       "CloseButton" (Button, "Label": cancel),
//     "RemovePanel" (Panel, hidden) with "QuestionText" (Text, remove_question), "PathText" (Text: the
//       row's sub-path), "YesButton" (Button, "Label": yes), "NoButton" (Button, "Label": no).
class ArchiveModal : public OpenWorkModal, public IArchiveDialog {
public:
    static constexpr const char* rootName = "ArchiveModal";
    static constexpr const char* AREA_FORMAT = "{0:0.000} ha";
    static constexpr const char* BOUNDARY_FORMAT = "- {0}:   {1:0.000} ha,\r\n";

    // Builds the controls under `parent`; `parent`, `storage` and `settings` must outlive this
    // behaviour's node.
    ArchiveModal(engine::Control& parent, const WorkStorage& storage, Settings& settings);
    ~ArchiveModal() override;

    // The chosen row; null when none. Good until the list is reloaded (which clears it).
    FileItem* selectedItem = nullptr;
    // Told the frame origin of each work whose report is shown (none for a work without one), for the
    // report's small map, shown beside the report while the report panel is; may be empty.
    std::function<void(const std::optional<SerializableUtmObject>&)> reportOrigin;

    void ShowModal() override;
    void OnItemClicked(FileItem& item) override;

    // The report of a work: its worked area, and its field boundaries one per line.
    static std::string AreaReport(const WorkData& work);
    static std::string BoundariesReport(const WorkData& work);

    void ShowRenamePanel();
    void OnRenameNameChanged(const std::string& name);
    void Rename();
    void ShowRemovePanel();
    void Remove();
    void HidePanels();

    // IArchiveDialog.
    void Open() override;
    void SelectFileItem(const std::string& path) override;

    engine::Button* renameButton = nullptr;
    engine::Button* removeButton = nullptr;
    engine::Panel* reportPanel = nullptr;
    engine::Text* areaText = nullptr;
    engine::Text* boundariesText = nullptr;
    engine::Panel* renamePanel = nullptr;
    engine::InputField* renameInput = nullptr;
    std::unique_ptr<NameReason> renameReason;
    engine::Button* renameAcceptButton = nullptr;
    engine::Panel* removePanel = nullptr;
    engine::Text* removePathText = nullptr;

private:
    void Reload();
    void ShowReport(const FileItem& item);
};

} // namespace tarvisk
