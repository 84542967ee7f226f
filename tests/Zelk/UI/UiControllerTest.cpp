/*
 * Exercises how UI canvases are made on demand from template files, kept in a registry, and driven
 * by the loading screen controller. GetUiCanvas finds a template by the short name of the
 * requested class, and later calls return the same canvas while its object lives. The fixture
 * registers a panel class, points the resources at the shipped content and loads a scene; some
 * tests then switch the resource root to a temporary folder to supply a template of their own.
 * Registry, resource root and resource cache are static state shared between tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/LoadingScreenController.h"
#include "Zelk/SceneLoader.h"
#include "Zelk/UI/LoadingScreen.h"
#include "Zelk/UI/UiController.h"
#include "Zelk/ZelkResourcesHelper.h"
#include "common/TestSupport.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

using Zelk::UI::LoadingScreen;
using Zelk::UI::UiCanvas;
using Zelk::UI::UiController;

namespace {

// Neither registered nor given a template, so asking for it takes the missing template path.
class NoTemplateCanvas : public UiCanvas {};
class PlainPanel : public UiCanvas {};

// A valid object with no components: the template loads, but its copy holds no canvas to return.
const char* const PlainTemplate = R"({"objects": [{"id": 1, "name": "Plain", "components": []}]})";

class UiControllerTest : public ::testing::Test {
protected:
    UiControllerTest() {
        Engine::ComponentRegistry::Register<PlainPanel>("PlainPanel");
        Engine::Resources::SetRoot(MB_CONTENT_DIR);
        fixture.World->LoadScene("Game");
    }
    // Tests put different files under the same resource path, so a cached template must not reach
    // the next test. This body runs before the world member is destroyed.
    ~UiControllerTest() override { Engine::Resources::ClearCache(); }
    FrameworkTests::FrameworkWorld fixture;
};

TEST(ZelkResourcesHelper, FrameworkContentLivesUnderZelkByShortClassName) {
    EXPECT_EQ(Zelk::ZelkResourcesHelper::ZelkAbsoluteResourcesLocation(), "Assets/Resources/Zelk/");
    EXPECT_EQ(Zelk::ZelkResourcesHelper::ZelkRelativeResourcesLocation(), "Zelk/");
    EXPECT_EQ(Zelk::ZelkResourcesHelper::ResourcePath(typeid(LoadingScreen)), "Zelk/LoadingScreen");
    EXPECT_EQ(Zelk::ZelkResourcesHelper::ShortName(typeid(PlainPanel)), "PlainPanel");
}

TEST_F(UiControllerTest, TheLoadingScreenIsMadeOnceFromItsTemplateAndSurvivesLoads) {
    LoadingScreen& screen = UiController::GetUiCanvas<LoadingScreen>();
    EXPECT_EQ(&UiController::GetUiCanvas<LoadingScreen>(), &screen);
    EXPECT_EQ(fixture.CountObjects("LoadingScreen"), 1);
    // The screen belongs to the kept scene rather than to "Game", which is why the load of "Shop"
    // below leaves it alone.
    EXPECT_EQ(&screen.Owner().OwnerScene(), &fixture.World->KeptScene());

    Zelk::SceneLoader::LoadScene("Shop");
    EXPECT_EQ(&UiController::GetUiCanvas<LoadingScreen>(), &screen);
    EXPECT_EQ(fixture.CountObjects("LoadingScreen"), 1);
}

TEST_F(UiControllerTest, TheCanvasIsLookedUpOnceAndKept) {
    LoadingScreen& screen = UiController::GetUiCanvas<LoadingScreen>();
    Engine::Canvas* canvas = screen.Canvas();
    // Without this check two null results would compare equal and the next line would pass.
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(screen.Canvas(), canvas);
}

TEST_F(UiControllerTest, DisplayShowsAndHidesTheScreenObjectAndLeavesItsOwnObject) {
    LoadingScreen& screen = UiController::GetUiCanvas<LoadingScreen>();
    ASSERT_NE(screen.ScreenObject(), nullptr);
    EXPECT_FALSE(screen.ScreenObject()->IsShownSelf());
    screen.Display(true);
    EXPECT_TRUE(screen.ScreenObject()->IsShown());
    screen.Display(false);
    EXPECT_FALSE(screen.ScreenObject()->IsShownSelf());
    // Display switches only the screen object. The canvas's own object stays shown, so hiding the
    // screen does not switch off the object that carries it.
    EXPECT_TRUE(screen.Owner().IsShownSelf());
}

TEST_F(UiControllerTest, TheControllerDoesNothingUntilALoadingScreenExistsThenDrivesIt) {
    LoadingScreenController::Display(true);  // no screen yet: nothing happens
    EXPECT_EQ(LoadingScreenController::HeldLoadingScreen(), nullptr);
    LoadingScreen& screen = UiController::GetUiCanvas<LoadingScreen>();
    // Making the canvas is enough for the controller to hold it; the test makes no separate call
    // to connect the two.
    EXPECT_EQ(LoadingScreenController::HeldLoadingScreen(), &screen);
    LoadingScreenController::Display(true);
    EXPECT_TRUE(screen.ScreenObject()->IsShown());
    LoadingScreenController::Display(false);
    EXPECT_FALSE(screen.ScreenObject()->IsShown());
}

TEST_F(UiControllerTest, AMissingTemplateNamesTheClassAndTheMenuAndKeepsNothing) {
    try {
        UiController::GetUiCanvas<NoTemplateCanvas>();
        // Reached only if nothing was thrown. It records a failure without ending the test, so the
        // count below is still checked.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "UI object not found: NoTemplateCanvas. Create one through Zelk/UI/UICanvases menu");
    }
    EXPECT_EQ(UiController::CanvasCount(), 0u);
}

TEST_F(UiControllerTest, ATemplateWithoutACanvasIsTheMissingTemplateErrorAndItsCopyIsDestroyed) {
    TestSupport::TempDir folder;
    folder.Write("Zelk/PlainPanel.template.json", PlainTemplate);
    Engine::Resources::SetRoot(folder.Path());
    // The second round must fail in the same way as the first, which shows that a failed attempt
    // leaves no registry entry or half-made object that would change the next one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            UiController::GetUiCanvas<PlainPanel>();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("UI object not found: PlainPanel. Create one through"),
                      std::string::npos);
        }
        // The copy is counted after a frame has run, so the test does not require it to vanish
        // within the failing call itself.
        fixture.Frame();
        EXPECT_EQ(fixture.CountObjects("Plain"), 0);
        EXPECT_EQ(UiController::CanvasCount(), 0u);
    }
}

TEST_F(UiControllerTest, ACanvasWhoseObjectWasDestroyedIsMadeAgain) {
    LoadingScreen& first = UiController::GetUiCanvas<LoadingScreen>();
    // The reference first must not be used from here on. Its address is not compared with the new
    // canvas either, since a new object may be placed where the old one was.
    first.Owner().Destroy();
    fixture.Frame();
    LoadingScreen& second = UiController::GetUiCanvas<LoadingScreen>();
    // One object, not two: the destroyed screen is gone and exactly one replacement was made.
    EXPECT_EQ(fixture.CountObjects("LoadingScreen"), 1);
    EXPECT_TRUE(second.Owner().IsShown());
    // The controller follows the new screen once the old one is gone.
    EXPECT_EQ(LoadingScreenController::HeldLoadingScreen(), &second);
}

TEST_F(UiControllerTest, AskingForAClassThatTheTemplateDoesNotHoldIsATypeError) {
    // The loading screen's template answers a LoadingScreen, not the PlainPanel asked for.
    TestSupport::TempDir folder;
    // The loading screen's template is stored under PlainPanel's name, so the lookup by class name
    // succeeds and the mismatch shows only in the type of the canvas found.
    folder.Write("Zelk/PlainPanel.template.json", TestSupport::ReadFile(std::string(MB_CONTENT_DIR) +
                                                                        "/Zelk/LoadingScreen.template.json"));
    Engine::Resources::SetRoot(folder.Path());
    EXPECT_THROW(UiController::GetUiCanvas<PlainPanel>(), std::bad_cast);
    // Unlike the missing template case, which keeps 0 entries, the canvas was made and stays
    // counted although the cast to the requested class failed.
    EXPECT_EQ(UiController::CanvasCount(), 1u);
}

TEST(UiControllerInitialize, CreatesTheRegistryOnce) {
    // There is no fixture here, so the registry is cleared first; otherwise one left by an earlier
    // test could make the check for an uninitialized state fail.
    UiController::ResetForTests();
    EXPECT_FALSE(UiController::IsInitialized());
    UiController::Initialize();
    UiController::Initialize();
    EXPECT_TRUE(UiController::IsInitialized());
    EXPECT_EQ(UiController::CanvasCount(), 0u);
}

}  // namespace
