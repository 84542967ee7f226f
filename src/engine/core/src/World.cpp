#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/core/ComponentLifecycle.h"
#include "engine/core/ContentError.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Wiring.h"

namespace Engine {
namespace {
World* current = nullptr;
}

World::World() {
    assert(current == nullptr && "only one world at a time");
    current = this;
    kept_ = std::make_unique<Scene>("KeptAcrossLoads");
    kept_->world_ = this;
    storage_ = std::make_unique<Scene>("OutOfPlay");
    storage_->world_ = this;
    // Until a scene is loaded the world has an untitled scene, which counts as no scene.
    auto untitled = std::make_unique<Scene>("");
    untitled->world_ = this;
    active_ = untitled.get();
    scenes_.push_back(std::move(untitled));
    RefreshDrawOrder();
}

void World::RefreshDrawOrder() {
    drawOrder_.clear();
    for (const auto& scene : scenes_) {
        drawOrder_.push_back(scene.get());
    }
    if (kept_) {
        drawOrder_.push_back(kept_.get());
    }
}

World::~World() {
    // Destruction calls for everything still alive, then free it while the world still exists.
    quitting_ = true;
    for (auto& scene : scenes_) {
        scene->DestroyAllImmediate();
    }
    kept_->DestroyAllImmediate();
    storage_->DestroyAllImmediate();
    scenes_.clear();
    kept_.reset();
    storage_.reset();
    drawOrder_.clear();
    current = nullptr;
}

World& World::Current() {
    assert(current && "no world exists");
    return *current;
}

bool World::Exists() { return current != nullptr; }

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> list;
    for (const auto& scene : scenes_) {
        list.push_back(scene.get());
    }
    return list;
}

void World::SetActiveScene(Scene& scene) {
    if (&scene == active_) {
        return;
    }
    Scene* previous = active_;
    active_ = &scene;
    ActiveSceneChangedAction.Raise(previous, active_);
}

std::string World::SceneNameOf(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        throw std::out_of_range("No scene at build index " + std::to_string(buildIndex) + " (the build has " +
                                std::to_string(buildScenes_.size()) + " scenes)");
    }
    return buildScenes_[static_cast<std::size_t>(buildIndex)];
}

std::unique_ptr<Scene> World::ReadScene(const std::string& name) {
    if (!sceneReader_) {
        throw std::runtime_error("Cannot load scene '" + name + "': no scene reader is set");
    }
    std::unique_ptr<Scene> scene = sceneReader_(name);
    if (!scene) {
        throw std::runtime_error("Cannot load scene '" + name + "': the scene reader found no such scene");
    }
    for (std::size_t i = 0; i < buildScenes_.size(); ++i) {
        if (buildScenes_[i] == name) {
            scene->buildIndex_ = static_cast<int>(i);
        }
    }
    return scene;
}

Scene& World::LoadScene(const std::string& name, LoadSceneMode mode) {
    return AdoptScene(ReadScene(name), mode);
}

Scene& World::LoadScene(int buildIndex, LoadSceneMode mode) { return LoadScene(SceneNameOf(buildIndex), mode); }

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto handle = std::make_shared<AsyncSceneLoad>();
    try {
        std::unique_ptr<Scene> scene = ReadScene(name);
        // A scene that cannot be taken in fails here, through the handle, not in a later frame.
        CheckWiring(*scene);
        handle->progress_ = 0.9f;
        pendingLoads_.push_back(PendingLoad{handle, std::move(scene), mode, time_.frameCount + 1});
    } catch (const std::exception& error) {
        Log::Error(std::string("Asynchronous load of scene '") + name + "' failed: " + error.what());
        handle->failed_ = true;
        handle->done_ = true;
        handle->progress_ = 1.0f;
        // Reported on a later frame too, as a success would be.
        pendingLoads_.push_back(PendingLoad{handle, nullptr, mode, time_.frameCount + 1});
    }
    return handle;
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    try {
        return LoadSceneAsync(SceneNameOf(buildIndex), mode);
    } catch (const std::out_of_range& error) {
        Log::Error(error.what());
        auto handle = std::make_shared<AsyncSceneLoad>();
        handle->failed_ = handle->done_ = true;
        handle->progress_ = 1.0f;
        return handle;
    }
}

Scene& World::AdoptScene(std::unique_ptr<Scene> scene, LoadSceneMode mode) {
    // Before anything changes: a scene that lacks a wire is refused whole, with the world as it was.
    CheckWiring(*scene);
    Scene& adopted = *scene;
    if (mode == LoadSceneMode::Single) {
        // The old scenes go first: their components are destroyed before the new ones are created.
        std::vector<std::unique_ptr<Scene>> old = std::move(scenes_);
        scenes_.clear();
        for (auto& oldScene : old) {
            oldScene->DestroyAllImmediate();
        }
        old.clear();
        RefreshDrawOrder();
        active_ = nullptr;
    }
    adopted.world_ = this;
    for (std::size_t i = 0; i < adopted.roots_.size(); ++i) {
        adopted.roots_[i]->SetSceneRecursive(adopted);
    }
    scenes_.push_back(std::move(scene));
    RefreshDrawOrder();
    NoteCanvasChanged();
    // Creation calls in file order: roots and their subtrees, parents first.
    const bool outerAdopt = !adopting_;
    if (outerAdopt) {
        adopting_ = true;
        creationContentError_.clear();
    }
    for (std::size_t i = 0; i < adopted.roots_.size(); ++i) {
        ComponentLifecycle::CreateSubtree(*adopted.roots_[i]);
    }
    if (mode == LoadSceneMode::Single || active_ == nullptr) {
        Scene* previous = active_;
        active_ = &adopted;
        // With a single load the previous scene is gone; listeners get none for it.
        ActiveSceneChangedAction.Raise(previous, active_);
    }
    if (outerAdopt) {
        adopting_ = false;
        if (!creationContentError_.empty()) {
            throw ContentError(std::exchange(creationContentError_, {}));
        }
    }
    return adopted;
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    Scene& scene = parent ? parent->OwnerScene() : *active_;
    return scene.CreateObject(std::move(name), parent);
}

void World::OnComponentCreated(Component& component) {
    component.firstFrameIndex_ = firstFrame_.size();
    firstFrame_.push_back(&component);
    if (component.WantsEveryFrame()) {
        component.everyFrameIndex_ = everyFrame_.size();
        everyFrame_.push_back(&component);
    }
}

void World::OnComponentFreed(Component& component) {
    if (component.firstFrameIndex_ != Component::NotListed) {
        firstFrame_[component.firstFrameIndex_] = nullptr;
        component.firstFrameIndex_ = Component::NotListed;
        ++firstFrameHoles_;
    }
    if (component.everyFrameIndex_ != Component::NotListed) {
        everyFrame_[component.everyFrameIndex_] = nullptr;
        component.everyFrameIndex_ = Component::NotListed;
        ++freedSinceCompact_;
    }
}

bool World::NoteCreationContentError(const std::string& message) {
    if (adopting_ && creationContentError_.empty()) {
        creationContentError_ = message;
        return true;
    }
    return false;
}

void World::ScheduleDestroy(SceneObject& object) { destroyObjects_.emplace_back(&object); }
void World::ScheduleDestroy(Component& component) { destroyComponents_.emplace_back(&component); }
void World::ScheduleRecycle(SceneObject& object, Component& keeper) {
    recycle_.push_back(Recycled{Ref<SceneObject>(&object), Ref<Component>(&keeper)});
}

void World::PostToMainThread(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
    if (wakeHook_) {
        wakeHook_();
    }
}

void World::WakeMainThread() {
    std::lock_guard lock(postedMutex_);
    if (wakeHook_) {
        wakeHook_();
    }
}

void World::SetWakeHook(std::function<void()> hook) {
    std::lock_guard lock(postedMutex_);
    wakeHook_ = std::move(hook);
}

double World::NextFrameDue() const {
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) {
            return 0.0;
        }
    }
    if (!pendingLoads_.empty() || !destroyObjects_.empty() || !destroyComponents_.empty()) {
        return 0.0;
    }
    // Components made or shown since the last frame looked may be ready for their first frame.
    if (firstFrameChecked_ < firstFrame_.size() || activity_ != firstFrameActivity_) {
        return 0.0;
    }
    double due = Component::NeverDue;
    for (Component* component : everyFrame_) {
        if (component && component->started_ && component->enabled_ && component->owner_->IsShown()) {
            due = std::min(due, std::max(component->NextFrameDue(), 0.0));
            if (due == 0.0) {
                break;
            }
        }
    }
    return due;
}

void World::RunPostedWork() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        if (posted_.empty()) {
            return;
        }
        work.swap(posted_);
    }
    for (auto& item : work) {
        GuardedCall("posted work", item);
    }
}

void World::RunPendingLoads() {
    if (pendingLoads_.empty()) {
        return;
    }
    std::vector<PendingLoad> due;
    for (auto it = pendingLoads_.begin(); it != pendingLoads_.end();) {
        if (it->readyFrame <= time_.frameCount) {
            due.push_back(std::move(*it));
            it = pendingLoads_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& load : due) {
        if (load.scene) {
            load.handle->scene_ = &AdoptScene(std::move(load.scene), load.mode);
        }
        load.handle->progress_ = 1.0f;
        load.handle->done_ = true;
        load.handle->CompletedAction.Raise(*load.handle);
    }
}

void World::Step(float unscaledDeltaTime) {
    if (unscaledDeltaTime < 0.0f) {
        unscaledDeltaTime = 0.0f;
    }
    if (paused_) {
        // In the background: the frame passes, nothing of the game runs (no refill, no timer, no
        // posted work); its time is what the resume pays when no clock measures the time away.
        if (!awayClock_) {
            awayCounted_ += unscaledDeltaTime;
        }
        ++time_.frameCount;
        return;
    }
    time_.unscaledDeltaTime = unscaledDeltaTime;
    time_.deltaTime = unscaledDeltaTime * time_.timeScale;
    time_.unscaledTime += unscaledDeltaTime;
    time_.time += time_.deltaTime;

    RunPostedWork();
    RunPendingLoads();
    BeforeFrameAction.Raise();

    // First-frame calls; components not yet shown and enabled wait for a later frame. The ones
    // found waiting before are looked at again only once something was shown or enabled since.
    const std::size_t firstCount = firstFrame_.size();
    const std::size_t firstFrom = activity_ == firstFrameActivity_ ? firstFrameChecked_ : 0;
    firstFrameActivity_ = activity_;  // a change made by a first-frame call counts for the next frame
    for (std::size_t i = firstFrom; i < firstCount; ++i) {
        Component* component = firstFrame_[i];
        if (component && component->IsActiveAndEnabled()) {
            firstFrame_[i] = nullptr;
            ++firstFrameHoles_;
            component->firstFrameIndex_ = Component::NotListed;
            component->started_ = true;
            GuardedCall([&] { return component->ClassName() + " on '" + component->Owner().Path() + "' on first frame"; },
                        [&] { component->OnFirstFrame(); });
        }
    }
    if (firstFrameHoles_ == 0) {
        firstFrameChecked_ = firstCount;
    } else {
        std::size_t kept = 0;
        std::size_t keptChecked = 0;
        for (std::size_t i = 0; i < firstFrame_.size(); ++i) {
            if (Component* component = firstFrame_[i]) {
                component->firstFrameIndex_ = kept;
                firstFrame_[kept++] = component;
                if (i < firstCount) {
                    keptChecked = kept;
                }
            }
        }
        firstFrame_.resize(kept);
        firstFrameChecked_ = keptChecked;
        firstFrameHoles_ = 0;
    }

    const std::size_t everyCount = everyFrame_.size();
    for (std::size_t i = 0; i < everyCount; ++i) {
        Component* component = everyFrame_[i];
        if (component && component->started_ && component->enabled_ && component->owner_->IsShown()) {
            GuardedCall([&] { return component->ClassName() + " on '" + component->Owner().Path() + "' every frame"; },
                        [&] { component->OnEveryFrame(); });
        }
    }

    FlushDestroyed();
    CompactLists();
    ++time_.frameCount;
    AfterFrameAction.Raise();
}

void World::StepFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) {
        Step(frameTime);
    }
}

void World::FlushDestroyed() {
    // Destruction calls may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty() || !recycle_.empty()) {
        std::vector<Ref<Component>> components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            if (Component* component = ref.Get()) {
                ComponentLifecycle::FreeNow(*component);
            }
        }
        std::vector<Ref<SceneObject>> objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects) {
            if (SceneObject* object = ref.Get()) {
                ComponentLifecycle::FreeNow(*object);
            }
        }
        // After the frees, so what was destroyed inside a recycled tree is gone by now.
        recycling_.swap(recycle_);
        for (auto& entry : recycling_) {
            if (SceneObject* object = entry.object.Get()) {
                HandBack(*object, entry.keeper.Get());
            }
        }
        recycling_.clear();
    }
}

void World::HandBack(SceneObject& object, Component* keeperComponent) {
    ObjectKeeper* keeper = nullptr;
    if (keeperComponent && !keeperComponent->destroyed_ && !keeperComponent->pendingDestroy_ &&
        !keeperComponent->Owner().IsPendingDestroy()) {
        keeper = dynamic_cast<ObjectKeeper*>(keeperComponent);
    }
    bool keep = false;
    if (keeper) {
        GuardedCall([&] { return keeperComponent->ClassName() + " taking back '" + object.Path() + "'"; },
                    [&] { keep = keeper->WillKeep(object); });
    }
    if (!keep) {
        ComponentLifecycle::FreeNow(object);
        return;
    }
    object.RenewIdentity();
    object.pendingDestroy_ = false;
    NoteCanvasChanged();
    Ref<SceneObject> kept(&object);
    const bool taken = GuardedCall([&] { return keeperComponent->ClassName() + " taking back '" + object.Path() + "'"; },
                                   [&] { keeper->Keep(object); });
    // A keeper that failed leaves nothing half put away in play: the object goes as it would have.
    if (SceneObject* left = kept.Get(); !taken && left) {
        ComponentLifecycle::FreeNow(*left);
    }
}

void World::CompactLists() {
    if (freedSinceCompact_ == 0) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < everyFrame_.size(); ++i) {
        if (Component* component = everyFrame_[i]) {
            component->everyFrameIndex_ = kept;
            everyFrame_[kept++] = component;
        }
    }
    everyFrame_.resize(kept);
    freedSinceCompact_ = 0;
}

namespace {
template <class F>
void ForEachCreated(SceneObject& root, F&& call) {
    Ref<SceneObject> alive(&root);
    for (std::size_t i = 0; alive && i < root.ComponentCount(); ++i) {
        Component& component = root.ComponentAt(i);
        if (component.IsCreated()) {
            call(component);
        }
    }
    for (std::size_t i = 0; alive && i < root.ChildCount(); ++i) {
        ForEachCreated(root.Child(i), call);
    }
}
}  // namespace

void ComponentLifecycle::Pause(Component& component, bool paused) { component.OnAppPause(paused); }
void ComponentLifecycle::Quit(Component& component) { component.OnAppQuit(); }

void World::SetAwayClock(std::function<double()> clock) {
    awayClock_ = std::move(clock);
    paidUntil_ = -std::numeric_limits<double>::infinity();
}

void World::SetPaused(bool paused) {
    if (paused_ == paused) {
        return;
    }
    paused_ = paused;
    if (paused) {
        awayCounted_ = 0.0;
        if (awayClock_) {
            // After a clock set back, the time away counts from the latest moment already paid.
            const double now = awayClock_();
            pausedAt_ = std::isfinite(now) ? std::max(now, paidUntil_) : paidUntil_;
        }
    } else if (awayClock_) {
        const double now = awayClock_();
        const double away = now - pausedAt_;
        // A clock set back pays nothing (and one that cannot be read pays nothing either).
        timeAway_ = std::isfinite(away) && away > 0.0 ? away : 0.0;
        paidUntil_ = std::max(paidUntil_, pausedAt_);
        if (std::isfinite(now)) {
            paidUntil_ = std::max(paidUntil_, now);
        }
    } else {
        timeAway_ = awayCounted_;
        awayCounted_ = 0.0;
    }
    PauseChangedAction.Raise(paused);
    std::vector<Scene*> all = Scenes();
    all.push_back(kept_.get());
    for (Scene* scene : all) {
        for (SceneObject* root : scene->RootObjects()) {
            ForEachCreated(*root, [&](Component& component) {
                if (component.IsActiveAndEnabled()) {
                    GuardedCall([&] { return component.ClassName() + " on '" + component.Owner().Path() + "' when paused"; },
                                [&] { ComponentLifecycle::Pause(component, paused); });
                }
            });
        }
    }
}

void World::Quit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    quitRequested_ = true;
    std::vector<Scene*> all = Scenes();
    all.push_back(kept_.get());
    for (Scene* scene : all) {
        for (SceneObject* root : scene->RootObjects()) {
            ForEachCreated(*root, [&](Component& component) {
                GuardedCall([&] { return component.ClassName() + " on '" + component.Owner().Path() + "' when quitting"; },
                            [&] { ComponentLifecycle::Quit(component); });
            });
        }
    }
    for (Scene* scene : all) {
        scene->DestroyAllImmediate();
    }
    storage_->DestroyAllImmediate();
}

}  // namespace Engine
