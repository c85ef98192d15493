#include "guidance/Utils.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

namespace tarvisk {

using engine::Color;
using engine::Mathf;
using engine::Vector3;

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal 32-bit integer with optional surrounding white space and a leading sign.
bool ParseInt32(std::string_view text, std::int32_t& value) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) return false;
    std::int64_t magnitude = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) magnitude = -magnitude;
    if (magnitude > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(magnitude);
    return true;
}

Color HsvToRgb(float h, float s, float v) {
    float h6 = h * 6.0f;
    int sector = static_cast<int>(std::floor(h6));
    float f = h6 - static_cast<float>(sector);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (((sector % 6) + 6) % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

}  // namespace

float Utils::AngleDistance(float angle1, float angle2) {
    float r = std::fmod(std::fabs(angle1 - angle2), 360.0f);
    return r > 180.0f ? 360.0f - r : r;
}

float Utils::Damp(float a, float b, float smoothing, float dt) {
    return Mathf::Lerp(a, b, 1.0f - std::pow(smoothing, dt));
}

float Utils::DampAngle(float a, float b, float smoothing, float dt) {
    float delta = Mathf::Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return Mathf::Lerp(a, a + delta, 1.0f - std::pow(smoothing, dt));
}

Vector3 Utils::SmoothApproach(Vector3 pastPosition, Vector3 pastTargetPosition, Vector3 targetPosition, float speed,
                              float deltaTime) {
    const float k = deltaTime * speed;
    // No time passed (the first frame, or a zero speed): the limit of the formula is not moving at all,
    // where the formula itself would divide by zero.
    if (k == 0.0f) return pastPosition;
    const Vector3 v = (targetPosition - pastTargetPosition) / k;
    return targetPosition - v + (pastPosition - pastTargetPosition + v) * std::exp(-k);
}

std::string Utils::GenerateName(std::string_view defaultName, std::span<const std::string> allNames) {
    std::unordered_set<std::string_view> taken(allNames.begin(), allNames.end());
    for (std::uint64_t i = 1;; ++i) {
        std::string candidate = std::string(defaultName) + std::to_string(i);
        if (!taken.contains(candidate)) return candidate;
    }
}

Color Utils::GenerateColor(int index) {
    double h = std::fmod(std::fmod(index * 0.618034, 1.0) * 0.5 + 0.5, 1.0);
    Color c = HsvToRgb(static_cast<float>(h), 1.0f, 0.2f);
    c.a = 0.4f;
    return c;
}

std::int64_t Utils::VersionToValue(std::string_view versionString) {
    // Wraps like the unchecked 64-bit arithmetic it stands for, instead of overflowing.
    std::uint64_t value = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t end = versionString.find_first_of(".-", start);
        std::string_view piece =
            versionString.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::int32_t number = 0;
        if (!ParseInt32(piece, number)) return 0;
        value = value * 1000u + static_cast<std::uint64_t>(static_cast<std::int64_t>(number));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return static_cast<std::int64_t>(value);
}

bool Utils::IsBitSet(std::int32_t value, int pos) {
    return ((static_cast<std::uint32_t>(value) >> (static_cast<unsigned>(pos) & 31u)) & 1u) != 0;
}

std::int32_t Utils::ClearBit(std::int32_t value, int pos) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & ~(1u << (static_cast<unsigned>(pos) & 31u)));
}

}  // namespace tarvisk
