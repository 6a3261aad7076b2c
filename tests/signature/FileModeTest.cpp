/*
 * Checks the permissions of the report, signatures and templates the program writes. Each run sets
 * a umask, downloads a report, generates signatures and saves a template, in that order, then
 * reads the modes back. New files must get 0666 less the umask; files that were there before must
 * keep their own mode though their content is replaced.
 */
#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

#include "designer/TemplateSave.h"
#include "tests/signature/GeneratorFixture.h"
#include "weather/WeatherDownload.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
    return st.st_mode & 07777;
}

// The files the program makes under the user's umask; each test sets its
// own and puts the old one back.
class FileModeTest : public GeneratorTest, public ::testing::WithParamInterface<mode_t> {
  protected:
    // The umask belongs to the whole process, so without the restore in TearDown() it would carry
    // over into later tests.
    void SetUp() override { m_previous = ::umask(GetParam()); }
    void TearDown() override { ::umask(m_previous); }

    // Umask 022 leaves 0644, 077 leaves 0600.
    mode_t NewFileMode() const { return 0666 & ~GetParam(); }

  private:
    mode_t m_previous = 0;
};

TEST_P(FileModeTest, NewFilesGetWhatTheUmaskLeavesAndReplacedOnesKeepTheirMode) {
    // Modes the umask would change either way: wider and narrower than what it leaves.
    WriteFile(SigFolder() / "SIG_nb_html.htm", "old");
    // chmod() is not subject to the umask, so the mode is set exactly.
    ASSERT_EQ(::chmod((SigFolder() / "SIG_nb_html.htm").c_str(), 0664), 0);
    WriteFile(SigFolder() / "SIG_nb_default.htm", "old");
    ASSERT_EQ(::chmod((SigFolder() / "SIG_nb_default.htm").c_str(), 0600), 0);

    FakeHttpClient http;
    WeatherDownload download{h.ctx, http, [](AppContext&) { return true; }};
    download.StartWeatherDownload();
    http.Complete(ReadFile(DataFile("dl_KEET.TXT")));
    const SignatureRun run = Generate();
    std::mt19937 random(7);
    const std::string saved = WriteTemplate(h.ctx, SigDesign{}, "Mine", false, random);

    ASSERT_TRUE(run.NotWritten.empty());
    EXPECT_EQ(ModeOf(fs::path(h.ctx.TempFolder) / "weather.dat"), NewFileMode()) << "report";
    for (const char* name : {"SIG_nb_text.txt", "SIG_nb_rtf.rtf", "SIG_nb_default.txt"})
        EXPECT_EQ(ModeOf(SigFolder() / name), NewFileMode()) << name;
    EXPECT_EQ(ModeOf(Templates() / saved), NewFileMode()) << "new template";
    EXPECT_EQ(ModeOf(SigFolder() / "SIG_nb_html.htm"), 0664u);
    EXPECT_EQ(ModeOf(SigFolder() / "SIG_nb_default.htm"), 0600u);
    // Shows that the file was really rewritten; an untouched one would have kept its mode as well.
    EXPECT_NE(Sig("SIG_nb_default.htm"), "old");
}

INSTANTIATE_TEST_SUITE_P(Umask, FileModeTest, ::testing::Values(mode_t{077}, mode_t{022}),
                         [](const ::testing::TestParamInfo<mode_t>& p) {
                             return "Umask0" + std::to_string(p.param >> 3 & 7) + std::to_string(p.param & 7);
                         });

} // namespace
} // namespace nimbrel::test
