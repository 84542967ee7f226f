/*
 * Checks that scene text becomes a tree of objects and components, that it can be written back
 * without loss, and that bad text fails with a message that leads to the fault. Scenes come from
 * SceneFile::Parse, Load or LoadForAuthoring, are inspected, and go back out through Save, ToText
 * or TemplateToText; reading them runs no component calls. A ContentFolder is set up first because
 * fields may name assets and templates that are looked up in it. The last tests call JsonReader
 * directly, for its syntax, its size bound and the positions in its messages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/ContentTestClasses.h"
#include "common/TestSupport.h"
#include "engine/core/JsonReader.h"
#include "engine/content/Limits.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"

using ContentTests::ContentFolder;
using ContentTests::Marker;
using ContentTests::Probe;
using Engine::ContentError;
using Engine::Scene;
using Engine::SceneFile;
using Engine::SceneObject;

namespace {

// A hand-written scene: every field kind, references forward and backward, defaults left out.
const char* const EveryKind = R"({
  "objects": [
    { "id": 1, "name": "Board", "position": [10, 20, 0], "rotation": 45, "scale": [2, 2, 1], "size": [300, 200],
      "components": [
        { "id": 2, "class": "Probe", "fields": {
            "count": 7, "speed": 0.25, "flag": true, "label": "hello", "mode": "Busy",
            "offset": [1, 2], "target": [3, 4, 5], "tint": [1, 0.5, 0, 1], "numbers": [1, 2, 3],
            "item": {"itemId": "shell"},
            "entries": [ {"amount": 2, "item": {"itemId": "leaf"}, "look": {"object": 5}}, {"amount": 3} ],
            "other": {"object": 5}, "peer": {"component": 6}, "anyComponent": {"component": 4},
            "sprite": {"asset": "pictures/star"}, "data": {"asset": "data/first"},
            "changedEvent": [ {"target": {"component": 6}, "operation": "Receive"} ],
            "pingedEvent": [ {"target": {"component": 6}, "operation": "Ping"} ]
        } }
      ],
      "children": [
        { "id": 3, "name": "Hidden", "shown": false, "components": [ {"id": 4, "class": "Marker", "enabled": false} ] },
        { "id": 5, "name": "Look", "position": [1, 2],
          "children": [ { "id": 7, "name": "Deep", "components": [ {"id": 6, "class": "Probe", "fields": {"count": 2, "peer": {"component": 2}}} ] } ] }
      ] },
    { "id": 8, "name": "Second" }
  ]
})";

// Must run before EveryKind is parsed: its sprite and data fields name these two files, and a
// field that names a missing asset makes the whole parse fail.
void WriteEveryKindContent(const ContentFolder& folder) {
    folder.Write("pictures/star.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"></svg>)");
    folder.Write("data/first.asset.json", R"({"kind": "TestData", "fields": {"value": 11}})");
}

// The text is parsed under the given label, which stands where a file name would in the message,
// so no file is needed. Only ContentError is caught; another exception type fails the test that
// calls this.
std::string ErrorOf(const std::string& text, const std::string& label = "bad.scene.json") {
    try {
        SceneFile::Parse(text, label, "Bad");
    } catch (const ContentError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

TEST(SceneFile, ReadsEveryFieldKindAndResolvesReferencesInBothDirections) {
    ContentFolder folder;
    WriteEveryKindContent(folder);
    std::unique_ptr<Scene> scene = SceneFile::Parse(EveryKind, "every.scene.json", "Every");

    ASSERT_EQ(scene->RootCount(), 2u);
    SceneObject& board = scene->Root(0);
    EXPECT_EQ(board.Name(), "Board");
    EXPECT_EQ(board.LocalPosition(), (Engine::Vector3{10, 20, 0}));
    EXPECT_EQ(board.LocalRotation(), 45.0f);
    EXPECT_EQ(board.LocalScale(), (Engine::Vector3{2, 2, 1}));
    EXPECT_EQ(board.Size(), (Engine::Vector2{300, 200}));
    EXPECT_EQ(scene->Root(1).Name(), "Second");

    auto* probe = board.GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 7);
    // 0.25 has an exact float form, so a plain equality check is enough.
    EXPECT_EQ(probe->speed, 0.25f);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->label, "hello");
    EXPECT_EQ(probe->mode, ContentTests::Mode::Busy);
    EXPECT_EQ(probe->offset, (Engine::Vector2{1, 2}));
    EXPECT_EQ(probe->target, (Engine::Vector3{3, 4, 5}));
    EXPECT_EQ(probe->tint, (Engine::Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(probe->numbers, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(probe->item.itemId, "shell");
    ASSERT_EQ(probe->entries.size(), 2u);
    EXPECT_EQ(probe->entries[0].amount, 2);
    EXPECT_EQ(probe->entries[0].item.itemId, "leaf");
    EXPECT_EQ(probe->entries[1].amount, 3);

    SceneObject* look = board.Find("Look");
    SceneObject* deep = board.Find("Look/Deep");
    ASSERT_NE(look, nullptr);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(look->LocalPosition(), (Engine::Vector3{1, 2, 0})) << "a 2D position";
    // A reference inside a list of records is resolved like one that stands directly in the
    // component.
    EXPECT_EQ(probe->entries[0].look.Get(), look);
    EXPECT_EQ(probe->other.Get(), look);
    // Component 6 stands further down the text than the Probe that refers to it, so the reference
    // can be bound only after that later object has been read.
    EXPECT_EQ(probe->peer.Get(), deep->GetComponent<Probe>()) << "a forward reference";
    EXPECT_EQ(deep->GetComponent<Probe>()->peer.Get(), probe) << "a backward reference";
    // The reference leads to the Marker with id 4, which is disabled and sits on a hidden object.
    // Neither of these keeps it from being found.
    EXPECT_EQ(probe->anyComponent.Get(), board.Find("Hidden")->GetComponent<Marker>());

    ASSERT_NE(probe->sprite, nullptr);
    EXPECT_EQ(probe->sprite->TextureWidth(), 64);
    EXPECT_EQ(probe->sprite->Path(), "pictures/star");
    ASSERT_NE(probe->data, nullptr);
    EXPECT_EQ(probe->data->value, 11);

    // Both bindings point at component 6, the Probe on Look/Deep. Receive gets the 5 passed here
    // and Ping gets no argument. The calls go through although the scene itself makes none,
    // because Invoke is called by hand.
    probe->changedEvent.Invoke(5);
    probe->pingedEvent.Invoke();
    EXPECT_EQ(deep->GetComponent<Probe>()->Received, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(deep->GetComponent<Probe>()->Pings, 1);
}

TEST(SceneFile, LeftOutKeysTakeTheirDefaults) {
    ContentFolder folder;
    // Everything but the ids, the names and the class is left out. The object then gets a scale of
    // 1 and a size of 100 x 100, so zero is not the default for every number.
    std::unique_ptr<Scene> scene = SceneFile::Parse(
        R"({"objects": [{"id": 1, "name": "Plain", "components": [{"id": 2, "class": "Probe"}]}]})", "plain", "Plain");
    SceneObject& plain = scene->Root(0);
    EXPECT_TRUE(plain.IsShownSelf());
    EXPECT_EQ(plain.LocalPosition(), (Engine::Vector3{0, 0, 0}));
    EXPECT_EQ(plain.LocalRotation(), 0.0f);
    EXPECT_EQ(plain.LocalScale(), (Engine::Vector3{1, 1, 1}));
    EXPECT_EQ(plain.Size(), (Engine::Vector2{100, 100}));
    EXPECT_EQ(plain.ChildCount(), 0u);
    auto* probe = plain.GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->Enabled());
    EXPECT_EQ(probe->speed, 1.5f) << "the class's own default";
}

TEST(SceneFile, ReadingMakesNoComponentCalls) {
    ContentFolder folder;
    WriteEveryKindContent(folder);
    std::unique_ptr<Scene> scene = SceneFile::Parse(EveryKind, "every.scene.json", "Every");
    EXPECT_FALSE(scene->MakesCalls());
    EXPECT_FALSE(scene->Root(0).GetComponent<Probe>()->IsCreated());
    EXPECT_TRUE(ContentTests::CreationLog().empty());
    EXPECT_FALSE(scene->Root(0).Find("Hidden")->IsShown());
    EXPECT_FALSE(scene->Root(0).Find("Hidden")->GetComponentInChildren<Marker>(true)->Enabled());
}

// Each bad file fails as a whole with a message naming the file, the place and what is wrong.
TEST(SceneFile, BadFilesFailWithTheFileThePlaceAndTheFault) {
    ContentFolder folder;
    struct Case {
        const char* What;
        std::string Text;
        std::vector<std::string> Expected;
    };
    // Each text has one fault, and the expected parts fix the form of the place: the path of names
    // from the root with the id, as in 'A/B' (id 2), then the component with its id, then the
    // field, with an index for list items, as in 'entries[1].amount' for the second entry. For a
    // misspelled field or enumeration name the message also offers valid ones.
    const std::vector<Case> cases = {
        {"malformed JSON", "{\n  \"objects\": [\n    {\"id\": 1,, }\n  ]\n}",
         {"bad.scene.json", "malformed JSON", "line 3, column"}},
        {"top level is a list", "[]", {"bad.scene.json", "\"objects\" list at the top"}},
        {"no objects list", R"({"things": []})", {"unknown top-level key 'things'"}},
        {"objects is not a list", R"({"objects": 3})", {"expected an \"objects\" list"}},
        {"object is not a record", R"({"objects": [5]})", {"expected an object record, found 5"}},
        {"unknown object key", R"({"objects": [{"id": 1, "name": "A", "colour": 1}]})",
         {"object 'A' (id 1)", "unknown key 'colour'"}},
        {"missing id", R"({"objects": [{"name": "A"}]})", {"object 'A'", "the \"id\" is missing"}},
        {"id is not an integer", R"({"objects": [{"id": "one", "name": "A"}]})", {"the id must be an integer"}},
        {"missing name", R"({"objects": [{"id": 1}]})", {"(id 1)", "the \"name\" is missing"}},
        {"wrong transform", R"({"objects": [{"id": 1, "name": "A", "position": [1, "x", 0]}]})",
         {"object 'A' (id 1), field 'position'", "expected a number"}},
        {"duplicate ids", R"({"objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})",
         {"object 'B' (id 1)", "the id 1 is used twice (first by object 'A')"}},
        {"object and component share an id",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 1, "class": "Marker"}]}]})",
         {"component Marker (id 1)", "used twice"}},
        {"unknown component class",
         R"({"objects": [{"id": 1, "name": "A", "children": [{"id": 2, "name": "B", "components": [{"id": 3, "class": "Nope"}]}]}]})",
         {"object 'A/B' (id 2), component Nope (id 3)", "unknown component class 'Nope'"}},
        {"abstract component class", R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Unmakeable"}]}]})",
         {"component Unmakeable", "cannot be placed"}},
        {"unknown field", R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"cuont": 1}}]}]})",
         {"object 'A' (id 1), component Probe (id 2), field 'cuont'", "unknown field of Probe", "count"}},
        {"field of the wrong kind",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"count": "seven"}}]}]})",
         {"component Probe (id 2), field 'count'", "expected an integer, found \"seven\""}},
        {"nested field of the wrong kind",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"entries": [{"amount": 1}, {"amount": 1.5}]}}]}]})",
         {"field 'entries[1].amount'", "expected an integer"}},
        {"unknown enumeration name",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"mode": "Asleep"}}]}]})",
         {"field 'mode'", "unknown value \"Asleep\"", "Idle, Busy"}},
        {"reference to a missing id",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"object": 9}}}]}]})",
         {"component Probe (id 2), field 'other'", "no object with id 9 in the file"}},
        {"object reference to a component id",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"object": 2}}}]}]})",
         {"field 'other'", "is component Probe on 'A', not an object"}},
        {"component reference of the wrong class",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"peer": {"component": 3}}}, {"id": 3, "class": "Marker"}]}]})",
         {"field 'peer'", "is a Marker, not the expected class"}},
        {"reference in the wrong shape",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"other": 1}}]}]})",
         {"field 'other'", "expected {\"object\": id}"}},
        {"missing asset",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"data": {"asset": "none/here"}}}]}]})",
         {"field 'data'", "no asset 'none/here'"}},
        {"missing template",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"template": "gone"}}}]}]})",
         {"field 'other'", "no template 'gone'"}},
        {"unknown operation in a binding",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"changedEvent": [{"target": {"component": 2}, "operation": "Explode"}]}}]}]})",
         {"field 'changedEvent[0]'", "no operation 'Explode'"}},
        {"children not a list", R"({"objects": [{"id": 1, "name": "A", "children": {}}]})", {"expected a list of child objects"}},
    };
    // Objects and components share one set of ids, so the same number on an object and on its own
    // component is a duplicate. A reference must still name the right sort: {"object": 2} fails
    // when 2 is a component.
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.Text);
        for (const std::string& part : c.Expected) {
            EXPECT_NE(message.find(part), std::string::npos) << c.What << ": '" << part << "' not in: " << message;
        }
    }
}

TEST(SceneFile, DeeplyNestedObjectsAreAnErrorNotACrash) {
    ContentFolder folder;
    std::string text = R"({"objects": [)";
    // Each object opens a record and a list, so 1000 of them with the outer pair are 2002 brackets
    // deep, while JsonReader stops at 512 levels. The loops below close every bracket and the ids
    // are unique, so depth is the only fault.
    const int depth = 1000;
    for (int i = 0; i < depth; ++i) {
        text += R"({"id": )" + std::to_string(i + 1) + R"(, "name": "n", "children": [)";
    }
    for (int i = 0; i < depth; ++i) {
        text += "]}";
    }
    text += "]}";
    EXPECT_NE(ErrorOf(text).find("nested deeper than"), std::string::npos);
}

TEST(SceneFile, LoadingAMissingFileNamesIt) {
    ContentFolder folder;
    try {
        SceneFile::Load(folder.Path() / "scenes/Missing.scene.json", "Missing");
        FAIL() << "no error";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("Missing.scene.json: the file does not exist"), std::string::npos);
    }
}

TEST(SceneFile, SavingWhatWasLoadedFromASavedFileGivesTheSameBytes) {
    ContentFolder folder;
    WriteEveryKindContent(folder);
    std::unique_ptr<Scene> first = SceneFile::Parse(EveryKind, "every.scene.json", "Every");
    const auto file = folder.Path() / "scenes/Every.scene.json";
    // Save does not make folders; without this step it would throw, as a later test shows.
    std::filesystem::create_directories(file.parent_path());
    // The first save brings the hand-written text into the saved form, with new ids and the
    // defaults written out. Only from there on can bytes be compared, so the test saves, loads and
    // saves again, and does not compare with EveryKind.
    SceneFile::Save(*first, file);
    const std::string saved = TestSupport::ReadFile(file);

    std::unique_ptr<Scene> second = SceneFile::Load(file, "Every");
    SceneFile::Save(*second, file);
    EXPECT_EQ(TestSupport::ReadFile(file), saved);

    // The saved file holds the same content.
    auto* probe = second->Root(0).GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 7);
    // In the saved file Deep has id 6 and its Probe 7, where EveryKind had 7 and 6, so this
    // reference holds only if it was renumbered along with the ids.
    EXPECT_EQ(probe->peer.Get(), second->Root(0).Find("Look/Deep")->GetComponent<Probe>());
    ASSERT_EQ(probe->changedEvent.Bindings.size(), 1u);
    EXPECT_EQ(probe->changedEvent.Bindings[0].Target.Get(), probe->peer.Get());
    EXPECT_EQ(probe->sprite->Path(), "pictures/star");
    EXPECT_FALSE(second->Root(0).Find("Hidden")->IsShownSelf());

    // Nothing but the file itself is left in the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(SceneFile, SavingRenumbersIdsInPreOrderAndWritesEveryKey) {
    ContentFolder folder;
    // Numbering takes an object, its components, then its children, and only then the next root: A
    // goes from 40 to 1, its Marker from 30 to 2, B from 10 to 3, the Probe from 20 to 4, and C
    // ends up with 5 again. The reference to object 40 must therefore come out as object 1.
    std::unique_ptr<Scene> scene = SceneFile::Parse(R"({"objects": [
        {"id": 40, "name": "A", "components": [{"id": 30, "class": "Marker"}],
         "children": [{"id": 10, "name": "B", "components": [{"id": 20, "class": "Probe", "fields": {"other": {"object": 40}}}]}]},
        {"id": 5, "name": "C"}]})",
                                                    "ids", "Ids");
    const Engine::Json saved = Engine::Json::parse(SceneFile::ToText(*scene));
    const auto& a = saved["objects"][0];
    EXPECT_EQ(a["id"], 1);
    EXPECT_EQ(a["components"][0]["id"], 2);
    EXPECT_EQ(a["children"][0]["id"], 3);
    EXPECT_EQ(a["children"][0]["components"][0]["id"], 4);
    EXPECT_EQ(a["children"][0]["components"][0]["fields"]["other"], (Engine::Json{{"object", 1}}));
    EXPECT_EQ(saved["objects"][1]["id"], 5);
    // C was given nothing but an id and a name, so whatever else is found here was written from
    // defaults.
    for (const char* key : {"id", "name", "shown", "position", "rotation", "scale", "size", "components", "children"}) {
        EXPECT_TRUE(saved["objects"][1].contains(key)) << key;
    }
    for (const char* key : {"id", "class", "enabled", "fields"}) {
        EXPECT_TRUE(a["components"][0].contains(key)) << key;
    }
    EXPECT_TRUE(a["children"][0]["components"][0]["fields"].contains("speed")) << "every field, defaults too";
}

TEST(SceneFile, FloatsAreSavedInTheirShortestForm) {
    ContentFolder folder;
    std::unique_ptr<Scene> scene = SceneFile::Parse(
        R"({"objects": [{"id": 1, "name": "A", "rotation": 0.1, "components": [{"id": 2, "class": "Probe", "fields": {"speed": 3.3}}]}]})",
        "floats", "Floats");
    // The float 0.1 turned into a double is about 0.10000000149, which a plain conversion would
    // write out. The text must hold the shortest digits that lead back to the same float.
    const std::string text = SceneFile::ToText(*scene);
    // The comma in the searched text matters: without it, 0.10000000149 would match as well.
    EXPECT_NE(text.find("\"rotation\": 0.1,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"speed\": 3.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"position\": [0, 0, 0]"), std::string::npos) << text;
}

TEST(SceneFile, ReferencesLeavingTheSavedTreeBecomeTemplatePathsOrNone) {
    ContentFolder folder;
    folder.Write("looks/Star.template.json", R"({"objects": [{"id": 1, "name": "Star"}]})");
    // Object 2 refers to a template and, inside an entry, to object 1, which is not part of what
    // is saved below: TemplateToText gets only the second root.
    std::unique_ptr<Scene> scene = SceneFile::Parse(R"({"objects": [
        {"id": 1, "name": "Outside"},
        {"id": 2, "name": "Saved", "components": [{"id": 3, "class": "Probe",
            "fields": {"other": {"template": "looks/Star"}, "entries": [{"look": {"object": 1}}]}}]}]})",
                                                    "refs", "Refs");
    auto* probe = scene->Root(1).GetComponent<Probe>();
    EXPECT_EQ(probe->other.Get(), Engine::Resources::LoadTemplate("looks/Star"));

    TestSupport::LogCapture capture;
    // The name passed here is what the warning uses to say which file lost a reference.
    const Engine::Json saved = Engine::Json::parse(SceneFile::TemplateToText(scene->Root(1), "Saved.template.json"));
    const auto& fields = saved["objects"][0]["components"][0]["fields"];
    EXPECT_EQ(fields["other"], (Engine::Json{{"template", "looks/Star"}}));
    // Ids are given out anew on saving, so the old number 1 could point at a different object; the
    // lost reference becomes null instead of keeping it.
    EXPECT_TRUE(fields["entries"][0]["look"].is_null());
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "Saved.template.json"), 1u) << capture.All();
    EXPECT_TRUE(capture.Contains("the object 'Outside' lies outside the saved objects")) << capture.All();
}

TEST(SceneFile, SavingIntoAMissingFolderFailsWithTheFileName) {
    ContentFolder folder;
    std::unique_ptr<Scene> scene = SceneFile::Parse(R"({"objects": [{"id": 1, "name": "A"}]})", "a", "A");
    try {
        SceneFile::Save(*scene, folder.Path() / "no/such/folder/A.scene.json");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("A.scene.json"), std::string::npos) << error.what();
    }
}

TEST(SceneFile, AFailedSaveLeavesThePreviousFileWhole) {
    ContentFolder folder;
    const auto file = folder.Write("A.scene.json", "previous");
    Scene scene("Code");
    // Save cannot write this component and throws. The old bytes survive only if the failure comes
    // before the target is touched, either ahead of any writing or while a separate file is being
    // written.
    scene.CreateObject("A").AddComponent<ContentTests::Unlisted>();
    EXPECT_THROW(SceneFile::Save(scene, file), std::runtime_error);
    EXPECT_EQ(TestSupport::ReadFile(file), "previous");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST(SceneFile, AuthoringModeEditsWithoutCallsAndSavesBack) {
    ContentFolder folder;
    const auto file = folder.Write("scenes/Edit.scene.json", R"({"objects": [
        {"id": 1, "name": "Keep", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"object": 3}}}]},
        {"id": 3, "name": "Drop", "components": [{"id": 4, "class": "Probe"}]}]})");
    // The scene's name comes from the file name without .scene.json, since none is passed in.
    std::unique_ptr<Scene> scene = SceneFile::LoadForAuthoring(file);
    EXPECT_EQ(scene->Name(), "Edit");
    EXPECT_FALSE(scene->MakesCalls());
    // The object is gone at once, with no frame step in between. The reference from Keep is not
    // changed by hand but starts to test as none.
    scene->Root(1).DestroyImmediate();
    ASSERT_EQ(scene->RootCount(), 1u);
    EXPECT_EQ(scene->Root(0).GetComponent<Probe>()->other.Get(), nullptr) << "the reference tests as none";
    EXPECT_TRUE(ContentTests::CreationLog().empty());

    // The dead reference must not stop the save, nor leave an id in the file that the next load
    // would reject as missing.
    SceneFile::Save(*scene, file);
    std::unique_ptr<Scene> again = SceneFile::LoadForAuthoring(file);
    ASSERT_EQ(again->RootCount(), 1u);
    EXPECT_EQ(again->Root(0).Name(), "Keep");
}


TEST(JsonReader, ReadsWhatAStandardReaderReads) {
    const std::string text = R"( {"a": [1, -2, 3.5, -0.25e2, 1E3, 0, -0], "b": {"c": null, "d": true, "e": false},
        "text": "quote \" backslash \\ slash \/ \b\f\n\r\t \u00e9 \u20ac \ud83d\ude00 ü",
        "big": 18446744073709551615, "bigger": 98765432109876543210, "min": -9223372036854775808, "empty": [{}, []]} )";
    EXPECT_EQ(Engine::JsonReader::Parse(text, "same.json"), Engine::Json::parse(text));
    const Engine::Json parsed = Engine::JsonReader::Parse(text, "same.json");
    // The type matters as well as the value: 18446744073709551615 is 2^64 - 1 and just fits an
    // unsigned integer, while 98765432109876543210 does not and becomes a float.
    EXPECT_TRUE(parsed["big"].is_number_unsigned());
    EXPECT_TRUE(parsed["bigger"].is_number_float());
    const std::string decoded = parsed["text"].get<std::string>();
    // Escapes must come out as UTF-8: the tab takes one byte, 00e9 two and 20ac three, and the
    // surrogate pair d83d de00 joins into the single character U+1F600 with four. The last two
    // bytes are the letter that stands in the text unescaped.
    const std::string tail = "\t \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xBC";
    EXPECT_EQ(decoded.substr(decoded.size() - tail.size()), tail);
    // The three bytes in front are a UTF-8 byte order mark, which is skipped.
    EXPECT_EQ(Engine::JsonReader::Parse("\xEF\xBB\xBF[1]", "bom.json"), Engine::Json::array({1}));
}

TEST(JsonReader, AFileLargerThanTheBoundIsRefusedBeforeItIsRead) {
    TestSupport::TempDir dir;
    const auto atBound = dir.Write("bound.json", "[1]");
    // Growing a file this way fills it with zero bytes, which are not JSON whitespace. The parser
    // therefore gets past [1] and fails on the padding, which proves that the size alone did not
    // stop it.
    std::filesystem::resize_file(atBound, Engine::Limits::MaxJsonFileBytes);
    // At the bound the file is read (and then fails on the padding, not on its size).
    try {
        Engine::JsonReader::ReadFile(atBound, Engine::Limits::MaxJsonFileBytes);
        ADD_FAILURE() << "the padding is not JSON";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("malformed JSON"), std::string::npos) << error.what();
    }
    const auto tooLarge = dir.Write("large.json", "[1]");
    // One byte more: 16 * 1024 * 1024 = 16777216 is still accepted, 16777217 is not. The message
    // speaks of the size and not of the padding, so the size check comes first.
    std::filesystem::resize_file(tooLarge, Engine::Limits::MaxJsonFileBytes + 1);
    try {
        Engine::JsonReader::ReadFile(tooLarge, Engine::Limits::MaxJsonFileBytes);
        ADD_FAILURE() << "a file past the bound is read";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("large.json: the file is 16777217 bytes, more than the 16777216"),
                  std::string::npos)
            << error.what();
    }
}

TEST(JsonReader, RefusesMalformedTextWithTheLineAndColumn) {
    struct Case {
        std::string Text;
        std::string Expected;
    };
    // Lines and columns count from 1 and name the place where reading could not go on: in {"a":
    // 1,} the closing brace is the ninth character. A repeated key is reported at the start of the
    // second one, column 10, and a text that is never closed at its opening quote. The length 4
    // keeps the zero byte inside its text. 600 brackets pass the bound of 512 levels.
    const std::vector<Case> cases = {
        {"", "line 1, column 1: unexpected end of the text, expected a value"},
        {"{\"a\": 1,}", "line 1, column 9: expected a key in double quotes, found character '}'"},
        {"[1,\n 2,\n ]", "line 3, column 2: unexpected character ']', expected a value"},
        {"[1 2]", "line 1, column 4: expected ',' or ']' in a list"},
        {"{\"a\" 1}", "line 1, column 6: expected ':' after a key"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: the key \"a\" appears twice in one record"},
        {"\"open", "line 1, column 1: a text is not closed"},
        {"\"tab\there\"", "a control character inside a text"},
        {"\"\\x\"", "an unknown escape: a backslash before character 'x'"},
        {std::string("\"\\\0\"", 4), "an unknown escape: a backslash before byte 0x00"},
        {"\"\\u12\"", "four hex digits"},
        {"\"\\udc00\"", "a low surrogate without a high one"},
        {"\"\\ud800x\"", "needs a low surrogate after it"},
        {"\"\xC3\"", "not valid UTF-8"},
        {"\"\xED\xA0\x80\"", "not valid UTF-8"},
        {"\"\xF5\x80\x80\x80\"", "not valid UTF-8"},
        {"012", "line 1, column 2: unexpected character '1' after the end of the value"},
        {"-", "a number needs digits"},
        {"1.", "digits after its decimal point"},
        {"1e+", "digits in its exponent"},
        {"1e999", "the number 1e999 is out of range"},
        {"NaN", "unexpected character 'N', expected a value"},
        {"tru", "expected a value"},
        {"{} x", "after the end of the value"},
        {"[\x01]", "unexpected byte 0x01"},
        {std::string(600, '[') + std::string(600, ']'), "nested deeper than 512 levels"},
    };
    // Of the UTF-8 cases, C3 lacks its second byte, ED A0 80 would encode the surrogate D800, and
    // F5 would start a character beyond U+10FFFF; UTF-8 allows none of the three.
    for (const Case& c : cases) {
        try {
            Engine::JsonReader::Parse(c.Text, "bad.json");
            ADD_FAILURE() << "no error for: " << c.Text;
        } catch (const ContentError& error) {
            const std::string message = error.what();
            // rfind with start 0 can match only at the very beginning, so the label has to open
            // the message.
            EXPECT_EQ(message.rfind("bad.json: malformed JSON: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Text << " -> " << message;
            EXPECT_EQ(message.find('\0'), std::string::npos) << message;
        }
    }
}
