#include "engine/physics/PhysicsSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

std::shared_ptr<const PhysicsSnapshot::Entry> PhysicsSnapshot::MakeEntry(Source& src) {
    auto e = std::make_shared<Entry>();
    e->collider = src.collider;
    e->id = src.colliderId;
    e->layerBit = 1u << static_cast<unsigned>(src.layer & 31);
    e->localToWorld = src.localToWorld;
    e->worldToLocal = src.localToWorld.inverse();
    Vector3 lo = src.shape->boundsMin(), hi = src.shape->boundsMax();
    for (int c = 0; c < 8; ++c) {
        Vector3 corner{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
        Vector3 w = e->localToWorld.MultiplyPoint3x4(corner);
        e->min = c == 0 ? w : Vector3::Min(e->min, w);
        e->max = c == 0 ? w : Vector3::Max(e->max, w);
    }
    for (int i = 0; i < 3; ++i) {
        float pad = 1e-5f * (std::fabs(e->min[i]) + std::fabs(e->max[i])) + 1e-4f;
        e->min[i] -= pad;
        e->max[i] += pad;
    }
    const float* m = e->worldToLocal.m;
    e->localUpY = m[5];
    e->upright = m[5] != 0.0f && std::fabs(m[4]) <= 1e-6f * std::fabs(m[5]) && std::fabs(m[6]) <= 1e-6f * std::fabs(m[5]);
    e->shape = std::move(src.shape);
    return e;
}

bool PhysicsSnapshot::SameSource(const Entry& e, const Source& src) {
    return e.id == src.colliderId && e.collider == src.collider && e.shape == src.shape &&
           e.layerBit == 1u << static_cast<unsigned>(src.layer & 31) &&
           std::memcmp(e.localToWorld.m, src.localToWorld.m, sizeof e.localToWorld.m) == 0;
}

PhysicsSnapshot::PhysicsSnapshot(std::vector<Source> sources, const PhysicsSnapshot* previous) {
    std::erase_if(sources, [](const Source& s) { return !s.shape || s.shape->empty(); });
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.colliderId < b.colliderId; });
    entries_.reserve(sources.size());
    // The same colliders in the same order keep their indices, and with them the grid.
    const bool sameColliders = previous && previous->entries_.size() == sources.size() &&
                               std::equal(sources.begin(), sources.end(), previous->entries_.begin(),
                                          [](const Source& s, const auto& e) { return s.colliderId == e->id; });
    std::vector<std::uint32_t> changed;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sameColliders && SameSource(*previous->entries_[i], sources[i])) {
            entries_.push_back(previous->entries_[i]);
            continue;
        }
        entries_.push_back(MakeEntry(sources[i]));
        changed.push_back(static_cast<std::uint32_t>(i));
    }
    boxes_.reserve(entries_.size());
    for (const auto& e : entries_) boxes_.push_back({e->min.x, e->max.x, e->min.z, e->max.z, e->min.y, e->max.y, e->layerBit});
    if (!sameColliders || !ReuseGrid(*previous, changed)) BuildGrid();
}

void PhysicsSnapshot::CellRange(const Entry& e, int& x0, int& x1, int& z0, int& z1) const {
    const Grid& g = *grid_;
    auto cell = [](float v, float origin, float inv, int n) { return std::clamp(static_cast<int>((v - origin) * inv), 0, n - 1); };
    x0 = cell(e.min.x, g.minX, g.invCellX, g.nx);
    x1 = cell(e.max.x, g.minX, g.invCellX, g.nx);
    z0 = cell(e.min.z, g.minZ, g.invCellZ, g.nz);
    z1 = cell(e.max.z, g.minZ, g.invCellZ, g.nz);
}

bool PhysicsSnapshot::ReuseGrid(const PhysicsSnapshot& previous, const std::vector<std::uint32_t>& changed) {
    if (!previous.grid_) return false;
    grid_ = previous.grid_;
    stray_ = previous.stray_;
    strayMark_ = previous.strayMark_;
    const Grid& g = *grid_;
    for (std::uint32_t i : changed) {
        if (std::find(g.wide.begin(), g.wide.end(), i) != g.wide.end()) continue;  // tested everywhere anyway
        if (!strayMark_.empty() && strayMark_[i]) continue;
        const Entry& now = *entries_[i];
        int a[4], b[4];
        CellRange(*previous.entries_[i], a[0], a[1], a[2], a[3]);
        CellRange(now, b[0], b[1], b[2], b[3]);
        const bool inside = now.min.x >= g.minX && now.max.x <= g.maxX && now.min.z >= g.minZ && now.max.z <= g.maxZ;
        if (inside && std::equal(a, a + 4, b)) continue;
        if (stray_.size() == kMaxStray) return false;
        if (strayMark_.empty()) strayMark_.assign(entries_.size(), 0);
        strayMark_[i] = 1;
        stray_.push_back(i);
    }
    return true;
}

void PhysicsSnapshot::BuildGrid() {
    grid_.reset();
    stray_.clear();
    strayMark_.clear();
    if (entries_.empty()) return;
    auto grid = std::make_shared<Grid>();
    Grid& g = *grid;
    // A few surfaces far larger than the rest (the ground-wide stand-by boundary) would stretch the
    // grid's cells over the whole field; they stay out of it and are tested on every vertical ray.
    std::vector<float> sizes;
    sizes.reserve(entries_.size());
    for (const auto& e : entries_) sizes.push_back(std::max(e->max.x - e->min.x, e->max.z - e->min.z));
    std::vector<float> sorted = sizes;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float wideLimit = 8.0f * sorted[sorted.size() / 2];
    std::vector<std::uint32_t> gridded;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_.size() >= 3 && sizes[i] > wideLimit)
            g.wide.push_back(static_cast<std::uint32_t>(i));
        else
            gridded.push_back(static_cast<std::uint32_t>(i));
    }
    g.minX = entries_[gridded[0]]->min.x;
    g.maxX = entries_[gridded[0]]->max.x;
    g.minZ = entries_[gridded[0]]->min.z;
    g.maxZ = entries_[gridded[0]]->max.z;
    for (std::uint32_t i : gridded) {
        const Entry& e = *entries_[i];
        g.minX = std::min(g.minX, e.min.x);
        g.maxX = std::max(g.maxX, e.max.x);
        g.minZ = std::min(g.minZ, e.min.z);
        g.maxZ = std::max(g.maxZ, e.max.z);
    }
    double w = g.maxX - g.minX, h = g.maxZ - g.minZ;
    // Fine enough that a cell holds little more than the colliders really under it.
    double target = std::clamp(16.0 * static_cast<double>(gridded.size()), 1.0, 16384.0);
    double fx = std::sqrt(target * w / h), fz = std::sqrt(target * h / w);
    g.nx = static_cast<int>(std::clamp(std::round(fx), 1.0, target));
    g.nz = static_cast<int>(std::clamp(std::round(fz), 1.0, target));
    g.invCellX = static_cast<float>(g.nx / w);
    g.invCellZ = static_cast<float>(g.nz / h);
    grid_ = grid;

    std::size_t cells = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz);
    g.cellStart.assign(cells + 1, 0);
    for (std::uint32_t i : gridded) {
        int x0, x1, z0, z1;
        CellRange(*entries_[i], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++g.cellStart[static_cast<std::size_t>(z * g.nx + x) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) g.cellStart[c + 1] += g.cellStart[c];
    g.cellEntries.resize(g.cellStart[cells]);
    std::vector<std::uint32_t> cursor(g.cellStart.begin(), g.cellStart.end() - 1);
    for (std::uint32_t i : gridded) {
        int x0, x1, z0, z1;
        CellRange(*entries_[i], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) g.cellEntries[cursor[static_cast<std::size_t>(z * g.nx + x)]++] = i;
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
        // The boxes lie side by side, so the candidates that miss cost no look at their entries.
        auto testVertical = [&](std::uint32_t i) {
            const Box& b = boxes_[i];
            if (!(b.layerBit & mask)) return;
            if (o.x < b.minX || o.x > b.maxX || o.z < b.minZ || o.z > b.maxZ) return;
            float limit = sink.limit();
            if (d.y < 0.0f ? (b.maxY < o.y - limit || b.minY > o.y) : (b.minY > o.y + limit || b.maxY < o.y))
                return;
            const Entry& e = *entries_[i];
            float s;
            int tri;
            bool hit;
            TestEntry(e, o, d, true, limit, s, tri, hit);
            if (hit) sink.Add(e, s, tri);
        };
        const Grid& g = *grid_;
        for (std::uint32_t i : g.wide) testVertical(i);
        for (std::uint32_t i : stray_) testVertical(i);
        if (!(o.x >= g.minX && o.x <= g.maxX && o.z >= g.minZ && o.z <= g.maxZ)) return;
        int ix = std::min(static_cast<int>((o.x - g.minX) * g.invCellX), g.nx - 1);
        int iz = std::min(static_cast<int>((o.z - g.minZ) * g.invCellZ), g.nz - 1);
        std::size_t cell = static_cast<std::size_t>(iz * g.nx + ix);
        const bool anyStray = !stray_.empty();
        for (std::uint32_t k = g.cellStart[cell], end = g.cellStart[cell + 1]; k < end; ++k) {
            const std::uint32_t i = g.cellEntries[k];
            if (anyStray && strayMark_[i]) continue;
            testVertical(i);
        }
        return;
    }
    for (const auto& entry : entries_) {
        const Entry& e = *entry;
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
