#pragma once

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

namespace tarvisk::engine {

// One computation at a time on a thread of its own. The worker builds its result alone and the main loop
// takes it over whole once it is done, so nothing the worker writes is read while it runs. Start, Running,
// Collect and Wait belong to one thread (the main loop).
template <class Result>
class WorkerTask {
public:
    WorkerTask() = default;
    WorkerTask(const WorkerTask&) = delete;
    WorkerTask& operator=(const WorkerTask&) = delete;
    ~WorkerTask() { Wait(); }

    // Runs `work` (a callable giving a Result) on the worker; a computation still running is waited for
    // first and its result dropped.
    template <class Work>
    void Start(Work&& work) {
        Wait();
        running = true;
        done.store(false, std::memory_order_relaxed);
        thread = std::thread([this, work = std::forward<Work>(work)]() mutable {
            result = work();
            done.store(true, std::memory_order_release);
        });
    }

    // True from Start until the result is collected or dropped.
    bool Running() const { return running; }

    // The result of a finished computation, taken whole; none while it runs (unless `wait`, which waits
    // for it) or when nothing was started.
    std::optional<Result> Collect(bool wait) {
        if (!running) return std::nullopt;
        if (!wait && !done.load(std::memory_order_acquire)) return std::nullopt;
        thread.join();
        running = false;
        return std::exchange(result, Result{});
    }

    // Waits for a running computation and drops its result.
    void Wait() {
        if (thread.joinable()) thread.join();
        running = false;
        result = Result{};
    }

private:
    std::thread thread;
    std::atomic<bool> done{false};
    bool running = false;
    Result result{};
};

} // namespace tarvisk::engine
