/*
 * Holds the loaded scenes and runs the game frame by frame. Step is the centre: it runs posted
 * work, takes in due scene loads, gives waiting components their first-frame call, calls the
 * every-frame ones, then frees what was scheduled for destruction and closes the gaps in its
 * lists. Direct and asynchronous loads both end in AdoptScene, which checks the wiring before it
 * changes anything. Components sit in firstFrame and everyFrame at an index they remember, so a
 * freed one just leaves a null slot. Other threads hand in work through posted and wakeHook, both
 * guarded by postedMutex.
 */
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
    kept = std::make_unique<Scene>("KeptAcrossLoads");
    kept->world = this;
    storage = std::make_unique<Scene>("OutOfPlay");
    storage->world = this;
    // Until a scene is loaded the world has an untitled scene, which counts as no scene.
    auto untitled = std::make_unique<Scene>("");
    untitled->world = this;
    active = untitled.get();
    scenes.push_back(std::move(untitled));
    RefreshDrawOrder();
}

// Scenes come in load order, with the kept scene last. The list holds raw pointers into scenes, so
// it has to be rebuilt after each change there.
void World::RefreshDrawOrder() {
    drawOrder.clear();
    for (const auto& scene : scenes) {
        drawOrder.push_back(scene.get());
    }
    if (kept) {
        drawOrder.push_back(kept.get());
    }
}

World::~World() {
    // Destruction calls for everything still alive, then free it while the world still exists.
    quitting = true;
    for (auto& scene : scenes) {
        scene->DestroyAllImmediate();
    }
    kept->DestroyAllImmediate();
    storage->DestroyAllImmediate();
    scenes.clear();
    kept.reset();
    storage.reset();
    drawOrder.clear();
    // Cleared last, because destruction calls above may still use World::Current.
    current = nullptr;
}

World& World::Current() {
    assert(current && "no world exists");
    return *current;
}

bool World::Exists() { return current != nullptr; }

std::vector<Scene*> World::Scenes() const {
    std::vector<Scene*> list;
    for (const auto& scene : scenes) {
        list.push_back(scene.get());
    }
    return list;
}

void World::SetActiveScene(Scene& scene) {
    if (&scene == active) {
        return;
    }
    Scene* previous = active;
    // The new scene is in place before the event is raised, so listeners that ask the world
    // already see it.
    active = &scene;
    ActiveSceneChangedAction.Raise(previous, active);
}

std::string World::SceneNameOf(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes.size())) {
        throw std::out_of_range("No scene at build index " + std::to_string(buildIndex) + " (the build has " +
                                std::to_string(buildScenes.size()) + " scenes)");
    }
    return buildScenes[static_cast<std::size_t>(buildIndex)];
}

std::unique_ptr<Scene> World::ReadScene(const std::string& name) {
    if (!sceneReader) {
        throw std::runtime_error("Cannot load scene '" + name + "': no scene reader is set");
    }
    std::unique_ptr<Scene> scene = sceneReader(name);
    if (!scene) {
        throw std::runtime_error("Cannot load scene '" + name + "': the scene reader found no such scene");
    }
    // The loop does not stop at a match: a name listed at positions 0 and 2 gets build index 2. A
    // scene outside the list keeps the index it came with.
    for (std::size_t i = 0; i < buildScenes.size(); ++i) {
        if (buildScenes[i] == name) {
            scene->buildIndex = static_cast<int>(i);
        }
    }
    return scene;
}

Scene& World::LoadScene(const std::string& name, LoadSceneMode mode) {
    return AdoptScene(ReadScene(name), mode);
}

Scene& World::LoadScene(int buildIndex, LoadSceneMode mode) { return LoadScene(SceneNameOf(buildIndex), mode); }

// Reading and checking happen right here, within the call; just the adoption waits for a later
// frame. A failure is logged and recorded in the handle instead of being thrown.
std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto handle = std::make_shared<AsyncSceneLoad>();
    try {
        std::unique_ptr<Scene> scene = ReadScene(name);
        // A scene that cannot be taken in fails here, through the handle, not in a later frame.
        CheckWiring(*scene);
        handle->progress = 0.9f;
        // FrameCount goes up at the end of Step. A load asked for during frame 10 is therefore
        // ready at 11, the next Step; one asked for between steps, with the count already 11, is
        // ready at 12 and lets one whole frame pass first.
        pendingLoads.push_back(PendingLoad{handle, std::move(scene), mode, time.FrameCount + 1});
    } catch (const std::exception& error) {
        Log::Error(std::string("Asynchronous load of scene '") + name + "' failed: " + error.what());
        handle->failed = true;
        handle->done = true;
        handle->progress = 1.0f;
        // Reported on a later frame too, as a success would be.
        pendingLoads.push_back(PendingLoad{handle, nullptr, mode, time.FrameCount + 1});
    }
    return handle;
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    try {
        return LoadSceneAsync(SceneNameOf(buildIndex), mode);
    } catch (const std::out_of_range& error) {
        Log::Error(error.what());
        auto handle = std::make_shared<AsyncSceneLoad>();
        handle->failed = handle->done = true;
        handle->progress = 1.0f;
        return handle;
    }
}

Scene& World::AdoptScene(std::unique_ptr<Scene> scene, LoadSceneMode mode) {
    // Before anything changes: a scene that lacks a wire is refused whole, with the world as it was.
    CheckWiring(*scene);
    Scene& adopted = *scene;
    if (mode == LoadSceneMode::Single) {
        // The old scenes go first: their components are destroyed before the new ones are created.
        std::vector<std::unique_ptr<Scene>> old = std::move(scenes);
        scenes.clear();
        for (auto& oldScene : old) {
            oldScene->DestroyAllImmediate();
        }
        old.clear();
        RefreshDrawOrder();
        active = nullptr;
    }
    adopted.world = this;
    // The whole tree has to know its scene before the first creation call, since CreateObject
    // finds the scene of a new child through its parent.
    for (std::size_t i = 0; i < adopted.roots.size(); ++i) {
        adopted.roots[i]->SetSceneRecursive(adopted);
    }
    scenes.push_back(std::move(scene));
    RefreshDrawOrder();
    NoteCanvasChanged();
    // Creation calls in file order: roots and their subtrees, parents first.
    const bool outerAdopt = !adopting;
    if (outerAdopt) {
        adopting = true;
        creationContentError.clear();
    }
    // The size is read again on each pass, so roots that a creation call adds to this scene are
    // visited too.
    for (std::size_t i = 0; i < adopted.roots.size(); ++i) {
        ComponentLifecycle::CreateSubtree(*adopted.roots[i]);
    }
    if (mode == LoadSceneMode::Single || active == nullptr) {
        Scene* previous = active;
        active = &adopted;
        // With a single load the previous scene is gone; listeners get none for it.
        ActiveSceneChangedAction.Raise(previous, active);
    }
    if (outerAdopt) {
        adopting = false;
        // Thrown only after every root was created and the active scene was set, so the scene
        // stays loaded when the caller gets this error.
        if (!creationContentError.empty()) {
            throw ContentError(std::exchange(creationContentError, {}));
        }
    }
    return adopted;
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    Scene& scene = parent ? parent->OwnerScene() : *active;
    return scene.CreateObject(std::move(name), parent);
}

void World::OnComponentCreated(Component& component) {
    // The stored index lets OnComponentFreed find the slot without a search. It must be updated
    // wherever an entry moves, as Step and CompactLists do.
    component.firstFrameIndex = firstFrame.size();
    firstFrame.push_back(&component);
    if (component.WantsEveryFrame()) {
        component.everyFrameIndex = everyFrame.size();
        everyFrame.push_back(&component);
    }
}

// Slots are set to null, not erased, because this can run while Step walks the lists by index. The
// hole counters tell the later compaction that there is work to do.
void World::OnComponentFreed(Component& component) {
    if (component.firstFrameIndex != Component::NotListed) {
        firstFrame[component.firstFrameIndex] = nullptr;
        component.firstFrameIndex = Component::NotListed;
        ++firstFrameHoles;
    }
    if (component.everyFrameIndex != Component::NotListed) {
        everyFrame[component.everyFrameIndex] = nullptr;
        component.everyFrameIndex = Component::NotListed;
        ++freedSinceCompact;
    }
}

// Keeps the first message of an adoption and returns true for that one alone; later messages, and
// those outside an adoption, return false and are left to the caller.
bool World::NoteCreationContentError(const std::string& message) {
    if (adopting && creationContentError.empty()) {
        creationContentError = message;
        return true;
    }
    return false;
}

void World::ScheduleDestroy(SceneObject& object) { destroyObjects.emplace_back(&object); }
void World::ScheduleDestroy(Component& component) { destroyComponents.emplace_back(&component); }
void World::ScheduleRecycle(SceneObject& object, Component& keeper) {
    recycle.push_back(Recycled{Ref<SceneObject>(&object), Ref<Component>(&keeper)});
}

void World::PostToMainThread(std::function<void()> work) {
    std::lock_guard lock(postedMutex);
    posted.push_back(std::move(work));
    // The hook runs with postedMutex held. SetWakeHook takes the same lock, so once it returns, no
    // other thread is still inside the old hook.
    if (wakeHook) {
        wakeHook();
    }
}

void World::WakeMainThread() {
    std::lock_guard lock(postedMutex);
    if (wakeHook) {
        wakeHook();
    }
}

void World::SetWakeHook(std::function<void()> hook) {
    std::lock_guard lock(postedMutex);
    wakeHook = std::move(hook);
}

// Seconds until a frame is needed: 0 when work is already waiting, otherwise the smallest answer
// among the running every-frame components, or NeverDue without any. Negative answers count as 0,
// so 0.5 and -0.2 give 0, which also ends the search.
double World::NextFrameDue() const {
    {
        std::lock_guard lock(postedMutex);
        if (!posted.empty()) {
            return 0.0;
        }
    }
    if (!pendingLoads.empty() || !destroyObjects.empty() || !destroyComponents.empty()) {
        return 0.0;
    }
    // Components made or shown since the last frame looked may be ready for their first frame.
    if (firstFrameChecked < firstFrame.size() || activity != firstFrameActivity) {
        return 0.0;
    }
    double due = Component::NeverDue;
    for (Component* component : everyFrame) {
        if (component && component->started && component->enabled && component->owner->IsShown()) {
            due = std::min(due, std::max(component->NextFrameDue(), 0.0));
            if (due == 0.0) {
                break;
            }
        }
    }
    return due;
}

// The list is swapped out under the lock and run without it. Work can thus post more work without
// blocking on the mutex, and the new items wait for the next frame.
void World::RunPostedWork() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex);
        if (posted.empty()) {
            return;
        }
        work.swap(posted);
    }
    for (auto& item : work) {
        GuardedCall("posted work", item);
    }
}

void World::RunPendingLoads() {
    if (pendingLoads.empty()) {
        return;
    }
    // Due loads leave pendingLoads before any is adopted, because creation calls and completion
    // listeners may start further loads and change that list.
    std::vector<PendingLoad> due;
    for (auto it = pendingLoads.begin(); it != pendingLoads.end();) {
        if (it->ReadyFrame <= time.FrameCount) {
            due.push_back(std::move(*it));
            it = pendingLoads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& load : due) {
        // A failed load has no scene and comes through here just to raise CompletedAction.
        if (load.Scene) {
            load.Handle->scene = &AdoptScene(std::move(load.Scene), load.Mode);
        }
        load.Handle->progress = 1.0f;
        load.Handle->done = true;
        load.Handle->CompletedAction.Raise(*load.Handle);
    }
}

void World::Step(float unscaledDeltaTime) {
    if (unscaledDeltaTime < 0.0f) {
        unscaledDeltaTime = 0.0f;
    }
    if (paused) {
        // In the background: the frame passes, nothing of the game runs (no refill, no timer, no
        // posted work); its time is what the resume pays when no clock measures the time away.
        if (!awayClock) {
            awayCounted += unscaledDeltaTime;
        }
        // Frames are counted while paused, but pending loads are not looked at, so those that
        // became ready meanwhile are taken in on the first Step after the resume.
        ++time.FrameCount;
        return;
    }
    time.UnscaledDeltaTime = unscaledDeltaTime;
    time.DeltaTime = unscaledDeltaTime * time.TimeScale;
    time.UnscaledTime += unscaledDeltaTime;
    time.Time += time.DeltaTime;

    RunPostedWork();
    RunPendingLoads();
    BeforeFrameAction.Raise();

    // First-frame calls; components not yet shown and enabled wait for a later frame. The ones
    // found waiting before are looked at again only once something was shown or enabled since.
    const std::size_t firstCount = firstFrame.size();
    // With 3 of 5 entries already checked and activity unchanged, the loop starts at entry 3;
    // after any change it starts at 0 again.
    const std::size_t firstFrom = activity == firstFrameActivity ? firstFrameChecked : 0;
    firstFrameActivity = activity;  // a change made by a first-frame call counts for the next frame
    for (std::size_t i = firstFrom; i < firstCount; ++i) {
        Component* component = firstFrame[i];
        if (component && component->IsActiveAndEnabled()) {
            // The slot is given up before the call. If OnFirstFrame leads to the component being
            // freed, OnComponentFreed finds NotListed and does not count the same hole twice.
            firstFrame[i] = nullptr;
            ++firstFrameHoles;
            component->firstFrameIndex = Component::NotListed;
            component->started = true;
            GuardedCall([&] { return component->ClassName() + " on '" + component->Owner().Path() + "' on first frame"; },
                        [&] { component->OnFirstFrame(); });
        }
    }
    if (firstFrameHoles == 0) {
        firstFrameChecked = firstCount;
    } else {
        // Closes the holes, keeps the order and works out how many surviving entries were already
        // looked at. With firstCount 4, slots 0 and 2 empty and a new entry in slot 4, the old
        // entries 1 and 3 move to 0 and 1, the new one to 2, and firstFrameChecked becomes 2, so
        // the next frame starts with the new one.
        std::size_t kept = 0;
        std::size_t keptChecked = 0;
        for (std::size_t i = 0; i < firstFrame.size(); ++i) {
            if (Component* component = firstFrame[i]) {
                component->firstFrameIndex = kept;
                firstFrame[kept++] = component;
                if (i < firstCount) {
                    keptChecked = kept;
                }
            }
        }
        firstFrame.resize(kept);
        firstFrameChecked = keptChecked;
        firstFrameHoles = 0;
    }

    // A component whose first-frame call was made above can get its every-frame call in this same
    // Step. Entries added during the loop lie beyond everyCount and wait.
    const std::size_t everyCount = everyFrame.size();
    for (std::size_t i = 0; i < everyCount; ++i) {
        Component* component = everyFrame[i];
        if (component && component->started && component->enabled && component->owner->IsShown()) {
            GuardedCall([&] { return component->ClassName() + " on '" + component->Owner().Path() + "' every frame"; },
                        [&] { component->OnEveryFrame(); });
        }
    }

    // Frees come after the calls so that objects scheduled during the frame last until its end;
    // compaction follows because the frees leave new holes.
    FlushDestroyed();
    CompactLists();
    ++time.FrameCount;
    AfterFrameAction.Raise();
}

void World::StepFrames(int frames, float frameTime) {
    for (int i = 0; i < frames; ++i) {
        Step(frameTime);
    }
}

void World::FlushDestroyed() {
    // Destruction calls may destroy more; keep going until nothing is left.
    while (!destroyObjects.empty() || !destroyComponents.empty() || !recycle.empty()) {
        // Each list is moved out before it is walked, since a destruction call may add to it; such
        // additions are handled in the next pass. The Ref gives null for something already freed,
        // for example a component that went with its object.
        std::vector<Ref<Component>> components = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& ref : components) {
            if (Component* component = ref.Get()) {
                ComponentLifecycle::FreeNow(*component);
            }
        }
        std::vector<Ref<SceneObject>> objects = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& ref : objects) {
            if (SceneObject* object = ref.Get()) {
                ComponentLifecycle::FreeNow(*object);
            }
        }
        // After the frees, so what was destroyed inside a recycled tree is gone by now.
        recycling.swap(recycle);
        for (auto& entry : recycling) {
            if (SceneObject* object = entry.Object.Get()) {
                HandBack(*object, entry.Keeper.Get());
            }
        }
        recycling.clear();
    }
}

// Offers an object to its keeper for reuse and frees it if the keeper is gone, is itself being
// destroyed, is no ObjectKeeper or declines.
void World::HandBack(SceneObject& object, Component* keeperComponent) {
    ObjectKeeper* keeper = nullptr;
    if (keeperComponent && !keeperComponent->destroyed && !keeperComponent->pendingDestroy &&
        !keeperComponent->Owner().IsPendingDestroy()) {
        keeper = dynamic_cast<ObjectKeeper*>(keeperComponent);
    }
    // Stays false if WillKeep throws, so a failed question ends in the object being freed.
    bool keep = false;
    if (keeper) {
        GuardedCall([&] { return keeperComponent->ClassName() + " taking back '" + object.Path() + "'"; },
                    [&] { keep = keeper->WillKeep(object); });
    }
    if (!keep) {
        ComponentLifecycle::FreeNow(object);
        return;
    }
    // The object is made an ordinary live one again before Keep sees it. The Ref below is taken
    // after RenewIdentity and shows whether the object still exists once Keep is done.
    object.RenewIdentity();
    object.pendingDestroy = false;
    NoteCanvasChanged();
    Ref<SceneObject> kept(&object);
    const bool taken = GuardedCall([&] { return keeperComponent->ClassName() + " taking back '" + object.Path() + "'"; },
                                   [&] { keeper->Keep(object); });
    // A keeper that failed leaves nothing half put away in play: the object goes as it would have.
    if (SceneObject* left = kept.Get(); !taken && left) {
        ComponentLifecycle::FreeNow(*left);
    }
}

// Closes the null slots of everyFrame, keeping the call order. It moves entries, so it must not
// run while something walks that list by index.
void World::CompactLists() {
    if (freedSinceCompact == 0) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < everyFrame.size(); ++i) {
        if (Component* component = everyFrame[i]) {
            component->everyFrameIndex = kept;
            everyFrame[kept++] = component;
        }
    }
    everyFrame.resize(kept);
    freedSinceCompact = 0;
}

namespace {
template <class F>
void ForEachCreated(SceneObject& root, F&& call) {
    // The call may destroy the object being walked; the Ref then turns false and both loops end
    // before touching it again.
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
    awayClock = std::move(clock);
    // Readings of the new clock cannot be compared with those of the old one, so the mark starts
    // below any finite time and holds nothing back.
    paidUntil = -std::numeric_limits<double>::infinity();
}

void World::SetPaused(bool paused) {
    if (this->paused == paused) {
        return;
    }
    this->paused = paused;
    if (paused) {
        awayCounted = 0.0;
        if (awayClock) {
            // After a clock set back, the time away counts from the latest moment already paid.
            const double now = awayClock();
            // Pause at 100, resume with the clock set back to 40: away is -60, so nothing is paid
            // and paidUntil becomes 100. A second pause at 50 then counts from 100, and a resume
            // at 130 pays 30, not 80.
            pausedAt = std::isfinite(now) ? std::max(now, paidUntil) : paidUntil;
        }
    } else if (awayClock) {
        const double now = awayClock();
        const double away = now - pausedAt;
        // A clock set back pays nothing (and one that cannot be read pays nothing either).
        timeAway = std::isfinite(away) && away > 0.0 ? away : 0.0;
        paidUntil = std::max(paidUntil, pausedAt);
        if (std::isfinite(now)) {
            paidUntil = std::max(paidUntil, now);
        }
    } else {
        timeAway = awayCounted;
        awayCounted = 0.0;
    }
    // timeAway is settled by now, so listeners and the OnAppPause calls below can rely on it.
    // Objects in the storage scene are not told.
    PauseChangedAction.Raise(paused);
    std::vector<Scene*> all = Scenes();
    all.push_back(kept.get());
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

// Runs once, as the flag turns away later calls. All OnAppQuit calls come before the first
// destruction, so a component that saves its state can still reach the others. Hidden and disabled
// components are told too, unlike in SetPaused.
void World::Quit() {
    if (quitting) {
        return;
    }
    quitting = true;
    quitRequested = true;
    std::vector<Scene*> all = Scenes();
    all.push_back(kept.get());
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
    // Objects out of play get no OnAppQuit call, but they are destroyed here with the rest.
    storage->DestroyAllImmediate();
}

}  // namespace Engine
