/*
 * The idle-time code is run here against a clock whose two sources the tests replace, so spans
 * come out as exact numbers. A report turns an idle start into a pending span; frames then run a
 * delay timer down, and the listeners of the active scene receive the span in seconds. The fixture
 * anchors the clock at a fixed moment, and the sources must be reset before the variables they
 * read are gone. Further tests cover the colon-separated date text and the clock itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/Helper/UnbiasedClock.h"
#include "Zelk/IIdleTimeListener.h"
#include "Zelk/IdleTimeManager.h"
#include "common/TestSupport.h"
#include "engine/core/Component.h"
#include "engine/core/Excerpt.h"
#include "engine/core/SceneObject.h"

using Zelk::Helper::DateTime;
using Zelk::Helper::TimeSpan;
using Zelk::Helper::UnbiasedClock;

namespace {

// Keeps the seconds of each delivery in order, and throws on demand so that a test can see what
// one failure does to the other listeners.
class AwayListener : public Engine::Component, public IIdleTimeListener {
public:
    void OnRecoverFromIdle(double seconds) override {
        // Recorded before the throw, so a failing listener still shows that the span reached it.
        Received.push_back(seconds);
        if (Fails) {
            throw std::runtime_error("listener failed");
        }
    }
    std::vector<double> Received;
    bool Fails = false;
};

// A whole second, so a span of whole seconds counted back from here stays exact when compared as a
// double.
const DateTime Start(2021, 3, 5, 14, 7, 9);

/// A clock at Start whose monotonic part tests move by hand.
class IdleTimeTest : public ::testing::Test {
protected:
    IdleTimeTest() {
        // The second source captures this fixture, while the clock holds its sources statically;
        // the destructor therefore has to reset them.
        UnbiasedClock::SetSourcesForTests([] { return Start.Ticks(); }, [this] { return monotonic.load(); });
        UnbiasedClock::Now();  // the first reading anchors the clock at Start
        fixture.Scenes["Quiet"] = [](Engine::Scene& scene) { scene.CreateObject("Nobody"); };
        // The function runs when the scene is loaded, not here. A second load points first and
        // second to new listeners, while loading "Quiet" leaves both pointers as they were.
        fixture.Scenes["Listening"] = [this](Engine::Scene& scene) {
            first = scene.CreateObject("First").AddComponent<AwayListener>();
            Engine::SceneObject& hidden = scene.CreateObject("Hidden");
            // The second listener sits under a hidden parent, which lets the tests show that
            // hidden objects are not passed over.
            hidden.SetShown(false);
            second = scene.CreateObject("Child", &hidden).AddComponent<AwayListener>();
        };
    }
    // A destructor's body runs before the members go, so the clock lets go of the function reading
    // monotonic while that member still exists.
    ~IdleTimeTest() override { UnbiasedClock::ResetForTests(); }

    // The idle start is counted back from Start, not from the clock's present reading. Moving
    // monotonic forward therefore adds to the span: 10 s ago with 1.5 s elapsed gives 11.5 s.
    void ReportAway(int secondsAgo) { IdleTimeManager::OnRecoverFromIdle(Start - TimeSpan::FromSeconds(secondsAgo)); }

    // Counted in ticks of 100 ns, so 10,000,000 make one second.
    std::atomic<std::int64_t> monotonic{0};
    FrameworkTests::FrameworkWorld fixture;
    // Both pointers are null until "Listening" is loaded, and the objects belong to the scene.
    AwayListener* first = nullptr;
    AwayListener* second = nullptr;
};

TEST_F(IdleTimeTest, TheSpanReachesEveryListenerHiddenOnesIncludedAfterATenthOfASecond) {
    fixture.World->LoadScene("Listening");
    ReportAway(90);
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan::FromSeconds(90));
    fixture.Frames(5, 0.015f);  // 0.075 s
    EXPECT_TRUE(first->Received.empty());
    // Seven frames of 0.015 s make 0.105 s, which passes the tenth of a second that five frames
    // had not reached.
    fixture.Frames(2, 0.015f);
    EXPECT_EQ(first->Received, std::vector<double>{90.0});
    EXPECT_EQ(second->Received, std::vector<double>{90.0});
    // Delivery clears the pending span, and the timer's object is gone as well.
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan());
    EXPECT_EQ(fixture.CountObjects(IdleTimeManager::DelayTimerName), 0);
}

TEST_F(IdleTimeTest, ASpanWithoutListenersStaysPendingUntilASceneWithListenersBecomesActive) {
    fixture.World->LoadScene("Quiet");
    ReportAway(42);
    // Long enough for the delay to run out; as nobody took the span, it must still be there
    // afterwards.
    fixture.Frames(20);
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan::FromSeconds(42));
    fixture.World->LoadScene("Listening");
    // Loading the scene delivers nothing by itself; the span arrives during the frames that
    // follow.
    EXPECT_TRUE(first->Received.empty());
    fixture.Frames(10);
    EXPECT_EQ(first->Received, std::vector<double>{42.0});
}

TEST_F(IdleTimeTest, OfTwoReportsTheLongerSpanWinsAndASecondTimerDeliversZero) {
    fixture.World->LoadScene("Listening");
    ReportAway(300);
    // The span of 120 s is shorter than the pending 300 s and does not replace it, yet this report
    // still starts a timer of its own. The first timer delivers 300 and clears the span, so the
    // second finds zero.
    ReportAway(120);
    fixture.Frames(10);
    EXPECT_EQ(first->Received, (std::vector<double>{300.0, 0.0}));
}

TEST_F(IdleTimeTest, AnIdleStartInTheFutureNeverReplacesAPendingSpan) {
    fixture.World->LoadScene("Quiet");
    ReportAway(30);
    // This start gives a span of minus 500 s, which loses against the pending 30 s because the
    // longer span is kept.
    IdleTimeManager::OnRecoverFromIdle(Start + TimeSpan::FromSeconds(500));
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan::FromSeconds(30));
}

TEST_F(IdleTimeTest, TheSpanCountsFromTheUnbiasedClockWithFractions) {
    fixture.World->LoadScene("Listening");
    monotonic = 15'000'000;  // 1.5 s later
    ReportAway(10);
    fixture.Frames(10);
    EXPECT_EQ(first->Received, std::vector<double>{11.5});
}

TEST_F(IdleTimeTest, AListenerMadeAfterTheSceneChangeWaitsForTheNextChange) {
    fixture.World->LoadScene("Quiet");
    // The object exists before the report, but the scene change that gathers listeners is already
    // over, so the delay ends with nobody to tell.
    auto* late = fixture.World->CreateObject("Late").AddComponent<AwayListener>();
    ReportAway(5);
    fixture.Frames(10);
    EXPECT_TRUE(late->Received.empty());
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan::FromSeconds(5));
}

TEST_F(IdleTimeTest, ADestroyedListenerIsSkippedAndWithNoneLeftTheSpanStaysPending) {
    fixture.World->LoadScene("Listening");
    first->Owner().Destroy();
    // A frame passes between the destruction and the report, so the report meets a scene without
    // the first listener.
    fixture.Frame();
    ReportAway(7);
    fixture.Frames(10);
    EXPECT_EQ(second->Received, std::vector<double>{7.0});

    second->Owner().Destroy();
    fixture.Frame();
    ReportAway(8);
    fixture.Frames(10);
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan::FromSeconds(8));
}

TEST_F(IdleTimeTest, AFailingListenerIsLoggedAndNobodyIsGrantedTheSameSpanTwice) {
    fixture.World->LoadScene("Listening");
    // The first listener throws, and the second must still receive its 60 s.
    first->Fails = true;
    TestSupport::LogCapture log;
    ReportAway(60);
    fixture.Frames(10);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "listener failed"), 1u);
    EXPECT_EQ(first->Received, std::vector<double>{60.0});
    EXPECT_EQ(second->Received, std::vector<double>{60.0});
    EXPECT_EQ(IdleTimeManager::TimeSinceAway(), TimeSpan());
    fixture.World->LoadScene("Quiet");
    fixture.World->LoadScene("Listening");
    fixture.Frames(10);
    // The reload has pointed first to a new listener, so an empty list here means that the span
    // already delivered was not handed out again after the scene changes.
    EXPECT_TRUE(first->Received.empty());
}

TEST(IdleTimeLegacyDate, WritesPlainDecimalFieldsAndReadsThemBack) {
    struct Case {
        DateTime Date;
        const char* Text;
    };
    // Year, month, day, hour, minute and second, without leading zeros: 5 March 2021 at 14:07:09
    // becomes 2021:3:5:14:7:9. Each text must also read back to the same date.
    const Case cases[] = {
        {DateTime(2000, 1, 1), "2000:1:1:0:0:0"},
        {DateTime(2021, 3, 5, 14, 7, 9), "2021:3:5:14:7:9"},
        {DateTime(9999, 12, 31, 23, 59, 59), "9999:12:31:23:59:59"},
        {DateTime(1, 1, 1), "1:1:1:0:0:0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdleTimeManager::GetLegacyDateString(c.Date), c.Text);
        EXPECT_EQ(IdleTimeManager::ConvertFromLegacyDateString(std::string(c.Text), DateTime()), c.Date);
    }
    // The fraction of a second is not written.
    EXPECT_EQ(IdleTimeManager::GetLegacyDateString(DateTime(2020, 12, 31, 23, 59, 59, 750)), "2020:12:31:23:59:59");
}

TEST(IdleTimeLegacyDate, AbsentEmptyOrWronglySplitTextsGiveTheDefault) {
    const DateTime fallback(2010, 6, 15, 8, 30, 0);
    EXPECT_EQ(IdleTimeManager::ConvertFromLegacyDateString(std::nullopt, fallback), fallback);
    // What counts here is the number of parts. The second text has five, the third seven, and six
    // colons in a row also make seven, so parsing ends with the default instead of an error.
    for (const char* text : {"", "2021:3:5:14:7", "2021:3:5:14:7:9:1", "20210305", "::::::"}) {
        EXPECT_EQ(IdleTimeManager::ConvertFromLegacyDateString(std::string(text), fallback), fallback) << text;
    }
}

// With exactly six parts the default no longer applies, and the kind of exception tells the cause:
// invalid_argument for a part that is not a readable number, out_of_range for numbers that form no
// date.
TEST(IdleTimeLegacyDate, SixPartsThatMakeNoDateAreAnErrorNamingTheText) {
    struct Case {
        const char* Text;
        bool Format;  // otherwise out of range
    };
    // A number too large to read, such as 99999999999, counts as a format error, while month 13 or
    // 30 February is out of range. A doubled sign is a format error too.
    const Case cases[] = {
        {"2021:13:1:0:0:0", false}, {"2021:2:30:0:0:0", false}, {"2021:1:1:24:0:0", false},
        {"0:1:1:0:0:0", false},     {"2021:1:1:0:60:0", false}, {"2021:a:1:0:0:0", true},
        {"2021:1:1:0:0:", true},    {"2021:1.5:1:0:0:0", true}, {"99999999999:1:1:0:0:0", true},
        {"2021:+-3:5:14:7:9", true}, {"2021:3:5:14:7:++9", true}, {"2021:3:5:14:+:9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Neither of the two exception types derives from the other, so the order of the handlers
        // does not matter. Any other type escapes and fails the test.
        try {
            IdleTimeManager::ConvertFromLegacyDateString(std::string(c.Text), DateTime());
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(c.Format) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Text), std::string::npos);
        } catch (const std::out_of_range& error) {
            EXPECT_FALSE(c.Format) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Text), std::string::npos);
        }
    }
    // One leading space and a single plus sign are accepted, in contrast to the doubled signs
    // above.
    EXPECT_EQ(IdleTimeManager::ConvertFromLegacyDateString(std::string(" 2021:+3:5:14:7:9"), DateTime()),
              DateTime(2021, 3, 5, 14, 7, 9));
}

TEST(IdleTimeLegacyDate, AnErrorQuotesControlBytesEscapedAndWhole) {
    // A NUL would cut the message short where it is printed, a newline would forge a log line.
    const std::string texts[] = {std::string("2021:\0a:5:14:7:9", 16), "2021:3:5:14:7:9x\n", "2021:13:5:14:7:\t9"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(Engine::Excerpt(text));
        std::string message;
        try {
            IdleTimeManager::ConvertFromLegacyDateString(text, DateTime());
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& error) {
            message = error.what();
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // be miscounted as control characters.
        EXPECT_EQ(std::count_if(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                  0)
            << message;
        // The message must hold the whole excerpt, so the text is not cut off at the control byte.
        EXPECT_NE(message.find(Engine::Excerpt(text)), std::string::npos) << message;
        EXPECT_NE(message.find("\\x"), std::string::npos) << message;
    }
}

TEST(UnbiasedClock, ChangingTheWallClockWhileRunningChangesNoSpan) {
    std::atomic<std::int64_t> wall{Start.Ticks()};
    // Starting away from zero shows that only the distance from the first reading counts.
    std::atomic<std::int64_t> monotonic{1'000};
    // Both functions refer to local variables, so the reset at the end has to come before these go
    // out of scope.
    UnbiasedClock::SetSourcesForTests([&] { return wall.load(); }, [&] { return monotonic.load(); });
    const DateTime first = UnbiasedClock::Now();
    EXPECT_EQ(first, Start);
    wall = (Start + TimeSpan::FromSeconds(86'400)).Ticks();  // the user sets the clock a day ahead
    monotonic += TimeSpan::FromSeconds(5).Ticks();
    EXPECT_EQ(UnbiasedClock::Now() - first, TimeSpan::FromSeconds(5));
    wall = (Start - TimeSpan::FromSeconds(3'600)).Ticks();  // and back an hour
    monotonic += TimeSpan::FromSeconds(1).Ticks();
    // 5 s and 1 s of monotonic time make 6 s, although the wall clock has meanwhile jumped a day
    // ahead and then to an hour before Start.
    EXPECT_EQ(UnbiasedClock::Now() - first, TimeSpan::FromSeconds(6));
    UnbiasedClock::ResetForTests();
}

TEST(UnbiasedClock, ThePlatformClockIsCloseToTheLocalWallClockAndNeverGoesBack) {
    // Drops any replaced sources, so the readings below come from the platform.
    UnbiasedClock::ResetForTests();
    const DateTime a = UnbiasedClock::Now();
    const DateTime b = UnbiasedClock::Now();
    EXPECT_LE(a, b);
    // The platform is read after b, so a small difference is normal; its absolute value has to
    // stay below two seconds.
    const std::int64_t drift = b.Ticks() - UnbiasedClock::PlatformLocalTicks();
    EXPECT_LT(drift < 0 ? -drift : drift, TimeSpan::FromSeconds(2).Ticks());
    EXPECT_GT(a.Year(), 2000);
}

}  // namespace
