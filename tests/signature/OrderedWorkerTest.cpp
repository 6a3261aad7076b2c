#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "signature/OrderedWorker.h"

namespace nimbrel {
namespace {

TEST(OrderedWorker, GivesEveryResultInOrder) {
    for (const std::size_t count : {0, 1, 5, 1000}) {
        OrderedWorker<std::string> worker(
            count, [](std::size_t i) { return std::to_string(i * i); }, 4);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(worker.Next(), std::to_string(i * i));
        EXPECT_EQ(worker.Next(), std::nullopt);
    }
}

// The worker runs at most `ahead` results in front of the caller, however
// slow the caller is.
TEST(OrderedWorker, WorksOnlyALittleAhead) {
    std::atomic<std::size_t> started{0};
    OrderedWorker<std::size_t> worker(
        100,
        [&](std::size_t i) {
            ++started;
            return i;
        },
        3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Three wait in the queue; a fourth may be done and waiting for room.
    EXPECT_LE(started.load(), 4u);
    EXPECT_EQ(worker.Next(), 0u);
    EXPECT_EQ(worker.Next(), 1u);
}

TEST(OrderedWorker, ThrowsWhatTheWorkThrewInItsPlace) {
    OrderedWorker<int> worker(10, [](std::size_t i) -> int {
        if (i == 2)
            throw std::runtime_error("third failed");
        return static_cast<int>(i);
    });
    EXPECT_EQ(worker.Next(), 0);
    EXPECT_EQ(worker.Next(), 1);
    EXPECT_THROW(worker.Next(), std::runtime_error);
    EXPECT_EQ(worker.Next(), std::nullopt);
}

// A caller that stops early (an error of its own) does not wait for the rest.
TEST(OrderedWorker, EndsWithoutTakingEverything) {
    std::atomic<std::size_t> done{0};
    {
        OrderedWorker<int> worker(
            1'000'000,
            [&](std::size_t) {
                ++done;
                return 1;
            },
            8);
        EXPECT_EQ(worker.Next(), 1);
    }
    EXPECT_LT(done.load(), 100u);
}

} // namespace
} // namespace nimbrel
