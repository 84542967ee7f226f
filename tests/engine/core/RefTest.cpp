// Weak references: none once the object is freed, through slot reuse, across threads, and
// without a heap block of their own.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "common/AllocationCounter.h"
#include "engine/core/Object.h"

namespace {

using Engine::Ref;

class Thing : public Engine::Object {
public:
    int Value = 0;
};

// One more level of inheritance, so that a reference can be converted upwards twice: to Thing and
// then to const Object.
class Special : public Thing {};

TEST(Ref, ReadsItsObjectUntilItIsFreed) {
    auto thing = std::make_unique<Thing>();
    Ref<Thing> ref(thing.get());
    const Ref<Thing> copy = ref;
    EXPECT_EQ(ref.Get(), thing.get());
    EXPECT_TRUE(copy);
    // Frees the object while both references are still in scope. They do not own it, so they must
    // notice by themselves.
    thing.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(ref == Ref<Thing>()) << "a freed reference equals none";
}

TEST(Ref, NoneAndResetAreNone) {
    Ref<Thing> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Get(), nullptr);
    auto thing = std::make_unique<Thing>();
    Ref<Thing> ref(thing.get());
    // Clears the reference only. The object stays with its unique_ptr, which is why the same
    // reference can be pointed at it again below.
    ref.Reset();
    EXPECT_FALSE(ref);
    ref.Reset(thing.get());
    EXPECT_TRUE(ref == thing.get());
}

TEST(Ref, AnObjectMadeWhereAFreedOneWasIsNotTheOldReference) {
    // Freed slots are handed out again: the new object must not revive references to the old.
    std::vector<Ref<Thing>> old;
    for (int round = 0; round < 3; ++round) {
        // Declared inside the loop, so a round's objects are freed when it ends while the
        // references in the outer vector live on into the next round.
        std::vector<std::unique_ptr<Thing>> things;
        for (int i = 0; i < 50; ++i) {
            things.push_back(std::make_unique<Thing>());
        }
        // Runs after the 50 new objects exist, when freed slots may already be in use again. The
        // first round has nothing to check; the second and third check 50 references each.
        for (const auto& ref : old) {
            EXPECT_FALSE(ref) << "round " << round;
        }
        old.clear();
        for (const auto& thing : things) {
            old.emplace_back(thing.get());
            EXPECT_TRUE(old.back());
        }
    }
}

TEST(Ref, ConvertsToABaseClassReferenceOfTheSameObject) {
    auto special = std::make_unique<Special>();
    Ref<Special> ref(special.get());
    Ref<Thing> base = ref;
    Ref<const Engine::Object> object = base;
    EXPECT_EQ(base.Get(), special.get());
    special.reset();
    EXPECT_FALSE(base);
    EXPECT_FALSE(object);
}

TEST(Ref, AnObjectCostsNoHeapBlockBesidesItself) {
    // Without a working counter the count below would prove nothing, so the test stops here.
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    std::vector<std::unique_ptr<Thing>> warm;
    warm.push_back(std::make_unique<Thing>());  // the table's first chunk exists
    // Starts after the warm-up, so the vector's storage and the first object are not counted.
    TestSupport::AllocationCounter counter;
    auto thing = std::make_unique<Thing>();
    Ref<Thing> ref(thing.get());
    Ref<Thing> copy = ref;
    EXPECT_EQ(counter.Count(), 1u) << "the object itself, nothing for its references";
    thing.reset();
    EXPECT_FALSE(copy);
}

TEST(Ref, ObjectsMadeAndFreedOnThreadsKeepTheirReferencesApart) {
    constexpr int Threads = 4;
    constexpr int Rounds = 2000;
    // The workers only add up mismatches here; the total is judged on the main thread once they
    // have all been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&] {
            std::vector<Ref<Thing>> freed;
            for (int i = 0; i < Rounds; ++i) {
                auto thing = std::make_unique<Thing>();
                Ref<Thing> ref(thing.get());
                if (ref.Get() != thing.get()) {
                    ++wrong;
                }
                thing.reset();
                if (ref) {
                    ++wrong;
                }
                // Keeps the dead reference for some rounds, while this thread and the others go on
                // making objects that may take over its slot.
                freed.push_back(ref);
                // With 2000 rounds and batches of 16 there are exactly 125 full batches, so no
                // reference is left unchecked at the end.
                if (freed.size() == 16) {
                    for (const auto& old : freed) {
                        if (old) {
                            ++wrong;
                        }
                    }
                    freed.clear();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
