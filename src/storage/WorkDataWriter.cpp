#include "storage/WorkDataWriter.h"

#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfRecords.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "storage/SerializationSurrogates.h"

#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>

namespace tarvisk {

using engine::NrbfBinaryType;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfPrimitiveType;
using engine::NrbfTypeInfo;
using engine::Vector3;

namespace {

using namespace engine::nrbf_detail;

// Every class the stream can hold; the first object of each gets the full record.
enum Class : std::size_t {
    kWorkData,
    kPathList,
    kAreaList,
    kCultivationList,
    kPointList,
    kExcludedList,
    kUtm,
    kMisc,
    kPath,
    kArea,
    kCultivation,
    kPoint,
    kExcluded,
    kVector,
    kVectorList,
    kHoleList,
    kClassCount
};

// Objects that the reference writer shares between all their occurrences: the empty string and the
// zero-length array of each element type.
enum Shared : std::size_t {
    kEmptyString,
    kEmptyPathArray,
    kEmptyAreaArray,
    kEmptyCultivationArray,
    kEmptyPointArray,
    kEmptyExcludedArray,
    kEmptyVectorArray,
    kEmptyHoleArray,
    kEmptyBytes,
    kSharedCount
};

struct Member {
    std::string name;
    NrbfTypeInfo type;
};

struct Layout {
    std::string name;
    bool system = false;
    std::vector<Member> members;
};

struct Layouts {
    std::array<Layout, kClassCount> classes;
    std::array<std::string, 5> recordNames{"SerializableReferencePath", "SerializableAreaObject",
                                           "SerializableCultivationObject", "SerializablePointObject",
                                           "SerializableExcludedArea"};
    std::string vectorListName;

    Layouts() {
        const std::string library(WorkRecordLibrary::name);
        const NrbfTypeInfo single = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
        const NrbfTypeInfo int32 = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32);
        const NrbfTypeInfo text = NrbfTypeInfo::String();
        const NrbfTypeInfo vector = Vector3_SS::Type();
        auto listOf = [](const NrbfTypeInfo& element) { return NrbfTypeInfo::SystemClass(NrbfList::ClassName(element)); };
        auto record = [&](std::string_view name) { return NrbfTypeInfo::Class(std::string(name), library); };
        const NrbfTypeInfo vectorList = listOf(vector);
        vectorListName = vectorList.className;
        const NrbfTypeInfo holeList = listOf(vectorList);

        classes[kWorkData] = {"WorkData", false,
                              {{"refPathList", listOf(record(recordNames[0]))},
                               {"areaObjectList", listOf(record(recordNames[1]))},
                               {"cultivationList", listOf(record(recordNames[2]))},
                               {"pointList", listOf(record(recordNames[3]))},
                               {"excludedList", listOf(record(recordNames[4]))},
                               {"utmObject", record("SerializableUtmObject")},
                               {"miscDetails", record("SerializableMiscDetails")},
                               {"appVersion", text},
                               {"frameVersion", int32}}};
        for (std::size_t i = 0; i < recordNames.size(); ++i) {
            NrbfTypeInfo items = NrbfTypeInfo::Class(recordNames[i] + "[]", library);
            classes[kPathList + i] = {NrbfList::ClassName(record(recordNames[i])), true,
                                      {{"_items", items}, {"_size", int32}, {"_version", int32}}};
        }
        classes[kUtm] = {"SerializableUtmObject", false,
                         {{"UtmZone", int32},
                          {"EZero", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Double)},
                          {"NZero", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Double)}}};
        classes[kMisc] = {"SerializableMiscDetails", false,
                          {{"distanceTraveled", single},
                           {"efficientWorkTime", single},
                           {"efficientCultivationTime", single},
                           {"totalWorkTime", single}}};
        classes[kPath] = {recordNames[0], false,
                          {{"mainPath", vectorList},
                           {"markerAPoint", vector},
                           {"markerBPoint", vector},
                           {"offset", single},
                           {"pathName", text}}};
        classes[kArea] = {recordNames[1], false,
                          {{"outlinePoints", vectorList}, {"area2DValue", single}, {"area3DValue", single}, {"name", text}}};
        classes[kCultivation] = {recordNames[2], false,
                                 {{"meshData", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Byte)},
                                  {"totalArea", single},
                                  {"pathPoints", vectorList}}};
        classes[kPoint] = {recordNames[3], false, {{"position", vector}, {"name", text}}};
        classes[kExcluded] = {recordNames[4], false, {{"points", vectorList}, {"name", text}, {"holes", holeList}}};
        classes[kVector] = {std::string(Vector3_SS::className), false, {{"x", single}, {"y", single}, {"z", single}}};
        classes[kVectorList] = {vectorList.className, true,
                                {{"_items", NrbfTypeInfo::Class(std::string(Vector3_SS::className) + "[]", library)},
                                 {"_size", int32},
                                 {"_version", int32}}};
        classes[kHoleList] = {holeList.className, true,
                              {{"_items", NrbfTypeInfo::SystemClass(vectorList.className + "[]")},
                               {"_size", int32},
                               {"_version", int32}}};
    }
};

const Layouts& TheLayouts() {
    static const Layouts layouts;
    return layouts;
}

// What waits in the queue for its top-level record.
enum class Pending : std::uint8_t {
    kRecordList,  // a list of records of kind `record`
    kRecordArray, // its items array
    kRecord,
    kUtm,
    kMisc,
    kVectorList,
    kVectorArray,
    kHoleList,
    kHoleArray,
    kBytes,
};

struct Item {
    Pending what;
    std::uint8_t record; // 0..4: path, area, cultivation, point, excluded
    std::int32_t id;
    const void* object;
};

std::int32_t Count(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw NrbfError("a list of " + std::to_string(size) + " items is too long for the format");
    return static_cast<std::int32_t>(size);
}

class Emitter {
public:
    Emitter(const WorkDataWriter::Sink& sink, std::size_t chunk) : sink(sink), chunk(chunk < 64 ? 64 : chunk) {
        buffer.resize(this->chunk);
    }

    void Run(const WorkData& data) {
        firstRecord.fill(0);
        sharedIds.fill(0);
        std::int32_t rootId = NextId();
        U8(kHeader);
        I32(rootId);
        I32(-1);
        I32(1);
        I32(0);
        // The library is its own object to the id counter, and is written just before the root.
        library = NextId();
        previous = kNone;
        U8(kBinaryLibrary);
        I32(library);
        String(WorkRecordLibrary::name);
        WriteRoot(data, rootId);
        while (!queue.empty()) {
            Item item = queue.front();
            queue.pop_front();
            WriteTopLevel(item);
        }
        U8(kMessageEnd);
        Flush();
    }

private:
    static constexpr std::size_t kNone = SIZE_MAX;
    static constexpr std::size_t kUnique = SIZE_MAX - 1;

    // ---- Output.

    void Flush() {
        if (used == 0) return;
        sink(std::span<const std::uint8_t>(buffer.data(), used));
        used = 0;
    }

    std::uint8_t* Room(std::size_t n) {
        if (used + n > buffer.size()) {
            Flush();
            if (n > buffer.size()) buffer.resize(n);
        }
        std::uint8_t* at = buffer.data() + used;
        used += n;
        return at;
    }

    static void Store32(std::uint8_t* at, std::uint32_t v) {
        at[0] = static_cast<std::uint8_t>(v);
        at[1] = static_cast<std::uint8_t>(v >> 8);
        at[2] = static_cast<std::uint8_t>(v >> 16);
        at[3] = static_cast<std::uint8_t>(v >> 24);
    }

    void U8(std::uint8_t v) { *Room(1) = v; }
    void I32(std::int32_t v) { Store32(Room(4), static_cast<std::uint32_t>(v)); }
    void F32(float v) { Store32(Room(4), std::bit_cast<std::uint32_t>(v)); }
    void F64(double v) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        std::uint8_t* at = Room(8);
        Store32(at, static_cast<std::uint32_t>(bits));
        Store32(at + 4, static_cast<std::uint32_t>(bits >> 32));
    }

    void String(std::string_view text) {
        if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw NrbfError("a text of " + std::to_string(text.size()) + " bytes is too long for the format");
        std::uint32_t length = static_cast<std::uint32_t>(text.size());
        do {
            std::uint8_t group = length & 0x7F;
            length >>= 7;
            U8(length ? group | 0x80 : group);
        } while (length);
        Bytes(text.data(), text.size());
    }

    void Bytes(const void* data, std::size_t n) {
        if (n == 0) return;
        if (n >= chunk) {
            // Mesh data goes out as it is, without a copy.
            Flush();
            sink(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), n));
            return;
        }
        std::memcpy(Room(n), data, n);
    }

    // ---- Ids, as the reference writer hands them out.

    std::int32_t NextId() {
        if (nextId == std::numeric_limits<std::int32_t>::max()) throw NrbfError("too many objects for one stream");
        return nextId++;
    }

    // An object met for the first and only time.
    std::int32_t UniqueId() {
        previous = kUnique;
        return NextId();
    }

    // A shared object: a repeat of the previous lookup takes no number; any other lookup takes one,
    // and only the first keeps it.
    std::pair<std::int32_t, bool> SharedId(Shared shared) {
        if (previous == shared) return {sharedIds[shared], false};
        std::int32_t candidate = NextId();
        previous = shared;
        if (sharedIds[shared] == 0) {
            sharedIds[shared] = candidate;
            return {candidate, true};
        }
        return {sharedIds[shared], false};
    }

    // ---- Records.

    void TypeInfo(const NrbfTypeInfo& type) {
        switch (type.binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: U8(static_cast<std::uint8_t>(type.primitiveType)); break;
        case NrbfBinaryType::SystemClass: String(type.className); break;
        case NrbfBinaryType::Class:
            String(type.className);
            I32(library);
            break;
        default: break;
        }
    }

    void ClassStart(Class kind, std::int32_t id) {
        if (firstRecord[kind] != 0) {
            U8(kClassWithId);
            I32(id);
            I32(firstRecord[kind]);
            return;
        }
        firstRecord[kind] = id;
        const Layout& layout = TheLayouts().classes[kind];
        U8(layout.system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
        I32(id);
        String(layout.name);
        I32(static_cast<std::int32_t>(layout.members.size()));
        for (const Member& member : layout.members) String(member.name);
        for (const Member& member : layout.members) U8(static_cast<std::uint8_t>(member.type.binaryType));
        for (const Member& member : layout.members) TypeInfo(member.type);
        if (!layout.system) I32(library);
    }

    void Null() { U8(kObjectNull); }

    void Reference(std::int32_t id) {
        U8(kMemberReference);
        I32(id);
    }

    void Text(const std::optional<std::string>& text) {
        if (!text) return Null();
        if (text->empty()) {
            auto [id, isNew] = SharedId(kEmptyString);
            if (!isNew) return Reference(id);
            U8(kBinaryObjectString);
            I32(id);
            String({});
            return;
        }
        U8(kBinaryObjectString);
        I32(UniqueId());
        String(*text);
    }

    void InlineVector(Vector3 v) {
        ClassStart(kVector, -NextId());
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }

    // A member holding an object written later at the top level.
    void Later(Pending what, std::uint8_t record, const void* object) {
        std::int32_t id = UniqueId();
        queue.push_back({what, record, id, object});
        Reference(id);
    }

    // An items array: shared while empty.
    void Items(std::size_t count, Shared empty, Pending what, std::uint8_t record, const void* object) {
        if (count == 0) {
            auto [id, isNew] = SharedId(empty);
            if (isNew) queue.push_back({what, record, id, object});
            return Reference(id);
        }
        Later(what, record, object);
    }

    void Points(const std::optional<std::vector<Vector3>>& points) {
        if (!points) return Null();
        Later(Pending::kVectorList, 0, &*points);
    }

    void WriteRoot(const WorkData& data, std::int32_t id) {
        ClassStart(kWorkData, id);
        RecordList(data.refPathList, 0);
        RecordList(data.areaObjectList, 1);
        RecordList(data.cultivationList, 2);
        RecordList(data.pointList, 3);
        RecordList(data.excludedList, 4);
        if (data.utmObject) Later(Pending::kUtm, 0, &*data.utmObject);
        else Null();
        if (data.miscDetails) Later(Pending::kMisc, 0, &*data.miscDetails);
        else Null();
        Text(data.appVersion);
        I32(data.frameVersion);
    }

    template <class T>
    void RecordList(const std::optional<std::vector<T>>& list, std::uint8_t record) {
        if (!list) return Null();
        Later(Pending::kRecordList, record, &*list);
    }

    template <class T>
    static const std::vector<T>& As(const void* object) {
        return *static_cast<const std::vector<T>*>(object);
    }

    std::size_t RecordCount(std::uint8_t record, const void* object) {
        switch (record) {
        case 0: return As<SerializableReferencePath>(object).size();
        case 1: return As<SerializableAreaObject>(object).size();
        case 2: return As<SerializableCultivationObject>(object).size();
        case 3: return As<SerializablePointObject>(object).size();
        default: return As<SerializableExcludedArea>(object).size();
        }
    }

    void ListRecord(Class kind, std::int32_t id, std::size_t size, Shared empty, Pending items, std::uint8_t record,
                    const void* object) {
        std::int32_t count = Count(size);
        ClassStart(kind, id);
        Items(size, empty, items, record, object);
        I32(count);
        I32(count);
    }

    void ArrayStart(std::int32_t id, std::size_t size, const NrbfTypeInfo& element) {
        std::int32_t count = Count(size);
        U8(kBinaryArray);
        I32(id);
        U8(0); // single
        I32(1);
        I32(count);
        U8(static_cast<std::uint8_t>(element.binaryType));
        TypeInfo(element);
    }

    template <class T>
    void RecordArray(std::int32_t id, std::uint8_t record, const void* object) {
        const std::vector<T>& records = As<T>(object);
        const std::string& name = TheLayouts().recordNames[record];
        ArrayStart(id, records.size(), NrbfTypeInfo::Class(name, std::string(WorkRecordLibrary::name)));
        for (const T& item : records) Later(Pending::kRecord, record, &item);
    }

    void WriteRecord(std::int32_t id, std::uint8_t record, const void* object) {
        switch (record) {
        case 0: {
            const auto& path = *static_cast<const SerializableReferencePath*>(object);
            ClassStart(kPath, id);
            Points(path.mainPath);
            InlineVector(path.markerAPoint);
            InlineVector(path.markerBPoint);
            F32(path.offset);
            Text(path.pathName);
            break;
        }
        case 1: {
            const auto& area = *static_cast<const SerializableAreaObject*>(object);
            ClassStart(kArea, id);
            Points(area.outlinePoints);
            F32(area.area2DValue);
            F32(area.area3DValue);
            Text(area.name);
            break;
        }
        case 2: {
            const auto& pass = *static_cast<const SerializableCultivationObject*>(object);
            ClassStart(kCultivation, id);
            if (!pass.meshData) Null();
            else Items(pass.meshData->size(), kEmptyBytes, Pending::kBytes, 0, &*pass.meshData);
            F32(pass.totalArea);
            Points(pass.pathPoints);
            break;
        }
        case 3: {
            const auto& point = *static_cast<const SerializablePointObject*>(object);
            ClassStart(kPoint, id);
            InlineVector(point.position);
            Text(point.name);
            break;
        }
        default: {
            const auto& area = *static_cast<const SerializableExcludedArea*>(object);
            ClassStart(kExcluded, id);
            Points(area.points);
            Text(area.name);
            if (area.holes) Later(Pending::kHoleList, 0, &*area.holes);
            else Null();
            break;
        }
        }
    }

    void WriteTopLevel(const Item& item) {
        const Layouts& layouts = TheLayouts();
        switch (item.what) {
        case Pending::kRecordList:
            ListRecord(static_cast<Class>(kPathList + item.record), item.id, RecordCount(item.record, item.object),
                       static_cast<Shared>(kEmptyPathArray + item.record), Pending::kRecordArray, item.record, item.object);
            break;
        case Pending::kRecordArray:
            switch (item.record) {
            case 0: RecordArray<SerializableReferencePath>(item.id, item.record, item.object); break;
            case 1: RecordArray<SerializableAreaObject>(item.id, item.record, item.object); break;
            case 2: RecordArray<SerializableCultivationObject>(item.id, item.record, item.object); break;
            case 3: RecordArray<SerializablePointObject>(item.id, item.record, item.object); break;
            default: RecordArray<SerializableExcludedArea>(item.id, item.record, item.object); break;
            }
            break;
        case Pending::kRecord: WriteRecord(item.id, item.record, item.object); break;
        case Pending::kUtm: {
            const auto& utm = *static_cast<const SerializableUtmObject*>(item.object);
            ClassStart(kUtm, item.id);
            I32(utm.UtmZone);
            F64(utm.EZero);
            F64(utm.NZero);
            break;
        }
        case Pending::kMisc: {
            const auto& misc = *static_cast<const SerializableMiscDetails*>(item.object);
            ClassStart(kMisc, item.id);
            F32(misc.distanceTraveled);
            F32(misc.efficientWorkTime);
            F32(misc.efficientCultivationTime);
            F32(misc.totalWorkTime);
            break;
        }
        case Pending::kVectorList:
            ListRecord(kVectorList, item.id, As<Vector3>(item.object).size(), kEmptyVectorArray, Pending::kVectorArray, 0,
                       item.object);
            break;
        case Pending::kVectorArray: {
            const std::vector<Vector3>& points = As<Vector3>(item.object);
            ArrayStart(item.id, points.size(), Vector3_SS::Type());
            for (Vector3 point : points) InlineVector(point);
            break;
        }
        case Pending::kHoleList:
            ListRecord(kHoleList, item.id, As<std::vector<Vector3>>(item.object).size(), kEmptyHoleArray,
                       Pending::kHoleArray, 0, item.object);
            break;
        case Pending::kHoleArray: {
            const auto& holes = As<std::vector<Vector3>>(item.object);
            ArrayStart(item.id, holes.size(), NrbfTypeInfo::SystemClass(layouts.vectorListName));
            for (const std::vector<Vector3>& hole : holes) Later(Pending::kVectorList, 0, &hole);
            break;
        }
        case Pending::kBytes: {
            const std::vector<std::uint8_t>& bytes = As<std::uint8_t>(item.object);
            std::int32_t count = Count(bytes.size());
            U8(kArraySinglePrimitive);
            I32(item.id);
            I32(count);
            U8(static_cast<std::uint8_t>(NrbfPrimitiveType::Byte));
            Bytes(bytes.data(), bytes.size());
            break;
        }
        }
    }

    const WorkDataWriter::Sink& sink;
    std::size_t chunk;
    std::vector<std::uint8_t> buffer;
    std::size_t used = 0;
    std::int32_t nextId = 1;
    std::int32_t library = 0;
    std::size_t previous = kNone;
    std::array<std::int32_t, kClassCount> firstRecord{};
    std::array<std::int32_t, kSharedCount> sharedIds{};
    std::deque<Item> queue;
};

} // namespace

void WorkDataWriter::Write(const WorkData& data, const Sink& sink, std::size_t chunkSize) {
    Emitter emitter(sink, chunkSize);
    emitter.Run(data);
}

std::vector<std::uint8_t> WorkDataWriter::Write(const WorkData& data) {
    std::vector<std::uint8_t> bytes;
    Write(data, [&bytes](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
    return bytes;
}

} // namespace tarvisk
