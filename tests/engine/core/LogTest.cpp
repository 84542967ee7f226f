// The log from several threads at once: every line whole, each thread's lines in its order.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "engine/core/Log.h"

namespace {

TEST(Log, LinesFromThreadsArriveWholeInEachThreadsOrder) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "run.log";
    Engine::Log::SetEchoToStandardError(false);
    ASSERT_TRUE(Engine::Log::OpenFile(file.string()));
    // A sink of the test's own, made safe for threads; sinks run outside the log's lock.
    std::mutex seenMutex;
    std::size_t seenBySink = 0;
    // The sink holds references to locals of this test, so it has to be removed before they go out
    // of scope.
    const int sink = Engine::Log::AddSink([&](Engine::LogLevel, const std::string&) {
        std::lock_guard lock(seenMutex);
        ++seenBySink;
    });
    // The count belongs to the whole process and may already be above zero, so the test compares
    // the difference.
    const std::size_t errorsBefore = Engine::Log::ErrorCount();

    constexpr int Threads = 4;
    constexpr int Lines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value, because the loop changes t while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < Lines; ++i) {
                const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
                if (i % 10 == 0) {
                    Engine::Log::Error(text);
                } else {
                    Engine::Log::Info(text);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    Engine::Log::RemoveSink(sink);
    Engine::Log::CloseFile();
    Engine::Log::SetEchoToStandardError(true);

    // The joins above order every sink call before this read, so it needs no lock.
    EXPECT_EQ(seenBySink, static_cast<std::size_t>(Threads * Lines));
    EXPECT_EQ(Engine::Log::ErrorCount() - errorsBefore, static_cast<std::size_t>(Threads * Lines / 10));
    std::ifstream in(file);
    std::vector<int> next(Threads, 0);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1;
        int i = -1;
        char level[16] = {};
        // Each line starts with its time; the level follows in brackets.
        const std::size_t open = line.find('[');
        ASSERT_NE(open, std::string::npos) << "a torn line: " << line;
        ASSERT_EQ(std::sscanf(line.c_str() + open, "[%15[^]]] thread %d line %d", level, &t, &i), 3)
            << "a torn line: " << line;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, Threads);
        // Threads may interleave freely, but within one thread the numbers must run 0, 1, 2
        // without a gap, so each thread has its own expected number.
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]) << "thread " << t << " out of order";
        next[static_cast<std::size_t>(t)] = i + 1;
        EXPECT_EQ(std::string(level), i % 10 == 0 ? "error" : "info") << line;
        ++count;
    }
    EXPECT_EQ(count, Threads * Lines);
}

}  // namespace
