#include "engine/scene/Primitives.h"

#include <cmath>

namespace tarvisk::engine {

namespace {
std::shared_ptr<Mesh> Finish(std::vector<Vector3> v, std::vector<std::int32_t> t) {
    auto m = std::make_shared<Mesh>();
    std::vector<Vector2> uv;
    uv.reserve(v.size());
    for (const Vector3& p : v) uv.emplace_back(p.x, p.z);
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->SetUVs(std::move(uv));
    m->RecalculateNormals();
    return m;
}

// Adds a quad a-b-c-d (clockwise seen from its front) as two triangles with own vertices.
void AddQuad(std::vector<Vector3>& v, std::vector<std::int32_t>& t, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    auto base = static_cast<std::int32_t>(v.size());
    v.insert(v.end(), {a, b, c, d});
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

std::shared_ptr<Mesh> Primitives::Box(Vector3 size) {
    Vector3 h = size * 0.5f;
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    AddQuad(v, t, c[2], c[6], c[7], c[3]);  // top
    AddQuad(v, t, c[0], c[1], c[5], c[4]);  // bottom
    AddQuad(v, t, c[4], c[5], c[7], c[6]);  // front (+z)
    AddQuad(v, t, c[1], c[0], c[2], c[3]);  // back (−z)
    AddQuad(v, t, c[1], c[3], c[7], c[5]);  // right (+x)
    AddQuad(v, t, c[0], c[4], c[6], c[2]);  // left (−x)
    return Finish(std::move(v), std::move(t));
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::PI * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float th = 2.0f * Mathf::PI * s / segments;
            v.emplace_back(radius * std::sin(phi) * std::sin(th), radius * std::cos(phi),
                           radius * std::sin(phi) * std::cos(th));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = r * (segments + 1) + s, b = a + segments + 1;
            t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return Finish(std::move(v), std::move(t));
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float width, int segments) {
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    float hx = width * 0.5f;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2.0f * Mathf::PI * s / segments, a1 = 2.0f * Mathf::PI * (s + 1) / segments;
        Vector3 p0{0, radius * std::cos(a0), radius * std::sin(a0)};
        Vector3 p1{0, radius * std::cos(a1), radius * std::sin(a1)};
        AddQuad(v, t, {-hx, p0.y, p0.z}, {-hx, p1.y, p1.z}, {hx, p1.y, p1.z}, {hx, p0.y, p0.z});
        auto base = static_cast<std::int32_t>(v.size());
        v.insert(v.end(), {{hx, 0, 0}, {hx, p0.y, p0.z}, {hx, p1.y, p1.z}, {-hx, 0, 0}, {-hx, p1.y, p1.z},
                           {-hx, p0.y, p0.z}});
        t.insert(t.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    }
    return Finish(std::move(v), std::move(t));
}

std::shared_ptr<Mesh> Primitives::Quad(float size) {
    float h = size * 0.5f;
    std::vector<Vector3> v;
    std::vector<std::int32_t> t;
    AddQuad(v, t, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h});
    return Finish(std::move(v), std::move(t));
}

}  // namespace tarvisk::engine
