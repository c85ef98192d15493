#include "engine/time/MainThreadQueue.h"

#include <iterator>
#include <stdexcept>

namespace tarvisk::engine {

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) throw std::invalid_argument("MainThreadQueue::Post: nothing to run");
    std::lock_guard lock(mutex);
    items.push_back(std::move(work));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(items);
    }
    std::size_t run = 0;
    try {
        for (; run < batch.size(); ++run) batch[run]();
    } catch (...) {
        std::lock_guard lock(mutex);
        items.insert(items.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(run) + 1),
                     std::make_move_iterator(batch.end()));
        throw;
    }
    return run;
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex);
    return items.size();
}

} // namespace tarvisk::engine
