#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::testing {

// The operation names a fake was called with, in call order. Safe to use from several threads.
class FakeCallLog {
public:
    void Record(std::string_view name);
    std::vector<std::string> Names() const;
    std::size_t Count(std::string_view name) const;
    std::size_t Size() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<std::string> names;
};

}  // namespace tarvisk::testing
