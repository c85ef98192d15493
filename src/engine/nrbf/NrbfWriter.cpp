#include "engine/nrbf/NrbfWriter.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfRecords.h"

#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>

namespace tarvisk::engine {

namespace {

using namespace nrbf_detail;

const std::string& ElementLibrary(const NrbfArray& array) {
    static const std::string none;
    return array.ElementType().binaryType == NrbfBinaryType::Class ? array.ElementType().libraryName : none;
}

class Emitter {
public:
    std::vector<std::uint8_t> Run(const NrbfValue& root) {
        if (!root.IsClass() && !root.IsArray() && !root.IsString())
            throw NrbfError("the root of a graph must be an object, an array or a string, not " + root.Describe());
        std::int32_t rootId = GetId(Identity(root)).first;
        out.push_back(kHeader);
        I32(rootId);
        I32(-1);
        I32(1);
        I32(0);
        queue.push_back(root);
        while (!queue.empty()) {
            NrbfValue next = std::move(queue.front());
            queue.pop_front();
            WriteTopLevel(next);
        }
        out.push_back(kMessageEnd);
        return std::move(out);
    }

private:
    void I32(std::int32_t value) { NrbfPrimitiveCodec::StoreUnsigned(static_cast<std::uint32_t>(value), out); }
    void String(std::string_view text) { NrbfPrimitiveCodec::EncodeString(text, out); }

    std::int32_t NextId() {
        if (nextId == std::numeric_limits<std::int32_t>::max()) throw NrbfError("too many objects for one stream");
        return nextId++;
    }

    // BinaryFormatter's id lookup: every lookup but a repeat of the previous object takes a number
    // from the counter, and a new object gets the number taken.
    std::pair<std::int32_t, bool> GetId(const void* object) {
        if (object == previous) return {previousId, false};
        std::int32_t candidate = NextId();
        auto [it, isNew] = ids.try_emplace(object, candidate);
        previous = object;
        previousId = it->second;
        return {it->second, isNew};
    }

    std::int32_t RegisterLibrary(const std::string& name) {
        if (name.empty()) return 0;
        auto it = libraries.find(name);
        if (it != libraries.end()) return it->second;
        // The library's name is a fresh object to BinaryFormatter's lookup.
        std::int32_t id = NextId();
        previous = nullptr;
        libraries.emplace(name, id);
        out.push_back(kBinaryLibrary);
        I32(id);
        String(name);
        return id;
    }

    std::int32_t Library(const std::string& name) const { return libraries.at(name); }

    const void* Identity(const NrbfValue& value) {
        if (value.IsString()) {
            const std::string* text = value.SharedString().get();
            if (!text->empty()) return text;
            if (!emptyString) emptyString = text;
            return emptyString;
        }
        if (value.IsClass()) return value.AsClass().get();
        const NrbfArray& array = *value.AsArray();
        if (array.ArrayType() != NrbfBinaryArrayType::Single || array.Rank() != 1 || array.Length() != 0) return &array;
        const NrbfTypeInfo& type = array.ElementType();
        return emptyArrays.try_emplace(type.ToString() + '\n' + type.libraryName, &array).first->second;
    }

    void WriteTopLevel(const NrbfValue& value) {
        std::int32_t id = ids.at(Identity(value));
        if (value.IsString()) {
            out.push_back(kBinaryObjectString);
            I32(id);
            String(value.AsString());
        } else if (value.IsClass()) {
            RegisterLibrary(value.AsClass()->LibraryName());
            WriteClass(*value.AsClass(), id);
        } else {
            RegisterLibrary(ElementLibrary(*value.AsArray()));
            WriteArray(*value.AsArray(), id);
        }
    }

    // The library whose classes a member's value needs, as BinaryFormatter registers it for each
    // member before writing the object.
    static const std::string& MemberLibrary(const NrbfTypeInfo& type, const NrbfValue& value) {
        static const std::string none;
        if (type.binaryType == NrbfBinaryType::Primitive || type.binaryType == NrbfBinaryType::String) return none;
        if (value.IsClass()) return value.AsClass()->LibraryName();
        if (value.IsArray()) return ElementLibrary(*value.AsArray());
        return type.binaryType == NrbfBinaryType::Class ? type.libraryName : none;
    }

    // The id of the earlier record whose layout this object can reuse, if any. BinaryFormatter keeps
    // the first layout written under each class name.
    std::optional<std::int32_t> Reusable(const NrbfClass& object, std::int32_t id) {
        const NrbfClassInfo* info = object.SharedInfo().get();
        if (auto known = decided.find(info); known != decided.end()) return known->second;
        std::string key = info->name + '\n' + info->libraryName;
        auto first = firstLayout.find(key);
        std::optional<std::int32_t> reuse;
        if (first == firstLayout.end()) {
            firstLayout.emplace(std::move(key), Layout{id, info});
            decided.emplace(info, id);
            return std::nullopt;
        }
        if (first->second.info == info || *first->second.info == *info) reuse = first->second.id;
        decided.emplace(info, reuse);
        return reuse;
    }

    void WriteClass(const NrbfClass& object, std::int32_t id) {
        if (++depth > NrbfReader::kMaxDepth)
            throw NrbfError("value-type objects nested deeper than " + std::to_string(NrbfReader::kMaxDepth) + " levels");
        const NrbfClassInfo& info = object.Info();
        const std::vector<NrbfValue>& values = object.Values();
        RegisterLibrary(info.libraryName);
        for (std::size_t i = 0; i < values.size(); ++i) {
            RegisterLibrary(MemberLibrary(info.members[i].type, values[i]));
            if (info.members[i].type.binaryType == NrbfBinaryType::Class) RegisterLibrary(info.members[i].type.libraryName);
        }
        if (auto metadataId = Reusable(object, id)) {
            out.push_back(kClassWithId);
            I32(id);
            I32(*metadataId);
        } else {
            out.push_back(info.IsSystemClass() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
            I32(id);
            String(info.name);
            I32(static_cast<std::int32_t>(info.members.size()));
            for (const NrbfMemberInfo& member : info.members) String(member.name);
            for (const NrbfMemberInfo& member : info.members)
                out.push_back(static_cast<std::uint8_t>(member.type.binaryType));
            for (const NrbfMemberInfo& member : info.members) WriteTypeInfo(member.type);
            if (!info.IsSystemClass()) I32(Library(info.libraryName));
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const NrbfMemberInfo& member = info.members[i];
            const NrbfValue& value = values[i];
            if (member.type.binaryType == NrbfBinaryType::Primitive) {
                if (value.PrimitiveType() != member.type.primitiveType)
                    object.Fail(member.name, "declared " + member.type.ToString() + " but holds " + value.Describe());
                NrbfPrimitiveCodec::Encode(value, out);
            } else if (value.IsNull()) {
                out.push_back(kObjectNull);
            } else {
                WriteSlot(member.type, value);
            }
        }
        --depth;
    }

    void WriteTypeInfo(const NrbfTypeInfo& type) {
        switch (type.binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: out.push_back(static_cast<std::uint8_t>(type.primitiveType)); break;
        case NrbfBinaryType::SystemClass: String(type.className); break;
        case NrbfBinaryType::Class:
            String(type.className);
            I32(Library(type.libraryName));
            break;
        default: break;
        }
    }

    // A non-null value in a member or element slot declared `type` (not a primitive).
    void WriteSlot(const NrbfTypeInfo& type, const NrbfValue& value) {
        if (value.IsPrimitive()) {
            out.push_back(kMemberPrimitiveTyped);
            out.push_back(static_cast<std::uint8_t>(*value.PrimitiveType()));
            NrbfPrimitiveCodec::Encode(value, out);
        } else if (value.IsString()) {
            auto [id, isNew] = GetId(Identity(value));
            out.push_back(isNew ? kBinaryObjectString : kMemberReference);
            I32(id);
            if (isNew) String(value.AsString());
        } else if (value.IsClass() && value.AsClass()->IsValueType() && type.binaryType != NrbfBinaryType::Object) {
            WriteClass(*value.AsClass(), -NextId());
        } else {
            // Objects and arrays are written after the record that first refers to them. A value type in
            // a slot declared Object is boxed: it gets an id of its own.
            auto [id, isNew] = GetId(Identity(value));
            if (isNew) queue.push_back(value);
            out.push_back(kMemberReference);
            I32(id);
        }
    }

    void FlushNulls(std::size_t& nulls) {
        if (nulls == 1) {
            out.push_back(kObjectNull);
        } else if (nulls > 1 && nulls < 256) {
            out.push_back(kObjectNullMultiple256);
            out.push_back(static_cast<std::uint8_t>(nulls));
        } else if (nulls >= 256) {
            out.push_back(kObjectNullMultiple);
            I32(static_cast<std::int32_t>(nulls));
        }
        nulls = 0;
    }

    void WriteArray(const NrbfArray& array, std::int32_t id) {
        const NrbfTypeInfo& element = array.ElementType();
        bool offsets = array.ArrayType() >= NrbfBinaryArrayType::SingleOffset;
        if (array.Rank() < 1 || array.LowerBounds().size() != (offsets ? array.Rank() : 0))
            throw NrbfError("an array of rank " + std::to_string(array.Rank()) + " with " +
                            std::to_string(array.LowerBounds().size()) + " lower bounds");
        for (std::int32_t length : array.Lengths())
            if (length < 0) throw NrbfError("an array with a negative length");
        std::size_t count = array.Length();
        if (array.HoldsRawBytes() ? array.RawBytes().size() != count * NrbfTypeInfo::PrimitiveSize(element.primitiveType)
                                  : array.Elements().size() != count)
            throw NrbfError("an array of " + std::to_string(count) + " " + element.ToString() +
                            " elements holds another amount");
        bool single = array.ArrayType() == NrbfBinaryArrayType::Single && array.Rank() == 1;
        if (single && element.binaryType == NrbfBinaryType::Primitive) {
            out.push_back(kArraySinglePrimitive);
            I32(id);
            I32(array.Lengths()[0]);
            out.push_back(static_cast<std::uint8_t>(element.primitiveType));
        } else if (single && (element.binaryType == NrbfBinaryType::Object ||
                              element.binaryType == NrbfBinaryType::String)) {
            out.push_back(element.binaryType == NrbfBinaryType::Object ? kArraySingleObject : kArraySingleString);
            I32(id);
            I32(array.Lengths()[0]);
        } else {
            out.push_back(kBinaryArray);
            I32(id);
            out.push_back(static_cast<std::uint8_t>(array.ArrayType()));
            I32(static_cast<std::int32_t>(array.Rank()));
            for (std::int32_t length : array.Lengths()) I32(length);
            for (std::int32_t bound : array.LowerBounds()) I32(bound);
            out.push_back(static_cast<std::uint8_t>(element.binaryType));
            WriteTypeInfo(element);
        }
        if (array.HoldsRawBytes()) {
            out.insert(out.end(), array.RawBytes().begin(), array.RawBytes().end());
            return;
        }
        if (element.binaryType == NrbfBinaryType::Primitive) {
            for (const NrbfValue& value : array.Elements()) {
                if (value.PrimitiveType() != element.primitiveType)
                    throw NrbfError("an array of " + element.ToString() + " holds " + value.Describe());
                NrbfPrimitiveCodec::Encode(value, out);
            }
            return;
        }
        std::size_t nulls = 0;
        for (const NrbfValue& value : array.Elements()) {
            if (value.IsNull()) {
                ++nulls;
                continue;
            }
            FlushNulls(nulls);
            WriteSlot(element, value);
        }
        FlushNulls(nulls);
    }

    struct Layout {
        std::int32_t id;
        const NrbfClassInfo* info;
    };

    std::vector<std::uint8_t> out;
    std::int32_t nextId = 1;
    const void* previous = nullptr;
    std::int32_t previousId = 0;
    std::unordered_map<const void*, std::int32_t> ids;
    std::unordered_map<std::string, std::int32_t> libraries;
    std::unordered_map<std::string, Layout> firstLayout;
    std::unordered_map<const NrbfClassInfo*, std::optional<std::int32_t>> decided;
    std::unordered_map<std::string, const void*> emptyArrays;
    const void* emptyString = nullptr;
    std::deque<NrbfValue> queue;
    int depth = 0;
};

} // namespace

std::vector<std::uint8_t> NrbfWriter::Write(const NrbfValue& root) {
    Emitter emitter;
    return emitter.Run(root);
}

} // namespace tarvisk::engine
