#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/EngineClasses.h"

namespace {

/// A component with plain values and references to other objects and components of its file.
class BenchLink : public Engine::Component {
public:
    static void Describe(Engine::ClassBuilder<BenchLink>& c) {
        c.Field("value", &BenchLink::value)
            .Field("speed", &BenchLink::speed)
            .Field("label", &BenchLink::label)
            .Field("offset", &BenchLink::offset)
            .Field("target", &BenchLink::target)
            .Field("next", &BenchLink::next);
    }

private:
    std::int32_t value = 0;
    float speed = 0.0f;
    std::string label;
    Engine::Vector3 offset{};
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<BenchLink> next;
};

/// A resources folder of its own for the run, removed at the end.
class BenchFolder {
public:
    BenchFolder() {
        Engine::RegisterEngineClasses();
        Engine::ComponentRegistry::Register<BenchLink>("BenchLink");
        path = std::filesystem::temp_directory_path() / ("mb-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path / "scenes");
        Engine::Resources::SetRoot(path);
    }
    ~BenchFolder() {
        Engine::Resources::SetRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(path / relative, std::ios::binary) << text;
    }

private:
    std::filesystem::path path;
};

/// `count` objects, eight children to a parent, one component each: in pre-order object i has id
/// 2i+1 and its component 2i+2. Each component points at its own object and at the component of
/// the object before it.
std::string ObjectsText(int count) {
    Engine::Scene scene("Bench");
    std::vector<Engine::SceneObject*> objects;
    std::vector<BenchLink*> links;
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject* parent = i == 0 ? nullptr : objects[static_cast<std::size_t>((i - 1) / 8)];
        Engine::SceneObject& object = scene.CreateObject("Object" + std::to_string(i), parent);
        object.SetLocalPosition({static_cast<float>(i) * 1.5f, static_cast<float>(i % 8) * 10.0f, 0.0f});
        objects.push_back(&object);
        links.push_back(object.AddComponent<BenchLink>());
    }
    // The fields are written through the scene-file writer so the file is exactly what we save.
    std::string text = Engine::SceneFile::ToText(scene, "bench");
    Engine::Json document = Engine::Json::parse(text);
    int index = 0;
    std::function<void(Engine::Json&)> wire = [&](Engine::Json& object) {
        const int me = index++;
        auto& fields = object["components"][0]["fields"];
        fields["value"] = me;
        fields["speed"] = 0.25 * me;
        fields["label"] = "link " + std::to_string(me);
        fields["offset"] = {me, 1, 0};
        fields["target"] = {{"object", object["id"].get<int>()}};
        if (me > 0) {
            fields["next"] = {{"component", object["id"].get<int>() - 1}};
        }
        for (auto& child : object["children"]) {
            wire(child);
        }
    };
    for (auto& root : document["objects"]) {
        wire(root);
    }
    return document.dump(1);
}

void BM_InstantiateTemplate(benchmark::State& state) {
    Engine::Log::SetEchoToStandardError(false);
    BenchFolder folder;
    folder.Write("Bench.template.json", ObjectsText(static_cast<int>(state.range(0))));
    Engine::World world;
    Engine::SceneObject* original = Engine::Resources::LoadTemplate("Bench");
    Engine::SceneObject& parent = world.CreateObject("Parent");
    std::vector<Engine::SceneObject*> copies;
    copies.reserve(256);
    for (auto _ : state) {
        copies.push_back(&Engine::Instantiate(*original, &parent));
        if (copies.size() == 256) {
            state.PauseTiming();
            for (Engine::SceneObject* copy : copies) {
                copy->DestroyImmediate();
            }
            copies.clear();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_InstantiateTemplate)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_LoadScene(benchmark::State& state) {
    Engine::Log::SetEchoToStandardError(false);
    BenchFolder folder;
    folder.Write("scenes/Bench.scene.json", ObjectsText(static_cast<int>(state.range(0))));
    Engine::World world;
    Engine::SceneFile::InstallSceneReader(world);
    for (auto _ : state) {
        // A single load: reads, builds and creates the new scene, and destroys the previous one.
        benchmark::DoNotOptimize(&world.LoadScene("Bench"));
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LoadScene)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
