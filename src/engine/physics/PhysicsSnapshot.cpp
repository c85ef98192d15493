#include "engine/physics/PhysicsSnapshot.h"

#include <algorithm>
#include <cmath>

namespace tarvisk::engine {

struct PhysicsSnapshot::NearestSink {
    float best;
    const Entry* entry = nullptr;
    float s = 0.0f;
    int triangle = -1;

    float limit() const { return best; }
    void Add(const Entry& e, float hitS, int tri) {
        if (entry && (hitS > best || (hitS == best && e.id > entry->id))) return;
        best = s = hitS;
        entry = &e;
        triangle = tri;
    }
};

struct PhysicsSnapshot::AllSink {
    RaycastHit* out;
    int capacity;
    float maxDistance;
    Vector3 origin, direction;
    int count = 0;

    float limit() const { return count == capacity ? out[count - 1].distance : maxDistance; }
    void Add(const Entry& e, float s, int tri) {
        auto after = [&](const RaycastHit& h) { return h.distance > s || (h.distance == s && h.colliderId > e.id); };
        if (count == capacity && !after(out[count - 1])) return;
        int i = count == capacity ? count - 1 : count++;
        for (; i > 0 && after(out[i - 1]); --i) out[i] = out[i - 1];
        out[i] = MakeHit(e, origin, direction, s, tri);
    }
};

PhysicsSnapshot::PhysicsSnapshot(std::vector<Source> sources) {
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.colliderId < b.colliderId; });
    entries_.reserve(sources.size());
    for (Source& src : sources) {
        if (!src.shape || src.shape->empty()) continue;
        Entry e;
        e.collider = src.collider;
        e.id = src.colliderId;
        e.layerBit = 1u << static_cast<unsigned>(src.layer & 31);
        e.localToWorld = src.localToWorld;
        e.worldToLocal = src.localToWorld.inverse();
        Vector3 lo = src.shape->boundsMin(), hi = src.shape->boundsMax();
        for (int c = 0; c < 8; ++c) {
            Vector3 corner{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
            Vector3 w = e.localToWorld.MultiplyPoint3x4(corner);
            e.min = c == 0 ? w : Vector3::Min(e.min, w);
            e.max = c == 0 ? w : Vector3::Max(e.max, w);
        }
        for (int i = 0; i < 3; ++i) {
            float pad = 1e-5f * (std::fabs(e.min[i]) + std::fabs(e.max[i])) + 1e-4f;
            e.min[i] -= pad;
            e.max[i] += pad;
        }
        const float* m = e.worldToLocal.m;
        e.localUpY = m[5];
        e.upright = m[5] != 0.0f && std::fabs(m[4]) <= 1e-6f * std::fabs(m[5]) && std::fabs(m[6]) <= 1e-6f * std::fabs(m[5]);
        e.shape = std::move(src.shape);
        entries_.push_back(std::move(e));
    }
    BuildGrid();
}

void PhysicsSnapshot::BuildGrid() {
    if (entries_.empty()) return;
    // A few surfaces far larger than the rest (the ground-wide stand-by boundary) would stretch the
    // grid's cells over the whole field; they stay out of it and are tested on every vertical ray.
    std::vector<float> sizes;
    sizes.reserve(entries_.size());
    for (const Entry& e : entries_) sizes.push_back(std::max(e.max.x - e.min.x, e.max.z - e.min.z));
    std::vector<float> sorted = sizes;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float wideLimit = 8.0f * sorted[sorted.size() / 2];
    std::vector<std::uint32_t> gridded;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_.size() >= 3 && sizes[i] > wideLimit)
            wide_.push_back(static_cast<std::uint32_t>(i));
        else
            gridded.push_back(static_cast<std::uint32_t>(i));
    }
    gridMinX_ = entries_[gridded[0]].min.x;
    gridMaxX_ = entries_[gridded[0]].max.x;
    gridMinZ_ = entries_[gridded[0]].min.z;
    gridMaxZ_ = entries_[gridded[0]].max.z;
    for (std::uint32_t i : gridded) {
        const Entry& e = entries_[i];
        gridMinX_ = std::min(gridMinX_, e.min.x);
        gridMaxX_ = std::max(gridMaxX_, e.max.x);
        gridMinZ_ = std::min(gridMinZ_, e.min.z);
        gridMaxZ_ = std::max(gridMaxZ_, e.max.z);
    }
    double w = gridMaxX_ - gridMinX_, h = gridMaxZ_ - gridMinZ_;
    // Fine enough that a cell holds little more than the colliders really under it.
    double target = std::clamp(16.0 * static_cast<double>(gridded.size()), 1.0, 16384.0);
    double fx = std::sqrt(target * w / h), fz = std::sqrt(target * h / w);
    nx_ = static_cast<int>(std::clamp(std::round(fx), 1.0, target));
    nz_ = static_cast<int>(std::clamp(std::round(fz), 1.0, target));
    invCellX_ = static_cast<float>(nx_ / w);
    invCellZ_ = static_cast<float>(nz_ / h);

    auto cellRange = [&](const Entry& e, int& x0, int& x1, int& z0, int& z1) {
        auto cell = [](float v, float origin, float inv, int n) {
            return std::clamp(static_cast<int>((v - origin) * inv), 0, n - 1);
        };
        x0 = cell(e.min.x, gridMinX_, invCellX_, nx_);
        x1 = cell(e.max.x, gridMinX_, invCellX_, nx_);
        z0 = cell(e.min.z, gridMinZ_, invCellZ_, nz_);
        z1 = cell(e.max.z, gridMinZ_, invCellZ_, nz_);
    };
    std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
    cellStart_.assign(cells + 1, 0);
    for (std::uint32_t i : gridded) {
        int x0, x1, z0, z1;
        cellRange(entries_[i], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++cellStart_[static_cast<std::size_t>(z * nx_ + x) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    cellEntries_.resize(cellStart_[cells]);
    std::vector<std::uint32_t> cursor(cellStart_.begin(), cellStart_.end() - 1);
    for (std::uint32_t i : gridded) {
        int x0, x1, z0, z1;
        cellRange(entries_[i], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) cellEntries_[cursor[static_cast<std::size_t>(z * nx_ + x)]++] = i;
    }
}

void PhysicsSnapshot::TestEntry(const Entry& e, Vector3 o, Vector3 d, bool vertical, float limit, float& s,
                                int& triangle, bool& hit) {
    Vector3 lo = e.worldToLocal.MultiplyPoint3x4(o);
    // The local parameter equals the world distance because the local direction is not renormalised.
    if (vertical && e.upright)
        hit = e.shape->RaycastVertical(lo, e.localUpY * d.y, limit, s, triangle);
    else
        hit = e.shape->Raycast(lo, e.worldToLocal.MultiplyVector(d), limit, s, triangle);
}

template <class Sink>
void PhysicsSnapshot::Cast(Vector3 o, Vector3 d, float maxDistance, std::uint32_t mask, Sink& sink) const {
    if (entries_.empty() || !(maxDistance >= 0.0f)) return;
    if (d.x == 0.0f && d.z == 0.0f) {
        // Sinks order their hits by distance and id, so the order in which candidates come is free.
        auto testVertical = [&](const Entry& e) {
            if (!(e.layerBit & mask)) return;
            if (o.x < e.min.x || o.x > e.max.x || o.z < e.min.z || o.z > e.max.z) return;
            float limit = sink.limit();
            if (d.y < 0.0f ? (e.max.y < o.y - limit || e.min.y > o.y) : (e.min.y > o.y + limit || e.max.y < o.y))
                return;
            float s;
            int tri;
            bool hit;
            TestEntry(e, o, d, true, limit, s, tri, hit);
            if (hit) sink.Add(e, s, tri);
        };
        for (std::uint32_t i : wide_) testVertical(entries_[i]);
        if (!(o.x >= gridMinX_ && o.x <= gridMaxX_ && o.z >= gridMinZ_ && o.z <= gridMaxZ_)) return;
        int ix = std::min(static_cast<int>((o.x - gridMinX_) * invCellX_), nx_ - 1);
        int iz = std::min(static_cast<int>((o.z - gridMinZ_) * invCellZ_), nz_ - 1);
        std::size_t cell = static_cast<std::size_t>(iz * nx_ + ix);
        for (std::uint32_t k = cellStart_[cell], end = cellStart_[cell + 1]; k < end; ++k)
            testVertical(entries_[cellEntries_[k]]);
        return;
    }
    for (const Entry& e : entries_) {
        if (!(e.layerBit & mask)) continue;
        float limit = sink.limit(), enter;
        Bounds box = Bounds::FromMinMax(e.min, e.max);
        if (!box.IntersectRay(Ray(o, d), enter) || enter > limit) continue;
        float s;
        int tri;
        bool hit;
        TestEntry(e, o, d, false, limit, s, tri, hit);
        if (hit) sink.Add(e, s, tri);
    }
}

RaycastHit PhysicsSnapshot::MakeHit(const Entry& e, Vector3 o, Vector3 d, float s, int triangle) {
    RaycastHit h;
    h.collider = e.collider;
    h.colliderId = e.id;
    h.distance = s;
    h.point = o + d * s;
    h.triangleIndex = triangle;
    // Normals go through the inverse transpose, so scaled colliders keep them perpendicular.
    Vector3 n = e.shape->TriangleNormal(triangle);
    const float* m = e.worldToLocal.m;
    Vector3 w{m[0] * n.x + m[1] * n.y + m[2] * n.z, m[4] * n.x + m[5] * n.y + m[6] * n.z,
              m[8] * n.x + m[9] * n.y + m[10] * n.z};
    float len = w.magnitude();
    float inv = len > 0.0f ? (Vector3::Dot(w, d) > 0.0f ? -1.0f : 1.0f) / len : 0.0f;
    h.normal = w * inv;
    return h;
}

bool PhysicsSnapshot::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                              RaycastHit& hit) const {
    NearestSink sink{maxDistance};
    Cast(origin, direction, maxDistance, static_cast<std::uint32_t>(layerMask), sink);
    if (!sink.entry) {
        hit = RaycastHit{};
        return false;
    }
    hit = MakeHit(*sink.entry, origin, direction, sink.s, sink.triangle);
    return true;
}

int PhysicsSnapshot::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                RaycastHit* hits, int maxHits) const {
    if (maxHits <= 0) return 0;
    AllSink sink{hits, maxHits, maxDistance, origin, direction};
    Cast(origin, direction, maxDistance, static_cast<std::uint32_t>(layerMask), sink);
    return sink.count;
}

}  // namespace tarvisk::engine
