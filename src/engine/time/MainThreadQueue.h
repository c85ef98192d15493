#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace tarvisk::engine {

// Work handed from other threads to the main loop.
class MainThreadQueue {
public:
    // Any thread. An empty function is refused with std::invalid_argument.
    void Post(std::function<void()> work);

    // Main loop only. Runs, in posting order, what was posted before the call; work posted while it
    // runs waits for the next Drain. If an item throws, the items after it stay queued, ahead of
    // newer ones, and the exception reaches the caller. Returns the number of items run.
    std::size_t Drain();

    std::size_t Pending() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> items;
};

} // namespace tarvisk::engine
