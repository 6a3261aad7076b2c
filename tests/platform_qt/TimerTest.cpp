/*
 * Tests QtTimer against real time. Its ticks arrive through the Qt event loop, so each test sets
 * an interval, starts the timer and then runs the loop with WaitUntil or RunEventsFor. The fixture
 * logs TickCount at each tick.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <vector>

#include "platform/qt/QtTimer.h"
#include "tests/platform_qt/QtTestApp.h"

namespace nimbrel::test {
namespace {

using std::chrono::milliseconds;

class QtTimerTest : public ::testing::Test {
  protected:
    QtTimerTest() {
        EnsureQtApp();
        // The count is logged before onTick runs, so inside onTick the size of counts already
        // includes the current tick.
        timer.SetOnTick([this] {
            counts.push_back(timer.TickCount());
            onTick();
        });
    }

    QtTimer timer;
    std::vector<std::uint32_t> counts;
    std::function<void()> onTick = [] {};
};

TEST_F(QtTimerTest, CountIsRaisedBeforeEachTickAndResetStartsItAgain) {
    timer.SetInterval(20);
    timer.SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return counts.size() == 3; }));
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 2, 3}));
    timer.Reset();
    ASSERT_TRUE(WaitUntil([&] { return counts.size() == 4; }));
    EXPECT_EQ(counts.back(), 1u);
}

TEST_F(QtTimerTest, InactiveTimerKeepsItsElapsedPartAndCount) {
    timer.SetInterval(400);
    timer.SetActive(true);
    // About 300 of the 400 ms pass here, so some 100 ms should remain after the pause.
    RunEventsFor(milliseconds(300));
    timer.SetActive(false);
    RunEventsFor(milliseconds(600));
    EXPECT_TRUE(counts.empty()) << "no tick while inactive";

    QElapsedTimer sinceResume;
    sinceResume.start();
    timer.SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return !counts.empty(); }));
    EXPECT_LT(sinceResume.elapsed(), 400) << "only the rest of the interval was left";
    EXPECT_EQ(timer.TickCount(), 1u);
}

TEST_F(QtTimerTest, ResetDropsTheElapsedPart) {
    timer.SetInterval(300);
    timer.SetActive(true);
    RunEventsFor(milliseconds(200));
    QElapsedTimer sinceReset;
    sinceReset.start();
    timer.Reset();
    ASSERT_TRUE(WaitUntil([&] { return !counts.empty(); }));
    // Had the 200 ms before the reset counted, the tick would come after about 100 ms. The 5 ms
    // below the interval allow for timer rounding.
    EXPECT_GE(sinceReset.elapsed(), 295);
}

TEST_F(QtTimerTest, HandlerThatStopsItsTimerGetsNoSecondTickWhileItWaits) {
    timer.SetInterval(20);
    int nested = 0;
    int depth = 0;
    onTick = [&] {
        timer.SetActive(false);
        ++depth;
        nested = std::max(nested, depth);
        // Only the first tick waits, for longer than seven intervals, which gives a wrongly
        // running timer time to tick again and raise depth to 2.
        if (counts.size() == 1)
            RunEventsFor(milliseconds(150)); // a modal box
        --depth;
        timer.SetActive(true);
    };
    timer.SetActive(true);
    ASSERT_TRUE(WaitUntil([&] { return counts.size() == 3; }));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(QtTimerTest, IntervalZeroNeverTicks) {
    timer.SetInterval(0);
    timer.SetActive(true);
    RunEventsFor(milliseconds(100));
    EXPECT_TRUE(counts.empty());
    EXPECT_TRUE(timer.Active());
}

} // namespace
} // namespace nimbrel::test
