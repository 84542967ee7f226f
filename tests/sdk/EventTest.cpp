/*
 * Checks an event that calls its handlers in subscription order and names each subscription by a
 * token, which is what a handler needs to leave. A raise works on a snapshot of the handlers, so
 * changes made during it count from the next raise, and subscribing, leaving and raising may
 * overlap between threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/Event.h"

using Sdk::Ads::Event;
using Sdk::Ads::SubscriptionToken;

TEST(SdkEvent, RaisesInSubscriptionOrderAndHandsOutDistinctTokens) {
    Event<int> event;
    std::vector<std::string> calls;
    const SubscriptionToken a = event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const SubscriptionToken b = event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    const SubscriptionToken c = event.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    event.Raise(1);
    EXPECT_TRUE(event.Unsubscribe(b));
    EXPECT_FALSE(event.Unsubscribe(b));
    // Token 0 is never a live subscription, so it can stand for "none".
    EXPECT_FALSE(event.Unsubscribe(0));
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.Count(), 2u);
}

TEST(SdkEvent, AHandlerMayLeaveOrJoinDuringARaise) {
    Event<> event;
    std::vector<std::string> calls;
    // Declared before the handlers because the first one captures both tokens by reference and
    // reads them only when raised.
    SubscriptionToken self = 0;
    SubscriptionToken later = 0;
    self = event.Subscribe([&] {
        calls.push_back("self");
        event.Unsubscribe(self);
        // The raise goes over its snapshot: a later handler that leaves still gets this raise.
        event.Unsubscribe(later);
        event.Subscribe([&] { calls.push_back("joined"); });
    });
    event.Subscribe([&] { calls.push_back("stays"); });
    later = event.Subscribe([&] { calls.push_back("later"); });
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "stays", "later"}));
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"stays", "joined"}));
}

TEST(SdkEvent, AThrowingHandlerDoesNotStopTheOthers) {
    Event<> event;
    int after = 0;
    event.Subscribe([] { throw std::runtime_error("boom"); });
    event.Subscribe([&] { ++after; });
    // The exception must not escape Raise, or the test would end here.
    event.Raise();
    EXPECT_EQ(after, 1);
}

TEST(SdkEvent, ThreadsMaySubscribeLeaveAndRaiseAtOnce) {
    Event<int> event;
    std::atomic<int> total{0};
    event.Subscribe([&](int v) { total += v; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const SubscriptionToken token = event.Subscribe([](int) {});
                event.Raise(1);
                EXPECT_TRUE(event.Unsubscribe(token));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The permanent handler adds 1 for each of 4 x 200 raises, and it alone remains subscribed.
    EXPECT_EQ(total.load(), 800);
    EXPECT_EQ(event.Count(), 1u);
}
