#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tarvisk::engine::nrbf_detail {

// Ids come from the stream: mix them with a seed of this run so that no stream can pick ids that all
// land in one bucket and make every lookup slow.
struct IdHash {
    std::size_t operator()(std::int32_t id) const {
        static const std::uint64_t seed =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            reinterpret_cast<std::uintptr_t>(&seed);
        std::uint64_t z = static_cast<std::uint32_t>(id) + seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(z ^ (z >> 31));
    }
};

template <class T>
using IdMap = std::unordered_map<std::int32_t, T, IdHash>;

// Whether a table slot holds a value: a null value or a zero (pointer, offset) marks a free one.
template <class T>
bool Present(const T& value) {
    if constexpr (requires { value.IsNull(); }) return !value.IsNull();
    else return value != T{};
}

// Ids to values. Writers count ids up from 1 (and structs' down from -1), so ids near zero go to
// plain arrays, as long as those stay within `kDenseBytes` bytes per entry on each side; any other id
// goes to a map. Values that are not Present mark free slots.
template <class T, std::size_t kDenseBytes = 64>
class IdTable {
public:
    // False when the id is taken.
    bool Insert(std::int32_t id, T value) {
        std::vector<T>& dense = id >= 0 ? positive : negative;
        std::size_t key = Key(id);
        std::size_t bound = (count + 1024) * std::max<std::size_t>(1, kDenseBytes / sizeof(T));
        if (key >= dense.size() && key < bound) dense.resize(std::min(std::max(key + 1, 2 * dense.size()), bound));
        if (key < dense.size()) {
            if (Present(dense[key]) || (!sparse.empty() && sparse.count(id))) return false;
            dense[key] = std::move(value);
        } else if (!sparse.emplace(id, std::move(value)).second) {
            return false;
        }
        ++count;
        return true;
    }

    const T* Find(std::int32_t id) const {
        const std::vector<T>& dense = id >= 0 ? positive : negative;
        std::size_t key = Key(id);
        if (key < dense.size() && Present(dense[key])) return &dense[key];
        auto it = sparse.find(id);
        return it == sparse.end() ? nullptr : &it->second;
    }

    template <class F>
    void ForEach(F&& visit) {
        for (T& value : positive)
            if (Present(value)) visit(value);
        for (T& value : negative)
            if (Present(value)) visit(value);
        for (auto& [id, value] : sparse) visit(value);
    }

private:
    static std::size_t Key(std::int32_t id) {
        return id >= 0 ? static_cast<std::size_t>(id) : static_cast<std::size_t>(-static_cast<std::int64_t>(id));
    }

    std::vector<T> positive;
    std::vector<T> negative;
    IdMap<T> sparse;
    std::size_t count = 0;
};

} // namespace tarvisk::engine::nrbf_detail
