/*
 * A sign-in button is built from scene JSON and pressed through the UI event system, so the tests
 * cover the wiring in the scene data as well as the component. A pointer press hits the image, the
 * button component calls OnButtonPressed on the auth button, and that informs the listeners of
 * ButtonPressedAction. A last test checks the plain records and the enumeration numbers used with
 * sign-in.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/OnlineServices/AuthComponentMeta.h"
#include "Zelk/OnlineServices/AuthenticateError.h"
#include "Zelk/OnlineServices/UiElementAuthButton.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Sprite.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiEventSystem.h"

using Zelk::OnlineServices::AuthComponentMeta;
using Zelk::OnlineServices::AuthenticateError;
using Zelk::OnlineServices::AuthenticateErrorType;
using Zelk::OnlineServices::UiElementAuthButton;

namespace {

// A sign-in button as a designer places it: an image that takes hits, a button whose click is
// bound to the auth button's OnButtonPressed, and the icon image in a child.
const char* const AuthScene = R"({
  "objects": [
    {
      "id": 1, "name": "SignIn", "position": [540, 600, 0], "size": [400, 140],
      "components": [
        {"id": 2, "class": "Image", "fields": {"sprite": null, "takesPointerHits": true}},
        {"id": 3, "class": "Button", "fields": {"onClickEvent": [{"target": {"component": 4}, "operation": "OnButtonPressed"}]}},
        {"id": 4, "class": "UiElementAuthButton", "fields": {"authIcon": {"component": 6}}}
      ],
      "children": [
        {"id": 5, "name": "Icon", "size": [100, 100],
         "components": [{"id": 6, "class": "Image", "fields": {"sprite": null, "takesPointerHits": false}}]}
      ]
    }
  ]
})";

// Adopts the parsed scene into a test world and sets an event system on top of it; the button
// under test is found through the scene, not constructed by hand.
class UiElementAuthButtonTest : public ::testing::Test {
protected:
    UiElementAuthButtonTest() {
        auto scene = Engine::SceneFile::Parse(AuthScene, "Auth.scene.json", "Auth");
        fixture.World->AdoptScene(std::move(scene), Engine::LoadSceneMode::Single);
        events = std::make_unique<Engine::UiEventSystem>(*fixture.World);
        // The scene has a single root, the object "SignIn", which carries the auth button as its
        // third component.
        button = fixture.World->ActiveScene().Root(0).GetComponent<UiElementAuthButton>();
    }
    // The event system was built on the fixture's world, so it goes first. Reverse declaration
    // order gives the same result, as long as events stays declared after fixture.
    ~UiElementAuthButtonTest() override { events.reset(); }

    // Goes down at the button's own position and comes up 5 and 2 units away, a drift that must
    // still count as a click. A frame follows each event so that the world can act on it.
    void Press() {
        events->PointerDown(0, {540, 600});
        fixture.Frame();
        events->PointerUp(0, {545, 602});
        fixture.Frame();
    }

    FrameworkTests::FrameworkWorld fixture;
    std::unique_ptr<Engine::UiEventSystem> events;
    // Owned by the scene, and null if the component was not found there.
    UiElementAuthButton* button = nullptr;
};

TEST_F(UiElementAuthButtonTest, APressReportsTheButtonWithItsProviderIdToEveryListener) {
    ASSERT_NE(button, nullptr);
    // The id 7 is what listeners read back through AuthId; the icon may be null.
    button->Setup(7, nullptr, "Play Games", false);
    std::vector<std::string> pressed;
    button->ButtonPressedAction.Add([&](UiElementAuthButton* b) { pressed.push_back("a " + std::to_string(b->AuthId())); });
    button->ButtonPressedAction.Add([&](UiElementAuthButton* b) { pressed.push_back("b " + std::to_string(b->AuthId())); });
    Press();
    Press();
    // Listeners run in the order they were added, once for each press.
    EXPECT_EQ(pressed, (std::vector<std::string>{"a 7", "b 7", "a 7", "b 7"}));
}

TEST_F(UiElementAuthButtonTest, APressWithoutListenersDoesNothing) {
    Press();
    // Without a call to Setup the id is zero.
    EXPECT_EQ(button->AuthId(), 0);
}

TEST_F(UiElementAuthButtonTest, SetupChangesOnlyTheIconAndDisplayShowsOrHidesTheButton) {
    auto sprite = std::make_shared<Engine::Sprite>();
    // The icon is not set in code: the scene's authIcon field refers to component 6, the image of
    // the child object.
    ASSERT_NE(button->AuthIcon(), nullptr);
    const std::string nameBefore = button->Owner().Name();
    button->Setup(3, sprite, "Any title", true);
    EXPECT_EQ(button->AuthIcon()->Sprite(), sprite);
    EXPECT_EQ(button->AuthId(), 3);
    // The title passed to Setup must not end up as the object's name.
    EXPECT_EQ(button->Owner().Name(), nameBefore);
    EXPECT_TRUE(button->Owner().IsShown());
    // Display acts on the owning object, so hiding covers the whole button and not just its icon.
    button->Display(false);
    EXPECT_FALSE(button->Owner().IsShown());
    button->Display(true);
    EXPECT_TRUE(button->Owner().IsShown());
}

TEST(AuthRecords, HoldWhatTheyAreGiven) {
    const AuthenticateError error(AuthenticateErrorType::UserCancelled);
    EXPECT_EQ(error.Error, AuthenticateErrorType::UserCancelled);
    // The numbers are pinned one by one, so inserting or reordering an enumerator fails here even
    // though the names still compile.
    EXPECT_EQ(static_cast<int>(AuthenticateErrorType::Connectivity), 0);
    EXPECT_EQ(static_cast<int>(AuthenticateErrorType::AccountResolveIssue), 1);
    EXPECT_EQ(static_cast<int>(AuthenticateErrorType::AccountDoesntExist), 2);
    EXPECT_EQ(static_cast<int>(AuthenticateErrorType::UserCancelled), 3);
    AuthComponentMeta meta("Google", nullptr);
    // The id is not a constructor argument; it stays zero until SetId assigns one.
    EXPECT_EQ(meta.Id(), 0);
    EXPECT_EQ(meta.DisplayName, "Google");
    meta.SetId(4);
    EXPECT_EQ(meta.Id(), 4);
}

}  // namespace
