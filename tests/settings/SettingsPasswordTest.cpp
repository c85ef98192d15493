#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/services/MemoryCredentialStore.h"
#include "settings/Settings.h"
#include "settings/SettingsTestFiles.h"
#include "support/FakeCredentialStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk {
namespace {

using testing::Bytes;
using testing::Contains;
using testing::FakeCredentialStore;
using testing::SettingsFixture;
using testing::SettingsFolder;
namespace fs = std::filesystem;

const std::string kKey(Settings::kCasterPasswordKey);
const std::string kSecret = "Hasło-Łódź 2101!";
const std::string kOldSecret = "tajne hasło #1"; // in clear in clear-password.dat
const std::string kHash = "03AC674216F3E15C761EE1A5E255F067953623C8B388B4459E13F978D7C846F4";

// No file of the folder holds `secret`, and no log line seen by `log` does.
void ExpectNowhere(const SettingsFolder& folder, const engine::LogCapture& log, const std::string& secret) {
    for (const auto& entry : fs::directory_iterator(folder.temp.Path()))
        EXPECT_FALSE(Contains(Bytes(entry.path()), secret)) << entry.path();
    for (const engine::LogLine& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

std::string StoredMember(const fs::path& file) {
    return *engine::NrbfReader::Read(Bytes(file)).AsClass()->GetString("rtkPassword");
}

TEST(SettingsCasterPassword, GoesToTheStoreAndNeverToTheFileOrTheLog) {
    SettingsFolder folder;
    engine::LogCapture log;
    FakeCredentialStore store;
    {
        Settings settings(folder.data, &store);
        settings.Start();
        settings.SetRtkPassword(kSecret);
        settings.SetSettingsPassword(kHash);
        ASSERT_TRUE(settings.Save());
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_EQ(store.secrets[kKey], kSecret);
    EXPECT_EQ(StoredMember(folder.main), "") << "the member stays, written empty";
    ExpectNowhere(folder, log, kSecret);
    // The hash belongs in the file (the screen's lock needs it), never in the log.
    for (const engine::LogLine& line : log.Lines()) EXPECT_EQ(line.text.find(kHash), std::string::npos) << line.text;

    Settings next(folder.data, &store);
    next.Start();
    EXPECT_EQ(next.RtkPassword(), kSecret);
    EXPECT_EQ(next.SettingsPassword(), kHash);
}

TEST(SettingsCasterPassword, ClearPasswordOfAnOlderFileMovesToTheStoreOnSave) {
    SettingsFolder folder;
    testing::Put(folder.main, Bytes(SettingsFixture("clear-password.dat")));
    engine::LogCapture log;
    FakeCredentialStore store;
    Settings settings(folder.data, &store);
    settings.Start();
    EXPECT_EQ(settings.RtkPassword(), kOldSecret);
    EXPECT_TRUE(store.secrets.empty()) << "moved on the next save, not before";
    EXPECT_EQ(store.calls.Count("Get"), 0u) << "the clear member wins over the store";

    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(store.secrets[kKey], kOldSecret);
    // The older file went to the backup slot; with the secret in the store, no copy stays in clear.
    EXPECT_EQ(StoredMember(folder.main), "");
    EXPECT_EQ(StoredMember(folder.backup), "");
    ExpectNowhere(folder, log, kOldSecret);
    EXPECT_EQ(settings.RtkPassword(), kOldSecret);
}

TEST(SettingsCasterPassword, BackupKeepsTheClearPasswordUntilTheStoreHasIt) {
    SettingsFolder folder;
    testing::Put(folder.main, Bytes(SettingsFixture("clear-password.dat")));
    FakeCredentialStore store;
    store.deferred = true;
    Settings settings(folder.data, &store);
    settings.Start();
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(StoredMember(folder.main), "");
    EXPECT_EQ(StoredMember(folder.backup), kOldSecret);
    ASSERT_EQ(store.CompletePending(), 1u);
    EXPECT_EQ(store.secrets[kKey], kOldSecret);
    EXPECT_EQ(StoredMember(folder.backup), "");
}

// The run that moved the password out of the older file stopped before the store got it: the next
// start finds it in the backup.
TEST(SettingsCasterPassword, BackupThatCannotBeRewrittenIsReplacedByTheNextSave) {
    SettingsFolder folder;
    testing::Put(folder.main, Bytes(SettingsFixture("clear-password.dat")));
    auto files = std::make_shared<testing::FaultyFiles>();
    files->failOperation = "WriteAtomically";
    engine::LogCapture log;
    FakeCredentialStore store;
    Settings settings(folder.data, &store, files);
    settings.Start();
    ASSERT_TRUE(settings.Save());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Settings: backup not rewritten: injected failure"));
    EXPECT_EQ(StoredMember(folder.backup), kOldSecret);
    ASSERT_TRUE(settings.Save());
    ExpectNowhere(folder, log, kOldSecret);
    EXPECT_EQ(store.secrets[kKey], kOldSecret);
}

TEST(SettingsCasterPassword, PasswordTheStoreNeverGotIsTakenFromTheBackup) {
    SettingsFolder folder;
    testing::Put(folder.main, Bytes(SettingsFixture("clear-password.dat")));
    {
        FakeCredentialStore lost;
        lost.deferred = true;
        Settings settings(folder.data, &lost);
        settings.Start();
        ASSERT_TRUE(settings.Save());
    }
    ASSERT_EQ(StoredMember(folder.backup), kOldSecret);

    engine::LogCapture log;
    FakeCredentialStore store;
    Settings settings(folder.data, &store);
    settings.Start();
    EXPECT_EQ(settings.RtkPassword(), kOldSecret);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Settings: caster password taken from the backup file"));
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(store.secrets[kKey], kOldSecret);
    EXPECT_EQ(StoredMember(folder.backup), "");
}

TEST(SettingsCasterPassword, StoredPasswordWinsOverAStaleBackup) {
    SettingsFolder folder;
    testing::Put(folder.main, SettingsSerializer::Write(PersistentSettings::Defaults()));
    testing::Put(folder.backup, Bytes(SettingsFixture("clear-password.dat")));
    FakeCredentialStore store;
    store.secrets[kKey] = kSecret;
    Settings settings(folder.data, &store);
    settings.Start();
    EXPECT_EQ(settings.RtkPassword(), kSecret);
    // The stale clear copy does not stay behind either.
    EXPECT_EQ(StoredMember(folder.backup), "");
    EXPECT_EQ(store.secrets[kKey], kSecret);
}

TEST(SettingsCasterPassword, WithoutAStoreItLivesInMemoryForTheRun) {
    SettingsFolder folder;
    engine::LogCapture log;
    {
        Settings settings(folder.data);
        settings.Start();
        settings.SetRtkPassword(kSecret);
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(settings.RtkPassword(), kSecret);
    }
    ExpectNowhere(folder, log, kSecret);
    Settings next(folder.data);
    next.Start();
    EXPECT_EQ(next.RtkPassword(), "");
}

TEST(SettingsCasterPassword, MemoryStoreKeepsItAcrossSettingsObjectsOfOneRun) {
    SettingsFolder folder;
    engine::MemoryCredentialStore store;
    {
        Settings settings(folder.data, &store);
        settings.Start();
        settings.SetRtkPassword(kSecret);
        ASSERT_TRUE(settings.Save());
    }
    Settings next(folder.data, &store);
    next.Start();
    EXPECT_EQ(next.RtkPassword(), kSecret);
}

TEST(SettingsCasterPassword, StoreFailuresAreLoggedAndRetried) {
    SettingsFolder folder;
    FakeCredentialStore store;
    store.failing = true;
    engine::LogCapture log;
    Settings settings(folder.data, &store);
    settings.Start();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Settings: caster password could not be read: credential store unavailable"));
    settings.SetRtkPassword(kSecret);
    EXPECT_TRUE(settings.Save()) << "the file was written; the store is another matter";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Settings: caster password could not be stored: credential store unavailable"));
    store.failing = false;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(store.secrets[kKey], kSecret);
    // Stored now: the next save leaves the store alone.
    store.calls.Clear();
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(store.calls.Count("Set"), 0u);
    ExpectNowhere(folder, log, kSecret);
}

TEST(SettingsCasterPassword, AnswerArrivingAfterTheUserChangedItIsIgnored) {
    SettingsFolder folder;
    FakeCredentialStore store;
    store.secrets[kKey] = "old";
    store.deferred = true;
    Settings settings(folder.data, &store);
    settings.Start();
    EXPECT_EQ(settings.RtkPassword(), "") << "not answered yet";
    settings.SetRtkPassword(kSecret);
    store.CompletePending();
    EXPECT_EQ(settings.RtkPassword(), kSecret);
    ASSERT_TRUE(settings.Save());
    store.CompletePending();
    EXPECT_EQ(store.secrets[kKey], kSecret);
}

TEST(SettingsCasterPassword, UnchangedPasswordIsNoChangeAndAClearedOneIsRemoved) {
    SettingsFolder folder;
    FakeCredentialStore store;
    store.secrets[kKey] = kSecret;
    Settings settings(folder.data, &store);
    settings.Start();
    ASSERT_EQ(settings.RtkPassword(), kSecret);
    store.calls.Clear();
    settings.SetRtkPassword(kSecret);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(store.calls.Count("Set") + store.calls.Count("Remove"), 0u);

    settings.SetRtkPassword("");
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(store.calls.Count("Remove"), 1u);
    EXPECT_FALSE(store.secrets.contains(kKey));
}

TEST(SettingsCasterPassword, AnswersForASettingsObjectThatIsGoneAreDropped) {
    SettingsFolder folder;
    FakeCredentialStore store;
    store.deferred = true;
    {
        Settings settings(folder.data, &store);
        settings.Start();
        settings.SetRtkPassword(kSecret);
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_EQ(store.CompletePending(), 2u);
    EXPECT_EQ(store.secrets[kKey], kSecret);
}

TEST(MemoryCredentialStore, AnswersEachRequestOnceBeforeReturning) {
    using Status = engine::ICredentialStore::Status;
    engine::MemoryCredentialStore store;
    std::vector<Status> answers;
    std::string secret;
    auto record = [&](const engine::ICredentialStore::Result& result) {
        answers.push_back(result.status);
        secret = result.secret;
    };
    store.Get("k", record);
    store.Set("k", "v", record);
    store.Get("k", record);
    EXPECT_EQ(secret, "v");
    store.Remove("k", record);
    store.Remove("k", record);
    store.Get("k", record);
    EXPECT_EQ(answers, (std::vector<Status>{Status::NotFound, Status::Ok, Status::Ok, Status::Ok, Status::NotFound,
                                            Status::NotFound}));
    // A callback may make the next request.
    store.Set("k", "w", [&](const auto&) { store.Get("k", record); });
    EXPECT_EQ(secret, "w");
}

} // namespace
} // namespace tarvisk
