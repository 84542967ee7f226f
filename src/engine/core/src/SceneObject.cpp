#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "engine/core/ClassRegistry.h"
#include "engine/core/ComponentLifecycle.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Wiring.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

Vector3 Rotate(Vector3 v, float degrees) {
    if (degrees == 0.0f) {
        return v;
    }
    const float r = degrees * DegreesToRadians;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

float SafeDivide(float value, float by) { return by == 0.0f ? 0.0f : value / by; }

// Every object to itself: a renewed tree takes its references again where they pointed.
class SameObjects final : public CopyContext {
public:
    SceneObject* Map(SceneObject* object) override { return object; }
    Component* Map(Component* component) override { return component; }
};

// Plain values need nothing; an array or a record may hold references.
bool MayHoldReferences(FieldKind kind) {
    switch (kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::Array:
        case FieldKind::Record:
        case FieldKind::SceneEvent:
            return true;
        default:
            return false;
    }
}

}  // namespace

SceneObject::SceneObject(std::string name, Scene& scene) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children before components, both in reverse, so nothing outlives what it hangs from.
    while (!children_.empty()) {
        children_.pop_back();
    }
    while (!components_.empty()) {
        components_.pop_back();
    }
}

void SceneObject::MarkCanvasChanged() const {
    if (inWorld_) {
        World::Current().NoteCanvasChanged();
    }
}

namespace {

/// Before the components beneath `root` are created by showing it: their wiring, checked first so
/// a fault leaves everything as it was.
void CheckBeforeShowing(const SceneObject& root) {
    if (const std::optional<WiringFault> fault = FirstFaultToCreate(root)) {
        const std::string where = SceneLabel(root.OwnerScene());
        throw ContentError((where.empty() ? std::string() : where + ": ") + fault->Text());
    }
}

}  // namespace

void SceneObject::SetShown(bool shown) {
    if (shownSelf_ == shown) {
        return;
    }
    if (shown && !shownInHierarchy_ && (!parent_ || parent_->shownInHierarchy_) && scene_->MakesCalls()) {
        CheckBeforeShowing(*this);
    }
    shownSelf_ = shown;
    const bool wasShown = shownInHierarchy_;
    RefreshShownInHierarchy();
    if (wasShown != shownInHierarchy_) {
        MarkCanvasChanged();
        ComponentLifecycle::ShownChanged(*this, shownInHierarchy_);
    }
}

void SceneObject::RefreshShownInHierarchy() {
    if (World* world = scene_->OwnerWorld()) {
        world->NoteActivityChange();
    }
    const bool shown = shownSelf_ && (parent_ == nullptr || parent_->shownInHierarchy_);
    // Every object's state follows its own flag and its parent's state alone, and is kept so at
    // every change of either; so when this one's stays, all beneath it stays too (a move of an
    // item between two shown parents walks none of its objects).
    if (shown == shownInHierarchy_) {
        return;
    }
    shownInHierarchy_ = shown;
    for (auto& child : children_) {
        child->RefreshShownInHierarchy();
    }
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
    return parent_ ? parent_->children_ : scene_->roots_;
}

std::size_t SceneObject::SiblingIndex() const {
    const auto& siblings = SiblingList();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void SceneObject::SetAsLastSibling() {
    auto& siblings = SiblingList();
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& sibling) { return sibling.get() == this; });
    if (it != siblings.end() && std::next(it) != siblings.end()) {
        std::rotate(it, std::next(it), siblings.end());
        NoteDrawnChange();  // drawn over its siblings now
    }
}

std::unique_ptr<SceneObject> SceneObject::DetachFromOwner() {
    auto& siblings = SiblingList();
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& sibling) { return sibling.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    return self;
}

void SceneObject::SetSceneRecursive(Scene& scene) {
    scene_ = &scene;
    inWorld_ = scene.MakesCalls();
    for (auto& child : children_) {
        child->SetSceneRecursive(scene);
    }
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == parent_) {
        return;
    }
    if (parent == this || (parent && parent->IsDescendantOf(*this))) {
        throw std::logic_error("SetParent: '" + name_ + "' cannot become a child of itself or of its descendant");
    }
    if (!shownInHierarchy_ && shownSelf_ && (!parent || parent->shownInHierarchy_) &&
        (parent ? parent->scene_ : scene_)->MakesCalls()) {
        CheckBeforeShowing(*this);
    }
    const Vector3 worldPosition = WorldPosition();
    const float worldRotation = WorldRotation();
    const Vector3 worldScale = WorldScale();
    const bool wasShown = shownInHierarchy_;

    std::unique_ptr<SceneObject> self = DetachFromOwner();
    parent_ = parent;
    if (parent) {
        if (parent->scene_ != scene_) {
            SetSceneRecursive(*parent->scene_);
        }
        parent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }

    if (keepWorldPosition) {
        const float parentRotation = parent ? parent->WorldRotation() : 0.0f;
        const Vector3 parentScale = parent ? parent->WorldScale() : Vector3{1, 1, 1};
        localRotation_ = worldRotation - parentRotation;
        localScale_ = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)};
        SetWorldPosition(worldPosition);
    }
    RefreshShownInHierarchy();
    // Drawn elsewhere in the order, under other parents' transforms, or shown or hidden.
    if (wasShown || shownInHierarchy_) {
        MarkCanvasChanged();
    }
    if (wasShown != shownInHierarchy_) {
        ComponentLifecycle::ShownChanged(*this, shownInHierarchy_);
    }
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* p = parent_; p; p = p->parent_) {
        path = p->name_ + "/" + path;
    }
    return path;
}

SceneObject* SceneObject::Find(const std::string& path) const {
    const SceneObject* current = this;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const SceneObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return const_cast<SceneObject*>(current);
}

Vector3 SceneObject::LocalToWorld(Vector3 local) const {
    Vector3 v{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    v = Rotate(v, localRotation_) + localPosition_;
    return parent_ ? parent_->LocalToWorld(v) : v;
}

Vector3 SceneObject::WorldToLocal(Vector3 world) const {
    Vector3 v = parent_ ? parent_->WorldToLocal(world) : world;
    v = Rotate(v - localPosition_, -localRotation_);
    return {SafeDivide(v.x, localScale_.x), SafeDivide(v.y, localScale_.y), SafeDivide(v.z, localScale_.z)};
}

Vector3 SceneObject::WorldPosition() const {
    return parent_ ? parent_->LocalToWorld(localPosition_) : localPosition_;
}

void SceneObject::SetWorldPosition(Vector3 position) {
    SetLocalPosition(parent_ ? parent_->WorldToLocal(position) : position);
}

float SceneObject::WorldRotation() const {
    return localRotation_ + (parent_ ? parent_->WorldRotation() : 0.0f);
}

Vector3 SceneObject::WorldScale() const {
    if (!parent_) {
        return localScale_;
    }
    const Vector3 p = parent_->WorldScale();
    return {localScale_.x * p.x, localScale_.y * p.y, localScale_.z * p.z};
}

Vector3 SceneObject::Up() const { return Rotate({0.0f, 1.0f, 0.0f}, WorldRotation()); }

void SceneObject::KeepAcrossLoads() {
    if (!scene_->MakesCalls()) {
        return;
    }
    if (parent_) {
        Log::Warning("KeepAcrossLoads only keeps root objects; '" + Path() + "' has a parent.");
        return;
    }
    Scene& kept = scene_->OwnerWorld()->KeptScene();
    if (scene_ == &kept) {
        return;
    }
    std::unique_ptr<SceneObject> self = DetachFromOwner();
    SetSceneRecursive(kept);
    kept.roots_.push_back(std::move(self));
    NoteDrawnChange();  // the kept scene draws over the loaded ones
}

void SceneObject::Destroy() {
    if (pendingDestroy_) {
        return;
    }
    if (!scene_->MakesCalls()) {
        DestroyImmediate();
        return;
    }
    pendingDestroy_ = true;
    scene_->OwnerWorld()->ScheduleDestroy(*this);
}

void SceneObject::DestroyImmediate() { ComponentLifecycle::FreeNow(*this); }

void SceneObject::Recycle(Component& keeper) {
    if (pendingDestroy_) {
        return;
    }
    if (!scene_->MakesCalls()) {
        DestroyImmediate();
        return;
    }
    pendingDestroy_ = true;
    scene_->OwnerWorld()->ScheduleRecycle(*this, keeper);
}

namespace {

const std::vector<const FieldInfo*>& ReferenceFields(const ComponentClass& info) {
    if (!info.referenceFieldsFound) {
        for (const FieldInfo& field : info.fields) {
            if (MayHoldReferences(field.kind)) {
                info.referenceFields.push_back(&field);
            }
        }
        info.referenceFieldsFound = true;
    }
    return info.referenceFields;
}

}  // namespace

// What a renewal gathers on its way through the tree; kept from one renewal to the next (main
// thread only).
struct SceneObject::RenewalList {
    std::vector<Object*> renewed;             // every object of the tree, in the walk's order
    std::vector<std::uint32_t> slots;         // renewed in place, to end their renewal
    std::vector<Object*> moved;               // moved to a fresh slot, to release the old one
    // Components with fields that may hold references, and those fields.
    std::vector<std::pair<Component*, const std::vector<const FieldInfo*>*>> withReferences;
    bool inUse = false;
};

void SceneObject::RenewTree(RenewalList& list) {
    auto renew = [&list](Object& object) {
        list.renewed.push_back(&object);
        if (LifeTable::RenewInPlace(object.lifeSlot_)) {
            list.slots.push_back(object.lifeSlot_);
        } else {
            object.MoveToFreshSlot();
            list.moved.push_back(&object);
        }
    };
    renew(*this);
    for (const auto& component : components_) {
        renew(*component);
        if (const ComponentClass* info = component->componentClass_) {
            const std::vector<const FieldInfo*>& fields = ReferenceFields(*info);
            if (!fields.empty()) {
                list.withReferences.emplace_back(component.get(), &fields);
            }
        }
    }
    for (const auto& child : children_) {
        child->RenewTree(list);
    }
}

void SceneObject::RenewIdentity() {
    static RenewalList shared;
    RenewalList own;
    // A renewal started from inside another (a field copy that renews) gets lists of its own.
    RenewalList& list = shared.inUse ? own : shared;
    list.inUse = true;
    list.renewed.clear();
    list.slots.clear();
    list.moved.clear();
    list.withReferences.clear();

    // Every object of the tree takes its new identity before any reference is taken again, so a
    // reference inside the tree can follow its object (Ref::FollowRenewal) while references held
    // outside stay behind. Mostly in place: the generation of each object's slot moves on. An
    // object whose slot has run out of generations moves to a fresh slot instead, the old one
    // released only once the references have followed.
    RenewTree(list);
    // New instance ids in the order of the walk, taken for the whole tree at once.
    std::int64_t nextId = Object::ReserveInstanceIds(static_cast<std::int64_t>(list.renewed.size()));
    for (Object* object : list.renewed) {
        object->TakeInstanceId(nextId++);
    }
    SameObjects same;
    for (const auto& [component, fields] : list.withReferences) {
        void* at = component->componentClass_->toObject(component);
        for (const FieldInfo* field : *fields) {
            field->copy(at, at, same);  // a field copied onto itself follows the renewal
        }
    }
    for (const std::uint32_t slot : list.slots) {
        LifeTable::EndRenewal(slot);
    }
    for (Object* object : list.moved) {
        object->ReleaseOldSlot();
    }
    list.inUse = false;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner_ = this;
    raw->componentClass_ = ComponentRegistry::FindByType(typeid(*raw));
    if (shownInHierarchy_ && scene_->MakesCalls()) {
        // Created at once: a component that needs references set is added to a hidden object,
        // wired, and created when the object is shown.
        if (const std::vector<WiringFault> faults = WiringFaultsOf(*raw); !faults.empty()) {
            const std::string where = SceneLabel(*scene_);
            throw ContentError((where.empty() ? std::string() : where + ": ") + faults.front().Text());
        }
    }
    components_.push_back(std::move(component));
    if (raw->kind_ != ComponentKind::Plain && raw->enabled_) {
        NoteDrawnChange();
    }
    if (shownInHierarchy_ && scene_->MakesCalls()) {
        ComponentLifecycle::Create(*raw);
    }
    return raw;
}

// ---- lifecycle ----

void ComponentLifecycle::Create(Component& component) {
    if (component.created_ || component.destroyed_) {
        return;
    }
    SceneObject& owner = component.Owner();
    if (!owner.scene_->MakesCalls()) {
        return;
    }
    component.created_ = true;
    owner.scene_->OwnerWorld()->OnComponentCreated(component);
    Ref<Component> alive(&component);
    World* world = owner.scene_->OwnerWorld();
    GuardedCall([&] { return component.ClassName() + " on '" + owner.Path() + "' when created"; }, [&] {
        try {
            component.OnCreated();
        } catch (const ContentError& error) {
            // The first of a scene load is thrown by the load, and reported by whoever catches it;
            // the others are logged here.
            if (!world->NoteCreationContentError(error.what())) {
                throw;
            }
        }
    });
    if (alive && component.IsActiveAndEnabled()) {
        GuardedCall([&] { return component.ClassName() + " on '" + owner.Path() + "' when shown"; },
                    [&] { component.OnShown(); });
    }
}

void ComponentLifecycle::ShownChanged(SceneObject& root, bool shown) {
    if (!root.scene_->MakesCalls()) {
        return;
    }
    Ref<SceneObject> alive(&root);
    for (std::size_t i = 0; i < root.components_.size() && alive; ++i) {
        Component& component = *root.components_[i];
        if (component.destroyed_) {
            continue;
        }
        if (!component.created_) {
            if (shown) {
                Create(component);
            }
            continue;
        }
        if (!component.enabled_) {
            continue;
        }
        GuardedCall([&] { return component.ClassName() + " on '" + root.Path() + (shown ? "' when shown" : "' when hidden"); },
                    [&] {
                        if (shown) {
                            component.OnShown();
                        } else {
                            component.OnHidden();
                        }
                    });
    }
    // A child hidden by its own flag was not shown before and is not shown now.
    for (std::size_t i = 0; alive && i < root.children_.size(); ++i) {
        if (root.children_[i]->shownSelf_) {
            ShownChanged(*root.children_[i], shown);
        }
    }
}

void ComponentLifecycle::CreateSubtree(SceneObject& root) {
    if (!root.scene_->MakesCalls() || !root.shownInHierarchy_) {
        return;
    }
    Ref<SceneObject> alive(&root);
    // Indexes, not iterators: a creation call may add components or children.
    for (std::size_t i = 0; i < root.components_.size() && alive; ++i) {
        Create(*root.components_[i]);
    }
    for (std::size_t i = 0; alive && i < root.children_.size(); ++i) {
        if (root.children_[i]->shownInHierarchy_) {
            CreateSubtree(*root.children_[i]);
        }
    }
}

void ComponentLifecycle::DestroyCalls(Component& component) {
    if (component.destroyed_) {
        return;
    }
    component.destroyed_ = true;
    World* world = component.owner_ ? component.owner_->scene_->OwnerWorld() : nullptr;
    if (component.created_ && world) {
        GuardedCall([&] { return component.ClassName() + " on '" + component.Owner().Path() + "' when destroyed"; },
                    [&] { component.OnDestroyed(); });
    }
    if (world) {
        world->OnComponentFreed(component);
    }
}

void ComponentLifecycle::DestroySubtreeCalls(SceneObject& root) {
    Ref<SceneObject> alive(&root);
    for (std::size_t i = 0; i < root.components_.size() && alive; ++i) {
        DestroyCalls(*root.components_[i]);
    }
    for (std::size_t i = 0; alive && i < root.children_.size(); ++i) {
        DestroySubtreeCalls(*root.children_[i]);
    }
}

void ComponentLifecycle::FreeNow(SceneObject& object) {
    Ref<SceneObject> alive(&object);
    object.NoteDrawnChange();
    object.pendingDestroy_ = true;
    DestroySubtreeCalls(object);
    if (alive) {
        std::unique_ptr<SceneObject> owned = alive->DetachFromOwner();
        owned.reset();
    }
}

void ComponentLifecycle::FreeNow(Component& component) {
    Ref<Component> alive(&component);
    DestroyCalls(component);
    if (!alive) {
        return;
    }
    if (component.kind_ != ComponentKind::Plain && component.enabled_) {
        component.owner_->NoteDrawnChange();
    }
    auto& list = component.owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace Engine
