#pragma once

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "storage/panels/FileList.h"
#include "storage/WorkStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvisk::testing {

// The work dialogs on a test clock, over a work store in a folder of its own.
class DialogFixture : public ::testing::Test {
protected:
    static constexpr double frameStep = 1.0 / 30.0;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        // The loop's first frame starts its time, as on a screen that is up.
        eng.RunFrame();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    template <class T, class... Args>
    T& AddDialog(Args&&... args) {
        return eng.scene().CreateNode(T::rootName).template AddComponent<T>(std::forward<Args>(args)...);
    }

    // An empty work file, last written `ageHours` ago (a larger age lists it further down).
    void MakeWork(const std::string& subPath, int ageHours = 0) {
        store.Create(subPath);
        std::filesystem::last_write_time(store.WorkFilePath(subPath),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(ageHours));
    }
    void MakeFolder(const std::string& subPath) { store.CreateDirectory(subPath); }

    void Frame() {
        clock.Advance(frameStep);
        eng.RunFrame();
    }
    void RunFor(double seconds) {
        const double end = clock.Now() + seconds;
        while (clock.Now() < end - 1e-9) Frame();
    }

    bool Press(const std::string& path) { return eng.controls().Get<engine::Button>(path).Press(); }
    bool Type(const std::string& path, const std::string& text) {
        return eng.controls().Get<engine::InputField>(path).Type(text);
    }
    bool Shown(const std::string& path) { return eng.controls().Get(path).IsVisibleInHierarchy(); }
    const std::string& TextOf(const std::string& path) { return eng.controls().Get<engine::Text>(path).text(); }

    static std::vector<std::string> SubPaths(const FileList& list, bool shownOnly = false) {
        std::vector<std::string> out;
        for (const auto& item : list.itemsList)
            if (!shownOnly || item->IsShown()) out.push_back(item->subPath);
        return out;
    }
    static std::string Selected(const FileList& list) {
        const FileItem* item = list.SelectedItem();
        return item ? item->subPath : "<none>";
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::TempDirectory folder{"tarvisk-dialogs-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    WorkStorage store{data};
    // Goes first, so the dialogs leave while what they point to is still there.
    engine::Engine eng{clock, 1};
    engine::Panel& canvas = eng.controls().root();
};

} // namespace tarvisk::testing
