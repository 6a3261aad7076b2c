#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace nimbrel {

// Computes `work(0)`, `work(1)`, ... `work(count - 1)` on a thread of its
// own while the caller takes the results in order with Next: the caller's
// own work on each result (writing a file, say) overlaps the computing of
// the next ones. At most `ahead` results wait, so memory stays bounded
// however many there are. `work` must touch nothing the caller changes
// meanwhile; what it throws reaches the caller from Next, in its place.
template <typename Result> class OrderedWorker {
  public:
    OrderedWorker(std::size_t count, std::function<Result(std::size_t)> work, std::size_t ahead = 32)
        : m_count(count), m_ahead(ahead), m_work(std::move(work)), m_thread([this] { Run(); }) {}

    ~OrderedWorker() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    // The next result, or nothing once all have been taken.
    std::optional<Result> Next() {
        if (m_taken == m_count)
            return std::nullopt;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        Slot next = std::move(m_ready.front());
        m_ready.pop_front();
        const bool workerWaits = m_ready.size() + 1 == m_ahead;
        lock.unlock();
        if (workerWaits)
            m_changed.notify_all();
        ++m_taken;
        if (next.Error) {
            m_taken = m_count; // the worker stopped there
            std::rethrow_exception(next.Error);
        }
        return std::move(next.Value);
    }

  private:
    struct Slot {
        std::optional<Result> Value;
        std::exception_ptr Error;
    };

    void Run() {
        for (std::size_t i = 0; i < m_count; ++i) {
            Slot slot;
            try {
                slot.Value.emplace(m_work(i));
            } catch (...) {
                slot.Error = std::current_exception();
            }
            const bool failed = slot.Error != nullptr;
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < m_ahead; });
            if (m_stopping)
                return;
            m_ready.push_back(std::move(slot));
            const bool callerWaits = m_ready.size() == 1;
            lock.unlock();
            if (callerWaits)
                m_changed.notify_all();
            if (failed)
                return;
        }
    }

    const std::size_t m_count;
    const std::size_t m_ahead;
    std::function<Result(std::size_t)> m_work;
    std::size_t m_taken = 0; // the caller's thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Slot> m_ready;
    bool m_stopping = false;
    std::thread m_thread; // last: started once everything above is ready
};

} // namespace nimbrel
