#include "hostsim/RouteBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tarvisk::hostsim {

std::vector<Scenario::Point> RouteBuilder::Passes(const Scenario::Passes& passes) {
    if (passes.count < 2 || !(passes.length > 0.0) || !(passes.spacing > 0.0))
        throw std::invalid_argument("passes need count >= 2, length > 0 and spacing > 0");

    const double h = passes.heading * std::numbers::pi / 180.0;
    const Scenario::Point along{std::sin(h), std::cos(h)};
    const Scenario::Point right{std::cos(h), -std::sin(h)};
    auto passEnd = [&](int pass, bool far) {
        const double across = pass * passes.spacing;
        const double ahead = far ? passes.length : 0.0;
        return Scenario::Point{passes.start.x + across * right.x + ahead * along.x,
                               passes.start.y + across * right.y + ahead * along.y};
    };

    // Ping-pong order: an even number of legs, so the loop starts again in the first direction.
    std::vector<int> order;
    for (int p = 0; p < passes.count; ++p) order.push_back(p);
    for (int p = passes.count - 2; p >= 1; --p) order.push_back(p);

    const double radius = passes.spacing / 2.0;
    const int arcSegments = std::max(2, static_cast<int>(std::ceil(std::numbers::pi * radius / arcStep)));

    std::vector<Scenario::Point> points;
    for (std::size_t leg = 0; leg < order.size(); ++leg) {
        const bool forward = leg % 2 == 0;
        const int pass = order[leg];
        const int next = order[(leg + 1) % order.size()];
        const Scenario::Point from = passEnd(pass, !forward);
        const Scenario::Point to = passEnd(pass, forward);
        points.push_back(from);
        points.push_back(to);

        // Half circle from this pass's end to the next pass's start, bulging out past the end.
        const Scenario::Point nextStart = passEnd(next, forward);
        const Scenario::Point centre{(to.x + nextStart.x) / 2.0, (to.y + nextStart.y) / 2.0};
        const Scenario::Point u{(to.x - centre.x) / radius, (to.y - centre.y) / radius};
        const Scenario::Point out = forward ? along : Scenario::Point{-along.x, -along.y};
        for (int i = 1; i < arcSegments; ++i) {
            const double phi = std::numbers::pi * i / arcSegments;
            points.push_back({centre.x + radius * (std::cos(phi) * u.x + std::sin(phi) * out.x),
                              centre.y + radius * (std::cos(phi) * u.y + std::sin(phi) * out.y)});
        }
    }
    return points;
}

}  // namespace tarvisk::hostsim
