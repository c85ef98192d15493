#include "storage/WorkDataReader.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfReader.h"
#include "storage/SerializationSurrogates.h"

#include <functional>
#include <string>
#include <string_view>

namespace tarvisk {

using engine::NrbfArray;
using engine::NrbfClass;
using engine::NrbfClassInfo;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfPrimitiveType;
using engine::NrbfValue;
using engine::Vector3;

namespace {

// The slots of a list (its first `_size`) or of a one-dimensional array, without copying them.
struct Slots {
    const NrbfValue* begin = nullptr;
    std::size_t count = 0;
    // Keeps the slots alive when they are items of a list read here.
    std::shared_ptr<NrbfArray> owner;
};

// `value` is the member's non-null value; problems are reported as problems of that member.
Slots SlotsOfValue(const NrbfValue& value, const NrbfClass& owner, std::string_view member) {
    std::shared_ptr<NrbfArray> array;
    std::size_t count = 0;
    if (value.IsClass() && NrbfList::IsList(*value.AsClass())) {
        try {
            NrbfList list(*value.AsClass());
            array = list.ItemsArray();
            count = static_cast<std::size_t>(list.Size());
        } catch (const NrbfError& error) {
            owner.Fail(member, error.what());
        }
    } else if (value.IsArray()) {
        array = value.AsArray();
        if (array->Rank() != 1) owner.Fail(member, "expected a list, found an array of rank " + std::to_string(array->Rank()));
        count = array->Length();
    } else {
        owner.Fail(member, "expected a list, found " + value.Describe());
    }
    if (count == 0) return Slots{};
    if (array->HoldsRawBytes() || array->Elements().size() < count)
        owner.Fail(member, "expected a list of objects, found " + array->ElementType().ToString() + " items");
    return Slots{array->Elements().data(), count, array};
}

std::optional<Slots> SlotsOf(const NrbfClass& record, std::string_view member) {
    const NrbfValue* value = record.Find(member);
    if (!value || value->IsNull()) return std::nullopt;
    return SlotsOfValue(*value, record, member);
}

// Vectors come by the hundred thousand, all of one layout per stream: find x, y, z once per layout.
class VectorReader {
public:
    std::optional<Vector3> Read(const NrbfValue& value) {
        if (!value.IsClass()) return std::nullopt;
        const NrbfClass& record = *value.AsClass();
        const NrbfClassInfo* info = record.SharedInfo().get();
        if (info != layout) {
            layout = info;
            x = info->IndexOf("x");
            y = info->IndexOf("y");
            z = info->IndexOf("z");
        }
        if (x < 0 || y < 0 || z < 0) return std::nullopt;
        const std::vector<NrbfValue>& values = record.Values();
        const float* fx = values[static_cast<std::size_t>(x)].TryGet<float>();
        const float* fy = values[static_cast<std::size_t>(y)].TryGet<float>();
        const float* fz = values[static_cast<std::size_t>(z)].TryGet<float>();
        if (!fx || !fy || !fz) return std::nullopt;
        return Vector3(*fx, *fy, *fz);
    }

private:
    const NrbfClassInfo* layout = nullptr;
    int x = -1, y = -1, z = -1;
};

class GraphReader {
public:
    WorkData Work(const NrbfClass& root) {
        WorkData work;
        work.refPathList = Records<SerializableReferencePath>(root, "refPathList", [this](const NrbfClass& r) { return Path(r); });
        work.areaObjectList = Records<SerializableAreaObject>(root, "areaObjectList", [this](const NrbfClass& r) { return Area(r); });
        work.cultivationList =
            Records<SerializableCultivationObject>(root, "cultivationList", [this](const NrbfClass& r) { return Cultivation(r); });
        work.pointList = Records<SerializablePointObject>(root, "pointList", [this](const NrbfClass& r) { return Point(r); });
        work.excludedList = Records<SerializableExcludedArea>(root, "excludedList", [this](const NrbfClass& r) { return Excluded(r); });
        if (auto utm = root.GetClass("utmObject")) {
            work.utmObject = SerializableUtmObject{utm->Get<std::int32_t>("UtmZone", 0), utm->Get<double>("EZero", 0.0),
                                                   utm->Get<double>("NZero", 0.0)};
        }
        if (auto misc = root.GetClass("miscDetails")) {
            SerializableMiscDetails details;
            details.distanceTraveled = misc->Get<float>("distanceTraveled", 0.0f);
            details.efficientWorkTime = misc->Get<float>("efficientWorkTime", 0.0f);
            details.efficientCultivationTime = misc->Get<float>("efficientCultivationTime", 0.0f);
            details.totalWorkTime = misc->Get<float>("totalWorkTime", 0.0f);
            work.miscDetails = details;
        }
        work.appVersion = root.GetString("appVersion");
        work.frameVersion = root.Get<std::int32_t>("frameVersion", 0);
        return work;
    }

private:
    template <class T>
    std::optional<std::vector<T>> Records(const NrbfClass& owner, std::string_view member,
                                          const std::function<T(const NrbfClass&)>& read) {
        std::optional<Slots> slots = SlotsOf(owner, member);
        if (!slots) return std::nullopt;
        std::vector<T> records;
        records.reserve(slots->count);
        for (std::size_t i = 0; i < slots->count; ++i) {
            const NrbfValue& item = slots->begin[i];
            if (item.IsNull()) continue;
            if (!item.IsClass()) owner.Fail(member, "item " + std::to_string(i) + " is " + item.Describe());
            records.push_back(read(*item.AsClass()));
        }
        return records;
    }

    std::vector<Vector3> VectorItems(const NrbfClass& owner, std::string_view member, const Slots& slots) {
        std::vector<Vector3> points;
        points.reserve(slots.count);
        for (std::size_t i = 0; i < slots.count; ++i) {
            std::optional<Vector3> point = vectors.Read(slots.begin[i]);
            if (!point)
                owner.Fail(member, "item " + std::to_string(i) + " is not a 3D vector but " + slots.begin[i].Describe());
            points.push_back(*point);
        }
        return points;
    }

    std::optional<std::vector<Vector3>> Points(const NrbfClass& owner, std::string_view member) {
        std::optional<Slots> slots = SlotsOf(owner, member);
        if (!slots) return std::nullopt;
        return VectorItems(owner, member, *slots);
    }

    Vector3 Point3(const NrbfClass& owner, std::string_view member) {
        const NrbfValue* value = owner.Find(member);
        if (!value) return Vector3();
        std::optional<Vector3> point = vectors.Read(*value);
        if (!point) owner.Fail(member, "expected a 3D vector, found " + value->Describe());
        return *point;
    }

    SerializableReferencePath Path(const NrbfClass& r) {
        SerializableReferencePath path;
        path.mainPath = Points(r, "mainPath");
        path.markerAPoint = Point3(r, "markerAPoint");
        path.markerBPoint = Point3(r, "markerBPoint");
        path.offset = r.Get<float>("offset", 0.0f);
        path.pathName = r.GetString("pathName");
        return path;
    }

    SerializableAreaObject Area(const NrbfClass& r) {
        SerializableAreaObject area;
        area.outlinePoints = Points(r, "outlinePoints");
        area.area2DValue = r.Get<float>("area2DValue", 0.0f);
        area.area3DValue = r.Get<float>("area3DValue", 0.0f);
        area.name = r.GetString("name");
        return area;
    }

    SerializableCultivationObject Cultivation(const NrbfClass& r) {
        SerializableCultivationObject pass;
        const NrbfValue* mesh = r.Find("meshData");
        if (mesh && mesh->IsArray() && mesh->AsArray()->HoldsRawBytes() && mesh->AsArray()->Rank() == 1 &&
            mesh->AsArray()->ElementType().primitiveType == NrbfPrimitiveType::Byte) {
            const std::vector<std::uint8_t>& bytes = mesh->AsArray()->RawBytes();
            pass.meshData.emplace(bytes.begin(), bytes.end());
        } else {
            pass.meshData = r.GetPrimitives<std::uint8_t>("meshData");
        }
        pass.totalArea = r.Get<float>("totalArea", 0.0f);
        pass.pathPoints = Points(r, "pathPoints");
        return pass;
    }

    SerializablePointObject Point(const NrbfClass& r) {
        SerializablePointObject point;
        point.position = Point3(r, "position");
        point.name = r.GetString("name");
        return point;
    }

    SerializableExcludedArea Excluded(const NrbfClass& r) {
        SerializableExcludedArea area;
        area.points = Points(r, "points");
        area.name = r.GetString("name");
        if (std::optional<Slots> holes = SlotsOf(r, "holes")) {
            area.holes.emplace();
            area.holes->reserve(holes->count);
            for (std::size_t i = 0; i < holes->count; ++i) {
                const NrbfValue& hole = holes->begin[i];
                if (hole.IsNull()) continue;
                area.holes->push_back(VectorItems(r, "holes", SlotsOfValue(hole, r, "holes")));
            }
        }
        return area;
    }

    VectorReader vectors;
};

} // namespace

WorkData WorkDataReader::Read(std::span<const std::uint8_t> bytes) {
    return FromGraph(engine::NrbfReader::Read(bytes));
}

WorkData WorkDataReader::FromGraph(const NrbfValue& root) {
    if (!root.IsClass() || root.AsClass()->SimpleName() != "WorkData")
        throw NrbfError("not a WorkData record: the stream holds " + root.Describe());
    GraphReader reader;
    return reader.Work(*root.AsClass());
}

} // namespace tarvisk
