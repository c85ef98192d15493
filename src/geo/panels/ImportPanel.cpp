/*
 * Shows geodata files as a tree of file, layer and object rows, draws the objects on the map, and
 * takes a chosen object over into the work as a point, guidance line, field boundary or exclusion
 * area. Picked files pass from the picker through GeoFileManager to OnFileBrowseSuccess and
 * BuildObjects, which fill geoItems; the list rows are rebuilt from that tree and tied to it by
 * guid. The raw pointers prevSelectedItem and importedItem point into geoItems, so they have to be
 * cleared before the items they name are erased. The import window follows one cycle:
 * OnImportClick sets it up, each edit runs CheckImport, and OnImportAccept hands the shape to its
 * target or keeps the window open with a reason.
 */
#include "geo/panels/ImportPanel.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/ExcludeManager.h"
#include "field/PointsManager.h"
#include "geo/GeoFileManager.h"
#include "geo/GeoObjectFactory.h"
#include "geo/panels/AttributeList.h"
#include "guidance/PathManager.h"
#include "guidance/Utils.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "ui/RibbonButton.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarvisk {

namespace {

// An empty text counts as blank too, because all_of is true for an empty range. The cast matters
// for names with non-ASCII bytes: isspace is undefined for a negative char.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// A translated pattern with "{0}" standing for the file's name.
std::string FileMessage(const char* identifier, const char* builtIn, const std::string& fileName) {
    std::string text = LangResolver::TranslateIfAny(identifier, builtIn);
    // Only the first "{0}" is replaced, and a pattern without one is returned unchanged. With
    // "a.kml", the pattern "{0} was not found" gives "a.kml was not found"; 3 is the length of the
    // placeholder.
    if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, fileName);
    return text;
}

// Takes the colour by value, so an item's stored colour keeps its own alpha while its drawing is
// dimmed or highlighted.
engine::Color WithAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

// The manager is held by shared_ptr so that OnAddFile can give the picker a weak reference to it.
// The controls are kept as plain pointers that OnDestroy clears; the list and the attribute window
// are owned here.
ImportPanel::ImportPanel(engine::Control& parent) : fileManager(std::make_shared<GeoFileManager>()) {
    panel = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*panel, "TitleText", "geo_import_title", "Import");
    auto& tree = panel->Add<engine::ScrollList>("List");
    geoList = std::make_unique<SimpleList>(tree.content(), visibleIcon, colorIcon);
    geoList->SetHandler(this);
    auto& buttons = panel->Add<engine::Panel>("ListTools");
    addFileButton = &DialogControls::AddButton(buttons, "AddFileButton", "geo_import_add_file", "Add file");
    padlockButton = &DialogControls::AddButton(buttons, "PadlockButton", "geo_import_visibility", "Show / hide");
    importButton = &DialogControls::AddButton(buttons, "ImportButton", "geo_import_take_over", "Add to work");
    removeButton = &DialogControls::AddButton(buttons, "RemoveButton", "remove", "Remove");
    fileError = &panel->Add<engine::Text>("FileError");
    auto& close = DialogControls::AddButton(*panel, "CloseButton", "close", "Close");
    addFileButton->onClick.AddListener([this] { OnAddFile(); });
    padlockButton->onClick.AddListener([this] { OnPadlockClick(); });
    importButton->onClick.AddListener([this] { OnImportClick(); });
    removeButton->onClick.AddListener([this] { OnRemove(); });
    close.onClick.AddListener([this] { PanelClose(); });

    importWindow = &DialogControls::AddRoot(parent, windowName);
    LangResolver::AddLabel(*importWindow, "TitleText", "geo_import_window_title", "Add to the work");
    pointPart = &importWindow->Add<engine::Panel>("PointPart");
    LangResolver::AddLabel(*pointPart, "Hint", "geo_import_as_point", "The object becomes a point of the work");
    linePart = &importWindow->Add<engine::Panel>("LinePart");
    LangResolver::AddLabel(*linePart, "Hint", "geo_import_as_line", "The object becomes a guidance line");
    areaPart = &importWindow->Add<engine::Panel>("AreaPart");
    LangResolver::AddLabel(*areaPart, "Hint", "geo_import_as_area", "Make the polygon a");
    auto& types = areaPart->Add<engine::Panel>("AreaTypeButtons");
    outlineButton = &types.Add<engine::Toggle>("OutlineButton");
    LangResolver::AddLabel(*outlineButton, "Label", "geo_import_outline", "Field boundary");
    excludedButton = &types.Add<engine::Toggle>("ExcludedButton");
    LangResolver::AddLabel(*excludedButton, "Label", "geo_import_excluded", "Exclusion area");
    LangResolver::AddLabel(*importWindow, "NameLabel", "geo_import_name", "Name");
    nameInput = &importWindow->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*nameInput, "Placeholder", "geo_import_name", "Name");
    reasonText = &importWindow->Add<engine::Text>("ReasonError");
    auto& windowButtons = importWindow->Add<engine::Panel>("Buttons");
    acceptButton = &DialogControls::AddButton(windowButtons, "AcceptButton", "geo_import_accept", "Add");
    auto& cancel = DialogControls::AddButton(windowButtons, "CancelButton", "cancel", "Cancel");
    // Both listeners ignore the new toggle value and set the pair themselves, so the two toggles
    // act as a radio pair: pressing the one that is already on leaves it on.
    outlineButton->onValueChanged.AddListener([this](bool) { OnImportPolygonTypeOutline(); });
    excludedButton->onValueChanged.AddListener([this](bool) { OnImportPolygonTypeExcluded(); });
    nameInput->onValueChanged.AddListener([this](const std::string& text) { OnImportNameEnter(text); });
    acceptButton->onClick.AddListener([this] { OnImportAccept(); });
    cancel.onClick.AddListener([this] { OnImportCancel(); });

    attributeList = std::make_unique<AttributeList>(parent);
    attributeList->closeButton->onClick.AddListener([this] { OnAttributePanelClose(); });

    // No row is selected yet, so the buttons that act on a row start disabled; this needs the
    // three buttons created above.
    DisableItemButtons();
}

// Defined in this file because the types held by unique_ptr must be complete where they are
// deleted.
ImportPanel::~ImportPanel() = default;

void ImportPanel::OnDestroy() {
    // The drawn objects go with the screen's nodes; only the controls are ours to take down.
    prevSelectedItem = nullptr;
    // Both pointers refer to items inside geoItems and are dropped before the tree is cleared.
    importedItem = nullptr;
    geoItems.clear();
    // The list was built on the content of a control inside the panel, so it is released before
    // the panel is destroyed below.
    geoList.reset();
    if (attributeList) attributeList->Destroy();
    for (engine::Panel** p : {&panel, &importWindow}) {
        if (*p) (*p)->Destroy();
        *p = nullptr;
    }
    // Dropping this reference makes the weak pointer held by a still open file dialog expire.
    fileManager.reset();
}

// Without a displayParent set, drawn objects hang under this behaviour's own node.
engine::Node& ImportPanel::DisplayParent() { return displayParent ? *displayParent : node(); }

// The source is asked on every call, not cached, so a frame that becomes available later is used
// by the next import or redraw. No source counts as no frame.
std::optional<SerializableUtmObject> ImportPanel::Utm() const {
    return utmSource ? utmSource() : std::nullopt;
}

// --- Panel ------------------------------------------------------------------------------------------

void ImportPanel::TogglePanel() {
    if (featureActive)
        PanelClose();
    else
        PanelOpen();
}

void ImportPanel::PanelOpen() {
    if (mainBarButton) {
        // Made on the first opening and then kept; PanelClose only switches it to inactive.
        if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
        ribbon->SetActive();
    }
    importButton->SetVisible(!archiveMode);
    panel->SetVisible(true);
    featureActive = true;
}

void ImportPanel::PanelClose() {
    panel->SetVisible(false);
    // The import window is a root of its own beside the panel, so hiding the panel does not close
    // it.
    OnImportCancel();
    // What stays on the map is drawn dimmed: a highlight belongs to a row chosen in the open panel.
    if (prevSelectedItem || attributeList->IsShown()) OnAttributePanelClose();
    attributeList->Hide();
    if (ribbon) ribbon->SetInactive();
    featureActive = false;
}

// Used whenever the row selection is dropped or the list is rebuilt; OnItemClicked enables the
// buttons again according to the kind of row.
void ImportPanel::DisableItemButtons() {
    removeButton->SetInteractable(false);
    importButton->SetInteractable(false);
    padlockButton->SetInteractable(false);
}

// --- Files ------------------------------------------------------------------------------------------

void ImportPanel::OnAddFile() {
    engine::IFilePicker* picker = filePicker;
    // A picker set on the panel goes before the engine's service, which is looked up at each
    // click.
    if (!picker && node().scene().engine()) picker = node().scene().engine()->services.filePicker;
    if (!picker) {
        engine::Log::Warning("ImportPanel: no file picker");
        return;
    }
    // The manager copies the picked files into a scratch folder of its own and removes it after the
    // import; the dialog may answer after this panel has gone, and then nothing happens.
    fileManager->externalOnSuccess = [this](const std::vector<std::string>& paths) { OnFileBrowseSuccess(paths); };
    picker->ShowLoadDialog(
        GeoFileManager::LoadDialogOptions(),
        [manager = std::weak_ptr<GeoFileManager>(fileManager)](const std::vector<std::string>& paths) {
            // This callback does not hold the panel itself. After OnDestroy has released the
            // manager, lock() yields null and the answer is dropped before externalOnSuccess could
            // use its captured panel pointer.
            if (auto alive = manager.lock()) alive->OnSuccess(paths);
        },
        {});
}

// Each file is handled on its own: one that fails adds a message and the loop goes on with the
// next. The list is rebuilt once at the end, and the messages are shown together, one per line.
void ImportPanel::OnFileBrowseSuccess(const std::vector<std::string>& paths) {
    lastCopies = paths;
    std::vector<std::string> messages;
    for (const std::string& path : paths) {
        const std::string name = std::filesystem::path(path).filename().string();
        std::optional<GeoFile> file;
        try {
            file = GeoFileManager::LoadFile(path);
        } catch (const std::exception& e) {
            // Importers read a file whole or not at all: nothing of it is kept.
            engine::Log::Warning(std::string("ImportPanel: not imported: ") + e.what());
            messages.push_back(FileMessage("geo_import_unreadable", "{0} cannot be read:", name) + " " + e.what());
            continue;
        }
        if (!file) {
            messages.push_back(FileMessage("geo_import_missing", "{0} was not found", name));
            continue;
        }
        // Drawing needs the work's frame. The test comes after loading, so an unreadable or absent
        // file is reported as such even when there is no frame.
        if (!Utm()) {
            engine::Log::Warning("ImportPanel: not imported, the work has no frame yet: " + name);
            messages.push_back(FileMessage("geo_import_no_frame",
                                           "{0} was not imported: the work has no position yet; wait for the receiver",
                                           name));
            continue;
        }
        for (const Layer& layer : file->Layers)
            for (const std::string& note : layer.Notes) engine::Log::Info("ImportPanel: " + layer.Name + ": " + note);
        // BuildObjects can return without adding a file item. The count taken before it keeps the
        // check below from looking at the previous file's item.
        const std::size_t before = geoItems.size();
        BuildObjects(*file);
        bool drawnAny = false;
        if (geoItems.size() > before)
            for (const GeoItem& layer : geoItems.back().children) drawnAny = drawnAny || !layer.children.empty();
        // Such a file still gets its row in the tree, so the driver can see it and remove it; the
        // message explains why the map shows nothing.
        if (!drawnAny)
            messages.push_back(FileMessage("geo_import_nothing", "{0} holds nothing that can be shown", name));
    }
    // Rebuilding gives every row a new guid, including those of files imported earlier; the
    // refresh after it restores the visibility marks and the folded state from the items.
    RegenerateList(geoItems);
    RefreshListElementsRecursively(geoItems, true);
    std::string text;
    for (const std::string& m : messages) text += (text.empty() ? "" : "\n") + m;
    DialogControls::ShowData(*fileError, text);
    fileError->SetVisible(!text.empty());
    DisableItemButtons();
}

// Builds one subtree per file: the file at level 0, its layers at level 1, the drawn parts at
// level 2. The subtree is completed locally and moved into geoItems at the end. Without a frame
// nothing is added.
void ImportPanel::BuildObjects(const GeoFile& geoFile) {
    const std::optional<SerializableUtmObject> utm = Utm();
    if (!utm) return;
    GeoItem fileItem;
    fileItem.text = std::filesystem::path(geoFile.FilePath).filename().string();
    fileItem.level = 0;
    for (const Layer& layer : geoFile.Layers) {
        GeoItem layerItem;
        layerItem.level = 1;
        layerItem.text = layer.Name;
        // The counter runs on across layers and files, so a second file continues the colour
        // sequence instead of starting it again.
        layerItem.color = Utils::GenerateColor(colorId);
        ++colorId;
        // The file takes the colour of its first layer; later layers leave it as it is, since
        // children is no longer empty.
        fileItem.color = fileItem.children.empty() ? layerItem.color : fileItem.color;
        int number = 0;
        for (const Feature& feature : layer.Features) {
            // Counted before anything is skipped, so the number is the feature's position in its
            // layer. If the second of three features cannot be drawn, the rows carry 1 and 3.
            ++number;
            // A multi-part record is drawn part by part, each its own object named after the record.
            const std::vector<Feature> parts = GeoObjectFactory::SingleParts(feature);
            int partNumber = 0;
            for (const Feature& part : parts) {
                ++partNumber;
                const auto type = GeoObjectFactory::TypeOf(part.Geometry.type);
                if (!type) continue;
                std::string id = std::to_string(number);
                // A part number is added only when the record really has several parts: feature 3
                // with two parts gives "3.1" and "3.2", with one part just "3".
                if (parts.size() > 1) id.append(1, '.').append(std::to_string(partNumber));
                std::optional<GeoObject> object = GeoObjectFactory::GenerateObject(
                    &part, *type, utm, id, DisplayParent(), layerItem.color, this);
                if (!object) continue;
                GeoItem objectItem;
                objectItem.level = 2;
                objectItem.text = object->Name;
                objectItem.type = *type;
                objectItem.color = layerItem.color;
                // The single part is kept with its attributes, not the whole record: Draw makes
                // the object again from it after hiding, and PrintAttributes reads it.
                objectItem.feature = part;
                objectItem.geoObject = std::move(object);
                layerItem.children.push_back(std::move(objectItem));
            }
        }
        fileItem.children.push_back(std::move(layerItem));
    }
    geoItems.push_back(std::move(fileItem));
}

// Only whole files can be removed. The search covers the top level of the tree alone, so a
// selected layer or object row finds nothing and the method returns.
void ImportPanel::OnRemove() {
    const Guid selected = geoList->GetSelectedItemGuid();
    const auto it = std::find_if(geoItems.begin(), geoItems.end(),
                                 [&](const GeoItem& item) { return item.listGuid == selected; });
    if (it == geoItems.end()) return;
    // The window, the attribute list and the highlight may all belong to an object of this file,
    // so they are let go before the erase leaves their pointers dangling.
    OnImportCancel();
    attributeList->Hide();
    prevSelectedItem = nullptr;
    // Erasing an item does not take its drawing off the map; hiding the whole subtree first
    // destroys the drawn objects.
    SetObjectVisabilityRecursively(*it, false);
    geoItems.erase(it);
    RegenerateList(geoItems);
    RefreshListElementsRecursively(geoItems, true);
    DisableItemButtons();
}

// --- Tree -------------------------------------------------------------------------------------------

void ImportPanel::RegenerateList(std::vector<GeoItem>& items) {
    // The guids stored in the items refer to the old rows from here until AddToListRecursively has
    // replaced them.
    geoList->ClearList();
    for (GeoItem& item : items) AddToListRecursively(item, 0);
}

// Walks parent first, so each item's rows follow directly below it, one indent step deeper.
// Folding and the visibility mark are not set here; RefreshListElementsRecursively has to follow.
void ImportPanel::AddToListRecursively(GeoItem& item, std::int32_t indent) {
    item.listGuid = geoList->AddToList(SimpleList::ListEntry{item.text, indent});
    if (SimpleListItem* row = geoList->FindItem(item.listGuid)) {
        // The second mark is the swatch of the item's colour; a file row has none.
        geoList->MarkItem(item.listGuid, 1, !IsItemAFile(item));
        if (row->itemIcon2) row->itemIcon2->SetColor(WithAlpha(item.color, 1.0f));
    }
    for (GeoItem& child : item.children) AddToListRecursively(child, indent + 1);
}

// Copies the state of the items to their rows without changing the items. A row shows only if all
// its ancestors are expanded: under a folded file, an expanded layer is passed false and so are
// its objects, yet the layer's own expand flag survives for when the file is opened again.
void ImportPanel::RefreshListElementsRecursively(std::vector<GeoItem>& items, bool showOnList) {
    for (GeoItem& item : items) {
        geoList->SetItemVisability(item.listGuid, showOnList);
        geoList->MarkItem(item.listGuid, 0, item.visible);
        if (!item.children.empty()) {
            geoList->SetItemFrontIcon(item.listGuid,
                                      std::string(item.expand ? ICON_FOLDER_OPEN : ICON_FOLDER_CLOSED));
            RefreshListElementsRecursively(item.children, showOnList && item.expand);
        } else {
            geoList->SetItemFrontIcon(item.listGuid, std::nullopt);
        }
    }
}

// Searches depth first. The pointer leads into the vectors themselves and holds only until the
// tree is changed.
ImportPanel::GeoItem* ImportPanel::FindGeoItemByGuid(std::vector<GeoItem>& items, const Guid& guid) {
    // The empty guid is "no row": it names no item, not even one not listed yet.
    if (guid.IsEmpty()) return nullptr;
    for (GeoItem& item : items) {
        if (item.listGuid == guid) return &item;
        if (GeoItem* found = FindGeoItemByGuid(item.children, guid)) return found;
    }
    return nullptr;
}

// Compares the address of the drawn object, so hidden items, which have no geoObject, cannot
// match.
ImportPanel::GeoItem* ImportPanel::FindeGeoItemByGeometryObject(std::vector<GeoItem>& items,
                                                                const IGeometryObject* obj) {
    if (!obj) return nullptr;
    for (GeoItem& item : items) {
        if (item.geoObject && item.geoObject->Object == obj) return &item;
        if (GeoItem* found = FindeGeoItemByGeometryObject(item.children, obj)) return found;
    }
    return nullptr;
}

// Gives the visible rows as text, with two spaces per indent step: a row whose content is shifted
// by two margins gets four spaces before its text.
std::vector<std::string> ImportPanel::ShownRows() const {
    std::vector<std::string> rows;
    for (const auto& row : geoList->itemsList)
        if (row->root && row->root->IsVisible())
            rows.push_back(std::string(static_cast<std::size_t>(row->contentHolder->localPosition().x /
                                                                 SimpleListItem::marginIndent) *
                                           2,
                                       ' ') +
                           row->GetText());
    return rows;
}

void ImportPanel::OnItemClicked(SimpleList&, SimpleListItem& row) {
    GeoItem* item = FindGeoItemByGuid(geoItems, row.GetGuid());
    if (!item) return;
    // Remove is for file rows and import for objects that are drawn at the moment; a hidden object
    // has no geoObject and cannot be imported until it is shown.
    removeButton->SetInteractable(IsItemAFile(*item));
    importButton->SetInteractable(IsItemAnObject(*item) && item->geoObject.has_value());
    padlockButton->SetInteractable(true);
    bool selected = row.GetSelectionState();
    if (!item->children.empty()) {
        item->expand = !item->expand;
        // A click on a folder row always leaves it selected, even one that would have deselected
        // it, so folding and unfolding keep the buttons tied to that row.
        row.SetSelectionState(true);
        selected = true;
        RefreshListElementsRecursively(geoItems, true);
    }
    GeoItem* selection = nullptr;
    if (item->geoObject && selected) {
        PrintAttributes(*item);
        selection = item;
    } else {
        attributeList->Hide();
    }
    // A null selection, from a folder, a hidden object or a deselected row, only dims the object
    // highlighted before.
    ManageItemOpacity(selection);
}

// Moves the highlight: the previous object goes back to dimmedAlpha, then the new one gets full
// alpha and is remembered. Dimming comes first, so passing the same item twice leaves it
// highlighted. Null, or an item that is not drawn, ends with no highlight.
void ImportPanel::ManageItemOpacity(GeoItem* nowSelectedItem) {
    if (prevSelectedItem && prevSelectedItem->geoObject)
        GeoFileManager::SetGeoObjectColor(&*prevSelectedItem->geoObject,
                                          WithAlpha(prevSelectedItem->color, dimmedAlpha));
    prevSelectedItem = nullptr;
    if (nowSelectedItem && nowSelectedItem->geoObject) {
        GeoFileManager::SetGeoObjectColor(&*nowSelectedItem->geoObject, WithAlpha(nowSelectedItem->color, 1.0f));
        prevSelectedItem = nowSelectedItem;
    }
}

void ImportPanel::PrintAttributes(const GeoItem& item) {
    attributeList->Clear();
    attributeList->Show();
    if (!item.feature) return;
    // An attribute without a displayable value is still listed, with "-" in its place.
    for (const auto& [key, value] : item.feature->Attributes.Entries())
        attributeList->AddNewItem(key, value.Display().value_or("-"));
}

void ImportPanel::HandleGeometryObjectClick(IGeometryObject& obj) {
    GeoItem* item = FindeGeoItemByGeometryObject(geoItems, &obj);
    // A click on the object whose row is already selected is ignored, so it does not select the
    // row a second time.
    if (!item || geoList->GetSelectedItemGuid() == item->listGuid) return;
    geoList->SelectItem(item->listGuid);
}

void ImportPanel::OnPadlockClick() {
    GeoItem* item = FindGeoItemByGuid(geoItems, geoList->GetSelectedItemGuid());
    if (!item) return;
    // The import window works on a drawn object: one that is hidden now cannot be taken over.
    if (importedItem) OnImportCancel();
    // The highlight is released while its object still exists, since the next step may destroy it.
    if (prevSelectedItem) ManageItemOpacity(nullptr);
    // The new state comes from the clicked item alone and is applied to everything below it. A
    // visible layer with one hidden object is hidden whole by the first click and shown whole by
    // the second.
    SetObjectVisabilityRecursively(*item, !item->visible);
    RefreshListElementsRecursively(geoItems, true);
    // Draw makes objects dimmed, so one that has just been shown again is highlighted here as the
    // selected row. For a hidden object or a folder this does nothing more than leave no
    // highlight.
    ManageItemOpacity(item);
    importButton->SetInteractable(IsItemAnObject(*item) && item->geoObject.has_value());
    if (!item->geoObject) attributeList->Hide();
}

bool ImportPanel::Draw(GeoItem& item) {
    if (!item.feature) return false;
    std::optional<GeoObject> object = GeoObjectFactory::GenerateObject(
        &*item.feature, item.type, Utm(), item.text.substr(item.text.find('#') + 1), DisplayParent(),
        WithAlpha(item.color, dimmedAlpha), this);
    if (!object) return false;
    item.geoObject = std::move(object);
    return true;
}

// Sets the flag on the item and everything below it. Hiding destroys the drawn object and showing
// makes a new one, so pointers to a geometry object do not outlast a hide. An object already drawn
// is not drawn twice.
void ImportPanel::SetObjectVisabilityRecursively(GeoItem& item, bool visability) {
    item.visible = visability;
    if (!visability) {
        // The highlight must not stay on an item whose drawing is about to go.
        if (prevSelectedItem == &item) prevSelectedItem = nullptr;
        if (item.geoObject) GeoFileManager::DestroyGeoObject(&*item.geoObject);
        item.geoObject.reset();
    } else if (IsItemAnObject(item) && !item.geoObject && Utm()) {
        Draw(item);
    }
    for (GeoItem& child : item.children) SetObjectVisabilityRecursively(child, visability);
}

// Closing the attributes also gives up the selection they belong to: highlight, selected row and
// row buttons go together.
void ImportPanel::OnAttributePanelClose() {
    attributeList->Hide();
    ManageItemOpacity(nullptr);
    geoList->SelectItem(Guid::Empty());
    DisableItemButtons();
}

// --- Taking an object over --------------------------------------------------------------------------

void ImportPanel::OnImportClick() {
    GeoItem* item = FindGeoItemByGuid(geoItems, geoList->GetSelectedItemGuid());
    // The mode is tested here as well, because PanelOpen hides the button only at the moment of
    // opening.
    if (archiveMode || !item || !IsItemAnObject(*item) || !item->geoObject) return;
    importedItem = item;
    // A polygon has no preselected kind, so CheckImport answers noAreaType until the driver picks
    // one. For points and lines the value stays none.
    importAreaType = ImportAreaType::none;
    pointPart->SetVisible(item->type == GeoObjectType::Point);
    linePart->SetVisible(item->type == GeoObjectType::LineString);
    areaPart->SetVisible(item->type == GeoObjectType::Polygon);
    // Set without notifying: the toggle listeners ignore the value, so a notification for "off"
    // would choose an area type.
    outlineButton->SetIsOnWithoutNotify(false);
    excludedButton->SetIsOnWithoutNotify(false);
    // Boundaries are offered greyed until the screen can make them.
    outlineButton->SetInteractable(boundaries.Available());
    nameInput->SetTextWithoutNotify({});
    madeProblem = Problem::none;
    importWindow->SetVisible(true);
    // Comes last because the check reads the item, the area type, the name and madeProblem, all
    // reset above.
    UpdateAcceptButton();
}

void ImportPanel::OnImportPolygonTypeOutline() {
    outlineButton->SetIsOnWithoutNotify(true);
    excludedButton->SetIsOnWithoutNotify(false);
    importAreaType = ImportAreaType::outline;
    // The failure belonged to the previous choice; clearing it lets the driver try again with the
    // new one.
    madeProblem = Problem::none;
    UpdateAcceptButton();
}

void ImportPanel::OnImportPolygonTypeExcluded() {
    outlineButton->SetIsOnWithoutNotify(false);
    excludedButton->SetIsOnWithoutNotify(true);
    importAreaType = ImportAreaType::excluded;
    madeProblem = Problem::none;
    UpdateAcceptButton();
}

// The text is not needed here, as CheckImport reads the input field itself. Any edit clears the
// last failure, so acceptance can be tried again.
void ImportPanel::OnImportNameEnter(const std::string&) {
    madeProblem = Problem::none;
    UpdateAcceptButton();
}

// Gives the names already used by the target of this import. The known flag separates a target
// that is not available from one that has no names yet, as both return an empty list.
std::vector<std::string> ImportPanel::TargetNames(bool& known) const {
    known = false;
    if (!importedItem) return {};
    switch (importedItem->type) {
    case GeoObjectType::Point:
        known = pointsManager != nullptr;
        return pointsManager ? pointsManager->GetAllNames() : std::vector<std::string>{};
    case GeoObjectType::LineString:
        known = pathManager != nullptr;
        return pathManager ? pathManager->GetAllNames() : std::vector<std::string>{};
    case GeoObjectType::Polygon:
        if (importAreaType == ImportAreaType::outline) {
            known = boundaries.Available();
            return known ? boundaries.names() : std::vector<std::string>{};
        }
        if (importAreaType == ImportAreaType::excluded) {
            known = excludeManager != nullptr;
            return excludeManager ? excludeManager->GetAllNames() : std::vector<std::string>{};
        }
        return {};
    }
    return {};
}

// Returns the first obstacle in a fixed order: no item, no area type, no target, blank name, taken
// name, and last the failure of the previous attempt. With madeProblem at the end, accepting stays
// blocked after a failure until the name or type is changed.
ImportPanel::Problem ImportPanel::CheckImport() const {
    if (!importedItem) return Problem::notMade;
    if (importedItem->type == GeoObjectType::Polygon && importAreaType == ImportAreaType::none)
        return Problem::noAreaType;
    bool known = false;
    const std::vector<std::string> names = TargetNames(known);
    if (!known) return importAreaType == ImportAreaType::outline ? Problem::noBoundaries : Problem::notMade;
    const std::string& name = nameInput->text();
    if (Blank(name)) return Problem::nameEmpty;
    // Names are compared exactly, so "North" and "north" count as different, and so do names that
    // differ only in spaces at the ends.
    if (std::find(names.begin(), names.end(), name) != names.end()) return Problem::nameTaken;
    return madeProblem;
}

void ImportPanel::UpdateAcceptButton() {
    const Problem problem = CheckImport();
    ShowReason(problem);
    acceptButton->SetInteractable(problem == Problem::none);
}

bool ImportPanel::OnImportAccept() {
    // Checked again at the click, since the target's names may have changed after the button was
    // last updated. Passing CheckImport also means that the manager for this type is set, which
    // the branches below rely on when they use it without a test.
    if (!importWindow->IsVisible() || CheckImport() != Problem::none || !importedItem || !importedItem->geoObject) {
        UpdateAcceptButton();
        return false;
    }
    const std::string name = nameInput->text();
    const std::vector<std::vector<Vector3>> rings = GeoObjectFactory::WorldRings(*importedItem->geoObject);
    // Stays the answer if the object yields no ring or an empty first one, so the calls to front()
    // below always have an element.
    Problem result = Problem::notMade;
    if (!rings.empty() && !rings.front().empty()) {
        switch (importedItem->type) {
        case GeoObjectType::Point: {
            const auto error = pointsManager->AddPoint(name, rings.front().front());
            // Every error other than nameTaken is reported as notFinite; a new PointError value
            // would need its own branch here.
            result = error == PointsManager::PointError::none        ? Problem::none
                     : error == PointsManager::PointError::nameTaken ? Problem::nameTaken
                                                                     : Problem::notFinite;
            break;
        }
        case GeoObjectType::LineString: {
            const auto error = pathManager->CreateReferenceLine(rings.front(), name);
            result = error == PathManager::LineError::none           ? Problem::none
                     : error == PathManager::LineError::tooFewPoints ? Problem::tooFewPoints
                     : error == PathManager::LineError::notFinite    ? Problem::notFinite
                     : error == PathManager::LineError::tooFar       ? Problem::tooFar
                                                                     : Problem::notMade;
            break;
        }
        case GeoObjectType::Polygon:
            if (importAreaType == ImportAreaType::outline) {
                std::vector<Vector3> outer = rings.front();
                // The boundary is handed over as a closed ring: corners A, B, C become A, B, C, A,
                // while a ring that already ends in A is left alone. Only the outer ring is
                // treated so; the holes go as they are.
                if (outer.front() != outer.back()) outer.push_back(outer.front());
                const std::vector<std::vector<Vector3>> holes(rings.begin() + 1, rings.end());
                // A bool is all that comes back, so a refused boundary can show only the general
                // reason.
                result = boundaries.add(name, outer, holes) ? Problem::none : Problem::notMade;
            } else {
                // Unlike the boundary, the exclusion area gets all rings in one list, the outer
                // one first.
                const auto error = excludeManager->AddArea(rings, name);
                result = error == ExcludeManager::OutlineError::none           ? Problem::none
                         : error == ExcludeManager::OutlineError::tooFewPoints ? Problem::tooFewPoints
                         : error == ExcludeManager::OutlineError::notFinite    ? Problem::notFinite
                                                                               : Problem::notMade;
            }
            break;
        }
    }
    if (result != Problem::none) {
        // The window stays with the reason; the target kept nothing.
        madeProblem = result;
        UpdateAcceptButton();
        return false;
    }
    // Logged before OnImportCancel, which sets importedItem to null. The object itself stays in
    // the tree and on the map.
    engine::Log::Info("ImportPanel: added '" + name + "' from " + importedItem->text);
    OnImportCancel();
    return true;
}

// The common way out of the import window, used after success as well as on cancel, panel close,
// removal and hiding. It returns every field of the window to its starting state and does not
// touch the tree or the drawn object.
void ImportPanel::OnImportCancel() {
    importWindow->SetVisible(false);
    importedItem = nullptr;
    importAreaType = ImportAreaType::none;
    nameInput->SetTextWithoutNotify({});
    outlineButton->SetIsOnWithoutNotify(false);
    excludedButton->SetIsOnWithoutNotify(false);
    madeProblem = Problem::none;
}

// --- Texts --------------------------------------------------------------------------------------------

void ImportPanel::ShowReason(Problem problem) {
    if (problem == Problem::none)
        DialogControls::ShowData(*reasonText, {});
    else
        DialogControls::ShowTranslated(*reasonText, Identifier(problem), BuiltInText(problem));
}

// A new Problem needs a case both here and in BuiltInText; without one it falls through to the
// empty string at the end and the driver sees no reason.
const char* ImportPanel::Identifier(Problem problem) {
    switch (problem) {
    case Problem::none: return "";
    case Problem::noAreaType: return "geo_import_no_area_type";
    case Problem::noBoundaries: return "geo_import_no_boundaries";
    case Problem::nameEmpty: return "geo_import_name_empty";
    case Problem::nameTaken: return "geo_import_name_taken";
    case Problem::tooFewPoints: return "geo_import_too_few_points";
    case Problem::notFinite: return "geo_import_not_finite";
    case Problem::tooFar: return "geo_import_too_far";
    case Problem::notMade: return "geo_import_not_made";
    }
    return "";
}

// The English wording that ShowReason passes along with the identifier; the two switches must stay
// matched case by case.
const char* ImportPanel::BuiltInText(Problem problem) {
    switch (problem) {
    case Problem::none: return "";
    case Problem::noAreaType: return "Choose field boundary or exclusion area";
    case Problem::noBoundaries: return "Field boundaries cannot be added on this screen yet";
    case Problem::nameEmpty: return "Enter a name";
    case Problem::nameTaken: return "This name is already used";
    case Problem::tooFewPoints: return "The object has too few different points";
    case Problem::notFinite: return "The object has a point that is not a number";
    case Problem::tooFar: return "The object lies too far from the work's origin";
    case Problem::notMade: return "The object cannot be added to the work";
    }
    return "";
}

}  // namespace tarvisk
