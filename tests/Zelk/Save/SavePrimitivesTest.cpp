/*
 * Small parts of the save system are tested here, above all the cloud accessor, which keeps its
 * values in the preference store. Its fixture points the platform's data directory to a temporary
 * folder and reloads the store, so values do not pass from one test to the next. Reloading also
 * serves as a restart, since the store then has to read its file again. The remaining tests pin
 * messages, field names and enumeration numbers that other code can depend on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Zelk/Save/CloudAccessorGoogle.h"
#include "Zelk/Save/ImportSaveDataComparisonResult.h"
#include "Zelk/Save/KeychainAccess.h"
#include "Zelk/Save/RemoteDataAuthoritativeState.h"
#include "Zelk/Save/RemoteUserSerializedData.h"
#include "Zelk/Save/SaveOrderSettings.h"
#include "common/TestSupport.h"
#include "engine/content/Registry.h"
#include "engine/core/Platform.h"
#include "engine/core/PreferenceStore.h"

using Engine::PreferenceStore;
using Zelk::Save::CloudAccessor;
using Zelk::Save::CloudAccessorGoogle;
using Zelk::Save::KeychainAccess;
namespace fs = std::filesystem;

namespace {

class CloudAccessorGoogleTest : public ::testing::Test {
protected:
    // The directory has to be set before the reload, because the reload reads from whichever
    // directory is set at that moment.
    void SetUp() override {
        Engine::Platform::SetDataDirectory(dir.Path());
        PreferenceStore::Reload();
    }
    // Undone in the same order: after the platform is reset, the reload drops the test's values
    // from memory.
    void TearDown() override {
        Engine::Platform::Reset();
        PreferenceStore::Reload();
    }

    TestSupport::TempDir dir;
    CloudAccessorGoogle google;
    // Most calls go through the base interface, as a caller that does not know the concrete
    // accessor would make them.
    CloudAccessor& accessor = google;
};

}  // namespace

TEST_F(CloudAccessorGoogleTest, KeysNeverSetGiveZeroAndTheEmptyString) {
    EXPECT_EQ(accessor.GetInt("missing"), 0);
    EXPECT_EQ(accessor.GetString("missing"), "");
}

TEST_F(CloudAccessorGoogleTest, ValuesGoToThePreferenceStoreAndSurviveARestart) {
    accessor.SetInt("coins", 120);
    accessor.SetFloat("volume", 0.35f);
    accessor.SetString("name", "Ada");
    PreferenceStore::Reload();  // as a new run with the same data directory sees it
    CloudAccessorGoogle later;
    EXPECT_EQ(later.GetInt("coins"), 120);
    // Read straight from the store, which shows that the accessor uses the same key without a
    // prefix.
    EXPECT_EQ(PreferenceStore::GetFloat("volume"), 0.35f);
    EXPECT_EQ(later.GetString("name"), "Ada");
    accessor.SetInt("coins", -5);
    EXPECT_EQ(accessor.GetInt("coins"), -5);
}

TEST_F(CloudAccessorGoogleTest, AKeyOfAnotherKindReadsAsNothing) {
    TestSupport::LogCapture log;
    // Each key is written as one kind and read as the other. The result is zero or the empty
    // string, with no attempt to convert.
    accessor.SetString("coins", "many");
    accessor.SetInt("name", 3);
    EXPECT_EQ(accessor.GetInt("coins"), 0);
    EXPECT_EQ(accessor.GetString("name"), "");
}

TEST_F(CloudAccessorGoogleTest, ResetDataKeepsEverythingAndSynchronizeWritesWhatAFailedWriteLeft) {
    accessor.SetInt("coins", 7);
    // Does not clear anything in this accessor, so the value has to survive.
    accessor.ResetData();
    EXPECT_EQ(accessor.GetInt("coins"), 7);

    // The data directory briefly cannot take the file: the change stays in memory only.
    const fs::path folder = dir.Path();
    {
        TestSupport::LogCapture log;
        // The folder is swapped for a plain file of the same name, so the store cannot create its
        // file inside it while gems is set. The folder then comes back empty, which means the file
        // holding coins is gone as well.
        fs::remove_all(folder);
        std::ofstream(folder.string()) << "in the way";
        accessor.SetInt("gems", 3);
        fs::remove(folder);
        fs::create_directories(folder);
    }
    // Confirms that neither value is on disk, so what is read further down must have been written
    // by Synchronize.
    EXPECT_FALSE(fs::exists(PreferenceStore::FilePath()));
    accessor.Synchronize();
    ASSERT_TRUE(fs::exists(PreferenceStore::FilePath()));
    // Forgets the values in memory, so both checks below read the file. Finding coins there shows
    // that Synchronize wrote the whole store and not just the failed change.
    PreferenceStore::Reload();
    EXPECT_EQ(accessor.GetInt("gems"), 3);
    EXPECT_EQ(accessor.GetInt("coins"), 7);
}

TEST(KeychainAccess, EveryOperationFailsOnThisPlatformWithItsMessage) {
    struct Case {
        std::function<void()> Call;
        const char* Message;
    };
    const Case cases[] = {
        {[] { KeychainAccess::GetKeychainPassword("svc", "me"); },
         "Cannot access keychain information on this platform (attempted to GET keychain password)"},
        {[] { KeychainAccess::SetKeychainPassword("pw", "svc", "me"); },
         "Cannot access keychain information on this platform (attempted to SET keychain password)"},
        {[] { KeychainAccess::DeleteKeychainPassword("svc", "me"); },
         "Cannot access keychain information on this platform (attempted to DELETE keychain password)"},
    };
    // The message tells which operation was tried, and it is compared in full. An exception that
    // is not a logic_error escapes and fails the test.
    for (const Case& c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << "no error for: " << c.Message;
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

TEST(SaveOrderSettings, DescribesItsOneListOfHandlerNames) {
    const Engine::ClassInfo& info = Engine::RecordClass<Zelk::Save::SaveOrderSettings>();
    ASSERT_EQ(info.Fields.size(), 1u);
    // The described name is part of the data format, so renaming the field would break existing
    // settings.
    EXPECT_EQ(info.Fields[0].Name, "saveHandlerTypesOrder");
    EXPECT_EQ(info.Fields[0].Kind, Engine::FieldKind::Array);
    EXPECT_TRUE(Zelk::Save::SaveOrderSettings().saveHandlerTypesOrder.empty());
}

TEST(RemoteUserSerializedData, SharesTheMapItIsGiven) {
    // The map is held through a shared_ptr: the entry added after construction is visible through
    // data, and both pointers are equal.
    auto entries = std::make_shared<RemoteUserSerializedData::Entries>();
    RemoteUserSerializedData data(entries);
    (*entries)["level"] = "3";
    EXPECT_EQ(data.DataEntries->at("level"), "3");
    EXPECT_EQ(data.DataEntries, entries);
}

TEST(SaveEnumerations, HaveTheirNumbers) {
    // Fixed numbers, so that reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(RemoteDataAuthoritativeState::Authoritative), 0);
    EXPECT_EQ(static_cast<int>(RemoteDataAuthoritativeState::NonAuthoritative), 1);
    EXPECT_EQ(static_cast<int>(Zelk::Save::ImportSaveDataComparisonResult::NoActionRequired), 0);
    EXPECT_EQ(static_cast<int>(Zelk::Save::ImportSaveDataComparisonResult::GameStateHasChanged), 1);
}
