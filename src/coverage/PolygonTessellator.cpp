#include "coverage/PolygonTessellator.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/log/Log.h"

namespace tarvisk {

using engine::Log;
using engine::Vector2;
using engine::Vector3;

namespace {

// Everything the callbacks need, passed as the tessellator's polygon data.
struct TessellationState {
    // Input vertices first, then those the tessellator creates where edges cross.
    std::vector<Vector2> points;
    std::vector<std::int32_t> indices;
    GLenum error = 0;
    bool outOfMemory = false;
};

// Vertex data carries the vertex's index, offset by one so that no vertex is a null pointer.
void* IndexToData(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index + 1)); }
std::int32_t DataToIndex(void* data) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(data) - 1);
}

// The callbacks run inside C code, so nothing may be thrown through them.
void GLAPIENTRY OnVertex(void* vertexData, void* polygonData) {
    auto* state = static_cast<TessellationState*>(polygonData);
    try {
        state->indices.push_back(DataToIndex(vertexData));
    } catch (...) {
        state->outOfMemory = true;
    }
}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData,
                          void* polygonData) {
    auto* state = static_cast<TessellationState*>(polygonData);
    try {
        state->points.emplace_back(static_cast<float>(coords[0]), static_cast<float>(coords[1]));
        *outData = IndexToData(state->points.size() - 1);
    } catch (...) {
        state->outOfMemory = true;
        *outData = IndexToData(0);
    }
}

// Registering an edge-flag callback makes the tessellator emit independent triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean /*flag*/, void* /*polygonData*/) {}

void GLAPIENTRY OnError(GLenum error, void* polygonData) {
    auto* state = static_cast<TessellationState*>(polygonData);
    if (state->error == 0) state->error = error;
}

// Twice the signed area; positive when counter-clockwise seen from above.
double SignedArea2(const std::vector<PolygonTessellator::ContourVertex>& contour) {
    double sum = 0.0;
    for (std::size_t i = 0, n = contour.size(); i < n; ++i) {
        const auto& a = contour[i];
        const auto& b = contour[(i + 1) % n];
        sum += a[0] * b[1] - b[0] * a[1];
    }
    return sum;
}

void ForceOrientation(std::vector<PolygonTessellator::ContourVertex>& contour, bool counterClockwise) {
    const double area = SignedArea2(contour);
    if ((counterClockwise && area < 0.0) || (!counterClockwise && area > 0.0)) {
        std::reverse(contour.begin(), contour.end());
    }
}

bool AllFinite(std::span<const Vector3> ring) {
    return std::all_of(ring.begin(), ring.end(),
                       [](Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.z); });
}

void Fail(std::vector<Vector3>& vertices, std::vector<std::int32_t>& indices, std::vector<Vector2>& uvs,
          const std::string& message) {
    vertices.clear();
    indices.clear();
    uvs.clear();
    Log::Error(message);
}

}  // namespace

std::vector<Vector2> PolygonTessellator::CastPolygonPoints(std::span<const Vector3> polygon) {
    std::vector<Vector2> points;
    points.reserve(polygon.size());
    for (const Vector3& p : polygon) points.emplace_back(p.x, p.z);
    return points;
}

std::vector<PolygonTessellator::ContourVertex> PolygonTessellator::ToContour(std::span<const Vector2> points) {
    std::vector<ContourVertex> contour;
    contour.reserve(points.size());
    for (const Vector2& p : points) contour.push_back({p.x, p.y, 0.0});
    return contour;
}

bool PolygonTessellator::TessellatePolygon(std::span<const Vector3> mainPoints,
                                           std::span<const std::vector<Vector3>> holesPoints,
                                           std::vector<Vector3>& vertices, std::vector<std::int32_t>& indices,
                                           std::vector<Vector2>& uvs, std::int32_t meshPointLimit) {
    vertices.clear();
    indices.clear();
    uvs.clear();
    if (mainPoints.size() < 3) {
        Log::Error("Main polygon has too few points.");
        return false;
    }

    TessellationState state;
    std::vector<std::vector<ContourVertex>> contours;
    // The first contour's vertex i is point i; each later contour continues the numbering.
    std::vector<std::size_t> firstIndex;
    auto addRing = [&](std::span<const Vector3> ring, bool counterClockwise) {
        std::vector<Vector2> points = CastPolygonPoints(ring);
        std::vector<ContourVertex> contour = ToContour(points);
        ForceOrientation(contour, counterClockwise);
        firstIndex.push_back(state.points.size());
        for (const ContourVertex& v : contour) {
            state.points.emplace_back(static_cast<float>(v[0]), static_cast<float>(v[1]));
        }
        contours.push_back(std::move(contour));
    };

    if (!AllFinite(mainPoints)) {
        Fail(vertices, indices, uvs, "Polygon tessellation failed: non-finite coordinates");
        return false;
    }
    addRing(mainPoints, true);
    for (const std::vector<Vector3>& hole : holesPoints) {
        if (hole.size() <= 2) continue;
        if (!AllFinite(hole)) {
            Fail(vertices, indices, uvs, "Polygon tessellation failed: non-finite coordinates");
            return false;
        }
        addRing(hole, false);
    }

    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
        Fail(vertices, indices, uvs, "Polygon tessellation failed: out of memory");
        return false;
    }
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // Triangles come out counter-clockwise about the normal; looking along -z in (x, z, 0) makes
    // them clockwise seen from above.
    gluTessNormal(tess, 0.0, 0.0, -1.0);

    gluTessBeginPolygon(tess, &state);
    for (std::size_t c = 0; c < contours.size(); ++c) {
        gluTessBeginContour(tess);
        for (std::size_t i = 0; i < contours[c].size(); ++i) {
            gluTessVertex(tess, contours[c][i].data(), IndexToData(firstIndex[c] + i));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    if (state.outOfMemory) {
        Fail(vertices, indices, uvs, "Polygon tessellation failed: out of memory");
        return false;
    }
    if (state.error != 0) {
        const auto* text = reinterpret_cast<const char*>(gluErrorString(state.error));
        Fail(vertices, indices, uvs, std::string("Polygon tessellation failed: ") + (text ? text : "unknown error"));
        return false;
    }

    // Keep only the vertices some triangle uses, in their original order.
    constexpr std::int32_t unused = -1;
    std::vector<std::int32_t> remap(state.points.size(), unused);
    for (std::int32_t index : state.indices) remap[static_cast<std::size_t>(index)] = 1;
    std::int32_t used = 0;
    for (std::int32_t& slot : remap) {
        if (slot != unused) slot = used++;
    }
    if (used > meshPointLimit) {
        Log::Error("Vertices count exceeded maximal possible value - mesh not generated");
        return false;
    }

    vertices.reserve(static_cast<std::size_t>(used));
    uvs.reserve(static_cast<std::size_t>(used));
    for (std::size_t i = 0; i < state.points.size(); ++i) {
        if (remap[i] == unused) continue;
        const Vector2 p = state.points[i];
        vertices.emplace_back(p.x, 0.0f, p.y);
        uvs.push_back(p);
    }
    indices.reserve(state.indices.size());
    for (std::int32_t index : state.indices) indices.push_back(remap[static_cast<std::size_t>(index)]);
    return true;
}

}  // namespace tarvisk
