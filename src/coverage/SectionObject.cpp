#include "coverage/SectionObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "coverage/RaycastCommandMultihit.h"
#include "coverage/SectionTemplates.h"
#include "engine/Engine.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {

using namespace engine;

namespace {

std::shared_ptr<Material> OwnCopy(MeshRenderer* renderer, Color color) {
    if (!renderer) return nullptr;
    auto copy = renderer->sharedMaterial() ? Material::Instantiate(*renderer->sharedMaterial())
                                           : std::make_shared<Material>("Section", color);
    copy->SetColor(color);
    renderer->SetMaterial(copy);
    return copy;
}

MeshRenderer* RendererOf(Node& root, const char* name) {
    Node* n = root.Find(name);
    return n ? n->GetComponent<MeshRenderer>() : nullptr;
}

}  // namespace

// The sections of one engine whose timers fired in the same frame. Their rays go out as one batch from
// the main-thread queue, which the next frame drains before its updates.
struct SectionRound {
    std::vector<SectionObject*> sections;
    bool cast = false;

    static void Join(Engine& engine, SectionObject& section);
    void Cast(Engine& engine);

private:
    static std::unordered_map<const Engine*, std::weak_ptr<SectionRound>>& Open() {
        thread_local std::unordered_map<const Engine*, std::weak_ptr<SectionRound>> open;
        return open;
    }
};

void SectionRound::Join(Engine& engine, SectionObject& section) {
    auto& open = Open();
    std::shared_ptr<SectionRound> round = open[&engine].lock();
    if (!round || round->cast) {
        // Rounds of engines that went away before their next frame are gone with their queue.
        std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
        std::weak_ptr<SectionRound>& slot = open[&engine];
        round = std::make_shared<SectionRound>();
        slot = round;
        engine.mainThread().Post([round, e = &engine] { round->Cast(*e); });
    }
    round->sections.push_back(&section);
    section.round_ = round;
}

void SectionRound::Cast(Engine& engine) {
    cast = true;
    Open().erase(&engine);
    // Every section is released, even if the cast throws.
    struct Release {
        SectionRound& round;
        ~Release() {
            for (SectionObject* s : round.sections) s->round_.reset();
        }
    } release{*this};
    auto castLines = [&engine](const std::vector<SectionObject*>& which) {
        std::vector<RaycastCommandMultihit::Batch> batches;
        batches.reserve(which.size());
        for (SectionObject* s : which) batches.push_back({s->raycastCommands, s->raycastHits});
        return RaycastCommandMultihit::ScheduleBatches(engine.physics(), batches, 1, SectionObject::HitsPerRay, {},
                                                       SectionObject::MinStep);
    };
    // Up to the next round's cast, which comes a tenth of a second later at the frame's pace.
    const double now = engine.clock().Now();
    const double window = SectionObject::EvaluationPeriod + std::max(0.0f, engine.time().deltaTime);
    for (SectionObject* s : sections) s->PlanLines(now, window);
    JobHandle handle = castLines(sections);
    std::vector<SectionObject*> searching;
    for (SectionObject* s : sections) {
        s->farWorkable_ = s->CountWorkableRays();
        if (s->NeedsCrossing()) searching.push_back(s);
    }
    // The sections whose decision changes before the next round halve the interval holding the change
    // together, step by step.
    while (!searching.empty()) {
        for (SectionObject* s : searching) s->LayBisection();
        castLines(searching);
        for (SectionObject* s : searching) s->Narrow(s->CountWorkableRays());
        std::erase_if(searching, [](const SectionObject* s) { return s->crossingSteps_ == 0; });
    }
    for (SectionObject* s : sections) s->jobHandle = handle;
}

SectionObject& SectionObject::Init(Node& parent, float xOffset, float width, std::int32_t sensitivity,
                                   std::int32_t id) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(SectionTemplates::sectionObjectName))
        SectionTemplates::RegisterTemplate(scene.templates());
    Node* node = scene.Instantiate(SectionTemplates::sectionObjectName, &parent);
    if (!node) throw std::logic_error("SectionObject: the template made no object");
    node->SetLocalPositionAndRotation({xOffset, 0, 0}, Quaternion::identity());
    node->SetLocalScale({width, 1, 1});
    SectionObject* section = node->GetComponent<SectionObject>();
    if (!section) section = &node->AddComponent<SectionObject>();
    section->InitSectionObject(width, sensitivity, id);
    return *section;
}

void SectionObject::Awake() {
    Node& root = node();
    mainBlock = RendererOf(root, "MainBlock");
    sideBlock1 = RendererOf(root, "SideBlock1");
    sideBlock2 = RendererOf(root, "SideBlock2");
    canvas = root.Find("Canvas");
    if (Node* label = root.Find("Canvas/Text"))
        if (auto* l = label->GetComponent<SectionLabel>()) text = &l->label;
    mainBlockMaterial = OwnCopy(mainBlock, OnColor);
    sideBlock1Material = OwnCopy(sideBlock1, SideColor);
    sideBlock2Material = OwnCopy(sideBlock2, SideColor);
}

void SectionObject::InitSectionObject(float width, std::int32_t sens, std::int32_t id) {
    sectionWidth = width;
    sensitivity = sens;
    sectionId = id;
    if (text) text->SetText(std::to_string(id));
    // Undoes the block's width scale so the label keeps its size.
    if (Node* label = node().Find("Canvas/Text"))
        label->SetLocalScale({width > 1.0f ? 1.0f / width : 1.0f, std::min(width, 1.0f), 0.5f});
    raycastCommands.assign(EfficiencyResolution, RaycastCommand{});
    raycastHits.assign(static_cast<std::size_t>(EfficiencyResolution) * HitsPerRay, RaycastHit{});
    TimerService& timers = engine().timers();
    if (evaluationTimer.IsValid()) timers.Cancel(evaluationTimer);
    evaluationTimer = timers.ScheduleRepeating(this, 0.0, EvaluationPeriod, [this] { ScheduleEvaluation(); });
}

bool SectionObject::GetSectionState() const {
    return controlMode == ControlMode::automatic ? sectionState : manualState == ManualState::active;
}

void SectionObject::SetColor(Color color) {
    if (mainBlockMaterial) mainBlockMaterial->SetColor(color);
}

void SectionObject::GetLookAheadLine(Vector3& e1, Vector3& e2) const {
    const Node& n = node();
    const Vector3 p = n.position();
    const Vector3 f = n.forward();
    const Vector3 r = n.right();
    const float ahead = movementDir * aheadDistance.load(std::memory_order_relaxed);
    const Vector3 centre = p + f * ahead;
    const Vector3 half = r * (sectionWidth / 2);
    e1 = centre - half;
    e2 = centre + half;
}

void SectionObject::SetVehicle(const Vehicle* vehicle) {
    if (vehicle == vehicle_) return;
    vehicle_ = vehicle;
    vehicleNode_ = vehicle ? vehicle->node().weak() : std::weak_ptr<Node>{};
}

const Vehicle* SectionObject::LiveVehicle() const {
    auto n = vehicleNode_.lock();
    return n && !n->destroyed() ? vehicle_ : nullptr;
}

SectionObject::Placement SectionObject::GetPlacement(double now) const {
    const Node& n = node();
    Placement p{n.position(), n.forward(), n.right(), 0.0f};
    float ahead = movementDir * aheadDistance.load(std::memory_order_relaxed);
    if (const Vehicle* v = LiveVehicle()) {
        const Vehicle::RealPose real = v->GetRealPose();
        if (real.time >= 0.0) {
            // The implement as the drawn vehicle carries it, put on the real pose.
            const Node& carrier = v->node();
            const Quaternion turn = Quaternion::AngleAxis(real.heading - carrier.eulerAngles().y, Vector3::up());
            Vector3 offset = p.centre - carrier.position();
            offset.y = 0.0f;
            p.centre = Vector3(real.position.x, p.centre.y, real.position.z) + turn * offset;
            p.forward = turn * p.forward;
            p.right = turn * p.right;
            const Vector3 velocity = v->GetVelocity();
            p.speed = velocity.x * p.forward.x + velocity.z * p.forward.z;
            // The travel since the sample came in.
            ahead += p.speed * static_cast<float>(std::clamp(now - real.time, 0.0, MaxExtrapolation));
        }
    }
    p.centre += p.forward * ahead;
    return p;
}

void SectionObject::LayLine(Vector3 centre) {
    const Vector3 r = lineRight_;
    const Vector3 e1 = centre - r * (sectionWidth / 2);
    const Vector3 d = r * sectionWidth;
    for (int i = 0; i < EfficiencyResolution; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(EfficiencyResolution);
        RaycastCommand& c = raycastCommands[static_cast<std::size_t>(i)];
        c.from = {e1.x + d.x * t, RayHeight, e1.z + d.z * t};
        c.direction = Vector3::down();
        c.distance = Mathf::MaxValue;
        c.layerMask = PhysicsWorld::DefaultRaycastLayers;
        c.maxHits = 1;
    }
}

void SectionObject::PlanLines(double now, double window) {
    const Placement p = GetPlacement(now);
    window_ = window;
    lineRight_ = p.right;
    nearCentre_ = p.centre;
    farCentre_ = p.centre + p.forward * (p.speed * static_cast<float>(window));
    crossing_ = false;
    crossingSteps_ = 0;
    crossingLo_ = 0.0f;
    crossingHi_ = 1.0f;
    // Standing, or under manual control: the line where the section is, decided at once.
    const float travel = std::fabs(p.speed) * static_cast<float>(window);
    if (controlMode == ControlMode::automatic && travel > CrossingResolution / 2) {
        crossingSteps_ = std::clamp(static_cast<int>(std::ceil(std::log2(travel / CrossingResolution))), 1, MaxCrossingSteps);
        LayLine(farCentre_);
    } else {
        farCentre_ = nearCentre_;
        LayLine(nearCentre_);
    }
}

bool SectionObject::NeedsCrossing() {
    crossing_ = crossingSteps_ > 0 && (farWorkable_ >= sensitivity) != sectionState;
    return crossing_;
}

void SectionObject::LayBisection() {
    crossingMid_ = (crossingLo_ + crossingHi_) / 2;
    LayLine(Vector3::Lerp(nearCentre_, farCentre_, crossingMid_));
}

void SectionObject::Narrow(int workable) {
    // The near line decides as the section does now; the far one otherwise.
    if ((workable >= sensitivity) == sectionState)
        crossingLo_ = crossingMid_;
    else
        crossingHi_ = crossingMid_;
    --crossingSteps_;
}

void SectionObject::ScheduleEvaluation() {
    if (isScheduled || raycastCommands.empty()) return;
    jobHandle = {};
    SectionRound::Join(engine(), *this);
    isScheduled = true;
}

void SectionObject::Update() {
    if (isScheduled && !round_ && jobHandle.IsCompleted()) EvaluateBatch();
    Notify(engine().time().deltaTime);
}

void SectionObject::EvaluateBatch() {
    jobHandle.Complete();
    isScheduled = false;
    const int e = farWorkable_;
    sectionEfficiency = static_cast<float>(e);
    Engine& eng = engine();
    // A newer round decides afresh.
    if (flipTimer.IsValid()) eng.timers().Cancel(flipTimer);
    flipTimer = {};
    if (controlMode != ControlMode::automatic) {
        ApplyState(manualState == ManualState::active);
        return;
    }
    if (!crossing_) {
        ApplyState(e >= sensitivity);
        return;
    }
    // At the frame nearest the time the line reaches the change.
    const double at = window_ * (crossingLo_ + crossingHi_) / 2 - eng.time().deltaTime / 2.0;
    const bool target = !sectionState;
    if (at <= 0.0) {
        ApplyState(target);
        return;
    }
    SetColor(sectionState ? OnColor : OffColor);
    flipTimer = eng.timers().Schedule(this, at, [this, target] {
        flipTimer = {};
        if (controlMode != ControlMode::automatic) return;
        ApplyState(target);
        // This frame's update has counted its time already.
        TryNotify();
    });
}

void SectionObject::ApplyState(bool state) {
    SetColor(state ? OnColor : OffColor);
    if (state != sectionState) notificationNeeded = true;
    sectionState = state;
}

void SectionObject::Notify(float deltaTime) {
    timeSinceNotify += deltaTime;
    TryNotify();
}

void SectionObject::TryNotify() {
    if (timeSinceNotify > NotificationMinPeriod && notificationNeeded && notifiedState != sectionState) {
        if (listener) listener->OnSectionStateChanged(sectionId, sectionState);
        notificationNeeded = false;
        timeSinceNotify = 0.0f;
        notifiedState = sectionState;
    }
}

int SectionObject::CountWorkableRays() const {
    enum class Kind { ignored, boundary, blocking };
    const PhysicsWorld& physics = engine().physics();
    // Neighbouring rays mostly meet the same surfaces: remember the last collider looked up.
    int lastId = 0;
    Kind lastKind = Kind::ignored;
    auto kindOf = [&](int colliderId) {
        if (colliderId != lastId) {
            lastId = colliderId;
            // A surface destroyed since the batch ran no longer counts.
            const MeshCollider* c = physics.FindCollider(colliderId);
            const std::string* tag = c ? &c->tag() : nullptr;
            lastKind = !tag                               ? Kind::ignored
                       : *tag == Utils::tagFieldBoundary ? Kind::boundary
                       : (*tag == Utils::tagCultivation || *tag == Utils::tagExcludedArea) ? Kind::blocking
                                                                                           : Kind::ignored;
        }
        return lastKind;
    };
    int workable = 0;
    for (int i = 0; i < EfficiencyResolution; ++i) {
        bool boundary = false, blocked = false;
        for (int k = 0; k < HitsPerRay && !blocked; ++k) {
            const RaycastHit& h = raycastHits[static_cast<std::size_t>(i * HitsPerRay + k)];
            if (!h.collider) continue;
            const Kind kind = kindOf(h.colliderId);
            blocked = kind == Kind::blocking;
            boundary = boundary || kind == Kind::boundary;
        }
        if (boundary && !blocked) ++workable;
    }
    return workable;
}

void SectionObject::OnDestroy() {
    if (Scene* s = &node().scene(); s->engine()) s->engine()->timers().CancelAll(this);
    if (round_) {
        auto& members = round_->sections;
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
        round_.reset();
    }
    jobHandle.Complete();
    isScheduled = false;
    flipTimer = {};
    raycastCommands = {};
    raycastHits = {};
    mainBlockMaterial.reset();
    sideBlock1Material.reset();
    sideBlock2Material.reset();
}

Engine& SectionObject::engine() const {
    Engine* e = node().scene().engine();
    if (!e) throw std::logic_error("SectionObject: the scene belongs to no engine");
    return *e;
}

}  // namespace tarvisk
