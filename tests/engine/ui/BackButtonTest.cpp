/*
 * Checks which joined entry a back press closes, using small components that join BackButton with
 * an order number. A press asks the entries from the lowest number upward and closes the first
 * that says it is open, which adds its name to a list shared with the test. Most tests call Press
 * directly and compare that list with the expected sequence. The last one sends the press through
 * the UI event system, where it waits for the next frame along with the pointer input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEventSystem.h"

using Engine::BackButton;
using Engine::SceneObject;

namespace {

/// Something the back button closes: open or not, and what its closes did.
class Closable : public Engine::Component {
public:
    Closable(std::string name, int order, std::vector<std::string>& closed)
        : name(std::move(name)), order(order), closed(closed) {}
    bool Open = false;
    /// Open but closes nothing (an advert that cannot be skipped yet).
    bool KeepsOpen = false;
    // Public so that a test can leave early by resetting it, while the component itself lives on.
    Engine::Subscription Joined;

protected:
    void OnCreated() override {
        // Both callbacks capture this, so the entry must not be asked once the component is gone.
        Joined = BackButton::Join(
            *this, order, [this] { return Open; },
            [this] {
                closed.push_back(name);
                // Normally this clears Open. With KeepsOpen set the closable stays open, so the
                // next press reaches it again.
                Open = KeepsOpen;
            });
    }

private:
    std::string name;
    int order;
    std::vector<std::string>& closed;
};

class BackButtonTest : public ::testing::Test {
protected:
    // Joins as a side effect, so among equal orders the sequence of Add calls decides who closes
    // first.
    Closable& Add(const std::string& name, int order) {
        return *world.CreateObject(name).AddComponent<Closable>(name, order, closed);
    }
    void Frame() { world.Step(1.0f / 60.0f); }

    Engine::World world;
    // Declared after world and so destroyed before it: a Closable must not write here from its
    // destructor.
    std::vector<std::string> closed;
};

TEST_F(BackButtonTest, EachPressClosesTheInnermostOpenOneAndWithNothingOpenNothingHappens) {
    Closable& shop = Add("shop", 40);
    Closable& settings = Add("settings", 20);
    Closable& advert = Add("advert", 0);
    Closable& board = Add("board", 30);
    EXPECT_EQ(BackButton::JoinedCount(), 4u);

    EXPECT_FALSE(BackButton::Press());
    EXPECT_TRUE(closed.empty());

    // Orders 20, 30 and 40 are open, so two presses take settings and board. The advert then opens
    // at 0 and goes ahead of the shop at 40.
    shop.Open = settings.Open = board.Open = true;
    EXPECT_TRUE(BackButton::Press());
    EXPECT_TRUE(BackButton::Press());
    advert.Open = true;  // opens over what is left
    EXPECT_TRUE(BackButton::Press());
    EXPECT_TRUE(BackButton::Press());
    EXPECT_FALSE(BackButton::Press());
    EXPECT_EQ(closed, (std::vector<std::string>{"settings", "board", "advert", "shop"}));
}

TEST_F(BackButtonTest, OneThatStaysOpenKeepsThePressFromWhatLiesBeneath) {
    Closable& advert = Add("advert", 0);
    Closable& settings = Add("settings", 20);
    advert.Open = advert.KeepsOpen = settings.Open = true;
    EXPECT_TRUE(BackButton::Press());
    // The advert is still open after its first close, so it takes this press too and settings is
    // never reached.
    EXPECT_TRUE(BackButton::Press());
    EXPECT_TRUE(settings.Open);
    EXPECT_EQ(closed, (std::vector<std::string>{"advert", "advert"}));
}

TEST_F(BackButtonTest, AmongEqualPlacesTheLatestToJoinClosesFirst) {
    Closable& first = Add("first", 10);
    Closable& second = Add("second", 10);
    first.Open = second.Open = true;
    BackButton::Press();
    BackButton::Press();
    EXPECT_EQ(closed, (std::vector<std::string>{"second", "first"}));
}

TEST_F(BackButtonTest, OneThatLeftOrWhoseOwnerIsGoneIsNotAsked) {
    Closable& left = Add("left", 0);
    Closable& destroyed = Add("destroyed", 1);
    Closable& last = Add("last", 2);
    left.Open = destroyed.Open = last.Open = true;
    // Resetting the subscription leaves at once, whereas Destroy only takes effect when the frame
    // ends, hence the Frame call before counting.
    left.Joined.Reset();
    destroyed.Owner().Destroy();
    Frame();  // freed at the end of the frame
    EXPECT_EQ(BackButton::JoinedCount(), 1u);
    EXPECT_TRUE(BackButton::Press());
    EXPECT_EQ(closed, std::vector<std::string>{"last"});
}

TEST_F(BackButtonTest, AQuestionOrACloseThatThrowsIsLoggedAndTheRestGoOn) {
    TestSupport::LogCapture log;
    SceneObject& object = world.CreateObject("Faulty");
    Closable& owner = *object.AddComponent<Closable>("owner", 50, closed);
    // The subscriptions are held in locals so that both entries are still joined when Press runs.
    Engine::Subscription asks = BackButton::Join(
        owner, 0, []() -> bool { throw std::runtime_error("no answer"); }, [] {});
    Engine::Subscription closes = BackButton::Join(
        owner, 1, [] { return true; }, [] { throw std::runtime_error("stuck"); });
    // The throwing question at 0 counts as not open, so the entry at 1 is asked. Its close throws,
    // yet the press still counts as handled.
    EXPECT_TRUE(BackButton::Press());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no answer"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "stuck"), 1u);
    EXPECT_TRUE(log.Contains("'Faulty'")) << log.All();
}

/// Opens its closable when clicked.
class Opener : public Engine::Component, public Engine::IPointerClickReceiver {
public:
    explicit Opener(Closable& target) : target(target) {}
    void OnPointerClick(const Engine::PointerEventData&) override { target.Open = true; }

private:
    Closable& target;
};

TEST_F(BackButtonTest, ThePressComesAtTheStartOfTheNextFrameInItsPlaceAmongThePointerInput) {
    Engine::UiEventSystem events(world);
    Closable& panel = Add("panel", 0);
    SceneObject& button = world.CreateObject("Button");
    button.SetLocalPosition({100, 100, 0});
    button.SetSize({50, 50});
    button.AddComponent<Engine::Image>();
    button.AddComponent<Opener>(panel);

    // The tap opens the panel, then the press closes it: in the order they came.
    events.PointerDown(0, {100, 100});
    events.PointerUp(0, {100, 100});
    events.Back();
    // Input is only queued so far; the frame delivers it.
    EXPECT_TRUE(closed.empty());
    Frame();
    EXPECT_EQ(closed, std::vector<std::string>{"panel"});
    EXPECT_FALSE(panel.Open);

    // A press before the tap finds nothing open.
    events.Back();
    // The panel was closed by the first round, so the earlier press finds nothing and the tap then
    // leaves it open.
    events.PointerDown(0, {100, 100});
    events.PointerUp(0, {100, 100});
    Frame();
    EXPECT_EQ(closed, std::vector<std::string>{"panel"});
    EXPECT_TRUE(panel.Open);
}

}  // namespace
