/*
 * Checks how template files on disk become catalogue entries in the store, each a file name with a
 * display name as its value. SeedCatalogue scans the templates folder and adds what is not yet
 * recorded; RegisterTemplate writes one entry; ReadCatalogue and DisplayNameInUse look entries up
 * and pass over unsuitable file names. The tests prepare files or store values, call one of these
 * and compare the raw store content. Whether the key already holds values matters throughout,
 * because built-in display names are given only while it is empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Data.h"
#include "core/TemplateCatalogue.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every value of the catalogue key, in the store's order.
Pairs StoredCatalogue(Store& store) {
    // Reads the store directly instead of through ReadCatalogue, which would hide entries whose
    // file names it rejects.
    Pairs values;
    for (const std::string& name : store.ValueNames(kCatalogueKey))
        values.emplace_back(name, store.ReadString(kCatalogueKey, name));
    return values;
}

// GoogleTest creates a new fixture for each test, so each starts with its own harness, whose
// templates folder already holds nb_html.htm.
class Catalogue : public ::testing::Test {
  protected:
    fs::path Templates() const { return h.AppDirPath() / "templates"; }
    void AddTemplate(const std::string& name) { test::WriteFile(Templates() / name, "x\r\n"); }

    test::CoreHarness h;
};

TEST_F(Catalogue, FirstSeedingGivesShippedTemplatesTheirBuiltInNames) {
    for (const char* name : {"nb_text.txt", "nb_rtf.rtf", "my.htm", ".hidden.htm"})
        AddTemplate(name);
    fs::create_directories(Templates() / "images");

    SeedCatalogue(h.ctx);

    // The hidden file and the images folder are left out, my.htm has no built-in name and gets its
    // file name, and the entries are added in file name order.
    EXPECT_EQ(StoredCatalogue(h.store), (Pairs{{"my.htm", "my.htm"},
                                               {"nb_html.htm", "Default Signature"},
                                               {"nb_rtf.rtf", "Rich Text Format"},
                                               {"nb_text.txt", "Text Only"}}));
}

TEST_F(Catalogue, BuiltInNamesMatchOnlyTheExactFileName) {
    const Pairs cases{{"nb_html.htm", "Default Signature"},
                      {"nb_rtf.rtf", "Rich Text Format"},
                      {"nb_text.txt", "Text Only"},
                      {"eyes-animated.htm", "Eyes animated"},
                      {"nb_centered_html.htm", "Centered Signature"},
                      {"NB_HTML.HTM", "NB_HTML.HTM"},
                      {"nb_html.html", "nb_html.html"}};
    for (const auto& [file, expected] : cases) {
        test::CoreHarness fresh;
        // Without this the harness's own file would add a second entry. It also matters where file
        // names ignore case: writing NB_HTML.HTM over the existing file would keep the old
        // spelling.
        fs::remove(fresh.AppDirPath() / "templates" / "nb_html.htm");
        test::WriteFile(fresh.AppDirPath() / "templates" / file, "x");
        SeedCatalogue(fresh.ctx);
        EXPECT_EQ(StoredCatalogue(fresh.store), (Pairs{{file, expected}})) << file;
    }
}

TEST_F(Catalogue, LaterSeedingAddsFileNamesAndKeepsRecordedNames) {
    // One recorded value is enough to make the next seeding a later one, so even nb_rtf.rtf gets
    // its file name instead of "Rich Text Format".
    h.store.WriteString(kCatalogueKey, "nb_html.htm", "My Weather");
    for (const char* name : {"nb_text.txt", "nb_rtf.rtf", "eyes-animated.htm", "nb_centered_html.htm"})
        AddTemplate(name);

    SeedCatalogue(h.ctx);

    // The store lists values in the order they were created: the recorded one first, then the new
    // ones sorted by file name.
    EXPECT_EQ(StoredCatalogue(h.store), (Pairs{{"nb_html.htm", "My Weather"},
                                               {"eyes-animated.htm", "eyes-animated.htm"},
                                               {"nb_centered_html.htm", "nb_centered_html.htm"},
                                               {"nb_rtf.rtf", "nb_rtf.rtf"},
                                               {"nb_text.txt", "nb_text.txt"}}));
}

TEST_F(Catalogue, SeedingRemovesNothingAndRepeatsWithoutChange) {
    AddTemplate("gone.htm");
    SeedCatalogue(h.ctx);
    fs::remove(Templates() / "gone.htm");
    // The store's names ignore letter case, so this file already has its value.
    AddTemplate("NB_Html.htm");

    SeedCatalogue(h.ctx);
    SeedCatalogue(h.ctx);

    // The entry of the deleted file stays, and the differently spelled file neither adds an entry
    // nor changes the name.
    EXPECT_EQ(StoredCatalogue(h.store),
              (Pairs{{"gone.htm", "gone.htm"}, {"nb_html.htm", "Default Signature"}}));
}

TEST_F(Catalogue, EmptyKeyWaitsForTheFirstTemplatesToGetBuiltInNames) {
    // The folder itself is gone; seeding must cope with that and still create the key.
    fs::remove_all(Templates());
    SeedCatalogue(h.ctx);
    EXPECT_TRUE(h.store.KeyExists(kCatalogueKey));
    EXPECT_TRUE(StoredCatalogue(h.store).empty());

    AddTemplate("nb_text.txt");
    SeedCatalogue(h.ctx);
    // The first seeding is recognised by a key without values, not by a missing key, so the
    // built-in name is still given.
    EXPECT_EQ(StoredCatalogue(h.store), (Pairs{{"nb_text.txt", "Text Only"}}));
}

TEST_F(Catalogue, RegisterTemplateCreatesOrReplacesInPlace) {
    RegisterTemplate(h.ctx, "First", "a.htm");
    RegisterTemplate(h.ctx, "Second", "b.htm");
    // The file name identifies the entry, so this replaces the value of a.htm, which keeps its
    // place ahead of b.htm.
    RegisterTemplate(h.ctx, "First renamed", "a.htm");
    EXPECT_EQ(StoredCatalogue(h.store), (Pairs{{"a.htm", "First renamed"}, {"b.htm", "Second"}}));
}

TEST_F(Catalogue, DisplayNameInUseMatchesWholeTextWithLetterCase) {
    EXPECT_FALSE(DisplayNameInUse(h.ctx, "Text Only"));
    // The lookup found nothing, yet the key exists afterwards.
    EXPECT_TRUE(h.store.KeyExists(kCatalogueKey));

    h.store.WriteString(kCatalogueKey, "nb_text.txt", "Text Only");
    h.store.WriteString(kCatalogueKey, "../escape.htm", "Hidden Elsewhere");
    EXPECT_TRUE(DisplayNameInUse(h.ctx, "Text Only"));
    for (const char* other : {"text only", "TEXT ONLY", "Text", "Text Only ", ""})
        EXPECT_FALSE(DisplayNameInUse(h.ctx, other)) << '"' << other << '"';
    // The name is stored, but under a file name that leads out of the folder, so it does not count
    // as in use.
    EXPECT_FALSE(DisplayNameInUse(h.ctx, "Hidden Elsewhere"));
}

TEST_F(Catalogue, ReadCatalogueLeavesOutNamesThatAreNotPlainFileNames) {
    // Only a.htm and e.txt are plain names; separators, a drive prefix and ".." each rule an entry
    // out, and the remaining ones keep their order.
    for (const char* name : {"a.htm", "../up.htm", "sub/b.htm", "c:\\d.htm", "..", "e.txt"})
        h.store.WriteString(kCatalogueKey, name, std::string("name of ") + name);
    const std::vector<CatalogueEntry> entries = ReadCatalogue(h.store);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].FileName, "a.htm");
    EXPECT_EQ(entries[0].DisplayName, "name of a.htm");
    EXPECT_EQ(entries[1].FileName, "e.txt");
}

} // namespace
} // namespace nimbrel
