#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/jobs/JobHandle.h"

namespace tarvisk::engine {

class JobSystem;

// One scheduled parallel-for. The counters are guarded by the owning system's lock.
struct JobState {
    JobSystem* system = nullptr;
    std::function<void(int, int)> body;
    int count = 0;
    int chunk = 1;
    int next = 0;        // first index not yet handed out
    int unfinished = 0;  // indices not yet run
    int pendingDependencies = 0;
    std::vector<std::shared_ptr<JobState>> dependents;
    std::exception_ptr error;
    std::atomic<bool> done{false};
};

// A fixed pool of worker threads running parallel-for jobs in chunks. Jobs may depend on one other
// job; a dependent job starts only when that one has finished.
class JobSystem {
public:
    // workerThreads < 0: hardware threads − 1, at least 1. 0: no workers, jobs run on the thread that
    // waits for them (only for callers that always wait, such as benchmarks and tests).
    explicit JobSystem(int workerThreads = -1);
    // Runs every scheduled job to its end, then stops the workers.
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    int workerCount() const { return static_cast<int>(workers_.size()); }

    // Runs body(begin, end) over [0, count) in chunks of at least minPerJob indices, on the workers,
    // once dependsOn has completed. A chunk that throws ends early; Complete rethrows the first error.
    JobHandle ScheduleParallelFor(int count, int minPerJob, std::function<void(int, int)> body,
                                  JobHandle dependsOn = {});

private:
    friend class JobHandle;

    void WorkerLoop();
    // Claims one chunk of the first ready job and runs it with the lock released; false when no job is ready.
    bool RunOneChunk(std::unique_lock<std::mutex>& lock);
    void MakeReady(const std::shared_ptr<JobState>& job);
    void Finish(JobState& job);
    void Wait(JobState& job);

    std::mutex mutex_;
    std::condition_variable workReady_;  // workers sleep here
    std::condition_variable jobDone_;    // waiting threads sleep here; raised whenever a job finishes
    std::deque<std::shared_ptr<JobState>> ready_;
    std::vector<std::thread> workers_;
    int liveJobs_ = 0;
    bool stopping_ = false;
};

}  // namespace tarvisk::engine
