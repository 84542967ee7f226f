/*
 * Exercises CallbackList, whose listeners run in the order they were added, and the Subscription
 * handles that take a listener off again. Many cases change the list from inside a running raise,
 * where order, counting and lifetime meet: a removed listener is skipped if its turn has not come,
 * keeps its captures until it returns, and an added one waits for a later raise. The allocation
 * tests raise once before counting, so that only the cost of a repeated raise is measured.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "common/TestSupport.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"

#include <memory>

using Engine::CallbackList;

TEST(CallbackList, RaisesInAddOrderWithArguments) {
    CallbackList<int, std::string> list;
    std::vector<std::string> calls;
    list.Add([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
    list.Add([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
    list.Raise(1, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x"}));
}

TEST(CallbackList, RaisingAnEmptyListDoesNothing) {
    CallbackList<> list;
    list.Raise();
    EXPECT_TRUE(list.Empty());
}

TEST(CallbackList, OneTimeHandlerRemovesItselfWhileRaised) {
    CallbackList<int> list;
    int once = 0;
    int always = 0;
    // Declared ahead of the lambda, which captures it by reference. Add fills it in after the
    // lambda is built, so the listener reads the real id when it is raised.
    Engine::ListenerId id = 0;
    id = list.Add([&](int) {
        ++once;
        list.Remove(id);
    });
    list.Add([&](int) { ++always; });
    list.Raise(0);
    list.Raise(0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(CallbackList, ListenerAddedDuringRaiseRunsFromTheNextRaise) {
    CallbackList<> list;
    int added = 0;
    // Each raise adds one more inner listener. The second raise runs the one from the first and
    // adds another that must wait, so added is 1 and not 2.
    list.Add([&] { list.Add([&] { ++added; }); });
    list.Raise();
    EXPECT_EQ(added, 0);
    list.Raise();
    EXPECT_EQ(added, 1);
}

TEST(CallbackList, RemovingALaterListenerDuringRaiseSkipsIt) {
    CallbackList<> list;
    int second = 0;
    Engine::ListenerId secondId = 0;
    // Reads secondId through the reference at raise time, when the next line has already replaced
    // the 0.
    list.Add([&] { list.Remove(secondId); });
    secondId = list.Add([&] { ++second; });
    list.Raise();
    EXPECT_EQ(second, 0);
}

TEST(CallbackList, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    TestSupport::LogCapture log;
    CallbackList<> list;
    int after = 0;
    list.Add([] { throw std::runtime_error("boom"); });
    list.Add([&] { ++after; });
    list.Raise();
    EXPECT_EQ(after, 1);
    // The count matches the exception's own text, so what() has to reach the log, once and at
    // error level.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "boom"), 1u);
}

namespace {
// A small engine object used as the target of weak callbacks. Total shows whether, and with what
// amount, a call reached it.
class Counter : public Engine::Object {
public:
    void Count(int amount) { Total += amount; }
    void CountNamed(int amount, const std::string& /*name*/) { Total += amount; }
    int Total = 0;
};
}  // namespace

TEST(CallbackList, AWeakCallbackCallsItsObjectOnlyWhileTheObjectLives) {
    CallbackList<int> list;
    auto counter = std::make_unique<Counter>();
    Counter* raw = counter.get();
    list.Add(Engine::WeakCallback(raw, &Counter::Count));
    list.Raise(2);
    EXPECT_EQ(raw->Total, 2);
    counter.reset();
    list.Raise(3);  // the listener stays on the list but finds nothing to call (ASan-clean)
    EXPECT_EQ(list.Count(), 1u);
}

TEST(CallbackList, AListenerRemovingItselfKeepsWhatItCapturedUntilItReturns) {
    CallbackList<> list;
    auto captured = std::make_shared<int>(5);
    std::weak_ptr<int> watch = captured;
    int seen = 0;
    Engine::ListenerId id = 0;
    id = list.Add([&, captured] {
        list.Remove(id);
        seen = *captured;  // still its own capture after removing itself
    });
    // Drops the test's own share, so the weak pointer now follows the listener's copy alone and
    // expires when the list lets go of it.
    captured.reset();
    list.Raise();
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(watch.expired()) << "the removed listener is gone once the raise ends";
    EXPECT_TRUE(list.Empty());
}

TEST(CallbackList, AddingAndRemovingDuringARaiseCountAtOnce) {
    CallbackList<> list;
    int late = 0;
    std::size_t countInside = 0;
    list.Add([&] {
        const Engine::ListenerId first = list.Add([&] { ++late; });
        list.Add([&] { late += 10; });
        list.Remove(first);  // added and removed within one raise: never runs
        countInside = list.Count();
    });
    list.Raise();
    // One outer listener plus two added minus one removed gives 2, counted while the raise is
    // still running.
    EXPECT_EQ(countInside, 2u);
    EXPECT_EQ(late, 0);
    // The outer listener adds another pair here, but only the one left over from the first raise
    // runs, so late goes from 0 to 10.
    list.Raise();
    EXPECT_EQ(late, 10);
}

TEST(CallbackList, AListenerAddedDuringARaiseSkipsARaiseNestedInIt) {
    CallbackList<int> list;
    std::vector<std::string> calls;
    list.Add([&](int depth) {
        calls.push_back("outer" + std::to_string(depth));
        if (depth == 0) {
            list.Add([&](int d) { calls.push_back("added" + std::to_string(d)); });
            // This raise starts after the add and still must not reach the new listener. Only
            // depth 0 adds and raises, so the nesting stops at one level.
            list.Raise(1);
        }
    });
    list.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer0", "outer1"}));
    calls.clear();
    list.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer2", "added2"}));
}

TEST(CallbackList, ClearDuringARaiseStopsTheRestAndDropsWhatWasAdded) {
    CallbackList<> list;
    int after = 0;
    list.Add([&] {
        // Added before the Clear, so both this listener and the one waiting further down the list
        // have to go.
        list.Add([&] { ++after; });
        list.Clear();
    });
    list.Add([&] { ++after; });
    list.Raise();
    // The second raise shows that nothing dropped by Clear comes back once the first raise has
    // ended.
    list.Raise();
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(list.Empty());
}

TEST(CallbackList, RaisingEightListenersAllocatesNothing) {
    // Without a working counter the zero expected below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    CallbackList<int, const std::string&> list;
    std::vector<std::unique_ptr<Counter>> counters;
    int lambdas = 0;
    for (int i = 0; i < 4; ++i) {
        counters.push_back(std::make_unique<Counter>());
        // A weak callback is too large for std::function's small buffer: it lives on the heap,
        // which a raise must not copy.
        list.Add(Engine::WeakCallback(counters.back().get(), &Counter::CountNamed));
        // The captured array makes the closure too large for the usual small buffer, so copying
        // the listener would allocate. Its elements are zero and do not change the sum.
        list.Add([&lambdas, big = std::array<int, 16>{}](int amount, const std::string&) { lambdas += amount + big[0]; });
    }
    // Long enough that copying the argument on its way to a listener would also show up as an
    // allocation.
    const std::string text = "a text long enough not to fit in a short string";
    list.Raise(1, text);
    TestSupport::AllocationCounter counter;
    list.Raise(2, text);
    EXPECT_EQ(counter.Count(), 0u);
    // Four lambdas each add 1 and then 2, so 4 * 3 = 12. Each counter heard the same two raises
    // and holds 3.
    EXPECT_EQ(lambdas, 12);
    EXPECT_EQ(counters[3]->Total, 3);
}

// ---- subscriptions: listeners that leave when their handle goes ----

TEST(Subscription, LeavesWhenDestroyedAndLeavingTwiceIsHarmless) {
    CallbackList<int> list;
    int heard = 0;
    {
        Engine::Subscription kept = list.Subscribe([&](int n) { heard += n; });
        list.Raise(1);
        EXPECT_EQ(list.Count(), 1u);
    }
    list.Raise(10);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(list.Empty());

    // A moved-from handle holds nothing: only the one it moved to leaves, and only once.
    Engine::Subscription first = list.Subscribe([&](int n) { heard += n; });
    list.Add([&](int n) { heard += 100 * n; });
    Engine::Subscription moved = std::move(first);
    EXPECT_FALSE(first.Holds());
    first.Reset();
    EXPECT_EQ(list.Count(), 2u);
    moved.Reset();
    moved.Reset();
    EXPECT_EQ(list.Count(), 1u);
    list.Raise(1);
    // Only the plain listener is left: the 1 from before plus 100 * 1.
    EXPECT_EQ(heard, 101);

    // Assigning over a handle leaves with the listener it held.
    Engine::Subscription slot = list.Subscribe([&](int) { heard = -1; });
    slot = list.Subscribe([&](int n) { heard += n; });
    list.Raise(1);
    // The plain listener adds 100 and the new one 1, so 101 becomes 202. The replaced listener
    // would have set heard to -1.
    EXPECT_EQ(heard, 202);
    EXPECT_EQ(list.Count(), 2u);
}

TEST(Subscription, LeavingDuringARaiseSkipsTheListenerAndFreesItAfterwards) {
    CallbackList<> list;
    std::vector<std::string> calls;
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    // Both handles exist before the listeners that reset them, because the lambdas reach them by
    // reference.
    Engine::Subscription later;
    Engine::Subscription self;
    // The first listener ends the handle of a later one: that one does not run in this raise.
    Engine::Subscription first = list.Subscribe([&] {
        calls.push_back("first");
        later.Reset();
    });
    // This one ends its own handle and still reads its capture until it returns.
    self = list.Subscribe([&, captured] {
        self.Reset();
        calls.push_back("self " + std::to_string(*captured));
    });
    later = list.Subscribe([&] { calls.push_back("later"); });
    captured.reset();
    list.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self 7"}));
    EXPECT_TRUE(watch.expired()) << "freed once the raise ended";
    EXPECT_EQ(list.Count(), 1u);
    calls.clear();
    // The first listener resets the later handle again here. It is already empty, so nothing
    // happens.
    list.Raise();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(Subscription, ACallbackThatHoldsSubscriptionsIsFreedSafely) {
    CallbackList<> list;
    int heard = 0;
    // A listener owning the handles of two others (its own among them): removing it destroys
    // them while the list is being tidied, which must neither touch a half-moved entry nor miss one.
    auto owned = std::make_shared<std::vector<Engine::Subscription>>();
    // The body is empty because only the capture matters. The vector is shared, so handles pushed
    // after this line still belong to the listener.
    Engine::ListenerId owner = list.Add([owned] {});
    owned->push_back(list.Subscribe([&] { ++heard; }));
    owned->push_back(list.Subscribe([&] { heard += 10; }));
    Engine::Subscription plain = list.Subscribe([&] { heard += 100; });
    std::weak_ptr<std::vector<Engine::Subscription>> watch = owned;
    // From here the listener's capture is the last owner, so Remove ends the two handles along
    // with it.
    owned.reset();
    list.Remove(owner);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(list.Count(), 1u);
    list.Raise();
    EXPECT_EQ(heard, 100);

    // The same from inside a raise: the owned listener still runs in it (it was not removed
    // before its turn), and leaves with its owner when the raise ends.
    auto more = std::make_shared<Engine::Subscription>();
    Engine::ListenerId second = 0;
    second = list.Add([&list, &second, more] { list.Remove(second); });
    *more = list.Subscribe([&] { heard += 1000; });
    more.reset();
    list.Raise();
    // The 100 from before, plus 100 from the plain listener and 1000 from the owned one, gives
    // 1200.
    EXPECT_EQ(heard, 1200);
    EXPECT_EQ(list.Count(), 1u);
    list.Raise();
    EXPECT_EQ(heard, 1300);
}

TEST(Subscription, AHandleThatOutlivesItsListDoesNothing) {
    // Declared outside the block so that both handles live longer than the list they came from.
    Engine::Subscription outliving;
    Engine::Subscription moved;
    {
        CallbackList<int> list;
        outliving = list.Subscribe([](int) {});
        moved = list.Subscribe([](int) {});
    }
    Engine::Subscription later = std::move(moved);
    outliving.Reset();  // the list is gone: ASan-clean
    later = Engine::Subscription();
    // There is no value to compare: the test passes by getting here without a crash.
    SUCCEED();
}

TEST(Subscription, ASceneEventsCodeListenerLeavesWithItsHandle) {
    Engine::SceneEvent<int> event;
    int heard = 0;
    {
        Engine::Subscription subscription = event.Subscribe([&](int n) { heard += n; });
        event.Invoke(2);
    }
    event.Invoke(3);
    EXPECT_EQ(heard, 2);
    // Not hearing the 3 could also mean a silenced entry. The empty list shows that the listener
    // itself is gone.
    EXPECT_TRUE(event.CodeListeners.Empty());
}

TEST(Subscription, RaisingSubscribedListenersAllocatesNothing) {
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    CallbackList<int> list;
    int total = 0;
    // Keeps the handles alive past the loop body, since a handle that is destroyed takes its
    // listener off the list.
    std::vector<Engine::Subscription> subscriptions;
    for (int i = 0; i < 8; ++i) {
        subscriptions.push_back(list.Subscribe([&total, big = std::array<int, 16>{}](int n) { total += n + big[0]; }));
    }
    list.Raise(1);
    TestSupport::AllocationCounter counter;
    list.Raise(1);
    EXPECT_EQ(counter.Count(), 0u);
    // Eight listeners each hear 1 twice, which makes 16.
    EXPECT_EQ(total, 16);
}
