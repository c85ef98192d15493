#include "engine/nrbf/NrbfReader.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfIdTable.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tarvisk::engine {

namespace {

enum RecordType : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

constexpr std::int32_t kMaxRank = 32;

// What one record in a member or element slot stands for.
struct Slot {
    NrbfValue value;
    std::int32_t reference = 0; // a referenced object's id, resolved once the whole stream is read
    std::int64_t nulls = 0;
};

// A slot waiting for an object that may come later in the stream.
struct Fixup {
    std::vector<NrbfValue>* slots;
    std::size_t index;
    std::int32_t id;
    std::size_t offset;
};

using nrbf_detail::IdMap;
using nrbf_detail::IdTable;

const std::vector<NrbfValue>* SlotsOf(const NrbfValue& value) {
    if (value.IsClass()) return &value.AsClass()->Values();
    if (value.IsArray()) return &value.AsArray()->Elements();
    return nullptr;
}

const void* Identity(const NrbfValue& value) {
    if (value.IsClass()) return value.AsClass().get();
    return value.AsArray().get();
}

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes)
        : data(bytes), nullBudget(65536 + static_cast<std::uint64_t>(bytes.size())),
          expansionLimit(NrbfReader::ExpansionLimit(bytes.size())) {}

    ~Parser() {
        // On failure the graph may hold reference cycles; cut them so that everything is freed.
        if (done) return;
        objects.ForEach([](NrbfValue& object) {
            if (object.IsClass()) object.AsClass()->Values().clear();
            else if (object.IsArray()) object.AsArray()->Elements().clear();
        });
    }

    NrbfValue Run() {
        if (data.empty()) Fail("the stream is empty");
        if (U8() != kHeader) Fail("not an object stream: the first record is not a header");
        std::int32_t rootId = I32();
        I32(); // header id: only remote calls use it
        std::int32_t major = I32();
        std::int32_t minor = I32();
        if (major != 1 || minor != 0)
            Fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            std::uint8_t type = U8();
            if (type == kMessageEnd) break;
            switch (type) {
            case kBinaryLibrary: ReadLibrary(); break;
            case kClassWithId:
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: ReadClass(type, false, 1); break;
            case kBinaryObjectString: ReadObjectString(false); break;
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString: ReadArray(type, false, 1); break;
            default: FailAt(pos - 1, "record type " + std::to_string(type) + " cannot stand at the top level");
            }
        }
        // Bytes after MessageEnd are not part of the stream; BinaryFormatter leaves them unread too.
        for (const Fixup& fixup : fixups) {
            const NrbfValue* target = objects.Find(fixup.id);
            if (!target)
                FailAt(fixup.offset, "reference to object id " + std::to_string(fixup.id) +
                                         ", which the stream does not contain");
            (*fixup.slots)[fixup.index] = *target;
        }
        const NrbfValue* root = objects.Find(rootId);
        if (!root) Fail("the root object id " + std::to_string(rootId) + " does not appear in the stream");
        CheckGraph();
        done = true;
        return *root;
    }

private:
    [[noreturn]] void FailAt(std::size_t offset, const std::string& reason) const {
        throw NrbfError(reason + " (at byte " + std::to_string(offset) + ")");
    }
    [[noreturn]] void Fail(const std::string& reason) const { FailAt(pos, reason); }

    std::size_t Left() const { return data.size() - pos; }

    void Need(std::size_t count) const {
        if (count > Left())
            Fail("the stream ends early: " + std::to_string(count) + " bytes needed, " + std::to_string(Left()) +
                 " left");
    }

    std::uint8_t U8() {
        Need(1);
        return data[pos++];
    }

    std::int32_t I32() {
        Need(4);
        auto value = static_cast<std::int32_t>(NrbfPrimitiveCodec::LoadUnsigned<std::uint32_t>(data.data() + pos));
        pos += 4;
        return value;
    }

    std::string String() {
        std::uint64_t length = 0;
        for (int i = 0;; ++i) {
            if (i == 5) Fail("a string length longer than five bytes");
            std::uint8_t group = U8();
            length |= static_cast<std::uint64_t>(group & 0x7F) << (7 * i);
            if (!(group & 0x80)) break;
        }
        if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            Fail("a string length of " + std::to_string(length) + " bytes");
        Need(static_cast<std::size_t>(length));
        std::string text(reinterpret_cast<const char*>(data.data() + pos), static_cast<std::size_t>(length));
        pos += static_cast<std::size_t>(length);
        return text;
    }

    NrbfPrimitiveType PrimitiveCode() {
        std::uint8_t code = U8();
        auto type = NrbfTypeInfo::PrimitiveFromCode(code);
        if (!type) FailAt(pos - 1, "unknown primitive type " + std::to_string(code));
        return *type;
    }

    NrbfValue Primitive(NrbfPrimitiveType type) {
        if (type == NrbfPrimitiveType::Decimal) return NrbfDecimal(String());
        if (type == NrbfPrimitiveType::Char) {
            std::size_t used = 0;
            auto c = NrbfPrimitiveCodec::DecodeChar(data.subspan(pos), used);
            if (!c) Fail("a Char that is not one UTF-8 character of the Basic Multilingual Plane");
            pos += used;
            return *c;
        }
        std::size_t size = NrbfTypeInfo::PrimitiveSize(type);
        Need(size);
        NrbfValue value = NrbfPrimitiveCodec::DecodeFixed(type, data.data() + pos);
        pos += size;
        return value;
    }

    const std::string& Library(std::int32_t id) {
        auto it = libraries.find(id);
        if (it == libraries.end()) FailAt(pos - 4, "library id " + std::to_string(id) + " is not defined before its use");
        return it->second;
    }

    void ReadLibrary() {
        std::int32_t id = I32();
        std::string name = String();
        if (name.empty()) Fail("a library without a name");
        if (!libraries.emplace(id, std::move(name)).second) Fail("library id " + std::to_string(id) + " appears twice");
    }

    // Only an object a reference (or the header) can name belongs at the top level.
    std::int32_t ObjectId(bool inPlace) {
        std::int32_t id = I32();
        if (!inPlace && id <= 0) FailAt(pos - 4, "a top-level record with object id " + std::to_string(id));
        return id;
    }

    void Register(std::int32_t id, const NrbfValue& object) {
        if (id > 0 && !objects.Insert(id, object)) Fail("object id " + std::to_string(id) + " appears twice");
    }

    NrbfTypeInfo TypeInfo(std::uint8_t code) {
        NrbfTypeInfo type;
        if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
            FailAt(pos, "unknown binary type " + std::to_string(code));
        type.binaryType = static_cast<NrbfBinaryType>(code);
        switch (type.binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: type.primitiveType = PrimitiveCode(); break;
        case NrbfBinaryType::SystemClass: type.className = String(); break;
        case NrbfBinaryType::Class:
            type.className = String();
            type.libraryName = Library(I32());
            break;
        default: break;
        }
        return type;
    }

    NrbfValue ReadClass(std::uint8_t record, bool inPlace, int depth) {
        std::int32_t id = ObjectId(inPlace);
        std::shared_ptr<const NrbfClassInfo> info;
        if (record == kClassWithId) {
            std::int32_t metadataId = I32();
            const NrbfClassInfo* const* known = layouts.Find(metadataId);
            if (!known)
                FailAt(pos - 4, "class metadata id " + std::to_string(metadataId) + " names no earlier class record");
            info = owners.at(*known);
        } else {
            auto layout = std::make_shared<NrbfClassInfo>();
            layout->name = String();
            std::int32_t count = I32();
            // Each member needs at least a byte for its name.
            if (count < 0 || static_cast<std::size_t>(count) > Left())
                FailAt(pos - 4, "a member count of " + std::to_string(count) + " with " + std::to_string(Left()) +
                                    " bytes left");
            layout->members.resize(static_cast<std::size_t>(count));
            for (NrbfMemberInfo& member : layout->members) member.name = String();
            if (record == kClassWithMembersAndTypes || record == kSystemClassWithMembersAndTypes) {
                std::vector<std::uint8_t> codes(layout->members.size());
                for (std::uint8_t& code : codes) code = U8();
                for (std::size_t i = 0; i < codes.size(); ++i) layout->members[i].type = TypeInfo(codes[i]);
            }
            // Members without declared types can hold anything: they read as Object.
            if (record == kClassWithMembersAndTypes || record == kClassWithMembers) layout->libraryName = Library(I32());
            info = std::move(layout);
            owners.emplace(info.get(), info);
        }
        if (!layouts.Insert(id, info.get())) Fail("object id " + std::to_string(id) + " appears twice");
        // Each member value takes at least one byte.
        if (info->members.size() > Left())
            Fail(info->name + " has " + std::to_string(info->members.size()) + " members, " +
                 std::to_string(Left()) + " bytes left");
        // Structs are written in place with ids no reference can name.
        auto object = std::make_shared<NrbfClass>(info, inPlace && id <= 0);
        NrbfValue value(object);
        Register(id, value);
        std::vector<NrbfValue>& values = object->Values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const NrbfTypeInfo& type = info->members[i].type;
            if (type.binaryType == NrbfBinaryType::Primitive) {
                values[i] = Primitive(type.primitiveType);
                continue;
            }
            Slot slot = ReadSlot(depth);
            if (slot.nulls > 1) Fail("a run of nulls inside a class record");
            Place(slot, values, i);
        }
        return value;
    }

    NrbfValue ReadObjectString(bool inPlace) {
        std::int32_t id = ObjectId(inPlace);
        NrbfValue value(std::make_shared<const std::string>(String()));
        Register(id, value);
        return value;
    }

    std::int32_t Length() {
        std::int32_t length = I32();
        if (length < 0) FailAt(pos - 4, "a negative array length");
        return length;
    }

    NrbfValue ReadArray(std::uint8_t record, bool inPlace, int depth) {
        std::int32_t id = ObjectId(inPlace);
        NrbfBinaryArrayType arrayType = NrbfBinaryArrayType::Single;
        std::vector<std::int32_t> lengths;
        std::vector<std::int32_t> lowerBounds;
        NrbfTypeInfo elementType;
        switch (record) {
        case kArraySinglePrimitive:
            lengths.push_back(Length());
            elementType = NrbfTypeInfo::Primitive(PrimitiveCode());
            break;
        case kArraySingleObject:
            lengths.push_back(Length());
            elementType = NrbfTypeInfo::Object();
            break;
        case kArraySingleString:
            lengths.push_back(Length());
            elementType = NrbfTypeInfo::String();
            break;
        default: {
            std::uint8_t code = U8();
            if (code > static_cast<std::uint8_t>(NrbfBinaryArrayType::RectangularOffset))
                FailAt(pos - 1, "unknown binary array type " + std::to_string(code));
            arrayType = static_cast<NrbfBinaryArrayType>(code);
            std::int32_t rank = I32();
            if (rank < 1 || rank > kMaxRank) FailAt(pos - 4, "an array rank of " + std::to_string(rank));
            for (std::int32_t i = 0; i < rank; ++i) lengths.push_back(Length());
            if (code >= static_cast<std::uint8_t>(NrbfBinaryArrayType::SingleOffset))
                for (std::int32_t i = 0; i < rank; ++i) lowerBounds.push_back(I32());
            elementType = TypeInfo(U8());
        }
        }
        // Bound the slot count by what the rest of the stream can fill before anything is allocated.
        std::size_t width = NrbfTypeInfo::PrimitiveSize(elementType.primitiveType);
        bool raw = NrbfArray::IsRawElementType(elementType);
        bool primitive = elementType.binaryType == NrbfBinaryType::Primitive;
        std::uint64_t bound = raw ? Left() / width : primitive ? Left() : Left() + nullBudget;
        std::uint64_t count = 1;
        for (std::int32_t length : lengths) {
            if (length == 0) {
                count = 0;
                break;
            }
            if (count > bound / static_cast<std::uint64_t>(length)) count = bound + 1;
            else count *= static_cast<std::uint64_t>(length);
        }
        if (count > bound)
            Fail("an array of more elements than the " + std::to_string(Left()) + " bytes left can hold");
        auto array = std::make_shared<NrbfArray>(arrayType, std::move(lengths), std::move(lowerBounds), elementType);
        NrbfValue value(array);
        Register(id, value);
        if (raw) {
            std::size_t size = static_cast<std::size_t>(count) * width;
            array->RawBytes().assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                                     data.begin() + static_cast<std::ptrdiff_t>(pos + size));
            pos += size;
        } else if (primitive) {
            std::vector<NrbfValue>& elements = array->Elements();
            elements.reserve(static_cast<std::size_t>(count));
            while (elements.size() < count) elements.push_back(Primitive(elementType.primitiveType));
        } else {
            ReadSlots(array->Elements(), static_cast<std::size_t>(count), depth);
        }
        return value;
    }

    void ReadSlots(std::vector<NrbfValue>& elements, std::size_t count, int depth) {
        elements.reserve(std::min(count, Left()));
        while (elements.size() < count) {
            Slot slot = ReadSlot(depth);
            if (slot.nulls == 0) {
                elements.emplace_back();
                Place(slot, elements, elements.size() - 1);
                continue;
            }
            std::uint64_t nulls = static_cast<std::uint64_t>(slot.nulls);
            if (nulls > count - elements.size())
                Fail("a run of " + std::to_string(nulls) + " nulls past the end of the array");
            if (nulls > 1) {
                if (nulls > nullBudget) Fail("runs of nulls expand beyond what a stream of this size can hold");
                nullBudget -= nulls;
            }
            elements.resize(elements.size() + static_cast<std::size_t>(nulls));
        }
    }

    Slot ReadSlot(int depth) {
        if (depth > NrbfReader::kMaxDepth)
            Fail("objects nested deeper than " + std::to_string(NrbfReader::kMaxDepth) + " levels");
        for (;;) {
            std::uint8_t type = U8();
            switch (type) {
            case kBinaryLibrary: ReadLibrary(); continue;
            case kClassWithId:
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes: return {ReadClass(type, true, depth + 1)};
            case kBinaryObjectString: return {ReadObjectString(true)};
            case kBinaryArray:
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString: return {ReadArray(type, true, depth + 1)};
            case kMemberPrimitiveTyped: return {Primitive(PrimitiveCode())};
            case kMemberReference: {
                std::int32_t id = I32();
                if (id <= 0) FailAt(pos - 4, "a reference to object id " + std::to_string(id));
                return {NrbfValue(), id};
            }
            case kObjectNull: return {NrbfValue(), 0, 1};
            case kObjectNullMultiple256: {
                std::uint8_t count = U8();
                if (count == 0) FailAt(pos - 1, "a run of zero nulls");
                return {NrbfValue(), 0, count};
            }
            case kObjectNullMultiple: {
                std::int32_t count = I32();
                if (count <= 0) FailAt(pos - 4, "a run of " + std::to_string(count) + " nulls");
                return {NrbfValue(), 0, count};
            }
            default: FailAt(pos - 1, "record type " + std::to_string(type) + " cannot stand in a member or element");
            }
        }
    }

    void Place(Slot& slot, std::vector<NrbfValue>& slots, std::size_t index) {
        if (slot.reference) fixups.push_back({&slots, index, slot.reference, pos - 5});
        else if (slot.nulls == 0) slots[index] = std::move(slot.value);
    }

    // Refuses reference cycles, nesting deeper than kMaxDepth, and sharing that would make a walk
    // of the graph as a tree far larger than the stream. Objects written in place are reachable
    // only through the one slot holding them, so only referenceable objects need marks.
    void CheckGraph() {
        std::unordered_map<const void*, std::size_t> index;
        std::vector<const NrbfValue*> nodes;
        objects.ForEach([&](const NrbfValue& object) {
            if (!SlotsOf(object)) return;
            index.emplace(Identity(object), nodes.size());
            nodes.push_back(&object);
        });
        enum : std::uint8_t { kUnseen, kOpen, kClosed };
        std::vector<std::uint8_t> state(nodes.size(), kUnseen);
        std::vector<int> depthOf(nodes.size(), 0);
        std::vector<std::uint64_t> sizeOf(nodes.size(), 0);

        struct Frame {
            const NrbfValue* object;
            std::size_t node; // SIZE_MAX for an object written in place
            std::size_t next = 0;
            int depth = 1;
            std::uint64_t size = 0;
        };
        // Arrays of raw values and strings count at their full size in bytes, as a reader copying
        // them out pays for them; any other slot counts one.
        auto weight = [](const NrbfValue& object) {
            std::uint64_t raw = object.IsArray() ? object.AsArray()->RawBytes().size() : 0;
            return 1 + SlotsOf(object)->size() + raw;
        };
        auto saturate = [this](std::uint64_t a, std::uint64_t b) {
            std::uint64_t sum = a + b;
            if (sum > expansionLimit) Fail("shared objects would expand this graph far beyond the stream's size");
            return sum;
        };
        std::vector<Frame> stack;
        for (std::size_t start = 0; start < nodes.size(); ++start) {
            if (state[start] != kUnseen) continue;
            state[start] = kOpen;
            stack.push_back({nodes[start], start, 0, 1, weight(*nodes[start])});
            while (!stack.empty()) {
                Frame& frame = stack.back();
                const std::vector<NrbfValue>& slots = *SlotsOf(*frame.object);
                if (frame.next < slots.size()) {
                    const NrbfValue& child = slots[frame.next++];
                    if (child.IsString()) {
                        frame.size = saturate(frame.size, 1 + child.AsString().size());
                        continue;
                    }
                    if (!SlotsOf(child)) continue;
                    auto found = index.find(Identity(child));
                    if (found == index.end()) {
                        stack.push_back({&child, SIZE_MAX, 0, 1, weight(child)});
                        continue;
                    }
                    std::size_t node = found->second;
                    if (state[node] == kOpen) Fail("the object graph contains a reference cycle");
                    if (state[node] == kUnseen) {
                        state[node] = kOpen;
                        stack.push_back({&child, node, 0, 1, weight(child)});
                        continue;
                    }
                    frame.depth = std::max(frame.depth, depthOf[node] + 1);
                    frame.size = saturate(frame.size, sizeOf[node]);
                    continue;
                }
                Frame done = frame;
                stack.pop_back();
                if (done.depth > NrbfReader::kMaxDepth)
                    Fail("objects nested deeper than " + std::to_string(NrbfReader::kMaxDepth) + " levels");
                if (done.node != SIZE_MAX) {
                    state[done.node] = kClosed;
                    depthOf[done.node] = done.depth;
                    sizeOf[done.node] = done.size;
                }
                if (!stack.empty()) {
                    stack.back().depth = std::max(stack.back().depth, done.depth + 1);
                    stack.back().size = saturate(stack.back().size, done.size);
                }
            }
        }
    }

    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::uint64_t nullBudget;
    std::uint64_t expansionLimit;
    IdMap<std::string> libraries;
    IdTable<const NrbfClassInfo*> layouts;
    std::unordered_map<const NrbfClassInfo*, std::shared_ptr<const NrbfClassInfo>> owners;
    IdTable<NrbfValue> objects;
    std::vector<Fixup> fixups;
    bool done = false;
};

} // namespace

std::uint64_t NrbfReader::ExpansionLimit(std::size_t streamBytes) {
    return kExpansionAllowance + kExpansionFactor * static_cast<std::uint64_t>(streamBytes);
}

NrbfValue NrbfReader::Read(std::span<const std::uint8_t> bytes) {
    Parser parser(bytes);
    return parser.Run();
}

} // namespace tarvisk::engine
