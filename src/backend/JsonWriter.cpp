#include "backend/JsonWriter.h"

#include "backend/AsciiText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace tarvisk {

namespace {

constexpr char Hex[] = "0123456789abcdef";

template <class T>
void AppendNumber(std::string& out, T value) {
    char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The shortest digits that read back as the same value at the value's own width, laid out as
// JavaScript does: plain for 1e-6 <= |x| < 1e21 (an easting of 500000 stays "500000", not "5e+05"),
// with an exponent outside that range.
template <class T>
void AppendReal(std::string& out, T value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    std::string digits(1, mantissa.front());
    if (mantissa.size() > 2) digits.append(mantissa.substr(2));
    const int count = static_cast<int>(digits.size());

    if (exponent >= -6 && exponent < 21) {
        if (exponent < 0) {
            out.append("0.");
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits);
        } else if (count <= exponent + 1) {
            out.append(digits);
            out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
            out.push_back('.');
            out.append(digits, static_cast<std::size_t>(exponent + 1));
        }
        return;
    }
    out.push_back(digits.front());
    if (count > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    out.append(std::to_string(exponent < 0 ? -exponent : exponent));
}

} // namespace

void JsonWriter::BeginObject() {
    if (depth >= MaxDepth) throw std::length_error("JsonWriter: objects nested too deep");
    out.push_back('{');
    first[depth++] = true;
}

void JsonWriter::EndObject() {
    if (depth == 0) throw std::logic_error("JsonWriter: no object to end");
    --depth;
    out.push_back('}');
}

void JsonWriter::Key(std::string_view key) {
    if (depth == 0) throw std::logic_error("JsonWriter: a key outside an object");
    if (!first[depth - 1]) out.push_back(',');
    first[depth - 1] = false;
    String(key);
    out.push_back(':');
}

void JsonWriter::String(std::string_view value) {
    out.push_back('"');
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        if (end > runStart) AsciiText::AppendText(out, value.substr(runStart, end - runStart));
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        flush(i);
        runStart = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0xF]);
            break;
        }
    }
    flush(value.size());
    out.push_back('"');
}

void JsonWriter::Number(float value) { AppendReal(out, value); }
void JsonWriter::Number(double value) { AppendReal(out, value); }
void JsonWriter::Number(std::int32_t value) { AppendNumber(out, value); }
void JsonWriter::Number(std::uint32_t value) { AppendNumber(out, value); }

void JsonWriter::Bool(bool value) { out.append(value ? "true" : "false"); }

void JsonWriter::IntList(const std::vector<std::int32_t>& values) {
    out.push_back('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendNumber(out, values[i]);
    }
    out.push_back(']');
}

} // namespace tarvisk
