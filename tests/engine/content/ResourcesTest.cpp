/*
 * Checks how content is found, read and cached by path, and how picture sizes are read. The
 * Resources tests write small files into a ContentFolder and load them by their path in it,
 * without the file ending; the type asked for decides which ending is meant. Loaded assets and
 * templates are shared, so later loads answer the same pointer, whereas a load that throws keeps
 * nothing. The Sprite tests go past the cache and call Sprite::FromFile with full file names.
 */
#include <gtest/gtest.h>

#include "common/ContentTestClasses.h"
#include "common/TestSupport.h"
#include "engine/content/AnimationClip.h"
#include "engine/content/Resources.h"
#include "engine/content/Sprite.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"

using ContentTests::ContentFolder;
using ContentTests::OtherData;
using ContentTests::PngFile;
using ContentTests::PngHeader;
using ContentTests::TestData;
using Engine::ContentError;
using Engine::Resources;
using Engine::Sprite;

namespace {

// Answers the message of the ContentError thrown by the call. Another exception type is not caught
// here and fails the running test, and a load that succeeds gives "(no error)", which matches none
// of the expected parts.
std::string ErrorOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const ContentError& error) {
        return error.what();
    }
    return "(no error)";
}

// Keeps the order of the list, so that comparing the result also checks the sorting done by
// LoadAll.
std::vector<std::string> PathsOf(const std::vector<std::shared_ptr<TestData>>& assets) {
    std::vector<std::string> paths;
    for (const auto& asset : assets) {
        paths.push_back(asset->Path());
    }
    return paths;
}

}  // namespace

TEST(Resources, LoadsADataAssetByPathOnceAndKeepsIt) {
    ContentFolder folder;
    folder.Write("items/shell.asset.json", R"({"kind": "TestData", "fields": {"value": 3, "text": "Shell"}})");
    auto shell = Resources::Load<TestData>("items/shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->value, 3);
    EXPECT_EQ(shell->text, "Shell");
    EXPECT_EQ(shell->Path(), "items/shell");
    EXPECT_EQ(Resources::Load<TestData>("items/shell"), shell) << "cached";
    // The file exists but holds a TestData; asking for a different kind is answered like a missing
    // path and does not throw.
    EXPECT_EQ(Resources::Load<OtherData>("items/shell"), nullptr) << "another kind answers none";
}

TEST(Resources, AMissingPathAnswersNoneWithoutAnError) {
    ContentFolder folder;
    TestSupport::LogCapture capture;
    EXPECT_EQ(Resources::Load<TestData>("items/none"), nullptr);
    EXPECT_EQ(Resources::LoadTemplate("templates/none"), nullptr);
    // For Load an empty path is simply a path with no asset, while LoadAll takes it as the whole
    // folder.
    EXPECT_EQ(Resources::Load<TestData>(""), nullptr);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 0u);
}

TEST(Resources, APathThatWouldLeaveTheFolderIsRefusedWithAnError) {
    ContentFolder folder;
    folder.Write("inside/secret.asset.json", R"({"kind": "TestData", "fields": {"value": 1}})");
    // Names a file that exists once the ending is added, so the refusal comes from the path being
    // absolute and not from a missing file.
    const std::string absolute = (folder.Path() / "inside/secret").string();
    for (const std::string& path : {std::string("../secret"), std::string("inside/../../x"), absolute,
                                    std::string("/etc/passwd"), std::string("inside\\..\\secret")}) {
        // A fresh capture for each path keeps the count at the three loads below; Resolve is
        // called after the count, so it has no part in it.
        TestSupport::LogCapture capture;
        EXPECT_EQ(Resources::Load<TestData>(path), nullptr) << path;
        EXPECT_EQ(Resources::LoadTemplate(path), nullptr) << path;
        EXPECT_TRUE(Resources::LoadAll<TestData>(path).empty()) << path;
        EXPECT_EQ(capture.Count(Engine::LogLevel::Error, "is refused"), 3u) << path << "\n" << capture.All();
        EXPECT_TRUE(Resources::Resolve(path, ".asset.json").empty()) << path;
    }
}

TEST(Resources, MalformedDataAssetsFailNamingTheFileAndTheFault) {
    ContentFolder folder;
    struct Case {
        const char* Path;
        const char* Text;
        std::vector<std::string> Expected;
    };
    // Each text has one fault, and the parts are what the message must contain. The fault lies in
    // the JSON, the outer shape, the kind or a field. An unknown kind and Sprite, which is a known
    // type but cannot be a data asset, get different messages.
    const std::vector<Case> cases = {
        {"bad/json", "{\"kind\": \"TestData\",", {"bad/json.asset.json", "malformed JSON", "line 1"}},
        {"bad/shape", "[1, 2]", {"bad/shape.asset.json", "expected {\"kind\""}},
        {"bad/nokind", R"({"fields": {}})", {"the \"kind\" of the asset is missing"}},
        {"bad/kind", R"({"kind": "Nothing", "fields": {}})", {"bad/kind.asset.json", "unknown asset kind 'Nothing'"}},
        {"bad/key", R"({"kind": "TestData", "values": {}})", {"unknown key 'values'"}},
        {"bad/field", R"({"kind": "TestData", "fields": {"valeu": 1}})", {"bad/field.asset.json", "unknown field 'valeu' of TestData"}},
        {"bad/type", R"({"kind": "TestData", "fields": {"value": "one"}})", {"bad/type.asset.json", "field 'value'", "expected an integer"}},
        {"bad/ref", R"({"kind": "TestData", "fields": {"prefab": {"object": 1}}})", {"field 'prefab'", "cannot refer to a scene object by id"}},
        {"bad/sprite", R"({"kind": "Sprite", "fields": {}})", {"'Sprite' cannot be data assets"}},
        {"bad/icon", R"({"kind": "TestData", "fields": {"icon": {"asset": "nowhere"}}})", {"field 'icon'", "no asset 'nowhere'"}},
    };
    for (const Case& c : cases) {
        folder.Write(std::string(c.Path) + ".asset.json", c.Text);
        const std::string message = ErrorOf([&] { Resources::Load<TestData>(c.Path); });
        for (const std::string& part : c.Expected) {
            EXPECT_NE(message.find(part), std::string::npos) << c.Path << ": '" << part << "' not in: " << message;
        }
    }
}

TEST(Resources, AFailedLoadCachesNothingOfIt) {
    ContentFolder folder;
    // The two assets refer to each other, and a also has a text in its integer field "value",
    // which makes it fail.
    folder.Write("a.asset.json", R"({"kind": "TestData", "fields": {"next": {"asset": "b"}, "value": "broken"}})");
    folder.Write("b.asset.json", R"({"kind": "TestData", "fields": {"next": {"asset": "a"}, "value": 2}})");
    EXPECT_THROW(Resources::Load<TestData>("a"), ContentError);
    // b was read while a was loading and points at the broken a: it was not kept, so loading it
    // reads a again, which is still broken.
    EXPECT_THROW(Resources::Load<TestData>("b"), ContentError);
    // No cache is cleared before the corrected file is loaded; this works because the failed
    // attempts left neither a nor b behind.
    folder.Write("a.asset.json", R"({"kind": "TestData", "fields": {"next": {"asset": "b"}, "value": 1}})");
    auto fixed = Resources::Load<TestData>("a");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->value, 1);
    // b gets the same a that is still being read, so the chain a, b, a ends where it began and
    // does not go on reading without end.
    EXPECT_EQ(fixed->next->next, fixed) << "assets that refer to each other load";
}

TEST(Resources, LoadsAllAssetsOfOneKindInTheByteOrderOfTheirPaths) {
    ContentFolder folder;
    // Bytes decide the order, so capitals come before small letters: B is 0x42, a is 0x61 and b is
    // 0x62. A path that begins another one comes before it, so items/a precedes items/a/z.
    folder.Write("items/b.asset.json", R"({"kind": "TestData"})");
    folder.Write("items/B.asset.json", R"({"kind": "TestData"})");
    folder.Write("items/a/z.asset.json", R"({"kind": "TestData"})");
    folder.Write("items/a.asset.json", R"({"kind": "TestData"})");
    folder.Write("items/heavy.asset.json", R"({"kind": "OtherData", "fields": {"weight": 1}})");
    folder.Write("items/picture.svg", "<svg width='1' height='1'/>");
    folder.Write("items/notes.txt", "not an asset");
    folder.Write("top.asset.json", R"({"kind": "TestData"})");
    // A broken file of another kind is not read beyond its kind.
    folder.Write("items/broken.svg", "");

    EXPECT_EQ(PathsOf(Resources::LoadAll<TestData>("items")),
              (std::vector<std::string>{"items/B", "items/a", "items/a/z", "items/b"}));
    // A slash at the end of the folder must give the same list; the empty path below takes in the
    // whole folder and so adds "top".
    EXPECT_EQ(PathsOf(Resources::LoadAll<TestData>("items/")),
              (std::vector<std::string>{"items/B", "items/a", "items/a/z", "items/b"}));
    EXPECT_EQ(PathsOf(Resources::LoadAll<TestData>("")),
              (std::vector<std::string>{"items/B", "items/a", "items/a/z", "items/b", "top"}));
    EXPECT_EQ(Resources::LoadAll<OtherData>("").size(), 1u);
    EXPECT_TRUE(Resources::LoadAll<TestData>("nothing/here").empty());
    EXPECT_EQ(Resources::LoadAll<TestData>("items").front(), Resources::Load<TestData>("items/B")) << "one cache";
}

TEST(Resources, LoadAllReportsABrokenAssetOfTheKind) {
    ContentFolder folder;
    folder.Write("items/good.asset.json", R"({"kind": "TestData"})");
    // The misspelled field makes the whole call throw; a list that just lacked this asset would
    // hide the mistake from the caller.
    folder.Write("items/typo.asset.json", R"({"kind": "TestData", "fields": {"vlaue": 1}})");
    const std::string message = ErrorOf([] { Resources::LoadAll<TestData>(""); });
    EXPECT_NE(message.find("typo.asset.json"), std::string::npos) << message;
}

TEST(Resources, SpritesAndClipsLoadFromTheirOwnFiles) {
    ContentFolder folder;
    folder.Write("icons/gold.png", PngFile(48, 24));
    folder.Write("icons/gems.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"/>)");
    folder.Write("anim/open.clip.json", R"({"length": 0.5, "curves": []})");
    auto gold = Resources::Load<Sprite>("icons/gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->TextureWidth(), 48);
    EXPECT_EQ(gold->TextureHeight(), 24);
    EXPECT_EQ(gold->Path(), "icons/gold");
    EXPECT_EQ(gold->File(), (folder.Path() / "icons/gold.png").string());
    EXPECT_EQ(Resources::Load<Sprite>("icons/gems")->TextureWidth(), 20);
    EXPECT_EQ(Resources::LoadAll<Sprite>("icons").size(), 2u);
    auto clip = Resources::Load<Engine::AnimationClip>("anim/open");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Length(), 0.5f);
}

TEST(Resources, APictureAndADataAssetMayShareAPath) {
    ContentFolder folder;
    // The path alone does not identify an asset: the type asked for picks the file, and the cache
    // must keep the two apart under items/shell.
    folder.Write("items/shell.svg", "<svg width='12' height='6'/>");
    folder.Write("items/shell.asset.json", R"({"kind": "TestData", "fields": {"value": 5}})");
    auto data = Resources::Load<TestData>("items/shell");
    auto picture = Resources::Load<Sprite>("items/shell");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(data->value, 5);
    EXPECT_EQ(picture->TextureWidth(), 12);
    EXPECT_EQ(Resources::LoadAll<Sprite>("items").size(), 1u);
    EXPECT_EQ(Resources::LoadAll<TestData>("items").front(), data);
}

TEST(Resources, DataAssetsReferToSpritesOtherAssetsAndTemplates) {
    ContentFolder folder;
    folder.Write("icons/xp.svg", "<svg width='8' height='8'></svg>");
    folder.Write("looks/Badge.template.json",
                 R"({"objects": [{"id": 1, "name": "Badge", "components": [{"id": 2, "class": "SpecialMarker", "fields": {"rank": 4}}]}]})");
    // The prefab field refers to the template's root object and the marker field to a component on
    // it, though both are written with the same template path.
    folder.Write("xp.asset.json", R"({"kind": "TestData", "fields": {"icon": {"asset": "icons/xp"},
        "prefab": {"template": "looks/Badge"}, "marker": {"template": "looks/Badge"}, "next": null}})");
    auto xp = Resources::Load<TestData>("xp");
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(xp->icon, Resources::Load<Sprite>("icons/xp"));
    EXPECT_EQ(xp->prefab.Get(), Resources::LoadTemplate("looks/Badge"));
    ASSERT_NE(xp->marker.Get(), nullptr) << "a derived class serves a reference to its base";
    EXPECT_EQ(dynamic_cast<ContentTests::SpecialMarker*>(xp->marker.Get())->rank, 4);
    EXPECT_EQ(xp->next, nullptr);
}

TEST(Resources, TemplatesLoadOnceIntoAStoreThatMakesNoCalls) {
    ContentFolder folder;
    folder.Write("Canvas(DummyAd).template.json",
                 R"({"objects": [{"id": 1, "name": "Dummy", "components": [{"id": 2, "class": "Probe", "fields": {"count": 9}}],
                      "children": [{"id": 3, "name": "Button"}]}]})");
    Engine::SceneObject* root = Resources::LoadTemplate("Canvas(DummyAd)");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Dummy");
    EXPECT_EQ(root->ChildCount(), 1u);
    // The objects live in a scene that makes no calls, which is why the Probe exists and is still
    // not created.
    EXPECT_FALSE(root->OwnerScene().MakesCalls());
    EXPECT_FALSE(root->GetComponent<ContentTests::Probe>()->IsCreated());
    EXPECT_EQ(Resources::LoadTemplate("Canvas(DummyAd)"), root);
    EXPECT_EQ(Resources::TemplatePathOf(*root), "Canvas(DummyAd)");
    EXPECT_EQ(Resources::TemplatePathOf(root->Child(0)), "") << "only roots are templates";
}

TEST(Resources, BadTemplatesFailNamingTheFile) {
    ContentFolder folder;
    folder.Write("two.template.json", R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})");
    folder.Write("self.template.json",
                 R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"template": "self"}}}]}]})");
    // Loading a reads b, and b asks for a while a is still being read. The error is raised there,
    // so the message names b's file although the caller asked for a.
    folder.Write("loop/a.template.json",
                 R"({"objects": [{"id": 1, "name": "A", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"template": "loop/b"}}}]}]})");
    folder.Write("loop/b.template.json",
                 R"({"objects": [{"id": 1, "name": "B", "components": [{"id": 2, "class": "Probe", "fields": {"other": {"template": "loop/a"}}}]}]})");
    EXPECT_NE(ErrorOf([] { Resources::LoadTemplate("two"); }).find("two.template.json: a template holds exactly one root object, found 2"),
              std::string::npos);
    EXPECT_NE(ErrorOf([] { Resources::LoadTemplate("self"); }).find("refers to itself"), std::string::npos);
    const std::string loop = ErrorOf([] { Resources::LoadTemplate("loop/a"); });
    EXPECT_NE(loop.find("loop/b.template.json"), std::string::npos) << loop;
    EXPECT_NE(loop.find("refers to itself"), std::string::npos) << loop;
    EXPECT_THROW(Resources::LoadTemplate("loop/a"), ContentError) << "nothing half-read was kept";
}

TEST(Sprite, ReadsThePixelSizeFromThePictureHeader) {
    TestSupport::TempDir dir;
    struct Case {
        const char* Name;
        std::string Content;
        int Width;
        int Height;
    };
    // Sizes are whole pixels, rounded up: 20.5 gives 21, 10.2 gives 11 and 9.9 gives 10. Units
    // count 96 pixels to the inch, so 1in and 72pt are both 96. Percentages fall back to the
    // viewBox. With a width alone, the height follows the viewBox ratio: 128 * 32 / 64 = 64. A
    // side of exactly 4096 is still accepted, and whatever precedes the root element, such as a
    // byte order mark, a comment or a DOCTYPE, is skipped.
    const std::vector<Case> cases = {
        {"a.png", PngFile(640, 480), 640, 480},
        {"bound.png", PngFile(4096, 4096), 4096, 4096},
        {"bound.svg", "<svg width='4096' height='1'></svg>\n<!-- trailing note -->\n", 4096, 1},
        {"plain.svg", R"(<svg width="256" height="128"></svg>)", 256, 128},
        {"prolog.svg", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg [ <!ENTITY x \"y\"> ]>\n"
                       "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" height='30px' width='40px'/>",
         40, 30},
        {"viewbox.svg", R"(<svg viewBox="0 0 1080 1920"><rect/></svg>)", 1080, 1920},
        {"viewbox-commas.svg", R"(<svg viewBox="0,0,20.5,10"/>)", 21, 10},
        {"percent.svg", R"(<svg width="100%" height="100%" viewBox="0 0 64 32"/>)", 64, 32},
        {"one-length.svg", R"(<svg width="128" viewBox="0 0 64 32"/>)", 128, 64},
        {"units.svg", R"(<svg width="1in" height="72pt"/>)", 96, 96},
        {"fraction.svg", R"(<svg width="10.2" height="9.9"/>)", 11, 10},
    };
    for (const Case& c : cases) {
        const auto file = dir.Write(c.Name, c.Content);
        auto sprite = Sprite::FromFile(file.string());
        EXPECT_EQ(sprite->TextureWidth(), c.Width) << c.Name;
        EXPECT_EQ(sprite->TextureHeight(), c.Height) << c.Name;
        EXPECT_EQ(sprite->File(), file.string());
    }
}

TEST(Sprite, AMissingEmptyOrUnreadablePictureFailsNamingTheFile) {
    TestSupport::TempDir dir;
    struct Case {
        const char* Name;
        std::string Content;
        const char* Expected;
    };
    // The PNG cases go through a missing content, a wrong signature, a missing header, a size of
    // zero or beyond 4096 on one side, and data that stops early. The 10 given to std::string
    // keeps the two zero bytes, which a plain literal would drop. 0x80000000 must be read as
    // unsigned, giving 2147483648 and not a negative width. In the cut PNG the signature and IHDR
    // take 33 bytes, so at 40 the size is known and only the rest is missing.
    const std::vector<Case> cases = {
        {"empty.png", "", "the file is empty"},
        {"text.png", "hello, not a picture", "not a PNG or SVG picture"},
        {"short.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "no IHDR header"},
        {"zero.png", PngHeader(0, 10), "invalid size"},
        {"huge.png", PngFile(0x80000000u, 1), "the picture is 2147483648 x 1, larger than the 4096 x 4096"},
        {"wide.png", PngFile(4097, 1), "the picture is 4097 x 1, larger than the 4096 x 4096"},
        {"tall.png", PngFile(1, 4097), "the picture is 1 x 4097"},
        {"cut.png", PngFile(16, 16).substr(0, 40), "the PNG is cut short"},
        {"cut.svg", "<svg width='1' height='1'><circle r='1'/>", "the SVG is cut short"},
        {"wide.svg", "<svg width='4097' height='1'></svg>", "the SVG width is 4097 pixels, more than the 4096"},
        {"html.svg", "<html><svg width='1' height='1'/></html>", "not a PNG or SVG picture"},
        {"nosize.svg", "<svg xmlns='http://www.w3.org/2000/svg'></svg>", "no usable width and height"},
        {"badbox.svg", "<svg viewBox='0 0 -5 10'/>", "no usable width and height"},
        {"comment.svg", "<!-- never closed <svg width='1' height='1'/>", "not a PNG or SVG picture"},
        {"giant.svg", "<svg width='1e9' height='1'/>", "the SVG width is 1000000000 pixels"},
    };
    // Among the SVG cases, the html file has an svg that is not the root element, and the comment
    // file has one inside a comment that never ends, so neither counts as a picture. A negative
    // viewBox width gives no size, and 1e9 shows that exponents are read.
    for (const Case& c : cases) {
        const auto file = dir.Write(c.Name, c.Content);
        const std::string message = ErrorOf([&] { Sprite::FromFile(file.string()); });
        EXPECT_NE(message.find(file.string()), std::string::npos) << c.Name << ": " << message;
        EXPECT_NE(message.find(c.Expected), std::string::npos) << c.Name << ": " << message;
    }
    const std::string missing = (dir.Path() / "missing.png").string();
    EXPECT_NE(ErrorOf([&] { Sprite::FromFile(missing); }).find(missing + "': the file does not exist"), std::string::npos);
}

// Walks the folder that the macro MB_CONTENT_DIR names, not a temporary one. A picture that cannot
// be read makes FromFile throw, which ends the test at that file.
TEST(Sprite, ThePicturesOfTheContentFolderAllHaveASize) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MB_CONTENT_DIR)) {
        if (entry.path().extension() == ".svg" || entry.path().extension() == ".png") {
            auto sprite = Sprite::FromFile(entry.path().string());
            EXPECT_GT(sprite->TextureWidth(), 0) << entry.path();
            EXPECT_GT(sprite->TextureHeight(), 0) << entry.path();
        }
    }
}
