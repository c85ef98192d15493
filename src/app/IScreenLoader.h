#pragma once

#include <memory>
#include <string>

namespace tarvisk {

// One screen load in progress, polled on the main loop.
class IScreenLoading {
public:
    virtual ~IScreenLoading() = default;

    // 0 … 1.
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
};

// Loads the app's screens by name ("EntryScene", "MainScene", "SettingsScene"): the front end takes the
// shown screen down and builds the named one, at once or over several frames. It leaves the progress
// circle (its scene node and its control under "Canvas") alone; the app controller removes it. Main loop.
class IScreenLoader {
public:
    virtual ~IScreenLoader() = default;

    // Never null.
    virtual std::shared_ptr<IScreenLoading> StartLoading(const std::string& name) = 0;
    // The screen shown now (the one being left while a load runs); empty before the first.
    virtual std::string CurrentScreen() const = 0;
};

}  // namespace tarvisk
