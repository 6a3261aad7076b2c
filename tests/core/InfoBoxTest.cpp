/*
 * Checks the notice box that a user can switch off for good, with one stored number for each kind
 * of notice. ShowInfoBox looks that number up, shows the box unless it is switched off or another
 * box is open, and remembers a ticked box by storing 1. AfterInfoBoxCloses holds back work until
 * the open box is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/InfoBox.h"
#include "tests/TestSupport.h"

namespace nimbrel::test {
namespace {

// Only a number other than zero keeps the box away. A text "1" is of the wrong kind and counts as
// no value at all.
TEST(InfoBoxTest, StoredValueDecidesWhetherTheBoxComesUp) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> dword;
        const char* text; // stored as a string value instead
        bool shown;
    };
    const Case cases[] = {
        {"missing", std::nullopt, nullptr, true},
        {"zero", 0, nullptr, true},
        {"one", 1, nullptr, false},
        {"other", -7, nullptr, false},
        {"string kind", std::nullopt, "1", true},
    };
    for (const Case& c : cases) {
        CoreHarness h;
        // The key exists in each case, so "missing" means a missing value and not a missing key.
        h.store.CreateKey(kSettingsKey);
        if (c.dword)
            h.store.WriteDWord(kSettingsKey, "ShowSigCreated", *c.dword);
        if (c.text)
            h.store.WriteString(kSettingsKey, "ShowSigCreated", c.text);
        EXPECT_EQ(ShowInfoBox(h.ctx, "New Sig Created!", "ShowSigCreated"), c.shown) << c.name;
        EXPECT_EQ(h.ui.notices.size(), c.shown ? 1u : 0u) << c.name;
    }
}

// What must follow an open box runs once it closes, in the order asked;
// with no box open, at once.
TEST(InfoBoxTest, AfterInfoBoxClosesWaitsForTheOpenBox) {
    CoreHarness h;
    std::vector<std::string> ran;
    AfterInfoBoxCloses([&] { ran.push_back("none open"); });
    EXPECT_EQ(ran, std::vector<std::string>{"none open"});
    // This hook runs while the box is up, so both calls inside must wait; the line they precede is
    // still recorded before them.
    h.ui.whileOpen = [&] {
        AfterInfoBoxCloses([&] { ran.push_back("first"); });
        AfterInfoBoxCloses([&] { ran.push_back("second"); });
        ran.push_back("box still open");
    };
    ShowInfoBox(h.ctx, "New Sig Created!", "ShowSigCreated");
    EXPECT_EQ(ran, (std::vector<std::string>{"none open", "box still open", "first", "second"}));
}

TEST(InfoBoxTest, TickedOkIsRememberedPerValueAndUntickedIsNot) {
    CoreHarness h;
    h.ui.SetNextNoticeTicked(false);
    ShowInfoBox(h.ctx, "New Sig Created!", "ShowSigCreated");
    EXPECT_FALSE(h.store.ValueExists(kSettingsKey, "ShowSigCreated"));

    h.ui.SetNextNoticeTicked(true);
    ShowInfoBox(h.ctx, "New Sig Created!", "ShowSigCreated");
    EXPECT_EQ(h.store.ReadDWord(kSettingsKey, "ShowSigCreated"), 1);

    EXPECT_FALSE(ShowInfoBox(h.ctx, "New Sig Created!", "ShowSigCreated"));
    EXPECT_TRUE(ShowInfoBox(h.ctx, "Sig Copied to Clipboard ..", "ShowSigCopied"));
    // Two boxes for the first notice and one for the other. The call in between was answered by
    // the stored 1 and opened nothing.
    EXPECT_EQ(h.ui.notices.size(), 3u);
}

// A Ui whose box, while open, lets another part of the program ask for a box.
class ReentrantUi final : public Ui {
  public:
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        return MsgAnswer::Ok;
    }
    bool NoticeBox(const std::string&, const std::string& text) override {
        shown.push_back(text);
        if (whileOpen)
            std::exchange(whileOpen, nullptr)();
        return false;
    }
    void ReportError(const std::string&) override {}

    std::vector<std::string> shown;
    std::function<void()> whileOpen;
};

TEST(InfoBoxTest, NoSecondBoxWhileOneIsOpen) {
    CoreHarness h;
    ReentrantUi ui;
    // Shares the stores and fakes of the harness; only the Ui is replaced.
    AppContext ctx(Ports{h.store, h.clock, ui, h.autostart, h.view, h.system});
    // Starts as true, so the false checked below also proves that the hook ran.
    bool innerShown = true;
    ui.whileOpen = [&] { innerShown = ShowInfoBox(ctx, "Sig Copied to Clipboard ..", "ShowSigCopied"); };
    EXPECT_TRUE(ShowInfoBox(ctx, "New Sig Created!", "ShowSigCreated"));
    EXPECT_FALSE(innerShown);
    // The refused request left nothing behind: the same notice comes up once the first box has
    // closed.
    EXPECT_TRUE(ShowInfoBox(ctx, "Sig Copied to Clipboard ..", "ShowSigCopied"));
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"New Sig Created!", "Sig Copied to Clipboard .."}));
}

} // namespace
} // namespace nimbrel::test
