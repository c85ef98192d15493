#include "hostsim/RouteDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tarvisk::hostsim {

namespace {

constexpr double degree = std::numbers::pi / 180.0;

// Back on the route: this near it, and the hands no longer held back by the hand-back's limits.
constexpr double rejoinDistance = 0.3;
constexpr double rejoinAngle = 0.5;

}  // namespace

RouteDriver::RouteDriver(std::vector<Scenario::Point> waypoints, bool loop, double lookAhead, HandBack handBack)
    : points(std::move(waypoints)),
      loop(loop),
      lookAhead(lookAhead),
      handBack(handBack),
      toEnd(loop ? std::numeric_limits<double>::infinity() : 0.0) {
    if (points.size() < 2) throw std::invalid_argument("a route needs at least two waypoints");
    if (!(lookAhead > 0.0)) throw std::invalid_argument("the look-ahead distance must be positive");
    if (!loop)
        for (std::size_t s = 0; s < SegmentCount(); ++s) toEnd += SegmentLength(s);
}

double RouteDriver::SegmentLength(std::size_t s) const {
    const Scenario::Point& a = points[s];
    const Scenario::Point& b = points[Next(s)];
    return std::hypot(b.x - a.x, b.y - a.y);
}

double RouteDriver::StartYaw() const {
    return std::atan2(points[1].y - points[0].y, points[1].x - points[0].x);
}

RouteDriver::Projection RouteDriver::Project(std::size_t s, double x, double y) const {
    const Scenario::Point& a = points[s];
    const Scenario::Point& b = points[Next(s)];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 1.0;
    const double c = std::clamp(t, 0.0, 1.0);
    return {t, std::hypot(x - (a.x + c * dx), y - (a.y + c * dy))};
}

void RouteDriver::Relocate(double x, double y, double yaw) {
    const double hx = std::cos(yaw);
    const double hy = std::sin(yaw);
    double best = std::numeric_limits<double>::infinity();
    double bestAnyWay = std::numeric_limits<double>::infinity();
    std::size_t bestSegment = 0;
    std::size_t bestAnyWaySegment = 0;
    for (std::size_t s = 0; s < SegmentCount(); ++s) {
        const Scenario::Point& a = points[s];
        const Scenario::Point& b = points[Next(s)];
        const double d = Project(s, x, y).distance;
        if (d < bestAnyWay) {
            bestAnyWay = d;
            bestAnyWaySegment = s;
        }
        if ((b.x - a.x) * hx + (b.y - a.y) * hy > 0.0 && d < best) {
            best = d;
            bestSegment = s;
        }
    }
    segment = std::isfinite(best) ? bestSegment : bestAnyWaySegment;
    atEnd = false;
}

double RouteDriver::Steer(double x, double y, double yaw, double wheelbase) {
    // Move on while the vehicle is past the segment's end, or already nearer the next one.
    for (std::size_t guard = 0; guard < SegmentCount(); ++guard) {
        const bool last = !loop && segment + 1 >= SegmentCount();
        if (last) break;
        const Projection here = Project(segment, x, y);
        const std::size_t next = (segment + 1) % SegmentCount();
        const Projection there = Project(next, x, y);
        if (here.t >= 1.0 || (there.t >= 0.0 && there.distance < here.distance))
            segment = next;
        else
            break;
    }

    const Projection here = Project(segment, x, y);
    if (!loop && segment + 1 >= SegmentCount() && here.t >= 1.0) atEnd = true;
    if (!loop) {
        toEnd = (1.0 - std::clamp(here.t, 0.0, 1.0)) * SegmentLength(segment);
        for (std::size_t s = segment + 1; s < SegmentCount(); ++s) toEnd += SegmentLength(s);
    }

    // The point `lookAhead` along the route from the vehicle's projection.
    double t = std::clamp(here.t, 0.0, 1.0);
    std::size_t s = segment;
    double remaining = lookAhead;
    Scenario::Point target = points[Next(s)];
    for (std::size_t guard = 0; guard <= SegmentCount(); ++guard) {
        const Scenario::Point& a = points[s];
        const Scenario::Point& b = points[Next(s)];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double left = (1.0 - t) * length;
        if (remaining <= left && length > 0.0) {
            const double u = t + remaining / length;
            target = {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
            break;
        }
        remaining -= left;
        target = b;
        if (!loop && s + 1 >= SegmentCount()) break;
        s = (s + 1) % SegmentCount();
        t = 0.0;
    }

    const double dx = target.x - x;
    const double dy = target.y - y;
    const double distance = std::hypot(dx, dy);
    if (distance < 1e-6) return 0.0;
    const double alpha = std::remainder(std::atan2(dy, dx) - yaw, 2.0 * std::numbers::pi);
    return std::atan2(2.0 * wheelbase * std::sin(alpha), distance) * 180.0 / std::numbers::pi;
}

void RouteDriver::TakeOver(double x, double y, double yaw, double wheelAngle) {
    Relocate(x, y, yaw);
    handingBack = true;
    holding = handBack.hold > 0.0;
    heldFor = 0.0;
    heldYaw = yaw;
    demand = wheelAngle;
}

double RouteDriver::Drive(double dt, double x, double y, double yaw, double wheelbase) {
    if (!handingBack) return Steer(x, y, yaw, wheelbase);

    double wanted = 0.0;
    if (holding) {
        // On the course found: pursue a point straight ahead along it.
        const double alpha = std::remainder(heldYaw - yaw, 2.0 * std::numbers::pi);
        wanted = std::atan2(2.0 * wheelbase * std::sin(alpha), lookAhead) / degree;
        heldFor += dt;
        if (heldFor >= handBack.hold - 1e-9) {
            holding = false;
            Relocate(x, y, yaw);  // the vehicle has moved on meanwhile
        }
    } else {
        wanted = Steer(x, y, yaw, wheelbase);
        if (Project(segment, x, y).distance < rejoinDistance && std::fabs(wanted - demand) < rejoinAngle &&
            std::fabs(wanted) < handBack.returnAngle)
            handingBack = false;
    }
    wanted = std::clamp(wanted, -handBack.returnAngle, handBack.returnAngle);
    // Holding the course the hands act at once; the way back is taken slowly.
    const double step = holding ? std::numeric_limits<double>::infinity() : handBack.returnRate * dt;
    demand = std::clamp(wanted, demand - step, demand + step);
    return demand;
}

}  // namespace tarvisk::hostsim
