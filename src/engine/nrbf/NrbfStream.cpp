#include "engine/nrbf/NrbfStream.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfReader.h"

#include <limits>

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

bool IsClassRecord(std::uint8_t type) { return type >= kClassWithId && type <= kClassWithMembersAndTypes; }
bool IsArrayRecord(std::uint8_t type) {
    return type == kBinaryArray || type == kArraySinglePrimitive || type == kArraySingleObject || type == kArraySingleString;
}
bool HasTypes(std::uint8_t type) { return type == kClassWithMembersAndTypes || type == kSystemClassWithMembersAndTypes; }
bool HasLibrary(std::uint8_t type) { return type == kClassWithMembersAndTypes || type == kClassWithMembers; }

// Bounds-checked reading of the stream's basic forms; every failure names its byte offset.
class Cursor {
public:
    Cursor(std::span<const std::uint8_t> data, std::size_t pos) : data(data), pos(pos) {}

    [[noreturn]] void FailAt(std::size_t offset, const std::string& reason) const {
        throw NrbfError(reason + " (at byte " + std::to_string(offset) + ")");
    }
    [[noreturn]] void Fail(const std::string& reason) const { FailAt(pos, reason); }

    std::size_t Left() const { return data.size() - pos; }

    void Need(std::size_t count) const {
        if (count > Left())
            Fail("the stream ends early: " + std::to_string(count) + " bytes needed, " + std::to_string(Left()) + " left");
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

    std::string_view String() {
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
        std::string_view text(reinterpret_cast<const char*>(data.data() + pos), static_cast<std::size_t>(length));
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
        if (type == NrbfPrimitiveType::Decimal) return NrbfDecimal(std::string(String()));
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

    void SkipPrimitive(NrbfPrimitiveType type) {
        std::size_t size = NrbfTypeInfo::PrimitiveSize(type);
        if (size == 0) {
            Primitive(type);
            return;
        }
        Need(size);
        pos += size;
    }

    std::int32_t Length() {
        std::int32_t length = I32();
        if (length < 0) FailAt(pos - 4, "a negative array length");
        return length;
    }

    std::span<const std::uint8_t> data;
    std::size_t pos;
};

template <class Libraries>
const std::string& LibraryName(Cursor& in, const Libraries& libraries, std::int32_t id) {
    auto it = libraries.find(id);
    if (it == libraries.end()) in.FailAt(in.pos - 4, "library id " + std::to_string(id) + " is not defined before its use");
    return it->second;
}

template <class Libraries>
NrbfTypeInfo ReadTypeInfo(Cursor& in, const Libraries& libraries, std::uint8_t code) {
    NrbfTypeInfo type;
    if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
        in.FailAt(in.pos, "unknown binary type " + std::to_string(code));
    type.binaryType = static_cast<NrbfBinaryType>(code);
    switch (type.binaryType) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray: type.primitiveType = in.PrimitiveCode(); break;
    case NrbfBinaryType::SystemClass: type.className = std::string(in.String()); break;
    case NrbfBinaryType::Class:
        type.className = std::string(in.String());
        type.libraryName = LibraryName(in, libraries, in.I32());
        break;
    default: break;
    }
    return type;
}

// An array record's header, from its id on; `node.body` is left where its elements begin.
template <class Libraries>
void ReadArrayHeader(Cursor& in, const Libraries& libraries, std::uint8_t record, NrbfNode& node,
                     std::uint64_t& count) {
    std::vector<std::int32_t> lengths;
    switch (record) {
    case kArraySinglePrimitive:
        lengths.push_back(in.Length());
        node.elementType = NrbfTypeInfo::Primitive(in.PrimitiveCode());
        break;
    case kArraySingleObject:
        lengths.push_back(in.Length());
        node.elementType = NrbfTypeInfo::Object();
        break;
    case kArraySingleString:
        lengths.push_back(in.Length());
        node.elementType = NrbfTypeInfo::String();
        break;
    default: {
        std::uint8_t code = in.U8();
        if (code > static_cast<std::uint8_t>(NrbfBinaryArrayType::RectangularOffset))
            in.FailAt(in.pos - 1, "unknown binary array type " + std::to_string(code));
        node.arrayType = static_cast<NrbfBinaryArrayType>(code);
        std::int32_t rank = in.I32();
        if (rank < 1 || rank > kMaxRank) in.FailAt(in.pos - 4, "an array rank of " + std::to_string(rank));
        for (std::int32_t i = 0; i < rank; ++i) lengths.push_back(in.Length());
        if (code >= static_cast<std::uint8_t>(NrbfBinaryArrayType::SingleOffset))
            for (std::int32_t i = 0; i < rank; ++i) in.I32();
        node.elementType = ReadTypeInfo(in, libraries, in.U8());
    }
    }
    node.kind = NrbfNode::Kind::Array;
    node.rank = lengths.size();
    // Saturates past any bound the caller checks.
    count = 1;
    for (std::int32_t length : lengths) {
        if (length == 0) {
            count = 0;
            break;
        }
        if (count > std::numeric_limits<std::uint64_t>::max() / 2 / static_cast<std::uint64_t>(length))
            count = std::numeric_limits<std::uint64_t>::max() / 2;
        else count *= static_cast<std::uint64_t>(length);
    }
    node.body = in.pos;
}

} // namespace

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
    Scanner(NrbfStream& stream)
        : s(stream), in(stream.data, 0), nullBudget(65536 + static_cast<std::uint64_t>(stream.data.size())) {}

    std::size_t Run() {
        if (in.data.empty()) in.Fail("the stream is empty");
        if (in.U8() != kHeader) in.Fail("not an object stream: the first record is not a header");
        std::int32_t rootId = in.I32();
        in.I32(); // header id: only remote calls use it
        std::int32_t major = in.I32();
        std::int32_t minor = in.I32();
        if (major != 1 || minor != 0)
            in.Fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
        for (;;) {
            std::size_t start = in.pos;
            std::uint8_t type = in.U8();
            if (type == kMessageEnd) break;
            if (type == kBinaryLibrary) Library();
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
    void Library() {
        std::int32_t id = in.I32();
        std::string_view name = in.String();
        if (name.empty()) in.Fail("a library without a name");
        if (!s.libraries.emplace(id, std::string(name)).second) in.Fail("library id " + std::to_string(id) + " appears twice");
    }

    std::int32_t ObjectId(bool inPlace) {
        std::int32_t id = in.I32();
        if (!inPlace && id <= 0) in.FailAt(in.pos - 4, "a top-level record with object id " + std::to_string(id));
        return id;
    }

    void Register(std::int32_t id, std::size_t start) {
        if (id > 0 && !s.objects.Insert(id, start)) in.Fail("object id " + std::to_string(id) + " appears twice");
    }

    void Class(std::uint8_t record, std::size_t start, bool inPlace, int depth) {
        std::int32_t id = ObjectId(inPlace);
        const NrbfClassInfo* info = nullptr;
        if (record == kClassWithId) {
            std::int32_t metadataId = in.I32();
            const NrbfClassInfo* const* known = s.layouts.Find(metadataId);
            if (!known)
                in.FailAt(in.pos - 4, "class metadata id " + std::to_string(metadataId) + " names no earlier class record");
            info = *known;
        } else {
            auto layout = std::make_unique<NrbfClassInfo>();
            layout->name = std::string(in.String());
            std::int32_t count = in.I32();
            if (count < 0 || static_cast<std::size_t>(count) > in.Left())
                in.FailAt(in.pos - 4, "a member count of " + std::to_string(count) + " with " + std::to_string(in.Left()) +
                                          " bytes left");
            layout->members.resize(static_cast<std::size_t>(count));
            for (NrbfMemberInfo& member : layout->members) member.name = std::string(in.String());
            if (HasTypes(record)) {
                std::vector<std::uint8_t> codes(layout->members.size());
                for (std::uint8_t& code : codes) code = in.U8();
                for (std::size_t i = 0; i < codes.size(); ++i)
                    layout->members[i].type = ReadTypeInfo(in, s.libraries, codes[i]);
            }
            if (HasLibrary(record)) layout->libraryName = LibraryName(in, s.libraries, in.I32());
            info = layout.get();
            s.layoutStore.push_back(std::move(layout));
        }
        if (!s.layouts.Insert(id, info)) in.Fail("object id " + std::to_string(id) + " appears twice");
        if (info->members.size() > in.Left())
            in.Fail(info->name + " has " + std::to_string(info->members.size()) + " members, " + std::to_string(in.Left()) +
                    " bytes left");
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
        std::int32_t id = ObjectId(inPlace);
        in.String();
        Register(id, start);
    }

    void Array(std::uint8_t record, std::size_t start, bool inPlace, int depth) {
        std::int32_t id = ObjectId(inPlace);
        NrbfNode node;
        std::uint64_t count = 0;
        ReadArrayHeader(in, s.libraries, record, node, count);
        std::size_t width = NrbfTypeInfo::PrimitiveSize(node.elementType.primitiveType);
        bool raw = NrbfArray::IsRawElementType(node.elementType);
        bool primitive = node.elementType.binaryType == NrbfBinaryType::Primitive;
        std::uint64_t bound = raw ? in.Left() / width : primitive ? in.Left() : in.Left() + nullBudget;
        if (count > bound)
            in.Fail("an array of more elements than the " + std::to_string(in.Left()) + " bytes left can hold");
        Register(id, start);
        if (raw) {
            in.pos += static_cast<std::size_t>(count) * width;
        } else if (primitive) {
            for (std::uint64_t i = 0; i < count; ++i) in.Primitive(node.elementType.primitiveType);
        } else {
            for (std::uint64_t filled = 0; filled < count;) {
                std::uint64_t nulls = Slot(depth);
                if (nulls == 0) {
                    ++filled;
                    continue;
                }
                if (nulls > count - filled) in.Fail("a run of " + std::to_string(nulls) + " nulls past the end of the array");
                if (nulls > 1) {
                    if (nulls > nullBudget) in.Fail("runs of nulls expand beyond what a stream of this size can hold");
                    nullBudget -= nulls;
                }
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
                Library();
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
            switch (type) {
            case kBinaryObjectString: ObjectString(start, true); return 0;
            case kMemberPrimitiveTyped: in.Primitive(in.PrimitiveCode()); return 0;
            case kMemberReference: {
                std::int32_t id = in.I32();
                if (id <= 0) in.FailAt(in.pos - 4, "a reference to object id " + std::to_string(id));
                references.emplace_back(id, start);
                return 0;
            }
            case kObjectNull: return 1;
            case kObjectNullMultiple256: {
                std::uint8_t count = in.U8();
                if (count == 0) in.FailAt(in.pos - 1, "a run of zero nulls");
                return count;
            }
            case kObjectNullMultiple: {
                std::int32_t count = in.I32();
                if (count <= 0) in.FailAt(in.pos - 4, "a run of " + std::to_string(count) + " nulls");
                return static_cast<std::uint64_t>(count);
            }
            default: in.FailAt(in.pos - 1, "record type " + std::to_string(type) + " cannot stand in a member or element");
            }
        }
    }

    NrbfStream& s;
    Cursor in;
    std::uint64_t nullBudget;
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
        case kObjectNull: node.nulls = 1; break;
        case kObjectNullMultiple256: node.nulls = in.U8(); break;
        case kObjectNullMultiple: node.nulls = static_cast<std::uint32_t>(in.I32()); break;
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
    std::uint64_t count = 0;
    ReadArrayHeader(in, libraries, type, node, count);
    node.length = static_cast<std::size_t>(count);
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
