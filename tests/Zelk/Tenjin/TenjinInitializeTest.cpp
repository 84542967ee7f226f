/*
 * Checks when the attribution SDK is connected, how client instances are shared per key, and where
 * the key comes from. The fixture's world drives scene loads and pauses, and the tests then
 * compare the connect count of TenjinInitialize with that of the client. Key, connect counts and
 * client instances are static state, so tests set or reset them before relying on them. The key
 * tests also change the process environment and the data directory, and put both back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Zelk/FrameworkTestSupport.h"
#include "Zelk/SceneLoader.h"
#include "Zelk/Tenjin/AttributionKey.h"
#include "Zelk/Tenjin/TenjinInitialize.h"
#include "Zelk/Tenjin/TenjinMopubIntegration.h"
#include "Zelk/ThirdPartySupport/GameAnalyticsInitializer.h"
#include "common/TestSupport.h"
#include "engine/core/Platform.h"
#include "sdk/attribution/AttributionClient.h"

using AttributionSdk::AttributionClient;
using Zelk::Tenjin::AttributionKey;
using Zelk::Tenjin::TenjinInitialize;

namespace {

// Ten digits and the letters A to V make exactly 32 characters, the length a valid key needs.
const std::string Key = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

class TenjinInitializeTest : public ::testing::Test {
protected:
    // The world is built before this body runs, so the key arrives after the world but before a
    // test loads its first scene.
    TenjinInitializeTest() { AttributionKey::SetForTests(Key); }
    FrameworkTests::FrameworkWorld fixture;
};

// Expected count: the empty scene name leaves it at 0, "Game" makes it 1, pausing keeps 1,
// resuming makes 2, and a later scene adds nothing.
TEST_F(TenjinInitializeTest, ConnectsAtTheFirstValidSceneAndAtEachResumeOnly) {
    fixture.World->SetPaused(true);  // before the first valid scene: not seen
    fixture.World->SetPaused(false);
    fixture.World->LoadScene("");
    EXPECT_EQ(TenjinInitialize::Connects(), 0);
    fixture.World->LoadScene("Game");
    EXPECT_EQ(TenjinInitialize::Connects(), 1);
    fixture.World->SetPaused(true);
    EXPECT_EQ(TenjinInitialize::Connects(), 1);
    fixture.World->SetPaused(false);
    EXPECT_EQ(TenjinInitialize::Connects(), 2);
    Zelk::SceneLoader::LoadScene("Shop");
    EXPECT_EQ(TenjinInitialize::Connects(), 2);
    EXPECT_EQ(AttributionClient::SharedInstance(Key).ConnectCount(), 2);
    EXPECT_EQ(AttributionClient::InstanceCount(), 1u);
}

TEST_F(TenjinInitializeTest, WithoutAKeyNothingConnects) {
    // Replaces the key set by the fixture. The instance count of 0 below shows that not even a
    // client is created without a key.
    AttributionKey::SetForTests(std::nullopt);
    fixture.World->LoadScene("Game");
    fixture.World->SetPaused(true);
    fixture.World->SetPaused(false);
    EXPECT_EQ(TenjinInitialize::Connects(), 0);
    EXPECT_EQ(AttributionClient::InstanceCount(), 0u);
}

TEST(AttributionClient, OneInstancePerKeyWithItsOwnCount) {
    AttributionClient::ResetForTests();
    AttributionClient& a = AttributionClient::SharedInstance("A");
    EXPECT_EQ(&AttributionClient::SharedInstance("A"), &a);
    // The reference a stays in use after this call, so creating a second instance must not move
    // the first.
    AttributionClient& b = AttributionClient::SharedInstance("B");
    a.Connect();
    a.Connect();
    b.Connect();
    EXPECT_EQ(a.ConnectCount(), 2);
    EXPECT_EQ(b.ConnectCount(), 1);
    EXPECT_EQ(AttributionClient::TotalConnects(), 3);
    AttributionClient::ResetForTests();
}

TEST(AttributionKey, IsThirtyTwoUpperCaseLettersAndDigits) {
    EXPECT_TRUE(AttributionKey::IsValid(Key));
    // The empty, 31 and 33 character strings fail on length. The last three keep 32 characters and
    // fail on one of them: a lower-case letter, a space, a non-ASCII byte.
    for (const std::string& bad : {std::string(), Key.substr(1), Key + "0", std::string("a") + Key.substr(1),
                                  Key.substr(1) + " ", Key.substr(1) + "\xc3"}) {
        EXPECT_FALSE(AttributionKey::IsValid(bad)) << bad;
    }
}

TEST(AttributionKey, ComesFromTheEnvironmentElseTheDataDirectoryWithOneWarningWhenMissing) {
    TestSupport::TempDir folder;
    Engine::Platform::SetDataDirectory(folder.Path());
    unsetenv(AttributionKey::EnvironmentVariable);
    {
        AttributionKey::ResetForTests();
        TestSupport::LogCapture log;
        EXPECT_EQ(AttributionKey::Get(), std::nullopt);
        // A repeated Get must not log again: the count below is still one.
        EXPECT_EQ(AttributionKey::Get(), std::nullopt);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "no attribution API key is configured"), 1u);
    }
    // The leading space, the carriage return and the second line must all be dropped for the
    // result to equal Key.
    folder.Write("attribution.key", " " + Key + "\r\nignored\n");
    AttributionKey::ResetForTests();
    EXPECT_EQ(AttributionKey::Get(), Key);

    const std::string other = "ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
    // The file still holds Key, so getting the other value proves that the environment is
    // preferred.
    setenv(AttributionKey::EnvironmentVariable, other.c_str(), 1);
    AttributionKey::ResetForTests();
    EXPECT_EQ(AttributionKey::Get(), other);

    setenv(AttributionKey::EnvironmentVariable, "short", 1);
    AttributionKey::ResetForTests();
    {
        TestSupport::LogCapture log;
        EXPECT_EQ(AttributionKey::Get(), std::nullopt);  // the environment wins, even when wrong
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "MB_ATTRIBUTION_KEY is not 32 characters"), 1u);
        // The warning tells what is wrong without writing the configured value to the log.
        EXPECT_FALSE(log.Contains("short"));
    }
    unsetenv(AttributionKey::EnvironmentVariable);
    AttributionKey::ResetForTests();
    Engine::Platform::SetDataDirectory({});
}

TEST(TenjinExtensionPoints, DoNothing) {
    bool called = false;
    Zelk::Tenjin::TenjinMopubIntegration::ListenForImpressions([&](const std::string&) { called = true; });
    Zelk::Tenjin::TenjinMopubIntegration integration;
    (void)integration;
    Zelk::ThirdPartySupport::GameAnalyticsInitializer::Initialize();
    // Checked last, so it covers registering the listener, constructing the integration and the
    // analytics call together.
    EXPECT_FALSE(called);
}

}  // namespace
