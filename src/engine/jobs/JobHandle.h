#pragma once

#include <memory>

namespace tarvisk::engine {

struct JobState;

// Refers to a scheduled job. Copies share the job; a default handle refers to none and counts as
// complete. Whatever a job writes may be read once Complete has returned (or IsCompleted is true).
class JobHandle {
public:
    JobHandle() = default;

    // Waits until the job and everything it depends on have run. The waiting thread runs pending work
    // meanwhile, so a wait never deadlocks, even with no free worker. Rethrows what a job body threw.
    void Complete() const;
    bool IsCompleted() const;

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<JobState> state) : state_(std::move(state)) {}

    std::shared_ptr<JobState> state_;
};

}  // namespace tarvisk::engine
