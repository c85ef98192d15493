#include "engine/nrbf/NrbfStream.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfCursor.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfRecords.h"

namespace tarvisk::engine {

using namespace nrbf_detail;

bool NrbfNode::HoldsRawBytes() const { return kind == Kind::Array && NrbfArray::IsRawElementType(elementType); }

std::string NrbfNode::Describe() const {
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Primitive: return primitive.Describe();
    case Kind::String: return "string";
    case Kind::Class: return std::string(layout->SimpleName()) + " object";
    case Kind::Array: return "array";
    }
    return "null";
}

// The first pass: checks every record as NrbfReader does and notes where the objects and layouts are.
class NrbfStream::Scanner {
public:
    Scanner(NrbfStream& stream) : s(stream), in(stream.data), nullBudget(stream.data.size()) {}

    std::size_t Run() {
        std::int32_t rootId = ReadHeader(in);
        for (;;) {
            std::size_t start = in.pos;
            std::uint8_t type = in.U8();
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) ReadLibrary(in, s.libraries);
            else if (IsClassRecord(type)) Class(type, start, false, 1);
            else if (type == kBinaryObjectString) ObjectString(start, false);
            else if (IsArrayRecord(type)) Array(type, start, false, 1);
            else in.FailAt(start, "record type " + std::to_string(type) + " cannot stand at the top level");
        }
        for (const auto& [id, offset] : references)
            if (!s.objects.Find(id))
                in.FailAt(offset, "reference to object id " + std::to_string(id) + ", which the stream does not contain");
        const std::size_t* root = s.objects.Find(rootId);
        if (!root) in.Fail("the root object id " + std::to_string(rootId) + " does not appear in the stream");
        return *root;
    }

private:
    void Register(std::int32_t id, std::size_t start) {
        if (id > 0 && !s.objects.Insert(id, start)) in.Fail("object id " + std::to_string(id) + " appears twice");
    }

    void Class(std::uint8_t record, std::size_t start, bool inPlace, int depth) {
        std::int32_t id = ReadObjectId(in, inPlace);
        const NrbfClassInfo* info = nullptr;
        if (record == kClassWithId) {
            std::int32_t metadataId = in.I32();
            const NrbfClassInfo* const* known = s.layouts.Find(metadataId);
            if (!known)
                in.FailAt(in.pos - 4, "class metadata id " + std::to_string(metadataId) + " names no earlier class record");
            info = *known;
        } else {
            auto layout = std::make_unique<NrbfClassInfo>();
            ReadLayout(in, s.libraries, record, *layout);
            info = layout.get();
            s.layoutStore.push_back(std::move(layout));
        }
        if (!s.layouts.Insert(id, info)) in.Fail("object id " + std::to_string(id) + " appears twice");
        CheckMembersFit(in, *info);
        Register(id, start);
        for (const NrbfMemberInfo& member : info->members) {
            if (member.type.binaryType == NrbfBinaryType::Primitive) {
                in.Primitive(member.type.primitiveType);
                continue;
            }
            if (Slot(depth) > 1) in.Fail("a run of nulls inside a class record");
        }
    }

    void ObjectString(std::size_t start, bool inPlace) {
        std::int32_t id = ReadObjectId(in, inPlace);
        in.String();
        Register(id, start);
    }

    void Array(std::uint8_t record, std::size_t start, bool inPlace, int depth) {
        std::int32_t id = ReadObjectId(in, inPlace);
        ArrayHeader header;
        ReadArrayHeader(in, s.libraries, record, header);
        const NrbfTypeInfo& elementType = header.elementType;
        std::uint64_t count = header.SlotCount();
        CheckSlotCount(in, elementType, count, nullBudget);
        Register(id, start);
        if (NrbfArray::IsRawElementType(elementType)) {
            in.pos += static_cast<std::size_t>(count) * NrbfTypeInfo::PrimitiveSize(elementType.primitiveType);
        } else if (elementType.binaryType == NrbfBinaryType::Primitive) {
            for (std::uint64_t i = 0; i < count; ++i) in.Primitive(elementType.primitiveType);
        } else {
            for (std::uint64_t filled = 0; filled < count;) {
                std::uint64_t nulls = Slot(depth);
                if (nulls == 0) {
                    ++filled;
                    continue;
                }
                nullBudget.Take(in, nulls, count - filled);
                filled += nulls;
            }
        }
    }

    // Reads one slot; returns the number of nulls it stands for (0 for anything else).
    std::uint64_t Slot(int depth) {
        if (depth > NrbfReader::kMaxDepth)
            in.Fail("objects nested deeper than " + std::to_string(NrbfReader::kMaxDepth) + " levels");
        for (;;) {
            std::size_t start = in.pos;
            std::uint8_t type = in.U8();
            if (type == kBinaryLibrary) {
                ReadLibrary(in, s.libraries);
                continue;
            }
            if (IsClassRecord(type)) {
                Class(type, start, true, depth + 1);
                return 0;
            }
            if (IsArrayRecord(type)) {
                Array(type, start, true, depth + 1);
                return 0;
            }
            if (IsNullRecord(type)) return ReadNulls(in, type);
            switch (type) {
            case kBinaryObjectString: ObjectString(start, true); return 0;
            case kMemberPrimitiveTyped: in.Primitive(in.PrimitiveCode()); return 0;
            case kMemberReference: references.emplace_back(ReadReference(in), start); return 0;
            default: in.FailAt(in.pos - 1, "record type " + std::to_string(type) + " cannot stand in a member or element");
            }
        }
    }

    NrbfStream& s;
    Cursor in;
    NullBudget nullBudget;
    std::vector<std::pair<std::int32_t, std::size_t>> references;
};

NrbfStream::NrbfStream(std::span<const std::uint8_t> bytes) : data(bytes) {
    std::size_t rootOffset = Scanner(*this).Run();
    root = RecordNode(rootOffset, true);
}

NrbfStream::~NrbfStream() = default;

std::span<const std::uint8_t> NrbfStream::RawBytes(const NrbfNode& array) const {
    if (!array.HoldsRawBytes()) throw NrbfError("expected an array of fixed-width primitives, found " + array.Describe());
    std::size_t size = array.length * NrbfTypeInfo::PrimitiveSize(array.elementType.primitiveType);
    return data.subspan(array.body, size);
}

void NrbfStream::CheckNotRaw(const NrbfNode& array) const {
    if (array.HoldsRawBytes())
        throw NrbfError("an array of " + array.elementType.ToString() + " holds raw bytes, not element slots");
}

NrbfNode NrbfStream::PrimitiveNode(NrbfPrimitiveType type, std::size_t& pos) const {
    Cursor in(data, pos);
    NrbfNode node;
    node.kind = NrbfNode::Kind::Primitive;
    node.primitive = in.Primitive(type);
    pos = in.pos;
    return node;
}

NrbfNode NrbfStream::SlotNode(std::size_t& pos) const {
    Cursor in(data, pos);
    for (;;) {
        std::size_t start = in.pos;
        std::uint8_t type = in.U8();
        if (type == kBinaryLibrary) {
            in.I32();
            in.String();
            continue;
        }
        NrbfNode node;
        if (IsClassRecord(type) || IsArrayRecord(type) || type == kBinaryObjectString) {
            pos = start;
            return RecordNode(pos, false);
        }
        switch (type) {
        case kMemberPrimitiveTyped:
            node.kind = NrbfNode::Kind::Primitive;
            node.primitive = in.Primitive(in.PrimitiveCode());
            break;
        case kMemberReference: {
            std::int32_t id = in.I32();
            const std::size_t* offset = objects.Find(id);
            if (!offset) in.FailAt(in.pos - 4, "reference to object id " + std::to_string(id) + ", which the stream does not contain");
            std::size_t at = *offset;
            node = RecordNode(at, true);
            break;
        }
        case kObjectNull:
        case kObjectNullMultiple256:
        case kObjectNullMultiple: node.nulls = ReadNulls(in, type); break;
        default: in.FailAt(in.pos - 1, "record type " + std::to_string(type) + " cannot stand in a member or element");
        }
        pos = in.pos;
        return node;
    }
}

NrbfNode NrbfStream::RecordNode(std::size_t& pos, bool referenced) const {
    Cursor in(data, pos);
    NrbfNode node;
    node.referenced = referenced;
    std::uint8_t type = in.U8();
    std::int32_t id = in.I32();
    node.id = id > 0 ? id : 0;
    if (type == kBinaryObjectString) {
        node.kind = NrbfNode::Kind::String;
        node.text = in.String();
        pos = in.pos;
        return node;
    }
    if (IsClassRecord(type)) {
        const NrbfClassInfo* const* layout = nullptr;
        if (type == kClassWithId) {
            layout = layouts.Find(in.I32());
        } else {
            layout = layouts.Find(id);
            // The declaration was read by the first pass; step over it.
            in.String();
            std::int32_t count = in.I32();
            for (std::int32_t i = 0; i < count; ++i) in.String();
            if (HasTypes(type)) {
                std::size_t codes = in.pos;
                in.Need(static_cast<std::size_t>(count));
                in.pos += static_cast<std::size_t>(count);
                for (std::int32_t i = 0; i < count; ++i) {
                    switch (static_cast<NrbfBinaryType>(data[codes + static_cast<std::size_t>(i)])) {
                    case NrbfBinaryType::Primitive:
                    case NrbfBinaryType::PrimitiveArray: in.U8(); break;
                    case NrbfBinaryType::SystemClass: in.String(); break;
                    case NrbfBinaryType::Class:
                        in.String();
                        in.I32();
                        break;
                    default: break;
                    }
                }
            }
            if (HasLibrary(type)) in.I32();
        }
        if (!layout) in.Fail("a class record the first pass did not see");
        node.kind = NrbfNode::Kind::Class;
        node.layout = *layout;
        node.body = in.pos;
        pos = in.pos;
        if (!referenced) SkipMembers(*node.layout, pos);
        return node;
    }
    if (!IsArrayRecord(type)) in.FailAt(pos, "record type " + std::to_string(type) + " is not an object");
    ArrayHeader header;
    ReadArrayHeader(in, libraries, type, header);
    node.kind = NrbfNode::Kind::Array;
    node.arrayType = header.arrayType;
    node.rank = header.lengths.size();
    node.length = static_cast<std::size_t>(header.SlotCount());
    node.elementType = std::move(header.elementType);
    node.body = in.pos;
    pos = in.pos;
    if (!referenced) SkipElements(node, pos);
    return node;
}

void NrbfStream::SkipMembers(const NrbfClassInfo& layout, std::size_t& pos) const {
    for (const NrbfMemberInfo& member : layout.members) {
        if (member.type.binaryType == NrbfBinaryType::Primitive) {
            Cursor in(data, pos);
            in.SkipPrimitive(member.type.primitiveType);
            pos = in.pos;
        } else {
            SlotNode(pos);
        }
    }
}

void NrbfStream::SkipElements(const NrbfNode& array, std::size_t& pos) const {
    if (array.HoldsRawBytes()) {
        Cursor in(data, pos);
        std::size_t size = array.length * NrbfTypeInfo::PrimitiveSize(array.elementType.primitiveType);
        in.Need(size);
        pos += size;
        return;
    }
    if (array.elementType.binaryType == NrbfBinaryType::Primitive) {
        Cursor in(data, pos);
        for (std::size_t i = 0; i < array.length; ++i) in.SkipPrimitive(array.elementType.primitiveType);
        pos = in.pos;
        return;
    }
    for (std::size_t filled = 0; filled < array.length;) {
        NrbfNode node = SlotNode(pos);
        filled += node.IsNull() ? std::max<std::uint32_t>(node.nulls, 1) : 1;
    }
}

} // namespace tarvisk::engine
