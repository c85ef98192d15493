#include "storage/WorkDataReader.h"

#include "engine/nrbf/NrbfFile.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfStream.h"
#include "engine/nrbf/NrbfWriter.h"

#include <string>
#include <string_view>

namespace tarvisk {

using engine::NrbfBinaryType;
using engine::NrbfClassInfo;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfNode;
using engine::NrbfPrimitive;
using engine::NrbfPrimitiveCodec;
using engine::NrbfPrimitiveType;
using engine::NrbfStream;
using engine::NrbfTypeInfo;
using engine::Vector3;

namespace {

bool IsList(const NrbfNode& node) {
    return node.IsClass() && node.layout->IsSystemClass() && node.layout->name.starts_with(NrbfList::kClassPrefix);
}

// The members of one class object, by name; problems are reported as problems of a member.
class Record {
public:
    Record(const NrbfStream& stream, const NrbfNode& node) : stream(stream), node(node) {
        values.reserve(node.layout->members.size());
        stream.Members(node, [this](std::size_t, const NrbfNode& value) { values.push_back(value); });
    }

    const NrbfNode* Find(std::string_view member) const {
        int index = node.layout->IndexOf(member);
        return index < 0 ? nullptr : &values[static_cast<std::size_t>(index)];
    }

    [[noreturn]] void Fail(std::string_view member, std::string_view problem) const {
        throw NrbfError("member " + std::string(member) + " of " + std::string(node.layout->SimpleName()) + ": " +
                        std::string(problem));
    }

    // A missing member yields `initial`. Integer reads also take an enumeration written as a class
    // with a single `value__` member.
    template <NrbfPrimitive T>
    T Get(std::string_view member, T initial) const {
        const NrbfNode* value = Find(member);
        if (!value) return initial;
        if (value->IsPrimitive())
            if (const T* primitive = value->primitive.TryGet<T>()) return *primitive;
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>) {
            if (value->IsClass() && value->layout->members.size() == 1 && value->layout->members[0].name == "value__") {
                std::optional<T> wrapped;
                stream.Members(*value, [&](std::size_t, const NrbfNode& inner) {
                    if (inner.IsPrimitive())
                        if (const T* primitive = inner.primitive.TryGet<T>()) wrapped = *primitive;
                });
                if (wrapped) return *wrapped;
            }
        }
        Fail(member, "expected " + std::string(NrbfTypeInfo::PrimitiveName(engine::NrbfPrimitiveTypeOf<T>())) +
                         ", found " + value->Describe());
    }

    // A missing member yields nothing, a null one too.
    const NrbfNode* Text(std::string_view member) const {
        const NrbfNode* value = Find(member);
        if (!value || value->IsNull()) return nullptr;
        if (!value->IsString()) Fail(member, "expected a string, found " + value->Describe());
        return value;
    }

    const NrbfNode* Object(std::string_view member) const {
        const NrbfNode* value = Find(member);
        if (!value || value->IsNull()) return nullptr;
        if (!value->IsClass()) Fail(member, "expected an object, found " + value->Describe());
        return value;
    }

private:
    const NrbfStream& stream;
    const NrbfNode& node;
    std::vector<NrbfNode> values;
};

// The slots of a list (its first `_size`) or of a one-dimensional array.
struct Slots {
    NrbfNode array;
    std::size_t count = 0;
};

class StreamReader {
public:
    explicit StreamReader(const NrbfStream& stream)
        : stream(stream), budget(engine::NrbfReader::ExpansionLimit(stream.Size())) {}

    WorkData Work(const NrbfNode& node) {
        Record root(stream, node);
        WorkData work;
        work.refPathList = Records<SerializableReferencePath>(root, "refPathList", &StreamReader::Path);
        work.areaObjectList = Records<SerializableAreaObject>(root, "areaObjectList", &StreamReader::Area);
        work.cultivationList = Records<SerializableCultivationObject>(root, "cultivationList", &StreamReader::Cultivation);
        work.pointList = Records<SerializablePointObject>(root, "pointList", &StreamReader::Point);
        work.excludedList = Records<SerializableExcludedArea>(root, "excludedList", &StreamReader::Excluded);
        if (const NrbfNode* object = root.Object("utmObject")) {
            Record utm(stream, *object);
            work.utmObject = SerializableUtmObject{utm.Get<std::int32_t>("UtmZone", 0), utm.Get<double>("EZero", 0.0),
                                                   utm.Get<double>("NZero", 0.0)};
        }
        if (const NrbfNode* object = root.Object("miscDetails")) {
            Record misc(stream, *object);
            SerializableMiscDetails details;
            details.distanceTraveled = misc.Get<float>("distanceTraveled", 0.0f);
            details.efficientWorkTime = misc.Get<float>("efficientWorkTime", 0.0f);
            details.efficientCultivationTime = misc.Get<float>("efficientCultivationTime", 0.0f);
            details.totalWorkTime = misc.Get<float>("totalWorkTime", 0.0f);
            work.miscDetails = details;
        }
        work.appVersion = Text(root, "appVersion");
        work.frameVersion = root.Get<std::int32_t>("frameVersion", 0);
        return work;
    }

private:
    // Everything read out is counted against the bound before it is allocated: objects that many
    // slots share are paid for at each of them.
    void Charge(std::uint64_t bytes) {
        if (bytes > budget) throw NrbfError("shared objects would expand this work far beyond the stream's size");
        budget -= bytes;
    }

    std::optional<std::string> Text(const Record& record, std::string_view member) {
        const NrbfNode* text = record.Text(member);
        if (!text) return std::nullopt;
        Charge(text->text.size());
        return std::string(text->text);
    }

    // A generic list's items array (none for a list without one) and size, as NrbfList checks them.
    Slots List(const NrbfNode& value) {
        Record list(stream, value);
        Slots slots;
        const NrbfNode* items = list.Find("_items");
        if (items && !items->IsNull()) {
            if (!items->IsArray()) list.Fail("_items", "expected an array, found " + items->Describe());
            slots.array = *items;
        }
        std::int32_t size = list.Get<std::int32_t>("_size", -1);
        if (size < 0) throw NrbfError("a list without a valid _size");
        std::size_t capacity = slots.array.IsArray() ? slots.array.length : 0;
        if (static_cast<std::size_t>(size) > capacity)
            throw NrbfError("a list of " + std::to_string(size) + " items in an array of " + std::to_string(capacity));
        slots.count = static_cast<std::size_t>(size);
        return slots;
    }

    // `value` is the member's non-null value.
    Slots SlotsOfValue(const NrbfNode& value, const Record& owner, std::string_view member) {
        Slots slots;
        if (IsList(value)) {
            try {
                slots = List(value);
            } catch (const NrbfError& error) {
                owner.Fail(member, error.what());
            }
        } else if (value.IsArray()) {
            if (value.rank != 1) owner.Fail(member, "expected a list, found an array of rank " + std::to_string(value.rank));
            slots = Slots{value, value.length};
        } else {
            owner.Fail(member, "expected a list, found " + value.Describe());
        }
        if (slots.count == 0) return Slots{};
        if (slots.array.HoldsRawBytes())
            owner.Fail(member, "expected a list of objects, found " + slots.array.elementType.ToString() + " items");
        return slots;
    }

    std::optional<Slots> SlotsOf(const Record& record, std::string_view member) {
        const NrbfNode* value = record.Find(member);
        if (!value || value->IsNull()) return std::nullopt;
        return SlotsOfValue(*value, record, member);
    }

    template <class T>
    std::optional<std::vector<T>> Records(const Record& owner, std::string_view member,
                                          T (StreamReader::*read)(const NrbfNode&)) {
        std::optional<Slots> slots = SlotsOf(owner, member);
        if (!slots) return std::nullopt;
        std::vector<T> records;
        // Null items are dropped, so reserve only what the bound could pay for.
        records.reserve(std::min<std::uint64_t>(slots->count, budget / sizeof(T)));
        if (slots->count == 0) return records;
        stream.Elements(slots->array, slots->count, [&](std::size_t i, const NrbfNode& item) {
            if (item.IsNull()) return;
            if (!item.IsClass()) owner.Fail(member, "item " + std::to_string(i) + " is " + item.Describe());
            Charge(sizeof(T));
            records.push_back((this->*read)(item));
        });
        return records;
    }

    // Vectors come by the million, nearly all of one layout per stream: find x, y, z once per layout,
    // and where they stand at fixed places in the record, read them from there.
    std::optional<Vector3> ReadVector(const NrbfNode& value) {
        if (!value.IsClass()) return std::nullopt;
        const NrbfClassInfo* info = value.layout;
        if (info != layout) Learn(info);
        if (x < 0 || y < 0 || z < 0) return std::nullopt;
        if (fixed) {
            const std::uint8_t* body = stream.Bytes().data() + value.body;
            return Vector3(NrbfPrimitiveCodec::Load<float>(body + offsets[0]),
                           NrbfPrimitiveCodec::Load<float>(body + offsets[1]),
                           NrbfPrimitiveCodec::Load<float>(body + offsets[2]));
        }
        bool found[3] = {false, false, false};
        Vector3 v;
        float* const targets[3] = {&v.x, &v.y, &v.z};
        stream.Members(value, [&](std::size_t i, const NrbfNode& member) {
            const int at = static_cast<int>(i);
            const int k = at == x ? 0 : at == y ? 1 : at == z ? 2 : -1;
            if (k < 0 || !member.IsPrimitive()) return;
            if (const float* f = member.primitive.TryGet<float>()) {
                *targets[k] = *f;
                found[k] = true;
            }
        });
        if (!found[0] || !found[1] || !found[2]) return std::nullopt;
        return v;
    }

    void Learn(const NrbfClassInfo* info) {
        layout = info;
        x = info->IndexOf("x");
        y = info->IndexOf("y");
        z = info->IndexOf("z");
        fixed = false;
        if (x < 0 || y < 0 || z < 0) return;
        const int last = std::max({x, y, z});
        std::size_t at = 0;
        for (int i = 0; i <= last; ++i) {
            const engine::NrbfTypeInfo& type = info->members[static_cast<std::size_t>(i)].type;
            std::size_t size = type.binaryType == NrbfBinaryType::Primitive ? NrbfTypeInfo::PrimitiveSize(type.primitiveType) : 0;
            if (size == 0) return;
            if (i == x || i == y || i == z) {
                if (type.primitiveType != NrbfPrimitiveType::Single) return;
                offsets[i == x ? 0 : i == y ? 1 : 2] = at;
            }
            at += size;
        }
        fixed = true;
    }

    std::vector<Vector3> VectorItems(const Record& owner, std::string_view member, const Slots& slots) {
        Charge(slots.count * sizeof(Vector3));
        std::vector<Vector3> points;
        points.reserve(slots.count);
        if (slots.count == 0) return points;
        stream.Elements(slots.array, slots.count, [&](std::size_t i, const NrbfNode& item) {
            std::optional<Vector3> point = ReadVector(item);
            if (!point) owner.Fail(member, "item " + std::to_string(i) + " is not a 3D vector but " + item.Describe());
            points.push_back(*point);
        });
        return points;
    }

    std::optional<std::vector<Vector3>> Points(const Record& owner, std::string_view member) {
        std::optional<Slots> slots = SlotsOf(owner, member);
        if (!slots) return std::nullopt;
        return VectorItems(owner, member, *slots);
    }

    Vector3 Point3(const Record& owner, std::string_view member) {
        const NrbfNode* value = owner.Find(member);
        if (!value) return Vector3();
        std::optional<Vector3> point = ReadVector(*value);
        if (!point) owner.Fail(member, "expected a 3D vector, found " + value->Describe());
        return *point;
    }

    // The first `count` elements of an array of bytes.
    std::vector<std::uint8_t> Bytes(const NrbfNode& array, std::size_t count) {
        if (array.elementType.binaryType != NrbfBinaryType::Primitive || array.elementType.primitiveType != NrbfPrimitiveType::Byte)
            throw NrbfError("expected Byte elements, found " + array.elementType.ToString());
        std::span<const std::uint8_t> bytes = stream.RawBytes(array).first(std::min(count, array.length));
        Charge(bytes.size());
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // A byte array, or a generic list of bytes.
    std::optional<std::vector<std::uint8_t>> ByteSequence(const Record& owner, std::string_view member) {
        const NrbfNode* value = owner.Find(member);
        if (!value || value->IsNull()) return std::nullopt;
        try {
            if (value->IsArray()) return Bytes(*value, value->length);
            if (IsList(*value)) {
                Slots list = List(*value);
                if (list.count == 0) return std::vector<std::uint8_t>{};
                return Bytes(list.array, list.count);
            }
        } catch (const NrbfError& error) {
            owner.Fail(member, error.what());
        }
        owner.Fail(member, "expected an array or a list, found " + value->Describe());
    }

    SerializableReferencePath Path(const NrbfNode& node) {
        Record r(stream, node);
        SerializableReferencePath path;
        path.mainPath = Points(r, "mainPath");
        path.markerAPoint = Point3(r, "markerAPoint");
        path.markerBPoint = Point3(r, "markerBPoint");
        path.offset = r.Get<float>("offset", 0.0f);
        path.pathName = Text(r, "pathName");
        return path;
    }

    SerializableAreaObject Area(const NrbfNode& node) {
        Record r(stream, node);
        SerializableAreaObject area;
        area.outlinePoints = Points(r, "outlinePoints");
        area.area2DValue = r.Get<float>("area2DValue", 0.0f);
        area.area3DValue = r.Get<float>("area3DValue", 0.0f);
        area.name = Text(r, "name");
        return area;
    }

    SerializableCultivationObject Cultivation(const NrbfNode& node) {
        Record r(stream, node);
        SerializableCultivationObject pass;
        pass.meshData = ByteSequence(r, "meshData");
        pass.totalArea = r.Get<float>("totalArea", 0.0f);
        pass.pathPoints = Points(r, "pathPoints");
        return pass;
    }

    SerializablePointObject Point(const NrbfNode& node) {
        Record r(stream, node);
        SerializablePointObject point;
        point.position = Point3(r, "position");
        point.name = Text(r, "name");
        return point;
    }

    SerializableExcludedArea Excluded(const NrbfNode& node) {
        Record r(stream, node);
        SerializableExcludedArea area;
        area.points = Points(r, "points");
        area.name = Text(r, "name");
        if (std::optional<Slots> holes = SlotsOf(r, "holes")) {
            area.holes.emplace();
            area.holes->reserve(std::min<std::uint64_t>(holes->count, budget / sizeof(std::vector<Vector3>)));
            if (holes->count > 0)
                stream.Elements(holes->array, holes->count, [&](std::size_t, const NrbfNode& hole) {
                    if (hole.IsNull()) return;
                    Charge(sizeof(std::vector<Vector3>));
                    area.holes->push_back(VectorItems(r, "holes", SlotsOfValue(hole, r, "holes")));
                });
        }
        return area;
    }

    const NrbfStream& stream;
    std::uint64_t budget;
    const NrbfClassInfo* layout = nullptr;
    int x = -1, y = -1, z = -1;
    bool fixed = false;
    std::size_t offsets[3] = {0, 0, 0};
};

} // namespace

WorkData WorkDataReader::Read(std::span<const std::uint8_t> bytes) {
    engine::NrbfFile::CheckSize(bytes.size(), kMaxFileBytes, "work file");
    NrbfStream stream(bytes);
    const NrbfNode& root = stream.Root();
    if (!root.IsClass() || root.layout->SimpleName() != "WorkData")
        throw NrbfError("not a WorkData record: the stream holds " + root.Describe());
    StreamReader reader(stream);
    return reader.Work(root);
}

WorkData WorkDataReader::FromGraph(const engine::NrbfValue& root) { return Read(engine::NrbfWriter::Write(root)); }

std::vector<std::uint8_t> WorkDataReader::ReadFile(const std::filesystem::path& path) {
    std::optional<std::vector<std::uint8_t>> bytes = engine::NrbfFile::Read(path, kMaxFileBytes, "work file");
    if (!bytes) throw NrbfError("cannot read " + path.string());
    return std::move(*bytes);
}

} // namespace tarvisk
