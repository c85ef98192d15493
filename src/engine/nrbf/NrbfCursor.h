#pragma once

#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfIdTable.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reading an object stream's bytes, shared by NrbfReader, which builds the object graph, and
// NrbfStream, which checks the stream and indexes it where it stands. Both must accept the same
// streams and refuse the rest with the same reasons at the same offsets, so the checks of the parts
// their records have in common live here once.

namespace tarvisk::engine::nrbf_detail {

// Bounds-checked reading of the stream's basic forms; every failure is an NrbfError naming its byte
// offset. The hot reads are inline; the failures that end them are not.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> data, std::size_t pos = 0) : data(data), pos(pos) {}

    [[noreturn]] void FailAt(std::size_t offset, const std::string& reason) const;
    [[noreturn]] void Fail(const std::string& reason) const;

    std::size_t Left() const { return data.size() - pos; }

    void Need(std::size_t count) const {
        if (count > Left()) FailShort(count);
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

    // A length-prefixed string, as it stands in the stream.
    std::string_view String();

    NrbfPrimitiveType PrimitiveCode() {
        std::uint8_t code = U8();
        auto type = NrbfTypeInfo::PrimitiveFromCode(code);
        if (!type) FailPrimitiveCode(code);
        return *type;
    }

    NrbfValue Primitive(NrbfPrimitiveType type) {
        if (type == NrbfPrimitiveType::Decimal || type == NrbfPrimitiveType::Char) return VariablePrimitive(type);
        std::size_t size = NrbfTypeInfo::PrimitiveSize(type);
        Need(size);
        NrbfValue value = NrbfPrimitiveCodec::DecodeFixed(type, data.data() + pos);
        pos += size;
        return value;
    }

    // Steps over a primitive; one of no fixed width is checked as Primitive checks it.
    void SkipPrimitive(NrbfPrimitiveType type) {
        std::size_t size = NrbfTypeInfo::PrimitiveSize(type);
        if (size == 0) {
            Primitive(type);
            return;
        }
        Need(size);
        pos += size;
    }

    // An array length, which may not be negative.
    std::int32_t Length() {
        std::int32_t length = I32();
        if (length < 0) FailAt(pos - 4, "a negative array length");
        return length;
    }

    std::span<const std::uint8_t> data;
    std::size_t pos;

private:
    [[noreturn]] void FailShort(std::size_t count) const;
    [[noreturn]] void FailPrimitiveCode(std::uint8_t code) const;
    // Decimal (a string) and Char (one UTF-8 character).
    NrbfValue VariablePrimitive(NrbfPrimitiveType type);
};

using Libraries = IdMap<std::string>;

// The header record; gives the root object's id.
std::int32_t ReadHeader(Cursor& in);

// A BinaryLibrary record, from after its type byte.
void ReadLibrary(Cursor& in, Libraries& libraries);

// The name of the library whose id `id` was the four bytes just read.
const std::string& LibraryName(const Cursor& in, const Libraries& libraries, std::int32_t id);

// An object's id. Only an object a reference (or the header) can name belongs at the top level.
std::int32_t ReadObjectId(Cursor& in, bool inPlace);

// A member's or an array element's type, after its binary type `code`.
NrbfTypeInfo ReadTypeInfo(Cursor& in, const Libraries& libraries, std::uint8_t code);

// The layout a class record other than ClassWithId declares, after its object id: the class name,
// the member names, their types where `record` has them (else they read as Object) and the library.
void ReadLayout(Cursor& in, const Libraries& libraries, std::uint8_t record, NrbfClassInfo& layout);

// Refuses an object with more members than the bytes left could hold: each takes at least one.
void CheckMembersFit(const Cursor& in, const NrbfClassInfo& layout);

// The reference of a MemberReference record, after its type byte.
std::int32_t ReadReference(Cursor& in);

// The number of null slots a null record stands for, after its type byte `record`.
std::uint32_t ReadNulls(Cursor& in, std::uint8_t record);

// What an array record declares before its elements.
struct ArrayHeader {
    NrbfBinaryArrayType arrayType = NrbfBinaryArrayType::Single;
    std::vector<std::int32_t> lengths;
    std::vector<std::int32_t> lowerBounds;
    NrbfTypeInfo elementType;

    // The number of slots, the product of the lengths; saturates far above any count a stream can fill.
    std::uint64_t SlotCount() const;
};

// An array record's header, after its object id; leaves `in` where the elements begin.
void ReadArrayHeader(Cursor& in, const Libraries& libraries, std::uint8_t record, ArrayHeader& header);

// Runs of nulls may add no more slots than 64 Ki plus one per byte of the stream.
class NullBudget {
public:
    explicit NullBudget(std::size_t streamBytes) : left(65536 + static_cast<std::uint64_t>(streamBytes)) {}

    std::uint64_t Left() const { return left; }

    // A run of `nulls` nulls in an array with `free` slots still to fill.
    void Take(const Cursor& in, std::uint64_t nulls, std::uint64_t free);

private:
    std::uint64_t left;
};

// Refuses an array of `count` slots of `elementType` before anything is allocated for them: more
// than the rest of the stream can fill, raw values at their width, other slots at a byte each, nulls
// also from the budget.
void CheckSlotCount(const Cursor& in, const NrbfTypeInfo& elementType, std::uint64_t count, const NullBudget& nulls);

} // namespace tarvisk::engine::nrbf_detail
