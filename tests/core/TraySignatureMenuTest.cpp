/*
 * Checks how the stored catalogue becomes menu items and what a click on one of them changes. A
 * test fills the catalogue and usually sets Sig_File, then Rebuild turns both into sorted items,
 * and Click looks an item up by caption and hands its index to TraySigClick. Sig_File has to be
 * set before Rebuild, because the checks are worked out there. A click shows in the setting in
 * memory, the stored value, the menu's checks, the request flag and the count of starts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ActiveTemplate.h"
#include "core/Data.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// GoogleTest builds a new fixture for each test, so the store, the menu and the count never carry
// over from one test to the next.
class TrayMenu : public ::testing::Test {
  protected:
    // Catalogue values in the given order: file name, display name.
    void SetCatalogue(const Pairs& values) {
        // The write order matters to the tests with equal display names, where the first value
        // gives the caption or the last one gives the file.
        for (const auto& [file, display] : values)
            h.store.WriteString(kCatalogueKey, file, display);
    }

    void Rebuild() { RebuildSignatureMenu(h.ctx, menu); }

    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const SignatureMenuItem& item : menu)
            captions.push_back(item.Caption);
        return captions;
    }

    std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (const SignatureMenuItem& item : menu)
            checks.push_back(item.Checked);
        return checks;
    }

    // Clicks the item with this caption, counting the signature starts.
    void Click(const std::string& caption) {
        // Takes the first item whose caption matches exactly, and the return leaves before the
        // failure below.
        for (std::size_t i = 0; i < menu.size(); ++i)
            if (menu[i].Caption == caption)
                return TraySigClick(h.ctx, menu, i, [this] { ++starts; });
        // FAIL returns from Click only, so the calling test still runs its later expectations.
        FAIL() << "no item " << caption;
    }

    // Reads the store rather than AppSettings, which shows that a click was written and not just
    // kept in memory.
    std::string StoredSigFile() { return h.store.ReadString(kSettingsKey, "Sig_File"); }

    test::CoreHarness h;
    SignatureMenu menu;
    int starts = 0;
};

// Sorted by display name these become Default Signature, my.htm, Text Only, which differs from the
// order here, so a missing sort would show.
const Pairs kShipped{
    {"nb_html.htm", "Default Signature"}, {"nb_text.txt", "Text Only"}, {"my.htm", "my.htm"}};

TEST_F(TrayMenu, ItemsAreSortedTaggedAndTheActiveOneChecked) {
    SetCatalogue(kShipped);
    h.ctx.AppSettings.Sig_File = "nb_text.txt";
    Rebuild();

    // An assertion that ends the test, since the lines below index three items.
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Default Signature", "my.htm", "Text Only"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    // Tags count from 1 while TraySigClick takes an index from 0, so the item at index 2 has tag
    // 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu[static_cast<std::size_t>(i)].Tag, i + 1);
    EXPECT_EQ(menu[0].FileName, "nb_html.htm");
    EXPECT_EQ(menu[1].FileName, "my.htm");
    EXPECT_EQ(menu[2].FileName, "nb_text.txt");
}

TEST_F(TrayMenu, CheckNeedsSigFileToNameACatalogueValueExactly) {
    SetCatalogue(kShipped);
    // An unknown file, a known file in other letter case and an empty setting each leave every
    // item unchecked.
    for (const char* sigFile : {"other.htm", "NB_TEXT.TXT", ""}) {
        h.ctx.AppSettings.Sig_File = sigFile;
        Rebuild();
        EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false})) << sigFile;
    }
}

TEST_F(TrayMenu, EmptyCatalogueGivesNoItemsAndRebuildStartsOver) {
    // A leftover item proves that Rebuild clears the menu before filling it.
    menu.push_back({"Stale", "stale.htm", 1, true});
    Rebuild();
    EXPECT_TRUE(menu.empty());
    EXPECT_TRUE(h.store.KeyExists(kCatalogueKey));
}

TEST_F(TrayMenu, OrderIgnoresLetterCase) {
    // The underscore sorts before the letters only if they are compared in lower case; in upper
    // case it would come last.
    SetCatalogue({{"a", "beta"}, {"b", "Zed"}, {"c", "Alpha"}, {"d", "gamma"}, {"e", "_under"}});
    Rebuild();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"_under", "Alpha", "beta", "gamma", "Zed"}));
}

TEST_F(TrayMenu, SameDisplayNameMakesOneItemAndTheLastTemplateWins) {
    SetCatalogue({{"first.htm", "Work"}, {"nb_html.htm", "Default Signature"}, {"second.htm", "Work"}});
    h.ctx.AppSettings.Sig_File = "first.htm";
    Rebuild();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Default Signature", "Work"}));
    // Work is checked although its item leads to second.htm, because the check compares the
    // display name of first.htm with the caption.
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));

    Click("Work");
    EXPECT_EQ(h.ctx.AppSettings.Sig_File, "second.htm");
}

TEST_F(TrayMenu, NamesDifferingInCaseMergeAndTheClickMatchesExactly) {
    SetCatalogue({{"mine.txt", "text only"}, {"nb_text.txt", "Text Only"}});
    h.ctx.AppSettings.Sig_File = "nb_text.txt";
    Rebuild();
    // The first name seen captions the item; the active template's name differs in case.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"text only"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false}));

    // Both names share one item, but only mine.txt has a display name equal to the caption in
    // every letter, so the later nb_text.txt is not taken.
    Click("text only");
    EXPECT_EQ(h.ctx.AppSettings.Sig_File, "mine.txt");
}

TEST_F(TrayMenu, ClickWritesOnlySigFileAtOnceAndRequestsASignature) {
    SetCatalogue(kShipped);
    h.ctx.AppSettings.Sig_File = "nb_html.htm";
    Rebuild();

    Click("my.htm");

    EXPECT_EQ(h.ctx.AppSettings.Sig_File, "my.htm");
    // A click must not save the other settings along with this one.
    EXPECT_EQ(h.store.ValueNames(kSettingsKey), (std::vector<std::string>{"Sig_File"}));
    EXPECT_EQ(StoredSigFile(), "my.htm");
    // The check moves without another Rebuild.
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
    EXPECT_EQ(starts, 1);
}

TEST_F(TrayMenu, ClickingTheCheckedItemStillWritesAndRequests) {
    SetCatalogue(kShipped);
    h.ctx.AppSettings.Sig_File = "nb_text.txt";
    Rebuild();

    Click("Text Only");
    Click("Text Only");

    EXPECT_EQ(StoredSigFile(), "nb_text.txt");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(starts, 2);
}

TEST_F(TrayMenu, ClickOnANameGoneFromTheCatalogueKeepsSigFileButStillRequests) {
    SetCatalogue(kShipped);
    h.ctx.AppSettings.Sig_File = "nb_html.htm";
    Rebuild();
    // Deleted after Rebuild, so the menu still offers an item that the catalogue can no longer
    // resolve.
    h.store.DeleteValue(kCatalogueKey, "my.htm");

    Click("my.htm");

    EXPECT_EQ(h.ctx.AppSettings.Sig_File, "nb_html.htm");
    EXPECT_EQ(StoredSigFile(), "nb_html.htm");
    // The check follows the click even though Sig_File keeps its old value.
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(starts, 1);
}

TEST_F(TrayMenu, DisplayNameHoldingAnAmpersandCanBeChosen) {
    // Tom  Jerry with two blanks is what remains when the ampersand is dropped, so a lookup that
    // lost it would choose tj2.htm.
    SetCatalogue(
        {{"nb_html.htm", "Default Signature"}, {"tj.htm", "Tom & Jerry"}, {"tj2.htm", "Tom  Jerry"}});
    Rebuild();
    Click("Tom & Jerry");
    EXPECT_EQ(h.ctx.AppSettings.Sig_File, "tj.htm");
}

TEST_F(TrayMenu, ValuesThatAreNotPlainFileNamesAreIgnored) {
    // The bad values surround the good one and two share its display name, so if they counted, the
    // last one would win the click with sub/x.htm.
    SetCatalogue({{"../../.bashrc", "Evil"},
                  {"nb_text.txt", "Text Only"},
                  {"..\\text.txt", "Text Only"},
                  {"sub/x.htm", "Text Only"}});
    h.ctx.AppSettings.Sig_File = "nb_html.htm";
    Rebuild();
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Text Only"}));
    EXPECT_EQ(menu[0].FileName, "nb_text.txt");

    Click("Text Only");
    EXPECT_EQ(StoredSigFile(), "nb_text.txt");
}

TEST_F(TrayMenu, ClickOutsideTheMenuThrowsWithoutWriting) {
    SetCatalogue(kShipped);
    Rebuild();
    // The size is the first index past the end, here 3.
    EXPECT_THROW(TraySigClick(h.ctx, menu, menu.size(), [this] { ++starts; }), std::out_of_range);
    EXPECT_FALSE(h.store.ValueExists(kSettingsKey, "Sig_File"));
    EXPECT_EQ(starts, 0);
}

TEST_F(TrayMenu, RequestWithoutAStarterOnlySetsTheFlag) {
    RequestSignature(h.ctx, {});
    EXPECT_TRUE(h.ctx.Requests.SignatureRequested);
}

} // namespace
} // namespace nimbrel
