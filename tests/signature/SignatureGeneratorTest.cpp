/*
 * Runs the whole signature generator on small templates in a test folder and compares the files it
 * writes byte by byte. A test changes templates, settings or the report, calls Generate once or
 * more, and reads the SIG_ files, the returned lists and the lines given to the view. Templates
 * and settings have to be in place before Generate, since the output is made in that call.
 * Together the tests pin down the order in which placeholders are filled, the escaping and line
 * ends for each kind of output, and how the two default files are chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/signature/GeneratorFixture.h"

namespace nimbrel::test {
namespace {
namespace fs = std::filesystem;

// Drops the folder and keeps the order, so the lists also check the sequence of the outputs:
// templates by name, then the default text file, then the default HTML file.
std::vector<std::string> Names(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const fs::path& p : paths)
        names.push_back(p.filename().string());
    return names;
}

TEST_F(GeneratorTest, ShippedTemplatesGiveTheirSignaturesAndTheDefaultFile) {
    const SignatureRun run = Generate();

    EXPECT_TRUE(run.Completed);
    EXPECT_TRUE(h.ui.boxes.empty());
    EXPECT_EQ(Names(run.Written),
              (std::vector<std::string>{"SIG_nb_html.htm", "SIG_nb_rtf.rtf", "SIG_nb_text.txt",
                                        "SIG_nb_default.txt", "SIG_nb_default.htm"}));
    EXPECT_TRUE(run.NotWritten.empty());
    EXPECT_EQ(Sig("SIG_nb_html.htm"),
              std::string("<HTML>\r\n<P>") + kSummary + "<BR>\r\n" + kLinkCreatedBy + "</P>\r\n</HTML>\r\n");
    // A text signature has the plain form and LF line ends, also with Html on.
    EXPECT_EQ(Sig("SIG_nb_text.txt"), std::string(kSummary) + "\n" + kPlainCreatedBy + "\n");
    // The rtf template lacks the placeholder: the line comes last.
    EXPECT_EQ(Sig("SIG_nb_rtf.rtf"),
              std::string("{\\rtf1 ") + kRtfSummary + "\\par}\r\n" + kRtfLinkCreatedBy + "\r\n");
    EXPECT_EQ(Sig("SIG_nb_default.htm"), Sig("SIG_nb_html.htm"));
    EXPECT_EQ(Sig("SIG_nb_default.txt"), Sig("SIG_nb_text.txt")) << "from nb_text.txt at every run";
    // The window shows the plain form.
    EXPECT_EQ(h.view.signatureLines, (std::vector<std::string>{kSummary, kPlainCreatedBy}));
}

TEST_F(GeneratorTest, CreatedByLineIsAppendedAfterClosingTags) {
    Template("plain.htm", "<HTML><BODY>%WEATHER%</BODY></HTML>\r\n");
    // The template has no placeholder for the line, so it is added after the last line, even
    // behind the closing tags, with a line break of its own.
    Generate();
    EXPECT_EQ(Sig("SIG_plain.htm"),
              std::string("<HTML><BODY>") + kSummary + "</BODY></HTML>\r\n" + kLinkCreatedBy + "\r\n");
}

TEST_F(GeneratorTest, LowerCasePlaceholderGetsTheLineAppendedAndBothFilled) {
    Template("lower.txt", "by %sign_nimbrel%\r\n");
    Generate();
    // Two rules meet here. The search that decides about appending minds upper and lower case and
    // finds nothing, so the line is added; the filling does not mind, so the lower-case
    // placeholder gets its text as well.
    EXPECT_EQ(Sig("SIG_lower.txt"), std::string("by ") + kPlainCreatedBy + "\n" + kPlainCreatedBy + "\n");
}

TEST_F(GeneratorTest, CreatedByOffEmptiesThePlaceholderAndAppendsNothing) {
    ctx().AppSettings.CreatedBy = false;
    Generate();
    // The second line is kept with nothing in it, hence two line ends in a row. The view gets an
    // empty second line for the same reason.
    EXPECT_EQ(Sig("SIG_nb_text.txt"), std::string(kSummary) + "\n\n");
    EXPECT_EQ(Sig("SIG_nb_rtf.rtf"), std::string("{\\rtf1 ") + kRtfSummary + "\\par}\r\n");
    EXPECT_EQ(h.view.signatureLines, (std::vector<std::string>{kSummary, ""}));
}

TEST_F(GeneratorTest, HtmlOffPutsThePlainFormIntoEveryOutput) {
    ctx().AppSettings.Html = false;
    Generate();
    EXPECT_EQ(Sig("SIG_nb_html.htm"),
              std::string("<HTML>\r\n<P>") + kSummary + "<BR>\r\n" + kPlainCreatedBy + "</P>\r\n</HTML>\r\n");
    EXPECT_EQ(Sig("SIG_nb_text.txt"), std::string(kSummary) + "\n" + kPlainCreatedBy + "\n");
}

// Both expected values name another output to compare with, so the table does not repeat contents.
// The two special words for the HTML file stand for an untouched file and for a page built from
// the text signature.
struct DefaultCase {
    const char* name;
    const char* sigFile;
    const char* expectedTxt; // output written to SIG_nb_default.txt
    const char* expectedHtm; // output written to SIG_nb_default.htm, "old", or "html of" the text one
};

class DefaultFilesTest : public GeneratorTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultFilesTest, ChosenByTheExtensionOfSigFile) {
    // The two templates differ in their upper-case extension, so the table can show that the HTML
    // kind is found whatever its case.
    Template("Mine.HTML", "mine %WEATHER%\r\n");
    Template("mine.txt", "mine %WEATHER%\r\n");
    // Both default files start with a known text. If the run leaves one alone, this text is still
    // there afterwards.
    WriteFile(SigFolder() / "SIG_nb_default.txt", "old");
    WriteFile(SigFolder() / "SIG_nb_default.htm", "old");
    // A name that is not plain must never reach a file outside the folder:
    // without the check, "x/../../SIG_evil.txt" would copy this file.
    fs::create_directories(SigFolder() / "SIG_x");
    // With SIG_ put before it, the odd name leads through the folder SIG_x and two levels up to
    // this file. The folder has to exist for that path to resolve; without it the case would pass
    // even if names were not checked.
    WriteFile(h.AppDirPath() / "SIG_evil.txt", "outside");
    ctx().AppSettings.Sig_File = GetParam().sigFile;

    Generate();

    // A text template chosen as Sig_File supplies this file; for the other kinds it comes from
    // nb_text.txt.
    EXPECT_EQ(Sig("SIG_nb_default.txt"), Sig(GetParam().expectedTxt));
    const std::string htm = GetParam().expectedHtm;
    if (htm == "old")
        EXPECT_EQ(Sig("SIG_nb_default.htm"), "old");
    else if (htm == "html of")
        EXPECT_EQ(Sig("SIG_nb_default.htm").rfind("<!DOCTYPE html>", 0), 0u);
    else
        EXPECT_EQ(Sig("SIG_nb_default.htm"), Sig(htm));
}

// The text default follows the weather whatever template is active.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultFilesTest,
    ::testing::Values(DefaultCase{"Text", "nb_text.txt", "SIG_nb_text.txt", "html of"},
                      DefaultCase{"OtherText", "mine.txt", "SIG_mine.txt", "html of"},
                      DefaultCase{"Html", "nb_html.htm", "SIG_nb_text.txt", "SIG_nb_html.htm"},
                      DefaultCase{"UpperCaseHtml", "Mine.HTML", "SIG_nb_text.txt", "SIG_Mine.HTML"},
                      DefaultCase{"Rtf", "nb_rtf.rtf", "SIG_nb_text.txt", "old"},
                      DefaultCase{"NotAPlainName", "x/../../SIG_evil.txt", "SIG_nb_text.txt", "old"},
                      DefaultCase{"NoExtension", "noextension", "SIG_nb_text.txt", "old"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GeneratorTest, MissingCookieFileLeavesThePlaceholder) {
    Template("nb_text.txt", "%COOKIE%\r\n");
    ctx().AppSettings.CreatedBy = false;
    // The file is not there while cookies are on, so the placeholder stays visible in the
    // signature. With cookies off it is emptied instead.
    ctx().AppSettings.CookieFile = (h.env.Root() / "absent.txt").string();
    Generate();
    EXPECT_EQ(Sig("SIG_nb_text.txt"), "%COOKIE%\n");
}

TEST_F(GeneratorTest, CookiesOffEmptiesThePlaceholder) {
    Template("nb_text.txt", "[%COOKIE%]\r\n");
    ctx().AppSettings.CreatedBy = false;
    ctx().AppSettings.Cookies = false;
    // A cookie is there to be taken, so the empty brackets come from the switch and not from a
    // missing file.
    WriteFile(ctx().AppSettings.CookieFile, "never\r\n");
    Generate();
    EXPECT_EQ(Sig("SIG_nb_text.txt"), "[]\n");
}

TEST_F(GeneratorTest, OneCookieServesEverySignatureOfARun) {
    WriteFile(ctx().AppSettings.CookieFile, "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\n");
    Template("nb_text.txt", "%COOKIE%\r\n");
    // The three spellings differ in case, which also checks that the placeholder is found in any
    // of them.
    Template("nb_html.htm", "%cookie%\r\n");
    Template("nb_rtf.rtf", "%Cookie%\r\n");
    ctx().AppSettings.CreatedBy = false;
    // With six cookies to choose from, one run could agree by chance if the signatures picked
    // separately; ten runs in a row hardly could.
    for (int run = 0; run < 10; ++run) {
        Generate();
        const std::string cookie = Sig("SIG_nb_html.htm");
        ASSERT_NE(cookie, "%cookie%\r\n");
        // The HTML output ends in CR LF and the text one in LF, so the two-character ending is cut
        // off and replaced before comparing.
        ASSERT_EQ(Sig("SIG_nb_text.txt"), cookie.substr(0, cookie.size() - 2) + "\n");
        ASSERT_EQ(Sig("SIG_nb_rtf.rtf"), cookie);
    }
}

TEST_F(GeneratorTest, PersonalLinesOffVanishAndLeaveEmptyLines) {
    Template("nb_text.txt", "a\r\n%PERSONAL_MSG1%\r\n%PERSONAL_MSG2%%PERSONAL_MSG3%\r\nb\r\n");
    ctx().AppSettings.CreatedBy = false;
    ctx().AppSettings.PersonalSigOn = false;
    Generate();
    // The two empty lines come from two template lines: one with a single placeholder, one with
    // two side by side. Emptying a placeholder does not remove its line.
    EXPECT_EQ(Sig("SIG_nb_text.txt"), "a\n\n\nb\n");
}

TEST_F(GeneratorTest, PersonalLineGetsLaterPlaceholdersFilledButKeepsEarlierOnes) {
    Template("nb_text.txt", "%PERSONAL_MSG1%\r\n");
    Options& o = ctx().AppSettings;
    o.CreatedBy = false;
    o.PersonalSigOn = true;
    // Placeholders are filled one kind after another, in a fixed order: weather, date and time,
    // first personal line, third personal line, cookie. By the time this text goes in, the first
    // two are done, so their names stay as text, and so does its own. The third line and the
    // cookie are still to come and are filled.
    o.PersonSig1 = "1 %COOKIE% %PERSONAL_MSG3% %DATETIME% %WEATHER% %PERSONAL_MSG1%";
    o.PersonSig3 = "three";
    WriteFile(o.CookieFile, "yum %WEATHER%\r\n");
    Generate();
    // The cookie comes last, so its own text is never searched.
    EXPECT_EQ(Sig("SIG_nb_text.txt"), "1 yum %WEATHER% three %DATETIME% %WEATHER% %PERSONAL_MSG1%\n");
}

TEST_F(GeneratorTest, LaterPairsFillWhatTheWeatherBroughtIn) {
    Template("nb_text.txt", "%WEATHER%\r\n");
    ctx().AppSettings.CreatedBy = false;
    // The weather goes in before the date, so a placeholder inside PreText is found by the later
    // step, here in lower case.
    ctx().AppSettings.PreText = "At %datetime% in";
    Generate();
    EXPECT_EQ(Sig("SIG_nb_text.txt"),
              "At 12/15/2026 09:30:15 in Alabaster, Alabama Clear, 46F\u00B0(7.8C\u00B0) Wind:Calm\n");
}

TEST_F(GeneratorTest, EveryOutputEndsWithItsLineBreakTextOnesWithLf) {
    Template("nb_text.txt", "no break at the end");
    Template("lf.txt", "one\ntwo");
    // A lone CR counts as a line end too: the HTML output turns both into CR LF, while the text
    // output has LF. A last line without a break gets one.
    Template("cr.htm", "one\rtwo\r");
    ctx().AppSettings.CreatedBy = false;
    Generate();
    EXPECT_EQ(Sig("SIG_nb_text.txt"), "no break at the end\n");
    EXPECT_EQ(Sig("SIG_lf.txt"), "one\ntwo\n");
    EXPECT_EQ(Sig("SIG_cr.htm"), "one\r\ntwo\r\n");
}

TEST_F(GeneratorTest, ImagePathAndDateTimeAreFilled) {
    Template("pic.htm", "<img src=\"%IMAGEPATH%logo.gif\"> %DATETIME%\r\n");
    ctx().AppSettings.CreatedBy = false;
    Generate();
    // AppDir ends with a slash, so the parts are joined without adding one.
    EXPECT_EQ(Sig("SIG_pic.htm"),
              "<img src=\"file://" + ctx().AppDir + "templates/images/logo.gif\"> 12/15/2026 09:30:15\r\n");
}

TEST_F(GeneratorTest, AppDirWithABlankIsPercentEncoded) {
    Template("pic.htm", "%IMAGEPATH%\r\n");
    const fs::path appDir = h.env.Root() / "My Apps" / "nimbrel";
    fs::create_directories(appDir);
    // The generator looks for templates below AppDir, so the folder moves along with it. The
    // parent is created first because rename does not make missing folders. SigFolder was set from
    // the old AppDir and stays there, which is why Sig still finds the output.
    fs::rename(Templates(), appDir / "templates");
    ctx().AppDir = appDir.string() + "/";
    ctx().AppSettings.CreatedBy = false;
    Generate();
    // Only the blank is encoded in the expected text, so the root of the test folder must not
    // itself hold characters that need encoding.
    EXPECT_EQ(Sig("SIG_pic.htm"),
              "file://" + h.env.Root().string() + "/My%20Apps/nimbrel/templates/images/\r\n");
}

TEST_F(GeneratorTest, WeatherIsEscapedInHtmlOutputsOnly) {
    WeatherReport& w = ctx().Report;
    w.SkyConditions = "Clear & <b>bright</b>";
    w.Weather = "\"Rain\"";
    // Quotes, angle brackets and ampersands are spread over three report fields, so a field that
    // skips the escaping shows up in the comparison.
    w.Wind = "<img src=x onerror=\"alert(1)\">";
    Options& o = ctx().AppSettings;
    o.CreatedBy = false;
    o.PreText = "<b>Now</b> in";
    o.CityState = "A & B";
    o.PersonalSigOn = true;
    o.PersonSig1 = "<i>me</i>";
    Template("nb_text.txt", "%WEATHER% %PERSONAL_MSG1%\r\n");
    Template("nb_html.htm", "%WEATHER% %PERSONAL_MSG1%\r\n");
    // The upper-case extension has to be treated as HTML as well, and so gets the escaped weather.
    Template("other.HTML", "%WEATHER%\r\n");
    Generate();

    // The user's own texts go in as they stand; the report's values are escaped.
    const std::string escaped = "<b>Now</b> in A & B Clear &amp; &lt;b&gt;bright&lt;/b&gt;, &quot;Rain&quot; "
                                "46F\u00B0(7.8C\u00B0) Wind:&lt;img src=x onerror=&quot;alert(1)&quot;&gt;";
    const std::string raw = "<b>Now</b> in A & B Clear & <b>bright</b>, \"Rain\" "
                            "46F\u00B0(7.8C\u00B0) Wind:<img src=x onerror=\"alert(1)\">";
    EXPECT_EQ(Sig("SIG_nb_html.htm"), escaped + " <i>me</i>\r\n");
    EXPECT_EQ(Sig("SIG_other.HTML"), escaped + "\r\n");
    EXPECT_EQ(Sig("SIG_nb_text.txt"), raw + " <i>me</i>\n");
}

// Report text must neither close a group of a rich-text signature nor start
// a control word there: a live link planted this way would reach the mail.
TEST_F(GeneratorTest, ValuesAreRtfEscapedInRichTextOutputs) {
    ctx().Report.SkyConditions = "}} {\\field{\\*\\fldinst HYPERLINK \"http://evil/\"}}";
    Options& o = ctx().AppSettings;
    o.CreatedBy = false;
    o.PersonalSigOn = true;
    // Unlike in HTML, the user's own line and the cookie are escaped here too: a brace or
    // backslash in them would otherwise change the structure of the document.
    o.PersonSig1 = "a\\b {c}";
    WriteFile(o.CookieFile, "{\\b cookie}\r\n");
    Template("nb_rtf.rtf", "{\\rtf1 %WEATHER%\\par %PERSONAL_MSG1% %COOKIE% \u00B0}\r\n");
    Generate();
    // The template's own braces and control words stay as they are, while its degree sign is
    // turned into an escape like those in the values: hexadecimal B0 is 176.
    EXPECT_EQ(
        Sig("SIG_nb_rtf.rtf"),
        "{\\rtf1 Currently in Alabaster, Alabama \\}\\} \\{\\\\field\\{\\\\*\\\\fldinst HYPERLINK "
        "\"http://evil/\"\\}\\}, 46F\\u176?(7.8C\\u176?) Wind:Calm\\par a\\\\b \\{c\\} \\{\\\\b cookie\\} "
        "\\u176?}\r\n");
    // Other outputs keep the values as they are.
    EXPECT_NE(Sig("SIG_nb_text.txt").find("}} {\\field"), std::string::npos);
}

// With a text template active, the HTML default is the text signature as
// safe HTML: report text cannot become markup there.
TEST_F(GeneratorTest, HtmlDefaultFromATextTemplateIsEscapedWithItsLinesKept) {
    ctx().Report.Weather = "<script>x()</script>";
    ctx().Report.Wind = "<img src=http://tracker.example/p.gif>";
    ctx().AppSettings.Sig_File = "nb_text.txt";
    // The second line has two leading blanks and a bare ampersand, to show that text from the
    // template is escaped as well and that its blanks are kept.
    Template("nb_text.txt", "%WEATHER%\r\n  & more\r\n%SIGN_NIMBREL%\r\n");
    Generate();
    EXPECT_EQ(Sig("SIG_nb_default.htm"),
              "<!DOCTYPE html>\r\n<html><head><meta charset=\"UTF-8\"></head><body>\r\n"
              "Currently in Alabaster, Alabama Clear, &lt;script&gt;x()&lt;/script&gt; 46F\u00B0(7.8C\u00B0) "
              "Wind:&lt;img src=http://tracker.example/p.gif&gt;<br>\r\n"
              "  &amp; more<br>\r\n" +
                  std::string(kPlainCreatedBy) + "<br>\r\n</body></html>\r\n");
}

// A folder typed without its trailing '/' is still that folder.
TEST_F(GeneratorTest, SigFolderWithoutTrailingSlashIsUsedAsTheFolder) {
    std::string folder = ctx().AppSettings.SigFolder;
    // Relies on the default folder ending in a slash; pop_back takes away just that character.
    folder.pop_back();
    ctx().AppSettings.SigFolder = folder;
    const SignatureRun run = Generate();
    EXPECT_TRUE(run.NotWritten.empty());
    EXPECT_TRUE(HasSig("SIG_nb_html.htm"));
    EXPECT_TRUE(HasSig("SIG_nb_default.txt"));
    // Plain string joining gives the name a missing separator would produce: a file beside the
    // folder, with the folder's name as its beginning.
    EXPECT_FALSE(fs::exists(folder + "SIG_nb_html.htm"));
    EXPECT_EQ(h.view.signatureLines, (std::vector<std::string>{kSummary, kPlainCreatedBy}));
}

TEST_F(GeneratorTest, HiddenFilesAndFoldersAreNotTemplates) {
    Template(".hidden.htm", "x\r\n");
    fs::create_directories(Templates() / "images");
    // A folder whose name ends like a template, so the extension alone must not decide what gets
    // read.
    fs::create_directories(Templates() / "folder.htm");
    const SignatureRun run = Generate();
    EXPECT_EQ(Names(run.Written),
              (std::vector<std::string>{"SIG_nb_html.htm", "SIG_nb_rtf.rtf", "SIG_nb_text.txt",
                                        "SIG_nb_default.txt", "SIG_nb_default.htm"}));
    // Counts what is really in the folder, so an extra file that the run did not report would be
    // noticed.
    EXPECT_EQ(std::distance(fs::directory_iterator(SigFolder()), fs::directory_iterator()), 5);
}

TEST_F(GeneratorTest, EmptyTemplateKeepsItsOldOutput) {
    Template("empty.htm", "");
    WriteFile(SigFolder() / "SIG_empty.htm", "from an earlier run");
    const SignatureRun run = Generate();
    EXPECT_EQ(Sig("SIG_empty.htm"), "from an earlier run");
    // An empty template is skipped, not failed: its output is missing from this list although
    // nothing was written.
    EXPECT_EQ(std::count(run.NotWritten.begin(), run.NotWritten.end(), SigFolder() / "SIG_empty.htm"), 0);
}

TEST_F(GeneratorTest, TextSignatureMemoNotShownWhenThereIsNone) {
    Template("nb_text.txt", "");
    Generate();
    EXPECT_FALSE(HasSig("SIG_nb_text.txt"));
    // The view gets its lines from the text signature. With no such file it is not given any, not
    // even an empty line.
    EXPECT_TRUE(h.view.signatureLines.empty());
}

// More templates than one write batch, one output blocked in the middle:
// every other signature is right and the outcome keeps listing order.
TEST_F(GeneratorTest, ManyTemplatesAreAllWrittenInListingOrder) {
    std::vector<std::string> expected;
    for (int i = 100; i < 250; ++i) {
        const std::string name = "t" + std::to_string(i) + ".txt";
        Template(name, "#" + std::to_string(i) + " %WEATHER%\r\n");
        expected.push_back("SIG_" + name);
    }
    // A folder that is not empty takes the place of the output, so no file can be written or moved
    // there and this one signature fails.
    fs::create_directories(SigFolder() / "SIG_t200.txt" / "blocker");
    ctx().AppSettings.CreatedBy = false;

    const SignatureRun run = Generate();

    // The blocked output leaves the expected list first. The three templates of the fixture go to
    // the front, as their names sort before those beginning with t, and the default files come
    // last.
    expected.erase(std::find(expected.begin(), expected.end(), "SIG_t200.txt"));
    expected.insert(expected.begin(), {"SIG_nb_html.htm", "SIG_nb_rtf.rtf", "SIG_nb_text.txt"});
    expected.push_back("SIG_nb_default.txt");
    expected.push_back("SIG_nb_default.htm");
    EXPECT_EQ(Names(run.Written), expected);
    EXPECT_EQ(run.NotWritten, std::vector<fs::path>{SigFolder() / "SIG_t200.txt"});
    // Samples the first and last of the added templates and both neighbours of the blocked one,
    // 199 and 201. The number in the text shows that no output got the contents of another.
    for (int i : {100, 163, 164, 199, 201, 249})
        EXPECT_EQ(Sig("SIG_t" + std::to_string(i) + ".txt"), "#" + std::to_string(i) + " " + kSummary + "\n");
}

} // namespace
} // namespace nimbrel::test
