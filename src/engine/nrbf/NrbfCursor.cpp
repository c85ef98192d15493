#include "engine/nrbf/NrbfCursor.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfError.h"
#include "engine/nrbf/NrbfRecords.h"

#include <limits>

namespace tarvisk::engine::nrbf_detail {

void Cursor::FailAt(std::size_t offset, const std::string& reason) const {
    throw NrbfError(reason + " (at byte " + std::to_string(offset) + ")");
}

void Cursor::Fail(const std::string& reason) const { FailAt(pos, reason); }

void Cursor::FailShort(std::size_t count) const {
    Fail("the stream ends early: " + std::to_string(count) + " bytes needed, " + std::to_string(Left()) + " left");
}

void Cursor::FailPrimitiveCode(std::uint8_t code) const {
    FailAt(pos - 1, "unknown primitive type " + std::to_string(code));
}

std::string_view Cursor::String() {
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

NrbfValue Cursor::VariablePrimitive(NrbfPrimitiveType type) {
    if (type == NrbfPrimitiveType::Decimal) return NrbfDecimal(std::string(String()));
    std::size_t used = 0;
    auto c = NrbfPrimitiveCodec::DecodeChar(data.subspan(pos), used);
    if (!c) Fail("a Char that is not one UTF-8 character of the Basic Multilingual Plane");
    pos += used;
    return *c;
}

std::int32_t ReadHeader(Cursor& in) {
    if (in.data.empty()) in.Fail("the stream is empty");
    if (in.U8() != kHeader) in.Fail("not an object stream: the first record is not a header");
    std::int32_t rootId = in.I32();
    in.I32(); // header id: only remote calls use it
    std::int32_t major = in.I32();
    std::int32_t minor = in.I32();
    if (major != 1 || minor != 0)
        in.Fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    return rootId;
}

void ReadLibrary(Cursor& in, Libraries& libraries) {
    std::int32_t id = in.I32();
    std::string_view name = in.String();
    if (name.empty()) in.Fail("a library without a name");
    if (!libraries.emplace(id, std::string(name)).second)
        in.Fail("library id " + std::to_string(id) + " appears twice");
}

const std::string& LibraryName(const Cursor& in, const Libraries& libraries, std::int32_t id) {
    auto it = libraries.find(id);
    if (it == libraries.end())
        in.FailAt(in.pos - 4, "library id " + std::to_string(id) + " is not defined before its use");
    return it->second;
}

std::int32_t ReadObjectId(Cursor& in, bool inPlace) {
    std::int32_t id = in.I32();
    if (!inPlace && id <= 0) in.FailAt(in.pos - 4, "a top-level record with object id " + std::to_string(id));
    return id;
}

NrbfTypeInfo ReadTypeInfo(Cursor& in, const Libraries& libraries, std::uint8_t code) {
    NrbfTypeInfo type;
    if (code > static_cast<std::uint8_t>(NrbfBinaryType::PrimitiveArray))
        in.FailAt(in.pos, "unknown binary type " + std::to_string(code));
    type.binaryType = static_cast<NrbfBinaryType>(code);
    switch (type.binaryType) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray: type.primitiveType = in.PrimitiveCode(); break;
    case NrbfBinaryType::SystemClass: type.className = in.String(); break;
    case NrbfBinaryType::Class:
        type.className = in.String();
        type.libraryName = LibraryName(in, libraries, in.I32());
        break;
    default: break;
    }
    return type;
}

void ReadLayout(Cursor& in, const Libraries& libraries, std::uint8_t record, NrbfClassInfo& layout) {
    layout.name = in.String();
    std::int32_t count = in.I32();
    // Each member needs at least a byte for its name.
    if (count < 0 || static_cast<std::size_t>(count) > in.Left())
        in.FailAt(in.pos - 4,
                  "a member count of " + std::to_string(count) + " with " + std::to_string(in.Left()) + " bytes left");
    layout.members.resize(static_cast<std::size_t>(count));
    for (NrbfMemberInfo& member : layout.members) member.name = in.String();
    if (HasTypes(record)) {
        std::vector<std::uint8_t> codes(layout.members.size());
        for (std::uint8_t& code : codes) code = in.U8();
        for (std::size_t i = 0; i < codes.size(); ++i) layout.members[i].type = ReadTypeInfo(in, libraries, codes[i]);
    }
    // Members without declared types can hold anything: they read as Object.
    if (HasLibrary(record)) layout.libraryName = LibraryName(in, libraries, in.I32());
}

void CheckMembersFit(const Cursor& in, const NrbfClassInfo& layout) {
    if (layout.members.size() > in.Left())
        in.Fail(layout.name + " has " + std::to_string(layout.members.size()) + " members, " +
                std::to_string(in.Left()) + " bytes left");
}

std::int32_t ReadReference(Cursor& in) {
    std::int32_t id = in.I32();
    if (id <= 0) in.FailAt(in.pos - 4, "a reference to object id " + std::to_string(id));
    return id;
}

std::uint32_t ReadNulls(Cursor& in, std::uint8_t record) {
    if (record == kObjectNullMultiple256) {
        std::uint8_t count = in.U8();
        if (count == 0) in.FailAt(in.pos - 1, "a run of zero nulls");
        return count;
    }
    if (record == kObjectNullMultiple) {
        std::int32_t count = in.I32();
        if (count <= 0) in.FailAt(in.pos - 4, "a run of " + std::to_string(count) + " nulls");
        return static_cast<std::uint32_t>(count);
    }
    return 1;
}

std::uint64_t ArrayHeader::SlotCount() const {
    constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max() / 2;
    std::uint64_t count = 1;
    for (std::int32_t length : lengths) {
        if (length == 0) return 0;
        if (count > kSaturated / static_cast<std::uint64_t>(length)) count = kSaturated;
        else count *= static_cast<std::uint64_t>(length);
    }
    return count;
}

void ReadArrayHeader(Cursor& in, const Libraries& libraries, std::uint8_t record, ArrayHeader& header) {
    switch (record) {
    case kArraySinglePrimitive:
        header.lengths.push_back(in.Length());
        header.elementType = NrbfTypeInfo::Primitive(in.PrimitiveCode());
        return;
    case kArraySingleObject:
        header.lengths.push_back(in.Length());
        header.elementType = NrbfTypeInfo::Object();
        return;
    case kArraySingleString:
        header.lengths.push_back(in.Length());
        header.elementType = NrbfTypeInfo::String();
        return;
    default: break;
    }
    std::uint8_t code = in.U8();
    if (code > static_cast<std::uint8_t>(NrbfBinaryArrayType::RectangularOffset))
        in.FailAt(in.pos - 1, "unknown binary array type " + std::to_string(code));
    header.arrayType = static_cast<NrbfBinaryArrayType>(code);
    std::int32_t rank = in.I32();
    if (rank < 1 || rank > kMaxRank) in.FailAt(in.pos - 4, "an array rank of " + std::to_string(rank));
    for (std::int32_t i = 0; i < rank; ++i) header.lengths.push_back(in.Length());
    if (code >= static_cast<std::uint8_t>(NrbfBinaryArrayType::SingleOffset))
        for (std::int32_t i = 0; i < rank; ++i) header.lowerBounds.push_back(in.I32());
    header.elementType = ReadTypeInfo(in, libraries, in.U8());
}

void NullBudget::Take(const Cursor& in, std::uint64_t nulls, std::uint64_t free) {
    if (nulls > free) in.Fail("a run of " + std::to_string(nulls) + " nulls past the end of the array");
    if (nulls > 1) {
        if (nulls > left) in.Fail("runs of nulls expand beyond what a stream of this size can hold");
        left -= nulls;
    }
}

void CheckSlotCount(const Cursor& in, const NrbfTypeInfo& elementType, std::uint64_t count, const NullBudget& nulls) {
    std::uint64_t bound = NrbfArray::IsRawElementType(elementType)
                              ? in.Left() / NrbfTypeInfo::PrimitiveSize(elementType.primitiveType)
                          : elementType.binaryType == NrbfBinaryType::Primitive ? in.Left()
                                                                                  : in.Left() + nulls.Left();
    if (count > bound)
        in.Fail("an array of more elements than the " + std::to_string(in.Left()) + " bytes left can hold");
}

} // namespace tarvisk::engine::nrbf_detail
