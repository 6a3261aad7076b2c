/*
 * Exercises the station page of the settings dialog: it reads the US and international list files,
 * shows groups and their stations, and turns a chosen item back into an identifier and a place
 * text. In a list file a line starting with "*" opens a group and "^" parts the identifier from
 * the place. The tests fill the groups first and the saved choice second, then act as a user would
 * by moving a selection and reporting it. When the selected group and station positions equal the
 * saved ones, the saved place text is shown in place of the derived one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "core/Settings.h"
#include "platform/TextFile.h"
#include "tests/TestSupport.h"
#include "weather/StationCatalogue.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;
using test::CoreHarness;
using test::DataFile;
using Items = std::vector<std::string>;

// The last entry comes from a line holding both marks, and the group list shows the "^" part as
// well.
const Items kUsGroups{"Alabama", "Alaska", "Arizona^Phoenix"};
// Items read "place (identifier)", although the file puts the identifier first: KEET^Alabaster
// becomes "Alabaster (KEET)".
const Items kAlabama{"Alabaster (KEET)", "Birmingham (KBHM)", "Short Field (K12)"};
const Items kAlaska{"Anchorage (PANC)", "Fairbanks (Intl) Airport (PAFA)"};
const Items kIntGroups{"Canada", "United Kingdom ", "Argentina"};
const Items kUnitedKingdom{"London Heathrow (EGLL)", "Manchester (EGCC)"};
const std::string kMissing = "City Files are Missing, re-install Nimbrel v1.00";

class StationCatalogueTest : public ::testing::Test {
  protected:
    // Copies are used because tests delete, replace and rewrite the lists. The page member is
    // already built when this body runs, so the files must be read on a later fill and not by its
    // constructor.
    StationCatalogueTest() {
        fs::copy_file(DataFile("st_us.txt"), UsFile());
        fs::copy_file(DataFile("st_int.txt"), IntFile());
        // Neither value is in the station lists the tests expect, so a field that shows one of
        // them took it from the settings and not from an item.
        h.ctx.AppSettings.StationID = "KSAV";
        h.ctx.AppSettings.CityState = "Saved Town";
    }

    fs::path UsFile() const { return h.AppDirPath() / kUsStationFile; }
    fs::path IntFile() const { return h.AppDirPath() / kIntStationFile; }

    // What the settings dialog does when it is created.
    void OpenDialog() {
        // The groups come first, since the saved positions can only be selected in a list that has
        // items.
        page.FillGroupList();
        page.FillFromSettings();
    }

    // A user's click in two steps: the selection moves, then the page is told. GroupChosen refills
    // the stations and both text fields for the group now selected.
    void ChooseGroup(int position) {
        page.SelectGroup(position);
        page.GroupChosen();
    }
    void ChooseStation(int position) {
        page.SelectStation(position);
        page.StationChosen();
    }

    CoreHarness h;
    StationCatalogue page{h.ctx};
};

TEST_F(StationCatalogueTest, DefaultsOpenOnFirstUsGroupAndStationWithSavedFields) {
    OpenDialog();
    EXPECT_FALSE(page.International());
    EXPECT_EQ(page.CityLabel(), "State and City");
    EXPECT_EQ(page.Groups(), kUsGroups);
    EXPECT_EQ(page.Stations(), kAlabama);
    EXPECT_EQ(page.GroupIndex(), 0);
    EXPECT_EQ(page.StationIndex(), 0);
    // The selected item is KEET, yet the field shows KSAV: opening the dialog shows the saved
    // texts and derives nothing from the selection.
    EXPECT_EQ(page.StationIdText(), "KSAV");
    EXPECT_EQ(page.CityStateText(), "Saved Town");
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST_F(StationCatalogueTest, OtherGroupDerivesFieldsAndSavedGroupBringsBackSavedName) {
    // The saved choice is now group 0, station 1, which is Birmingham.
    h.ctx.AppSettings.CityIdx = 1;
    OpenDialog();
    EXPECT_EQ(page.StationIndex(), 1);

    // A group other than the saved one opens on its first station, and the place text is joined as
    // "station, group".
    ChooseGroup(1);
    EXPECT_EQ(page.Stations(), kAlaska);
    EXPECT_EQ(page.StationIndex(), 0);
    EXPECT_EQ(page.StationIdText(), "PANC");
    EXPECT_EQ(page.CityStateText(), "Anchorage, Alaska");

    page.SetCityStateText("typed by hand");
    // Back in the saved group, station 1 is selected again and the typed text is lost. Only the
    // place text is restored from the settings; the identifier is read from the item, so it is
    // KBHM and not KSAV.
    ChooseGroup(0);
    EXPECT_EQ(page.StationIndex(), 1);
    EXPECT_EQ(page.StationIdText(), "KBHM");
    EXPECT_EQ(page.CityStateText(), "Saved Town");

    // Right group but not the saved station, so the place text is derived.
    ChooseStation(0);
    EXPECT_EQ(page.StationIdText(), "KEET");
    EXPECT_EQ(page.CityStateText(), "Alabaster, Alabama");
    ChooseStation(1);
    EXPECT_EQ(page.CityStateText(), "Saved Town");
}

TEST_F(StationCatalogueTest, SamePositionInAnotherGroupDoesNotBringBackSavedName) {
    h.ctx.AppSettings.CityIdx = 1;
    OpenDialog();
    ChooseGroup(1);
    // The station position equals the saved 1 but the group is 1 and not 0; both must match before
    // the saved name returns.
    ChooseStation(1);
    // The place name itself holds "(": the identifier is read after that one.
    EXPECT_EQ(page.StationIdText(), "Intl");
    EXPECT_EQ(page.CityStateText(), "Fairbanks, Alaska");
}

TEST_F(StationCatalogueTest, SavedInternationalStationIsReselectedAfterVisitingUsList) {
    h.ctx.AppSettings.International = true;
    h.ctx.AppSettings.StateIdx = 1;
    h.ctx.AppSettings.CityIdx = 1;
    OpenDialog();
    EXPECT_TRUE(page.International());
    EXPECT_EQ(page.CityLabel(), "Country and City");
    EXPECT_EQ(page.Groups(), kIntGroups); // group names keep their blanks
    EXPECT_EQ(page.Stations(), kUnitedKingdom);
    EXPECT_EQ(page.StationIndex(), 1);
    EXPECT_EQ(page.StationIdText(), "KSAV");
    EXPECT_EQ(page.CityStateText(), "Saved Town");

    // The saved choice belongs to the international list, so the US list opens on its first group
    // and station rather than on 1 and 1.
    page.ChooseInternational(false);
    EXPECT_EQ(page.CityLabel(), "State and City");
    EXPECT_EQ(page.GroupIndex(), 0);
    EXPECT_EQ(page.StationIndex(), 0);
    EXPECT_EQ(page.StationIdText(), "KEET");
    EXPECT_EQ(page.CityStateText(), "Alabaster, Alabama");

    // Returning to the saved side selects the saved positions again. As with a group click, the
    // identifier is derived and the place text restored.
    page.ChooseInternational(true);
    EXPECT_EQ(page.GroupIndex(), 1);
    EXPECT_EQ(page.StationIndex(), 1);
    EXPECT_EQ(page.StationIdText(), "EGCC");
    EXPECT_EQ(page.CityStateText(), "Saved Town");

    page.ChooseInternational(true); // no change of choice: nothing runs
    EXPECT_EQ(page.StationIndex(), 1);
}

TEST_F(StationCatalogueTest, SavedPositionsAreComparedInWhicheverListIsShown) {
    h.ctx.AppSettings.International = true;
    // The saved positions are 0 and 0, and the switch to the US list selects 0 and 0 as well. The
    // comparison looks at the positions alone, so the saved name appears beside KEET.
    OpenDialog();
    page.USCountryRadioButClick();
    EXPECT_EQ(page.StationIdText(), "KEET");
    EXPECT_EQ(page.CityStateText(), "Saved Town");
}

TEST_F(StationCatalogueTest, ItemsAreReadBackAsTheListShowsThem) {
    struct Case {
        bool international;
        int group;
        int station;
        std::string id;
        std::string place;
    };
    // The identifier is the four characters after the first "(". From "Short Field (K12)" that
    // gives "K12)", closing bracket included. The third case starts with a two-byte character, so
    // its four characters take five bytes. A position without an item yields the built-in default
    // station and place.
    const Case cases[] = {
        {false, 0, 2, "K12)", "Short Field"}, // identifier shorter than four
        {false, 1, 1, "Intl", "Fairbanks"},   // "(" inside the place name
        {true, 2, 0,
         "\xC3\x91"
         "and",
         "Rosario"},                                             // four characters, not four bytes
        {false, 0, 7, "KEET", "Washington DC, Reagan National"}, // no such item
        {false, 0, -1, "KEET", "Washington DC, Reagan National"},
    };
    for (const Case& c : cases) {
        page.ChooseInternational(c.international);
        // Needed because ChooseInternational does nothing when the choice is unchanged, as in the
        // first case, where no list has been filled yet.
        page.FillGroupList();
        page.SelectGroup(c.group);
        page.FillStationList(c.group);
        EXPECT_EQ(page.StationIdOfItem(c.station), c.id) << c.group << "/" << c.station;
        EXPECT_EQ(page.PlaceNameOfItem(c.station), c.place) << c.group << "/" << c.station;
    }
}

TEST_F(StationCatalogueTest, LineWithBothMarksOpensGroupAsItsFirstStation) {
    page.FillGroupList();
    page.SelectGroup(2);
    page.FillStationList(2);
    // The extra brackets keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(page.Stations(), (Items{"Phoenix (*Arizona*)", "Tucson (KTUS)"}));
}

TEST_F(StationCatalogueTest, NoGroupSelectedListsStationsBeforeFirstGroup) {
    // There are three groups, so position 9 cannot be selected and the selection stays at -1.
    h.ctx.AppSettings.StateIdx = 9; // beyond the end of the group list
    OpenDialog();
    EXPECT_EQ(page.GroupIndex(), -1);
    EXPECT_TRUE(page.Stations().empty());
    EXPECT_EQ(page.StationIdText(), "KSAV");

    page.StationChosen(); // no station selected
    EXPECT_EQ(page.StationIdText(), "KEET");
    EXPECT_EQ(page.CityStateText(), "Washington DC, Reagan National");

    // With group -1 the stations that stand before the first "*" line are listed, and the first of
    // them is selected.
    page.GroupChosen(); // group -1
    EXPECT_EQ(page.Stations(), Items{"Orphan Field (KXXX)"});
    EXPECT_EQ(page.StationIdText(), "KXXX");
    EXPECT_EQ(page.CityStateText(), "Orphan Field"); // no group to add
}

TEST_F(StationCatalogueTest, EitherFileMissingStopsEveryFillAndKeepsFields) {
    OpenDialog();
    ChooseGroup(1);
    // Both files must exist, whichever list is on show.
    fs::remove(IntFile()); // the shown US list still exists
    page.SetStationIdText("TYPD");
    page.SetCityStateText("typed");

    // Each of the three calls that follow ends in a message box of its own, hence the count of 3
    // below.
    EXPECT_FALSE(page.FillGroupList());
    ChooseGroup(0);
    page.ChooseInternational(true);

    ASSERT_EQ(h.ui.boxes.size(), 3u);
    for (const auto& box : h.ui.boxes) {
        EXPECT_EQ(box.text, kMissing);
        EXPECT_EQ(box.icon, MsgIcon::Error);
    }
    EXPECT_EQ(page.Groups(), kUsGroups);
    // Group 0 was selected, but its stations were not loaded, so Alaska's stay on show.
    EXPECT_EQ(page.Stations(), kAlaska);
    EXPECT_EQ(page.CityLabel(), "State and City");
    EXPECT_EQ(page.StationIdText(), "TYPD");
    EXPECT_EQ(page.CityStateText(), "typed");
}

TEST_F(StationCatalogueTest, UnreadableListGoesToErrorReport) {
    fs::remove(UsFile());
    fs::create_directory(UsFile()); // exists, cannot be read as a file
    EXPECT_FALSE(page.FillGroupList());
    // The path exists, so this is a read error and not a missing file; the two go to different
    // places.
    EXPECT_TRUE(h.ui.boxes.empty());
    ASSERT_EQ(h.ui.errors.size(), 1u);
    EXPECT_NE(h.ui.errors[0].find(kUsStationFile), std::string::npos) << h.ui.errors[0];
}

// A list file that is no regular file, or one too large, is refused without
// waiting on it or reading it whole: the error names it, the lists stay.
TEST_F(StationCatalogueTest, FifoDeviceOrHugeListIsRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"sparse file past the limit",
         [](const fs::path& p) {
             // The content is a valid list, so nothing but its size can get it refused. Growing
             // the file with resize_file sets the length without writing the bytes.
             test::WriteFile(p, "*Alabama\nKEET^Alabaster\n");
             fs::resize_file(p, kMaxProgramFileBytes + 1);
         },
         "larger than 64 MiB"},
        // Whether it exists at all cannot be told: no "missing" box either.
        {"link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         "Too many levels of symbolic links"},
    };
    // Opens with a good list first, so each refusal below must come from a fresh look at the
    // replaced file and not from what was read here.
    OpenDialog();
    for (const Case& c : cases) {
        // mkfifo and create_symlink fail on a path that exists. For a link, remove deletes the
        // link and leaves its target alone.
        fs::remove(UsFile());
        c.make(UsFile());
        h.ui.errors.clear();
        EXPECT_FALSE(page.FillGroupList()) << c.name;
        EXPECT_TRUE(h.ui.boxes.empty()) << c.name;
        ASSERT_EQ(h.ui.errors.size(), 1u) << c.name;
        EXPECT_NE(h.ui.errors[0].find(UsFile().string()), std::string::npos) << h.ui.errors[0];
        EXPECT_NE(h.ui.errors[0].find(c.reason), std::string::npos) << h.ui.errors[0];
    }
}

// A list is read once per dialog: group clicks work from what was read while
// the file keeps its time stamp and size, and a replaced file is read anew.
TEST_F(StationCatalogueTest, ListIsReadOnceAndAgainWhenTheFileChanges) {
    OpenDialog();
    const auto written = fs::last_write_time(UsFile());
    // Same size and time stamp, other content: only a read would show it.
    std::string text = test::ReadFile(UsFile());
    const std::size_t at = text.find("Anchorage");
    ASSERT_NE(at, std::string::npos);
    // Nine bytes replace nine, so the size stays the same; the time stamp is put back after the
    // write.
    text.replace(at, 9, "Xnchorage");
    test::WriteFile(UsFile(), text);
    fs::last_write_time(UsFile(), written);
    ChooseGroup(1);
    EXPECT_EQ(page.Stations(), kAlaska);

    test::WriteFile(UsFile(), "*Maine\nKPWM^Portland\n");
    // Moves the time stamp on explicitly, so the test does not depend on how finely the file
    // system records time.
    fs::last_write_time(UsFile(), written + std::chrono::seconds(5));
    // The group click alone notices the new file and lists Maine's only station. The group names
    // change with the next FillGroupList.
    ChooseGroup(0);
    EXPECT_EQ(page.Stations(), Items{"Portland (KPWM)"});
    page.FillGroupList();
    EXPECT_EQ(page.Groups(), Items{"Maine"});
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_TRUE(h.ui.errors.empty());
}

TEST_F(StationCatalogueTest, CopyToFormCarriesTheChoice) {
    OpenDialog();
    ChooseGroup(1);
    ChooseStation(1);
    SettingsForm form;
    // The form takes both positions and both texts as they stand on the page, derived values
    // included.
    page.CopyToForm(form);
    EXPECT_FALSE(form.International);
    EXPECT_EQ(form.GroupIndex, 1);
    EXPECT_EQ(form.StationIndex, 1);
    EXPECT_EQ(form.StationID, "Intl");
    EXPECT_EQ(form.CityState, "Fairbanks, Alaska");
}

} // namespace
} // namespace nimbrel
