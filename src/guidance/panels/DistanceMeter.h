#pragma once

#include "engine/scene/Component.h"
#include "vehicle/SimpleMovingAverage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvisk {

namespace engine {
class Control;
class Image;
class Panel;
class Text;
}  // namespace engine

class PathManager;
class Steering;

// The on-map display of the cross-track distance to the followed line: the distance (value and unit
// on two lines), a row of five indicators on the side where the line lies, growing outwards with the
// error, and the followed line's number. While engaged, the distance is the steering pivot's and the
// text takes the auto-steer colour; otherwise it is the front axle's, in white.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "DistanceMeter" (Panel) with
//     "LeftSide" and "RightSide" (Panel), each with the indicators "Item0" … "Item4" (Image; index 0
//       innermost, shown while lit),
//     "DistanceText" (Text: "37\r\ncm", "3.45\r\nm", "~13\r\nm"),
//     "LineNumberText" (Text: "#-2", "#0", "#3"; empty while no line is followed).
// Main loop.
class DistanceMeter : public engine::Behaviour {
public:
    static constexpr const char* rootName = "DistanceMeter";
    static constexpr std::int32_t averageCount = 10;
    static constexpr int indicatorCount = 5;
    static constexpr float stageLimit0 = 0.01f;
    static constexpr float stageLimit1 = 0.1f;
    static constexpr float stageLimit2 = 0.5f;
    static constexpr float stageLimit3 = 1.0f;
    static constexpr float stageLimit4 = 2.0f;
    static constexpr double refreshPeriod = 0.1;  // seconds

    // Builds the controls under `parent`, which must outlive this behaviour's node.
    explicit DistanceMeter(engine::Control& parent);
    ~DistanceMeter() override;

    // Wired when the screen is built; either may be missing (nothing is measured without the lines).
    const PathManager* pathManager = nullptr;
    const Steering* steering = nullptr;

    // Shows the display with a fresh average; the first reading comes refreshPeriod later, then one
    // every refreshPeriod. Showing it while shown changes nothing.
    void Show();
    void Hide();
    bool IsShown() const;

    // One reading: the distance from the lines, averaged, drawn.
    void Refresh();
    // Draws an averaged signed distance (negative: the line lies to the right).
    void ShowDistance(float distance, bool autoSteer);

    // The display's text for |distance| = `magnitude`, cut (not rounded) to whole centimetres first.
    static std::string FormatDistance(float magnitude);
    // How many indicators are lit for |distance| = `magnitude`.
    static int LitIndicators(float magnitude);

    void OnDestroy() override;

    engine::Panel* root = nullptr;
    std::array<engine::Image*, indicatorCount> leftSide{};
    std::array<engine::Image*, indicatorCount> rightSide{};
    engine::Text* distanceText = nullptr;
    engine::Text* lineNumberText = nullptr;

private:
    std::optional<SimpleMovingAverage> average;
};

}  // namespace tarvisk
