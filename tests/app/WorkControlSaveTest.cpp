#include "WorkControlFixture.h"

#include "guidance/Utils.h"
#include "storage/WorkStorage.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

// A work with every kind of record, in the current frame.
WorkData FullWork() {
    WorkData w;
    SerializableReferencePath line;
    line.mainPath = std::vector<Vector3>{{0, 0, 0}, {0, 0, 50}, {1, 0, 100}};
    line.markerAPoint = {0, 0, 0};
    line.markerBPoint = {1, 0, 100};
    line.offset = 0.5f;
    line.pathName = "ref_line_1";
    w.refPathList = std::vector<SerializableReferencePath>{line};
    SerializableAreaObject area;
    area.outlinePoints = std::vector<Vector3>{{0, -0.05f, 0}, {100, -0.05f, 0}, {100, -0.05f, 100}};
    area.area2DValue = 5000.0f;
    area.area3DValue = 5001.0f;
    area.name = "area_1";
    w.areaObjectList = std::vector<SerializableAreaObject>{area};
    SerializableCultivationObject pass;
    pass.meshData = std::vector<std::uint8_t>{1, 2, 3, 4, 5};
    pass.totalArea = 120.5f;
    pass.pathPoints = std::vector<Vector3>{{0, 0.05f, 0}, {0, 0.05f, 20}};
    w.cultivationList = std::vector<SerializableCultivationObject>{pass};
    w.pointList = std::vector<SerializablePointObject>{{{5, 0, 5}, std::string("point_1")}};
    SerializableExcludedArea excluded;
    excluded.points = std::vector<Vector3>{{10, 0.06f, 10}, {20, 0.06f, 10}, {20, 0.06f, 20}};
    excluded.name = "excluded_1";
    excluded.holes = std::vector<std::vector<Vector3>>{{{12, 0.06f, 12}, {13, 0.06f, 12}, {13, 0.06f, 13}}};
    w.excludedList = std::vector<SerializableExcludedArea>{excluded};
    w.utmObject = SerializableUtmObject{34, 500000.0, 5800000.0};
    w.miscDetails = SerializableMiscDetails{1234.5f, 600.0f, 500.0f, 900.0f};
    w.appVersion = "0.0.9";
    w.frameVersion = 1;
    return w;
}

std::vector<std::uint8_t> Garbage() { return {'n', 'o', 't', ' ', 'a', ' ', 'w', 'o', 'r', 'k', 0, 1, 2, 3}; }

class WorkControlSave : public WorkControlFixture {
protected:
    // Leaves the screen and opens it again on the same files.
    void Reopen(IWorkFileStore* storeOverride = nullptr) {
        control->Stop();
        eng.scene().Find("WorkScreen")->DestroyImmediate();
        control = nullptr;
        Open(std::string(workFile), storeOverride);
    }
    void SaveNow() {
        control->SaveProcedure();
        FinishSaves();
    }
    std::size_t SavedLines(LogCapture& log) const {
        return log.Count(LogLevel::Info, std::string("Work data saved in file: ") + workFile);
    }
};

TEST_F(WorkControlSave, EveryRecordIsCarriedThroughLoadAndSave) {
    WorkData original = FullWork();
    WriteWork(original);
    LogCapture log;
    Open();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Work data loaded from: fields/north. Data version: 0.0.9"));
    EXPECT_EQ(control->GetUtmObject(), original.utmObject);
    EXPECT_FLOAT_EQ(vehicle->GetDistanceTraveled(), 1234.5f) << "the totals reach the vehicle";

    SaveNow();
    EXPECT_EQ(SavedLines(log), 1u);
    const auto saved = ReadWork();
    ASSERT_TRUE(saved);
    WorkData expected = original;
    expected.appVersion = settings.AppVersion();
    EXPECT_EQ(*saved, expected);
}

TEST_F(WorkControlSave, AbsentListsStayAbsent) {
    WorkData original;
    original.pointList = std::vector<SerializablePointObject>{{{1, 0, 1}, std::string("point_1")}};
    original.frameVersion = 1;
    WriteWork(original);
    Open();
    SaveNow();
    const auto saved = ReadWork();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->refPathList);
    EXPECT_FALSE(saved->areaObjectList);
    EXPECT_FALSE(saved->cultivationList);
    EXPECT_FALSE(saved->excludedList);
    EXPECT_FALSE(saved->utmObject);
    EXPECT_EQ(saved->pointList, original.pointList);
    EXPECT_EQ(saved->miscDetails, SerializableMiscDetails::init()) << "a new work's totals";
}

TEST_F(WorkControlSave, DistanceTravelledGoesToTheSavedTotals) {
    WriteWork(FullWork());
    Open();
    vehicle->InitDistanceTraveled(2000.0f);
    SaveNow();
    EXPECT_FLOAT_EQ(ReadWork()->miscDetails->distanceTraveled, 2000.0f);
    EXPECT_FLOAT_EQ(ReadWork()->miscDetails->totalWorkTime, 900.0f);
}

TEST_F(WorkControlSave, LegacyWorkIsConvertedOnEveryLoadUntilSaved) {
    WorkData legacy;
    legacy.utmObject = SerializableUtmObject{34, 500000.0, 5800000.0};
    legacy.frameVersion = 0;
    SerializableReferencePath line;
    line.mainPath = std::vector<Vector3>{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
    legacy.refPathList = std::vector<SerializableReferencePath>{line};
    legacy.pointList = std::vector<SerializablePointObject>{{{50, 0, 50}, std::string("p")}};
    WriteWork(legacy);

    char gamma[64];
    std::snprintf(gamma, sizeof gamma, "%.6f", Utils::OriginConvergence(*legacy.utmObject) * Utils::RadToDeg);
    const std::string copy = WorkPath().string() + std::string(WorkStorage::legacyBackupSuffix);
    const std::string converted = std::string("Frame migration: 'fields/north' converted from frame 0 to 1 - 6 "
                                              "coordinates rewritten, origin convergence ") +
                                  gamma + " deg. Written by app version unknown. Pre-migration copy: " + copy;
    {
        LogCapture log;
        Open();
        EXPECT_EQ(log.Count(LogLevel::Info, converted), 1u);
        EXPECT_TRUE(fs::exists(copy));
    }
    const auto copyBytes = engine::Files::ReadAllBytes(copy);
    {
        LogCapture log;
        Reopen();
        EXPECT_EQ(log.Count(LogLevel::Info, converted), 1u) << "still legacy on disk";
        EXPECT_EQ(engine::Files::ReadAllBytes(copy), copyBytes);
    }
    SaveNow();
    {
        LogCapture log;
        Reopen();
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Frame migration: 'fields/north' not needed - already in frame 1"));
        EXPECT_EQ(engine::Files::ReadAllBytes(copy), copyBytes);
    }
}

TEST_F(WorkControlSave, ALegacyWorkThatCannotBeConvertedIsSavedInItsOwnFrame) {
    // An origin without a grid convergence: the positions stay as they were, so the saved work must
    // not claim the current frame (it would never be converted, nor its positions trusted).
    WorkData legacy = FullWork();
    legacy.frameVersion = 0;
    legacy.utmObject->NZero = std::numeric_limits<double>::infinity();
    WriteWork(legacy);
    LogCapture log;
    Open();
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Frame migration: 'fields/north' not possible - "));
    SaveNow();
    const auto saved = ReadWork();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->frameVersion, 0);
    EXPECT_EQ(saved->refPathList, legacy.refPathList);
    EXPECT_FALSE(fs::exists(WorkPath().string() + std::string(WorkStorage::legacyBackupSuffix)));
}

TEST_F(WorkControlSave, WorkWithoutOriginNeedsNoConversion) {
    WorkData w;
    w.frameVersion = 0;
    WriteWork(w);
    LogCapture log;
    Open();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Frame migration: 'fields/north' not needed - no UTM origin recorded, "
                                             "so there is no frame to convert"));
}

TEST_F(WorkControlSave, UnreadableWorkIsKeptAsideOnceBeforeAnySave) {
    WriteBytes(Garbage());
    LogCapture log;
    Open();
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, "Work data loaded from: "));
    const auto lines = log.Lines();
    const auto kept = std::find_if(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.level == LogLevel::Warning && l.text.find("the unreadable file is kept at: ") != std::string::npos;
    });
    ASSERT_NE(kept, lines.end());
    const std::string keptAt = "kept at: ";
    const fs::path copy = kept->text.substr(kept->text.find(keptAt) + keptAt.size());
    EXPECT_EQ(engine::Files::ReadAllBytes(copy), Garbage());

    control->OnUtmStatus(Origin(34, 500000.0, 5800000.0));
    Frame();
    FinishSaves();
    SaveNow();
    ASSERT_TRUE(ReadWork()) << "the work file is a whole work again";
    EXPECT_EQ(engine::Files::ReadAllBytes(copy), Garbage()) << "the copy is never overwritten";

    // Damaged again: a second copy beside the first.
    WriteBytes({9, 9, 9});
    LogCapture again;
    Reopen();
    const auto againLines = again.Lines();
    const auto second = std::find_if(againLines.begin(), againLines.end(), [](const engine::LogLine& l) {
        return l.level == LogLevel::Warning && l.text.find("the unreadable file is kept at: ") != std::string::npos;
    });
    ASSERT_NE(second, againLines.end());
    const fs::path secondCopy = second->text.substr(second->text.find(keptAt) + keptAt.size());
    EXPECT_NE(secondCopy, copy);
    EXPECT_EQ(engine::Files::ReadAllBytes(secondCopy), (std::vector<std::uint8_t>{9, 9, 9}));
    EXPECT_EQ(engine::Files::ReadAllBytes(copy), Garbage());
    std::size_t copies = 0;
    for (const auto& entry : fs::directory_iterator(WorkPath().parent_path()))
        if (entry.path().filename().string().rfind("north.twd.", 0) == 0) ++copies;
    EXPECT_EQ(copies, 2u);
}

TEST_F(WorkControlSave, EmptyFileIsANewWork) {
    store.Storage().Create(workFile);
    ASSERT_EQ(fs::file_size(WorkPath()), 0u);
    LogCapture log;
    Open();
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.level, LogLevel::Info) << line.text;
        EXPECT_EQ(line.text.find("Frame migration"), std::string::npos) << "nothing was loaded";
    }
    SaveNow();
    const auto saved = ReadWork();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->frameVersion, 1);
    EXPECT_EQ(saved->appVersion, settings.AppVersion());
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(WorkPath().parent_path())) ++files;
    EXPECT_EQ(files, 1u) << "no copy of an empty file";
}

TEST_F(WorkControlSave, UnreadableWorkThatCannotBeKeptIsNeverWritten) {
    WriteBytes(Garbage());
    struct NoCopy final : IWorkFileStore {
        IWorkFileStore& real;
        int saves = 0;
        explicit NoCopy(IWorkFileStore& r) : real(r) {}
        std::optional<WorkData> Load(const std::string& n) override { return real.Load(n); }
        bool Save(const std::string& n, const WorkData& w) override {
            ++saves;
            return real.Save(n, w);
        }
        std::optional<std::string> BackupBeforeMigration(const std::string& n) override {
            return real.BackupBeforeMigration(n);
        }
        std::optional<std::uintmax_t> FileSize(const std::string& n) const override { return real.FileSize(n); }
        std::optional<fs::path> KeepDamagedCopy(const std::string&) override { return std::nullopt; }
    } noCopy(store);
    LogCapture log;
    settings.SetAutosaveTime(1.0f);
    Open(std::string(workFile), &noCopy);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "no copy of it could be kept"));
    control->OnUtmStatus(Origin(34, 500000.0, 5800000.0));
    RunFor(2.5);
    control->SaveProcedure();
    FinishSaves();
    EXPECT_EQ(noCopy.saves, 0);
    EXPECT_EQ(engine::Files::ReadAllBytes(WorkPath()), Garbage());
}

TEST_F(WorkControlSave, AutosaveRunsEveryPeriodFromTheSettings) {
    settings.SetAutosaveTime(10.0f);
    LogCapture log;
    Open();
    RunFor(9.9);
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 0u);
    RunFor(0.2);
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 1u);
    RunFor(10.0);
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 2u);
}

TEST_F(WorkControlSave, UnusableAutosavePeriodFallsBackToTheDefault) {
    settings.SetAutosaveTime(0.0f);
    LogCapture log;
    Open();
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "autosave period"));
    EXPECT_TRUE(eng.timers().HasAny(control));
}

TEST_F(WorkControlSave, NoWorkNameNoLoadNoAutosaveNoSave) {
    settings.SetAutosaveTime(1.0f);
    LogCapture log;
    Open(std::nullopt);
    EXPECT_FALSE(eng.timers().HasAny(control));
    control->OnUtmStatus(Origin(34, 500000.0, 5800000.0));
    EXPECT_EQ(control->GetUtmObject(), (SerializableUtmObject{34, 500000.0, 5800000.0}));
    EXPECT_FALSE(control->isSavingOngoing());
    RunFor(3.0);
    control->SaveProcedure();
    FinishSaves();
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, "Work data"));
}

TEST_F(WorkControlSave, BackendOriginIsAdoptedOnceAndSavedOnTheNextFrame) {
    LogCapture log;
    Open();
    control->OnUtmStatus(Origin(34, 500100.5, 5800200.25));
    control->OnUtmStatus(Origin(35, 1.0, 2.0));
    EXPECT_EQ(control->GetUtmObject(), (SerializableUtmObject{34, 500100.5, 5800200.25}));
    EXPECT_TRUE(control->isSavingOngoing()) << "the quit dialog waits for it";
    Frame();
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 1u);
    ASSERT_TRUE(ReadWork());
    EXPECT_EQ(ReadWork()->utmObject, (SerializableUtmObject{34, 500100.5, 5800200.25}));
    Frames(10);
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 1u);
}

TEST_F(WorkControlSave, AnOriginThatIsNoUtmPointIsRefusedAndTheNextGoodOneAdopted) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::int32_t zone;
        double easting, northing;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {0, 500000.0, 5800000.0, "zone 0, EZero 500000, NZero 5800000"},
        {61, 500000.0, 5800000.0, "zone 61,"},
        {-34, 500000.0, 5800000.0, "zone -34,"},
        {34, nan, 5800000.0, "EZero nan,"},
        {34, 500000.0, inf, "NZero inf"},
        {34, 500000.0, -inf, "NZero -inf"},
    };
    LogCapture log;
    Open();
    for (const Case& c : cases) {
        control->OnUtmStatus(Origin(c.zone, c.easting, c.northing));
        EXPECT_FALSE(control->GetUtmObject()) << c.logged;
        EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, c.logged)) << c.logged;
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "WorkControl: UtmStatus refused, not a frame origin: zone 0, EZero 500000, NZero 5800000"));
    Frames(3);
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 0u) << "nothing refused is saved";

    // A southern origin (negative northing) is a good one.
    control->OnUtmStatus(Origin(34, 260000.0, -3754000.0));
    EXPECT_EQ(control->GetUtmObject(), (SerializableUtmObject{34, 260000.0, -3754000.0}));
    Frame();
    FinishSaves();
    EXPECT_EQ(SavedLines(log), 1u);
}

TEST_F(WorkControlSave, OriginOfTheWorkFileWins) {
    WriteWork(FullWork());
    Open();
    control->OnUtmStatus(Origin(35, 1.0, 2.0));
    EXPECT_EQ(control->GetUtmObject(), FullWork().utmObject);
    EXPECT_FALSE(control->isSavingOngoing());
}

TEST_F(WorkControlSave, OriginSaveWaitsForARunningSaveAndNeverOverlapsIt) {
    ScriptedStore scripted(store);
    scripted.Hold();
    LogCapture log;
    Open(std::string(workFile), &scripted);
    control->SaveProcedure();
    ASSERT_TRUE(scripted.WaitForSaves(1));
    control->OnUtmStatus(Origin(34, 500000.0, 5800000.0));
    Frames(5);
    EXPECT_EQ(scripted.Saves(), 1) << "no second save while one runs";
    EXPECT_TRUE(control->isSavingOngoing());

    scripted.Release();
    FinishSaves();
    ASSERT_EQ(scripted.Saves(), 2);
    EXPECT_FALSE(scripted.Overlapped());
    const auto saved = scripted.Saved();
    EXPECT_FALSE(saved[0].utmObject);
    EXPECT_EQ(saved[1].utmObject, (SerializableUtmObject{34, 500000.0, 5800000.0}));
    EXPECT_FALSE(control->isSavingOngoing());
}

TEST_F(WorkControlSave, RecordIsCollectedWhenTheSaveStarts) {
    ScriptedStore scripted(store);
    scripted.Hold();
    WriteWork(FullWork());
    Open(std::string(workFile), &scripted);
    control->SaveProcedure();
    ASSERT_TRUE(scripted.WaitForSaves(1));
    // The main loop goes on changing what the save thread is writing.
    vehicle->InitDistanceTraveled(1.0f);
    ui.SetMiscDetails(SerializableMiscDetails{7, 7, 7, 7});
    scripted.Release();
    control->WaitForSave();
    EXPECT_EQ(scripted.Saved().at(0).miscDetails, FullWork().miscDetails);
}

TEST_F(WorkControlSave, FailedWriteIsNotReportedAsSavedAndTheNextAutosaveTriesAgain) {
    settings.SetAutosaveTime(5.0f);
    const std::string blocked = "blocked/north";
    // A file where the work's folder should be: the store cannot write.
    std::filesystem::create_directories(store.Storage().DataPath());
    ASSERT_TRUE(engine::Files::WriteDurably(store.Storage().DataPath() / "blocked", std::string_view("x")));
    LogCapture log;
    Open(blocked);
    RunFor(5.1);
    FinishSaves();
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Safe Save failed for: "));
    EXPECT_EQ(log.Count(LogLevel::Info, "Work data saved in file: " + blocked), 0u);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Work data not saved in file: " + blocked));
    EXPECT_FALSE(control->isSavingOngoing()) << "the save ended";

    fs::remove(store.Storage().DataPath() / "blocked");
    RunFor(5.0);
    FinishSaves();
    EXPECT_EQ(log.Count(LogLevel::Info, "Work data saved in file: " + blocked), 1u);
    EXPECT_TRUE(ReadWork(blocked));
}

TEST_F(WorkControlSave, ThrowingSaveIsRetriedThenGivenUpUntilTheNextSave) {
    ScriptedStore scripted(store);
    int failures = 1;
    scripted.beforeSave = [&](int) -> bool {
        if (failures-- > 0) throw std::runtime_error("encoder broke");
        return true;
    };
    LogCapture log;
    Open(std::string(workFile), &scripted);
    SaveNow();
    EXPECT_EQ(log.Count(LogLevel::Warning, "WARNING: Exception while saving: encoder broke"), 1u);
    EXPECT_EQ(SavedLines(log), 1u);

    failures = WorkControl::saveAttempts;
    log.Clear();
    SaveNow();
    EXPECT_EQ(log.Count(LogLevel::Warning, "WARNING: Exception while saving: encoder broke"),
              static_cast<std::size_t>(WorkControl::saveAttempts));
    EXPECT_EQ(SavedLines(log), 0u);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Work data not saved in file: "));
    EXPECT_FALSE(control->isSavingOngoing());
    SaveNow();
    EXPECT_EQ(SavedLines(log), 1u);
}

TEST_F(WorkControlSave, ViewedWorkIsNeverWritten) {
    WriteWork(FullWork());
    const auto bytes = engine::Files::ReadAllBytes(WorkPath());
    const auto time = fs::last_write_time(WorkPath());
    settings.SetArchiveMode(true);
    settings.SetAutosaveTime(1.0f);
    LogCapture log;
    Open();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Work data loaded from: fields/north. Data version: 0.0.9"));
    EXPECT_EQ(vehicle, nullptr);
    EXPECT_FALSE(eng.timers().HasAny(control));
    control->OnUtmStatus(Origin(35, 1.0, 2.0));
    RunFor(3.0);
    control->SaveProcedure();
    FinishSaves();
    control->Stop();
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, "Work data saved"));
    EXPECT_EQ(engine::Files::ReadAllBytes(WorkPath()), bytes);
    EXPECT_EQ(fs::last_write_time(WorkPath()), time);
    EXPECT_EQ(control->GetUtmObject(), FullWork().utmObject);
}

}  // namespace
}  // namespace tarvisk::testing
