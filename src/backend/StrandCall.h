#pragma once

#include <asio.hpp>

#include <exception>
#include <future>
#include <utility>

namespace tarvisk {

// Runs `work` on `strand` and returns once it has run, so that a caller on the main loop sees its
// effect (a closed socket, the events it reported) before going on. Runs it inline when already on
// the strand. The strand's io_context must be running.
template <class Strand, class Work>
void RunOnStrandAndWait(const Strand& strand, Work&& work) {
    if (strand.running_in_this_thread()) {
        work();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    asio::post(strand, [&work, &done] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

} // namespace tarvisk
