#include "engine/scene/MeshRenderer.h"

#include "engine/scene/MeshFilter.h"
#include "engine/scene/Node.h"

namespace tarvisk::engine {

Material& MeshRenderer::material() {
    if (!material_) {
        material_ = std::make_shared<Material>("Default");
        ownsMaterial_ = true;
    } else if (!ownsMaterial_) {
        material_ = Material::Instantiate(*material_);
        ownsMaterial_ = true;
    }
    return *material_;
}

const Mesh* MeshRenderer::mesh() const {
    auto* f = node().GetComponent<MeshFilter>();
    return f ? f->mesh.get() : nullptr;
}

Bounds MeshRenderer::localBounds() const {
    const Mesh* m = mesh();
    return m ? m->bounds() : Bounds();
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    const Matrix4x4& w = node().localToWorldMatrix();
    if (!m || m->vertexCount() == 0) return Bounds(w.GetPosition(), Vector3::zero());
    Bounds lb = m->bounds();
    Vector3 mn = lb.min(), mx = lb.max();
    Bounds out(w.MultiplyPoint3x4(mn), Vector3::zero());
    for (int i = 1; i < 8; ++i) {
        Vector3 c{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
        out.Encapsulate(w.MultiplyPoint3x4(c));
    }
    return out;
}

}  // namespace tarvisk::engine
