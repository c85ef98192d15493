/*
 * Adds a report, renaming and removal to the open-work dialog it extends. A click on a row stores
 * it in selectedItem, sets which buttons can be used and reads the work from the store for the
 * report. Renaming and removal each go through their own panel, then change the store and call
 * Reload, which makes the list build new rows. A row pointer held from before a reload is dead
 * after it, so sub-paths are copied out first and selectedItem stays null until the next click.
 */
#include "storage/panels/ArchiveModal.h"

#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "storage/panels/FileList.h"
#include "storage/panels/NameReason.h"
#include "storage/WorkData.h"
#include "storage/WorkStorage.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace tarvisk {

namespace {

constexpr double squareMetresPerHectare = 10000.0;

// The result has three decimals and a decimal point whatever the locale: 25500 square metres are
// 2.55 and give "2.550". The buffer has room for the largest double written out in full, about 300
// digits before the point; a failed conversion gives an empty string.
std::string Hectares(double squareMetres) {
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, squareMetres / squareMetresPerHectare,
                                            std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(text, end) : std::string();
}

engine::Panel& AddPanel(engine::Control& parent, const char* name) {
    auto& panel = parent.Add<engine::Panel>(name);
    panel.SetRaycastTarget(true);
    panel.SetVisible(false);
    return panel;
}

} // namespace

ArchiveModal::ArchiveModal(engine::Control& parent, const WorkStorage& storage, Settings& settings)
    : OpenWorkModal(parent, rootName, "archive_title", "Archive", storage, settings) {
    doubleClickArchiveMode = true;
    acceptButton->SetVisible(false);
    renameButton = &DialogControls::AddButton(*root, "RenameButton", "rename", "Rename");
    renameButton->onClick.AddListener([this] { ShowRenamePanel(); });
    renameButton->SetInteractable(false);
    removeButton = &DialogControls::AddButton(*root, "RemoveButton", "remove", "Remove");
    removeButton->onClick.AddListener([this] { ShowRemovePanel(); });
    removeButton->SetInteractable(false);

    reportPanel = &root->Add<engine::Panel>("ReportPanel");
    reportPanel->SetVisible(false);
    LangResolver::AddLabel(*reportPanel, "AreaLabel", "archive_worked_area", "Worked area");
    areaText = &reportPanel->Add<engine::Text>("AreaText");
    LangResolver::AddLabel(*reportPanel, "BoundariesLabel", "archive_boundaries", "Field boundaries");
    boundariesText = &reportPanel->Add<engine::Text>("BoundariesText");

    renamePanel = &AddPanel(*root, "RenamePanel");
    LangResolver::AddLabel(*renamePanel, "TitleText", "rename_title", "New name");
    renameInput = &renamePanel->Add<engine::InputField>("NameInput");
    // The handler uses renameReason and renameAcceptButton, which are made just below, so the
    // field's text must not change with a notification before they exist.
    renameInput->onValueChanged.AddListener([this](const std::string& name) { OnRenameNameChanged(name); });
    renameReason = std::make_unique<NameReason>(*renamePanel);
    renameAcceptButton = &DialogControls::AddButton(*renamePanel, "AcceptButton", "rename", "Rename");
    renameAcceptButton->onClick.AddListener([this] { Rename(); });
    auto& renameCloseButton = DialogControls::AddButton(*renamePanel, "CloseButton", "cancel", "Cancel");
    renameCloseButton.onClick.AddListener([this] { HidePanels(); });

    removePanel = &AddPanel(*root, "RemovePanel");
    LangResolver::AddLabel(*removePanel, "QuestionText", "remove_question", "Remove this for good?");
    removePathText = &removePanel->Add<engine::Text>("PathText");
    DialogControls::AddButton(*removePanel, "YesButton", "yes", "Yes").onClick.AddListener([this] { Remove(); });
    DialogControls::AddButton(*removePanel, "NoButton", "no", "No").onClick.AddListener([this] { HidePanels(); });
}

// Defined here, where NameReason is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
ArchiveModal::~ArchiveModal() = default;

// A work without a cultivation list, or with an empty one, gives "0.000 ha"; areas of 25000 and
// 5500 give "3.050 ha".
std::string ArchiveModal::AreaReport(const WorkData& work) {
    double total = 0.0;
    if (work.cultivationList)
        for (const SerializableCultivationObject& cultivation : *work.cultivationList) total += cultivation.totalArea;
    return Hectares(total) + " ha";
}

// The last line ends in a comma and a line break like the others, and a boundary without a name
// leaves its place blank. No boundaries give an empty string.
std::string ArchiveModal::BoundariesReport(const WorkData& work) {
    std::string lines;
    if (work.areaObjectList)
        for (const SerializableAreaObject& area : *work.areaObjectList)
            lines += "- " + area.name.value_or("") + ":   " + Hectares(area.area2DValue) + " ha,\r\n";
    return lines;
}

// The choice is cleared after the base call, so a row chosen during that call does not stay
// chosen.
void ArchiveModal::ShowModal() {
    HidePanels();
    OpenWorkModal::ShowModal();
    selectedItem = nullptr;
    renameButton->SetInteractable(false);
    removeButton->SetInteractable(false);
    reportPanel->SetVisible(false);
}

void ArchiveModal::Open() { ShowModal(); }

void ArchiveModal::SelectFileItem(const std::string& path) { files->SelectFileItem(path); }

// ReloadList destroys the row selectedItem points to, so the pointer is cleared first. The buttons
// are left to the callers.
void ArchiveModal::Reload() {
    selectedItem = nullptr;
    chosenName.reset();
    files->ReloadList(FileType::both);
}

void ArchiveModal::OnItemClicked(FileItem& item) {
    OpenWorkModal::OnItemClicked(item);
    selectedItem = &item;
    renameButton->SetInteractable(!item.isDamagedCopy);
    removeButton->SetInteractable(true);
    ShowReport(item);
}

void ArchiveModal::ShowReport(const FileItem& item) {
    std::optional<WorkData> work;
    // Folders and damaged copies are not read at all. An empty work file loads as nothing, so a
    // work created without a template shows no report.
    if (item.IsWork()) work = storage.Load(item.subPath);
    if (!work) {
        reportPanel->SetVisible(false);
        return;
    }
    areaText->SetText(AreaReport(*work));
    boundariesText->SetText(BoundariesReport(*work));
    reportPanel->SetVisible(true);
    if (reportOrigin) reportOrigin(work->utmObject);
}

// ShowRenamePanel and ShowRemovePanel both call this first, so that opening one panel closes the
// other.
void ArchiveModal::HidePanels() {
    renamePanel->SetVisible(false);
    removePanel->SetVisible(false);
}

void ArchiveModal::ShowRenamePanel() {
    if (!selectedItem || selectedItem->isDamagedCopy) return;
    HidePanels();
    renameInput->SetTextWithoutNotify(selectedItem->name);
    // The text was set without notifying, so the check is run by hand; it sets the reason and the
    // accept button for the starting name.
    OnRenameNameChanged(selectedItem->name);
    renamePanel->SetVisible(true);
}

void ArchiveModal::OnRenameNameChanged(const std::string& name) {
    const bool accepted = selectedItem && renameReason->Show(storage.CheckRename(selectedItem->subPath, name));
    renameAcceptButton->SetInteractable(accepted);
}

void ArchiveModal::Rename() {
    if (!selectedItem || selectedItem->isDamagedCopy) return;
    // Copied because Reload destroys the row before these values are last used.
    const std::string oldSubPath = selectedItem->subPath;
    const bool isDirectory = selectedItem->isDirectory;
    const std::string newName = renameInput->text();
    HidePanels();
    // A refused or failed rename is only logged, so the steps below run either way and the list
    // shows what the store then holds.
    storage.RenamingFileOrDirectory(oldSubPath, newName);
    Reload();
    // These come before the selection below, because a click on the renamed row enables the
    // buttons again.
    renameButton->SetInteractable(false);
    removeButton->SetInteractable(false);
    // The entry's new sub-path; a file takes the name the store gives a work file.
    const std::string folder = std::filesystem::path(oldSubPath).parent_path().generic_string();
    std::string newSubPath = WorkStorage::PathJoin(folder, newName);
    // Farm/North.twd renamed to South is joined as Farm/South and becomes Farm/South.twd here; a
    // folder's path is used as joined.
    if (!isDirectory)
        newSubPath = storage.WorkFilePath(newSubPath).lexically_relative(storage.DataPath()).generic_string();
    files->SelectFileItem(newSubPath);
}

void ArchiveModal::ShowRemovePanel() {
    if (!selectedItem) return;
    HidePanels();
    DialogControls::ShowData(*removePathText, selectedItem->subPath);
    removePanel->SetVisible(true);
}

void ArchiveModal::Remove() {
    if (!selectedItem) return;
    const std::string subPath = selectedItem->subPath;
    HidePanels();
    storage.RemoveFileOrDirectory(subPath);
    Reload();
    // Nothing is chosen after the reload, so renaming goes too.
    renameButton->SetInteractable(false);
    removeButton->SetInteractable(false);
    // Unlike after a rename, no row is selected again, so no later click would replace the removed
    // work's report.
    reportPanel->SetVisible(false);
}

} // namespace tarvisk
