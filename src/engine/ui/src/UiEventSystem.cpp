#include "engine/ui/UiEventSystem.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace Engine {

namespace {

UiEventSystem* currentSystem = nullptr;

struct QueuedInput {
    int Kind;
    int PointerId;
    Vector2 Position;
};

bool TakesHits(const SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        switch (component.Kind()) {
            case ComponentKind::Image:
                if (component.Enabled() && static_cast<const Image&>(component).TakesPointerHits()) {
                    return true;
                }
                break;
            case ComponentKind::TextLabel:
                if (component.Enabled() && static_cast<const TextLabel&>(component).TakesPointerHits()) {
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

// What the walk reads of an object spans two cache lines.
inline void Prefetch(const SceneObject& object) {
    const char* start = reinterpret_cast<const char*>(&object);
    __builtin_prefetch(start);
    __builtin_prefetch(start + 64);
}

// Takes a point of the parent's space into the object's own, the inverse of one step of
// SceneObject::LocalToWorld. False for an object scaled to a line or a point: nothing on or
// beneath it covers any area.
inline bool ToLocal(const SceneObject& object, Vector2 parentPoint, Vector2& local) {
    const Vector3 position = object.LocalPosition();
    float x = parentPoint.X - position.X;
    float y = parentPoint.Y - position.Y;
    if (const float rotation = object.LocalRotation(); rotation != 0.0f) {
        const float r = -rotation * DegreesToRadians;
        const float c = std::cos(r);
        const float s = std::sin(r);
        const float turnedX = x * c - y * s;
        y = x * s + y * c;
        x = turnedX;
    }
    const Vector3 scale = object.LocalScale();
    if (scale.X != 1.0f || scale.Y != 1.0f) {  // most objects are not scaled: spare the divisions
        if (scale.X == 0.0f || scale.Y == 0.0f) {
            return false;
        }
        x /= scale.X;
        y /= scale.Y;
    }
    local = {x, y};
    return true;
}

inline bool HitsOwnRect(const SceneObject& object, Vector2 local) {
    const Vector2 size = object.Size();
    return std::fabs(local.X) <= size.X * 0.5f && std::fabs(local.Y) <= size.Y * 0.5f && TakesHits(object) &&
           CanvasGroup::EffectiveBlocksPointer(object);
}

// The children of an object, given the point in the object's own space. The point is taken into
// each child's space on the way down, so no world transform is rebuilt per object. Children are
// tried last first: they are drawn over earlier siblings and their parent. A child without
// children of its own is tested here rather than through another call, since most are leaves.
SceneObject* HitTestChildren(const SceneObject& object, Vector2 point) {
    const std::size_t children = object.ChildCount();
    // Objects live apart on the heap and the walk is one long pointer chase; ask for the next few
    // children ahead of time so their loads overlap.
    constexpr std::size_t Ahead = 4;
    for (std::size_t i = children; i-- > 0 && i + Ahead >= children;) {
        Prefetch(object.Child(i));
    }
    for (std::size_t i = children; i-- > 0;) {
        if (i >= Ahead) {
            Prefetch(object.Child(i - Ahead));
        }
        SceneObject& child = object.Child(i);
        Vector2 local;
        if (!child.IsShown() || child.IsPendingDestroy() || !ToLocal(child, point, local)) {
            continue;
        }
        if (child.ChildCount() > 0) {
            if (SceneObject* hit = HitTestChildren(child, local)) {
                return hit;
            }
        }
        if (HitsOwnRect(child, local)) {
            return &child;
        }
    }
    return nullptr;
}

SceneObject* HitTestSubtree(SceneObject& root, Vector2 point) {
    Vector2 local;
    if (!root.IsShown() || root.IsPendingDestroy() || !ToLocal(root, point, local)) {
        return nullptr;
    }
    if (SceneObject* hit = HitTestChildren(root, local)) {
        return hit;
    }
    return HitsOwnRect(root, local) ? &root : nullptr;
}

// A cast from a component to one of the receiver interfaces crosses the class's hierarchy, a
// walk of its whole description each time. Its answer (where in the object the interface lies, or
// that the class has none) is the same for every component of one class, so it is worked out once
// per class (main thread only, as all input is).
template <class Receiver>
Receiver* AsReceiver(Component& component) {
    static constexpr std::ptrdiff_t None = PTRDIFF_MIN;
    static std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
    const std::type_info* type = &typeid(component);
    char* const at = reinterpret_cast<char*>(&component);
    auto found = offsets.find(type);
    if (found == offsets.end()) {
        auto* receiver = dynamic_cast<Receiver*>(&component);
        found = offsets.emplace(type, receiver ? reinterpret_cast<char*>(receiver) - at : None).first;
    }
    return found->second == None ? nullptr : std::launder(reinterpret_cast<Receiver*>(at + found->second));
}

template <class Receiver>
Component* FindReceiver(SceneObject* hit) {
    for (SceneObject* object = hit; object; object = object->Parent()) {
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component& component = object->ComponentAt(i);
            if (component.IsCreated() && component.IsActiveAndEnabled() && AsReceiver<Receiver>(component)) {
                return &component;
            }
        }
    }
    return nullptr;
}

template <class Receiver, class Call>
void Deliver(const Ref<Component>& target, const char* what, Call&& call) {
    Component* component = target.Get();
    if (!component) {
        return;
    }
    Receiver* receiver = AsReceiver<Receiver>(*component);
    if (!receiver) {
        return;
    }
    GuardedCall([&] { return component->ClassName() + " on '" + component->Owner().Path() + "' " + what; },
                [&] { call(*receiver); });
}

}  // namespace

struct UiEventSystem::State {
    struct Press {
        Vector2 PressPosition{};
        Vector2 LastPosition{};
        Ref<SceneObject> PressObject;
        Ref<Component> DownReceiver;
        Ref<Component> DragReceiver;
        Ref<Component> UpReceiver;
        Ref<Component> ClickReceiver;
        bool Dragging = false;
    };

    mutable std::mutex Mutex;
    std::vector<QueuedInput> Queue;
    // Swapped with the queue while delivering, so both keep their capacity between frames.
    std::vector<QueuedInput> Delivering;
    std::map<int, Press> Presses;
    bool Processing = false;
    std::uint64_t CancelCount = 0;
};

UiEventSystem::UiEventSystem(World& world) : world(world), state(std::make_unique<State>()) {
    // Room for a frame's input from the start, so the first press does not grow them.
    constexpr std::size_t FrameInput = 16;
    state->Queue.reserve(FrameInput);
    state->Delivering.reserve(FrameInput);
    frameSubscription = this->world.BeforeFrameAction.Subscribe([this] { ProcessQueued(); });
    pauseSubscription = this->world.PauseChangedAction.Subscribe([this](bool paused) {
        if (paused) {
            CancelAll();
        }
    });
    currentSystem = this;
}

UiEventSystem::~UiEventSystem() {
    if (currentSystem == this) {
        currentSystem = nullptr;
    }
}

SceneObject* PointerHit::Get() const {
    if (pending) {
        pending = false;
        const UiEventSystem* system = UiEventSystem::Current();
        object.Reset(system ? system->HitTest(at) : nullptr);
    }
    return object.Get();
}

UiEventSystem* UiEventSystem::Current() {
    if (!currentSystem || !World::Exists() || &World::Current() != &currentSystem->world) {
        return nullptr;
    }
    return currentSystem;
}

void UiEventSystem::Queue(InputKind kind, int pointerId, Vector2 position) {
    std::lock_guard lock(state->Mutex);
    state->Queue.push_back(QueuedInput{static_cast<int>(kind), pointerId, position});
}

void UiEventSystem::PointerDown(int pointerId, Vector2 position) { Queue(InputKind::Down, pointerId, position); }
void UiEventSystem::PointerMove(int pointerId, Vector2 position) { Queue(InputKind::Move, pointerId, position); }
void UiEventSystem::PointerUp(int pointerId, Vector2 position) { Queue(InputKind::Up, pointerId, position); }
void UiEventSystem::PointerCancel(int pointerId) { Queue(InputKind::Cancel, pointerId, {}); }
void UiEventSystem::Back() { Queue(InputKind::Back, 0, {}); }

void UiEventSystem::ProcessQueued() {
    if (state->Processing) {
        return;  // asked from a receiver while delivering: the batch under way goes on
    }
    {
        std::lock_guard lock(state->Mutex);
        if (state->Queue.empty()) {
            return;
        }
        state->Delivering.swap(state->Queue);
    }
    // Input queued while this batch is delivered (by a receiver, or another thread) waits for
    // the next frame, so a receiver that queues input cannot keep a frame from ending. A
    // CancelAll from a receiver drops the rest of this batch too.
    struct Processing {
        Engine::UiEventSystem::State& State;
        explicit Processing(Engine::UiEventSystem::State& s) : State(s) { State.Processing = true; }
        ~Processing() {
            State.Processing = false;
            State.Delivering.clear();
        }
    } processing(*state);
    const std::uint64_t cancels = state->CancelCount;
    for (std::size_t i = 0; i < state->Delivering.size() && state->CancelCount == cancels; ++i) {
        const QueuedInput input = state->Delivering[i];
        Handle(static_cast<InputKind>(input.Kind), input.PointerId, input.Position);
    }
}

void UiEventSystem::Handle(InputKind kind, int pointerId, Vector2 position) {
    switch (kind) {
        case InputKind::Down:
            BeginPress(pointerId, position);
            break;
        case InputKind::Move:
            MovePress(pointerId, position);
            break;
        case InputKind::Up:
            MovePress(pointerId, position);
            EndPress(pointerId, position, false);
            break;
        case InputKind::Cancel:
            EndPress(pointerId, position, true);
            break;
        case InputKind::Back: BackButton::Press(); break;
    }
}

void UiEventSystem::CancelAll() {
    {
        std::lock_guard lock(state->Mutex);
        state->Queue.clear();
    }
    ++state->CancelCount;
    // Ending a press calls receivers, which may start or end presses; take one at a time.
    while (!state->Presses.empty()) {
        EndPress(state->Presses.begin()->first, {}, true);
    }
}

SceneObject* UiEventSystem::HitTest(Vector2 position) const {
    const std::vector<Scene*>& scenes = Canvas::ScenesInDrawOrder(world);
    for (std::size_t s = scenes.size(); s-- > 0;) {
        const Scene& scene = *scenes[s];
        for (std::size_t r = scene.RootCount(); r-- > 0;) {
            if (SceneObject* hit = HitTestSubtree(scene.Root(r), position)) {
                return hit;
            }
        }
    }
    return nullptr;
}

std::size_t UiEventSystem::ActivePressCount() const { return state->Presses.size(); }

bool UiEventSystem::IsPressed(int pointerId) const { return state->Presses.count(pointerId) > 0; }

void UiEventSystem::BeginPress(int pointerId, Vector2 position) {
    if (state->Presses.count(pointerId) > 0) {
        // The up of the earlier press was lost; end it before this one begins.
        EndPress(pointerId, {}, true);
    }
    SceneObject* hit = HitTest(position);
    State::Press press;
    press.PressPosition = position;
    press.LastPosition = position;
    press.PressObject.Reset(hit);
    press.DownReceiver.Reset(FindReceiver<IPointerDownReceiver>(hit));
    press.DragReceiver.Reset(FindReceiver<IDragReceiver>(hit));
    press.UpReceiver.Reset(FindReceiver<IPointerUpReceiver>(hit));
    press.ClickReceiver.Reset(FindReceiver<IPointerClickReceiver>(hit));
    state->Presses[pointerId] = press;

    PointerEventData data;
    data.PointerId = pointerId;
    data.Position = position;
    data.PressPosition = position;
    data.HitObject.Reset(hit);
    data.PressObject.Reset(hit);
    Deliver<IPointerDownReceiver>(press.DownReceiver, "on pointer down",
                                  [&](IPointerDownReceiver& receiver) { receiver.OnPointerDown(data); });
}

void UiEventSystem::MovePress(int pointerId, Vector2 position) {
    auto found = state->Presses.find(pointerId);
    if (found == state->Presses.end()) {
        return;
    }
    State::Press& press = found->second;
    const Vector2 delta = position - press.LastPosition;
    if (delta.X == 0.0f && delta.Y == 0.0f) {
        return;
    }
    press.LastPosition = position;
    if (!press.Dragging) {
        const Vector2 fromPress = position - press.PressPosition;
        if (std::sqrt(fromPress.X * fromPress.X + fromPress.Y * fromPress.Y) <= DragThreshold) {
            return;
        }
        press.Dragging = true;
    }
    // Copies: the receiver may end this press (and so erase it) while it runs.
    const Ref<Component> receiver = press.DragReceiver;
    PointerEventData data;
    data.PointerId = pointerId;
    data.Position = position;
    data.PressPosition = press.PressPosition;
    data.PressObject = press.PressObject;
    data.HitObject.LookUpWhenAsked(position);
    data.Delta = delta;
    data.Dragging = true;
    Component* component = receiver.Get();
    if (component && component->IsActiveAndEnabled()) {
        Deliver<IDragReceiver>(receiver, "on drag", [&](IDragReceiver& target) { target.OnDrag(data); });
    }
}

void UiEventSystem::EndPress(int pointerId, Vector2 position, bool cancelled) {
    auto found = state->Presses.find(pointerId);
    if (found == state->Presses.end()) {
        return;
    }
    const State::Press press = found->second;
    state->Presses.erase(found);
    if (cancelled) {
        position = press.LastPosition;
    }
    SceneObject* hit = HitTest(position);
    PointerEventData data;
    data.PointerId = pointerId;
    data.Position = position;
    data.PressPosition = press.PressPosition;
    data.PressObject = press.PressObject;
    data.HitObject.Reset(hit);
    data.Dragging = press.Dragging;
    // Whether this release is over the press's click receiver is decided by what lies under the
    // pointer at the release, before the up's receiver changes anything.
    const bool clicks =
        !cancelled && press.ClickReceiver && FindReceiver<IPointerClickReceiver>(hit) == press.ClickReceiver.Get();
    Deliver<IPointerUpReceiver>(press.UpReceiver, "on pointer up",
                                [&](IPointerUpReceiver& receiver) { receiver.OnPointerUp(data); });
    Component* clickReceiver = press.ClickReceiver.Get();
    if (clicks && clickReceiver && clickReceiver->IsActiveAndEnabled()) {
        Deliver<IPointerClickReceiver>(press.ClickReceiver, "on pointer click",
                                       [&](IPointerClickReceiver& receiver) { receiver.OnPointerClick(data); });
    }
}

}  // namespace Engine
