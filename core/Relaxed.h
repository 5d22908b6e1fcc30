// A number that several threads may read and write whole, without a lock.
#pragma once

#include <atomic>

namespace vortan {

// Wraps std::atomic<T> with relaxed ordering and value semantics, so records
// that the host thread edits while the audio thread or another host thread
// reads them are free of data races and can still be copied whole. A copy is
// field by field, not one atomic snapshot: multi-value hand-overs use their own
// protocol (see the plug-in object, plugin/TarvexVst.h).
template <typename T>
class Relaxed {
public:
    Relaxed() = default;
    Relaxed(T v) : value_(v) {}  // NOLINT: implicit by design, it stands for a T
    Relaxed(const Relaxed& other) : value_(other.load()) {}
    Relaxed& operator=(const Relaxed& other) {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v) {
        store(v);
        return *this;
    }
    operator T() const { return load(); }  // NOLINT: implicit by design

    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T v) { value_.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value_{};
    static_assert(std::atomic<T>::is_always_lock_free, "shared values must be lock-free");
};

}  // namespace vortan
