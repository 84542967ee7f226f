#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/content/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"
#include "engine/ui/EngineClasses.h"

// Component and asset classes for the scene-file, template, resources and scene-loading tests.
namespace ContentTests {

enum class Mode { Idle, Busy };

}  // namespace ContentTests

template <>
struct Engine::EnumNames<ContentTests::Mode> {
    static const std::vector<std::pair<ContentTests::Mode, std::string>>& Values() {
        static const std::vector<std::pair<ContentTests::Mode, std::string>> values = {
            {ContentTests::Mode::Idle, "Idle"}, {ContentTests::Mode::Busy, "Busy"}};
        return values;
    }
};

namespace ContentTests {

/// An identifier record: one text field.
struct ItemId {
    std::string itemId;
    static void Describe(Engine::ClassBuilder<ItemId>& c) { c.Field("itemId", &ItemId::itemId); }
};

struct Entry {
    std::int32_t amount = 0;
    ItemId item;
    Engine::Ref<Engine::SceneObject> look;
    static void Describe(Engine::ClassBuilder<Entry>& c) {
        c.Field("amount", &Entry::amount).Field("item", &Entry::item).Field("look", &Entry::look);
    }
};

class TestData;

/// Every creation call of a Probe, as "name:count:peer" texts, to check order and that the fields
/// were in place when it was created.
inline std::vector<std::string>& CreationLog() {
    static std::vector<std::string> log;
    return log;
}

/// A component with a field of every kind.
class Probe : public Engine::Component {
public:
    std::int32_t count = 0;
    float speed = 1.5f;
    bool flag = false;
    std::string label;
    Mode mode = Mode::Idle;
    Engine::Vector2 offset{};
    Engine::Vector3 target{};
    Engine::Color tint{};
    std::vector<std::int32_t> numbers;
    ItemId item;
    std::vector<Entry> entries;
    Engine::Ref<Engine::SceneObject> other;
    Engine::Ref<Probe> peer;
    Engine::Ref<Engine::Component> anyComponent;
    std::shared_ptr<Engine::Sprite> sprite;
    std::shared_ptr<TestData> data;
    Engine::SceneEvent<std::int32_t> changedEvent;
    Engine::SceneEvent<> pingedEvent;

    std::vector<std::int32_t> Received;
    int Pings = 0;
    void Receive(std::int32_t value) { Received.push_back(value); }
    void Ping() { ++Pings; }

    static void Describe(Engine::ClassBuilder<Probe>& c) {
        c.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("flag", &Probe::flag)
            .Field("label", &Probe::label)
            .Field("mode", &Probe::mode)
            .Field("offset", &Probe::offset)
            .Field("target", &Probe::target)
            .Field("tint", &Probe::tint)
            .Field("numbers", &Probe::numbers)
            .Field("item", &Probe::item)
            .Field("entries", &Probe::entries)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("anyComponent", &Probe::anyComponent)
            .Field("sprite", &Probe::sprite)
            .Field("data", &Probe::data)
            .Field("changedEvent", &Probe::changedEvent)
            .Field("pingedEvent", &Probe::pingedEvent)
            .Operation("Receive", &Probe::Receive)
            .Operation("Ping", &Probe::Ping);
    }

protected:
    void OnCreated() override {
        const Probe* linked = peer.Get();
        CreationLog().push_back(Owner().Name() + ":" + std::to_string(count) + ":" +
                                (linked ? linked->Owner().Name() + "/" + std::to_string(linked->count) : "-"));
    }
};

/// A plain component without fields, and one derived from it.
class Marker : public Engine::Component {};
class SpecialMarker : public Marker {
public:
    std::int32_t rank = 0;
    static void Describe(Engine::ClassBuilder<SpecialMarker>& c) { c.Field("rank", &SpecialMarker::rank); }
};

/// A registered class that cannot be made (no default constructor).
class Unmakeable : public Engine::Component {
public:
    explicit Unmakeable(int) {}
};

/// Never registered.
class Unlisted : public Engine::Component {};

/// A data asset.
class TestData : public Engine::Asset {
public:
    std::int32_t value = 0;
    std::string text;
    std::shared_ptr<Engine::Sprite> icon;
    std::shared_ptr<TestData> next;
    Engine::Ref<Engine::SceneObject> prefab;
    Engine::Ref<Marker> marker;
    static void Describe(Engine::ClassBuilder<TestData>& c) {
        c.Field("value", &TestData::value)
            .Field("text", &TestData::text)
            .Field("icon", &TestData::icon)
            .Field("next", &TestData::next)
            .Field("prefab", &TestData::prefab)
            .Field("marker", &TestData::marker);
    }
};

class OtherData : public Engine::Asset {
public:
    std::int32_t weight = 0;
    static void Describe(Engine::ClassBuilder<OtherData>& c) { c.Field("weight", &OtherData::weight); }
};

/// Registers the engine's classes and these; safe to call in every test.
void RegisterContentTestClasses();

}  // namespace ContentTests

inline void ContentTests::RegisterContentTestClasses() {
    Engine::RegisterEngineClasses();
    Engine::ComponentRegistry::Register<Probe>("Probe");
    Engine::ComponentRegistry::Register<Marker>("Marker");
    Engine::ComponentRegistry::Register<SpecialMarker>("SpecialMarker");
    Engine::ComponentRegistry::Register<Unmakeable>("Unmakeable");
    Engine::AssetRegistry::Register<TestData>("TestData");
    Engine::AssetRegistry::Register<OtherData>("OtherData");
}

#include "common/TestSupport.h"
#include "engine/content/Resources.h"

namespace ContentTests {

/// A temporary resources folder, set as the folder while alive; the cache starts empty.
class ContentFolder {
public:
    ContentFolder() {
        RegisterContentTestClasses();
        CreationLog().clear();
        Engine::Resources::SetRoot(dir.Path());
    }
    ~ContentFolder() { Engine::Resources::SetRoot({}); }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    std::filesystem::path Write(const std::string& relative, const std::string& content) const {
        return dir.Write(relative, content);
    }
    const std::filesystem::path& Path() const { return dir.Path(); }

private:
    TestSupport::TempDir dir;
};

/// The smallest valid PNG header (signature and IHDR) for a picture of the given size.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    }
    bytes += std::string("\x08\x06\0\0\0", 5);
    return bytes;
}

/// The closing IEND chunk a whole PNG ends with.
inline std::string PngEnd() { return std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12); }

/// A PNG file whose header and end read as whole (its pixels are not there: only a decoder sees that).
inline std::string PngFile(std::uint32_t width, std::uint32_t height) {
    return PngHeader(width, height) + std::string(4, '\0') + PngEnd();
}

}  // namespace ContentTests
