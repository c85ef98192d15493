#include "engine/jobs/JobSystem.h"

#include <algorithm>

namespace tarvisk::engine {

JobSystem::JobSystem(int workerThreads) {
    if (workerThreads < 0) workerThreads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    workers_.reserve(static_cast<std::size_t>(workerThreads));
    for (int i = 0; i < workerThreads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

JobSystem::~JobSystem() {
    std::unique_lock lock(mutex_);
    // Handles may outlive the system: every job must be done before it goes.
    while (liveJobs_ > 0)
        if (!RunOneChunk(lock)) jobDone_.wait(lock);
    stopping_ = true;
    workReady_.notify_all();
    lock.unlock();
    for (std::thread& t : workers_) t.join();
}

JobHandle JobSystem::ScheduleParallelFor(int count, int minPerJob, std::function<void(int, int)> body,
                                         JobHandle dependsOn) {
    auto job = std::make_shared<JobState>();
    job->system = this;
    job->body = std::move(body);
    job->count = std::max(0, count);
    job->unfinished = job->count;
    // Enough chunks to balance the threads, few enough that the lock is not the bottleneck. A worker
    // that wakes late finds the waiting thread well into the job: small chunks let it still take half.
    int threads = workerCount() + 1;
    int balanced = (job->count + threads * 16 - 1) / (threads * 16);
    job->chunk = std::max({1, minPerJob, balanced});

    const std::shared_ptr<JobState>& dep = dependsOn.state_;
    // A job of another system cannot signal this one: wait for it here.
    if (dep && dep->system != this) dependsOn.Complete();

    std::lock_guard lock(mutex_);
    ++liveJobs_;
    if (dep && dep->system == this && !dep->done.load(std::memory_order_relaxed)) {
        job->pendingDependencies = 1;
        dep->dependents.push_back(job);
    } else {
        MakeReady(job);
    }
    return JobHandle(job);
}

void JobSystem::MakeReady(const std::shared_ptr<JobState>& job) {
    if (job->count == 0) {
        Finish(*job);
        return;
    }
    ready_.push_back(job);
    // Wake as many workers as there are chunks, not all of them for every small job.
    int chunks = (job->count + job->chunk - 1) / job->chunk;
    if (chunks >= workerCount()) {
        workReady_.notify_all();
    } else {
        for (int i = 0; i < chunks; ++i) workReady_.notify_one();
    }
    if (workers_.empty()) jobDone_.notify_all();
}

void JobSystem::Finish(JobState& job) {
    job.body = nullptr;  // drops what the body captured (snapshots, buffers) as soon as possible
    job.done.store(true, std::memory_order_release);
    --liveJobs_;
    std::vector<std::shared_ptr<JobState>> dependents = std::move(job.dependents);
    job.dependents.clear();
    for (const auto& d : dependents)
        if (--d->pendingDependencies == 0) MakeReady(d);
    // Also wakes waiters whose job has just become ready to run, so they can help with it.
    jobDone_.notify_all();
}

bool JobSystem::RunOneChunk(std::unique_lock<std::mutex>& lock) {
    if (ready_.empty()) return false;
    std::shared_ptr<JobState> job = ready_.front();
    int begin = job->next;
    int end = std::min(job->count, begin + job->chunk);
    job->next = end;
    if (end >= job->count) ready_.pop_front();

    lock.unlock();
    std::exception_ptr error;
    try {
        job->body(begin, end);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();

    if (error && !job->error) job->error = error;
    job->unfinished -= end - begin;
    if (job->unfinished == 0) Finish(*job);
    return true;
}

void JobSystem::WorkerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (RunOneChunk(lock)) continue;
        if (stopping_) return;
        workReady_.wait(lock);
    }
}

void JobSystem::Wait(JobState& job) {
    std::unique_lock lock(mutex_);
    while (!job.done.load(std::memory_order_relaxed))
        if (!RunOneChunk(lock)) jobDone_.wait(lock);
}

}  // namespace tarvisk::engine
