/*
 * Checks the way from the settings dialog back to the store. Each test starts from a form filled
 * from loaded defaults, changes some fields, saves, and then looks at the store itself or at the
 * record after a new load. Fields that fail their check are skipped and the old value stays, the
 * proxy password is stored enciphered, and the autostart entry follows its tick box on each save,
 * even when the store refuses a write.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

using test::CoreHarness;

class SaveSettingsTest : public ::testing::Test {
  protected:
    // The load has to come first, since the form is filled from the loaded record. Nothing is
    // saved yet, so the context still counts as a first run.
    SaveSettingsTest() {
        LoadSettings(h.ctx);
        form = FormFromSettings(h.ctx);
    }
    void SaveAndReload() {
        SaveSettings(h.ctx, form);
        LoadSettings(h.ctx);
    }
    // Asks the store and not the record, because after a reload the record would show a default
    // for a value that was never written.
    bool Stored(const char* name) { return h.store.ValueExists(kSettingsKey, name); }

    CoreHarness h;
    SettingsForm form;
};

TEST_F(SaveSettingsTest, UpdateIntervalWrittenOnlyWhenPositiveNumber) {
    // A rejected text raises no error; the value is simply not written. "10 " fails for its
    // trailing blank, "0" because an interval must be above zero.
    for (const char* rejected : {"", "0", "-5", "10 ", "abc"}) {
        form.UpdateIntervalText = rejected;
        SaveSettings(h.ctx, form);
        EXPECT_FALSE(Stored("UpdateInterval")) << '"' << rejected << '"';
    }
    form.UpdateIntervalText = "15";
    SaveAndReload();
    EXPECT_EQ(h.store.ReadDWord(kSettingsKey, "UpdateInterval"), 15);
    EXPECT_EQ(h.ctx.AppSettings.UpdateInterval, 15);
}

TEST_F(SaveSettingsTest, ProxyPortWrittenWhenNumberTextIncludingZero) {
    form.ProxyPortText = "";
    SaveSettings(h.ctx, form);
    EXPECT_FALSE(Stored("ProxyPort"));
    // Unlike the update interval, zero is accepted here; only text that is no number is skipped.
    form.ProxyPortText = "0";
    SaveAndReload();
    EXPECT_EQ(h.ctx.AppSettings.ProxyPort, 0);
}

TEST_F(SaveSettingsTest, MissingFolderOrCookieFileKeepsOldValue) {
    const auto folder = h.env.Root() / "sigs-here";
    std::filesystem::create_directories(folder);
    form.SigFolder = folder.string(); // typed without its trailing '/'
    SaveAndReload();
    EXPECT_EQ(h.ctx.AppSettings.SigFolder, folder.string() + "/");

    form.SigFolder = (h.env.Root() / "no-such-folder").string();
    form.CookieFile = (h.env.Root() / "no-such-cookies.txt").string();
    // Both paths point nowhere, so the folder from the first save stays and no cookie file is
    // stored.
    SaveAndReload();
    EXPECT_EQ(h.ctx.AppSettings.SigFolder, folder.string() + "/");
    EXPECT_FALSE(Stored("CookieFile"));
}

TEST_F(SaveSettingsTest, SaveEndsFirstRunAndRoundTripsTexts) {
    ASSERT_TRUE(h.ctx.FirstRun);
    form.CityState = "Tromsø, Norway";
    form.PersonSig3 = "Line with %COOKIE% kept as typed";
    // An empty text is a value too: it must come back empty and not as the default "Currently in".
    form.PreText = "";
    // All 64 bytes start as zero and one is set, so the check proves the content came back and not
    // just a font of the right size.
    form.Font = FontBytes{};
    (*form.Font)[4] = std::byte{0xF4};
    SaveAndReload();
    EXPECT_FALSE(h.ctx.FirstRun);
    EXPECT_EQ(h.ctx.AppSettings.CityState, "Tromsø, Norway");
    EXPECT_EQ(h.ctx.AppSettings.PersonSig3, "Line with %COOKIE% kept as typed");
    EXPECT_EQ(h.ctx.AppSettings.PreText, "");
    ASSERT_TRUE(h.ctx.AppSettings.Font.has_value());
    EXPECT_EQ((*h.ctx.AppSettings.Font)[4], std::byte{0xF4});
}

TEST_F(SaveSettingsTest, PasswordIsEncipheredOnceAndStableOverRepeatedSaves) {
    form.ProxyPass = "s3cret";
    SaveAndReload();
    const std::string first = h.store.ReadString(kSettingsKey, "ProxyPassword");
    EXPECT_NE(first, "s3cret");
    EXPECT_EQ(first, EncipherValue("s3cret", h.ctx.Service.Cipher));

    // Saving a password that is already enciphered would encipher it again and change it with each
    // round. The form must therefore hold the plain text, and the stored form must stay the same.
    for (int i = 0; i < 3; ++i) {
        form = FormFromSettings(h.ctx); // the dialog shows the deciphered password
        EXPECT_EQ(form.ProxyPass, "s3cret");
        SaveAndReload();
    }
    EXPECT_EQ(h.store.ReadString(kSettingsKey, "ProxyPassword"), first);
}

TEST_F(SaveSettingsTest, PasswordWithZeroByteComesBackWhole) {
    // Find a password whose enciphered form holds a zero byte.
    std::string plain;
    // Tries each byte value from 1 to 255 in the third place, as in "pw", byte, "end", and keeps
    // the first whose enciphered form holds a zero byte. The key comes from the service settings,
    // so the fitting byte is searched for instead of fixed.
    for (int c = 1; c < 256 && plain.empty(); ++c) {
        std::string candidate = "pw" + std::string(1, static_cast<char>(c)) + "end";
        if (EncipherValue(candidate, h.ctx.Service.Cipher).find('\0') != std::string::npos)
            plain = candidate;
    }
    ASSERT_FALSE(plain.empty());
    form.ProxyPass = plain;
    SaveAndReload();
    // Code that took the stored text as a C string would cut it at the zero byte and come out
    // shorter here.
    EXPECT_EQ(h.ctx.AppSettings.ProxyPassword.size(), plain.size());
    EXPECT_EQ(DecipherValue(h.ctx.AppSettings.ProxyPassword, h.ctx.Service.Cipher), plain);
}

TEST_F(SaveSettingsTest, StartupEntryFollowsTheBoxOnEverySave) {
    const auto entry = h.env.ConfigHome() / "autostart" / "nimbrel.desktop";
    // This entry names another program but has a TryExec line, so a save with the box ticked must
    // leave it untouched. The one below lacks that line and is replaced.
    constexpr const char* kForeign = "[Desktop Entry]\nExec=other\nTryExec=other\n";
    constexpr const char* kWithoutTryExec = "[Desktop Entry]\nExec=/usr/bin/nimbrel\n";
    struct Case {
        bool loaded; // LaunchStartUp as the last load found it
        bool ticked;
        bool entryBefore;
        bool entryAfter;
        bool old = false; // the entry before has no TryExec: it is written anew
    };
    // A fresh install loads the option ticked with no entry: the first save makes it.
    const Case cases[] = {
        {true, true, false, true},      {true, true, true, true},         {false, true, false, true},
        {true, false, true, false},     {false, false, true, false},      {false, false, false, false},
        {true, true, true, true, true}, {true, false, true, false, true},
    };
    for (const Case& c : cases) {
        // Each case sets up its own starting state, so nothing carries over from the entry the
        // case before left.
        std::filesystem::remove(entry);
        if (c.entryBefore)
            test::WriteFile(entry, c.old ? kWithoutTryExec : kForeign);
        // Set directly in the record, which stands for what a load would have found.
        h.ctx.AppSettings.LaunchStartUp = c.loaded;
        form.LaunchStartUp = c.ticked;
        SaveSettings(h.ctx, form);
        const std::string where = std::string("loaded ") + (c.loaded ? "on" : "off") + ", ticked " +
                                  (c.ticked ? "on" : "off") + ", entry before " +
                                  (c.entryBefore ? "yes" : "no");
        ASSERT_EQ(std::filesystem::exists(entry), c.entryAfter) << where;
        if (!c.entryAfter)
            continue;
        if (c.entryBefore && !c.old) {
            EXPECT_EQ(test::ReadFile(entry), kForeign) << where << ": a present entry is not rewritten";
        } else {
            // The newline in front matters: "Exec=" alone would also be found inside "TryExec=".
            EXPECT_NE(test::ReadFile(entry).find("\nExec=" + h.ctx.ProgramFile), std::string::npos) << where;
            EXPECT_NE(test::ReadFile(entry).find("\nTryExec=" + h.ctx.ProgramFile), std::string::npos)
                << where;
        }
    }
}

// A store that refuses writes after a number of them.
class RefusingStore final : public Store {
  public:
    RefusingStore(Store& inner, int allowedWrites) : m_inner(inner), m_left(allowedWrites) {}
    bool KeyExists(std::string_view k) override { return m_inner.KeyExists(k); }
    void CreateKey(std::string_view k) override { m_inner.CreateKey(k); }
    std::vector<std::string> SubKeyNames(std::string_view k) override { return m_inner.SubKeyNames(k); }
    bool ValueExists(std::string_view k, std::string_view n) noexcept override {
        return m_inner.ValueExists(k, n);
    }
    std::optional<ValueKind> KindOf(std::string_view k, std::string_view n) override {
        return m_inner.KindOf(k, n);
    }
    std::int32_t ReadDWord(std::string_view k, std::string_view n) override {
        return m_inner.ReadDWord(k, n);
    }
    std::string ReadString(std::string_view k, std::string_view n) override {
        return m_inner.ReadString(k, n);
    }
    std::size_t ReadBinary(std::string_view k, std::string_view n, std::span<std::byte> b) override {
        return m_inner.ReadBinary(k, n, b);
    }
    void WriteDWord(std::string_view k, std::string_view n, std::int32_t v) override {
        Allow();
        m_inner.WriteDWord(k, n, v);
    }
    void WriteString(std::string_view k, std::string_view n, std::string_view v) override {
        Allow();
        m_inner.WriteString(k, n, v);
    }
    void WriteBinary(std::string_view k, std::string_view n, std::span<const std::byte> v) override {
        Allow();
        m_inner.WriteBinary(k, n, v);
    }
    void WriteStrings(std::string_view k, std::span<const std::pair<std::string, std::string>> v) override {
        Allow();
        m_inner.WriteStrings(k, v);
    }
    std::size_t AddStrings(std::string_view k, std::span<const std::pair<std::string, std::string>> v,
                           bool onlyIntoEmptyKey) override {
        Allow();
        return m_inner.AddStrings(k, v, onlyIntoEmptyKey);
    }
    void DeleteValue(std::string_view k, std::string_view n) override { m_inner.DeleteValue(k, n); }
    std::vector<std::string> ValueNames(std::string_view k) override { return m_inner.ValueNames(k); }
    std::vector<NamedValue> ReadValues(std::string_view k) override { return m_inner.ReadValues(k); }

  private:
    // Called before the write is passed on, so a refused write leaves nothing behind. With 2
    // allowed, the counter goes from 2 to 1 to 0 and the third call throws; it keeps falling, so
    // later calls are refused as well.
    void Allow() {
        if (m_left-- <= 0)
            throw StoreError("Access to the settings is denied");
    }
    Store& m_inner;
    int m_left;
};

TEST_F(SaveSettingsTest, RefusedWriteStopsLaterWritesButStillUpdatesStartupEntry) {
    // Relies on the order in which SaveSettings writes: another value put before these two would
    // change what gets through.
    RefusingStore refusing(h.store, 2); // SigUpdateInterval, PersonalSigOn pass
    AppContext ctx(Ports{refusing, h.clock, h.ui, h.autostart, h.view, h.system});
    // This context has not been through a load, so the paths that saving and the startup entry
    // need are copied over by hand.
    ctx.AppDir = h.ctx.AppDir;
    ctx.ProgramFile = h.ctx.ProgramFile;
    ctx.AppSettings.LaunchStartUp = false;
    form.LaunchStartUp = true;
    // The error still reaches the caller, but only after the startup entry has been brought up to
    // date.
    EXPECT_THROW(SaveSettings(ctx, form), StoreError);
    // Stored reads the inner store directly, so it shows what really got through: the first two
    // writes and nothing after them.
    EXPECT_TRUE(Stored("SigUpdateInterval"));
    EXPECT_TRUE(Stored("PersonalSigOn"));
    EXPECT_FALSE(Stored("SigOnStart"));
    EXPECT_FALSE(Stored("CityState"));
    EXPECT_TRUE(h.autostart.Exists(kRunEntryName));
}

} // namespace
} // namespace nimbrel
