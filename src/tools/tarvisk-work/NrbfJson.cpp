#include "tools/tarvisk-work/NrbfJson.h"

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfReader.h"

#include <charconv>
#include <cmath>
#include <span>
#include <type_traits>
#include <unordered_set>
#include <variant>

namespace tarvisk::tools {

using engine::NrbfArray;
using engine::NrbfClass;
using engine::NrbfDateTime;
using engine::NrbfDecimal;
using engine::NrbfError;
using engine::NrbfList;
using engine::NrbfPrimitiveType;
using engine::NrbfTimeSpan;
using engine::NrbfValue;

namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of a well-formed UTF-8 sequence at `i`, 0 when there is none.
std::size_t SequenceLength(const std::string& text, std::size_t i, std::uint32_t& code) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return 0;
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void Quote(std::string& out, const std::string& text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        std::size_t length = SequenceLength(text, i, code);
        if (length == 0) {
            AppendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        i += length;
        switch (code) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (code < 0x20) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
                out += escape;
            } else {
                AppendUtf8(out, code);
            }
        }
    }
    out += '"';
}

template <class F>
void Float(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else if (value == 0 && std::signbit(value)) {
        // "-0" would read back as the integer 0.
        out += "-0.0";
    } else {
        char buffer[64];
        // Shortest round trip in the value's own precision: a float prints as the float it is.
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
}

template <class I>
void Integer(std::string& out, I value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool IsSecretMember(std::string_view name) { return name == "rtkPassword" || name == "settingsPassword"; }

bool IsEmptyText(const NrbfValue& value) { return value.IsNull() || (value.IsString() && value.AsString().empty()); }

class Writer {
public:
    explicit Writer(std::size_t maxBytes) : maxBytes(maxBytes) {}

    std::string Run(const NrbfValue& root) {
        FindSecrets(root);
        Value(root, 0);
        out += '\n';
        Check();
        return std::move(out);
    }

private:
    // The strings that secret members hold, so that the same string is masked wherever it appears.
    // Each shared object is looked at once.
    void FindSecrets(const NrbfValue& root) {
        std::unordered_set<const void*> seen;
        std::vector<const NrbfValue*> pending{&root};
        while (!pending.empty()) {
            const NrbfValue* value = pending.back();
            pending.pop_back();
            const std::vector<NrbfValue>* slots = nullptr;
            if (value->IsClass()) {
                const NrbfClass& object = *value->AsClass();
                // A struct written in place has one slot only; anything else may be shared.
                if (!object.IsValueType() && !seen.insert(&object).second) continue;
                for (std::size_t i = 0; i < object.MemberCount(); ++i)
                    if (IsSecretMember(object.Info().members[i].name) && object.Values()[i].IsString() &&
                        !object.Values()[i].AsString().empty())
                        secrets.insert(object.Values()[i].SharedString().get());
                slots = &object.Values();
            } else if (value->IsArray()) {
                if (!seen.insert(value->AsArray().get()).second) continue;
                slots = &value->AsArray()->Elements();
            } else {
                continue;
            }
            for (const NrbfValue& slot : *slots)
                if (slot.IsClass() || slot.IsArray()) pending.push_back(&slot);
        }
    }

    void Check() {
        if (out.size() > maxBytes) Refuse();
    }

    [[noreturn]] void Refuse() const {
        throw NrbfError("the dump would be larger than " + std::to_string((maxBytes >> 20) + 1) +
                            " MB: shared objects expand this graph far beyond the file's size");
    }

    void Masked() { Quote(out, std::string(NrbfJson::kMasked)); }

    void NewLine(int depth) {
        out += '\n';
        out.append(static_cast<std::size_t>(2 * depth), ' ');
    }

    static bool IsScalar(const NrbfValue& value) {
        if (value.IsNull() || value.IsPrimitive() || value.IsString()) return true;
        // A byte sequence prints as one string.
        return value.IsArray() && IsBytes(*value.AsArray());
    }

    static bool IsBytes(const NrbfArray& array) {
        return array.HoldsRawBytes() && array.ElementType().primitiveType == NrbfPrimitiveType::Byte && array.Rank() == 1;
    }

    void Hex(std::span<const std::uint8_t> bytes) {
        static const char digits[] = "0123456789abcdef";
        if (out.size() > maxBytes || 2 * bytes.size() + 2 > maxBytes - out.size()) Refuse();
        out += '"';
        std::size_t at = out.size();
        out.resize(at + 2 * bytes.size());
        for (std::uint8_t b : bytes) {
            out[at++] = digits[b >> 4];
            out[at++] = digits[b & 15];
        }
        out += '"';
    }

    void Primitive(const NrbfValue& value) {
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
                else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) Float(out, v);
                else if constexpr (std::is_same_v<T, char16_t>) {
                    std::string text;
                    AppendUtf8(text, v);
                    Quote(out, text);
                } else if constexpr (std::is_same_v<T, NrbfDecimal>) Quote(out, v.Text());
                else if constexpr (std::is_same_v<T, NrbfDateTime>) {
                    out += "{\"ticks\": ";
                    Integer(out, v.value & 0x3FFFFFFFFFFFFFFFll);
                    out += ", \"kind\": ";
                    Integer(out, static_cast<int>((static_cast<std::uint64_t>(v.value) >> 62) & 3));
                    out += '}';
                } else if constexpr (std::is_same_v<T, NrbfTimeSpan>) Integer(out, v.ticks);
                else if constexpr (std::is_integral_v<T>) Integer(out, v);
            },
            value.GetStorage());
    }

    template <class Items>
    void Sequence(std::size_t count, const Items& item, int depth) {
        bool inline_ = true;
        for (std::size_t i = 0; i < count && inline_; ++i) inline_ = IsScalar(item(i));
        out += '[';
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) out += inline_ ? ", " : ",";
            if (!inline_) NewLine(depth + 1);
            Value(item(i), depth + 1);
            Check();
        }
        if (!inline_ && count > 0) NewLine(depth);
        out += ']';
    }

    void Array(const NrbfArray& array, std::size_t count, int depth) {
        if (IsBytes(array)) return Hex(std::span<const std::uint8_t>(array.RawBytes().data(), count));
        // Rows of a rectangular array nest; the last dimension is the innermost.
        if (array.Rank() > 1) return Rows(array, 0, 0, depth);
        Sequence(count, [&](std::size_t i) { return array.At(i); }, depth);
    }

    void Rows(const NrbfArray& array, std::size_t dimension, std::size_t start, int depth) {
        std::size_t stride = 1;
        for (std::size_t d = dimension + 1; d < array.Rank(); ++d) stride *= static_cast<std::size_t>(array.Lengths()[d]);
        std::size_t length = static_cast<std::size_t>(array.Lengths()[dimension]);
        if (dimension + 1 == array.Rank()) {
            Sequence(length, [&](std::size_t i) { return array.At(start + i); }, depth);
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < length; ++i) {
            if (i > 0) out += ',';
            NewLine(depth + 1);
            Rows(array, dimension + 1, start + i * stride, depth + 1);
        }
        if (length > 0) NewLine(depth);
        out += ']';
    }

    void Object(const NrbfClass& object, int depth) {
        const auto& members = object.Info().members;
        const auto& values = object.Values();
        bool inline_ = true;
        for (const NrbfValue& value : values) inline_ = inline_ && IsScalar(value);
        out += '{';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) out += inline_ ? ", " : ",";
            if (!inline_) NewLine(depth + 1);
            Quote(out, members[i].name);
            out += ": ";
            if (IsSecretMember(members[i].name) && !IsEmptyText(values[i])) Masked();
            else Value(values[i], depth + 1);
            Check();
        }
        if (!inline_ && !values.empty()) NewLine(depth);
        out += '}';
    }

    void Value(const NrbfValue& value, int depth) {
        if (value.IsNull()) out += "null";
        else if (value.IsString()) {
            if (secrets.count(value.SharedString().get())) Masked();
            else Quote(out, value.AsString());
        }
        else if (value.IsPrimitive()) Primitive(value);
        else if (value.IsArray()) Array(*value.AsArray(), value.AsArray()->Length(), depth);
        else if (NrbfList::IsList(*value.AsClass())) {
            NrbfList list(*value.AsClass());
            if (list.Size() == 0) out += list.ItemsArray() && IsBytes(*list.ItemsArray()) ? "\"\"" : "[]";
            else Array(*list.ItemsArray(), static_cast<std::size_t>(list.Size()), depth);
        } else Object(*value.AsClass(), depth);
    }

    std::size_t maxBytes;
    std::unordered_set<const std::string*> secrets;
    std::string out;
};

} // namespace

std::string NrbfJson::Write(const NrbfValue& root, std::size_t maxBytes) {
    Writer writer(maxBytes);
    return writer.Run(root);
}

std::string NrbfJson::Dump(std::span<const std::uint8_t> stream) {
    return Write(engine::NrbfReader::Read(stream), kOutputAllowance + kOutputFactor * stream.size());
}

} // namespace tarvisk::tools
