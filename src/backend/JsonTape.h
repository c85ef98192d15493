#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

// A strict JSON reader that records one text as a flat list of nodes in document order, each a view
// into the text, without building a tree of allocated values. Decoding a record then walks the
// members it knows and converts only their values. This keeps a position sample well under the time
// a general DOM parser needs for it.
//
// An object node is followed by its members, each a key node (a String) and then the value's nodes;
// an array node by its elements. `span` counts the nodes of a value including itself, so the next
// sibling of node i is node i + span.
class JsonTape {
public:
    // Deeper nesting is refused: no record needs it, and a hostile line must not exhaust the stack.
    static constexpr int MaxDepth = 64;

    enum class Type : std::uint8_t { Null, False, True, Number, String, Array, Object };

    struct Node {
        Type type = Type::Null;
        bool escaped = false;    // String: holds escapes, read it with StringValue
        std::uint32_t span = 1;  // nodes in this value, itself included
        std::string_view text;   // Number: its token; String: the raw text between the quotes
    };

    // Room for every record of the link (a position sample takes 35 nodes), kept between texts.
    static constexpr std::size_t NormalNodes = 256;

    JsonTape() { nodes.reserve(NormalNodes); }

    // True when `text` is exactly one JSON value, with optional whitespace around it.
    bool Parse(std::string_view text);

    // Gives back what a text of more than NormalNodes nodes made the tape grow to; the nodes go.
    void Trim();
    std::size_t Capacity() const { return nodes.capacity(); }

    const std::vector<Node>& Nodes() const { return nodes; }
    const Node& At(std::size_t index) const { return nodes[index]; }
    std::size_t Next(std::size_t index) const { return index + nodes[index].span; }
    std::size_t End(std::size_t index) const { return index + nodes[index].span; }

    // The string's value with its escapes resolved (a lone surrogate escape becomes "?").
    static std::string StringValue(const Node& node);
    static void StringValue(const Node& node, std::string& out);

private:
    bool ParseValue(int depth);
    bool ParseString();
    bool ParseNumber();
    bool ParseLiteral(std::string_view literal, Type type);
    void SkipWhitespace();

    std::string_view text;
    std::size_t pos = 0;
    std::vector<Node> nodes;
};

} // namespace tarvisk
