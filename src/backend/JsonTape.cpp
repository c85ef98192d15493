#include "backend/JsonTape.h"

namespace tarvisk {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint32_t ReadHex4(std::string_view s, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value = value * 16 + static_cast<std::uint32_t>(HexValue(s[at + k]));
    return value;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

bool JsonTape::Parse(std::string_view input) {
    text = input;
    pos = 0;
    nodes.clear();
    SkipWhitespace();
    if (!ParseValue(0)) return false;
    SkipWhitespace();
    return pos == text.size();
}

void JsonTape::Trim() {
    if (nodes.capacity() <= NormalNodes) return;
    std::vector<Node>().swap(nodes);
    nodes.reserve(NormalNodes);
}

void JsonTape::SkipWhitespace() {
    while (pos < text.size()) {
        const char c = text[pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos;
    }
}

bool JsonTape::ParseValue(int depth) {
    if (pos >= text.size()) return false;
    switch (text[pos]) {
    case '{': {
        if (depth >= MaxDepth) return false;
        const std::size_t self = nodes.size();
        nodes.push_back(Node{Type::Object, false, 1, {}});
        ++pos;
        SkipWhitespace();
        if (pos < text.size() && text[pos] == '}') {
            ++pos;
        } else {
            for (;;) {
                SkipWhitespace();
                if (pos >= text.size() || text[pos] != '"' || !ParseString()) return false;
                SkipWhitespace();
                if (pos >= text.size() || text[pos] != ':') return false;
                ++pos;
                SkipWhitespace();
                if (!ParseValue(depth + 1)) return false;
                SkipWhitespace();
                if (pos >= text.size()) return false;
                if (text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (text[pos] != '}') return false;
                ++pos;
                break;
            }
        }
        nodes[self].span = static_cast<std::uint32_t>(nodes.size() - self);
        return true;
    }
    case '[': {
        if (depth >= MaxDepth) return false;
        const std::size_t self = nodes.size();
        nodes.push_back(Node{Type::Array, false, 1, {}});
        ++pos;
        SkipWhitespace();
        if (pos < text.size() && text[pos] == ']') {
            ++pos;
        } else {
            for (;;) {
                SkipWhitespace();
                if (!ParseValue(depth + 1)) return false;
                SkipWhitespace();
                if (pos >= text.size()) return false;
                if (text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (text[pos] != ']') return false;
                ++pos;
                break;
            }
        }
        nodes[self].span = static_cast<std::uint32_t>(nodes.size() - self);
        return true;
    }
    case '"': return ParseString();
    case 't': return ParseLiteral("true", Type::True);
    case 'f': return ParseLiteral("false", Type::False);
    case 'n': return ParseLiteral("null", Type::Null);
    default: return ParseNumber();
    }
}

bool JsonTape::ParseString() {
    const std::size_t start = ++pos; // after the opening quote
    bool escaped = false;
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c == '"') {
            nodes.push_back(Node{Type::String, escaped, 1, text.substr(start, pos - start)});
            ++pos;
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            escaped = true;
            if (pos + 1 >= text.size()) return false;
            const char e = text[pos + 1];
            if (e == 'u') {
                if (pos + 6 > text.size()) return false;
                for (std::size_t k = 2; k < 6; ++k) {
                    if (HexValue(text[pos + k]) < 0) return false;
                }
                pos += 6;
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') {
                return false;
            }
            pos += 2;
            continue;
        }
        ++pos;
    }
    return false;
}

bool JsonTape::ParseNumber() {
    const std::size_t start = pos;
    if (pos < text.size() && text[pos] == '-') ++pos;
    if (pos >= text.size()) return false;
    if (text[pos] == '0') {
        ++pos;
    } else if (IsDigit(text[pos])) {
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
    } else {
        return false;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (pos >= text.size() || !IsDigit(text[pos])) return false;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (pos >= text.size() || !IsDigit(text[pos])) return false;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
    }
    nodes.push_back(Node{Type::Number, false, 1, text.substr(start, pos - start)});
    return true;
}

bool JsonTape::ParseLiteral(std::string_view literal, Type type) {
    if (text.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    nodes.push_back(Node{type, false, 1, {}});
    return true;
}

std::string JsonTape::StringValue(const Node& node) {
    std::string out;
    StringValue(node, out);
    return out;
}

void JsonTape::StringValue(const Node& node, std::string& out) {
    out.clear();
    if (!node.escaped) {
        out.assign(node.text);
        return;
    }
    const std::string_view s = node.text;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        const char e = s[i + 1];
        i += 2;
        switch (e) {
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            std::uint32_t cp = ReadHex4(s, i);
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                    const std::uint32_t low = ReadHex4(s, i + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        i += 6;
                        AppendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
                        break;
                    }
                }
                out.push_back('?');
                break;
            }
            if (cp >= 0xDC00 && cp <= 0xDFFF) {
                out.push_back('?');
                break;
            }
            AppendUtf8(out, cp);
            break;
        }
        default: out.push_back(e); break; // '"', '\\', '/'
        }
    }
}

} // namespace tarvisk
