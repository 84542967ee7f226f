// A test that starts a thread must also run under the thread sanitizer, which runs the ctest label
// `threads` only. ctest tells each test whether it carries the label (MB_TEST_THREADS, set in
// tests/CMakeLists.txt); this fails a test that starts a thread without it, and a test named for
// threads whose program the thread-sanitizer tree does not build. Run by hand (no MB_TEST_THREADS)
// nothing is checked.
//
// glibc clears __libc_single_threaded when a process starts its first thread and never sets it
// again, so the test that starts the first one is caught; ctest runs each test in a process of
// its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define MB_SINGLE_THREADED() (__libc_single_threaded != 0)
#else
#define MB_SINGLE_THREADED() false
#endif

namespace {

class ThreadCheck : public ::testing::EmptyTestEventListener {
public:
    explicit ThreadCheck(std::string kind) : kind(std::move(kind)) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override { singleThreadedAtStart = MB_SINGLE_THREADED(); }

    void OnTestEnd(const ::testing::TestInfo& info) override {
        const std::string name = std::string(info.test_suite_name()) + "." + info.name();
        if (singleThreadedAtStart && !MB_SINGLE_THREADED()) {
            ADD_FAILURE() << name << " starts a thread, so the thread sanitizer must run it too (ctest label "
                          << "`threads`): give it \"Thread\" in its name in a program declared THREADS NAMED, or "
                             "move it to a program declared THREADS ALL (tests/CMakeLists.txt)";
        }
        if (kind == "unbuilt" && name.find("Thread") != std::string::npos) {
            ADD_FAILURE() << name << " is named for threads, but the thread sanitizer never runs it: its program "
                          << "is not declared THREADS NAMED or THREADS ALL in tests/CMakeLists.txt";
        }
    }

    std::string kind;
    bool singleThreadedAtStart = false;
};

[[maybe_unused]] const bool Registered = [] {
    const char* kind = std::getenv("MB_TEST_THREADS");
    if (kind && std::string(kind) != "labelled") {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadCheck(kind));
    }
    return true;
}();

}  // namespace
