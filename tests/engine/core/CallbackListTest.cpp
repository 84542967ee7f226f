#include <gtest/gtest.h>

#include <vector>

#include "common/TestSupport.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"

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
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "boom"), 1u);
}

namespace {
class Counter : public Engine::Object {
public:
    void Count(int amount) { total += amount; }
    int total = 0;
};
}  // namespace

TEST(CallbackList, AWeakCallbackCallsItsObjectOnlyWhileTheObjectLives) {
    CallbackList<int> list;
    auto counter = std::make_unique<Counter>();
    Counter* raw = counter.get();
    list.Add(Engine::WeakCallback(raw, &Counter::Count));
    list.Raise(2);
    EXPECT_EQ(raw->total, 2);
    counter.reset();
    list.Raise(3);  // the listener stays on the list but finds nothing to call (ASan-clean)
    EXPECT_EQ(list.Count(), 1u);
}
