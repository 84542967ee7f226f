// The framework's reflection JSON serializer: a record with nested records written to compact
// text and read back, as save code and deep copies do. Run the Release build.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Zelk/Save/ReflectionJsonSerializerWrapper.h"
#include "Zelk/Serialization/ReflectionJson.h"
#include "engine/core/Math.h"

using Zelk::Serialization::JsonClassBuilder;

namespace {

class Reward {
public:
    // Entry deletes a GemReward through a pointer to Reward, which needs a virtual destructor.
    virtual ~Reward() = default;
    std::int32_t amount = 0;
    static void DescribeJson(JsonClassBuilder<Reward>& c) { c.Field("amount", &Reward::amount); }
};

class GemReward : public Reward {
public:
    float multiplier = 1.5f;
    // Base<Reward>() takes in the base's description, so `amount` travels with `multiplier`.
    static void DescribeJson(JsonClassBuilder<GemReward>& c) { c.Base<Reward>().Field("multiplier", &GemReward::multiplier); }
};

// The unique_ptr makes an Entry movable but not copyable, and a Record can't be copied either.
struct Entry {
    std::string id;
    std::int32_t level = 0;
    float progress = 0.0f;
    Engine::Vector3 position;
    std::vector<std::string> tags;
    std::unique_ptr<Reward> reward;
    // Each field is bound to its JSON name here. `reward` also lists the name of the derived type
    // it may hold, which must match the one MakeRecord registers.
    static void DescribeJson(JsonClassBuilder<Entry>& c) {
        c.Field("id", &Entry::id)
            .Field("level", &Entry::level)
            .Field("progress", &Entry::progress)
            .Field("position", &Entry::position)
            .Field("tags", &Entry::tags)
            .Field("reward", &Entry::reward, {"BenchGemReward"});
    }
};

struct Record {
    std::string name;
    std::int64_t stamp = 0;
    std::vector<Entry> entries;
    static void DescribeJson(JsonClassBuilder<Record>& c) {
        c.Field("name", &Record::name).Field("stamp", &Record::stamp).Field("entries", &Record::entries);
    }
};

Record MakeRecord(int count) {
    // Done before any record is written or read, since `reward` is declared as the base and its
    // real type is known by this name.
    Zelk::Serialization::JsonTypeRegistry::Register<GemReward>("BenchGemReward");
    Record record;
    record.name = "progress";
    record.stamp = 1767225600;
    // Values vary with the index so that entries differ: entry 10 is "item_10" with level 3,
    // progress about 3.7, position (1, 1, 0), the tags "board" and "free", and a reward of 10.
    for (int i = 0; i < count; ++i) {
        Entry entry;
        entry.id = "item_" + std::to_string(i);
        entry.level = i % 7;
        entry.progress = static_cast<float>(i) * 0.37f;
        entry.position = {static_cast<float>(i % 9), static_cast<float>(i / 9), 0.0f};
        entry.tags = {"board", i % 2 ? "locked" : "free"};
        auto reward = std::make_unique<GemReward>();
        reward->amount = i;
        entry.reward = std::move(reward);
        // The move is required, as an Entry owns its reward.
        record.entries.push_back(std::move(entry));
    }
    return record;
}

void BM_JsonRoundTrip(benchmark::State& state) {
    // Built once outside the loop, so only the conversions are timed.
    const Record record = MakeRecord(static_cast<int>(state.range(0)));
    using Zelk::Save::ReflectionJsonSerializerWrapper;
    for (auto _ : state) {
        const std::string json = ReflectionJsonSerializerWrapper::ToJson(record);
        // `back` and the text die at the end of each pass, so freeing 100 entries and their
        // rewards is part of the time.
        Record back = ReflectionJsonSerializerWrapper::FromJson<Record>(json);
        // Makes the result count as used, so the compiler can't drop the work of reading.
        benchmark::DoNotOptimize(back.entries.data());
    }
}
// Target: at most 200 us for 100 nested records.
BENCHMARK(BM_JsonRoundTrip)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
