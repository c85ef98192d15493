#include "engine/physics/MeshCollider.h"

#include <atomic>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk::engine {

namespace {
std::atomic<int> nextColliderId{1};
}

MeshCollider::MeshCollider() : id_(nextColliderId.fetch_add(1, std::memory_order_relaxed)) {}

MeshCollider::MeshCollider(std::shared_ptr<const Mesh> mesh) : MeshCollider() { SetSharedMesh(std::move(mesh)); }

MeshCollider::~MeshCollider() {
    if (world_) world_->RemoveCollider(*this);
}

void MeshCollider::Awake() {
    world_ = node().scene().physics();
    if (world_) world_->AddCollider(*this);
}

void MeshCollider::OnDestroy() {
    if (world_) world_->RemoveCollider(*this);
    world_ = nullptr;
}

void MeshCollider::OnTransformChanged() {
    if (world_) world_->MarkCollidersChanged();
}

void MeshCollider::OnActiveChanged() {
    if (world_) world_->MarkCollidersChanged();
}

void MeshCollider::OnLayerChanged() {
    if (world_) world_->MarkCollidersChanged();
}

void MeshCollider::OnEnabledChanged() {
    if (world_) world_->MarkCollidersChanged();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    if (mesh_) {
        Rebuild(*mesh_);
    } else {
        shape_.reset();
        ++shapeVersion_;
        if (world_) world_->MarkCollidersChanged();
    }
}

void MeshCollider::SetSharedMesh(const Mesh& mesh) {
    mesh_.reset();
    Rebuild(mesh);
}

void MeshCollider::ExtendSharedMesh(std::shared_ptr<const Mesh> mesh) {
    if (!mesh) {
        SetSharedMesh(std::move(mesh));
        return;
    }
    const bool same = mesh_ == mesh;
    mesh_ = std::move(mesh);
    shape_ = ColliderShape::Extend(same ? shape_ : nullptr, mesh_->vertices(), mesh_->triangles());
    meshVersion_ = mesh_->version();
    ++shapeVersion_;
    if (world_) world_->MarkCollidersChanged();
}

void MeshCollider::Rebuild(const Mesh& mesh) {
    shape_ = ColliderShape::Build(mesh.vertices(), mesh.triangles());
    meshVersion_ = mesh.version();
    ++shapeVersion_;
    if (world_) world_->MarkCollidersChanged();
}

bool MeshCollider::RefreshFromMesh() {
    if (!mesh_ || mesh_->version() == meshVersion_) return false;
    Rebuild(*mesh_);
    return true;
}

const std::string& MeshCollider::tag() const { return node().tag(); }

int MeshCollider::layer() const { return node().layer(); }

Bounds MeshCollider::localBounds() const {
    if (!shape_ || shape_->empty()) return Bounds();
    return Bounds::FromMinMax(shape_->boundsMin(), shape_->boundsMax());
}

Bounds MeshCollider::bounds() const {
    Bounds local = localBounds();
    const Matrix4x4& m = node().localToWorldMatrix();
    Vector3 lo = local.min(), hi = local.max(), mn, mx;
    for (int c = 0; c < 8; ++c) {
        Vector3 w = m.MultiplyPoint3x4({(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z});
        mn = c == 0 ? w : Vector3::Min(mn, w);
        mx = c == 0 ? w : Vector3::Max(mx, w);
    }
    return Bounds::FromMinMax(mn, mx);
}

}  // namespace tarvisk::engine
