#pragma once

#include <cstdint>

// The records of an object stream, for the reader, the stream index and the writer alike.

namespace tarvisk::engine::nrbf_detail {

// The byte that opens each record.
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

// The most dimensions an array record may declare.
constexpr std::int32_t kMaxRank = 32;

// A record of a class object: by its own layout or by that of an earlier object (ClassWithId).
constexpr bool IsClassRecord(std::uint8_t type) { return type >= kClassWithId && type <= kClassWithMembersAndTypes; }

constexpr bool IsArrayRecord(std::uint8_t type) {
    return type == kBinaryArray || type == kArraySinglePrimitive || type == kArraySingleObject ||
           type == kArraySingleString;
}

// A record standing for one or more null slots.
constexpr bool IsNullRecord(std::uint8_t type) {
    return type == kObjectNull || type == kObjectNullMultiple256 || type == kObjectNullMultiple;
}

// A class record whose layout declares the type of each member.
constexpr bool HasTypes(std::uint8_t type) {
    return type == kClassWithMembersAndTypes || type == kSystemClassWithMembersAndTypes;
}

// A class record whose layout names the library of its class.
constexpr bool HasLibrary(std::uint8_t type) { return type == kClassWithMembersAndTypes || type == kClassWithMembers; }

} // namespace tarvisk::engine::nrbf_detail
