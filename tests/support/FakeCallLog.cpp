#include "support/FakeCallLog.h"

#include <algorithm>

namespace tarvisk::testing {

void FakeCallLog::Record(std::string_view name) {
    std::lock_guard lock(mutex);
    names.emplace_back(name);
}

std::vector<std::string> FakeCallLog::Names() const {
    std::lock_guard lock(mutex);
    return names;
}

std::size_t FakeCallLog::Count(std::string_view name) const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

std::size_t FakeCallLog::Size() const {
    std::lock_guard lock(mutex);
    return names.size();
}

void FakeCallLog::Clear() {
    std::lock_guard lock(mutex);
    names.clear();
}

}  // namespace tarvisk::testing
