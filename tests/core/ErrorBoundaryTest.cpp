/*
 * Checks the two wrappers that run a piece of work and turn whatever it throws into a reported
 * error. Guarded answers whether the work ended, GuardedValue gives its value or nothing, and both
 * report through the Ui's error list without opening a message box.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/ErrorBoundary.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

using test::FakeUi;

TEST(ErrorBoundary, WorkThatEndsReportsNothing) {
    FakeUi ui;
    int runs = 0;
    EXPECT_TRUE(Guarded(ui, [&] { ++runs; }));
    EXPECT_EQ(GuardedValue(ui, [] { return 7; }), 7);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(ErrorBoundary, AThrowIsReportedOnceAndStopsTheWork) {
    struct Case {
        const char* name;
        void (*work)();
        std::string report;
    };
    // Lambdas without captures convert to plain function pointers, so the cases can share one
    // table. Throwing an int stands for exceptions that carry no text.
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"no text", [] { throw 42; }, "Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUi ui;
        bool reachedEnd = false;
        EXPECT_FALSE(Guarded(ui, [&] {
            c.work();
            reachedEnd = true;
        }));
        EXPECT_FALSE(reachedEnd);
        EXPECT_FALSE(GuardedValue(ui, [&] {
                         c.work();
                         return std::string("value");
                     }).has_value());
        // Two entries because the work ran twice, once under each wrapper.
        EXPECT_EQ(ui.errors, (std::vector<std::string>{c.report, c.report}));
        EXPECT_TRUE(ui.boxes.empty());
    }
}

TEST(ErrorBoundary, TheCallerNamesAThrowWithoutText) {
    FakeUi ui;
    EXPECT_FALSE(Guarded(
        ui, [] { throw 1; }, "Unknown error in a scheduled task"));
    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and give GuardedValue no value type.
    EXPECT_FALSE(GuardedValue(
        ui, []() -> bool { throw 1; }, "Unknown error while handling the weather download"));
    EXPECT_EQ(ui.errors, (std::vector<std::string>{"Unknown error in a scheduled task",
                                                   "Unknown error while handling the weather download"}));
}

} // namespace
} // namespace nimbrel
