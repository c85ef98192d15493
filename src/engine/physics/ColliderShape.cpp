#include "engine/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>

namespace tarvisk::engine {

namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// 2D edge function of (p → q) at (x, z): positive left of the edge.
inline float Edge(const Vector3& p, const Vector3& q, float x, float z) {
    return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x);
}

// Two-sided ray/triangle test; s in the units of the direction's length.
inline bool IntersectTriangle(const ColliderShape::Triangle& t, Vector3 o, Vector3 d, float& s) {
    Vector3 e1 = t.b - t.a, e2 = t.c - t.a;
    Vector3 pv = Vector3::Cross(d, e2);
    float det = Vector3::Dot(e1, pv);
    if (det == 0.0f) return false;
    float inv = 1.0f / det;
    Vector3 tv = o - t.a;
    float u = Vector3::Dot(tv, pv) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    Vector3 qv = Vector3::Cross(tv, e1);
    float v = Vector3::Dot(d, qv) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    s = Vector3::Dot(e2, qv) * inv;
    return s >= 0.0f;
}

inline void Keep(float s, int index, float& best, int& triangle) {
    if (s < best || (s == best && (triangle < 0 || index < triangle))) {
        best = s;
        triangle = index;
    }
}

// A mesh whose grid cells would list this many triangles per triangle on average is partitioned
// instead (a fan of 10 000 triangles across a field lists about 50 per triangle; coverage strips 2 to 4).
constexpr double kPartitionEntriesPerTriangle = 8;
constexpr std::size_t kMinPartitionTriangles = 64;
// The partition stops splitting at this many triangles in a region, at this depth, or once the
// triangles listed on both sides of splits come to this many per triangle.
constexpr std::size_t kRegionTriangles = 16;
constexpr int kMaxPartitionDepth = 48;
constexpr std::size_t kPartitionEntryBudget = 24;
// Splits are judged on a sample of this many of a region's triangles, or of the larger number when the
// first candidates divide it badly.
constexpr std::size_t kSplitSample = 8;
constexpr std::size_t kWideSplitSample = 24;

}  // namespace

std::shared_ptr<const ColliderShape> ColliderShape::Build(const std::vector<Vector3>& vertices,
                                                          const std::vector<std::int32_t>& indices) {
    return BuildRange(vertices, indices, 0, indices.size() / 3, false);
}

std::shared_ptr<const ColliderShape> ColliderShape::Extend(const std::shared_ptr<const ColliderShape>& base,
                                                           const std::vector<Vector3>& vertices,
                                                           const std::vector<std::int32_t>& indices) {
    const std::size_t n = indices.size() / 3;
    std::shared_ptr<ColliderShape> shape(new ColliderShape());
    std::size_t next = 0;
    if (base && static_cast<std::size_t>(base->triangleCount()) <= n) {
        if (base->blocks_.empty()) {
            // A shape built whole is one block; a small one is built again with the new triangles.
            if (base->triangleCount() >= blockTriangles) {
                shape->blocks_.push_back({base, 0});
                next = static_cast<std::size_t>(base->triangleCount());
            }
        } else {
            shape->blocks_ = base->blocks_;
            const Block& last = shape->blocks_.back();
            if (last.shape->triangleCount() < blockTriangles) shape->blocks_.pop_back();
            next = shape->blocks_.empty()
                       ? 0
                       : static_cast<std::size_t>(shape->blocks_.back().first + shape->blocks_.back().shape->triangleCount());
        }
    }
    while (next < n || shape->blocks_.empty()) {
        const std::size_t count = std::min<std::size_t>(blockTriangles, n - next);
        shape->blocks_.push_back({BuildRange(vertices, indices, next, count, true), static_cast<int>(next)});
        next += count;
        if (count == 0) break;
    }
    shape->blockEnd_ = static_cast<int>(next);
    const float inf = Mathf::Infinity;
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (Block& b : shape->blocks_) {
        const ColliderShape& s = *b.shape;
        b.minX = s.localMin_.x - s.margin_;
        b.maxX = s.localMax_.x + s.margin_;
        b.minZ = s.localMin_.z - s.margin_;
        b.maxZ = s.localMax_.z + s.margin_;
        if (b.shape->empty()) continue;
        shape->anyBlock_ = true;
        lo = Vector3::Min(lo, b.shape->localMin_);
        hi = Vector3::Max(hi, b.shape->localMax_);
    }
    if (shape->anyBlock_) {
        shape->localMin_ = lo;
        shape->localMax_ = hi;
    }
    return shape;
}

bool ColliderShape::partitioned() const {
    if (blocks_.empty()) return partition_;
    for (const Block& b : blocks_)
        if (b.shape->partitioned()) return true;
    return false;
}

std::size_t ColliderShape::regionEntries() const {
    std::size_t sum = cellTriangles_.size();
    for (const Block& b : blocks_) sum += b.shape->regionEntries();
    return sum;
}

std::shared_ptr<const ColliderShape> ColliderShape::BuildRange(const std::vector<Vector3>& vertices,
                                                               const std::vector<std::int32_t>& indices,
                                                               std::size_t first, std::size_t count, bool block) {
    std::shared_ptr<ColliderShape> shape(new ColliderShape());
    std::size_t n = count, vc = vertices.size();
    auto corners = [&, base = 3 * first](std::size_t i, Triangle& t) {
        std::int32_t i0 = indices[base + 3 * i], i1 = indices[base + 3 * i + 1], i2 = indices[base + 3 * i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<std::size_t>(i0) >= vc || static_cast<std::size_t>(i1) >= vc ||
            static_cast<std::size_t>(i2) >= vc)
            return false;
        t = {vertices[i0], vertices[i1], vertices[i2]};
        return IsFinite(t.a) && IsFinite(t.b) && IsFinite(t.c);
    };

    // Coverage passes run in any heading, and their quads' edges share one direction (and its
    // normal): turning the grid onto it keeps slanted strip triangles in few cells. The direction is
    // the mean of the edge angles modulo 90° (as vectors at four times the angle, weighted by
    // length⁴), over a sample of the triangles.
    float c4 = 0, s4 = 0, weight = 0;
    std::size_t stride = std::max<std::size_t>(1, n / 1024);
    for (std::size_t i = 0; i < n; i += stride) {
        Triangle t;
        if (!corners(i, t)) continue;
        float tc = 0, ts = 0, tw = 0;
        for (const auto& [p, q] : {std::pair{&t.a, &t.b}, std::pair{&t.b, &t.c}, std::pair{&t.c, &t.a}}) {
            float dx = q->x - p->x, dz = q->z - p->z;
            float c2 = dx * dx - dz * dz, s2 = 2 * dx * dz, l2 = dx * dx + dz * dz;
            tc += c2 * c2 - s2 * s2;
            ts += 2 * s2 * c2;
            tw += l2 * l2;
        }
        c4 += tc;
        s4 += ts;
        weight += tw;
    }
    if (weight > 0 && std::hypot(c4, s4) > 0.5f * weight) {
        double angle = std::atan2(s4, c4) / 4;
        if (std::fabs(angle) > 1e-4) {
            shape->rotated_ = true;
            shape->cos_ = static_cast<float>(std::cos(angle));
            shape->sin_ = static_cast<float>(std::sin(angle));
        }
    }

    const bool rotated = shape->rotated_;
    shape->triangles_.resize(n);
    // The index is built on the triangles in the grid's frame; the hit tests use them as they are in
    // the collider's frame (triangles_).
    std::vector<Triangle> turned(rotated ? n : 0);
    std::vector<std::uint8_t> valid(n, 0);
    GridStats stats;
    const float inf = Mathf::Infinity;
    Vector3 lmin{inf, inf, inf}, lmax{-inf, -inf, -inf}, gmin = lmin, gmax = lmax;
    Triangle* out = shape->triangles_.data();
    for (std::size_t i = 0; i < n; ++i) {
        Triangle t;
        if (!corners(i, t)) continue;
        Vector3 lo = Vector3::Min(t.a, Vector3::Min(t.b, t.c)), hi = Vector3::Max(t.a, Vector3::Max(t.b, t.c));
        lmin = Vector3::Min(lmin, lo);
        lmax = Vector3::Max(lmax, hi);
        // Corners in (x, z) order of the collider's own frame: every edge then runs from its smaller
        // end, which makes the 2D edge tests of two triangles sharing an edge exact opposites (see
        // TestCellVertical), also when they lie in two colliders whose grids are turned differently
        // (the meshes of one coverage pass).
        auto before = [](const Vector3& p, const Vector3& q) { return p.x < q.x || (p.x == q.x && p.z < q.z); };
        if (before(t.b, t.a)) std::swap(t.a, t.b);
        if (before(t.c, t.b)) std::swap(t.b, t.c);
        if (before(t.b, t.a)) std::swap(t.a, t.b);
        out[i] = t;
        if (rotated) {
            t = {shape->ToGrid(t.a), shape->ToGrid(t.b), shape->ToGrid(t.c)};
            lo = Vector3::Min(t.a, Vector3::Min(t.b, t.c));
            hi = Vector3::Max(t.a, Vector3::Max(t.b, t.c));
            turned[i] = t;
        }
        valid[i] = 1;
        gmin = Vector3::Min(gmin, lo);
        gmax = Vector3::Max(gmax, hi);
        ++stats.count;
        stats.extentX += hi.x - lo.x;
        stats.extentZ += hi.z - lo.z;
        stats.area += std::fabs(Edge(t.a, t.b, t.c.x, t.c.z)) * 0.5;
    }
    if (stats.count == 0) return shape;
    shape->localMin_ = lmin;
    shape->localMax_ = lmax;
    shape->min_ = gmin;
    shape->max_ = gmax;
    // A point that the edge tests put inside a triangle lies within rounding of it, which in the
    // grid's frame may be a hair outside the triangle's turned corners: the index reaches this far
    // beyond every triangle.
    float extent = std::max({std::fabs(gmin.x), std::fabs(gmax.x), std::fabs(gmin.z), std::fabs(gmax.z)});
    shape->margin_ = extent * 1e-5f + 1e-6f;
    shape->BuildGrid(stats, valid, rotated ? turned : shape->triangles_, block);
    return shape;
}

void ColliderShape::BuildGrid(const GridStats& stats, const std::vector<std::uint8_t>& valid,
                              const std::vector<Triangle>& grid, bool block) {
    float w = max_.x - min_.x, h = max_.z - min_.z;
    double count = static_cast<double>(stats.count);
    double tiny = 1e-6 * (w + h) + 1e-12;
    double ex = std::max(stats.extentX / count, tiny), ez = std::max(stats.extentZ / count, tiny);
    // Cells the size of the average triangle's box, so that most triangles lie in at most 2 × 2 of
    // them whatever their shape (long thin strip quads get long thin cells), but neither far fewer
    // nor far more cells than triangles.
    double cells = std::clamp(double(std::max(w, 1e-6f)) * std::max(h, 1e-6f) / (ex * ez), count / 4, count * 4);
    // A small mesh gets finer cells than its triangles, which costs little; a block of a grown mesh
    // (a few hundred strip triangles, built again with every strip) keeps cells of its triangles' size.
    if (!block) cells = std::max(cells, std::min(4096.0, count * 4));
    double fx = 1, fz = 1;
    if (w > 0 && h > 0) {
        double k = std::sqrt(double(w) * h / (cells * ex * ez));
        fx = w / (k * ex);
        fz = h / (k * ez);
    } else if (w > 0) {
        fx = cells;
    } else if (h > 0) {
        fz = cells;
    }
    constexpr double kMaxAxis = 1 << 14;
    nx_ = static_cast<int>(std::clamp(std::ceil(fx), 1.0, kMaxAxis));
    nz_ = static_cast<int>(std::clamp(std::ceil(fz), 1.0, kMaxAxis));
    // The expected number of cell entries: columns + rows + covered area per triangle.
    auto entries = [&] {
        double cx = w > 0 ? double(w) / nx_ : 1.0, cz = h > 0 ? double(h) / nz_ : 1.0;
        return count + stats.extentX / cx + stats.extentZ / cz + stats.area / (cx * cz);
    };
    // Long thin triangles across the whole mesh (boundary fans, tessellated parcels) would fill every
    // cell they cross, and a ray's cell would still list hundreds of them however the grid were cut.
    if (stats.count >= kMinPartitionTriangles && entries() > kPartitionEntriesPerTriangle * count) {
        BuildPartition(valid, grid);
        return;
    }
    // Fewer of them: coarsen until the entries stay bounded.
    // A few megabytes at most for one mesh; plenty for a few thousand long triangles.
    double budget = std::max(16 * count, double(1 << 20));
    while (entries() > budget && nx_ * nz_ > 1) {
        nx_ = std::max(1, (nx_ + 1) / 2);
        nz_ = std::max(1, (nz_ + 1) / 2);
    }
    cellX_ = w > 0 ? w / nx_ : 1.0f;
    cellZ_ = h > 0 ? h / nz_ : 1.0f;
    invCellX_ = w > 0 ? nx_ / w : 0.0f;
    invCellZ_ = h > 0 ? nz_ / h : 0.0f;

    // One pass listing (cell, triangle) pairs, then a counting sort by cell; triangles stay in index
    // order within a cell.
    struct Ref {
        std::uint32_t cell, triangle;
    };
    thread_local std::vector<Ref> scratch;
    std::vector<Ref>& refs = scratch;
    refs.clear();
    refs.reserve(static_cast<std::size_t>(std::min(entries() * 1.25, 1e8)));
    std::size_t cellCount = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
    cellStart_.assign(cellCount + 1, 0);
    std::uint32_t* counts = cellStart_.data() + 1;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (!valid[i]) continue;
        ForEachCell(grid[i], [&, tri = static_cast<std::uint32_t>(i)](int c) {
            refs.push_back({static_cast<std::uint32_t>(c), tri});
            ++counts[c];
        });
    }
    for (std::size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
    // Scatter with cellStart_[c] as the cursor of cell c, then shift the starts back by one cell.
    cellTriangles_.resize(refs.size());
    for (const Ref& r : refs) cellTriangles_[cellStart_[r.cell]++] = static_cast<std::int32_t>(r.triangle);
    for (std::size_t c = cellCount; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
    if (refs.capacity() > (std::size_t(1) << 22)) refs = {};  // do not hold on to a huge scratch buffer
}

template <class Visit>
void ColliderShape::ForEachCell(const Triangle& t, Visit&& visit) const {
    // Cells come from the same monotonic expression as a ray's cell, so a ray through the triangle's
    // box always lands in one of these.
    auto cellX = [&](float x) { return std::clamp(static_cast<int>((x - min_.x) * invCellX_), 0, nx_ - 1); };
    auto cellZ = [&](float z) { return std::clamp(static_cast<int>((z - min_.z) * invCellZ_), 0, nz_ - 1); };
    float x0 = std::min({t.a.x, t.b.x, t.c.x}) - margin_, x1 = std::max({t.a.x, t.b.x, t.c.x}) + margin_;
    float z0 = std::min({t.a.z, t.b.z, t.c.z}) - margin_, z1 = std::max({t.a.z, t.b.z, t.c.z}) + margin_;
    int ix0 = cellX(x0), ix1 = cellX(x1), iz0 = cellZ(z0), iz1 = cellZ(z1);
    if ((ix1 - ix0 + 1) * (iz1 - iz0 + 1) <= 4) {
        for (int iz = iz0; iz <= iz1; ++iz)
            for (int ix = ix0; ix <= ix1; ++ix) visit(iz * nx_ + ix);
        return;
    }
    // Larger triangles (boundary fans, slanted strips): per row of cells, only the columns that the
    // triangle's slice of the row reaches, found with a small margin so the cut is conservative.
    const Vector3* p[3] = {&t.a, &t.b, &t.c};
    float slope[3];
    for (int e = 0; e < 3; ++e) {
        const Vector3 &a = *p[e], &b = *p[(e + 1) % 3];
        slope[e] = a.z != b.z ? (b.x - a.x) / (b.z - a.z) : 0.0f;
    }
    float mx = cellX_ * 1e-3f + margin_, mz = cellZ_ * 1e-3f + margin_;
    for (int iz = iz0; iz <= iz1; ++iz) {
        float lo = std::max(z0, min_.z + static_cast<float>(iz) * cellZ_ - mz);
        float hi = std::min(z1, min_.z + static_cast<float>(iz + 1) * cellZ_ + mz);
        float sx0 = Mathf::Infinity, sx1 = -Mathf::Infinity;
        for (int e = 0; e < 3; ++e) {
            const Vector3 &a = *p[e], &b = *p[(e + 1) % 3];
            if (a.z >= lo && a.z <= hi) {
                sx0 = std::min(sx0, a.x);
                sx1 = std::max(sx1, a.x);
            }
            if (a.z == b.z) continue;
            // Where the edge crosses the row's lower and upper lines, clamped to the edge.
            float ez0 = std::min(a.z, b.z), ez1 = std::max(a.z, b.z);
            float za = std::clamp(lo, ez0, ez1), zb = std::clamp(hi, ez0, ez1);
            if (za == zb && (lo > ez1 || hi < ez0)) continue;
            float xa = a.x + (za - a.z) * slope[e], xb = a.x + (zb - a.z) * slope[e];
            sx0 = std::min(sx0, std::min(xa, xb));
            sx1 = std::max(sx1, std::max(xa, xb));
        }
        if (sx0 > sx1) continue;
        int c0 = cellX(std::max(x0, sx0 - mx)), c1 = cellX(std::min(x1, sx1 + mx));
        for (int ix = c0; ix <= c1; ++ix) visit(iz * nx_ + ix);
    }
}

Vector3 ColliderShape::TriangleNormal(int i) const {
    if (!blocks_.empty()) {
        auto it = std::upper_bound(blocks_.begin(), blocks_.end(), i, [](int v, const Block& b) { return v < b.first; });
        const Block& b = *(it - 1);
        return b.shape->TriangleNormal(i - b.first);
    }
    const Triangle& t = triangles_[static_cast<std::size_t>(i)];
    return Vector3::Cross(t.b - t.a, t.c - t.a);
}

bool ColliderShape::TestCell(int cell, Vector3 origin, Vector3 direction, float& best, int& triangle) const {
    bool hit = false;
    for (std::uint32_t k = cellStart_[cell], end = cellStart_[cell + 1]; k < end; ++k) {
        int index = cellTriangles_[k];
        float s;
        if (IntersectTriangle(triangles_[static_cast<std::size_t>(index)], origin, direction, s) && s <= best) {
            Keep(s, index, best, triangle);
            hit = true;
        }
    }
    return hit;
}

bool ColliderShape::RaycastVertical(Vector3 o, float dy, float maxS, float& s, int& triangle) const {
    if (!blocks_.empty()) {
        bool hit = false;
        for (const Block& b : blocks_) {
            // Most blocks of a long pass lie elsewhere: their box in the collider's frame says so
            // without turning the point into their grids, or even reading them.
            if (o.x < b.minX || o.x > b.maxX || o.z < b.minZ || o.z > b.maxZ) continue;
            const ColliderShape& c = *b.shape;
            float bs;
            int bt;
            // Blocks come in triangle order: a later one wins only when nearer.
            if (c.RaycastVertical(o, dy, maxS, bs, bt) && (!hit || bs < s)) {
                s = bs;
                triangle = bt + b.first;
                maxS = bs;
                hit = true;
            }
        }
        return hit;
    }
    if (nx_ == 0 || dy == 0.0f) return false;
    // The index is looked up at the point in the grid's frame, the triangles tested at it as given.
    const Vector3 g = rotated_ ? ToGrid(o) : o;
    if (!(g.x >= min_.x - margin_ && g.x <= max_.x + margin_ && g.z >= min_.z - margin_ && g.z <= max_.z + margin_))
        return false;
    float sa = (min_.y - o.y) / dy, sb = (max_.y - o.y) / dy;
    if (std::max(sa, sb) < 0.0f || std::min(sa, sb) > maxS) return false;

    float best = maxS, invDy = 1.0f / dy;
    int found = -1;
    if (!partition_) {
        int ix = std::clamp(static_cast<int>((g.x - min_.x) * invCellX_), 0, nx_ - 1);
        int iz = std::clamp(static_cast<int>((g.z - min_.z) * invCellZ_), 0, nz_ - 1);
        TestCellVertical(iz * nx_ + ix, o, invDy, best, found);
    } else if (nodes_.empty()) {
        TestCellVertical(0, o, invDy, best, found);
    } else {
        // Down the partition; a point within the band around a split line goes down both sides.
        const float band = 2 * margin_;
        std::int32_t stack[kMaxPartitionDepth + 2];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            std::int32_t n = stack[--top];
            while (n >= 0) {
                const Node& node = nodes_[static_cast<std::size_t>(n)];
                float f = node.nx * g.x + node.nz * g.z - node.d;
                if (f > -band && f < band) stack[top++] = node.child[1];
                n = node.child[f < band ? 0 : 1];
            }
            TestCellVertical(~n, o, invDy, best, found);
        }
    }
    if (found < 0) return false;
    s = best;
    triangle = found;
    return true;
}

void ColliderShape::TestCellVertical(int cell, Vector3 o, float invDy, float& best, int& found) const {
    for (std::uint32_t k = cellStart_[cell], end = cellStart_[cell + 1]; k < end; ++k) {
        int index = cellTriangles_[k];
        const Triangle& t = triangles_[static_cast<std::size_t>(index)];
        // The corners are sorted, so each edge is evaluated from its smaller end, the same way in both
        // triangles that share it: the two values are exact opposites and a point on the edge is inside
        // at least one of them. Vertical rays do not slip through the seams of a mesh.
        float w0 = Edge(t.b, t.c, o.x, o.z), w1 = -Edge(t.a, t.c, o.x, o.z), w2 = Edge(t.a, t.b, o.x, o.z);
        bool inside = std::min({w0, w1, w2}) >= 0.0f || std::max({w0, w1, w2}) <= 0.0f;
        if (!inside) continue;
        float sum = w0 + w1 + w2;
        if (sum == 0.0f) continue;  // edge-on: a vertical ray cannot hit it
        float y = (w0 * t.a.y + w1 * t.b.y + w2 * t.c.y) / sum;
        float sy = (y - o.y) * invDy;
        if (sy < 0.0f || sy > best) continue;
        Keep(sy, index, best, found);
    }
}

bool ColliderShape::Raycast(Vector3 o, Vector3 d, float maxS, float& s, int& triangle) const {
    if (!blocks_.empty()) {
        bool hit = false;
        for (const Block& b : blocks_) {
            float bs;
            int bt;
            if (b.shape->Raycast(o, d, maxS, bs, bt) && (!hit || bs < s)) {
                s = bs;
                triangle = bt + b.first;
                maxS = bs;
                hit = true;
            }
        }
        return hit;
    }
    if (nx_ == 0) return false;
    if (d.x == 0.0f && d.z == 0.0f) return RaycastVertical(o, d.y, maxS, s, triangle);
    // The walk goes over the index in the grid's frame (go, gd); the triangles are tested in the
    // collider's frame (o, d).
    const Vector3 local = o, localD = d;
    if (rotated_) {
        o = ToGrid(o);
        d = ToGrid(d);
    }

    // Clip to the (slightly padded) box: the walk below starts where the ray enters it.
    float s0 = 0.0f, s1 = maxS;
    for (int i = 0; i < 3; ++i) {
        float pad = 1e-5f * (std::fabs(min_[i]) + std::fabs(max_[i])) + 1e-6f + margin_;
        float lo = min_[i] - pad, hi = max_[i] + pad, oi = o[i], di = d[i];
        if (di == 0.0f) {
            if (oi < lo || oi > hi) return false;
            continue;
        }
        float t1 = (lo - oi) / di, t2 = (hi - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        s0 = std::max(s0, t1);
        s1 = std::min(s1, t2);
        if (s0 > s1) return false;
    }
    if (partition_) return RaycastPartition(o, d, local, localD, s0, s1, maxS, s, triangle);

    // 2D walk over the cells the ray's XZ projection crosses, nearest first; stops once a hit lies
    // before the exit of the current cell.
    Vector3 p = o + d * s0;
    int ix = std::clamp(static_cast<int>((p.x - min_.x) * invCellX_), 0, nx_ - 1);
    int iz = std::clamp(static_cast<int>((p.z - min_.z) * invCellZ_), 0, nz_ - 1);
    int stepX = d.x > 0.0f ? 1 : -1, stepZ = d.z > 0.0f ? 1 : -1;
    float tMaxX = Mathf::Infinity, tMaxZ = Mathf::Infinity, tDeltaX = Mathf::Infinity, tDeltaZ = Mathf::Infinity;
    if (d.x != 0.0f && invCellX_ > 0.0f) {
        tMaxX = (min_.x + static_cast<float>(ix + (stepX > 0 ? 1 : 0)) * cellX_ - o.x) / d.x;
        tDeltaX = cellX_ / std::fabs(d.x);
    }
    if (d.z != 0.0f && invCellZ_ > 0.0f) {
        tMaxZ = (min_.z + static_cast<float>(iz + (stepZ > 0 ? 1 : 0)) * cellZ_ - o.z) / d.z;
        tDeltaZ = cellZ_ / std::fabs(d.z);
    }
    float best = maxS;
    int found = -1;
    for (;;) {
        TestCell(iz * nx_ + ix, local, localD, best, found);
        float exit = std::min(tMaxX, tMaxZ);
        if ((found >= 0 && best <= exit) || exit > s1) break;
        if (tMaxX < tMaxZ) {
            ix += stepX;
            if (ix < 0 || ix >= nx_) break;
            tMaxX += tDeltaX;
        } else {
            iz += stepZ;
            if (iz < 0 || iz >= nz_) break;
            tMaxZ += tDeltaZ;
        }
    }
    if (found < 0) return false;
    s = best;
    triangle = found;
    return true;
}

// The partition: each node splits its triangles by a line. A triangle goes to side 0 when no corner's
// side value exceeds margin_, to side 1 when none is below −margin_, else to both. A point is looked up
// on side 0 when its side value is below 2·margin_, on side 1 when above −2·margin_ (both within the
// band between). A triangle's corners bound the side values of its points, and the margin is far
// larger than the rounding of a side value, so the regions a point is looked up in list every triangle
// that contains it.
struct ColliderShape::PartitionBuild {
    // A triangle's corners in the ground plane, carried along with it so that splitting reads memory
    // in order.
    struct Flat {
        float x[3], z[3];
        std::int32_t index, unused;
        // Left as it is: the work list grows by slots that are written before they are read.
        Flat() {}  // NOLINT
        Flat(const Triangle& t, std::int32_t i) : x{t.a.x, t.b.x, t.c.x}, z{t.a.z, t.b.z, t.c.z}, index(i), unused(0) {}
    };
    struct Line {
        float nx, nz, d;
    };

    ColliderShape& shape;
    std::vector<Flat> work;  // the triangles of the regions being split, stack-wise
    std::size_t entries = 0, budget = 0;
    float margin = 0;

    // The sides a triangle goes to: bit 0 side 0, bit 1 side 1. Corners within the margin count as on
    // the line, so the triangles of a fan split through its hub go to one side each; a triangle wholly
    // on the line goes to side 0.
    unsigned Sides(const Flat& t, const Line& l) const {
        float f0 = l.nx * t.x[0] + l.nz * t.z[0] - l.d, f1 = l.nx * t.x[1] + l.nz * t.z[1] - l.d,
              f2 = l.nx * t.x[2] + l.nz * t.z[2] - l.d;
        float lo = std::min(f0, std::min(f1, f2)), hi = std::max(f0, std::max(f1, f2));
        return static_cast<unsigned>((lo < -margin) | (hi <= margin)) | (static_cast<unsigned>(hi > margin) << 1);
    }

    std::int32_t Region(std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) shape.cellTriangles_.push_back(work[k].index);
        shape.cellStart_.push_back(static_cast<std::uint32_t>(shape.cellTriangles_.size()));
        return ~static_cast<std::int32_t>(shape.cellStart_.size() - 2);
    }

    std::int32_t Split(std::size_t begin, std::size_t end, int depth) {
        const std::size_t m = end - begin;
        if (m <= kRegionTriangles || depth >= kMaxPartitionDepth || entries > budget) return Region(begin, end);

        // A split runs along the longest edge of one of the region's triangles (through a fan's hub, or
        // across a tessellated field) or along an axis through one's centre. First the middle
        // triangle's edge and an axis line, x and z by turns; where neither divides the sample well
        // (fans from several hubs mixed), the edges of all sampled triangles and both axes.
        auto edgeLine = [](const Flat& t, Line& line) {
            float longest = 0;
            for (int e = 0; e < 3; ++e) {
                int f = e == 2 ? 0 : e + 1;
                float dx = t.x[f] - t.x[e], dz = t.z[f] - t.z[e], len = std::sqrt(dx * dx + dz * dz);
                if (len > longest) {
                    longest = len;
                    line = {-dz / len, dx / len, 0};
                    line.d = line.nx * t.x[e] + line.nz * t.z[e];
                }
            }
            return longest > 0;
        };
        auto axisLine = [](const Flat& t, int axis) {
            return axis == 0 ? Line{1, 0, (t.x[0] + t.x[1] + t.x[2]) / 3} : Line{0, 1, (t.z[0] + t.z[1] + t.z[2]) / 3};
        };
        std::size_t stride = std::max<std::size_t>(1, m / kSplitSample);
        std::size_t bestCost = ~std::size_t(0), sampled = 0;
        Line best{};
        auto consider = [&](const Line& line) {
            std::size_t only[4] = {0, 0, 0, 0};
            sampled = 0;
            for (std::size_t k = begin; k < end; k += stride, ++sampled) ++only[Sides(work[k], line)];
            // The larger side; the triangles that go to both count twice, as they stay in both.
            std::size_t cost = std::max(only[1], only[2]) + 2 * only[3];
            if (cost < bestCost) {
                bestCost = cost;
                best = line;
            }
        };
        const Flat& middle = work[begin + m / 2];
        Line line;
        if (edgeLine(middle, line)) consider(line);
        consider(axisLine(middle, depth % 2));
        if (4 * bestCost > 3 * sampled) {
            stride = std::max<std::size_t>(1, m / kWideSplitSample);
            bestCost = ~std::size_t(0);
            if (edgeLine(middle, line)) consider(line);
            consider(axisLine(middle, 0));
            consider(axisLine(middle, 1));
            for (std::size_t k = begin; k < end; k += stride)
                if (edgeLine(work[k], line)) consider(line);
        }
        // A split must shrink the region by a tenth at least; triangles that no line divides well
        // stay together.
        if (10 * bestCost >= 9 * sampled) return Region(begin, end);

        // One pass: side 0 fills forward from base, side 1 backward from base + 2m + 1, every triangle
        // written at both cursors and only the cursors of its sides moving on (no branch on the side;
        // the slot past each end takes the writes that do not count).
        const std::size_t base = work.size(), top = base + 2 * m + 1;
        work.resize(top + 1);
        const Flat* in = work.data() + begin;
        Flat* out0 = work.data() + base;
        Flat* out1 = work.data() + top;
        for (std::size_t k = 0; k < m; ++k) {
            const Flat t = in[k];
            const unsigned bits = Sides(t, best);
            *out0 = t;
            out0 += bits & 1;
            *out1 = t;
            out1 -= bits >> 1;
        }
        const std::size_t count0 = static_cast<std::size_t>(out0 - (work.data() + base));
        const std::size_t start1 = static_cast<std::size_t>(out1 - work.data()) + 1, count1 = top + 1 - start1;
        if (std::max(count0, count1) >= m) {
            work.resize(base);
            return Region(begin, end);
        }
        entries += count0 + count1 - m;
        const auto node = static_cast<std::int32_t>(shape.nodes_.size());
        shape.nodes_.push_back({best.nx, best.nz, best.d, {0, 0}});
        std::int32_t child0 = Split(base, base + count0, depth + 1);
        work.resize(top + 1);
        std::int32_t child1 = Split(start1, top + 1, depth + 1);
        work.resize(base);
        shape.nodes_[static_cast<std::size_t>(node)].child[0] = child0;
        shape.nodes_[static_cast<std::size_t>(node)].child[1] = child1;
        return node;
    }
};

void ColliderShape::BuildPartition(const std::vector<std::uint8_t>& valid, const std::vector<Triangle>& grid) {
    partition_ = true;
    nx_ = nz_ = 1;
    // Side values are sums of three terms of at most the extent, rounded to 24 bits: far below margin_.
    PartitionBuild build{*this};
    build.margin = margin_;
    build.work.reserve(triangles_.size() * 5);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (!valid[i]) continue;
        build.work.emplace_back(grid[i], static_cast<std::int32_t>(i));
    }
    build.budget = kPartitionEntryBudget * build.work.size();
    cellStart_.assign(1, 0);
    cellTriangles_.clear();
    cellTriangles_.reserve(build.work.size() * 2);
    nodes_.clear();
    build.Split(0, build.work.size(), 0);
}

// Front to back through the regions the ray's stretch [s0, s1] crosses. Where the ray crosses a split
// line the stretch is cut there, each part widened by the band, so a triangle is met in some region
// of every part of the ray that may hit it. A part is skipped once a hit lies before it.
bool ColliderShape::RaycastPartition(Vector3 o, Vector3 d, Vector3 local, Vector3 localD, float s0, float s1,
                                     float maxS, float& s, int& triangle) const {
    struct Part {
        std::int32_t node;
        float s0, s1;
    };
    Part stack[kMaxPartitionDepth + 2];
    const float band = 2 * margin_;
    int top = 0;
    stack[top++] = {nodes_.empty() ? ~0 : 0, s0, s1};
    float best = maxS;
    int found = -1;
    while (top > 0) {
        Part part = stack[--top];
        if (found >= 0 && best < part.s0) continue;
        std::int32_t n = part.node;
        bool reached = true;
        while (n >= 0) {
            const Node& node = nodes_[static_cast<std::size_t>(n)];
            float fo = node.nx * o.x + node.nz * o.z - node.d, fd = node.nx * d.x + node.nz * d.z;
            float fa = fo + fd * part.s0, fb = fo + fd * part.s1;
            if (fa <= -band && fb <= -band) {
                n = node.child[0];
            } else if (fa >= band && fb >= band) {
                n = node.child[1];
            } else if (fd == 0.0f) {
                stack[top++] = {node.child[1], part.s0, part.s1};
                n = node.child[0];
            } else {
                // The side the ray is on before the crossing comes first.
                float crossing = -fo / fd, slack = 2 * band / std::fabs(fd);
                int first = fd > 0.0f ? 0 : 1;
                float farStart = std::max(part.s0, crossing - slack), nearEnd = std::min(part.s1, crossing + slack);
                if (farStart <= part.s1) stack[top++] = {node.child[1 - first], farStart, part.s1};
                if (nearEnd < part.s0) {
                    reached = false;
                    break;
                }
                part.s1 = nearEnd;
                n = node.child[first];
            }
        }
        if (reached) TestCell(~n, local, localD, best, found);
    }
    if (found < 0) return false;
    s = best;
    triangle = found;
    return true;
}

}  // namespace tarvisk::engine
