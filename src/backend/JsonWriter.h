#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// Writes compact JSON in the order the calls come, into a caller's string. The protocol needs exact
// key order and number form, which a general JSON library does not promise.
// Strings go out as ASCII ("?" for any other character) with JSON escapes for quotes, backslashes and
// control characters, so no value can break the CR LF framing. Numbers take the fewest digits that
// restore the value at its own width (a float 0.1 is "0.1", a double 0.1 too); a value that is not
// finite, which JSON cannot express, is written as null.
class JsonWriter {
public:
    static constexpr int MaxDepth = 16;

    explicit JsonWriter(std::string& out) : out(out) {}

    void BeginObject();
    void EndObject();
    void Key(std::string_view key);

    void String(std::string_view value);
    void Number(float value);
    void Number(double value);
    void Number(std::int32_t value);
    void Number(std::uint32_t value);
    void Bool(bool value);
    void IntList(const std::vector<std::int32_t>& values);

    // Shorthands for one member.
    template <class T>
    void Member(std::string_view key, const T& value) {
        Key(key);
        Write(value);
    }

private:
    void Write(std::string_view value) { String(value); }
    void Write(const std::string& value) { String(value); }
    void Write(float value) { Number(value); }
    void Write(double value) { Number(value); }
    void Write(std::int32_t value) { Number(value); }
    void Write(std::uint32_t value) { Number(value); }
    void Write(bool value) { Bool(value); }
    void Write(const std::vector<std::int32_t>& value) { IntList(value); }

    std::string& out;
    bool first[MaxDepth] = {};
    int depth = 0;
};

} // namespace tarvisk
