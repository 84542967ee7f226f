/*
 * Converts between JSON text and Scene objects, for whole scenes and for single-root templates.
 * Reading runs in two phases over one parsed document: ReadObjects builds the tree, attaches
 * components and registers ids, then ReadFields fills in component fields, so a reference may
 * point to something later in the file. Writing mirrors this: Number gives ids to the whole tree
 * before WriteObject turns references into those ids, and Print lays out the text. FileReader
 * carries the place being read through both phases, so an error can name the object, component and
 * field. The SceneFile functions at the end join these parts to files, to the template store and
 * to the World.
 */
#include "engine/content/SceneFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/core/JsonReader.h"
#include "engine/content/Limits.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

using OrderedJson = nlohmann::ordered_json;

/// A value for an error message, cut short so a huge value does not drown the message.
std::string Brief(const Json& value) { return JsonReader::Brief(value); }

// Joins the keys with commas in their array order for the unknown-key errors, so the keys id and
// name give "id, name".
template <std::size_t N>
std::string KeyList(const std::array<std::string_view, N>& keys) {
    std::string list;
    for (std::string_view key : keys) {
        list += (list.empty() ? "" : ", ") + std::string(key);
    }
    return list;
}

/// The values of a record's known keys, found in one pass over it; returns the first unknown key.
template <std::size_t N>
const std::string* Collect(const Json& record, const std::array<std::string_view, N>& keys,
                           std::array<const Json*, N>& values) {
    // The result and the entries in values point into record, so they hold while the document
    // lives and is not changed. Keys absent from the record leave their entry untouched, which is
    // why callers start with an array of nulls.
    const std::string* unknown = nullptr;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const std::string& key = it.key();
        std::size_t index = 0;
        // A linear search is enough for these short lists; index reaches N when the key is not a
        // known one.
        while (index < N && keys[index] != key) {
            ++index;
        }
        if (index < N) {
            values[index] = &it.value();
        } else if (!unknown) {
            unknown = &key;
        }
    }
    return unknown;
}

// ---- reading ----

/// Reads one file: keeps the place being read (object, component, field) for error messages and
/// resolves references by the file's ids. Without a scene (data assets) there are no ids.
class FileReader final : public ReadContext {
public:
    // A null scene marks a data asset: Lookup then refuses references by id, while template and
    // asset references still resolve.
    FileReader(std::string file, Scene* scene) : file(std::move(file)), scene(scene) {}

    void ReadObjects(const Json& document);
    void ReadFields();

    // Each message starts with the place held at the moment of the call, so the place members have
    // to be up to date before anything that can fail.
    [[noreturn]] void Fail(const std::string& what) const override { throw ContentError(Place() + what); }

    SceneObject* ResolveObject(const Json& value) override;
    Component* ResolveComponent(const Json& value, const std::type_info& type,
                                bool (*matches)(const Component&)) override;
    std::shared_ptr<Asset> ResolveAsset(const Json& value, const std::type_info& type) override;
    void PushField(const std::string& name) override { fields.push_back(name); }
    void PopField() override {
        if (!fields.empty()) {
            fields.pop_back();
        }
    }

    /// Runs `read`, turning any error that is not already a ContentError into one at this place.
    template <class F>
    void Guarded(F&& read) {
        // A ContentError passes through as it is because its text already holds a place; nested
        // Guarded calls therefore add the place once. The wrapped error still names the right
        // field, since nothing resets the place between the throw and this catch.
        try {
            read();
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& error) {
            Fail(error.what());
        }
    }

private:
    // One registered id. Exactly one of the two pointers is set, and Describe relies on that when
    // Object is null.
    struct IdEntry {
        SceneObject* Object = nullptr;
        Engine::Component* Component = nullptr;
        std::string Describe() const {
            return Object ? "object '" + Object->Path() + "'"
                          : "component " + Component->ClassName() + " on '" + Component->Owner().Path() + "'";
        }
    };
    // A component attached in the first phase whose fields wait for the second. Fields points into
    // the JSON document, or is null when the record has none, so the document must outlive
    // ReadFields. The ids are kept to restore the place for error messages.
    struct PendingComponent {
        Engine::Component* Component;
        const ComponentClass* Info;
        const Json* Fields;
        std::int64_t ObjectId;
        std::int64_t ComponentId;
    };

    std::string Place() const;
    void ClearPlace() {
        placeParent = nullptr;
        placeName = nullptr;
        placeObject = nullptr;
        objectId.reset();
        componentClass = nullptr;
        componentId.reset();
        fields.clear();
    }
    std::int64_t ReadId(const Json* id);
    void Register(std::int64_t id, IdEntry entry);
    void ReadObject(const Json& record, SceneObject* parent);
    void ReadComponent(const Json& record, SceneObject& owner);
    template <class T>
    void ReadValue(const Json* value, const char* key, T& out) {
        // An absent key leaves out at the default the caller gave it. If Read throws, the key is
        // not popped, and so the error message still shows it.
        if (value) {
            PushField(key);
            FieldTraits<T>::Read(out, *value, *this);
            PopField();
        }
    }
    const IdEntry& Lookup(const Json& id, const char* what);
    Component* FirstMatching(SceneObject& object, const std::type_info& type, bool (*matches)(const Component&),
                             const std::string& where);

    std::string file;
    Scene* scene;
    // Maps ids to objects and components together, so an object and a component in one file cannot
    // share an id. It is complete once ReadObjects returns.
    std::unordered_map<std::int64_t, IdEntry> ids;
    // Components in the order they were attached; ReadFields goes through them in that order.
    std::vector<PendingComponent> pending;

    // The place being read; texts are made only when an error needs them.
    const SceneObject* placeParent = nullptr;
    // Points at text inside the JSON document, as componentClass does in the first phase; in the
    // second phase componentClass points at the registered class name.
    const std::string* placeName = nullptr;
    const SceneObject* placeObject = nullptr;
    std::optional<std::int64_t> objectId;
    const std::string* componentClass = nullptr;
    std::optional<std::int64_t> componentId;
    std::vector<std::string> fields;
};

// Builds the prefix from whatever is known so far. With file "a.json", object "Menu/Play" with id
// 7, a component of class C with id 8 and the names "items", "[2]" and "color", it gives "a.json:
// object 'Menu/Play' (id 7), component C (id 8), field 'items[2].color': ". With nothing known it
// is just "a.json: ".
std::string FileReader::Place() const {
    std::string place = file;
    std::string detail;
    auto add = [&](const std::string& part) { detail += (detail.empty() ? "" : ", ") + part; };
    if (placeObject || placeName || objectId) {
        // Before the object exists its path is put together from the parent's path and the name in
        // the record, with "?" when no name has been read yet.
        const std::string path = placeObject ? placeObject->Path()
                                              : (placeParent ? placeParent->Path() + "/" : std::string()) +
                                                    (placeName ? *placeName : std::string("?"));
        add("object '" + path + "'" + (objectId ? " (id " + std::to_string(*objectId) + ")" : ""));
    }
    if (componentClass || componentId) {
        add("component " + (componentClass ? *componentClass : std::string("?")) +
            (componentId ? " (id " + std::to_string(*componentId) + ")" : ""));
    }
    if (!fields.empty()) {
        std::string joined;
        for (const auto& name : fields) {
            // An index such as "[2]" attaches directly to the name before it; other names are
            // joined with a dot.
            if (!joined.empty() && name.front() != '[') {
                joined += '.';
            }
            joined += name;
        }
        add("field '" + joined + "'");
    }
    if (!detail.empty()) {
        place += ": " + detail;
    }
    return place + ": ";
}

void FileReader::ReadObjects(const Json& document) {
    if (!document.is_object()) {
        Fail("expected a record with an \"objects\" list at the top, found " + Brief(document));
    }
    // Checked before the list itself, so a misspelt "objects" is reported by its wrong name and
    // not as a missing list.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "objects") {
            Fail("unknown top-level key '" + it.key() + "' (only \"objects\" is expected)");
        }
    }
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) {
        Fail("expected an \"objects\" list at the top, found " +
             (objects == document.end() ? std::string("none") : Brief(*objects)));
    }
    // Entries of the top-level list have no parent. An empty list is accepted and gives a scene
    // without objects.
    for (const Json& record : *objects) {
        ReadObject(record, nullptr);
    }
}

std::int64_t FileReader::ReadId(const Json* id) {
    if (!id) {
        Fail("the \"id\" is missing");
    }
    // The JSON library keeps large positive integers as unsigned, and is_number_integer accepts
    // those too. A value such as 9223372036854775808, one above the signed maximum, would turn
    // negative in the conversion below, so it is refused here. Negative ids are accepted, and so
    // is 0.
    if (!id->is_number_integer() ||
        (id->is_number_unsigned() && id->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
        Fail("the id must be an integer, found " + Brief(*id));
    }
    return id->get<std::int64_t>();
}

void FileReader::Register(std::int64_t id, IdEntry entry) {
    // try_emplace leaves an existing entry in place, so after a clash the iterator leads to the
    // first user of the id, while the error's place names the second.
    auto [it, added] = ids.try_emplace(id, std::move(entry));
    if (!added) {
        Fail("the id " + std::to_string(id) + " is used twice (first by " + it->second.Describe() + ")");
    }
}

// Objects nest no deeper than half the JSON reader's bound (an object and its list of children
// are two levels), so the recursion here is bounded by the reader.
void FileReader::ReadObject(const Json& record, SceneObject* parent) {
    // The reader may still hold the place of a previous sibling or of its deepest child, so
    // everything is reset before this record can fail.
    ClearPlace();
    placeParent = parent;
    if (!record.is_object()) {
        Fail("expected an object record, found " + Brief(record));
    }
    // The enumerators index both Keys and values, so the two lists must keep the same order, a new
    // key goes into both, and KeyCount stays last.
    enum Key { Id, Name, Shown, Position, Rotation, Scale, Size, Components, Children, KeyCount };
    static constexpr std::array<std::string_view, KeyCount> Keys = {
        "id", "name", "shown", "position", "rotation", "scale", "size", "components", "children"};
    std::array<const Json*, KeyCount> values{};
    const std::string* unknown = Collect(record, Keys, values);
    // The name and then the id are put into the place before the remaining checks, so that a
    // complaint about an unknown key can already say which object it is in. A name of the wrong
    // type is reported further down, once the id is known.
    if (values[Name] && values[Name]->is_string()) {
        placeName = values[Name]->get_ptr<const std::string*>();
    }
    const std::int64_t id = ReadId(values[Id]);
    objectId = id;
    if (unknown) {
        Fail("unknown key '" + *unknown + "' (expected " + KeyList(Keys) + ")");
    }
    if (!placeName) {
        Fail(values[Name] ? "the name must be a text, found " + Brief(*values[Name]) : "the \"name\" is missing");
    }

    // The object joins the scene at once, before its other keys are read. If a later check throws,
    // ReadScene drops the whole scene with it.
    SceneObject& object = scene->CreateObject(*placeName, parent);
    placeObject = &object;
    // Registered before components and children are read, so a second use of this id further down
    // the tree is reported against this object.
    Register(id, IdEntry{&object, nullptr});

    bool shown = true;
    ReadValue(values[Shown], "shown", shown);
    object.SetShown(shown);
    // Hand-written 2D files may give positions and scales as [x, y].
    if (values[Position] && values[Position]->is_array() && values[Position]->size() == 2) {
        Vector2 flat;
        ReadValue(values[Position], "position", flat);
        object.SetLocalPosition({flat.X, flat.Y, 0.0f});
    } else {
        Vector3 position{};
        ReadValue(values[Position], "position", position);
        object.SetLocalPosition(position);
    }
    float rotation = 0.0f;
    ReadValue(values[Rotation], "rotation", rotation);
    object.SetLocalRotation(rotation);
    // Same short form as for the position, but the missing z becomes 1, so [2, 3] gives (2, 3, 1);
    // a 0 would flatten the object along z.
    if (values[Scale] && values[Scale]->is_array() && values[Scale]->size() == 2) {
        Vector2 flat;
        ReadValue(values[Scale], "scale", flat);
        object.SetLocalScale({flat.X, flat.Y, 1.0f});
    } else {
        Vector3 scale{1.0f, 1.0f, 1.0f};
        ReadValue(values[Scale], "scale", scale);
        object.SetLocalScale(scale);
    }
    Vector2 size{100.0f, 100.0f};
    ReadValue(values[Size], "size", size);
    // Written as a negated "at most" so that NaN, for which each comparison is false, is refused
    // as well. Only the magnitude counts, so a negative side within the limit passes. The message
    // reads values[Size], which is null when the key is absent, so the default of 100 must stay
    // within the limit.
    if (!(std::fabs(size.X) <= Limits::MaxObjectSize) || !(std::fabs(size.Y) <= Limits::MaxObjectSize)) {
        Fail("field 'size': " + Brief(*values[Size]) + " is larger than " +
             std::to_string(static_cast<int>(Limits::MaxObjectSize)) + " canvas pixels a side");
    }
    object.SetSize(size);

    if (const Json* components = values[Components]) {
        if (!components->is_array()) {
            Fail("expected a list of components, found " + Brief(*components));
        }
        // Components come before children, in list order. That order is kept on the object, and
        // FirstMatching depends on it.
        for (const Json& component : *components) {
            ReadComponent(component, object);
        }
    }
    if (const Json* children = values[Children]) {
        if (!children->is_array()) {
            Fail("expected a list of child objects, found " + Brief(*children));
        }
        for (const Json& child : *children) {
            ReadObject(child, &object);
        }
    }
}

void FileReader::ReadComponent(const Json& record, SceneObject& owner) {
    // Clears just the component and field parts of the place; the object part set by ReadObject
    // stays valid for each component in its list.
    componentClass = nullptr;
    componentId.reset();
    fields.clear();
    if (!record.is_object()) {
        Fail("expected a component record, found " + Brief(record));
    }
    enum Key { Id, Class, Enabled, Fields, KeyCount };
    static constexpr std::array<std::string_view, KeyCount> Keys = {"id", "class", "enabled", "fields"};
    std::array<const Json*, KeyCount> values{};
    const std::string* unknown = Collect(record, Keys, values);
    // As in ReadObject, the class name and id enter the place first so that the later errors can
    // show them.
    if (values[Class] && values[Class]->is_string()) {
        componentClass = values[Class]->get_ptr<const std::string*>();
    }
    const std::int64_t id = ReadId(values[Id]);
    componentId = id;
    if (unknown) {
        Fail("unknown key '" + *unknown + "' (expected " + KeyList(Keys) + ")");
    }
    if (!componentClass) {
        Fail(values[Class] ? "the class must be a text, found " + Brief(*values[Class]) : "the \"class\" is missing");
    }
    const ComponentClass* info = ComponentRegistry::Find(*componentClass);
    if (!info) {
        Fail("unknown component class '" + *componentClass + "'");
    }
    // A class can be registered without a factory, for instance as a base that references ask for;
    // it can be found by name but not created.
    if (!info->Factory) {
        Fail("the component class " + info->Name + " is abstract and cannot be placed in a file");
    }
    bool enabled = true;
    ReadValue(values[Enabled], "enabled", enabled);
    // This local pointer hides the member of the same name. It stays null when the record has no
    // "fields" key, and the component then keeps the values its factory gave it.
    const Json* fields = values[Fields];
    if (fields && !fields->is_object()) {
        Fail("expected a record of fields, found " + Brief(*fields));
    }
    // The component is created after the checks on its record, and its enabled state is set before
    // it is attached, so the owner receives it with the state from the file. Ownership passes to
    // the owner, and the raw pointer it returns is what the id table and the pending list hold.
    std::unique_ptr<Component> made = info->Factory();
    made->SetEnabled(enabled);
    Component* component = owner.AttachComponent(std::move(made));
    Register(id, IdEntry{nullptr, component});
    // objectId has a value here because ReadObject sets it before it reads components.
    pending.push_back(PendingComponent{component, info, fields, *objectId, id});
}

// The second phase. It must run after ReadObjects has gone through the whole tree, because a field
// may refer to an id that appears later in the file.
void FileReader::ReadFields() {
    for (const PendingComponent& pending : this->pending) {
        // The first phase left the place at the last record it read, so the place is rebuilt here
        // from what each pending entry kept.
        ClearPlace();
        placeObject = &pending.Component->Owner();
        objectId = pending.ObjectId;
        componentClass = &pending.Info->Name;
        componentId = pending.ComponentId;
        if (!pending.Fields) {
            continue;
        }
        // FieldInfo readers take an untyped pointer, so ToObject has to turn the component pointer
        // into the one that belongs to this class.
        void* target = pending.Info->ToObject(pending.Component);
        for (auto it = pending.Fields->begin(); it != pending.Fields->end(); ++it) {
            // Each field starts with an empty path, so the name of one field cannot leak into an
            // error about the next.
            fields.clear();
            const FieldInfo* field = pending.Info->FindField(it.key());
            if (!field) {
                fields.push_back(it.key());
                std::string known;
                for (const auto& candidate : pending.Info->Fields) {
                    known += (known.empty() ? "" : ", ") + candidate.Name;
                }
                Fail("unknown field of " + pending.Info->Name +
                     (known.empty() ? " (it has no scene-set fields)" : " (its fields are " + known + ")"));
            }
            // The limit is tested on the raw JSON number, before Read can store it in the
            // component. A bound applies when both the registered class name and the field name
            // match exactly; values that are not numbers go straight on to Read.
            for (const Limits::FieldMaximum& bound : Limits::FieldMaxima) {
                if (it.value().is_number() && pending.Info->Name == bound.ClassName && it.key() == bound.Field &&
                    !(it.value().get<double>() <= bound.Most)) {
                    fields.push_back(it.key());
                    Fail(Brief(it.value()) + " is more than the " + Brief(Json(bound.Most)) + " it may be");
                }
            }
            // An exception from the field's own reader becomes a ContentError at this place; the
            // outer Guarded in ReadScene then lets it through unchanged.
            Guarded([&] { field->Read(target, it.value(), *this); });
        }
    }
}

const FileReader::IdEntry& FileReader::Lookup(const Json& id, const char* what) {
    // Data assets have no scene whose objects could be named by id, so the message points to the
    // template form, which works without one.
    if (!scene) {
        Fail(std::string("a data asset cannot refer to a scene ") + what +
             " by id; refer to a template with {\"template\": path}");
    }
    if (!id.is_number_integer()) {
        Fail(std::string("the ") + what + " id must be an integer, found " + Brief(id));
    }
    // Looks among the ids of this file alone. The caller still has to check whether the entry is
    // an object or a component.
    auto it = ids.find(id.get<std::int64_t>());
    if (it == ids.end()) {
        Fail(std::string("no ") + what + " with id " + Brief(id) + " in the file");
    }
    return it->second;
}

// Gives null just for a JSON null; a reference that cannot be resolved throws. The record must
// hold exactly one key, so an extra key beside "object" or "template" ends in the general error at
// the bottom.
SceneObject* FileReader::ResolveObject(const Json& value) {
    if (value.is_null()) {
        return nullptr;
    }
    if (value.is_object() && value.size() == 1) {
        if (auto it = value.find("object"); it != value.end()) {
            const IdEntry& entry = Lookup(*it, "object");
            if (!entry.Object) {
                Fail("the id " + Brief(*it) + " is " + entry.Describe() + ", not an object");
            }
            return entry.Object;
        }
        if (auto it = value.find("template"); it != value.end() && it->is_string()) {
            const std::string path = it->get<std::string>();
            SceneObject* root = nullptr;
            // A template with errors of its own raises a ContentError, whose text is added after
            // this place, so the message shows both the referring field and the fault inside the
            // template. A null root means the template was not found and gets its own message.
            try {
                root = Resources::LoadTemplate(path);
            } catch (const ContentError& error) {
                Fail("the template '" + Excerpt(path) + "' cannot be loaded: " + error.what());
            }
            if (!root) {
                Fail("no template '" + Excerpt(path) + "' in the resources folder (no file " +
                     (Resources::Root() / (path + ".template.json")).lexically_normal().string() + ")");
            }
            return root;
        }
    }
    Fail("expected {\"object\": id}, {\"template\": path} or null, found " + Brief(value));
}

Component* FileReader::FirstMatching(SceneObject& object, const std::type_info& type,
                                     bool (*matches)(const Component&), const std::string& where) {
    // Searches in attachment order and returns the first component that matches accepts; without a
    // predicate the first component of the object is taken. The type serves the error message
    // alone, to name the wanted class.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        if (matches ? matches(component) : true) {
            return &component;
        }
    }
    const ComponentClass* wanted = ComponentRegistry::FindByType(type);
    Fail(where + " has no " + (wanted ? wanted->Name : std::string("component of the wanted class")));
}

Component* FileReader::ResolveComponent(const Json& value, const std::type_info& type,
                                        bool (*matches)(const Component&)) {
    if (value.is_null()) {
        return nullptr;
    }
    if (value.is_object() && value.size() == 1) {
        if (auto it = value.find("component"); it != value.end()) {
            const IdEntry& entry = Lookup(*it, "component");
            if (!entry.Component) {
                Fail("the id " + Brief(*it) + " is " + entry.Describe() + ", not a component");
            }
            return entry.Component;
        }
        // An object may stand in for its component, which saves giving the component an id of
        // interest: the first match on that object is used.
        if (auto it = value.find("object"); it != value.end()) {
            const IdEntry& entry = Lookup(*it, "object");
            if (!entry.Object) {
                Fail("the id " + Brief(*it) + " is " + entry.Describe() + ", not an object");
            }
            return FirstMatching(*entry.Object, type, matches, entry.Describe());
        }
        if (value.contains("template")) {
            // ResolveObject does the checking and loading. As value is a record and not null, it
            // either returns a root or throws, and a path that is not text fails there too, so the
            // get below sees a string.
            SceneObject* root = ResolveObject(value);
            return FirstMatching(*root, type, matches, "the root of the template '" + value["template"].get<std::string>() + "'");
        }
    }
    Fail("expected {\"component\": id}, {\"object\": id}, {\"template\": path} or null, found " + Brief(value));
}

// Follows the same pattern as ResolveObject: null is allowed, a failed load is reported with its
// cause, and a null result from LoadAsset is reported as a missing file. The wanted type is handed
// on to LoadAsset.
std::shared_ptr<Asset> FileReader::ResolveAsset(const Json& value, const std::type_info& type) {
    if (value.is_null()) {
        return nullptr;
    }
    if (value.is_object() && value.size() == 1) {
        if (auto it = value.find("asset"); it != value.end() && it->is_string()) {
            const std::string path = it->get<std::string>();
            std::shared_ptr<Asset> asset;
            try {
                asset = Resources::LoadAsset(path, type);
            } catch (const ContentError& error) {
                Fail("the asset '" + Excerpt(path) + "' cannot be loaded: " + error.what());
            }
            if (!asset) {
                Fail("no asset '" + Excerpt(path) + "' in the resources folder (no file " +
                     (Resources::Root() / (path + ".*")).lexically_normal().string() + ")");
            }
            return asset;
        }
    }
    Fail("expected {\"asset\": path} or null, found " + Brief(value));
}

// ---- writing ----

/// Writes one tree or scene: numbers objects and components in pre-order (one counter from 1) and
/// turns references into those ids, or into template paths for stored templates outside the tree.
class FileWriter final : public WriteContext {
public:
    explicit FileWriter(std::string file) : file(std::move(file)) {}

    // Has to cover every root before the first WriteObject call, because a reference may point
    // forward and WriteObject looks ids up with at, which throws for an unnumbered object. An
    // object with two components and one child gets 1, its components 2 and 3, and the child 4.
    void Number(const SceneObject& object) {
        ids[&object] = next++;
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            ids[&object.ComponentAt(i)] = next++;
        }
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            Number(object.Child(i));
        }
    }

    OrderedJson WriteObject(const SceneObject& object);

    Json ObjectRef(const SceneObject* object) override {
        if (!object) {
            return nullptr;
        }
        // Ids are tried before template paths, so a reference within the saved tree stays local
        // even when that tree is itself a stored template. A target that is neither in the tree
        // nor in a template is written as null with a warning, and the save goes on.
        if (auto it = ids.find(object); it != ids.end()) {
            return Json{{"object", it->second}};
        }
        const std::string path = Resources::TemplatePathOf(*object);
        if (!path.empty()) {
            return Json{{"template", path}};
        }
        WarnOutside("the object '" + object->Path() + "'");
        return nullptr;
    }

    Json ComponentRef(const Component* component) override {
        if (!component) {
            return nullptr;
        }
        if (auto it = ids.find(component); it != ids.end()) {
            return Json{{"component", it->second}};
        }
        const std::string path = Resources::TemplatePathOf(component->Owner());
        if (!path.empty()) {
            // Just the template path is stored, not which component was meant. On reading,
            // ResolveComponent picks the first matching component on the template's root.
            return Json{{"template", path}};
        }
        WarnOutside("the component " + component->ClassName() + " on '" + component->Owner().Path() + "'");
        return nullptr;
    }

    Json AssetRef(const Asset* asset) override {
        if (!asset) {
            return nullptr;
        }
        // An empty path means there is nothing a file could refer to, so the reference is dropped
        // with a warning and does not stop the save.
        if (asset->Path().empty()) {
            Log::Warning(file + ": " + place + ": the asset was not loaded from the resources folder; saved as none");
            return nullptr;
        }
        return Json{{"asset", asset->Path()}};
    }

private:
    void WarnOutside(const std::string& what) {
        Log::Warning(file + ": " + place + ": " + what + " lies outside the saved objects; saved as none");
    }

    std::string file;
    // Keyed by the common base of objects and components, so one table and one counter serve both.
    // The pointers are not owned; the tree must stay unchanged between Number and the last
    // WriteObject.
    std::unordered_map<const Object*, std::int64_t> ids;
    std::int64_t next = 1;
    // Where the writer is now, for warnings. It is set before each field is written, as the
    // reference functions are called from inside the field writers.
    std::string place;
};

// Copies a value from a field writer into the ordered type, which keeps keys in the order they
// were added, as the whole document does.
OrderedJson ToOrdered(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            OrderedJson object = OrderedJson::object();
            for (auto it = value.begin(); it != value.end(); ++it) {
                object[it.key()] = ToOrdered(it.value());
            }
            return object;
        }
        case Json::value_t::array: {
            OrderedJson array = OrderedJson::array();
            for (const auto& element : value) {
                array.push_back(ToOrdered(element));
            }
            return array;
        }
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::boolean: return value.get<bool>();
        // Signed and unsigned integers are copied separately so that neither loses part of its
        // range.
        case Json::value_t::number_integer: return value.get<std::int64_t>();
        case Json::value_t::number_unsigned: return value.get<std::uint64_t>();
        case Json::value_t::number_float: return value.get<double>();
        // Null ends up here, as does any other kind with no case above, such as binary data.
        default: return nullptr;
    }
}

// Writes each key that ReadObject knows, defaults included, in a fixed order, then goes down into
// the children. Vectors and numbers pass through the same FieldTraits the reader uses.
OrderedJson FileWriter::WriteObject(const SceneObject& object) {
    place = "object '" + object.Path() + "'";
    OrderedJson record = OrderedJson::object();
    record["id"] = ids.at(&object);
    record["name"] = object.Name();
    record["shown"] = object.IsShownSelf();
    record["position"] = ToOrdered(FieldTraits<Vector3>::Write(object.LocalPosition(), *this));
    record["rotation"] = ToOrdered(FieldTraits<float>::Write(object.LocalRotation(), *this));
    record["scale"] = ToOrdered(FieldTraits<Vector3>::Write(object.LocalScale(), *this));
    record["size"] = ToOrdered(FieldTraits<Vector2>::Write(object.Size(), *this));
    OrderedJson components = OrderedJson::array();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        const ComponentClass* info = component.Class();
        // Without class information there is neither a name nor a field list to write, so the save
        // stops with an error and does not silently leave the component out. Save builds the text
        // before it touches the file, so the file on disk stays as it was.
        if (!info) {
            throw std::runtime_error(file + ": cannot save '" + object.Path() +
                                     "': it has a component of an unregistered class");
        }
        OrderedJson entry = OrderedJson::object();
        entry["id"] = ids.at(&component);
        entry["class"] = info->Name;
        entry["enabled"] = component.Enabled();
        OrderedJson fields = OrderedJson::object();
        // ToObject takes a non-const pointer; the result is held as const and is just read from
        // here on.
        const void* source = info->ToObject(const_cast<Component*>(&component));
        for (const FieldInfo& field : info->Fields) {
            place = "object '" + object.Path() + "', component " + info->Name + ", field '" + field.Name + "'";
            fields[field.Name] = ToOrdered(field.Write(source, *this));
        }
        entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    record["components"] = std::move(components);
    OrderedJson children = OrderedJson::array();
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        // The recursive call overwrites place, so the children come after all else in this object
        // that could raise a warning.
        children.push_back(WriteObject(object.Child(i)));
    }
    record["children"] = std::move(children);
    return record;
}

// ---- printing: indented, with short lists and records of plain values on one line ----

bool IsPlain(const OrderedJson& value) { return !value.is_object() && !value.is_array(); }

// Compact output with non-ASCII characters kept as they are. The replace handler puts a
// replacement character where a string holds invalid UTF-8; the library's default would throw and
// stop the save.
std::string Scalar(const OrderedJson& value) { return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); }

// Tries the one-line form of a list or record; a nested list or record, even an empty one, rules
// it out. Callers may use line when the result is true, since a false result leaves partial text
// in it.
bool FitsOnOneLine(const OrderedJson& value, std::string& line) {
    constexpr std::size_t Limit = 80;
    line.clear();
    if (value.is_array()) {
        line = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!IsPlain(value[i])) {
                return false;
            }
            line += (i ? ", " : "") + Scalar(value[i]);
            // Measured before the closing bracket and without the indentation or the key in front,
            // so a finished piece can reach 81 characters and the printed line can be longer
            // still.
            if (line.size() > Limit) {
                return false;
            }
        }
        line += "]";
        return true;
    }
    // Print deals with plain values itself, so what is not a list here is a record.
    line = "{";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!IsPlain(it.value())) {
            return false;
        }
        line += (first ? "" : ", ") + Scalar(OrderedJson(it.key())) + ": " + Scalar(it.value());
        first = false;
        if (line.size() > Limit) {
            return false;
        }
    }
    line += "}";
    return true;
}

// The caller has already written the indentation and any key for the first line, so indent matters
// for the inner lines and the closing bracket. The cases go from simplest to widest: plain value,
// empty container, one line, then one element per line, two spaces deeper.
void Print(const OrderedJson& value, std::string& out, int indent) {
    if (IsPlain(value)) {
        out += Scalar(value);
        return;
    }
    if (value.empty()) {
        out += value.is_array() ? "[]" : "{}";
        return;
    }
    std::string line;
    if (FitsOnOneLine(value, line)) {
        out += line;
        return;
    }
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    out += value.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? "" : ",\n";
        first = false;
        out += inner;
        // List iterators have no key, and asking for one throws, so the key is written for records
        // only.
        if (value.is_object()) {
            out += Scalar(OrderedJson(it.key())) + ": ";
        }
        Print(it.value(), out, indent + 2);
    }
    out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (value.is_array() ? "]" : "}");
}

std::string PrintDocument(const OrderedJson& document) {
    std::string out;
    Print(document, out, 0);
    out += "\n";
    return out;
}

std::string NameOfFile(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    // The longer endings must come before ".json": "menu.scene.json" gives "menu", while testing
    // ".json" first would give "menu.scene".
    for (const char* ending : {".scene.json", ".template.json", ".json"}) {
        const std::string suffix = ending;
        // The name must be longer than the ending, so a file called just ".json" keeps its name
        // and does not end up with an empty one.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return name.substr(0, name.size() - suffix.size());
        }
    }
    return name;
}

}  // namespace

Json SceneFile::ParseJson(const std::string& text, const std::string& fileLabel) {
    return JsonReader::Parse(text, fileLabel);
}

Json SceneFile::ReadJsonFile(const std::filesystem::path& file) {
    return JsonReader::ReadFile(file, Limits::MaxJsonFileBytes);
}

namespace {
/// Scene and template files are replaced whole: a process killed while it saves leaves the
/// previous file.
void WriteWhole(const std::filesystem::path& file, const std::string& text) {
    if (const Result<void, Files::WriteError> written = Files::WriteAtomically(file, text); !written) {
        throw std::runtime_error(written.Error().what());
    }
}
}  // namespace

namespace {
// The reader's pending list points into document, which therefore has to stay alive until both
// phases are done; the temporaries passed by Parse and Load last for the whole call. If either
// phase throws, the unique_ptr frees the half-built scene and the caller gets nothing partial.
std::unique_ptr<Scene> ReadScene(const Json& document, const std::string& fileLabel, const std::string& sceneName) {
    auto scene = std::make_unique<Scene>(sceneName);
    FileReader reader(fileLabel, scene.get());
    reader.Guarded([&] {
        reader.ReadObjects(document);
        reader.ReadFields();
    });
    return scene;
}
}  // namespace

// Unlike Load, this leaves the source path unset, as the text need not come from a file.
std::unique_ptr<Scene> SceneFile::Parse(const std::string& text, const std::string& fileLabel,
                                        const std::string& sceneName) {
    return ReadScene(ParseJson(text, fileLabel), fileLabel, sceneName);
}

std::unique_ptr<Scene> SceneFile::Load(const std::filesystem::path& file, const std::string& sceneName) {
    std::unique_ptr<Scene> scene = ReadScene(ReadJsonFile(file), file.string(), sceneName);
    scene->SetSourcePath(file.string());
    return scene;
}

std::unique_ptr<Scene> SceneFile::LoadForAuthoring(const std::filesystem::path& file) {
    return Load(file, NameOfFile(file));
}

// Reads the template as a scene of its own and then hands its one root to store. The count is
// checked first, so a file with no root or several leaves store unchanged.
SceneObject& SceneFile::LoadTemplate(const std::filesystem::path& file, Scene& store) {
    std::unique_ptr<Scene> loaded = Load(file, NameOfFile(file));
    if (loaded->RootCount() != 1) {
        throw ContentError(file.string() + ": a template holds exactly one root object, found " +
                           std::to_string(loaded->RootCount()));
    }
    SceneObject& root = loaded->Root(0);
    // The root must belong to store before this function returns, because loaded is destroyed then
    // with whatever it still owns. The returned reference relies on the move keeping the object at
    // the same address.
    store.MoveIn(root);
    return root;
}

void SceneFile::ReadAssetFields(const ClassInfo& info, void* object, const Json& fields, const std::string& fileLabel) {
    // With no scene, fields of the asset may refer to templates and other assets but not to
    // objects or components by id.
    FileReader reader(fileLabel, nullptr);
    reader.Guarded([&] { ReadRecordFields(info, object, fields, reader); });
}

std::string SceneFile::ToText(const Scene& scene, const std::string& fileLabel) {
    FileWriter writer(fileLabel);
    // All roots are numbered in a first pass, so an object under the first root can refer to one
    // under the last. Two roots without components or children get ids 1 and 2.
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        writer.Number(scene.Root(i));
    }
    OrderedJson objects = OrderedJson::array();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        objects.push_back(writer.WriteObject(scene.Root(i)));
    }
    OrderedJson document = OrderedJson::object();
    document["objects"] = std::move(objects);
    return PrintDocument(document);
}

std::string SceneFile::TemplateToText(const SceneObject& root, const std::string& fileLabel) {
    FileWriter writer(fileLabel);
    // Just this tree is numbered, so a reference from it to something else in the same scene is
    // written as a template path or, with a warning, as null.
    writer.Number(root);
    OrderedJson objects = OrderedJson::array();
    objects.push_back(writer.WriteObject(root));
    OrderedJson document = OrderedJson::object();
    document["objects"] = std::move(objects);
    return PrintDocument(document);
}

void SceneFile::Save(const Scene& scene, const std::filesystem::path& file) {
    // The full text is built before WriteWhole starts, so an error while writing the tree leaves
    // the file on disk alone.
    WriteWhole(file, ToText(scene, file.string()));
}

void SceneFile::SaveTemplate(const SceneObject& root, const std::filesystem::path& file) {
    WriteWhole(file, TemplateToText(root, file.string()));
}

// Does two things: gives the World a function that loads scenes by name, and passes it the list of
// build scenes if there is a build.json. The function looks files up when it is called, so scene
// files may be added or changed later.
void SceneFile::InstallSceneReader(World& world) {
    world.SetSceneReader([](const std::string& name) -> std::unique_ptr<Scene> {
        if (name.empty()) {
            throw std::runtime_error("Cannot load a scene without a name");
        }
        // An empty path from Resolve stands for a name that would lead out of the resources
        // folder, and it is reported apart from a file that does not exist.
        const std::filesystem::path file = Resources::Resolve("scenes/" + name, ".scene.json");
        if (file.empty()) {
            throw std::runtime_error("Cannot load scene '" + name + "': the path leaves the resources folder");
        }
        std::error_code error;
        // The error_code form does not throw, so a path that cannot be examined is reported as a
        // missing scene.
        if (!std::filesystem::is_regular_file(file, error)) {
            throw std::runtime_error("No scene '" + name + "' in the resources folder (scenes/" + name + ".scene.json)");
        }
        return Load(file, name);
    });

    const std::filesystem::path build = Resources::Resolve("build", ".json");
    std::error_code error;
    // build.json is optional; without it the function returns with the scene reader installed and
    // the build list untouched.
    if (build.empty() || !std::filesystem::is_regular_file(build, error)) {
        return;
    }
    const Json document = ReadJsonFile(build);
    const std::string label = build.string();
    // The order of the tests matters: "scenes" may be looked up on a constant document only once
    // it is known to be a record that contains the key. Other keys are ignored here, unlike in
    // scene files.
    if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array()) {
        throw ContentError(label + ": expected {\"scenes\": [names]}, found " + Brief(document));
    }
    std::vector<std::string> names;
    for (const Json& name : document["scenes"]) {
        if (!name.is_string() || name.get<std::string>().empty()) {
            // Each earlier entry has been added to names, so its size is the index of the entry
            // being checked: a bad third entry is reported as scenes[2].
            throw ContentError(label + ": field 'scenes[" + std::to_string(names.size()) +
                               "]': expected a scene name, found " + Brief(name));
        }
        names.push_back(name.get<std::string>());
    }
    world.SetBuildScenes(std::move(names));
}

}  // namespace Engine
