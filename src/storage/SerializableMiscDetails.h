#pragma once

namespace tarvisk {

// The work's running totals, in metres and seconds.
struct SerializableMiscDetails {
    float distanceTraveled = 0.0f;
    float efficientWorkTime = 0.0f;
    float efficientCultivationTime = 0.0f;
    float totalWorkTime = 0.0f;

    // The totals of a new work: all zero.
    static SerializableMiscDetails init() { return {}; }

    friend bool operator==(const SerializableMiscDetails&, const SerializableMiscDetails&) = default;
};

} // namespace tarvisk
