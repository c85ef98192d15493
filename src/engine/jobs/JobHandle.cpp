#include "engine/jobs/JobHandle.h"

#include "engine/jobs/JobSystem.h"

namespace tarvisk::engine {

void JobHandle::Complete() const {
    if (!state_) return;
    if (!state_->done.load(std::memory_order_acquire)) state_->system->Wait(*state_);
    if (state_->error) std::rethrow_exception(state_->error);
}

bool JobHandle::IsCompleted() const { return !state_ || state_->done.load(std::memory_order_acquire); }

}  // namespace tarvisk::engine
