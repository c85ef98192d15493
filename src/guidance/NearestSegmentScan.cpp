#include "guidance/NearestSegmentScan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvisk {

using engine::Vector3;

namespace {

constexpr std::size_t kBlock = NearestSegmentScan::kBlock;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Coordinates (of the block and the query point) up to this size keep every square and dot
// product of the exact computation far from overflow, which the margin below relies on.
constexpr float kMaxScale = 1e18f;

// How much the computed distance to a segment may differ from the true distance between the
// query point and the segment, plus the rounding of the bounds compared with it. With every
// coordinate within `scale`, the computed nearest point lies within about 9·2^-24·scale of a
// point of the segment whatever its rounded t, and that point within about 60·2^-24·scale of
// the true nearest one; the distance and the box bound each add a few units more. 2^-16·scale
// covers all of it four times over; the constant covers what underflow can lose.
float Margin(float scale) { return scale * 0x1p-16f + 1e-15f; }

// Folds one block of squared segment distances into the running best, with the result of
// visiting them one by one in order and replacing the best only when the distance (the square
// root) is strictly smaller: the lower index wins a tie, also between squared values that differ
// but have the same root. Such a scan ends on the first index that reaches the smallest root, so
// the block's smallest squared value decides whether anything changes and which root wins; only
// values within a few units in the last place of it need their root taken.
void FoldBlock(const float* squared, std::size_t n, std::size_t offset, std::size_t& best, float& bestSq,
               float& bestDistance) {
    // Squared distances are +0 or more, or NaN; as integers, non-negative floats order like the
    // floats themselves, and a NaN either sorts above every number or shows as negative.
    std::int32_t smallestBits = std::numeric_limits<std::int32_t>::max();
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(squared[k]);
        smallestBits = bits < smallestBits ? bits : smallestBits;
    }
    if (smallestBits < 0) {
        for (std::size_t k = 0; k < n; ++k) {
            if (!(squared[k] < bestSq)) continue;
            const float distance = std::sqrt(squared[k]);
            if (distance < bestDistance) {
                best = offset + k;
                bestSq = squared[k];
                bestDistance = distance;
            }
        }
        return;
    }
    const float smallest = std::bit_cast<float>(smallestBits);
    if (!(smallest < bestSq)) return;
    const float distance = std::sqrt(smallest);
    if (!(distance < bestDistance)) return;
    // Every value whose root equals `distance` lies below the square of the next float up.
    const float above = std::nextafter(distance, kInfinity);
    const float limit = std::nextafter(above * above, kInfinity);
    const std::int32_t limitBits = std::bit_cast<std::int32_t>(limit);
    constexpr std::size_t kChunk = 16;
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t to = std::min(n, from + kChunk);
        int any = 0;
        for (std::size_t k = from; k < to; ++k) any |= std::bit_cast<std::int32_t>(squared[k]) <= limitBits;
        if (any == 0) continue;
        for (std::size_t k = from; k < to; ++k) {
            if (squared[k] <= limit && std::sqrt(squared[k]) == distance) {
                best = offset + k;
                bestSq = squared[k];
                bestDistance = distance;
                return;
            }
        }
    }
}

// The exact distances of segments start .. start + n − 1 (n <= kBlock), folded into the best. The
// points are copied to the stack as separate x, y and z rows, so that many segments are computed
// at once. The first segment of the path is the best until a later one is strictly nearer.
void ScanBlock(std::span<const Vector3> path, std::size_t start, std::size_t n, const Vector3& point,
               std::size_t& best, float& bestSq, float& bestDistance) {
    float xs[kBlock + 1], ys[kBlock + 1], zs[kBlock + 1], squared[kBlock];
    for (std::size_t k = 0; k <= n; ++k) {
        xs[k] = path[start + k].x;
        ys[k] = path[start + k].y;
        zs[k] = path[start + k].z;
    }
    for (std::size_t k = 0; k < n; ++k) {
        float cx, cy, cz;
        NearestSegmentScan::PointOnSegment(xs[k], ys[k], zs[k], xs[k + 1], ys[k + 1], zs[k + 1], point, cx, cy, cz);
        const float dx = point.x - cx, dy = point.y - cy, dz = point.z - cz;
        squared[k] = dx * dx + dy * dy + dz * dz;
    }
    if (start == 0) {
        bestSq = squared[0];
        bestDistance = std::sqrt(bestSq);
        FoldBlock(squared + 1, n - 1, 1, best, bestSq, bestDistance);
    } else {
        FoldBlock(squared, n, start, best, bestSq, bestDistance);
    }
}

// Finishes a block bound from the box of its points: false when the box or the query point holds
// an infinite or very large coordinate (the block is then scanned). A NaN coordinate is left out
// of the box; a segment that touches it has a NaN distance, which never replaces the best, and
// the box still holds every other segment of the block.
bool FinishBound(const float lo[3], const float hi[3], const Vector3& point, float& lowerBound, float& margin) {
    float scale = 0.0f, gapSq = 0.0f;
    for (int a = 0; a < 3; ++a) {
        scale = std::max({scale, std::fabs(lo[a]), std::fabs(hi[a]), std::fabs(point[a])});
        const float gap = std::max({lo[a] - point[a], point[a] - hi[a], 0.0f});
        gapSq += gap * gap;
    }
    if (!(scale <= kMaxScale)) return false;
    lowerBound = std::sqrt(gapSq);
    margin = Margin(scale);
    return true;
}

bool PortableBound(const Vector3* points, std::size_t count, const Vector3& point, float& lowerBound,
                   float& margin) {
    float lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
    for (std::size_t i = 0; i < count; ++i) {
        for (int a = 0; a < 3; ++a) {
            const float v = points[i][a];
            lo[a] = v < lo[a] ? v : lo[a];
            hi[a] = v > hi[a] ? v : hi[a];
        }
    }
    return FinishBound(lo, hi, point, lowerBound, margin);
}

#if defined(__SSE2__)
static_assert(sizeof(Vector3) == 3 * sizeof(float));

// The same box, reading the points as one row of floats four at a time: twelve floats hold four
// points, so each of three registers sees the same coordinate in the same lane every time.
// minps/maxps return their second operand when either is NaN, so the data goes first.
bool VectorBound(const Vector3* points, std::size_t count, const Vector3& point, float& lowerBound, float& margin) {
    const float* f = &points[0].x;
    __m128 lo0 = _mm_set1_ps(kInfinity), lo1 = lo0, lo2 = lo0;
    __m128 hi0 = _mm_set1_ps(-kInfinity), hi1 = hi0, hi2 = hi0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 a = _mm_loadu_ps(f + 3 * i), b = _mm_loadu_ps(f + 3 * i + 4), c = _mm_loadu_ps(f + 3 * i + 8);
        lo0 = _mm_min_ps(a, lo0);
        lo1 = _mm_min_ps(b, lo1);
        lo2 = _mm_min_ps(c, lo2);
        hi0 = _mm_max_ps(a, hi0);
        hi1 = _mm_max_ps(b, hi1);
        hi2 = _mm_max_ps(c, hi2);
    }
    // Lanes hold x y z x | y z x y | z x y z; line them up as x y z in lanes 0-2.
    const auto lineUp = [](__m128 r0, __m128 r1, __m128 r2, auto op) {
        const __m128 first = op(r0, _mm_shuffle_ps(r1, r1, _MM_SHUFFLE(3, 1, 0, 2)));
        const __m128 second = op(_mm_shuffle_ps(r2, r2, _MM_SHUFFLE(3, 0, 2, 1)),
                                 _mm_shuffle_ps(_mm_unpackhi_ps(r0, r1), r2, _MM_SHUFFLE(3, 3, 3, 2)));
        return op(first, second);
    };
    __m128 lo = lineUp(lo0, lo1, lo2, [](__m128 a, __m128 b) { return _mm_min_ps(a, b); });
    __m128 hi = lineUp(hi0, hi1, hi2, [](__m128 a, __m128 b) { return _mm_max_ps(a, b); });
    for (; i < count; ++i) {
        const __m128 v = _mm_setr_ps(points[i].x, points[i].y, points[i].z, 0.0f);
        lo = _mm_min_ps(v, lo);
        hi = _mm_max_ps(v, hi);
    }
    float los[4], his[4];
    _mm_storeu_ps(los, lo);
    _mm_storeu_ps(his, hi);
    return FinishBound(los, his, point, lowerBound, margin);
}
#endif

template <bool kVector>
bool BlockBound(const Vector3* points, std::size_t count, const Vector3& point, float& lowerBound, float& margin) {
    if (count == 0) return false;
#if defined(__SSE2__)
    if constexpr (kVector) return VectorBound(points, count, point, lowerBound, margin);
#endif
    return PortableBound(points, count, point, lowerBound, margin);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

template <bool kVector>
std::size_t NearestSegmentScan::Scan(std::span<const Vector3> path, const Vector3& point) {
    const std::size_t segments = path.size() - 1;

    // First a distance that some segment is sure to reach: the segment that starts at the nearest
    // of every kBlock-th point is no further from the query than that point, within the margin.
    float reached = kInfinity;
    if (Finite(point)) {
        float nearestSq = kInfinity;
        std::size_t nearest = 0;
        for (std::size_t k = 0; k < segments; k += kBlock) {
            const float dx = path[k].x - point.x, dy = path[k].y - point.y, dz = path[k].z - point.z;
            const float sq = dx * dx + dy * dy + dz * dz;
            if (sq < nearestSq) {
                nearestSq = sq;
                nearest = k;
            }
        }
        float lowerBound, margin;
        if (nearestSq < kInfinity && Finite(path[nearest]) && Finite(path[nearest + 1]) &&
            BlockBound<kVector>(&path[nearest], 2, point, lowerBound, margin)) {
            reached = std::sqrt(nearestSq) + margin;
        }
    }

    // Then the blocks in order. A block whose every computed distance is sure to exceed a reached
    // one holds no nearest segment, and visiting it would change nothing. The first block always
    // runs: it sets the starting best exactly as the plain scan does, NaN included.
    std::size_t best = 0;
    float bestSq = 0.0f, bestDistance = 0.0f;
    for (std::size_t start = 0; start < segments; start += kBlock) {
        const std::size_t n = std::min(kBlock, segments - start);
        if (start != 0) {
            const float limit = bestDistance < reached ? bestDistance : reached;
            float lowerBound, margin;
            if (limit < kInfinity && BlockBound<kVector>(&path[start], n + 1, point, lowerBound, margin) &&
                lowerBound > limit + margin) {
                continue;
            }
        }
        ScanBlock(path, start, n, point, best, bestSq, bestDistance);
    }
    return best;
}

bool NearestSegmentScan::Bound(std::span<const Vector3> points, const Vector3& point, float& lowerBound,
                               float& margin) {
    return BlockBound<true>(points.data(), points.size(), point, lowerBound, margin);
}

bool NearestSegmentScan::BoundPortable(std::span<const Vector3> points, const Vector3& point, float& lowerBound,
                                       float& margin) {
    return BlockBound<false>(points.data(), points.size(), point, lowerBound, margin);
}

std::size_t NearestSegmentScan::Find(std::span<const Vector3> path, const Vector3& point) {
    return Scan<true>(path, point);
}

std::size_t NearestSegmentScan::FindPortable(std::span<const Vector3> path, const Vector3& point) {
    return Scan<false>(path, point);
}

}  // namespace tarvisk
