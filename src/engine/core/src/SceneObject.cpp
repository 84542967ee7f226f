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
    return {v.X * c - v.Y * s, v.X * s + v.Y * c, v.Z};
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

SceneObject::SceneObject(std::string name, Scene& scene) : scene(&scene), name(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children before components, both in reverse, so nothing outlives what it hangs from.
    while (!children.empty()) {
        children.pop_back();
    }
    while (!components.empty()) {
        components.pop_back();
    }
}

void SceneObject::MarkCanvasChanged() const {
    if (inWorld) {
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
    if (shownSelf == shown) {
        return;
    }
    if (shown && !shownInHierarchy && (!parent || parent->shownInHierarchy) && scene->MakesCalls()) {
        CheckBeforeShowing(*this);
    }
    shownSelf = shown;
    const bool wasShown = shownInHierarchy;
    RefreshShownInHierarchy();
    if (wasShown != shownInHierarchy) {
        MarkCanvasChanged();
        ComponentLifecycle::ShownChanged(*this, shownInHierarchy);
    }
}

void SceneObject::RefreshShownInHierarchy() {
    if (World* world = scene->OwnerWorld()) {
        world->NoteActivityChange();
    }
    const bool shown = shownSelf && (parent == nullptr || parent->shownInHierarchy);
    // Every object's state follows its own flag and its parent's state alone, and is kept so at
    // every change of either; so when this one's stays, all beneath it stays too (a move of an
    // item between two shown parents walks none of its objects).
    if (shown == shownInHierarchy) {
        return;
    }
    shownInHierarchy = shown;
    for (auto& child : children) {
        child->RefreshShownInHierarchy();
    }
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
    return parent ? parent->children : scene->roots;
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
    this->scene = &scene;
    inWorld = scene.MakesCalls();
    for (auto& child : children) {
        child->SetSceneRecursive(scene);
    }
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent; p; p = p->parent) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == this->parent) {
        return;
    }
    if (parent == this || (parent && parent->IsDescendantOf(*this))) {
        throw std::logic_error("SetParent: '" + name + "' cannot become a child of itself or of its descendant");
    }
    if (!shownInHierarchy && shownSelf && (!parent || parent->shownInHierarchy) &&
        (parent ? parent->scene : scene)->MakesCalls()) {
        CheckBeforeShowing(*this);
    }
    const Vector3 worldPosition = WorldPosition();
    const float worldRotation = WorldRotation();
    const Vector3 worldScale = WorldScale();
    const bool wasShown = shownInHierarchy;

    std::unique_ptr<SceneObject> self = DetachFromOwner();
    this->parent = parent;
    if (parent) {
        if (parent->scene != scene) {
            SetSceneRecursive(*parent->scene);
        }
        parent->children.push_back(std::move(self));
    } else {
        scene->roots.push_back(std::move(self));
    }

    if (keepWorldPosition) {
        const float parentRotation = parent ? parent->WorldRotation() : 0.0f;
        const Vector3 parentScale = parent ? parent->WorldScale() : Vector3{1, 1, 1};
        localRotation = worldRotation - parentRotation;
        localScale = {SafeDivide(worldScale.X, parentScale.X), SafeDivide(worldScale.Y, parentScale.Y),
                       SafeDivide(worldScale.Z, parentScale.Z)};
        SetWorldPosition(worldPosition);
    }
    RefreshShownInHierarchy();
    // Drawn elsewhere in the order, under other parents' transforms, or shown or hidden.
    if (wasShown || shownInHierarchy) {
        MarkCanvasChanged();
    }
    if (wasShown != shownInHierarchy) {
        ComponentLifecycle::ShownChanged(*this, shownInHierarchy);
    }
}

std::string SceneObject::Path() const {
    std::string path = name;
    for (const SceneObject* p = parent; p; p = p->parent) {
        path = p->name + "/" + path;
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
        for (const auto& child : current->children) {
            if (child->name == part) {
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
    Vector3 v{local.X * localScale.X, local.Y * localScale.Y, local.Z * localScale.Z};
    v = Rotate(v, localRotation) + localPosition;
    return parent ? parent->LocalToWorld(v) : v;
}

Vector3 SceneObject::WorldToLocal(Vector3 world) const {
    Vector3 v = parent ? parent->WorldToLocal(world) : world;
    v = Rotate(v - localPosition, -localRotation);
    return {SafeDivide(v.X, localScale.X), SafeDivide(v.Y, localScale.Y), SafeDivide(v.Z, localScale.Z)};
}

Vector3 SceneObject::WorldPosition() const {
    return parent ? parent->LocalToWorld(localPosition) : localPosition;
}

void SceneObject::SetWorldPosition(Vector3 position) {
    SetLocalPosition(parent ? parent->WorldToLocal(position) : position);
}

float SceneObject::WorldRotation() const {
    return localRotation + (parent ? parent->WorldRotation() : 0.0f);
}

Vector3 SceneObject::WorldScale() const {
    if (!parent) {
        return localScale;
    }
    const Vector3 p = parent->WorldScale();
    return {localScale.X * p.X, localScale.Y * p.Y, localScale.Z * p.Z};
}

Vector3 SceneObject::Up() const { return Rotate({0.0f, 1.0f, 0.0f}, WorldRotation()); }

void SceneObject::KeepAcrossLoads() {
    if (!scene->MakesCalls()) {
        return;
    }
    if (parent) {
        Log::Warning("KeepAcrossLoads only keeps root objects; '" + Path() + "' has a parent.");
        return;
    }
    Scene& kept = scene->OwnerWorld()->KeptScene();
    if (scene == &kept) {
        return;
    }
    std::unique_ptr<SceneObject> self = DetachFromOwner();
    SetSceneRecursive(kept);
    kept.roots.push_back(std::move(self));
    NoteDrawnChange();  // the kept scene draws over the loaded ones
}

void SceneObject::Destroy() {
    if (pendingDestroy) {
        return;
    }
    if (!scene->MakesCalls()) {
        DestroyImmediate();
        return;
    }
    pendingDestroy = true;
    scene->OwnerWorld()->ScheduleDestroy(*this);
}

void SceneObject::DestroyImmediate() { ComponentLifecycle::FreeNow(*this); }

void SceneObject::Recycle(Component& keeper) {
    if (pendingDestroy) {
        return;
    }
    if (!scene->MakesCalls()) {
        DestroyImmediate();
        return;
    }
    pendingDestroy = true;
    scene->OwnerWorld()->ScheduleRecycle(*this, keeper);
}

namespace {

const std::vector<const FieldInfo*>& ReferenceFields(const ComponentClass& info) {
    if (!info.ReferenceFieldsFound) {
        for (const FieldInfo& field : info.Fields) {
            if (MayHoldReferences(field.Kind)) {
                info.ReferenceFields.push_back(&field);
            }
        }
        info.ReferenceFieldsFound = true;
    }
    return info.ReferenceFields;
}

}  // namespace

// What a renewal gathers on its way through the tree; kept from one renewal to the next (main
// thread only).
struct SceneObject::RenewalList {
    std::vector<Object*> Renewed;             // every object of the tree, in the walk's order
    std::vector<std::uint32_t> Slots;         // renewed in place, to end their renewal
    std::vector<Object*> Moved;               // moved to a fresh slot, to release the old one
    // Components with fields that may hold references, and those fields.
    std::vector<std::pair<Component*, const std::vector<const FieldInfo*>*>> WithReferences;
    bool InUse = false;
};

void SceneObject::RenewTree(RenewalList& list) {
    auto renew = [&list](Object& object) {
        list.Renewed.push_back(&object);
        if (LifeTable::RenewInPlace(object.lifeSlot)) {
            list.Slots.push_back(object.lifeSlot);
        } else {
            object.MoveToFreshSlot();
            list.Moved.push_back(&object);
        }
    };
    renew(*this);
    for (const auto& component : components) {
        renew(*component);
        if (const ComponentClass* info = component->componentClass) {
            const std::vector<const FieldInfo*>& fields = ReferenceFields(*info);
            if (!fields.empty()) {
                list.WithReferences.emplace_back(component.get(), &fields);
            }
        }
    }
    for (const auto& child : children) {
        child->RenewTree(list);
    }
}

void SceneObject::RenewIdentity() {
    static RenewalList shared;
    RenewalList own;
    // A renewal started from inside another (a field copy that renews) gets lists of its own.
    RenewalList& list = shared.InUse ? own : shared;
    list.InUse = true;
    list.Renewed.clear();
    list.Slots.clear();
    list.Moved.clear();
    list.WithReferences.clear();

    // Every object of the tree takes its new identity before any reference is taken again, so a
    // reference inside the tree can follow its object (Ref::FollowRenewal) while references held
    // outside stay behind. Mostly in place: the generation of each object's slot moves on. An
    // object whose slot has run out of generations moves to a fresh slot instead, the old one
    // released only once the references have followed.
    RenewTree(list);
    // New instance ids in the order of the walk, taken for the whole tree at once.
    std::int64_t nextId = Object::ReserveInstanceIds(static_cast<std::int64_t>(list.Renewed.size()));
    for (Object* object : list.Renewed) {
        object->TakeInstanceId(nextId++);
    }
    SameObjects same;
    for (const auto& [component, fields] : list.WithReferences) {
        void* at = component->componentClass->ToObject(component);
        for (const FieldInfo* field : *fields) {
            field->Copy(at, at, same);  // a field copied onto itself follows the renewal
        }
    }
    for (const std::uint32_t slot : list.Slots) {
        LifeTable::EndRenewal(slot);
    }
    for (Object* object : list.Moved) {
        object->ReleaseOldSlot();
    }
    list.InUse = false;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->owner = this;
    raw->componentClass = ComponentRegistry::FindByType(typeid(*raw));
    if (shownInHierarchy && scene->MakesCalls()) {
        // Created at once: a component that needs references set is added to a hidden object,
        // wired, and created when the object is shown.
        if (const std::vector<WiringFault> faults = WiringFaultsOf(*raw); !faults.empty()) {
            const std::string where = SceneLabel(*scene);
            throw ContentError((where.empty() ? std::string() : where + ": ") + faults.front().Text());
        }
    }
    components.push_back(std::move(component));
    if (raw->kind != ComponentKind::Plain && raw->enabled) {
        NoteDrawnChange();
    }
    if (shownInHierarchy && scene->MakesCalls()) {
        ComponentLifecycle::Create(*raw);
    }
    return raw;
}

// ---- lifecycle ----

void ComponentLifecycle::Create(Component& component) {
    if (component.created || component.destroyed) {
        return;
    }
    SceneObject& owner = component.Owner();
    if (!owner.scene->MakesCalls()) {
        return;
    }
    component.created = true;
    owner.scene->OwnerWorld()->OnComponentCreated(component);
    Ref<Component> alive(&component);
    World* world = owner.scene->OwnerWorld();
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
    if (!root.scene->MakesCalls()) {
        return;
    }
    Ref<SceneObject> alive(&root);
    for (std::size_t i = 0; i < root.components.size() && alive; ++i) {
        Component& component = *root.components[i];
        if (component.destroyed) {
            continue;
        }
        if (!component.created) {
            if (shown) {
                Create(component);
            }
            continue;
        }
        if (!component.enabled) {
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
    for (std::size_t i = 0; alive && i < root.children.size(); ++i) {
        if (root.children[i]->shownSelf) {
            ShownChanged(*root.children[i], shown);
        }
    }
}

void ComponentLifecycle::CreateSubtree(SceneObject& root) {
    if (!root.scene->MakesCalls() || !root.shownInHierarchy) {
        return;
    }
    Ref<SceneObject> alive(&root);
    // Indexes, not iterators: a creation call may add components or children.
    for (std::size_t i = 0; i < root.components.size() && alive; ++i) {
        Create(*root.components[i]);
    }
    for (std::size_t i = 0; alive && i < root.children.size(); ++i) {
        if (root.children[i]->shownInHierarchy) {
            CreateSubtree(*root.children[i]);
        }
    }
}

void ComponentLifecycle::DestroyCalls(Component& component) {
    if (component.destroyed) {
        return;
    }
    component.destroyed = true;
    World* world = component.owner ? component.owner->scene->OwnerWorld() : nullptr;
    if (component.created && world) {
        GuardedCall([&] { return component.ClassName() + " on '" + component.Owner().Path() + "' when destroyed"; },
                    [&] { component.OnDestroyed(); });
    }
    if (world) {
        world->OnComponentFreed(component);
    }
}

void ComponentLifecycle::DestroySubtreeCalls(SceneObject& root) {
    Ref<SceneObject> alive(&root);
    for (std::size_t i = 0; i < root.components.size() && alive; ++i) {
        DestroyCalls(*root.components[i]);
    }
    for (std::size_t i = 0; alive && i < root.children.size(); ++i) {
        DestroySubtreeCalls(*root.children[i]);
    }
}

void ComponentLifecycle::FreeNow(SceneObject& object) {
    Ref<SceneObject> alive(&object);
    object.NoteDrawnChange();
    object.pendingDestroy = true;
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
    if (component.kind != ComponentKind::Plain && component.enabled) {
        component.owner->NoteDrawnChange();
    }
    auto& list = component.owner->components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace Engine
