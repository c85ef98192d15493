#include "settings/SettingsSerializer.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfFile.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfWriter.h"

#include <map>
#include <optional>
#include <string>

namespace tarvisk {

using engine::NrbfArray;
using engine::NrbfClass;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfPrimitiveType;
using engine::NrbfTypeInfo;
using engine::NrbfValue;

namespace {

// The member types, made per call rather than as globals: settings may be written while other
// globals are still being initialised.
struct Types {
    const std::string library{SettingsSerializer::kRecordLibrary};
    const NrbfTypeInfo text = NrbfTypeInfo::String();
    const NrbfTypeInfo single = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
    const NrbfTypeInfo int32 = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32);
    const NrbfTypeInfo boolean = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Boolean);
    const NrbfTypeInfo steerMap = NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Int32);
    const NrbfTypeInfo configuration = NrbfTypeInfo::Class("WorkConfiguration", library);
};

NrbfTypeInfo ListOf(const NrbfTypeInfo& element) { return NrbfTypeInfo::SystemClass(NrbfList::ClassName(element)); }

NrbfValue Text(const std::optional<std::string>& text) { return text ? NrbfValue(*text) : NrbfValue(); }

using SharedSteerMap = std::shared_ptr<const std::vector<std::int32_t>>;

NrbfValue WriteConfiguration(const Types& t, const WorkConfiguration& c, std::map<const void*, NrbfValue>& steerMaps) {
    NrbfValue steerMap;
    if (c.steerMap) {
        auto [it, isNew] = steerMaps.try_emplace(c.steerMap.get());
        if (isNew) it->second = NrbfArray::FromPrimitives<std::int32_t>(*c.steerMap);
        steerMap = it->second;
    }
    std::vector<NrbfValue> widths(c.sectionsWidth.begin(), c.sectionsWidth.end());
    auto record = NrbfClass::Make("WorkConfiguration", t.library);
    record->Add("name", t.text, c.name)
        .Add("antennaHeight", t.single, c.antennaHeight)
        .Add("antennaOffset", t.single, c.antennaOffset)
        .Add("wheelBase", t.single, c.wheelBase)
        .Add("workingWidth", t.single, c.workingWidth)
        .Add("coulterNumber", t.int32, c.coulterNumber)
        .Add("actuatorType", t.int32, c.actuatorType)
        .Add("vehicleType", t.int32, c.vehicleType)
        .Add("actuatorOffset", t.single, c.actuatorOffset)
        .Add("actuatorShift", t.single, c.actuatorShift)
        .Add("jointOffset", t.single, c.jointOffset)
        .Add("overlayWidth", t.single, c.overlayWidth)
        .Add("sectionSensitivity", t.int32, c.sectionSensitivity)
        .Add("relayOpenOnActive", t.boolean, c.relayOpenOnActive)
        .Add("imuRollOffset", t.single, c.imuRollOffset)
        .Add("camHorizontalFlip", t.boolean, c.camHorizontalFlip)
        .Add("camVerticalFlip", t.boolean, c.camVerticalFlip)
        .Add("sectionsWidth", ListOf(t.single), NrbfList::Make(t.single, std::move(widths)))
        .Add("steerMap", t.steerMap, steerMap)
        .Add("veltBoxMac", t.text, Text(c.veltBoxMac))
        .Add("steerAheadFactor", t.int32, c.steerAheadFactor)
        .Add("steerAggressivenessFactor", t.int32, c.steerAggressivenessFactor);
    return record;
}

std::string TextOr(const NrbfClass& record, std::string_view member, const std::string& initial) {
    return record.GetString(member).value_or(initial);
}

SharedSteerMap ReadSteerMap(const NrbfClass& record, std::map<const void*, SharedSteerMap>& shared) {
    const NrbfValue* value = record.Find("steerMap");
    if (!value || value->IsNull()) return nullptr;
    // The stream's own sharing (a copied configuration keeps its original's map) survives a load.
    const void* identity = value->IsArray() ? static_cast<const void*>(value->AsArray().get())
                           : value->IsClass() ? static_cast<const void*>(value->AsClass().get())
                                              : nullptr;
    if (identity) {
        auto it = shared.find(identity);
        if (it != shared.end()) return it->second;
    }
    SharedSteerMap map = std::make_shared<const std::vector<std::int32_t>>(*record.GetPrimitives<std::int32_t>("steerMap"));
    if (identity) shared.emplace(identity, map);
    return map;
}

// Section widths made up for configurations that store none: counted against the bound a stream of
// this size may expand to, so that a stored section count cannot make the read take memory far
// beyond the file's size.
struct DerivedWidths {
    std::uint64_t left;
};

WorkConfiguration ReadConfiguration(const NrbfClass& record, std::map<const void*, SharedSteerMap>& steerMaps,
                                    DerivedWidths& derived) {
    const WorkConfiguration initial;
    WorkConfiguration c;
    c.name = TextOr(record, "name", initial.name);
    c.antennaHeight = record.Get("antennaHeight", initial.antennaHeight);
    c.antennaOffset = record.Get("antennaOffset", initial.antennaOffset);
    c.wheelBase = record.Get("wheelBase", initial.wheelBase);
    c.workingWidth = record.Get("workingWidth", initial.workingWidth);
    c.coulterNumber = record.Get("coulterNumber", initial.coulterNumber);
    c.actuatorType = record.Get("actuatorType", initial.actuatorType);
    c.vehicleType = record.Get("vehicleType", initial.vehicleType);
    c.actuatorOffset = record.Get("actuatorOffset", initial.actuatorOffset);
    c.actuatorShift = record.Get("actuatorShift", initial.actuatorShift);
    c.jointOffset = record.Get("jointOffset", initial.jointOffset);
    c.overlayWidth = record.Get("overlayWidth", initial.overlayWidth);
    c.sectionSensitivity = record.Get("sectionSensitivity", initial.sectionSensitivity);
    c.relayOpenOnActive = record.Get("relayOpenOnActive", initial.relayOpenOnActive);
    c.imuRollOffset = record.Get("imuRollOffset", initial.imuRollOffset);
    c.camHorizontalFlip = record.Get("camHorizontalFlip", initial.camHorizontalFlip);
    c.camVerticalFlip = record.Get("camVerticalFlip", initial.camVerticalFlip);
    // Without stored widths the sections follow the stored count, not the default configuration's.
    std::optional<std::vector<float>> widths = record.GetPrimitives<float>("sectionsWidth");
    if (!widths && c.coulterNumber > 0) {
        const std::uint64_t bytes = static_cast<std::uint64_t>(c.coulterNumber) * sizeof(float);
        if (bytes > derived.left)
            record.Fail("coulterNumber", std::to_string(c.coulterNumber) +
                                             " sections without stored widths, more than a settings file of this size can describe");
        derived.left -= bytes;
    }
    c.sectionsWidth = widths ? std::move(*widths) : WorkConfiguration::EqualSections(c.coulterNumber, c.workingWidth);
    c.steerMap = ReadSteerMap(record, steerMaps);
    c.veltBoxMac = record.GetString("veltBoxMac");
    c.steerAheadFactor = record.Get("steerAheadFactor", initial.steerAheadFactor);
    c.steerAggressivenessFactor = record.Get("steerAggressivenessFactor", initial.steerAggressivenessFactor);
    return c;
}

} // namespace

std::vector<std::uint8_t> SettingsSerializer::Write(const PersistentSettings& s) {
    const Types t;
    std::map<const void*, NrbfValue> steerMaps;
    std::vector<NrbfValue> configurations;
    for (const auto& configuration : s.workConfigs)
        configurations.push_back(configuration ? WriteConfiguration(t, *configuration, steerMaps) : NrbfValue());

    auto root = NrbfClass::Make("PersistentSettings", t.library);
    root->Add("backendIp", t.text, s.backendIp)
        .Add("autosaveTime", t.single, s.autosaveTime)
        .Add("countryCode", t.text, s.countryCode)
        .Add("appVersion", t.text, Text(s.appVersion))
        .Add("workConfigName", t.text, s.workConfigName)
        .Add("rtkAddress", t.text, s.rtkAddress)
        .Add("rtkPort", t.text, s.rtkPort)
        .Add("rtkUserName", t.text, s.rtkUserName)
        .Add("rtkPassword", t.text, std::string())
        .Add("rtkMountPoint", t.text, s.rtkMountPoint)
        .Add("touchSound", t.single, s.touchSound)
        .Add("sectionStateSound", t.single, s.sectionStateSound)
        .Add("vehicleView", t.int32, s.vehicleView)
        .Add("steeringStanleyWeight", t.single, s.steeringStanleyWeight)
        .Add("UiDownscaleLevel", t.int32, s.UiDownscaleLevel)
        .Add("allowStagingVersionEnabled", t.boolean, s.allowStagingVersionEnabled)
        .Add("telemetryActive", t.boolean, s.telemetryActive)
        .Add("settingsPassword", t.text, Text(s.settingsPassword))
        .Add("workConfigs", ListOf(t.configuration), NrbfList::Make(t.configuration, std::move(configurations)));
    return engine::NrbfWriter::Write(NrbfValue(root));
}

PersistentSettings SettingsSerializer::Read(std::span<const std::uint8_t> bytes) {
    engine::NrbfFile::CheckSize(bytes.size(), kMaxFileBytes, "settings file");
    NrbfValue root = engine::NrbfReader::Read(bytes);
    if (!root.IsClass() || root.AsClass()->SimpleName() != "PersistentSettings")
        throw NrbfError("not a PersistentSettings record: the stream holds " + root.Describe());
    const NrbfClass& record = *root.AsClass();

    const PersistentSettings initial;
    PersistentSettings s;
    s.backendIp = TextOr(record, "backendIp", initial.backendIp);
    s.autosaveTime = record.Get("autosaveTime", initial.autosaveTime);
    s.countryCode = TextOr(record, "countryCode", initial.countryCode);
    s.appVersion = record.GetString("appVersion");
    s.workConfigName = TextOr(record, "workConfigName", initial.workConfigName);
    // Files from before the caster settings have none of these; absent or null, they read as empty.
    s.rtkAddress = TextOr(record, "rtkAddress", "");
    s.rtkPort = TextOr(record, "rtkPort", "");
    s.rtkUserName = TextOr(record, "rtkUserName", "");
    s.rtkPassword = TextOr(record, "rtkPassword", "");
    s.rtkMountPoint = TextOr(record, "rtkMountPoint", "");
    s.touchSound = record.Get("touchSound", initial.touchSound);
    s.sectionStateSound = record.Get("sectionStateSound", initial.sectionStateSound);
    s.vehicleView = record.Get("vehicleView", initial.vehicleView);
    s.steeringStanleyWeight = record.Get("steeringStanleyWeight", initial.steeringStanleyWeight);
    s.UiDownscaleLevel = record.Get("UiDownscaleLevel", initial.UiDownscaleLevel);
    s.allowStagingVersionEnabled = record.Get("allowStagingVersionEnabled", initial.allowStagingVersionEnabled);
    s.telemetryActive = record.Get("telemetryActive", initial.telemetryActive);
    s.settingsPassword = record.GetString("settingsPassword");

    if (std::optional<NrbfList> list = record.GetList("workConfigs")) {
        std::map<const void*, SharedSteerMap> steerMaps;
        DerivedWidths derived{engine::NrbfReader::ExpansionLimit(bytes.size())};
        for (std::int32_t i = 0; i < list->Size(); ++i) {
            NrbfValue item = list->At(i);
            if (item.IsNull()) continue;
            if (!item.IsClass())
                throw NrbfError("item " + std::to_string(i) + " of workConfigs is " + item.Describe());
            s.workConfigs.push_back(std::make_shared<WorkConfiguration>(ReadConfiguration(*item.AsClass(), steerMaps, derived)));
        }
    }
    return s;
}

} // namespace tarvisk
