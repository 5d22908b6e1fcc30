// A fixed ring of button and program requests from any thread to the audio
// thread, which takes each one whole.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vortan {

// Many threads may post; only the audio thread takes. Nothing allocates,
// locks or waits: post fails when the ring is full, take when it is empty.
// Each cell carries a sequence number (the bounded-queue scheme of per-cell
// sequences): a cell is free for the producer that claims position p when
// its sequence is p, and holds a request for the consumer when it is p + 1.
// The request word is written before the release store of the sequence and
// read after the acquire load of it, so it never races.
template <int32_t Capacity>
class DemoRequestQueue {
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    DemoRequestQueue() {
        for (uint32_t i = 0; i < kCells; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    DemoRequestQueue(const DemoRequestQueue&) = delete;
    DemoRequestQueue& operator=(const DemoRequestQueue&) = delete;

    // Any thread. False when Capacity requests are already waiting.
    bool post(uint32_t request) {
        uint32_t position = enqueuePosition_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & kMask];
            const uint32_t sequence = cell.sequence.load(std::memory_order_acquire);
            const int32_t lead = static_cast<int32_t>(sequence - position);
            if (lead == 0) {
                if (enqueuePosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.request = request;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lead < 0) {
                return false;
            } else {
                position = enqueuePosition_.load(std::memory_order_relaxed);
            }
        }
    }

    // Audio thread only. Takes the oldest request that is completely posted.
    bool take(uint32_t& request) {
        Cell& cell = cells_[dequeuePosition_ & kMask];
        const uint32_t sequence = cell.sequence.load(std::memory_order_acquire);
        if (sequence != dequeuePosition_ + 1) return false;
        request = cell.request;
        cell.sequence.store(dequeuePosition_ + kCells, std::memory_order_release);
        ++dequeuePosition_;
        return true;
    }

    // Audio thread only. Whether take() would find a request now.
    bool waiting() const {
        return cells_[dequeuePosition_ & kMask].sequence.load(std::memory_order_acquire) == dequeuePosition_ + 1;
    }

private:
    static constexpr uint32_t kCells = static_cast<uint32_t>(Capacity);
    static constexpr uint32_t kMask = kCells - 1;

    struct Cell {
        std::atomic<uint32_t> sequence{0};
        uint32_t request = 0;
    };

    std::array<Cell, kCells> cells_{};
    std::atomic<uint32_t> enqueuePosition_{0};
    uint32_t dequeuePosition_ = 0;
};

}  // namespace vortan
