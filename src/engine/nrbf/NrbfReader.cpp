#include "engine/nrbf/NrbfReader.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfCursor.h"
#include "engine/nrbf/NrbfIdTable.h"
#include "engine/nrbf/NrbfRecords.h"

#include <algorithm>
#include <unordered_map>

namespace tarvisk::engine {

namespace {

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

using namespace nrbf_detail;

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
        : in(bytes), nullBudget(bytes.size()), expansionLimit(NrbfReader::ExpansionLimit(bytes.size())) {}

    ~Parser() {
        // On failure the graph may hold reference cycles; cut them so that everything is freed.
        if (done) return;
        objects.ForEach([](NrbfValue& object) {
            if (object.IsClass()) object.AsClass()->Values().clear();
            else if (object.IsArray()) object.AsArray()->Elements().clear();
        });
    }

    NrbfValue Run() {
        std::int32_t rootId = ReadHeader(in);
        for (;;) {
            std::uint8_t type = in.U8();
            if (type == kMessageEnd) break;
            switch (type) {
            case kBinaryLibrary: ReadLibrary(in, libraries); break;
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
            default:
                in.FailAt(in.pos - 1, "record type " + std::to_string(type) + " cannot stand at the top level");
            }
        }
        // Bytes after MessageEnd are not part of the stream; BinaryFormatter leaves them unread too.
        for (const Fixup& fixup : fixups) {
            const NrbfValue* target = objects.Find(fixup.id);
            if (!target)
                in.FailAt(fixup.offset, "reference to object id " + std::to_string(fixup.id) +
                                            ", which the stream does not contain");
            (*fixup.slots)[fixup.index] = *target;
        }
        const NrbfValue* root = objects.Find(rootId);
        if (!root) in.Fail("the root object id " + std::to_string(rootId) + " does not appear in the stream");
        CheckGraph();
        done = true;
        return *root;
    }

private:
    void Register(std::int32_t id, const NrbfValue& object) {
        if (id > 0 && !objects.Insert(id, object)) in.Fail("object id " + std::to_string(id) + " appears twice");
    }

    NrbfValue ReadClass(std::uint8_t record, bool inPlace, int depth) {
        std::int32_t id = ReadObjectId(in, inPlace);
        std::shared_ptr<const NrbfClassInfo> info;
        if (record == kClassWithId) {
            std::int32_t metadataId = in.I32();
            const NrbfClassInfo* const* known = layouts.Find(metadataId);
            if (!known)
                in.FailAt(in.pos - 4,
                          "class metadata id " + std::to_string(metadataId) + " names no earlier class record");
            info = owners.at(*known);
        } else {
            auto layout = std::make_shared<NrbfClassInfo>();
            ReadLayout(in, libraries, record, *layout);
            info = std::move(layout);
            owners.emplace(info.get(), info);
        }
        if (!layouts.Insert(id, info.get())) in.Fail("object id " + std::to_string(id) + " appears twice");
        CheckMembersFit(in, *info);
        // Structs are written in place with ids no reference can name.
        auto object = std::make_shared<NrbfClass>(info, inPlace && id <= 0);
        NrbfValue value(object);
        Register(id, value);
        std::vector<NrbfValue>& values = object->Values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const NrbfTypeInfo& type = info->members[i].type;
            if (type.binaryType == NrbfBinaryType::Primitive) {
                values[i] = in.Primitive(type.primitiveType);
                continue;
            }
            Slot slot = ReadSlot(depth);
            if (slot.nulls > 1) in.Fail("a run of nulls inside a class record");
            Place(slot, values, i);
        }
        return value;
    }

    NrbfValue ReadObjectString(bool inPlace) {
        std::int32_t id = ReadObjectId(in, inPlace);
        NrbfValue value(std::make_shared<const std::string>(in.String()));
        Register(id, value);
        return value;
    }

    NrbfValue ReadArray(std::uint8_t record, bool inPlace, int depth) {
        std::int32_t id = ReadObjectId(in, inPlace);
        ArrayHeader header;
        ReadArrayHeader(in, libraries, record, header);
        const NrbfTypeInfo& elementType = header.elementType;
        // Bound the slot count by what the rest of the stream can fill before anything is allocated.
        std::uint64_t count = header.SlotCount();
        CheckSlotCount(in, elementType, count, nullBudget);
        auto array = std::make_shared<NrbfArray>(header.arrayType, std::move(header.lengths),
                                                 std::move(header.lowerBounds), elementType);
        NrbfValue value(array);
        Register(id, value);
        if (NrbfArray::IsRawElementType(elementType)) {
            std::size_t size = static_cast<std::size_t>(count) * NrbfTypeInfo::PrimitiveSize(elementType.primitiveType);
            array->RawBytes().assign(in.data.begin() + static_cast<std::ptrdiff_t>(in.pos),
                                     in.data.begin() + static_cast<std::ptrdiff_t>(in.pos + size));
            in.pos += size;
        } else if (elementType.binaryType == NrbfBinaryType::Primitive) {
            std::vector<NrbfValue>& elements = array->Elements();
            elements.reserve(static_cast<std::size_t>(count));
            while (elements.size() < count) elements.push_back(in.Primitive(elementType.primitiveType));
        } else {
            ReadSlots(array->Elements(), static_cast<std::size_t>(count), depth);
        }
        return value;
    }

    void ReadSlots(std::vector<NrbfValue>& elements, std::size_t count, int depth) {
        elements.reserve(std::min(count, in.Left()));
        while (elements.size() < count) {
            Slot slot = ReadSlot(depth);
            if (slot.nulls == 0) {
                elements.emplace_back();
                Place(slot, elements, elements.size() - 1);
                continue;
            }
            std::uint64_t nulls = static_cast<std::uint64_t>(slot.nulls);
            nullBudget.Take(in, nulls, count - elements.size());
            elements.resize(elements.size() + static_cast<std::size_t>(nulls));
        }
    }

    Slot ReadSlot(int depth) {
        if (depth > NrbfReader::kMaxDepth)
            in.Fail("objects nested deeper than " + std::to_string(NrbfReader::kMaxDepth) + " levels");
        for (;;) {
            std::uint8_t type = in.U8();
            switch (type) {
            case kBinaryLibrary: ReadLibrary(in, libraries); continue;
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
            case kMemberPrimitiveTyped: return {in.Primitive(in.PrimitiveCode())};
            case kMemberReference: return {NrbfValue(), ReadReference(in)};
            case kObjectNull:
            case kObjectNullMultiple256:
            case kObjectNullMultiple: return {NrbfValue(), 0, ReadNulls(in, type)};
            default:
                in.FailAt(in.pos - 1, "record type " + std::to_string(type) + " cannot stand in a member or element");
            }
        }
    }

    void Place(Slot& slot, std::vector<NrbfValue>& slots, std::size_t index) {
        if (slot.reference) fixups.push_back({&slots, index, slot.reference, in.pos - 5});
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
            if (sum > expansionLimit) in.Fail("shared objects would expand this graph far beyond the stream's size");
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
                    if (state[node] == kOpen) in.Fail("the object graph contains a reference cycle");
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
                    in.Fail("objects nested deeper than " + std::to_string(NrbfReader::kMaxDepth) + " levels");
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

    Cursor in;
    NullBudget nullBudget;
    std::uint64_t expansionLimit;
    Libraries libraries;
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
