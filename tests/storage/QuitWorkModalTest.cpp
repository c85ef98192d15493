#include "DialogFixture.h"
#include "StorageTestWorks.h"

#include "app/IBackendLink.h"
#include "app/WorkControl.h"
#include "app/WorkStorageFiles.h"
#include "engine/log/LogCapture.h"
#include "storage/panels/QuitWorkModal.h"

#include <condition_variable>
#include <mutex>

namespace tarvisk::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class SilentLink final : public IBackendLink {
public:
    void AddListener(IBackendCom&) override {}
    void RemoveListener(IBackendCom&) override {}
    bool IsConnected() const override { return false; }
    void SendUtmMetadata(const SerializableUtmObject&) override {}
    void SendNtripCasterCredentials(std::string_view, std::string_view, std::string_view, std::string_view,
                                    std::string_view) override {}
    void SendVehicleDimensions(float, float, float, float) override {}
    void SendSteerMap(const std::vector<std::int32_t>&) override {}
    void SendGnssConnect(std::string_view) override {}
    void SendImuConnect(std::string_view) override {}
    void SendSteerConnect(std::string_view) override {}
    void SendSwitchConnect(std::string_view) override {}
    void SendStartStreaming() override {}
    void SendGetTelemetry() override {}
};

// The real store, whose saves wait while the test holds them, and fail (writing nothing, like a
// full disk) while the test makes them.
class HeldStore final : public IWorkFileStore {
public:
    explicit HeldStore(const engine::DataDirectory& data) : real(data) {}

    void Hold(bool hold) {
        {
            std::lock_guard lock(mutex);
            held = hold;
        }
        changed.notify_all();
    }
    bool WaitForSaves(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return begun >= count; });
    }
    int Saves() {
        std::lock_guard lock(mutex);
        return begun;
    }
    void Fail(bool fail) {
        std::lock_guard lock(mutex);
        failing = fail;
    }

    std::optional<WorkData> Load(const std::string& name) override { return real.Load(name); }
    bool Save(const std::string& name, const WorkData& work) override {
        std::unique_lock lock(mutex);
        ++begun;
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        if (failing) {
            engine::Log::Error("Safe Save failed for: " + name + " | No space left on device");
            return false;
        }
        return real.Save(name, work);
    }
    std::optional<std::string> BackupBeforeMigration(const std::string& name) override {
        return real.BackupBeforeMigration(name);
    }
    std::optional<std::uintmax_t> FileSize(const std::string& name) const override { return real.FileSize(name); }
    std::optional<std::filesystem::path> KeepDamagedCopy(const std::string& name) override {
        return real.KeepDamagedCopy(name);
    }

private:
    WorkStorageFiles real;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool failing = false;
    int begun = 0;
};

class QuitWorkModalTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        settings.Start();
        modal.goToEntryScreen = [this] { ++entryScreens; };
    }
    void TearDown() override {
        store.Hold(false);
        if (control) control->Stop();
        DialogFixture::TearDown();
    }
    void OpenWork(bool archiveMode) {
        settings.SetWorkFileName("north");
        settings.SetArchiveMode(archiveMode);
        control = &eng.scene().CreateNode("WorkControl").AddComponent<WorkControl>();
        control->settings = &settings;
        control->backendCom = &link;
        control->store = &store;
        control->Start();
        modal.workControl = control;
    }
    void Confirm() {
        modal.OnBackButton();
        ASSERT_TRUE(Press("Canvas/QuitWorkModal/AcceptButton"));
    }
    // Lets the held save finish and the save thread end, so the clock alone decides what comes next.
    void FinishSave() {
        store.Hold(false);
        control->WaitForSave();
    }
    // Frames a quarter second apart, so the one-second steps fall exactly on frames.
    void Quarters(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(0.25);
            eng.RunFrame();
        }
    }
    std::size_t Waits() const { return log.Count(LogLevel::Info, QuitWorkModal::waitLogLine); }
    // The save the dialog started has ended and the dialog's next step has seen it.
    void SaveSettles() {
        control->WaitForSave();
        Quarters(4);
    }
    bool Busy() { return eng.controls().root().Find("BusyIndicator") != nullptr; }
    bool FailureShown() { return Shown("Canvas/QuitWorkSaveFailed"); }
    // The work as the driver last saved it.
    std::vector<std::uint8_t> SavedWork() { return ReadBytes(DialogFixture::store.WorkFilePath("north")); }

    LogCapture log;
    SilentLink link;
    HeldStore store{data};
    WorkControl* control = nullptr;
    QuitWorkModal& modal = AddDialog<QuitWorkModal>(canvas, settings);
    int entryScreens = 0;
};

TEST_F(QuitWorkModalTest, WaitsForARunningSaveThenSavesAndWaitsForItsOwnSaveInOneSecondSteps) {
    OpenWork(false);
    store.Hold(true);
    control->SaveProcedure();
    ASSERT_TRUE(store.WaitForSaves(1));

    Confirm();
    EXPECT_FALSE(modal.IsShown());
    EXPECT_TRUE(Shown("Canvas/BusyIndicator"));
    EXPECT_EQ(Waits(), 1u);
    Quarters(3);
    EXPECT_EQ(Waits(), 1u);
    Quarters(1);
    EXPECT_EQ(Waits(), 2u);
    EXPECT_EQ(store.Saves(), 1);

    // The running save ends; at the next step the dialog starts its own, which is held again.
    FinishSave();
    store.Hold(true);
    Quarters(4);
    ASSERT_TRUE(store.WaitForSaves(2));
    EXPECT_EQ(Waits(), 3u);
    Quarters(4);
    EXPECT_EQ(Waits(), 4u);
    EXPECT_EQ(entryScreens, 0);

    FinishSave();
    Quarters(4);
    EXPECT_EQ(entryScreens, 1);
    EXPECT_EQ(store.Saves(), 2);
    EXPECT_EQ(Waits(), 4u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Work data saved in file: north"));
}

TEST_F(QuitWorkModalTest, AFailedSaveAtLeavingIsToldAndCanBeTriedAgain) {
    ASSERT_TRUE(DialogFixture::store.Save("north", SampleWork()));
    const std::vector<std::uint8_t> before = SavedWork();
    OpenWork(false);
    store.Fail(true);
    Confirm();
    SaveSettles();
    // Not gone: the driver is told and asked.
    EXPECT_EQ(entryScreens, 0);
    EXPECT_TRUE(FailureShown());
    EXPECT_TRUE(modal.IsSaveFailedShown());
    EXPECT_FALSE(Busy());
    EXPECT_EQ(TextOf("Canvas/QuitWorkSaveFailed/MessageText"),
              "The work could not be saved. If you leave now, the changes since the last save are lost.");
    EXPECT_TRUE(Shown("Canvas/QuitWorkSaveFailed/RetryButton"));
    EXPECT_TRUE(Shown("Canvas/QuitWorkSaveFailed/LeaveButton"));
    // The log says what happens: no later save is promised.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Work data not saved in file: north; the file keeps its last saved content"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, QuitWorkModal::saveFailedLogLine));
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Error, "next save"));
    EXPECT_EQ(SavedWork(), before);
    // More time changes nothing; the back key does not hide the question.
    modal.OnBackButton();
    RunFor(3.0);
    EXPECT_EQ(entryScreens, 0);
    EXPECT_TRUE(FailureShown());
    EXPECT_EQ(store.Saves(), 1);

    // Trying again while the disk is still full asks again.
    ASSERT_TRUE(Press("Canvas/QuitWorkSaveFailed/RetryButton"));
    EXPECT_FALSE(FailureShown());
    SaveSettles();
    EXPECT_EQ(store.Saves(), 2);
    EXPECT_TRUE(FailureShown());
    EXPECT_EQ(log.Count(LogLevel::Error, QuitWorkModal::saveFailedLogLine), 2u);

    // Once there is room, trying again saves and leaves.
    store.Fail(false);
    ASSERT_TRUE(Press("Canvas/QuitWorkSaveFailed/RetryButton"));
    SaveSettles();
    EXPECT_EQ(store.Saves(), 3);
    EXPECT_EQ(entryScreens, 1);
    EXPECT_FALSE(FailureShown());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Work data saved in file: north"));
    EXPECT_FALSE(log.Contains(LogLevel::Warning, QuitWorkModal::leaveUnsavedLogLine));
    EXPECT_NE(SavedWork(), before);
}

TEST_F(QuitWorkModalTest, AfterAFailedSaveTheDriverMayLeaveWithoutSaving) {
    ASSERT_TRUE(DialogFixture::store.Save("north", SampleWork()));
    const std::vector<std::uint8_t> before = SavedWork();
    OpenWork(false);
    store.Fail(true);
    Confirm();
    SaveSettles();
    ASSERT_TRUE(FailureShown());
    ASSERT_TRUE(Press("Canvas/QuitWorkSaveFailed/LeaveButton"));
    EXPECT_EQ(entryScreens, 1);
    EXPECT_FALSE(FailureShown());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, QuitWorkModal::leaveUnsavedLogLine));
    EXPECT_EQ(store.Saves(), 1);
    EXPECT_EQ(SavedWork(), before) << "the last good save stays";
}

TEST_F(QuitWorkModalTest, LeavingAWorkViewedInArchiveModeStartsNoSave) {
    OpenWork(true);
    Confirm();
    EXPECT_EQ(entryScreens, 1);
    EXPECT_EQ(store.Saves(), 0);
    EXPECT_EQ(Waits(), 0u);
    EXPECT_FALSE(control->savingOngoing.load());
}

TEST_F(QuitWorkModalTest, NoClosesTheQuestionAndStays) {
    OpenWork(false);
    modal.OnBackButton();
    EXPECT_TRUE(Shown("Canvas/QuitWorkModal"));
    ASSERT_TRUE(Press("Canvas/QuitWorkModal/CloseButton"));
    EXPECT_FALSE(modal.IsShown());
    RunFor(2.0);
    EXPECT_EQ(entryScreens, 0);
    EXPECT_EQ(store.Saves(), 0);
}

} // namespace
} // namespace tarvisk::testing
