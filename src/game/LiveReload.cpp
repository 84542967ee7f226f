#include "game/LiveReload.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Audio.h"
#include "engine/core/ContentError.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "progress/ProgressKeeper.h"

#include <map>

namespace {

constexpr float BannerHeight = 200.0f;

/// The files for the log: those still there (an editor's temporary that came and went is left
/// out), else all of them.
std::string Joined(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(Engine::Resources::Root() / file, error))) {
            text += (text.empty() ? "" : ", ") + file;
        }
    }
    if (text.empty()) {
        for (const std::string& file : files) {
            text += (text.empty() ? "" : ", ") + file;
        }
    }
    return text;
}

/// A field path as loaders name it ("mergeItemVariantDatas[0].value") as steps into a document,
/// after `first` when that is given; nothing when the text is no such path.
std::vector<Engine::JsonReader::Step> StepsOf(const std::string& field, const std::string& first) {
    std::vector<Engine::JsonReader::Step> steps;
    steps.reserve(field.size() + 1);  // never more steps than characters: no moves of a step
    if (!first.empty()) {
        steps.emplace_back(std::in_place_index<0>, first);
    }
    std::size_t at = 0;
    while (at < field.size()) {
        if (field[at] == '.') {
            ++at;
            continue;
        }
        if (field[at] == '[') {
            const std::size_t close = field.find(']', at);
            if (close == std::string::npos || close == at + 1) {
                return {};
            }
            std::size_t index = 0;
            for (std::size_t i = at + 1; i < close; ++i) {
                if (!std::isdigit(static_cast<unsigned char>(field[i])) || index > 1000000) {
                    return {};
                }
                index = index * 10 + static_cast<std::size_t>(field[i] - '0');
            }
            steps.emplace_back(std::in_place_index<1>, index);
            at = close + 1;
            continue;
        }
        std::size_t end = at;
        while (end < field.size() && (std::isalnum(static_cast<unsigned char>(field[end])) || field[end] == '_')) {
            ++end;
        }
        if (end == at) {
            return {};
        }
        steps.emplace_back(std::in_place_index<0>, field.substr(at, end - at));
        at = end;
    }
    return steps;
}

/// The line of a field named in a loader's message within the file's text, or 0.
std::size_t LineOfField(const std::filesystem::path& file, const std::string& what) {
    std::string field;
    if (const std::size_t quoted = what.find("field '"); quoted != std::string::npos) {
        const std::size_t start = quoted + 7;
        const std::size_t end = what.find('\'', start);
        if (end != std::string::npos) {
            field = what.substr(start, end - start);
        }
    } else if (const std::size_t colon = what.find(": "); colon != std::string::npos) {
        field = what.substr(0, colon);  // "entries[1].typeId: no item type 'x'"
    }
    if (field.empty()) {
        return 0;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // A data asset's fields sit under "fields"; other files' at the top.
    for (const char* first : {"fields", ""}) {
        const std::vector<Engine::JsonReader::Step> steps = StepsOf(field, first);
        const std::size_t leading = *first != '\0' ? 1 : 0;
        if (steps.size() > leading) {
            if (const std::size_t line = Engine::JsonReader::LineOf(content, steps)) {
                return line;
            }
        }
    }
    return 0;
}

/// The resources folder as the running game holds it, for the game's parts' content checks (the
/// checks `validate` runs): the folder's files and their JSON, the data assets and templates
/// through the cache, and every scene read on its own. Texts are not measured: the game has no
/// font of its own to measure with (`validate` measures them).
class LiveContentView final : public ContentView {
public:
    LiveContentView() {
        const std::filesystem::path& root = Engine::Resources::Root();
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const std::string relative = it->path().lexically_relative(root).generic_string();
            std::error_code kind;
            if (Engine::WatchedFolder::IsLeftover(relative) || !it->is_regular_file(kind)) {
                continue;
            }
            files.emplace(relative, it->path());
        }
        for (const auto& entry : files) {
            const std::string& relative = entry.first;
            if (!relative.ends_with(".json")) {
                continue;
            }
            try {
                json.emplace(relative, Engine::SceneFile::ReadJsonFile(entry.second));
            } catch (const std::exception&) {
                continue;  // the loaders say what is wrong with it
            }
            const auto without = [&](const std::string& ending) { return relative.substr(0, relative.size() - ending.size()); };
            try {
                if (relative.ends_with(".asset.json")) {
                    if (auto asset = Engine::Resources::LoadAsset(without(".asset.json"), typeid(Engine::Asset))) {
                        assets.emplace_back(relative, std::move(asset));
                    }
                } else if (relative.ends_with(".template.json")) {
                    if (Engine::SceneObject* root = Engine::Resources::LoadTemplate(without(".template.json"))) {
                        templates.emplace_back(relative, root);
                    }
                } else if (relative.ends_with(".scene.json") && relative.rfind("scenes/", 0) == 0) {
                    const std::string name = std::filesystem::path(without(".scene.json")).filename().string();
                    scenes.emplace_back(relative, Engine::SceneFile::Load(entry.second, name));
                }
            } catch (const std::exception&) {
                allScenesLoaded = allScenesLoaded && !relative.ends_with(".scene.json");
            }
        }
    }

    const std::map<std::string, std::filesystem::path>& Files() const override { return files; }
    const nlohmann::json* FileJson(const std::string& relative) const override {
        const auto found = json.find(relative);
        return found == json.end() ? nullptr : &found->second;
    }
    const LoadedAssets& Assets() const override { return assets; }
    std::vector<std::pair<std::string, Engine::SceneObject*>> Roots(bool withScenes, bool withTemplates) const override {
        std::vector<std::pair<std::string, Engine::SceneObject*>> roots;
        if (withScenes) {
            for (const auto& [file, scene] : scenes) {
                for (std::size_t i = 0; i < scene->RootCount(); ++i) {
                    roots.emplace_back(file, &scene->Root(i));
                }
            }
        }
        if (withTemplates) {
            roots.insert(roots.end(), templates.begin(), templates.end());
        }
        return roots;
    }
    bool AllScenesLoaded() const override { return allScenesLoaded; }
    TextSize MeasureText(const std::string&, float, float) const override { return {}; }

    /// Every fault the game's parts find.
    std::vector<ContentFault> Faults() const {
        std::vector<ContentFault> faults;
        for (const GamePart& part : GameParts::All()) {
            if (part.CheckContent) {
                for (ContentFault& fault : part.CheckContent(*this)) {
                    faults.push_back(std::move(fault));
                }
            }
        }
        return faults;
    }

private:
    std::map<std::string, std::filesystem::path> files;
    std::map<std::string, nlohmann::json> json;
    LoadedAssets assets;
    std::vector<std::pair<std::string, Engine::SceneObject*>> templates;
    std::vector<std::pair<std::string, std::unique_ptr<Engine::Scene>>> scenes;
    bool allScenesLoaded = true;
};

}  // namespace

std::string LiveReload::BannerFor(const std::string& message, const std::vector<std::string>& files) {
    const std::filesystem::path& root = Engine::Resources::Root();
    std::string text = message;
    // The loaders name files by their full path; the designer knows them by the folder's.
    const std::string prefix = root.string() + "/";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
        text.erase(at, prefix.size());
    }
    if (text.rfind("Resources: ", 0) == 0) {
        text.erase(0, 11);
    }
    // The file the message is about: the one it names first, else the batch's first.
    std::string file;
    std::size_t named = std::string::npos;
    for (const std::string& candidate : files) {
        const std::size_t at = text.find(candidate);
        if (at != std::string::npos && at < named) {
            named = at;
            file = candidate;
        }
    }
    if (file.empty()) {
        file = files.empty() ? std::string("content") : files.front();
    }
    std::string what = text;
    if (named == 0) {
        what = text.substr(file.size());
        if (what.rfind("': ", 0) == 0 || what.rfind("' ", 0) == 0) {
            what.erase(0, what.find(' ') + 1);
        } else if (what.rfind(": ", 0) == 0) {
            what.erase(0, 2);
        }
    } else if (named == 1 && text[0] == '\'') {
        what = text.substr(file.size() + 2);
        what.erase(0, what.find_first_not_of(" :"));
    }
    // "(the resolved path): why": the path is the file's own, said already.
    if (what.rfind("(", 0) == 0) {
        if (const std::size_t close = what.find("): "); close != std::string::npos) {
            what.erase(0, close + 3);
        }
    }
    std::size_t line = 0;
    if (const std::size_t at = what.find("line "); at != std::string::npos) {
        std::size_t end = at + 5;
        while (end < what.size() && std::isdigit(static_cast<unsigned char>(what[end]))) {
            ++end;
        }
        if (end > at + 5) {
            line = static_cast<std::size_t>(std::stoull(what.substr(at + 5, end - at - 5)));
            std::size_t cut = end;
            if (what.compare(cut, 2, ", ") == 0) {
                cut += 2;
            }
            what.erase(at, cut - at);
        }
    }
    if (line == 0) {
        std::error_code error;
        const std::filesystem::path path = root / file;
        if (std::filesystem::is_regular_file(path, error)) {
            line = LineOfField(path, what);
        }
    }
    return file + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + what;
}

LiveReload& LiveReload::Start(Engine::World& world, std::unique_ptr<Engine::FolderWatcher> watcher,
                              Engine::WatchedFolder::Clock clock) {
    Engine::SceneObject& object = world.CreateObject("LiveReload");
    object.KeepAcrossLoads();
    object.AddComponent<Engine::Canvas>();
    LiveReload& live = *object.AddComponent<LiveReload>();
    live.watched.emplace(std::move(watcher), std::move(clock));
    live.MakeBanner();
    // The faults the content has as the game starts are not a change's: only new ones refuse it.
    live.knownFaults = LiveContentView().Faults();
    return live;
}

void LiveReload::MakeBanner() {
    Engine::World& world = Engine::World::Current();
    Engine::SceneObject& strip = world.CreateObject("Banner", &Owner());
    strip.SetLocalPosition({0.0f, Engine::Canvas::ReferenceHeight * 0.5f - BannerHeight * 0.5f, 0.0f});
    strip.SetSize({Engine::Canvas::ReferenceWidth, BannerHeight});
    auto* backing = strip.AddComponent<Engine::Image>();
    backing->SetTint({0.55f, 0.08f, 0.08f, 0.92f});
    // The game under it stays playable: the banner takes no taps.
    backing->SetTakesPointerHits(false);
    Engine::SceneObject& textObject = world.CreateObject("Text", &strip);
    textObject.SetSize({Engine::Canvas::ReferenceWidth - 60.0f, BannerHeight - 30.0f});
    auto* label = textObject.AddComponent<Engine::TextLabel>();
    label->SetFontSize(34.0f);
    label->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    label->SetWrap(true);
    label->SetHorizontalAlignment(Engine::HorizontalAlignment::Left);
    label->SetVerticalAlignment(Engine::VerticalAlignment::Middle);
    label->SetTakesPointerHits(false);
    strip.SetShown(false);
    banner = &strip;
    bannerLabel = label;
}

bool LiveReload::BannerShown() const {
    const Engine::SceneObject* strip = banner.Get();
    return strip && strip->IsShown();
}

void LiveReload::ShowBanner(const std::string& text) {
    bannerText = text;
    if (Engine::TextLabel* label = bannerLabel.Get()) {
        label->SetText(text);
    }
    if (Engine::SceneObject* strip = banner.Get()) {
        strip->SetShown(true);
    }
}

void LiveReload::HideBanner() {
    bannerText.clear();
    if (Engine::SceneObject* strip = banner.Get()) {
        strip->SetShown(false);
    }
}

double LiveReload::NextFrameDue() const {
    if (!watched) {
        return NeverDue;
    }
    const double due = watched->SecondsUntilDue();
    return due < 0.0 ? NeverDue : due;
}

void LiveReload::OnEveryFrame() {
    if (!watched) {
        return;
    }
    watched->Poll();
    for (const std::string& problem : watched->TakeProblems()) {
        Engine::Log::Warning("Live editing: " + problem);
    }
    if (waiting) {
        return;  // the scene is being read again; what changed meanwhile waits for the next batch
    }
    std::vector<std::string> batch = watched->TakeBatch();
    if (!batch.empty()) {
        Reload(batch);
    }
}

LiveReload::Outcome LiveReload::Fail(std::vector<std::string> files, const std::string& message) {
    // A file still being written reads as broken: when it changed again meanwhile, the next batch
    // reads it whole, and no banner flashes up for the half-written one.
    if (watched) {
        watched->Poll();
        if (watched->SecondsUntilDue() >= 0.0) {
            watched->PutBack(files);
            return Outcome::Retry;
        }
    }
    const std::string text = BannerFor(message, files);
    Engine::Log::Warning("Live editing: the change is not taken, the game goes on with the content it had: " + text);
    failed = std::move(files);
    ShowBanner(text);
    return Outcome::Failed;
}

LiveReload::Outcome LiveReload::Reload(const std::vector<std::string>& files) {
    if (waiting) {
        if (watched) {
            watched->PutBack(files);
        }
        return Outcome::Retry;
    }
    // The new change first: its fault is the one the banner names.
    std::vector<std::string> all = files;
    for (const std::string& file : failed) {
        if (std::find(all.begin(), all.end(), file) == all.end()) {
            all.push_back(file);
        }
    }
    if (all.empty()) {
        return Outcome::Nothing;
    }
    Engine::World& world = Engine::World::Current();
    Engine::Scene& scene = world.ActiveScene();
    ProgressKeeper* keeper = GameParts::FindInScene<ProgressKeeper>(scene, true);

    std::optional<Engine::ContentReload> reload;
    bool catalogued = false;
    std::vector<ContentFault> newFaults;
    try {
        // Something that is no file where a content file was (a folder, a link out of the folder)
        // is refused before anything is read.
        for (const std::string& file : all) {
            std::error_code error;
            const auto entry = std::filesystem::symlink_status(Engine::Resources::Root() / file, error);
            if (entry.type() == std::filesystem::file_type::directory && std::filesystem::path(file).extension().empty()) {
                continue;  // a folder made or moved in: its files come in the batch by name
            }
            (void)Engine::Resources::FileIsThere(file);
        }
        reload.emplace(Engine::ContentReload::Begin(all));
        catalogued = true;
        Engine::StartupHooks::RunCatalogues();
        // What `validate` would find wrong with the content as it now stands, that it did not
        // find before the change.
        std::vector<ContentFault> faults = LiveContentView().Faults();
        for (const ContentFault& fault : faults) {
            if (std::find(knownFaults.begin(), knownFaults.end(), fault) == knownFaults.end()) {
                throw Engine::ContentError(fault.File + ": " + (fault.Field.empty() ? "" : fault.Field + ": ") +
                                           fault.What);
            }
        }
        newFaults = std::move(faults);
        if (keeper) {
            // The player's game must fit the new content as a saved game must.
            if (const std::string problem = ProgressKeeper::CheckIn(keeper->Capture(), scene); !problem.empty()) {
                throw Engine::ContentError("the player's game does not fit the changed content: " + problem);
            }
        }
    } catch (const std::exception& error) {
        const std::string message = error.what();
        if (reload) {
            reload->Revert();
            reload.reset();
        }
        if (catalogued) {
            // The catalogues may hold some of the new content: they load the old again.
            RestoreCatalogues();
        }
        return Fail(std::move(all), message);
    }

    const Engine::ContentReload::Sorted& sorted = reload->Files();
    const std::string sceneFile = "scenes/" + scene.Name() + ".scene.json";
    const bool sceneChanged =
        !sorted.Templates.empty() || std::find(sorted.Scenes.begin(), sorted.Scenes.end(), sceneFile) != sorted.Scenes.end();
    for (const std::string& gone : sorted.Gone) {
        Engine::Log::Info("Live editing: '" + gone + "' is gone; the game keeps what it read of it");
    }
    if (sceneChanged) {
        waiting = std::move(reload);
        waitingFaults = std::move(newFaults);
        failed.clear();
        const std::string name = scene.Name();
        world.PostToMainThread([self = Engine::Ref<LiveReload>(this), name] {
            if (LiveReload* live = self.Get()) {
                live->ReloadScene(name);
            }
        });
        return Outcome::SceneReloading;
    }
    knownFaults = std::move(newFaults);
    std::vector<std::string> sounds = sorted.Others;
    reload->Commit();
    GameParts::ShowContent(scene);
    failed.clear();
    ++reloads;
    Engine::Log::Info("Live editing: read again " + Joined(all));
    HideBanner();
    ReloadSounds(sounds);
    return Outcome::Taken;
}

void LiveReload::ReloadScene(const std::string& sceneName) {
    if (!waiting) {
        return;
    }
    Engine::World& world = Engine::World::Current();
    Engine::Scene& scene = world.ActiveScene();
    ProgressKeeper* keeper = GameParts::FindInScene<ProgressKeeper>(scene, true);
    std::vector<std::string> files;
    const Engine::ContentReload::Sorted& sorted = waiting->Files();
    for (const auto* group : {&sorted.Assets, &sorted.Templates, &sorted.Scenes, &sorted.Unloaded, &sorted.Gone, &sorted.Others}) {
        files.insert(files.end(), group->begin(), group->end());
    }
    std::unique_ptr<Engine::Scene> fresh;
    try {
        const std::filesystem::path file = Engine::Resources::Resolve("scenes/" + sceneName, ".scene.json");
        fresh = Engine::SceneFile::Load(file, sceneName);
        if (keeper) {
            if (const std::string problem = ProgressKeeper::CheckIn(keeper->Capture(), *fresh); !problem.empty()) {
                throw Engine::ContentError("the player's game does not fit the changed scene: " + problem);
            }
        }
    } catch (const std::exception& error) {
        const std::string message = error.what();
        fresh.reset();
        waiting->Revert();
        waiting.reset();
        RestoreCatalogues();
        Fail(files, message);
        return;
    }
    if (keeper) {
        keeper->HandOver();
    }
    bool clean = true;
    try {
        world.AdoptScene(std::move(fresh), Engine::LoadSceneMode::Single);
    } catch (const std::exception& error) {
        clean = false;
        // The scene is in, but one of its parts found the content unusable: it says so, and the
        // banner too; the content stays as read.
        Engine::Log::Error(std::string("Live editing: the scene read again reports: ") + error.what());
        ShowBanner(BannerFor(error.what(), files));
    }
    std::vector<std::string> sounds = waiting->Files().Others;
    waiting->Commit();
    waiting.reset();
    knownFaults = std::move(waitingFaults);
    ++reloads;
    Engine::Log::Info("Live editing: read the scene '" + sceneName + "' again for " + Joined(files));
    if (clean) {
        HideBanner();
    }
    ReloadSounds(sounds);
}

void LiveReload::RestoreCatalogues() {
    try {
        Engine::StartupHooks::RunCatalogues();
    } catch (const std::exception& error) {
        Engine::Log::Error(std::string("Live editing: the content as it was does not load again: ") + error.what());
    }
}

void LiveReload::ReloadSounds(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const Engine::Result<bool> reloaded = Engine::Audio::ReloadFile(file);
        if (!reloaded) {
            const std::string text = BannerFor(reloaded.Error().what(), {file});
            Engine::Log::Warning("Live editing: the sound read before plays on: " + text);
            if (std::find(failed.begin(), failed.end(), file) == failed.end()) {
                failed.push_back(file);
            }
            ShowBanner(text);
        }
    }
}
