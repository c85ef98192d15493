#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarvisk::engine {

// Identifies one registration; ids are unique across all lists, so a handle never removes
// another list's listener by accident.
struct ListenerHandle {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    friend bool operator==(ListenerHandle a, ListenerHandle b) { return a.id == b.id; }
};

// Callbacks of a control. A listener may add or remove listeners, or destroy the control that owns
// the list, while the list is being invoked: Invoke walks a snapshot and skips entries removed meanwhile;
// listeners added during a call are first called by the next Invoke.
template <class... Args>
class ListenerList {
public:
    using Function = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() { RemoveAllListeners(); }

    ListenerHandle AddListener(Function fn) {
        auto entry = std::make_shared<Entry>();
        entry->id = NextId();
        entry->fn = std::move(fn);
        entries_.push_back(entry);
        return ListenerHandle{entry->id};
    }

    // False when the handle is not (or no longer) registered here.
    bool RemoveListener(ListenerHandle handle) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == handle.id) {
                (*it)->removed = true;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    int ListenerCount() const { return static_cast<int>(entries_.size()); }

    // Does not touch the list after a listener has run, so the owner may be gone by the next call.
    void Invoke(Args... args) {
        if (entries_.empty()) return;
        std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (auto& e : snapshot) {
            if (!e->removed) e->fn(args...);
        }
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        Function fn;
        bool removed = false;
    };

    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace tarvisk::engine
