/*
 * Checks how stored settings become the options in the application context. A test writes values
 * under the settings key, calls LoadSettings and looks at the record; what is missing, of the
 * wrong kind or unusable leaves a default in place and does not stop the load. The service
 * addresses and the cipher key come in with the same load, and a small parser for number texts is
 * tested at the end.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

using test::CoreHarness;

class LoadSettingsTest : public ::testing::Test {
  protected:
    void Text(const char* name, std::string_view value) { h.store.WriteString(kSettingsKey, name, value); }
    void DWord(const char* name, std::int32_t value) { h.store.WriteDWord(kSettingsKey, name, value); }
    // Returns a reference to the live record, not a copy, so a second Load changes what an earlier
    // reference shows.
    const Options& Load() {
        LoadSettings(h.ctx);
        return h.ctx.AppSettings;
    }

    CoreHarness h;
};

TEST_F(LoadSettingsTest, EmptyStoreGivesEveryDefaultAndFirstRun) {
    const Options& o = Load();
    EXPECT_TRUE(h.ctx.FirstRun);
    // Loading creates the key even though it was not there, and still reports a first run.
    EXPECT_TRUE(h.store.KeyExists(kSettingsKey));
    EXPECT_EQ(o.UpdateInterval, 10);
    EXPECT_EQ(o.SigUpdateInterval, 5);
    EXPECT_EQ(o.ConnectType, 0);
    EXPECT_EQ(o.ProxyPort, 8080);
    EXPECT_EQ(o.MailProgram, 0);
    EXPECT_FALSE(o.Font.has_value());
    EXPECT_TRUE(o.WeatherAutoUpdate && o.AutoUpdateSig && o.SigOnStart && o.Cookies && o.LaunchStartUp &&
                o.AutoUpdate && o.CreatedBy && o.Html);
    EXPECT_FALSE(o.International || o.PersonalSigOn || o.Debug || o.StartMin);
    EXPECT_EQ(o.CityState, "Alabaster, Alabama");
    EXPECT_EQ(o.StationID, "KEET");
    EXPECT_EQ(o.SigFolder, h.ctx.AppDir + "sigs/");
    EXPECT_EQ(o.CookieFile, h.ctx.AppDir + "cookies.txt");
    EXPECT_EQ(o.PersonSig2, "(phone: 123-123-1234 | fax: 123-234-5478 | Cell:123-345-6789 )");
    EXPECT_EQ(o.Sig_File, "nb_html.htm");
    EXPECT_EQ(o.PreText, "Currently in");
    EXPECT_EQ(o.LastUpdateCheck, "12/15/2026");
}

TEST_F(LoadSettingsTest, StoredValuesReplaceDefaultsAndEndFirstRun) {
    Text("CityState", "Bergen, Norway");
    Text("StationID", "enbr");
    DWord("UpdateInterval", -3);
    // Any number but zero switches an option on.
    DWord("Html", 7);
    DWord("CityIdx", 9999);
    const Options& o = Load();
    EXPECT_FALSE(h.ctx.FirstRun);
    EXPECT_EQ(o.CityState, "Bergen, Norway");
    // Kept in the letter case it was stored in.
    EXPECT_EQ(o.StationID, "enbr");
    EXPECT_EQ(o.UpdateInterval, -3); // taken as stored, no range check
    EXPECT_TRUE(o.Html);
    EXPECT_EQ(o.CityIdx, 9999);
}

// The stored names differ from the ones the loader asks for only in case, and finding them also
// ends the first run.
TEST_F(LoadSettingsTest, NamesIgnoreLetterCase) {
    Text("citystate", "Lowercase Town");
    DWord("UPDATEINTERVAL", 42);
    const Options& o = Load();
    EXPECT_FALSE(h.ctx.FirstRun);
    EXPECT_EQ(o.CityState, "Lowercase Town");
    EXPECT_EQ(o.UpdateInterval, 42);
}

TEST_F(LoadSettingsTest, DeletedTemplateFallsBackInRecordOnly) {
    Text("Sig_File", "gone.htm");
    // The missing file makes the record fall back to the default, but the stored name stays, so
    // the choice counts again if the template returns.
    EXPECT_EQ(Load().Sig_File, "nb_html.htm");
    EXPECT_EQ(h.store.ReadString(kSettingsKey, "Sig_File"), "gone.htm");

    test::WriteFile(h.AppDirPath() / "templates" / "mine.htm", "x");
    Text("Sig_File", "mine.htm");
    EXPECT_EQ(Load().Sig_File, "mine.htm");
}

TEST_F(LoadSettingsTest, SigFileWithFolderPartsIsIgnored) {
    // The file really exists one level above the templates folder, so the name is refused for its
    // folder part and not because the file is missing.
    test::WriteFile(h.AppDirPath() / "other.htm", "x");
    Text("Sig_File", "../other.htm");
    EXPECT_EQ(Load().Sig_File, "nb_html.htm");
}

// A value of the wrong kind keeps its default, and every value after it in
// the load order is still read.
TEST_F(LoadSettingsTest, WrongKindIsSkippedAndLoadGoesOn) {
    // Good and bad values take turns. A load that gave up at the first bad one, the text "15" for
    // a number, would miss the port and everything after it.
    Text("PreText", "Weather at");
    Text("UpdateInterval", "15");
    DWord("ProxyPort", 3128);
    Text("StationID", "KXYZ");
    DWord("CreatedBy", 0);
    DWord("PersonSig1", 5);
    Text("PersonSig2", "after the bad one");
    const Options& o = Load();
    EXPECT_EQ(o.PreText, "Weather at");
    EXPECT_EQ(o.UpdateInterval, 10);
    EXPECT_EQ(o.ProxyPort, 3128);
    EXPECT_EQ(o.StationID, "KXYZ");
    EXPECT_FALSE(o.CreatedBy);
    EXPECT_EQ(o.PersonSig1, DefaultOptions(h.ctx.AppDir).PersonSig1);
    EXPECT_EQ(o.PersonSig2, "after the bad one");
}

TEST_F(LoadSettingsTest, FontIsAppliedOnlyAtExactly64Bytes) {
    auto font = [&](std::size_t size, std::byte fill) {
        std::vector<std::byte> bytes(size, fill);
        h.store.WriteBinary(kSettingsKey, "Font", bytes);
    };
    // A marker: this option is on by default, so finding it off shows that the load got past the
    // font.
    DWord("CreatedBy", 0);

    font(60, std::byte{1});
    EXPECT_FALSE(Load().Font.has_value());

    // Longer than the 64 bytes a font takes; it must be refused whole, not cut down to its first
    // 64.
    font(100, std::byte{2});
    EXPECT_FALSE(Load().Font.has_value());
    EXPECT_FALSE(h.ctx.AppSettings.CreatedBy) << "a too long Font must not stop the load";

    font(64, std::byte{3});
    ASSERT_TRUE(Load().Font.has_value());
    EXPECT_EQ((*h.ctx.AppSettings.Font)[63], std::byte{3});

    // Once loaded, the font outlives a later load that finds no usable value.
    h.store.DeleteValue(kSettingsKey, "Font");
    ASSERT_TRUE(Load().Font.has_value());
}

TEST_F(LoadSettingsTest, ServiceSettingsOverrideBuiltInDefaults) {
    Text("WeatherServiceAddress", "http://127.0.0.1:9/decoded/");
    Text("RawServiceAddress", "http://127.0.0.1:9/stations/");
    DWord("AviationWeatherAddress", 5); // not a text: the default stays
    DWord("CipherSeed", 77);
    // The largest 16-bit number is 65535, so 70000 does not fit and the built-in addend stays,
    // while the seed beside it is taken.
    DWord("CipherAddend", 70000); // not a 16-bit number: ignored
    Load();
    EXPECT_EQ(h.ctx.Service.WeatherServiceAddress, "http://127.0.0.1:9/decoded/");
    EXPECT_EQ(h.ctx.Service.RawServiceAddress, "http://127.0.0.1:9/stations/");
    EXPECT_EQ(h.ctx.Service.AviationWeatherAddress, "https://aviationweather.gov/api/data/metar");
    EXPECT_EQ(h.ctx.Service.Cipher.Seed, 77);
    EXPECT_EQ(h.ctx.Service.Cipher.Addend, kDefaultCipherKey.Addend);
    EXPECT_EQ(h.ctx.Service.HomePageAddress, ServiceSettings{}.HomePageAddress);
}

// The limit is the value 2147483647 and not the number of digits: with leading zeros 13 digits
// pass, while the ten digits of 2147483648 do not. Signs, blanks and an empty text are refused.
TEST(IsNumberText, AcceptsOnlyPlainDecimalIn32Bits) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"0", true},           {"15", true},           {"2147483647", true}, {"0002147483647", true},
        {"2147483648", false}, {"99999999999", false}, {"", false},          {"-5", false},
        {"+5", false},         {"10 ", false},         {" 10", false},       {"0x10", false},
        {"1.5", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNumberText(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace nimbrel
