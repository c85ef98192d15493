#pragma once

#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfIdTable.h"
#include "engine/nrbf/NrbfTypeInfo.h"
#include "engine/nrbf/NrbfValue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::engine {

// One value of a stream where it stands in the stream's bytes: null, a primitive, a string, a class
// object or an array. Objects are not read until asked for; nothing here owns any of the stream.
struct NrbfNode {
    enum class Kind : std::uint8_t { Null, Primitive, String, Class, Array };

    Kind kind = Kind::Null;
    NrbfValue primitive;                   // Primitive
    std::string_view text;                 // String
    const NrbfClassInfo* layout = nullptr; // Class
    NrbfBinaryArrayType arrayType = NrbfBinaryArrayType::Single;
    std::size_t rank = 0;   // Array
    std::size_t length = 0; // Array: the number of slots, the product of its lengths
    NrbfTypeInfo elementType;
    std::size_t body = 0;    // Class and Array: where the members or the elements begin
    std::int32_t id = 0;     // a referenceable object's id, else 0
    bool referenced = false; // reached through a reference: other slots may name the same object
    std::uint32_t nulls = 0; // Null in an array: the slots a run of nulls fills

    bool IsNull() const { return kind == Kind::Null; }
    bool IsPrimitive() const { return kind == Kind::Primitive; }
    bool IsString() const { return kind == Kind::String; }
    bool IsClass() const { return kind == Kind::Class; }
    bool IsArray() const { return kind == Kind::Array; }
    // An array whose elements are fixed-width primitives, kept as their little-endian bytes.
    bool HoldsRawBytes() const;
    // "null", "Int32", "string", "WorkData object", "array", as NrbfValue::Describe says it.
    std::string Describe() const;
};

// Reads an object stream without building its object graph, for readers that go straight into their
// own records: the constructor checks the whole stream as NrbfReader does (every record, length and
// count, null runs, nesting of objects written in place, references to objects that exist, the
// root) and keeps only an index of where each referenceable object and each class layout stands; the
// caller then walks from Root(). The walk decides what to read: members it does not know cost
// nothing. A reference is followed anew each time it is met, so a caller that copies objects out
// must count what it copies (objects may be shared, also in cycles); its own fixed shape of records
// bounds its depth. A damaged stream gives an NrbfError with a one-line reason and the byte offset.
class NrbfStream {
public:
    explicit NrbfStream(std::span<const std::uint8_t> bytes);
    ~NrbfStream();
    NrbfStream(const NrbfStream&) = delete;
    NrbfStream& operator=(const NrbfStream&) = delete;

    const NrbfNode& Root() const { return root; }
    std::size_t Size() const { return data.size(); }
    // The stream itself, for readers that take fixed-width members straight from a node's body.
    std::span<const std::uint8_t> Bytes() const { return data; }

    // visit(index, node) for each member of a class node, in member order.
    template <class F>
    void Members(const NrbfNode& object, F&& visit) const {
        std::size_t pos = object.body;
        const std::vector<NrbfMemberInfo>& members = object.layout->members;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const NrbfTypeInfo& type = members[i].type;
            if (type.binaryType == NrbfBinaryType::Primitive) visit(i, PrimitiveNode(type.primitiveType, pos));
            else visit(i, SlotNode(pos));
        }
    }

    // visit(index, node) for the first `count` slots (at most its length) of an array that does not
    // hold raw bytes; a run of nulls gives one null node per slot.
    template <class F>
    void Elements(const NrbfNode& array, std::size_t count, F&& visit) const {
        count = std::min(count, array.length);
        std::size_t pos = array.body;
        if (array.elementType.binaryType == NrbfBinaryType::Primitive) {
            CheckNotRaw(array);
            for (std::size_t i = 0; i < count; ++i) visit(i, PrimitiveNode(array.elementType.primitiveType, pos));
            return;
        }
        for (std::size_t i = 0; i < count;) {
            NrbfNode node = SlotNode(pos);
            std::size_t run = node.IsNull() ? std::max<std::uint32_t>(node.nulls, 1) : 1;
            node.nulls = 0;
            for (; run > 0 && i < count; --run) visit(i++, node);
        }
    }

    // The little-endian bytes of an array of fixed-width primitives, all of its slots.
    std::span<const std::uint8_t> RawBytes(const NrbfNode& array) const;

private:
    class Scanner;

    NrbfNode PrimitiveNode(NrbfPrimitiveType type, std::size_t& pos) const;
    // The value in the slot at `pos`, which moves past it (past an object written in place, too).
    NrbfNode SlotNode(std::size_t& pos) const;
    NrbfNode RecordNode(std::size_t& pos, bool referenced) const;
    void SkipMembers(const NrbfClassInfo& layout, std::size_t& pos) const;
    void SkipElements(const NrbfNode& array, std::size_t& pos) const;
    void CheckNotRaw(const NrbfNode& array) const;

    std::span<const std::uint8_t> data;
    nrbf_detail::IdMap<std::string> libraries;
    std::vector<std::unique_ptr<const NrbfClassInfo>> layoutStore;
    nrbf_detail::IdTable<const NrbfClassInfo*, 16> layouts;
    nrbf_detail::IdTable<std::size_t, 16> objects; // id to the offset of its record
    NrbfNode root;
};

} // namespace tarvisk::engine
